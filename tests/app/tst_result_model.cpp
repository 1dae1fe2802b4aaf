/*
 * Checks TResultModel while QAbstractItemModelTester watches every change it signals. The test
 * sets the column captions, appends rows and compares them through Dump. It then sorts with a
 * comparison function, clears the model and appends again, checking the order and a persistent
 * index along the way.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "app/result_model.h"
#include "tests/app/model_dump.h"

namespace {

// Gives a negative, zero or positive value as a's description is shorter than, as long as, or
// longer than b's: "a" against "bb" gives 1 - 2 = -1.
int ByDescriptionLength(const TResultRow& a, const TResultRow& b) {
    return static_cast<int>(a.Description.size() - b.Description.size());
}

}  // namespace

class TstResultModel : public QObject {
    Q_OBJECT

  private slots:
    void rowsAppendSortAndClear() {
        TResultModel model;
        // From here on the tester checks each row insertion, removal and layout change the model
        // signals; with QtTest reporting, a breach fails this test.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int column = 0; column < TResultModel::ColumnCount; ++column) {
            model.SetColumnCaption(column, QStringLiteral("C%1").arg(column));
        }
        model.Append({"10.0.0.1", "00-11-22-33-44-55", "three"});
        model.Append({"10.0.0.2", "", "a"});
        model.Append({"10.0.0.3", "", "bb"});
        model.Append({"10.0.0.4", "", "cc"});
        QCOMPARE(Dump(model), (QStringList{"10.0.0.1|00-11-22-33-44-55|three", "10.0.0.2||a",
                                           "10.0.0.3||bb", "10.0.0.4||cc"}));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("C2"));

        // A selected row follows its content; rows that compare equal keep their order.
        const QPersistentModelIndex selected = model.index(0, 1);
        // Description lengths are 5, 1, 2 and 2. "bb" and "cc" tie and stay in their order,
        // "three" moves last, so the index at row 0 follows it to row 3 and keeps column 1.
        model.Sort(ByDescriptionLength);
        QCOMPARE(Dump(model), (QStringList{"10.0.0.2||a", "10.0.0.3||bb", "10.0.0.4||cc",
                                           "10.0.0.1|00-11-22-33-44-55|three"}));
        QCOMPARE(selected.row(), 3);
        QCOMPARE(selected.column(), 1);

        // After Clear, the next Append must start again at row 0, as the last dump shows.
        model.Clear();
        QCOMPARE(model.rowCount(), 0);
        model.Append({"10.0.0.5", "", "after"});
        QCOMPARE(Dump(model), QStringList{"10.0.0.5||after"});
    }
};

QTEST_MAIN(TstResultModel)
#include "tst_result_model.moc"
