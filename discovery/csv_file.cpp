/*
 * Writes the export bytes to a newly created file, turning a failed creation and a failed write
 * into the two exception types with their French messages.
 */
#include "discovery/csv_file.h"

#include "discovery/new_file.h"
#include "transport/system_error_text.h"

void WriteCsvFile(const std::string& fullPath, std::string_view bytes) {
    TNewFile file(fullPath);
    if (file.Error() != 0) {
        throw EFCreateError("Impossible de créer le fichier \"" + fullPath + "\". " +
                            SystemErrorText(file.Error()));
    }
    if (!file.WriteAllAndClose(bytes)) {
        throw EWriteError("Erreur d'écriture dans le flux");
    }
}
