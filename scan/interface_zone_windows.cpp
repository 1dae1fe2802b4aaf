// Zones as Windows writes them: the interface's number.
#include "scan/interface_zone.h"

std::string ZoneName(std::uint32_t index) {
    return std::to_string(index);
}
