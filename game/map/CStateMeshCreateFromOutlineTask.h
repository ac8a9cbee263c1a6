// The render-thread task that turns a state's outline into its slab: textured tops, the inner
// border band and the side walls of every piece, appended to an unlit and a lit strip batch,
// and tells the state's mesh graphic where each part lies.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/CDrawManagerTask.h"
#include "engine/scene/CBoundBox.h"
#include "game/content/CStateOutline.h"
#include "game/map/StateMeshRanges.h"

namespace BX {
class CStripEngine;
}
class CStateMeshGraphic;
class StripSink;

class CStateMeshCreateFromOutlineTask : public CDrawManagerTask {
public:
    // Shared: the batches belong to the map graphic and already began. Otherwise the task makes
    // a pair of its own, sized for this outline, in place of the given ones. The task holds references to the
    // graphic and the outline until it is released.
    CStateMeshCreateFromOutlineTask(CStateOutline* outline, CStateMeshGraphic* graphic, BX::CStripEngine* lit,
                                    BX::CStripEngine* unlit, StateMeshRanges* mainRanges,
                                    StateMeshRanges* extensionRanges, int32_t shared);
    ~CStateMeshCreateFromOutlineTask() override;

    const char* GetName() override { return "CStateMeshCreateFromOutlineTask"; }
    int RefusesFollowUp() override { return 0; }
    void Execute() override;

    // The five passes over every piece into the two batches; the ranges of the main and the
    // extension pieces, and the two boxes (the extension box only when there are extension
    // pieces). False when a batch ran full: the ranges are then all zero.
    static bool BuildMesh(const CStateOutline& outline, StripSink& unlit, StripSink& lit, StateMeshRanges* mainRanges,
                          StateMeshRanges* extensionRanges, CBoundBox* mainBox, CBoundBox* extensionBox,
                          bool* hasExtension);

    // One triangle strip over the piece's top (ear clipping, every vertex at z = -1.5, texture
    // coordinates from the matrix). A piece in which no ear turns up any more stops after n²
    // steps with the triangles found so far. False when the batch ran full.
    static bool TriangulatePiece(StripSink* batch, const OutlinePoint* points, int32_t count,
                                 const OutlineMatrix& matrix, bool newStrip);
    // The inner band of width 0.4 along the ring, sharp corners clipped.
    static bool AddBorder(StripSink& batch, const OutlinePoint* points, int32_t count, bool newStrip);
    // The side wall from z = -1.5 down to 0; with per-edge normals every edge has four vertices.
    static bool AddWalls(StripSink& batch, const OutlinePoint* points, int32_t count, bool newStrip,
                         bool perEdgeNormals);

private:
    bool Upload();
    void Finish();

    CStateMeshGraphic* m_graphic;   // one reference
    int32_t m_shared;
    BX::CStripEngine* m_lit;
    BX::CStripEngine* m_unlit;
    bool m_ownsBatches = false;
    StateMeshRanges* m_mainRanges;
    StateMeshRanges* m_extensionRanges;
    CStateOutline* m_outline;   // the task's own copy of the shape
    std::vector<OutlinePoint> m_points;
    uint32_t m_pointCapacity;
    bool m_firstRun = true;
    bool m_failed = false;
    CBoundBox m_mainBox;
    CBoundBox m_extensionBox;
    bool m_hasExtension = false;
};
