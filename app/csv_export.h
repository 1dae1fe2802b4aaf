#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

#include "transport/exception.h"

// The export file cannot be created; the message names the full path and the system's reason.
class EFCreateError : public EException {
  public:
    using EException::EException;
};

// Writing the export file failed (a full disk); the file keeps what was written before.
class EWriteError : public EException {
  public:
    using EException::EException;
};

// The three texts of one line: address, MAC text, description (or the three column captions).
using TCsvLine = std::array<QString, 3>;

// The export file's bytes: the header line, then one line per row in the given order, each
// "\"%s\";\"%s\";%s" followed by CR LF, in the code page, after its byte-order mark if it has one
// (UTF-8 only; never on Linux, where Windows-1252 stands in). The third field comes from the
// network: when its bytes hold a semicolon, a double quote, a CR or a LF it is enclosed in double
// quotes with each double quote doubled, so that readers keep the line whole; otherwise it is
// written bare. When its bytes begin with "=", "+", "-", "@", a tab or a CR, a single quote goes
// before them (inside the double quotes), so that a spreadsheet shows the text instead of running
// it as a formula.
QByteArray BuildCsvBytes(const TCsvLine& header, const std::vector<TCsvLine>& rows);

// Creates the file (or empties an existing one) and writes the bytes in one piece; the file is
// closed also when writing fails. Raises EFCreateError "Impossible de créer le fichier \"%s\". %s"
// (full path, system text) or EWriteError "Erreur d'écriture dans le flux".
void WriteCsvFile(const QString& fileName, const QByteArray& bytes);
