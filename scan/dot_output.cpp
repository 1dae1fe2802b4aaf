/*
 * Builds the Graphviz text of the merged devices. TGraph first indexes every address of each
 * device and the system names LLDP neighbours give addresses, then Text writes the device nodes,
 * then the LLDP edges, then the ARP edges, in that order. Each node's identifier is its device's
 * Ip text, so edges name nodes by the same quoted text. FLinks is shared by both edge passes, so a
 * pair already joined by LLDP gets no dashed ARP edge as well. A pair is also drawn only once,
 * whichever of the two lists the other. Neighbours that are no device become grey nodes, written
 * once, when first met during the edge pass.
 */
#include "scan/dot_output.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "scan/interface_zone.h"
#include "scan/terminal_text.h"

namespace {

// The key that Label looks up in a device's Details for its name.
constexpr char kSysNameField[] = "sys_name";

// A double-quoted Graphviz string of the lines, joined by Graphviz's line break.
std::string Quoted(const std::vector<std::string>& lines) {
    std::string quoted = "\"";
    // Each line goes through TerminalText first, and then quotes and backslashes are escaped. For
    // example, {"a\"b", "c"} becomes "a\\\"b\\nc": Graphviz reads the two-character \n as a line
    // break inside a label.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            quoted += "\\n";
        }
        for (const char c : TerminalText(lines[i])) {
            if (c == '"' || c == '\\') {
                quoted += '\\';
            }
            quoted += c;
        }
    }
    return quoted + "\"";
}

// A single line, as used for node identifiers.
std::string Quoted(const std::string& text) {
    return Quoted(std::vector<std::string>{text});
}

class TGraph {
  public:
    explicit TGraph(const std::vector<TAgentRecord>& devices) : FDevices(devices) {
        // emplace keeps the first claim, so an address listed by two devices belongs to the
        // earlier one. A device's own Address is entered before its Addresses.
        for (std::size_t i = 0; i < devices.size(); ++i) {
            FDeviceAt.emplace(devices[i].Address, i);
            for (const THostAddress& address : devices[i].Addresses) {
                FDeviceAt.emplace(address, i);
            }
        }
        for (const TAgentRecord& device : devices) {
            for (const TLldpNeighbour& neighbour : device.Neighbours) {
                // The first neighbour to name an address wins, and a neighbour without an address
                // or a name adds nothing.
                if (neighbour.Address && !neighbour.SystemName.empty()) {
                    FNames.emplace(*neighbour.Address, neighbour.SystemName);
                }
            }
        }
    }

    std::string Text() {
        std::string text = "graph ferlune {\n  node [shape=box];\n";
        for (const TAgentRecord& device : FDevices) {
            // The node's identifier is the device's Ip, while its label is one or two lines from
            // Label.
            text += "  " + Quoted(device.Ip) + " [label=" + Quoted(Label(device)) + "];\n";
        }
        for (const TAgentRecord& device : FDevices) {
            AddLldpLinks(device, text);
        }
        for (const TAgentRecord& device : FDevices) {
            AddArpLinks(device, text);
        }
        return text + "}\n";
    }

  private:
    std::vector<std::string> Label(const TAgentRecord& device) const {
        // The name is chosen in this order: the sys_name detail if it is non-empty, else what an
        // LLDP neighbour calls one of the device's addresses, else the Ip itself.
        std::string name = device.Ip;
        if (const auto found = device.Details.find(kSysNameField);
            found != device.Details.end() && !found->second.empty()) {
            name = found->second;
        } else if (const auto named = NameOf(device); !named.empty()) {
            name = named;
        }
        // Enterprise is preferred to Vendor. When both are empty, the label has the name alone.
        const std::string& maker = device.Enterprise.empty() ? device.Vendor : device.Enterprise;
        if (maker.empty()) {
            return {name};
        }
        return {name, maker};
    }

    // What a neighbour's LLDP calls one of the device's addresses.
    std::string NameOf(const TAgentRecord& device) const {
        // Scans every named address, in address order, and returns the first one that resolves to
        // this device. Devices are matched by their Address, not by index.
        for (const auto& [address, name] : FNames) {
            const auto at = FDeviceAt.find(address);
            if (at != FDeviceAt.end() && FDevices[at->second].Address == device.Address) {
                return name;
            }
        }
        return {};
    }

    void AddLldpLinks(const TAgentRecord& device, std::string& text) {
        for (const TLldpNeighbour& neighbour : device.Neighbours) {
            std::string other;
            // A neighbour whose address is a known device links to that device's node.
            if (const auto at =
                    neighbour.Address ? FDeviceAt.find(*neighbour.Address) : FDeviceAt.end();
                at != FDeviceAt.end()) {
                other = FDevices[at->second].Ip;
            } else {
                // Otherwise the far end is a node of its own. It uses the neighbour's address with
                // its zone, or, without an address, "<ip> port <n>", so each unaddressed port of a
                // device becomes a separate node.
                other = neighbour.Address
                            ? ZonedText(*neighbour.Address)
                            : device.Ip + " port " + std::to_string(neighbour.LocalPort);
                // FOutside ensures the grey node is declared only once, even when several devices
                // see the same outside neighbour.
                if (FOutside.insert(other).second) {
                    const std::vector<std::string> label =
                        neighbour.SystemName.empty()
                            ? std::vector<std::string>{other}
                            : std::vector<std::string>{neighbour.SystemName, other};
                    text += "  " + Quoted(other) + " [label=" + Quoted(label) + ", color=grey];\n";
                }
            }
            if (Link(device.Ip, other)) {
                text += "  " + Quoted(device.Ip) + " -- " + Quoted(other) + ";\n";
            }
        }
    }

    void AddArpLinks(const TAgentRecord& device, std::string& text) {
        for (const THostAddress& address : device.ArpNeighbours) {
            const auto at = FDeviceAt.find(address);
            // Skips ARP entries that are no known device, and those that resolve back to this
            // device itself.
            if (at == FDeviceAt.end() || FDevices[at->second].Address == device.Address) {
                continue;
            }
            const std::string& seen = FDevices[at->second].Ip;
            if (Link(device.Ip, seen)) {
                text += "  " + Quoted(device.Ip) + " -- " + Quoted(seen) + " [style=dashed];\n";
            }
        }
    }

    // Whether the two are not linked yet, either way round; links them.
    bool Link(const std::string& a, const std::string& b) {
        // The pair is stored smaller first, so (a, b) and (b, a) share one key. insert reports
        // true only for a new pair, and a != b rules out self-loops.
        return a != b && FLinks.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a)).second;
    }

    const std::vector<TAgentRecord>& FDevices;
    std::map<THostAddress, std::size_t> FDeviceAt;  // every address of a device
    std::map<THostAddress, std::string> FNames;     // as LLDP neighbours call them
    std::set<std::string> FOutside;                 // neighbours drawn that are no device
    std::set<std::pair<std::string, std::string>> FLinks;
};

}  // namespace

std::string DotText(const std::vector<TAgentRecord>& devices) {
    // TGraph keeps only a reference to devices, which is valid because the graph lives just for
    // this expression.
    return TGraph(devices).Text();
}
