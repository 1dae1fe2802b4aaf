#pragma once

#include <QPushButton>

// A push button showing a 16 x 16 picture beside its caption.
class TAdvGlowButton : public QPushButton {
    Q_OBJECT
  public:
    static constexpr int kPictureSize = 16;

    explicit TAdvGlowButton(QWidget* parent);
};
