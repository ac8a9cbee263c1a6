// Fuzz target: one string-table file's text parsed and looked up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/foundation/StringTableManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    StringTableManager tables;
    tables.ParseTable(text.c_str(), static_cast<uint32_t>(text.size()));
    (void)tables.GetString("Menu", "Title", true, false);
    (void)tables.HasTable("Menu");
    return 0;
}
