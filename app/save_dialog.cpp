/*
 * Runs a modal Qt save dialog set up from TSaveDialog's fields and writes the chosen path back
 * into FileName. QtNameFilters turns the "|"-separated Filter into Qt's "text (pattern)" entries.
 */
#include "app/save_dialog.h"

#include <QFileDialog>

bool TSaveDialog::Execute(QWidget* parent) {
    QFileDialog dialog(parent, Title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = QtNameFilters(Filter);
    dialog.setNameFilters(filters);
    // An empty Filter gives no entries, and then there is nothing to select.
    if (!filters.isEmpty()) {
        dialog.selectNameFilter(filters.front());
    }
    dialog.setDefaultSuffix(DefaultExt);
    dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    FileName = dialog.selectedFiles().front();
    return true;
}

QStringList QtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Only whole pairs count: "A|*.a|B" gives the single entry "A (*.a)", and the lone "B" is
    // dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        filters.append(QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), parts[i + 1]));
    }
    return filters;
}
