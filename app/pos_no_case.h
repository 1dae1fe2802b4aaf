#pragma once

#include <QString>

// The filter's match: the 1-based position of the first occurrence of `sought` in `searched`
// with only a to z folded to A to Z ("é" does not match "É"); 0 when it does not occur or when
// either text is empty.
int PosNoCase(const QString& sought, const QString& searched);
