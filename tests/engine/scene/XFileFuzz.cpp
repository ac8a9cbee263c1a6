// Fuzz target of the text model-file reader: every input is loaded with LoadMeshes and
// concatenated, then loaded as a hierarchy through the engine's objects on an offscreen device.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "engine/foundation/DebugLog.h"
#include "engine/scene/CXFileData.h"
#include "tests/engine/scene/GameMaterials.h"
#include "tests/engine/scene/ModelTestRenderer.h"

namespace {

// One instance serves the whole fuzzing run, so device, renderer, allocator and temporary file are
// set up once and reused across inputs.
struct Harness {
    bxtest::OffscreenDevice device;
    bxtest::ModelTestRenderer* renderer = nullptr;
    IGFXAllocateHierarchy* allocator = nullptr;
    std::string path;

    Harness()
    {
        bxtest::RegisterGameMaterials();
        char name[] = "/tmp/fuzz_xfile_XXXXXX";
        // mkstemp writes the chosen name into the array in place, which is why the array is
        // writable and path is copied only afterwards. path is set before the device check, so
        // LoadMeshes can still run without a device.
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path = name;
        if (!device.device) return;
        renderer = new bxtest::ModelTestRenderer(device.device);
        renderer->AddRef();
        renderer->CreateAllocateHierarchy(&allocator);
        auto* palette = new bxtest::StandInPalette();
        palette->AddRef();
        allocator->SetWorkingPalette(palette);
        palette->Release();
    }
    ~Harness()
    {
        // The destructor body runs before the members are destroyed, so the device outlives the
        // objects released here.
        SafeRelease(allocator);
        SafeRelease(renderer);
        std::remove(path.c_str());
    }
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    // Opening with "wb" truncates the file, so a short input keeps no tail of a longer one before
    // it.
    FILE* file = std::fopen(harness.path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    {
        CXFileData reader;
        if (SUCCEEDED(reader.LoadMeshes(harness.path.c_str()))) reader.GetModel()->ConcatenateMeshes();
    }
    if (harness.allocator) {
        // A second reader, so the hierarchy load starts without state from the concatenated model.
        CXFileData reader;
        IGFXTransformFrame* root = nullptr;
        IGFXAnimationController* controller = nullptr;
        if (SUCCEEDED(reader.LoadHierarchy(harness.path.c_str(), harness.allocator, &root, &controller, harness.renderer,
                                           0))) {
            if (controller) controller->AdvanceTime(0.5);
            if (root) root->UpdateTransforms(nullptr);
        }
        // Released outside the success branch, which also covers a load that fails after filling a
        // pointer.
        SafeRelease(root);
        SafeRelease(controller);
    }
    return 0;
}
