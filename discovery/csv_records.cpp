/*
 * Splits comma-separated text into records by moving one position through a view. Next reads
 * fields until no comma follows, then steps over the line end.
 */
#include "discovery/csv_records.h"

#include <algorithm>

namespace {

constexpr char kSeparator = ',';
constexpr char kQuote = '"';

}  // namespace

bool TCsvRecords::Next(std::vector<std::string>& fields) {
    fields.clear();
    // Text that ends in a line end yields no empty record after it.
    if (FPosition >= FText.size()) {
        return false;
    }
    for (;;) {
        // emplace_back supplies the empty field that ReadField appends to.
        ReadField(fields.emplace_back());
        if (FPosition < FText.size() && FText[FPosition] == kSeparator) {
            ++FPosition;
            continue;
        }
        // At the end of the text LineEndLength is 0, so the last record needs no line end.
        FPosition += LineEndLength();
        return true;
    }
}

void TCsvRecords::ReadField(std::string& field) {
    if (FPosition < FText.size() && FText[FPosition] == kQuote) {
        ++FPosition;
        ReadQuoted(field);
    }
    // After a quoted field, ReadPlain keeps any text up to the separator: "a"b, yields ab.
    ReadPlain(field);
}

void TCsvRecords::ReadQuoted(std::string& field) {
    for (;;) {
        const std::size_t quote = FText.find(kQuote, FPosition);
        if (quote == std::string_view::npos) {
            // Never closed: the field takes the rest of the text.
            field.append(FText.substr(FPosition));
            FPosition = FText.size();
            return;
        }
        field.append(FText.substr(FPosition, quote - FPosition));
        FPosition = quote + 1;
        // A quote that is not followed by another closes the field; a doubled quote adds one quote
        // and reading goes on.
        if (FPosition >= FText.size() || FText[FPosition] != kQuote) {
            return;
        }
        field.push_back(kQuote);
        ++FPosition;
    }
}

void TCsvRecords::ReadPlain(std::string& field) {
    std::size_t end = std::min(FText.find_first_of(",\n", FPosition), FText.size());
    // A CR just before the LF belongs to the line end and stays out of the field; LineEndLength
    // then steps over both.
    if (end < FText.size() && FText[end] == '\n' && end > FPosition && FText[end - 1] == '\r') {
        --end;
    }
    field.append(FText.substr(FPosition, end - FPosition));
    FPosition = end;
}

std::size_t TCsvRecords::LineEndLength() const {
    const std::string_view rest = FText.substr(FPosition);
    if (rest.starts_with("\r\n")) {
        return 2;
    }
    return rest.starts_with('\n') ? 1 : 0;
}
