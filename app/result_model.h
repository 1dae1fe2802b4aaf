#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <vector>

#include "discovery/agent_list.h"

// One row of the result list as Qt shows it: the agent's address, its MAC text (empty when the
// lookup failed) and its description.
struct TResultRow {
    QString Address;
    QString Mac;
    QString Description;

    bool operator==(const TResultRow&) const = default;
};

// The agent list (discovery/agent_list.h) as a Qt table model: its rows, their changes signalled
// to the views, and the column captions. The list decides the order; the model keeps the rows'
// Qt texts beside it in the same order, so that painting converts nothing.
class TResultModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Columns {
        ColAddress = TAgentList::ColAddress,
        ColMac = TAgentList::ColMac,
        ColDescription = TAgentList::ColDescription,
        ColumnCount = TAgentList::ColumnCount
    };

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

    const TAgentList& List() const { return FList; }
    // The rows in their current order, as Qt text.
    const std::vector<TResultRow>& Rows() const { return FRows; }
    void Append(TResultRow row);
    void AppendAgent(TAgentRow row);
    void Clear();
    // Orders the rows ascending by `compare`; rows that compare equal keep their order.
    void Sort(const TRowComparison& compare);
    // The sort of a click on column `column`'s header (TAgentList::SortByColumn).
    void SortByColumn(int column);

  private:
    // Runs `sort`, which reorders the list and gives each row's new position by its former one,
    // and moves the views' persistent indexes along.
    void Reorder(const std::function<std::vector<std::size_t>()>& sort);

    TAgentList FList;
    std::vector<TResultRow> FRows;
    std::array<QString, ColumnCount> FCaptions;
};
