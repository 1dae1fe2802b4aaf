#include "app/widgets/adv_edit.h"

#include <QLabel>

namespace {

// Room between the label's right edge and the box.
constexpr int kLabelMargin = 4;

}  // namespace

TAdvEdit::TAdvEdit(QWidget* parent) : QLineEdit(parent), FLabel(new QLabel(parent)) {
    FLabel->setBuddy(this);
}

TAdvEdit::~TAdvEdit() {
    // The label belongs to the parent; a box destroyed on its own takes its label along.
    delete FLabel;
}

QString TAdvEdit::LabelCaption() const {
    return FLabel->text();
}

void TAdvEdit::SetLabelCaption(const QString& caption) {
    FLabel->setText(caption);
    PlaceLabel();
}

void TAdvEdit::moveEvent(QMoveEvent* event) {
    QLineEdit::moveEvent(event);
    PlaceLabel();
}

void TAdvEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    PlaceLabel();
}

void TAdvEdit::PlaceLabel() {
    const QSize size = FLabel->sizeHint();
    FLabel->setGeometry(x() - kLabelMargin - size.width(), y() + (height() - size.height()) / 2,
                        size.width(), size.height());
}
