// Fuzz target: a command line read against a table with every option kind.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/foundation/CommandLineOption.h"

// Feeds arbitrary bytes to the command-line parser with a table that covers text, integer,
// set-bits, clear-bits and heap-text options. The input's length also picks the parse mode: an odd
// size makes the prefix optional, an even size requires it. Afterwards the heap text's length is
// checked against the size its record reports.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t number = 0, given = 0;
    uint32_t flags = 0;
    char buffer[16];
    char* heap = nullptr;
    CommandLineOption text1("NAME", buffer, 0, sizeof(buffer), CMDLINE_TEXT, &given);
    CommandLineOption number2("A", &number, 0, 0, CMDLINE_INTEGER);
    CommandLineOption set4("GFXTHREAD", &flags, 4, 0, CMDLINE_SETBITS);
    CommandLineOption clear8("NOSOUND", &flags, 1, 0, CMDLINE_CLEARBITS);
    CommandLineOption heap16("FILE", &heap, 0, 0, CMDLINE_HEAPTEXT);
    CommandLineOption password("PASSWORD", buffer, 0, sizeof(buffer), CMDLINE_TEXT);
    CommandLineOptionTable table{&text1, &number2, &set4, &clear8, &heap16, &password};
    ParseCommandLineOptions(text.c_str(), table, size % 2 ? unsigned(CMDLINE_PREFIX_OPTIONAL) : 0u);
    // The reported size counts the terminator, so "abc" must give 4.
    if (heap != nullptr && std::strlen(heap) + 1 != heap16.GetSize()) __builtin_trap();
    return 0;
}
