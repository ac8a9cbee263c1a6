// Fuzz target: any bytes as an INI file must be read with every kind of query and buffer size
// without harm, and a value written into it must read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/win32/Profile.h"

// Stores the input as an INI file, walks the section names and each section's keys with every
// lookup function, then writes a known value and reads it back. The lists hold names that each end
// in a null, so the returned length bounds each walk and is first checked against the buffer size.
// A broken rule ends in abort().
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string folder;
    static const std::string path = [] {
        char pattern[] = "/tmp/bx-fuzz-profile-XXXXXX";
        if (mkdtemp(pattern)) folder = pattern;
        // The handler uses only folder, which was built before this registration and so outlives
        // it; path is built later and destroyed earlier, hence the name is put together again.
        std::atexit([] {
            if (folder.empty()) return;
            unlink((folder + "/fuzz.ini").c_str());
            rmdir(folder.c_str());
        });
        return (folder.empty() ? std::string("/tmp") : folder) + "/fuzz.ini";
    }();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    char names[512];
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", names, sizeof names, path.c_str());
    if (n >= sizeof names) std::abort();
    char small[7];
    for (const char* section = names; *section && section < names + n; section += std::strlen(section) + 1) {
        char keys[512];
        DWORD k = GetPrivateProfileStringA(section, nullptr, "", keys, sizeof keys, path.c_str());
        if (k >= sizeof keys) std::abort();
        for (const char* key = keys; *key && key < keys + k; key += std::strlen(key) + 1) {
            if (GetPrivateProfileStringA(section, key, "d", small, sizeof small, path.c_str()) >= sizeof small) std::abort();
            GetPrivateProfileIntA(section, key, 5, path.c_str());
        }
        GetPrivateProfileSectionA(section, small, sizeof small, path.c_str());
    }
    // A refused write ends the run early, since there is then nothing to read back.
    if (!WritePrivateProfileStringA("Fuzz", "Key", "Value", path.c_str())) return 0;
    char value[16];
    // The lower-case names also check that lookups ignore case.
    GetPrivateProfileStringA("fuzz", "key", "", value, sizeof value, path.c_str());
    if (std::strcmp(value, "Value") != 0) std::abort();
    return 0;
}
