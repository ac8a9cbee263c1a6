// The shipped candidate and scene models loaded the way the game draws them: a hierarchy load
// through the engine's Direct3D 9 objects on an offscreen device, without a warning, with every
// frame findable by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/IGFXMeshContainer.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/scene/CXFileData.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/scene/GameMaterials.h"
#include "tests/engine/scene/ModelTestRenderer.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

// Appends the frame's own name first and then those of its descendants, depth first. A null root
// appends nothing, so a model without frames gives an empty list and fails the mesh count in the
// test below.
void FrameNames(const XFileFrame* frame, std::vector<std::string>& out)
{
    if (!frame) return;
    out.push_back(frame->name);
    for (const auto& child : frame->children) FrameNames(child.get(), out);
}

TEST(CandidateArtHierarchy, EveryModelLoadsOnADeviceWithoutAWarning)
{
    // Without a device the test is skipped, not failed, since the engine objects below need one to
    // be built.
    bxtest::OffscreenDevice device;
    if (!device.device) GTEST_SKIP() << "no offscreen device";
    bxtest::RegisterGameMaterials();
    auto* renderer = new bxtest::ModelTestRenderer(device.device);
    // The test holds its own reference here, given back by SafeRelease after the last model.
    renderer->AddRef();
    IGFXAllocateHierarchy* allocator = nullptr;
    ASSERT_EQ(renderer->CreateAllocateHierarchy(&allocator), S_OK);
    auto* palette = new bxtest::StandInPalette();
    palette->AddRef();
    allocator->SetWorkingPalette(palette);

    std::vector<fs::path> files;
    for (const char* folder : {"Gfx/CandidateElements", "Gfx/Scenes"})
        for (const auto& entry : fs::directory_iterator(bxtest::contentDir() / folder))
            if (entry.path().extension() == ".x") files.push_back(entry.path());
    // Directory order is unspecified, so sorting keeps the order of loads and failure messages the
    // same on each run.
    std::sort(files.begin(), files.end());
    // Guards against an empty or half-filled folder, with which the loop would pass without
    // checking much.
    ASSERT_GE(files.size(), 60u);
    for (const fs::path& path : files) {
        // Declared inside the loop so that each model's log is judged apart and a warning is
        // reported against its own path.
        bxtest::LogCapture log;
        CXFileData reader;
        IGFXTransformFrame* root = nullptr;
        ASSERT_EQ(reader.LoadHierarchy(path.string().c_str(), allocator, &root, nullptr, renderer, 0), S_OK) << path;
        EXPECT_EQ(log.Read(), "") << path;
        ASSERT_NE(root, nullptr) << path;
        std::vector<std::string> names;
        // The names come from the reader's parsed tree while the search runs on the hierarchy
        // built by the allocator, so a frame dropped or renamed between the two shows up as a null
        // result.
        FrameNames(reader.GetModel()->rootFrame.get(), names);
        int meshes = 0;
        for (const std::string& name : names) {
            IGFXTransformFrame* frame = root->FindFrame(name.c_str());
            EXPECT_NE(frame, nullptr) << path << " " << name;
            IGFXMeshContainer* container = frame ? frame->GetMeshContainer() : nullptr;   // an added reference
            if (container) ++meshes;
            SafeRelease(container);
            SafeRelease(frame);
        }
        EXPECT_GE(meshes, 1) << path;
        SafeRelease(root);
    }
    SafeRelease(allocator);
    SafeRelease(palette);
    SafeRelease(renderer);
}

} // namespace
