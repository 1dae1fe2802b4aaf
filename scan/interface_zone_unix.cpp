// Zones by the interface names of if_indextoname.
#include <net/if.h>

#include "scan/interface_zone.h"

std::string ZoneName(std::uint32_t index) {
    char name[IF_NAMESIZE];
    return ::if_indextoname(index, name) != nullptr ? std::string(name) : std::to_string(index);
}
