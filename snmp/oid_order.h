#pragma once

// Object identifiers in their dotted text ("1.3.6.1.2.1.1.1.0") compared as numbers, arc by arc,
// as agents order them: "1.3.6.1.2.1.4.10" comes after "1.3.6.1.2.1.4.9", and an identifier
// comes after every identifier it starts with. What a table walk needs to follow its rows.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The arcs of a dotted identifier; none when it is empty, or an arc is not a decimal number of at
// most 32 bits.
std::optional<std::vector<std::uint32_t>> OidArcs(std::string_view oid);

// Below zero, zero or above zero as `a` comes before, is, or comes after `b`. Texts that are not
// identifiers (see OidArcs) come before every identifier, in the order of their texts.
int CompareOids(std::string_view a, std::string_view b);

// The arcs of `oid` after `root` when `oid` lies under it (starts with all of root's arcs and has
// more); none otherwise. A row's index in a table column.
std::optional<std::vector<std::uint32_t>> OidIndexUnder(std::string_view oid,
                                                        std::string_view root);
