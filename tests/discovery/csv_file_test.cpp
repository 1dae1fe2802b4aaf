// The export file's creation and writing, on real files in a temporary folder.
#include "discovery/csv_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

namespace {

// The French export's header line, used here as ordinary file content.
const std::string kHeaderLine = "\"Adresse IP\";\"Adresse MAC (IP ARP)\";Description\r\n";

// A folder of its own under the system's temporary folder, removed with everything in it.
class TTemporaryFolder {
  public:
    // Retries with a new random name and attempt number while create_directory returns false
    // because the name exists. Other failures throw from create_directory instead of looping.
    TTemporaryFolder() {
        const auto base = std::filesystem::temp_directory_path();
        for (int attempt = 0;; ++attempt) {
            FPath = base / ("ferlune-csv-" + std::to_string(std::random_device{}()) + "-" +
                            std::to_string(attempt));
            if (std::filesystem::create_directory(FPath)) {
                break;
            }
        }
    }
    // Removal errors go into the ignored code so the destructor never throws.
    ~TTemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    std::string File(const char* name) const { return (FPath / name).string(); }
    std::string Path() const { return FPath.string(); }

  private:
    std::filesystem::path FPath;
};

// Reads in binary so CRLF line ends come back unchanged. A file that cannot be opened yields a
// marker text no expectation equals.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return file ? std::string(std::istreambuf_iterator<char>(file), {}) : "<unreadable>";
}

// Returns the Message of the Error the action throws, or a marker when nothing is thrown.
// Exceptions of other types propagate and fail the test.
template <typename Error>
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.Message();
    }
    return "<nothing raised>";
}

TEST(CsvFile, WritesANewFileAndReplacesAnExistingOne) {
    const TTemporaryFolder folder;
    const std::string path = folder.File("SNMP.csv");

    // The second, shorter write must replace the whole file, leaving no tail of the first text.
    WriteCsvFile(path, "first, the longer text\r\n");
    EXPECT_EQ(ReadAll(path), "first, the longer text\r\n");

    WriteCsvFile(path, kHeaderLine);
    EXPECT_EQ(ReadAll(path), kHeaderLine);
}

#ifndef _WIN32
TEST(CsvFile, CreationFailureNamesThePathAndTheSystemReason) {
    const TTemporaryFolder folder;
    const std::string regularFile = folder.File("plain");
    // Creates a plain file so that a path below it fails with ENOTDIR.
    WriteCsvFile(regularFile, "x");

    // Running as root ignores permissions, so the failures come from the path itself.
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {regularFile + "/SNMP.csv", ENOTDIR},       // parent is a file
        {folder.Path(), EISDIR},                    // a folder
        {folder.File("missing/SNMP.csv"), ENOENT},  // no such folder
    };
    for (const auto& c : cases) {
        // The expected message is the French creation text, the path in quotes, a period and
        // space, then strerror of the expected errno.
        const std::string expected =
            "Impossible de créer le fichier \"" + c.path + "\". " + std::strerror(c.error);
        EXPECT_EQ(MessageOf<EFCreateError>([&] { WriteCsvFile(c.path, kHeaderLine); }), expected);
    }
    // A failed creation below a missing folder must not create that folder.
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing")));
}

TEST(CsvFile, WriteFailureOnAFullDevice) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "/dev/full is missing";
    }
    // /dev/full opens but fails writes, so creation succeeds and only the write error must be
    // raised.
    EXPECT_EQ(MessageOf<EWriteError>([] { WriteCsvFile("/dev/full", kHeaderLine); }),
              "Erreur d'écriture dans le flux");
}
#else
// The system's message text varies on Windows, so only the prefix is checked and some text must
// follow it.
TEST(CsvFile, CreationFailureNamesThePathAndTheSystemsText) {
    const TTemporaryFolder folder;
    const std::string path = folder.File("missing\\SNMP.csv");
    const std::string message = MessageOf<EFCreateError>([&] { WriteCsvFile(path, kHeaderLine); });
    const std::string start = "Impossible de créer le fichier \"" + path + "\". ";
    EXPECT_EQ(message.substr(0, start.size()), start);
    EXPECT_GT(message.size(), start.size());
}
#endif

}  // namespace
