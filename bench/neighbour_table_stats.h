#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The kernel's neighbour table for IPv4: one for every namespace, capped at
// net.ipv4.neigh.default.gc_thresh3 entries. Both are read through the host's namespace, the
// only one that shows them, so make this before the program enters another namespace.
class NeighbourTableStats {
  public:
    struct Counts {
        long entries = 0;             // in the table now, for all namespaces together
        long fulls = 0;               // times an entry could not be added, the table being full
        long unresolvedDiscards = 0;  // datagrams dropped while their neighbour was unresolved
    };

    NeighbourTableStats() : stats_("/proc/net/stat/arp_cache") {
        std::ifstream("/proc/sys/net/ipv4/neigh/default/gc_thresh3") >> cap_;
    }

    long cap() const { return cap_; }

    // One line per processor, each with its own share of the counters; the entries are the same
    // on every line.
    Counts read() {
        stats_.clear();
        stats_.seekg(0);
        std::string line;
        std::getline(stats_, line);
        const std::vector<std::string> names = words(line);
        Counts counts;
        while (std::getline(stats_, line)) {
            const std::vector<std::string> values = words(line);
            for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
                const long value = std::stol(values[i], nullptr, 16);
                if (names[i] == "entries") {
                    counts.entries = value;
                } else if (names[i] == "table_fulls") {
                    counts.fulls += value;
                } else if (names[i] == "unresolved_discards") {
                    counts.unresolvedDiscards += value;
                }
            }
        }
        return counts;
    }

  private:
    static std::vector<std::string> words(const std::string& line) {
        std::istringstream in(line);
        std::vector<std::string> found;
        for (std::string word; in >> word;) {
            found.push_back(word);
        }
        return found;
    }

    std::ifstream stats_;
    long cap_ = 0;
};
