#pragma once

#include <string>
#include <string_view>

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

// Creates the file at `fullPath` (UTF-8; an existing one is emptied) and writes the bytes in one
// piece; the file is closed also when writing fails. Raises EFCreateError
// "Impossible de créer le fichier \"%s\". %s" (the path, the system's text) or EWriteError
// "Erreur d'écriture dans le flux".
void WriteCsvFile(const std::string& fullPath, std::string_view bytes);
