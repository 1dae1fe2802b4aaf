#include "scan/target_list.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "scan/address_block.h"
#include "scan/address_text.h"
#include "scan/interface_zone.h"
#include "scan/scan_texts.h"
#include "scan/socket_error_text.h"
#include "snmp/ip_address.h"
#include "transport/id_exception.h"
#include "transport/id_stack.h"
#include "transport/id_stack_usage.h"

namespace {

// A block of 65,536 addresses (an IPv4 /16, an IPv6 /112) is the largest swept.
constexpr std::uint32_t kLargestBlockHostBits = 16;
// From a /31 on an IPv4 block has no network or broadcast address to leave out (RFC 3021).
constexpr std::uint32_t kAllIpv4HostsPrefix = 31;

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

// The addresses of the name in one family; none when it has none there, and then `failure`
// gets the system's reason.
std::vector<THostAddress> LookUp(const std::string& name, TIdIPVersion version,
                                 std::string& failure) {
    std::vector<THostAddress> addresses;
    try {
        const TIdStackUsage usage;
        for (const std::string& ip : TIdStack::SharedStack()->ResolveHostAddresses(name, version)) {
            if (const std::optional<THostAddress> address = THostAddress::Parse(ip)) {
                addresses.push_back(*address);
            }
        }
    } catch (const EIdSocketError& e) {
        failure = SocketErrorSystemText(e.LastError());
    } catch (const EException& e) {
        failure = e.Message();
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

bool IsIpv6Multicast(const THostAddress& address) {
    return !address.IsIpv4() && address.Ipv6Octets()[0] == 0xFF;
}

// ff02::1, which every IPv6 node of a link listens to.
bool IsAllNodes(const THostAddress& address) {
    static const THostAddress kAllNodes = *THostAddress::Parse("ff02::1");
    return address.Ipv6Octets() == kAllNodes.Ipv6Octets() && !address.IsIpv4();
}

// An address that means something on one link only: link-local, or a multicast of link scope.
bool IsOfOneLink(const THostAddress& address) {
    constexpr std::uint8_t kScopeBits = 0x0F;
    constexpr std::uint8_t kLinkScope = 0x02;
    return address.IsLinkLocal() ||
           (IsIpv6Multicast(address) && (address.Ipv6Octets()[1] & kScopeBits) == kLinkScope);
}

class TTargetExpander {
  public:
    TTargetExpander(const TTargetRules& rules, const TScanTexts& words)
        : FRules(rules), FWords(words) {}

    void Add(const std::string& target) {
        const std::size_t slash = target.find('/');
        if (slash != std::string::npos) {
            AddBlock(target, slash);
        } else if (const std::optional<THostAddress> address =
                       ReadAddress(target, target, FWords.MalformedAddress)) {
            AddAddress(target, *address, AddressBits(address->Family()));
        } else if (IsHostName(target)) {
            AddHost(target);
        } else {
            throw ETargetError(FillIn(FWords.MalformedAddress, {target}));
        }
    }

    std::vector<TTarget> Take() { return std::move(FTargets); }

  private:
    // The address that `text` writes, with the link its zone names as scope; none when it is no
    // address. A zone on an address of no one link raises `malformed`.
    std::optional<THostAddress> ReadAddress(std::string_view text, const std::string& target,
                                            const char* malformed) const {
        const std::size_t percent = text.find('%');
        const std::optional<THostAddress> address = THostAddress::Parse(text.substr(0, percent));
        if (!address || percent == std::string_view::npos) {
            return address;
        }
        if (!IsOfOneLink(*address) || percent + 1 == text.size()) {
            throw ETargetError(FillIn(malformed, {target}));
        }
        return THostAddress::Ipv6(address->Ipv6Octets(),
                                  LinkOfZone(std::string(text.substr(percent + 1)), target));
    }

    std::uint32_t LinkOfZone(const std::string& zone, const std::string& target) const {
        const std::optional<std::uint32_t> number = ZoneNumber(zone);
        for (const TLocalIpv6Link& link : FRules.Ipv6Links) {
            if (link.Name == zone || number == link.LinkLocal.ScopeId()) {
                return link.LinkLocal.ScopeId();
            }
        }
        throw ETargetError(FillIn(FWords.UnknownInterface, {zone, target}));
    }

    void AddAddress(const std::string& target, const THostAddress& address, int prefix) {
        CheckFamily(target, address);
        TDelivery delivery = TDelivery::Unicast;
        if (address.IsIpv4()) {
            if (NoAgentCanAnswer(address.Ipv4Value())) {
                throw ETargetError(FillIn(FWords.UnusableAddress, {target, address.Text()}));
            }
            const auto& broadcasts = FRules.LocalBroadcasts;
            if (address.Ipv4Value() == kLimitedBroadcast ||
                std::find(broadcasts.begin(), broadcasts.end(), address.Ipv4Value()) !=
                    broadcasts.end()) {
                delivery = TDelivery::Broadcast;
            }
        } else {
            if (address == THostAddress::Ipv6({}) ||
                (IsIpv6Multicast(address) && !IsAllNodes(address))) {
                throw ETargetError(FillIn(FWords.UnusableIpv6Address, {target, address.Text()}));
            }
            if (IsOfOneLink(address) && address.ScopeId() == 0) {
                throw ETargetError(FillIn(FWords.LinkLocalNeedsZone, {target}));
            }
            delivery = IsAllNodes(address) ? TDelivery::Multicast : TDelivery::Unicast;
        }
        if (FSeen.insert(address).second) {
            FTargets.push_back({address, delivery, prefix});
        }
    }

    void CheckFamily(const std::string& target, const THostAddress& address) const {
        if (address.IsIpv4() && FRules.Families == TIpFamilies::Ipv6Only) {
            throw ETargetError(FillIn(FWords.FamilyExcluded, {target, "6", "-6"}));
        }
        if (!address.IsIpv4() && FRules.Families == TIpFamilies::Ipv4Only) {
            throw ETargetError(FillIn(FWords.FamilyExcluded, {target, "4", "-4"}));
        }
    }

    void AddBlock(const std::string& target, std::size_t slash) {
        const std::string_view text = target;
        const std::optional<THostAddress> address =
            ReadAddress(text.substr(0, slash), target, FWords.MalformedBlock);
        const std::optional<std::uint32_t> prefix = ReadDecimal(text.substr(slash + 1));
        if (!address || !prefix) {
            throw ETargetError(FillIn(FWords.MalformedBlock, {target}));
        }
        const auto bits = static_cast<std::uint32_t>(AddressBits(address->Family()));
        if (*prefix > bits) {
            throw ETargetError(FillIn(FWords.PrefixOutOfRange, {std::to_string(bits), target}));
        }
        if (bits - *prefix > kLargestBlockHostBits) {
            throw ETargetError(FillIn(FWords.BlockTooLarge,
                                      {target, std::to_string(bits - kLargestBlockHostBits)}));
        }
        const TAddressBlock block = TAddressBlock::Of(*address, static_cast<int>(*prefix));
        // An IPv4 block's network and broadcast addresses, below a /31.
        const std::uint64_t ends = address->IsIpv4() && *prefix < kAllIpv4HostsPrefix ? 1 : 0;
        for (std::uint64_t offset = ends; offset + ends < block.Size(); ++offset) {
            const THostAddress each = block.At(offset);
            AddAddress(
                target,
                each.IsIpv4() ? each : THostAddress::Ipv6(each.Ipv6Octets(), address->ScopeId()),
                static_cast<int>(*prefix));
        }
    }

    void AddHost(const std::string& name) {
        std::string failure;
        std::vector<THostAddress> addresses;
        for (const auto& [version, excluded] : {std::pair(Id_IPv4, TIpFamilies::Ipv6Only),
                                                std::pair(Id_IPv6, TIpFamilies::Ipv4Only)}) {
            if (FRules.Families != excluded) {
                std::string reason;
                for (const THostAddress& address : LookUp(name, version, reason)) {
                    addresses.push_back(address);
                }
                failure = failure.empty() ? reason : failure;
            }
        }
        if (addresses.empty()) {
            throw ETargetError(FillIn(FWords.UnresolvableName, {name, failure}));
        }
        for (const THostAddress& address : addresses) {
            AddAddress(name, address, AddressBits(address.Family()));
        }
    }

    const TTargetRules& FRules;
    const TScanTexts& FWords;
    std::unordered_set<THostAddress> FSeen;
    std::vector<TTarget> FTargets;
};

}  // namespace

std::vector<TTarget> ExpandTargets(const std::vector<std::string>& targets,
                                   const TTargetRules& rules, bool french) {
    TTargetExpander expander(rules, ScanTexts(french));
    for (const std::string& target : targets) {
        expander.Add(target);
    }
    return expander.Take();
}
