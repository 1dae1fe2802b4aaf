#include "app/csv_export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <string_view>

namespace {

const TCsvLine kFrenchHeader = {QStringLiteral("Adresse IP"),
                                QStringLiteral("Adresse MAC (IP ARP)"),
                                QStringLiteral("Description")};

const QByteArray kFrenchHeaderLine =
    "\"Adresse IP\";"            // field 1, quoted
    "\"Adresse MAC (IP ARP)\";"  // field 2, quoted
    "Description\r\n";           // field 3, bare; every line ends with CR LF

// The file's bytes for a list of one row that holds `description`.
QByteArray ExportOfDescription(std::u16string_view description) {
    const TCsvLine row = {
        QStringLiteral("10.0.0.1"), QString(),
        QString::fromUtf16(description.data(), static_cast<qsizetype>(description.size()))};
    return BuildCsvBytes(kFrenchHeader, {row});
}

QByteArray ExpectedWithDescriptionField(std::string_view field) {
    return kFrenchHeaderLine +
           "\"10.0.0.1\";"  // address
           "\"\";"          // MAC text
           + QByteArray(field.data(), static_cast<qsizetype>(field.size())) + "\r\n";
}

TEST(CsvExport, EmptyListGivesTheHeaderAlone) {
    EXPECT_EQ(BuildCsvBytes(kFrenchHeader, {}), kFrenchHeaderLine);

    const TCsvLine english = {QStringLiteral("IP address"), QStringLiteral("MAC address (IP ARP)"),
                              QStringLiteral("Description")};
    EXPECT_EQ(BuildCsvBytes(english, {}),
              QByteArray("\"IP address\";"            // field 1
                         "\"MAC address (IP ARP)\";"  // field 2
                         "Description\r\n"));         // field 3
}

TEST(CsvExport, RowsInListOrderInWindows1252) {
    const std::vector<TCsvLine> rows = {
        {QStringLiteral("192.168.1.20"), QStringLiteral("00-1A-2B-3C-4D-5E"),
         QStringLiteral("Imprimante réseau 5€ ā 中")},
        {QStringLiteral("10.0.0.9"), QString(), QString()},
    };
    const QByteArray expected = kFrenchHeaderLine +
                                "\"192.168.1.20\";"                   // address
                                "\"00-1A-2B-3C-4D-5E\";"              // MAC text
                                "Imprimante r\xE9seau 5\x80 a ?\r\n"  // é, €, best fit, default
                                "\"10.0.0.9\";"                       // address
                                "\"\";"                               // failed MAC lookup
                                "\r\n";                               // empty description
    EXPECT_EQ(BuildCsvBytes(kFrenchHeader, rows), expected);
}

TEST(CsvExport, DescriptionIsQuotedOnlyWhenItWouldBreakTheLine) {
    const struct {
        const char16_t* description;
        const char* field;
    } cases[] = {
        {u"Linux agent 5.10 x86_64", "Linux agent 5.10 x86_64"},
        {u"a;b", "\"a;b\""},
        {u"say \"hi\"", "\"say \"\"hi\"\"\""},
        {u"one\r\ntwo", "\"one\r\ntwo\""},
        {u"one\ntwo", "\"one\ntwo\""},
        {u"one\rtwo", "\"one\rtwo\""},
        {u"a\uFF1Bb", "\"a;b\""},  // a full-width semicolon becomes ";" in the file
        {u"\u001F.", "\x1F."},     // other control characters are no separators
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExportOfDescription(c.description), ExpectedWithDescriptionField(c.field))
            << c.field;
    }
}

TEST(CsvExport, DescriptionThatASpreadsheetWouldRunIsMarkedAsText) {
    const struct {
        std::u16string_view description;
        std::string_view field;
    } cases[] = {
        {u"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},  // quoted: inside
        {u"=1+2", "'=1+2"},
        {u"+33 1 23", "'+33 1 23"},
        {u"-2+3", "'-2+3"},
        {u"@SUM(A1)", "'@SUM(A1)"},
        {u"\tcmd", "'\tcmd"},
        {u"\r=1", "\"'\r=1\""},   // a CR quotes the field as well
        {u"=a;b", "\"'=a;b\""},   // the semicolon keeps it quoted
        {u"\uFF1D1+2", "'=1+2"},  // a full-width "=" becomes "=" in the file
        {u"'=1", "'=1"},          // already text to a spreadsheet
        {u"a=1", "a=1"},          // only the first character counts
        {u" =1", " =1"},
        {u"\n=1", "\"\n=1\""},
        {u"", ""},
        {std::u16string_view(u"\0=1", 3), std::string_view("\0=1", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExportOfDescription(c.description), ExpectedWithDescriptionField(c.field))
            << c.field;
    }
}

TEST(CsvExport, AddressAndMacFieldsAreNotEscaped) {
    const TCsvLine row = {QStringLiteral("a\"b"), QStringLiteral("c;d"), QStringLiteral("e")};
    EXPECT_EQ(BuildCsvBytes(kFrenchHeader, {row}), kFrenchHeaderLine +
                                                       "\"a\"b\";"  // written unchanged
                                                       "\"c;d\";"   // written unchanged
                                                       "e\r\n");
}

QByteArray ReadAll(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

TEST(CsvExport, WritesANewFileAndReplacesAnExistingOne) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fileName = folder.filePath(QStringLiteral("SNMP.csv"));

    WriteCsvFile(fileName, QByteArray("first, the longer text\r\n"));
    EXPECT_EQ(ReadAll(fileName), QByteArray("first, the longer text\r\n"));

    WriteCsvFile(fileName, kFrenchHeaderLine);
    EXPECT_EQ(ReadAll(fileName), kFrenchHeaderLine);
}

template <typename Error>
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.Message();
    }
    return "<nothing raised>";
}

TEST(CsvExport, CreationFailureNamesTheFullPathAndTheSystemReason) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString regularFile = folder.filePath(QStringLiteral("plain"));
    WriteCsvFile(regularFile, QByteArray("x"));
    const QString previousFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));

    // Running as root ignores permissions, so the failures come from the path itself.
    const struct {
        QString fileName;
        QString fullPath;
        int error;
    } cases[] = {
        {folder.filePath(QStringLiteral("plain/SNMP.csv")),
         folder.filePath(QStringLiteral("plain/SNMP.csv")), ENOTDIR},  // parent is a file
        {folder.path(), folder.path(), EISDIR},                        // a folder
        {QStringLiteral("missing/SNMP.csv"), folder.filePath(QStringLiteral("missing/SNMP.csv")),
         ENOENT},  // relative, no folder
    };
    for (const auto& c : cases) {
        const std::string expected = "Impossible de créer le fichier \"" +
                                     c.fullPath.toStdString() + "\". " + std::strerror(c.error);
        EXPECT_EQ(MessageOf<EFCreateError>([&] { WriteCsvFile(c.fileName, kFrenchHeaderLine); }),
                  expected);
    }
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("missing"))));
    QDir::setCurrent(previousFolder);
}

TEST(CsvExport, WriteFailureOnAFullDevice) {
    if (!QFile::exists(QStringLiteral("/dev/full"))) {
        GTEST_SKIP() << "/dev/full is missing";
    }
    EXPECT_EQ(MessageOf<EWriteError>(
                  [] { WriteCsvFile(QStringLiteral("/dev/full"), kFrenchHeaderLine); }),
              "Erreur d'écriture dans le flux");
}

}  // namespace
