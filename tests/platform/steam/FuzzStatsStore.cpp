// Any bytes as the user's statistics file: read without a crash, and what is read writes back
// to the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/steam/SteamStatsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bx::steam::SteamStatsStore store;
    if (store.Parse(data, size)) {
        const std::vector<uint8_t> again = store.Serialize();
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) abort();
    }
    return 0;
}
