/*
 * Copies the text and folds each UTF-16 unit of it with FoldAsciiLetter.
 */
#include "app/ascii_fold.h"

QString FoldAsciiLetters(QString text) {
    for (QChar& c : text) {
        c = QChar(FoldAsciiLetter(c.unicode()));
    }
    return text;
}
