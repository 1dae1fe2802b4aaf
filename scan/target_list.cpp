#include "scan/target_list.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "scan/address_text.h"
#include "scan/scan_texts.h"
#include "scan/socket_error_text.h"
#include "snmp/ip_address.h"
#include "transport/id_exception.h"
#include "transport/id_stack.h"
#include "transport/id_stack_usage.h"

namespace {

constexpr std::uint32_t kAddressBits = 32;
// A /16 holds 65,536 addresses; a larger block is refused.
constexpr std::uint32_t kLargestBlockPrefix = 16;
// From a /31 on a block has no network or broadcast address to leave out (RFC 3021).
constexpr std::uint32_t kAllHostsPrefix = 31;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A label that a resolver would read as a number (decimal, octal or hexadecimal) rather than a
// name: no top-level domain is all digits.
bool IsNumericLabel(std::string_view label) {
    if (label.size() > 2 && label[0] == '0' && (label[1] == 'x' || label[1] == 'X')) {
        label.remove_prefix(2);
        return std::all_of(label.begin(), label.end(), IsHexDigit);
    }
    return std::all_of(label.begin(), label.end(), IsDigit);
}

// Characters of a name: ASCII letters, digits, "-" and "_", and the octets of UTF-8, which the
// resolver turns into an internationalised name.
bool IsNameCharacter(char c) {
    const auto octet = static_cast<unsigned char>(c);
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' ||
           octet >= 0x80;
}

// Non-empty labels separated by dots, a final dot allowed, the last label not a number.
bool IsHostName(std::string_view text) {
    if (!text.empty() && text.back() == '.') {
        text.remove_suffix(1);
    }
    for (;;) {
        const std::size_t dot = text.find('.');
        const std::string_view label = text.substr(0, dot);
        if (label.empty() || !std::all_of(label.begin(), label.end(), IsNameCharacter)) {
            return false;
        }
        if (dot == std::string_view::npos) {
            return !IsNumericLabel(label);
        }
        text.remove_prefix(dot + 1);
    }
}

// Every IPv4 address of the name; none when it does not resolve, and then `failure` gets the
// system's reason.
std::vector<std::uint32_t> LookUp(const std::string& name, std::string& failure) {
    std::vector<std::uint32_t> addresses;
    try {
        const TIdStackUsage usage;
        for (const std::string& ip : TIdStack::SharedStack()->ResolveHostAddresses(name, Id_IPv4)) {
            if (const std::optional<std::uint32_t> address = ReadDottedQuad(ip)) {
                addresses.push_back(*address);
            }
        }
    } catch (const EIdSocketError& e) {
        failure = SocketErrorSystemText(e.LastError());
        return {};
    } catch (const EException& e) {
        failure = e.Message();
        return {};
    }
    return addresses;
}

// No agent can answer from 0.0.0.0 or from a multicast address (224.0.0.0/4), so a request to
// one can never list anything.
bool NoAgentCanAnswer(std::uint32_t address) {
    constexpr std::uint32_t kMulticastMask = 0xF0000000u;
    constexpr std::uint32_t kMulticastBlock = 0xE0000000u;
    return address == 0 || (address & kMulticastMask) == kMulticastBlock;
}

class TTargetExpander {
  public:
    TTargetExpander(const std::vector<std::uint32_t>& localBroadcasts, const TScanTexts& words)
        : FLocalBroadcasts(localBroadcasts), FWords(words) {}

    void Add(const std::string& target) {
        const std::size_t slash = target.find('/');
        if (slash != std::string::npos) {
            AddBlock(target, slash);
        } else if (const std::optional<std::uint32_t> address = ReadDottedQuad(target)) {
            AddAddress(target, *address);
        } else if (IsHostName(target)) {
            AddHost(target);
        } else {
            throw ETargetError(FillIn(FWords.MalformedAddress, {target}));
        }
    }

    std::vector<TTarget> Take() { return std::move(FTargets); }

  private:
    void AddAddress(const std::string& target, std::uint32_t address, int prefix = 32) {
        if (NoAgentCanAnswer(address)) {
            throw ETargetError(FillIn(FWords.UnusableAddress, {target, AddressText(address)}));
        }
        if (!FSeen.insert(address).second) {
            return;
        }
        const bool broadcast = address == kLimitedBroadcast ||
                               std::find(FLocalBroadcasts.begin(), FLocalBroadcasts.end(),
                                         address) != FLocalBroadcasts.end();
        FTargets.push_back({address, broadcast, prefix});
    }

    void AddBlock(const std::string& target, std::size_t slash) {
        const std::string_view text = target;
        const std::optional<std::uint32_t> address = ReadDottedQuad(text.substr(0, slash));
        const std::optional<std::uint32_t> prefix = ReadDecimal(text.substr(slash + 1));
        if (!address || !prefix) {
            throw ETargetError(FillIn(FWords.MalformedBlock, {target}));
        }
        if (*prefix > kAddressBits) {
            throw ETargetError(FillIn(FWords.PrefixOutOfRange, {target}));
        }
        if (*prefix < kLargestBlockPrefix) {
            throw ETargetError(FillIn(FWords.BlockTooLarge, {target}));
        }
        const auto hostMask =
            static_cast<std::uint32_t>(std::uint64_t{kLimitedBroadcast} >> *prefix);
        std::uint64_t first = *address & ~hostMask;
        std::uint64_t last = first + hostMask;
        if (*prefix < kAllHostsPrefix) {
            ++first;
            --last;
        }
        for (std::uint64_t each = first; each <= last; ++each) {
            AddAddress(target, static_cast<std::uint32_t>(each), static_cast<int>(*prefix));
        }
    }

    void AddHost(const std::string& name) {
        std::string failure;
        const std::vector<std::uint32_t> addresses = LookUp(name, failure);
        if (addresses.empty()) {
            throw ETargetError(FillIn(FWords.UnresolvableName, {name, failure}));
        }
        for (const std::uint32_t address : addresses) {
            AddAddress(name, address);
        }
    }

    const std::vector<std::uint32_t>& FLocalBroadcasts;
    const TScanTexts& FWords;
    std::unordered_set<std::uint32_t> FSeen;
    std::vector<TTarget> FTargets;
};

}  // namespace

std::vector<TTarget> ExpandTargets(const std::vector<std::string>& targets,
                                   const std::vector<std::uint32_t>& localBroadcasts, bool french) {
    TTargetExpander expander(localBroadcasts, ScanTexts(french));
    for (const std::string& target : targets) {
        expander.Add(target);
    }
    return expander.Take();
}
