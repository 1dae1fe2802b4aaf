#include "app/pos_no_case.h"

#include "app/ascii_fold.h"

int PosNoCase(const QString& sought, const QString& searched) {
    if (sought.isEmpty() || searched.isEmpty()) {
        return 0;
    }
    const qsizetype index =
        FoldAsciiLetters(searched).indexOf(FoldAsciiLetters(sought), 0, Qt::CaseSensitive);
    return static_cast<int>(index + 1);
}
