#pragma once

#include <QString>

#include "discovery/window_captions.h"

// UTF-8 caption text as the window shows it.
inline QString Caption(const char* text) {
    return QString::fromUtf8(text);
}
