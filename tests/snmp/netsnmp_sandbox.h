#pragma once

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

// Starts net-snmp's library with its state in a private folder, reading no configuration or MIB
// file and sending nothing: only its encoder and parser are used. The folder goes with the object.
class TNetSnmpSandbox {
  public:
    explicit TNetSnmpSandbox(std::string application) : FApplication(std::move(application)) {
        std::string pattern = std::filesystem::temp_directory_path() / "ferlune-netsnmp-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        FStateDir = pattern;
        setenv("SNMP_PERSISTENT_DIR", FStateDir.c_str(), 1);
        setenv("SNMPCONFPATH", FStateDir.c_str(), 1);
        setenv("MIBS", "", 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
        init_snmp(FApplication.c_str());
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_REVERSE_ENCODE, 1);
    }
    ~TNetSnmpSandbox() {
        if (Started()) {
            snmp_shutdown(FApplication.c_str());
            std::filesystem::remove_all(FStateDir);
        }
    }
    TNetSnmpSandbox(const TNetSnmpSandbox&) = delete;
    TNetSnmpSandbox& operator=(const TNetSnmpSandbox&) = delete;

    // False when the private folder could not be made; the library is then not started.
    bool Started() const { return !FStateDir.empty(); }

  private:
    std::string FApplication;
    std::string FStateDir;
};
