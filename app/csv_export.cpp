/*
 * Turns the list's text lines into the export file's bytes and writes them: each field goes
 * through TextToOctets on its own, the shared builder lays out the lines, and the code page's
 * byte-order mark goes in front; failures to create or write the file become the two export
 * exceptions.
 */
#include "app/csv_export.h"

#include <QFileInfo>

#include "app/code_page.h"
#include "app/new_file.h"
#include "discovery/code_page.h"
#include "discovery/csv_bytes.h"
#include "transport/system_error_text.h"

namespace {

TCsvOctetLine Octets(const TCsvLine& fields) {
    return {TextToOctets(fields[0]).toStdString(), TextToOctets(fields[1]).toStdString(),
            TextToOctets(fields[2]).toStdString()};
}

}  // namespace

QByteArray BuildCsvBytes(const TCsvLine& header, const std::vector<TCsvLine>& rows) {
    std::vector<TCsvOctetLine> octetRows;
    octetRows.reserve(rows.size());
    for (const TCsvLine& row : rows) {
        octetRows.push_back(Octets(row));
    }
    // The mark goes once, before the header line.
    return QByteArray::fromStdString(CodePageByteOrderMark() +
                                     ::BuildCsvBytes(Octets(header), octetRows));
}

void WriteCsvFile(const QString& fileName, const QByteArray& bytes) {
    const QString path = QFileInfo(fileName).absoluteFilePath();
    TNewFile file(path.toStdString());
    // A nonzero code means the file was never opened; its system text ends the message.
    if (file.Error() != 0) {
        throw EFCreateError(QStringLiteral("Impossible de créer le fichier \"%1\". %2")
                                .arg(path, QString::fromStdString(SystemErrorText(file.Error())))
                                .toStdString());
    }
    if (!file.WriteAllAndClose(std::string_view(bytes.constData(), bytes.size()))) {
        throw EWriteError("Erreur d'écriture dans le flux");
    }
}
