// Fuzz target: outline pieces from the input (as state files, mods and the editor may hold them)
// through every pass of the slab into CPU batches sized as the map sizes them. The passes must
// end, write no NaN, and never append past the reserved counts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/content/CStateMesh.h"
#include "game/content/CStateOutline.h"
#include "game/map/CStateMeshCreateFromOutlineTask.h"
#include "game/map/StripSink.h"

namespace {

// Byte 0: pieces (up to 10). Per piece: a byte of point count (up to 63, bit 6 marks an
// extension piece), then per point two little-endian 16-bit coordinates in 1/64 units; the
// piece is closed with its first point, as the state reader does.
CStateOutline* Read(const uint8_t* data, size_t size)
{
    auto* outline = new CStateOutline;
    outline->AddRef();
    if (size == 0) return outline;
    size_t at = 1;
    const int pieces = data[0] % 11;
    for (int p = 0; p < pieces && at < size; ++p) {
        const uint8_t head = data[at++];
        const int count = head & 63;
        std::vector<OutlinePoint> points;
        for (int i = 0; i < count && at + 4 <= size; ++i, at += 4) {
            int16_t x, y;
            std::memcpy(&x, data + at, 2);
            std::memcpy(&y, data + at + 2, 2);
            points.push_back({x / 64.0f, y / 64.0f});
        }
        if (points.empty()) continue;
        points.push_back(points.front());
        if (outline->AddPiece(points.data(), static_cast<uint32_t>(points.size())))
            outline->SetExtension(outline->GetPieceCount() - 1, (head & 64) ? 1 : 0);
    }
    return outline;
}

bool Finite(const std::vector<BX::Vertex0>& vertices)
{
    for (const BX::Vertex0& v : vertices)
        for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v})
            if (!std::isfinite(f)) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CStateOutline* outline = Read(data, size);
    CStateMesh mesh;
    mesh.ComputeCounts(outline);
    CpuStripSink unlit(static_cast<int32_t>(mesh.GetUnlitCount())), lit(static_cast<int32_t>(mesh.GetLitCount()));
    StateMeshRanges main, extension;
    CBoundBox box, extensionBox;
    bool hasExtension = false;
    const bool built = CStateMeshCreateFromOutlineTask::BuildMesh(*outline, unlit, lit, &main, &extension, &box,
                                                                  &extensionBox, &hasExtension);
    // The reserved counts are upper bounds: a batch of exactly that size never runs full.
    if (!built) std::abort();
    if (!Finite(unlit.GetVertices()) || !Finite(lit.GetVertices())) std::abort();
    if (main.unlitTotal + extension.unlitTotal != static_cast<uint32_t>(unlit.GetVertexCount())) std::abort();
    // A batch too small by one vertex fails the state instead of writing past it.
    if (unlit.GetVertexCount() > 0) {
        CpuStripSink tight(unlit.GetVertexCount() - 1), spare(static_cast<int32_t>(mesh.GetLitCount()));
        if (CStateMeshCreateFromOutlineTask::BuildMesh(*outline, tight, spare, &main, &extension, &box, &extensionBox,
                                                       &hasExtension))
            std::abort();
        if (tight.GetVertexCount() > tight.GetCapacity() || main.unlitTotal != 0) std::abort();
    }
    outline->Release();
    return 0;
}
