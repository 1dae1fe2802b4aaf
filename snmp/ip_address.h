#pragma once

// IpAddress content from a dotted quad.

#include <string>
#include <string_view>

class TBerWriter;

// Octets of an IpAddress, always this many.
inline constexpr int kIpAddressOctets = 4;

// The four octets of a dotted quad, each the low 8 bits of a number: the first three parts read
// with TakeDottedNumber (a non-numeric part gives 00), then all the text after the third "." read
// as a whole with ParseInteger ("1.2.3.4.5" gives 01 02 03 00). Text with fewer than three "."
// fills the first octets from its parts and gives 00 for each missing one ("10" gives 0A 00 00 00).
std::string IpTextToOctets(std::string_view text);
// The same octets written in place, for the codec's encoders.
void WriteIpTextToOctets(TBerWriter& writer, std::string_view text);
