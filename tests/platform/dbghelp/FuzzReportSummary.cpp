// Fuzz target: the crash report's summary read back at the next start, from any file. What it
// takes stays inside the summary's fields.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "platform/dbghelp/DbgHelp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/bx_fuzz_report_summary_" + std::to_string(getpid());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    DbgReportSummary summary{};
    if (DbgReadReportSummary(path.c_str(), summary) && strnlen(summary.module, sizeof summary.module) == sizeof summary.module)
        std::abort();
    std::remove(path.c_str());
    return 0;
}
