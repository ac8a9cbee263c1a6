// Fuzz target: any bytes saved as a movie are refused at open or play to an end: every frame
// decoded and copied in every surface type, the sound mixed, nothing read out of bounds, no hang.
#include "platform/bink/Bink.h"
#include "platform/miles/MilesMixing.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static HDIGDRIVER driver = [] {
        MilesSetManualMixing(true);
        MilesSetLogCallback([](const char*) {});
        AIL_startup();
        HDIGDRIVER d = AIL_open_digital_driver(22050, 16, 2, 0);
        BinkSetSoundSystem(BinkOpenMiles, reinterpret_cast<uintptr_t>(d));
        return d;
    }();
    static const std::string path = "/tmp/bx_fuzz_movie_" + std::to_string(getpid()) + ".bik";
    if (size > (1u << 20)) return 0;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    HBINK bink = BinkOpen(path.c_str(), size % 2 ? BINKALPHA : 0);
    if (bink) {
        BINKSUMMARY summary{};
        BinkGetSummary(bink, &summary);
        BinkSetVolume(bink, 0, 20000);
        const U32 types[] = {BINKSURFACE32, BINKSURFACE32A, BINKSURFACE555, BINKSURFACE565, BINKSURFACE655};
        std::vector<uint8_t> buffer(size_t(bink->Width) * bink->Height * 4 + 64);
        std::vector<int16_t> mixed(256 * 2);
        for (U32 i = 0; i < 64 && i < bink->Frames; ++i) {
            const int end = BinkDoFrame(bink);
            BinkCopyToBufferRect(bink, buffer.data(), bink->Width * 4, bink->Height, 0, 0, 0, 0, bink->Width,
                                 bink->Height, types[i % 5]);
            if (driver) MilesRenderDriver(driver, mixed.data(), 256);
            if (end || bink->FrameNum >= bink->Frames) break;
            BinkNextFrame(bink);
        }
        BinkGoto(bink, 1, 0);   // back to the start, as a looping window does
        BinkDoFrame(bink);
        BinkClose(bink);
    }
    std::remove(path.c_str());
    return 0;
}
