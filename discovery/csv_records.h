#pragma once

// Records of comma-separated text: fields separated by ",", records by a line end (LF or CR LF).
// A field that starts with a double quote runs to the next lone double quote and may hold commas
// and line ends; two double quotes inside it stand for one. Anything after the closing quote up
// to the next separator is kept as it stands, and so is a double quote inside an unquoted field:
// a sloppy line still yields its fields rather than swallowing the ones after it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TCsvRecords {
  public:
    explicit TCsvRecords(std::string_view text) : FText(text) {}

    // Fills `fields` with the next record's fields; false once the text is used up.
    bool Next(std::vector<std::string>& fields);

  private:
    // Appends the field at the reading position to `field` and moves past it, up to its
    // separator or line end, which stays.
    void ReadField(std::string& field);
    void ReadQuoted(std::string& field);
    void ReadPlain(std::string& field);
    // The length of the line end at the reading position: 2 for CR LF, 1 for LF, else 0.
    std::size_t LineEndLength() const;

    std::string_view FText;
    std::size_t FPosition = 0;
};
