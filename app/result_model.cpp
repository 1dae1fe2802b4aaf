/*
 * Keeps the rows twice, in step: FList holds them as agent rows and decides their order, and FRows
 * mirrors them as Qt text for painting. Every change updates both and wraps itself in the signals
 * views expect: a row insertion for appends, a reset for clearing, a layout change for sorts.
 * Append converts Qt text to agent text and goes through AppendAgent, so both paths share one
 * insertion. Each sort gives Reorder a callback that reorders FList and returns each former row's
 * new index; Reorder applies that to FRows and to the persistent indexes.
 */
#include "app/result_model.h"

namespace {

QString QtText(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

TResultRow QtRow(const TAgentRow& row) {
    return {QtText(row.Address), QtText(row.Mac), QtText(row.Description)};
}

}  // namespace

TResultModel::TResultModel(QObject* parent) : QAbstractTableModel(parent) {}

int TResultModel::rowCount(const QModelIndex& parent) const {
    // Only the invisible root has rows; any valid parent gets zero, as a flat table requires.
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

void TResultModel::Append(TResultRow row) {
    AppendAgent(TAgentRow{row.Address.toStdU16String(), row.Mac.toStdU16String(),
                          row.Description.toStdU16String()});
}

void TResultModel::AppendAgent(TAgentRow row) {
    // Rows are only added at the end: with 3 rows the new one becomes row 3.
    const int position = rowCount();
    beginInsertRows({}, position, position);
    FRows.push_back(QtRow(row));
    FList.Append(std::move(row));
    endInsertRows();
}

void TResultModel::Clear() {
    // An empty model is left alone, so views get no pointless reset.
    if (FRows.empty()) {
        return;
    }
    beginResetModel();
    FList.Clear();
    FRows.clear();
    endResetModel();
}

void TResultModel::Sort(const TRowComparison& compare) {
    Reorder([&] {
        return FList.Sort([&compare](const TAgentRow& first, const TAgentRow& second) {
            // Each pair is converted to Qt text, so the caller's comparison sees the texts the
            // view shows.
            return compare(QtRow(first), QtRow(second));
        });
    });
}

void TResultModel::SortByColumn(int column) {
    Reorder([&] { return FList.SortByColumn(column); });
}

void TResultModel::Reorder(const std::function<std::vector<std::size_t>()>& sort) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<std::size_t> newPosition = sort();
    std::vector<TResultRow> sorted(FRows.size());
    for (std::size_t i = 0; i < FRows.size(); ++i) {
        // newPosition maps old index to new: with {2, 0, 1}, old row 0 goes to slot 2, row 1 to
        // slot 0 and row 2 to slot 1.
        sorted[newPosition[i]] = std::move(FRows[i]);
    }
    FRows = std::move(sorted);

    // Persistent indexes still hold the old row numbers, so each is mapped through newPosition
    // before layoutChanged is emitted.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        after.append(this->index(
            static_cast<int>(newPosition[static_cast<std::size_t>(index.row())]), index.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
