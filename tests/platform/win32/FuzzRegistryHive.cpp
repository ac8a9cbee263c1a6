// Fuzz target: any bytes as a registry hive file must parse without harm, and what is written
// back must read back to the same hive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/win32/RegistryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bx::win32::RegistryHive hive;
    hive.parse(std::string(reinterpret_cast<const char*>(data), size));
    hive.find("Software\\Probe");
    hive.subkeys("");
    const std::string first = hive.serialize();
    bx::win32::RegistryHive again;
    if (!again.parse(first) || again.serialize() != first) std::abort();
    return 0;
}
