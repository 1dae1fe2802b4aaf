#include "app/result_model.h"

#include <algorithm>
#include <numeric>

TResultModel::TResultModel(QObject* parent) : QAbstractTableModel(parent) {}

int TResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TResultModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        role != Qt::DisplayRole) {
        return {};
    }
    return CellText(FRows[static_cast<std::size_t>(index.row())], index.column());
}

QVariant TResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount) {
        return {};
    }
    return FCaptions[static_cast<std::size_t>(section)];
}

void TResultModel::SetColumnCaption(int column, const QString& caption) {
    FCaptions.at(static_cast<std::size_t>(column)) = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

const QString& TResultModel::CellText(const TResultRow& row, int column) {
    switch (column) {
        case ColAddress:
            return row.Address;
        case ColMac:
            return row.Mac;
        default:
            return row.Description;
    }
}

void TResultModel::Append(TResultRow row) {
    const int position = rowCount();
    beginInsertRows({}, position, position);
    FRows.push_back(std::move(row));
    endInsertRows();
}

void TResultModel::Clear() {
    if (FRows.empty()) {
        return;
    }
    beginResetModel();
    FRows.clear();
    endResetModel();
}

void TResultModel::Sort(const TRowComparison& compare) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<std::size_t> order(FRows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return compare(FRows[a], FRows[b]) < 0; });

    std::vector<TResultRow> sorted;
    sorted.reserve(FRows.size());
    std::vector<int> newPosition(FRows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(FRows[order[i]]));
        newPosition[order[i]] = static_cast<int>(i);
    }
    FRows = std::move(sorted);

    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        after.append(
            this->index(newPosition[static_cast<std::size_t>(index.row())], index.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
