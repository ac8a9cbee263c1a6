// Fuzz target: any bytes handed to the sound layer as a sample's file image are decoded or
// refused, never read out of bounds, and a decoded sound mixes without harm.
#include "platform/miles/Miles.h"
#include "platform/miles/MilesMixing.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static HDIGDRIVER driver = [] {
        MilesSetManualMixing(true);
        MilesSetLogCallback([](const char*) {});   // refusals are expected here
        AIL_startup();
        return AIL_open_digital_driver(44100, 16, 2, 0);
    }();
    if (!driver || size == 0 || size > (1u << 20))
        return 0;
    void* image = AIL_mem_alloc_lock(static_cast<U32>(size));
    std::memcpy(image, data, size);
    HSAMPLE sample = AIL_allocate_sample_handle(driver);
    if (AIL_set_sample_file(sample, image, 0)) {
        AIL_set_sample_loop_count(sample, 2);
        AIL_start_sample(sample);
        std::vector<int16_t> out(2048 * 2);
        MilesRenderDriver(driver, out.data(), 2048);
    }
    AIL_release_sample_handle(sample);
    AIL_mem_free_lock(image);
    return 0;
}
