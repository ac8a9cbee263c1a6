// The text model-file reader on a generated skinned model of 100,172 vertices (a 316 x 317 grid,
// two bones, one animation set), in one run: the file read into memory as the floor, LoadMeshes
// (bytes per second of file), and LoadHierarchy end to end through the engine's objects on an
// offscreen device.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/scene/CXFileData.h"
#include "tests/engine/scene/GameMaterials.h"
#include "tests/engine/scene/ModelTestRenderer.h"

namespace {

// Generates one model as text, stores it in a temporary file and feeds that file to three
// benchmarks, so their throughput figures can be compared directly. The file is made on the first
// call of File, which also registers the materials, and is removed when the program exits. The
// grid size here drives the vertex, face and skin weight counts in the text, which must agree with
// the lists that follow them.
constexpr int kColumns = 316;
// 316 x 317 gives more than 65,535 vertices, so the face indices do not fit in 16 bits.
constexpr int kRows = 317;

std::string MakeModel()
{
    const int vertices = kColumns * kRows;
    // A grid has one cell fewer than vertices in each direction: 2 x 315 x 316 = 199,080
    // triangles. The total is needed early because the count is written ahead of the list.
    const int faces = 2 * (kColumns - 1) * (kRows - 1);
    std::string text = "xof 0303txt 0032\nAnimTicksPerSecond {\n 4800;\n}\n";
    text += "Frame Root {\n FrameTransformMatrix {\n  1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n }\n";
    text += " Frame Lower {\n  FrameTransformMatrix {\n   1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n  }\n";
    // Upper sits 5 units up the y axis from Lower; the translation is in the last row of the
    // matrix.
    text += "  Frame Upper {\n   FrameTransformMatrix {\n    1,0,0,0,0,1,0,0,0,0,1,0,0,5,0,1;;\n   }\n  }\n }\n";
    text += " Mesh Grid {\n  " + std::to_string(vertices) + ";\n";
    char line[128];
    for (int i = 0; i < vertices; ++i) {
        // Entries are parted by a comma and the last one ends the list with a second semicolon.
        // Vertex 317 falls in column 1 of row 1 and is written as 0.100000;0.100000;0.000000;,
        // with the comma.
        std::snprintf(line, sizeof line, "  %.6f;%.6f;%.6f;%s\n", (i % kColumns) * 0.1, (i / kColumns) * 0.1, 0.0,
                      i + 1 < vertices ? "," : ";");
        text += line;
    }
    text += "  " + std::to_string(faces) + ";\n";
    int written = 0;
    for (int r = 0; r + 1 < kRows; ++r) {
        for (int c = 0; c + 1 < kColumns; ++c) {
            // The corners of one cell, split along the diagonal from a to e. The first cell has a
            // = 0, b = 1, d = 316 and e = 317, giving the triangles 0,1,317 and 0,317,316.
            const int a = r * kColumns + c, b = a + 1, d = a + kColumns, e = d + 1;
            for (int t = 0; t < 2; ++t) {
                ++written;
                std::snprintf(line, sizeof line, "  3;%d,%d,%d;%s\n", a, t ? e : b, t ? d : e,
                              written < faces ? "," : ";");
                text += line;
            }
        }
    }
    text += "  MeshNormals {\n   " + std::to_string(vertices) + ";\n";
    for (int i = 0; i < vertices; ++i) text += std::string("   0.000000;0.000000;1.000000;") + (i + 1 < vertices ? ",\n" : ";\n");
    text += "   0;;\n  }\n";
    text += "  MeshMaterialList {\n   1;\n   1;\n   0;;\n   Material SKIN {\n    1;1;1;1;;\n    0;\n    0;0;0;;\n    0;0;0;;\n   }\n  }\n";
    // One weight per vertex, so at most three per triangle, and two bones. These figures hold
    // because the vertex ranges of the two bones below do not overlap.
    text += "  XSkinMeshHeader {\n   1;\n   3;\n   2;\n  }\n";
    const int half = vertices / 2;
    for (int bone = 0; bone < 2; ++bone) {
        // Lower takes vertices 0 to 50,085 and Upper 50,086 to 100,171. The second count is a
        // subtraction, so an odd total would still be covered in full.
        const int first = bone ? half : 0, count = bone ? vertices - half : half;
        text += std::string("  SkinWeights {\n   \"") + (bone ? "Upper" : "Lower") + "\";\n   " + std::to_string(count) + ";\n";
        for (int i = 0; i < count; ++i) text += "   " + std::to_string(first + i) + (i + 1 < count ? ",\n" : ";\n");
        for (int i = 0; i < count; ++i) text += std::string("   1.000000") + (i + 1 < count ? ",\n" : ";\n");
        // The offset matrix of Upper moves its vertices down by 5, cancelling the frame's own
        // translation, so the mesh is undistorted in its rest pose.
        text += std::string("   1,0,0,0,0,1,0,0,0,0,1,0,0,") + (bone ? "-5" : "0") + ",0,1;;\n  }\n";
    }
    text += " }\n}\nAnimationSet Sway {\n Animation {\n  { Upper }\n  AnimationKey {\n   0;\n   3;\n";
    // Keys at 0, 4800 and 9600 ticks are 0, 1 and 2 seconds at the rate in the header. The
    // rotations are quaternions with w first: the middle one is 45 degrees about z (cosine and
    // sine of 22.5 degrees), and the last returns to the start.
    text += "   0;4;1.0,0.0,0.0,0.0;;,\n   4800;4;0.9238795,0.0,0.0,0.3826834;;,\n   9600;4;1.0,0.0,0.0,0.0;;;\n  }\n }\n}\n";
    return text;
}

struct ModelFile {
    std::string path;
    size_t size = 0;
    ModelFile()
    {
        // A writable array, because mkstemp puts the chosen name into it in place; path is copied
        // from it afterwards.
        char name[] = "/tmp/bench_xfile_XXXXXX";
        const int fd = mkstemp(name);
        const std::string text = MakeModel();
        if (fd >= 0) {
            ::write(fd, text.data(), text.size());
            ::close(fd);
        }
        path = name;
        size = text.size();
        bxtest::RegisterGameMaterials();
    }
    ~ModelFile() { std::remove(path.c_str()); }
};

ModelFile& File()
{
    static ModelFile file;
    return file;
}

void BM_ReadFileIntoMemory(benchmark::State& state)
{
    for (auto _ : state) {
        // Opened at the end so that tellg gives the file size; the position must go back to 0
        // before the read.
        std::ifstream in(File().path, std::ios::binary | std::ios::ate);
        std::string text(static_cast<size_t>(in.tellg()), '\0');
        in.seekg(0);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File().size));
}
BENCHMARK(BM_ReadFileIntoMemory)->Unit(benchmark::kMillisecond);

void BM_LoadMeshes(benchmark::State& state)
{
    for (auto _ : state) {
        // A new reader per iteration, so nothing parsed earlier is reused; its destruction is part
        // of the measured time.
        CXFileData reader;
        if (FAILED(reader.LoadMeshes(File().path.c_str()))) state.SkipWithError("LoadMeshes failed");
        benchmark::DoNotOptimize(reader.GetModel());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File().size));
}
BENCHMARK(BM_LoadMeshes)->Unit(benchmark::kMillisecond);

void BM_LoadHierarchy(benchmark::State& state)
{
    // Declared first, so the device is destroyed after the renderer, palette and allocator have
    // been released at the end.
    bxtest::OffscreenDevice device;
    if (!device.device) {
        state.SkipWithError("no offscreen device");
        return;
    }
    auto* renderer = new bxtest::ModelTestRenderer(device.device);
    renderer->AddRef();
    IGFXAllocateHierarchy* allocator = nullptr;
    renderer->CreateAllocateHierarchy(&allocator);
    auto* palette = new bxtest::StandInPalette();
    palette->AddRef();
    allocator->SetWorkingPalette(palette);
    for (auto _ : state) {
        CXFileData reader;
        IGFXTransformFrame* root = nullptr;
        IGFXAnimationController* controller = nullptr;
        if (FAILED(reader.LoadHierarchy(File().path.c_str(), allocator, &root, &controller, renderer, 0)))
            state.SkipWithError("LoadHierarchy failed");
        // The loaded objects are released inside the loop, so memory does not grow with the
        // iterations and the figure covers freeing them as well as loading.
        SafeRelease(root);
        SafeRelease(controller);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File().size));
    allocator->Release();
    palette->Release();
    renderer->Release();
}
BENCHMARK(BM_LoadHierarchy)->Unit(benchmark::kMillisecond);

} // namespace
