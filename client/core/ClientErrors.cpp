// The two tables behind the client's error numbers.
#include "client/core/ClientErrors.h"

#include <algorithm>
#include <iterator>

namespace {

// Translates transport errors and service response codes into the client's own numbers. Each
// public function picks its table and passes it to the same binary search, which answers -1 for a
// code the table lacks.
struct CodePair {
    int32_t code;
    int number;
};

// Sorted by code, for a binary search.
constexpr CodePair kHttpErrors[] = {
    {0, 0},         {8, 69},        {10022, 92},    {12002, 90},    {12004, 70},    {12005, 73},
    {12006, 75},    {12007, 86},    {12012, 77},    {12015, 85},    {12017, 74},    {12018, 71},
    {12019, 72},    {12029, 76},    {12030, 81},    {12032, 88},    {12044, 79},    {12152, 84},
    {12156, 87},    {12175, 78},    {12181, 82},    {12182, 83},    {12183, 80},    {12184, 89},
};

// Must stay in ascending signed order, so -99 comes before 0; an entry out of place can make the
// search miss codes. Several codes may share a number (5104 and 5121 both give 38), so a number
// cannot be turned back into its code. Map a code only once: 6 gives 21000, but 21000 as a code
// gives 22.
constexpr CodePair kServerCodes[] = {
    {-99, 11},    {0, 0},       {5, 16},      {6, 21000},   {99, 11},     {401, 93},    {402, 94},
    {403, 95},    {1000, 13},   {5001, 27},   {5002, 10},   {5003, 40},   {5004, 14},   {5006, 12},
    {5009, 17},   {5010, 18},   {5051, 23},   {5052, 113},  {5100, 53},   {5101, 33},   {5102, 26},
    {5103, 34},   {5104, 38},   {5105, 24},   {5106, 35},   {5107, 25},   {5108, 36},   {5110, 39},
    {5111, 46},   {5112, 62},   {5113, 31},   {5114, 55},   {5115, 114},  {5119, 54},   {5120, 28},
    {5121, 38},   {5122, 32},   {5123, 30},   {5124, 29},   {5125, 63},   {5126, 64},   {5129, 47},
    {5130, 52},   {5131, 65},   {5132, 41},   {5133, 42},   {5134, 43},   {5200, 60},   {5201, 59},
    {5202, 20},   {5203, 19},   {5502, 56},   {5503, 57},   {5504, 45},   {5505, 49},   {5506, 48},
    {5507, 50},   {5508, 51},   {5509, 61},   {5510, 58},   {5511, 66},   {5512, 44},   {16000, 96},
    {16002, 97},  {16003, 98},  {16004, 99},  {16005, 100}, {16006, 101}, {16007, 102}, {16008, 103},
    {16009, 104}, {16010, 105}, {16011, 106}, {16012, 107}, {16013, 108}, {16014, 24},  {16015, 109},
    {16016, 110}, {16017, 111}, {16100, 112}, {21000, 22},
};

template <size_t N>
int Lookup(const CodePair (&table)[N], int64_t code)
{
    const CodePair* end = table + N;
    // Finds the first entry not below the code, which need not be a match: HTTP code 12031 lands
    // on 12032, fails the equality test and gives -1. A code above the last entry yields end, so
    // that test must come before the dereference.
    const CodePair* it = std::lower_bound(table, end, code, [](const CodePair& p, int64_t c) { return p.code < c; });
    return it != end && it->code == code ? it->number : -1;
}

} // namespace

int MapHttpLibraryError(uint32_t code)
{
    // Codes past 31 bits (E_FAIL, E_ABORT) are in neither table.
    return code > 0x7FFFFFFFu ? -1 : Lookup(kHttpErrors, static_cast<int64_t>(code));
}

// Negative codes are looked up like the others: -99 gives 11, while 5005, which falls between 5004
// and 5006, gives -1.
int MapServerResponseCode(int32_t code)
{
    return Lookup(kServerCodes, code);
}
