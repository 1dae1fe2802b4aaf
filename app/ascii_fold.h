#pragma once

#include <QString>

#include "discovery/text_match.h"

// FoldAsciiLetter over a whole text: a to z become A to Z, nothing else changes.
QString FoldAsciiLetters(QString text);
