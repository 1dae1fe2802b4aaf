#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

// A one-line edit box carrying its own caption label. The box's geometry is the control's; the
// label is a sibling on the same parent, placed left of the box and centred vertically on it, and
// follows the box when it moves, resizes or gets a new caption.
class TAdvEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit TAdvEdit(QWidget* parent);
    ~TAdvEdit() override;

    QString LabelCaption() const;
    void SetLabelCaption(const QString& caption);
    QLabel* Label() const { return FLabel; }

  protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void PlaceLabel();

    QPointer<QLabel> FLabel;
};
