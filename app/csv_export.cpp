#include "app/csv_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "app/code_page.h"
#include "discovery/csv_bytes.h"

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the user's umask

TCsvOctetLine Octets(const TCsvLine& fields) {
    return {TextToOctets(fields[0]).toStdString(), TextToOctets(fields[1]).toStdString(),
            TextToOctets(fields[2]).toStdString()};
}

QString SystemErrorText(int error) {
    char buffer[256];
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

// Closes the descriptor whichever way the export leaves.
class TFileDescriptor {
  public:
    explicit TFileDescriptor(int descriptor) : FDescriptor(descriptor) {}
    ~TFileDescriptor() {
        if (FDescriptor >= 0) {
            close(FDescriptor);
        }
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;

    int Get() const { return FDescriptor; }

    // Some file systems report a failed write only when the file is closed.
    bool Close() {
        const int descriptor = FDescriptor;
        FDescriptor = -1;
        return close(descriptor) == 0;
    }

  private:
    int FDescriptor;
};

bool WriteAll(int descriptor, const QByteArray& bytes) {
    const char* next = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = write(descriptor, next, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

QByteArray BuildCsvBytes(const TCsvLine& header, const std::vector<TCsvLine>& rows) {
    std::vector<TCsvOctetLine> octetRows;
    octetRows.reserve(rows.size());
    for (const TCsvLine& row : rows) {
        octetRows.push_back(Octets(row));
    }
    return QByteArray::fromStdString(::BuildCsvBytes(Octets(header), octetRows));
}

void WriteCsvFile(const QString& fileName, const QByteArray& bytes) {
    const QString path = QFileInfo(fileName).absoluteFilePath();
    TFileDescriptor file(open(QFile::encodeName(path).constData(),
                              O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode));
    if (file.Get() < 0) {
        const int error = errno;
        throw EFCreateError(QStringLiteral("Impossible de créer le fichier \"%1\". %2")
                                .arg(path, SystemErrorText(error))
                                .toStdString());
    }
    if (!WriteAll(file.Get(), bytes) || !file.Close()) {
        throw EWriteError("Erreur d'écriture dans le flux");
    }
}
