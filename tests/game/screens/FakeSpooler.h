// A spooler stand-in for the printing tests: printer records and a default name of the test's
// choosing, one printer device context with set capabilities, and a record of what was printed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/screens/PrintSpooler.h"

namespace bxtest {

struct FakePrinterRecord {
    std::string name, port;
    uint32_t attributes = 0;
    uint32_t timeoutA = 0, timeoutB = 0;
};

struct PrintedPage {
    RECT dest{};
    BITMAPINFOHEADER header{};
    std::vector<uint8_t> bits;   // empty when the page was never drawn on
};

struct FakeSpooler {
    std::vector<FakePrinterRecord> printers;
    std::string defaultName;          // empty: no default printer
    bool enumFails = false;
    std::map<int, int> caps;          // GetDeviceCaps answers
    bool createFails = false;
    bool deleteFails = false;
    int failStartPageAt = -1;         // the n-th StartPage (0-based) fails
    // What happened.
    int createdDCs = 0, deletedDCs = 0, enumCalls = 0;
    std::vector<std::string> docs;    // document names of StartDoc
    std::vector<PrintedPage> pages;   // every page ended, in order
    int startPages = 0, endDocs = 0;

    // Installs this stand-in (one at a time) until it is destroyed.
    FakeSpooler();
    ~FakeSpooler();
    // Letter at 300 dpi with quarter-inch hardware margins, RC_STRETCHDIB.
    void SetLetter300();
};

} // namespace bxtest
