#pragma once

#include <QAbstractItemModel>
#include <QStringList>

// Every cell of a table model, a row per line, cells joined by "|": one comparison shows the
// whole model.
inline QStringList Dump(const QAbstractItemModel& model) {
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column) {
            cells << model.index(row, column).data().toString();
        }
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}
