#pragma once

#include <QString>

// Folding shared by the filter match and the list's sort: a to z become A to Z, nothing else
// changes (accented letters are deliberately left alone).
constexpr char16_t FoldAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

QString FoldAsciiLetters(QString text);
