/*
 * Parses dotted identifiers into 32-bit arcs, then orders or splits them by those arcs.
 * CompareOids and OidIndexUnder parse their arguments afresh on each call.
 */
#include "snmp/oid_order.h"

#include <algorithm>
#include <charconv>
#include <limits>

std::optional<std::vector<std::uint32_t>> OidArcs(std::string_view oid) {
    std::vector<std::uint32_t> arcs;
    const char* position = oid.data();
    const char* const end = oid.data() + oid.size();
    // The empty-arcs half lets the empty text enter the loop once, and from_chars fails on the
    // empty range. A trailing dot fails the same way.
    while (position != end || arcs.empty()) {
        if (!arcs.empty() && *position++ != '.') {
            return std::nullopt;
        }
        std::uint64_t arc = 0;
        const auto [next, error] = std::from_chars(position, end, arc);
        // Unsigned from_chars takes no sign, so "-1" fails. An arc of more than one digit with a
        // leading zero, as in "1.03", fails too.
        if (error != std::errc() || arc > std::numeric_limits<std::uint32_t>::max() ||
            (next - position > 1 && *position == '0')) {
            return std::nullopt;
        }
        arcs.push_back(static_cast<std::uint32_t>(arc));
        position = next;
    }
    return arcs;
}

int CompareOids(std::string_view a, std::string_view b) {
    const auto arcsA = OidArcs(a);
    const auto arcsB = OidArcs(b);
    if (!arcsA || !arcsB) {
        if (arcsA.has_value() != arcsB.has_value()) {
            return arcsA ? 1 : -1;
        }
        return a.compare(b);
    }
    const auto order = std::lexicographical_compare_three_way(arcsA->begin(), arcsA->end(),
                                                              arcsB->begin(), arcsB->end());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::optional<std::vector<std::uint32_t>> OidIndexUnder(std::string_view oid,
                                                        std::string_view root) {
    const auto arcs = OidArcs(oid);
    const auto rootArcs = OidArcs(root);
    if (!arcs || !rootArcs || arcs->size() <= rootArcs->size() ||
        !std::equal(rootArcs->begin(), rootArcs->end(), arcs->begin())) {
        return std::nullopt;
    }
    return std::vector<std::uint32_t>(arcs->begin() + static_cast<std::ptrdiff_t>(rootArcs->size()),
                                      arcs->end());
}
