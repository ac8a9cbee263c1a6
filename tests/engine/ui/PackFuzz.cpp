// Fuzz target: pack bytes opened through the pack manager, walked, every member read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/ui/CKVPackManager.h"

// Writes the input to a file, since the manager opens packs by path, then reads the members twice:
// along the walk, and by the names collected there. The pack is released before the manager, and
// the file is removed last.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The process id keeps fuzzers running side by side from overwriting each other's file.
    static const std::string path = "/tmp/bx-fuzz-pack-" + std::to_string(getpid()) + ".kvpack";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    IKVPackManager* manager = nullptr;
    if (!CreatePackManager(&manager, false)) return 0;
    if (IKVPack* pack = manager->GetPack(path.c_str(), true)) {
        std::vector<std::string> names;
        int steps = 0;
        // The cap bounds the time spent on an input that lists a huge number of members.
        for (HRESULT hr = pack->MoveToFirstMember(); hr == S_OK && steps < 4096; hr = pack->MoveToNextMember(), ++steps) {
            names.push_back(pack->GetCurrentName());
            DWORD length = 0;
            // length is checked first because length - 1 would wrap around at 0.
            if (const BYTE* bytes = pack->ReadCurrentMember(&length); bytes && length) (void)bytes[length - 1];
        }
        for (const std::string& name : names) {
            const BYTE* bytes = pack->GetMemberData(name.c_str());
            const DWORD length = pack->GetMemberSize(name.c_str());
            if (bytes && length) (void)bytes[length - 1];
        }
        (void)pack->GetMemberData("package.ini");
        pack->Release();
    }
    manager->Release();
    std::remove(path.c_str());
    return 0;
}
