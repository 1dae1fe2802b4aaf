#include "scan/agent_record.h"

std::string VersionName(std::int32_t wireVersion) {
    return wireVersion == 0 ? "1" : "2c";
}
