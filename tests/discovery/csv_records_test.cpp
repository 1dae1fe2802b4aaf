/*
 * Checks TCsvRecords, which splits comma-separated text one record per Next call until Next
 * returns false. The cases cover LF and CRLF, a missing final line end, empty fields and lines,
 * and a lone CR kept as data. Quoting covers doubled quotes, quoted line ends, stray quotes, and
 * an unclosed quote that takes the rest of the text.
 */
#include "discovery/csv_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TRecords = std::vector<std::vector<std::string>>;

// The same field vector is passed to every Next and copied after each success.
TRecords AllRecords(const std::string& text) {
    TCsvRecords reader(text);
    TRecords records;
    std::vector<std::string> fields;
    while (reader.Next(fields)) {
        records.push_back(fields);
    }
    return records;
}

TEST(CsvRecords, SplitsFieldsAndRecords) {
    const struct {
        const char* name;
        std::string text;
        TRecords records;
    } cases[] = {
        {"empty", "", {}},
        {"one field", "a", {{"a"}}},
        {"line feeds", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        {"carriage returns and line feeds", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"no line end at the end", "a,b\r\nc", {{"a", "b"}, {"c"}}},
        {"empty fields", ",,\n", {{"", "", ""}}},
        {"empty line", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
        {"lone carriage return", "a\rb,c\n", {{"a\rb", "c"}}},
        {"quoted comma", "\"a,b\",c\r\n", {{"a,b", "c"}}},
        {"doubled quotes", "\"say \"\"hi\"\"\",x\n", {{"say \"hi\"", "x"}}},
        {"only a quote", "\"\"\"\"\n", {{"\""}}},
        {"quoted empty", "\"\",x\n", {{"", "x"}}},
        {"quoted line ends", "\"one\ntwo\r\nthree\",x\r\ny\n", {{"one\ntwo\r\nthree", "x"}, {"y"}}},
        {"quoted, then last", "a,\"b\"\r\nc\n", {{"a", "b"}, {"c"}}},
        {"quote inside a plain field", "a\"b,c\n", {{"a\"b", "c"}}},
        {"text after the closing quote", "\"a\"b,c\n", {{"ab", "c"}}},
        {"never closed", "a,\"b\nc,d\n", {{"a", "b\nc,d\n"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AllRecords(c.text), c.records) << c.name;
    }
}

}  // namespace
