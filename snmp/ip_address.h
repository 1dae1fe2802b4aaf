#pragma once

// IPv4 addresses from their text: the codec's lenient IpAddress content, and the strict reading
// of an address to send to.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TBerWriter;

// Octets of an IpAddress, always this many.
inline constexpr int kIpAddressOctets = 4;

// 255.255.255.255, the same in either byte order: the broadcast that stays on the link.
inline constexpr std::uint32_t kLimitedBroadcast = 0xFFFFFFFF;

using TIpv4Octets = std::array<std::uint8_t, kIpAddressOctets>;

// An address as four parts separated by ".", each read with ParseInteger and within 0 to 255,
// with nothing after the fourth part but one "." (" 10.0.0.1", "$FF.0.0.1" and "1.2.3.4." are
// addresses; "1.2.3", "1.2.3.256" and "1..2.3" are not). Nothing for any other text.
std::optional<TIpv4Octets> ReadIpv4Text(std::string_view text);

// The four octets of a dotted quad, each the low 8 bits of a number: the first three parts read
// with TakeDottedNumber (a non-numeric part gives 00), then all the text after the third "." read
// as a whole with ParseInteger ("1.2.3.4.5" gives 01 02 03 00). Text with fewer than three "."
// fills the first octets from its parts and gives 00 for each missing one ("10" gives 0A 00 00 00).
std::string IpTextToOctets(std::string_view text);
// The same octets written in place, for the codec's encoders.
void WriteIpTextToOctets(TBerWriter& writer, std::string_view text);
