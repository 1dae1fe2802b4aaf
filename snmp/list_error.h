#pragma once

// The list-index error of the message record's varbind lists.

#include <cstdint>
#include <stdexcept>

// Raised for an index outside a list; the message is "Index de liste hors limites (<index>)".
class EListError : public std::out_of_range {
  public:
    explicit EListError(std::int32_t index);
};
