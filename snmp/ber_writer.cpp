/*
 * Grows the writer's buffer whenever a claim does not fit.
 */
#include "snmp/ber_writer.h"

#include <algorithm>

void TBerWriter::Grow(std::size_t count) {
    const std::size_t used = Used();
    // The buffer at least doubles; Rebase then points into the moved storage.
    out_.resize(std::max(out_.size() * 2, used + count));
    Rebase(used);
}
