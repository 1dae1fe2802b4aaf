#include "app/widgets/adv_glow_button.h"

TAdvGlowButton::TAdvGlowButton(QWidget* parent) : QPushButton(parent) {
    setIconSize(QSize(kPictureSize, kPictureSize));
    // Enter in an edit box must not press the button behind the user's back.
    setAutoDefault(false);
}
