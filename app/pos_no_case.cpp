/*
 * Qt overload that converts both texts to UTF-16 and calls the standard-string PosNoCase.
 */
#include "app/pos_no_case.h"

#include "discovery/text_match.h"

int PosNoCase(const QString& sought, const QString& searched) {
    return ::PosNoCase(sought.toStdU16String(), searched.toStdU16String());
}
