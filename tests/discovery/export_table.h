#pragma once

// What every window exports in French under Windows-1252 (the stand-in code page on Linux), with
// the rows below listed and a first click on the address header: captions, the order of the list,
// the mark that keeps a formula text, quoting, the best fit and the default character.

#include "tests/discovery/header_sort_table.h"

inline constexpr THeaderSortRow kExportRows[] = {
    {u"198.18.0.9", u"00-1A-2B-3C-4D-5E", u"Cisco IOS Software"},
    {u"198.18.0.10", u"", u"Imprimante étage 2"},
    {u"198.19.1.20", u"0A-0B-0C-0D-0E-0F", u"a;b \"c\""},
    {u"198.19.1.100", u"", u"Ж ā €"},
    {u"198.18.0.11", u"", u"=HYPERLINK(\"http://x\";\"y\")"},
};

inline constexpr char kExportedBytes[] =
    "\"Adresse IP\";\"Adresse MAC (IP ARP)\";Description\r\n"               // header, captions
    "\"198.18.0.10\";\"\";Imprimante \xE9tage 2\r\n"                        // sorted by address
    "\"198.18.0.11\";\"\";\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\"\r\n"  // as text
    "\"198.18.0.9\";\"00-1A-2B-3C-4D-5E\";Cisco IOS Software\r\n"
    "\"198.19.1.100\";\"\";? a \x80\r\n"                            // default char, best fit
    "\"198.19.1.20\";\"0A-0B-0C-0D-0E-0F\";\"a;b \"\"c\"\"\"\r\n";  // kept whole
