/*
 * Builds the list-index error message with the index written in decimal.
 */
#include "snmp/list_error.h"

#include <string>

EListError::EListError(std::int32_t index)
    : std::out_of_range("Index de liste hors limites (" + std::to_string(index) + ")") {}
