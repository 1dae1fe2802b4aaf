#pragma once

#include <QFont>
#include <QMenu>

// The look shared by the styled menus: for now their text font.
class TAdvMenuStyler {
  public:
    TAdvMenuStyler();

    const QFont& MenuFont() const { return FMenuFont; }
    void Apply(QMenu& menu) const;

  private:
    QFont FMenuFont;
};

// A context menu drawn with a styler's look; entries are plain actions with their image.
class TAdvPopupMenu : public QMenu {
    Q_OBJECT
  public:
    explicit TAdvPopupMenu(QWidget* parent);

    void SetMenuStyler(const TAdvMenuStyler& styler) { styler.Apply(*this); }
};
