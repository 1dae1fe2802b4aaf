/*
 * A styler builds its menu font once and applies it to a menu; TAdvPopupMenu itself only hands its
 * parent to QMenu.
 */
#include "app/widgets/adv_popup_menu.h"

namespace {

constexpr char kMenuFontFamily[] = "Segoe UI";
constexpr int kMenuFontPoints = 9;

}  // namespace

TAdvMenuStyler::TAdvMenuStyler()
    : FMenuFont(QString::fromLatin1(kMenuFontFamily), kMenuFontPoints) {}

void TAdvMenuStyler::Apply(QMenu& menu) const {
    menu.setFont(FMenuFont);
}

TAdvPopupMenu::TAdvPopupMenu(QWidget* parent) : QMenu(parent) {}
