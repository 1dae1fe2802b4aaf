/*
 * Converts a UTF-8 caption to UTF-16, then to wide characters.
 */
#include "winapp/wide_text.h"

#include "discovery/utf8.h"

std::wstring WideCaption(const char* text) {
    return Wide(Utf8ToUtf16(text));
}
