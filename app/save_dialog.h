#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The save-file dialog, set anew before each use. Choosing an existing file replaces it without a
// question: there is no overwrite confirmation.
struct TSaveDialog {
    QString DefaultExt;  // without its dot; added to a name typed without an extension
    QString Title;
    QString Filter;    // pairs of display text and pattern separated by "|"; the first is selected
    QString FileName;  // the proposed name; after a choice, the chosen file's full path

    // Shows the dialog modally; true when a file was chosen.
    bool Execute(QWidget* parent);
};

// "CSV File|*.CSV|Text file |*.TXT" becomes {"CSV File (*.CSV)", "Text file (*.TXT)"}.
QStringList QtNameFilters(const QString& filter);
