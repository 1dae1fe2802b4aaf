#pragma once

// Replies from several agents, some of them no listing at all, and the rows that the list makes of
// them under several filters: in every window and in the core alike. MAC texts are empty: the
// agents answer from loopback addresses.

#include <string>
#include <vector>

#include "snmp/snmp_info.h"
#include "tests/discovery/sys_descr_response.h"

struct TFilterReply {
    const char* Address;
    std::string Datagram;
};

// The replies in their order of arrival; the last one's description is each case's own.
inline std::vector<TFilterReply> FilterReplies(const std::string& lastDescription) {
    TMySNMPInfo noBinding("merlak", 0);
    noBinding.PDUType = 0xA2;
    TMySNMPInfo noSuchName("merlak", 0);
    noSuchName.PDUType = 0xA2;
    noSuchName.ErrorStatus = 2;
    noSuchName.MIBAdd("1.3.6.1.2.1.1.1.0", "", 0x05);
    return {
        {"127.0.0.2", SysDescrResponse("Cisco IOS Software, C2960")},
        {"127.0.0.3", ""},
        {"127.0.0.4", SysDescrResponse("Linux routeur")},
        {"127.0.0.5", "no SNMP message"},
        {"127.0.0.6", SysDescrResponse("Imprimante \xE9tage 2\x1F"
                                       "bureau\r\nB")},
        {"127.0.0.7", noBinding.EncodeBuf()},
        {"127.0.0.8", noSuchName.EncodeBuf()},
        {"127.0.0.2", SysDescrResponse("Cisco IOS Software, C2960")},
        {"127.0.0.9", SysDescrResponse(lastDescription)},
    };
}

struct TReplyFilterCase {
    const char* Name;
    std::u16string Filter;
    std::string Last;                  // the description of the last reply sent
    std::vector<std::u16string> Rows;  // address, MAC text and description joined by "|"
};

inline const std::u16string kCiscoRow = u"127.0.0.2||Cisco IOS Software, C2960";
inline const std::u16string kPrinterRow = u"127.0.0.6||Imprimante étage 2.bureau\r\nB";

inline const TReplyFilterCase kReplyFilterCases[] = {
    {"no filter",
     u"",
     "fin",
     {kCiscoRow, u"127.0.0.4||Linux routeur", kPrinterRow, u"127.0.0.8||", kCiscoRow,
      u"127.0.0.9||fin"}},
    {"spaces and controls only",
     u" \t\r\n ",
     "fin",
     {kCiscoRow, u"127.0.0.4||Linux routeur", kPrinterRow, u"127.0.0.8||", kCiscoRow,
      u"127.0.0.9||fin"}},
    {"anywhere, any case of a to z, trimmed",
     u"  ios ",
     "fin ios",
     {kCiscoRow, kCiscoRow, u"127.0.0.9||fin ios"}},
    {"accents are not folded, octets decode", u"ÉTAGE", "\xC9TAGE", {u"127.0.0.9||ÉTAGE"}},
    {"inner space counts", u"e 2", "fin e 2", {kPrinterRow, u"127.0.0.9||fin e 2"}},
};
