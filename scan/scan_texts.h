#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The command's texts in one language. Each "%s" is where FillIn puts the next value; the
// comment after a text names its values in order.
struct TScanTexts {
    const char* Help;                 // the default rate
    const char* UnknownOption;        // the argument
    const char* MissingValue;         // the option
    const char* UnexpectedValue;      // the option
    const char* InvalidArgument;      // the argument
    const char* NotANumberInRange;    // the option, its value, the lowest, the highest
    const char* NotAVersion;          // the option, its value
    const char* NotAFormat;           // the option, its value
    const char* NotABlock;            // the option, its value
    const char* NotASweepPrefix;      // the option, its value, the largest block's prefix length
    const char* NeedsCrawl;           // the option
    const char* NeedsState;           // the option
    const char* MalformedAddress;     // the target
    const char* MalformedBlock;       // the target
    const char* PrefixOutOfRange;     // the family's bits, the target
    const char* BlockTooLarge;        // the target, the largest block's prefix length
    const char* UnresolvableName;     // the target, the resolver's reason
    const char* UnusableAddress;      // the target, the IPv4 address it stands for
    const char* UnusableIpv6Address;  // the target, the IPv6 address it stands for
    const char* LinkLocalNeedsZone;   // the target
    const char* UnknownInterface;     // the zone, the target
    const char* FamilyExcluded;       // the target, "4" or "6", the option
    const char* Progress;             // requests sent, agents known, seconds elapsed
    const char* OutputFailed;         // nothing
    const char* MacLookupFailed;      // the system's reason
    const char* VendorCaption;        // the table's column of MAC vendors
    const char* EnterpriseCaption;    // the table's column of the makers that SNMP names
    const char* SendFailed;           // the first address, the system's words for the cause
    const char* RequestTooLong;       // the first address
    const char* NetworkFailed;        // the system's words for the cause
    const char* StateInUse;           // the state file
    const char* StateUnreadable;      // the state file, the system's words for the cause
    const char* StateUnusable;        // the state file, what is wrong with it
    const char* StateEmpty;           // what is wrong: nothing in it
    const char* StateNotJson;         // what is wrong: no JSON
    const char* StateNotAState;       // what is wrong: JSON, but no inventory of this version
    const char* FileNotWritten;       // the file, the system's words for the cause
};

extern const TScanTexts kFrenchScanTexts;
extern const TScanTexts kEnglishScanTexts;

inline const TScanTexts& ScanTexts(bool french) {
    return french ? kFrenchScanTexts : kEnglishScanTexts;
}

// `text` with each "%s" replaced by the next of `values`; a "%s" beyond them stays as it is.
std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values);
