#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <functional>
#include <vector>

// One row of the result list: the agent's address, its MAC text (empty when the lookup failed)
// and its description.
struct TResultRow {
    QString Address;
    QString Mac;
    QString Description;

    bool operator==(const TResultRow&) const = default;
};

// The rows of the result list in their current order. The list never sorts by itself: rows stay in
// insertion order until Sort is asked, once, with a comparison.
class TResultModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Columns { ColAddress, ColMac, ColDescription, ColumnCount };

    // Negative, zero or positive as the first row sorts before, level with or after the second.
    using TRowComparison = std::function<int(const TResultRow&, const TResultRow&)>;

    explicit TResultModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    QString ColumnCaption(int column) const { return FCaptions.at(column); }
    void SetColumnCaption(int column, const QString& caption);

    // The text that column `column` shows for `row`.
    static const QString& CellText(const TResultRow& row, int column);

    const std::vector<TResultRow>& Rows() const { return FRows; }
    void Append(TResultRow row);
    void Clear();
    // Orders the rows ascending by `compare`; rows that compare equal keep their order.
    void Sort(const TRowComparison& compare);

  private:
    std::vector<TResultRow> FRows;
    std::array<QString, ColumnCount> FCaptions;
};
