#pragma once

// What a click on each column's header does to the same rows, in every window and in the agent
// list itself: the rows in their order of arrival, the addresses after a first click, and after a
// row of empty texts came in and the header was clicked again.

#include <array>

struct THeaderSortRow {
    const char16_t* Address;
    const char16_t* Mac;
    const char16_t* Description;
};

inline constexpr THeaderSortRow kHeaderSortRows[] = {
    {u"198.19.1.20", u"00-1A-2B-3C-4D-5E", u"abc"}, {u"198.18.0.9", u"", u"Z1"},
    {u"198.19.1.100", u"0A-0B-0C-0D-0E-0F", u"_1"}, {u"198.18.0.10", u"", u"ABC"},
    {u"198.18.0.11", u"00-00-00-00-00-01", u"é"},
};

inline constexpr THeaderSortRow kHeaderSortLateRow = {u"0.0.0.0", u"", u""};

struct THeaderSortCase {
    const char* Name;
    int Column;
    std::array<const char16_t*, 5> Sorted;
    std::array<const char16_t*, 6> Resorted;  // after the late row
};

inline constexpr THeaderSortCase kHeaderSortCases[] = {
    {"address, as text",
     0,
     {u"198.18.0.10", u"198.18.0.11", u"198.18.0.9", u"198.19.1.100", u"198.19.1.20"},
     {u"0.0.0.0", u"198.18.0.10", u"198.18.0.11", u"198.18.0.9", u"198.19.1.100", u"198.19.1.20"}},
    {"MAC, empty first",
     1,
     {u"198.18.0.9", u"198.18.0.10", u"198.18.0.11", u"198.19.1.20", u"198.19.1.100"},
     {u"198.18.0.9", u"198.18.0.10", u"0.0.0.0", u"198.18.0.11", u"198.19.1.20", u"198.19.1.100"}},
    {"description, a to z folded",
     2,
     {u"198.19.1.20", u"198.18.0.10", u"198.18.0.9", u"198.19.1.100", u"198.18.0.11"},
     {u"0.0.0.0", u"198.19.1.20", u"198.18.0.10", u"198.18.0.9", u"198.19.1.100", u"198.18.0.11"}},
};
