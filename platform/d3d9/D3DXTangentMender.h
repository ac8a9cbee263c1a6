// Tangent-frame generation for indexed triangle lists ("mending"): per-vertex tangent and
// binormal along the texture's s and t axes, optional normals, and vertex splits where faces
// meeting at a vertex disagree by more than the crease angles.
#pragma once

#include <vector>

#include "platform/d3d9/D3DXMath.h"

class MeshMender {
public:
    // 56 bytes, the layout the callers copy straight into their vertex buffers.
    struct Vertex {
        D3DXVECTOR3 pos{0.0f, 0.0f, 0.0f};
        D3DXVECTOR3 normal{0.0f, 0.0f, 0.0f};
        float s = 0.0f;
        float t = 0.0f;
        D3DXVECTOR3 tangent{0.0f, 0.0f, 0.0f};
        D3DXVECTOR3 binormal{0.0f, 0.0f, 0.0f};
    };

    enum NormalCalcOption { DONT_CALCULATE_NORMALS, CALCULATE_NORMALS };
    // RESPECT_SPLITS: vertices apart in the input stay apart. Otherwise vertices with the same
    // position and texture coordinates are merged first.
    enum ExistingSplitOption { DONT_RESPECT_SPLITS, RESPECT_SPLITS };
    // FIX_CYLINDRICAL: a face whose s coordinates span more than half the texture is taken to
    // cross the wrap seam; its low corners get s + 1 on vertices of their own.
    enum CylindricalFixOption { DONT_FIX_CYLINDRICAL, FIX_CYLINDRICAL };

    // Rewrites vertices and indices (three per triangle) in place; mappingNewToOldVert receives,
    // for every output vertex, the input vertex it came from. A face joins a vertex's existing
    // frame when the cosines between their tangents, binormals (and normals, when computed) are
    // at least the minimums; otherwise the vertex is split. weightNormalsByArea blends between
    // equal weights (0) and weights by face area (1). False (nothing changed) for indices past
    // the vertex list or an index count that is not a multiple of three.
    bool Mend(std::vector<Vertex>& theVerts, std::vector<unsigned int>& theIndices,
              std::vector<unsigned int>& mappingNewToOldVert, float minNormalsCreaseCosAngle = 0.0f,
              float minTangentsCreaseCosAngle = 0.0f, float minBinormalsCreaseCosAngle = 0.0f,
              float weightNormalsByArea = 1.0f, NormalCalcOption computeNormals = CALCULATE_NORMALS,
              ExistingSplitOption respectExistingSplits = DONT_RESPECT_SPLITS,
              CylindricalFixOption fixCylindricalWrapping = DONT_FIX_CYLINDRICAL);
};
static_assert(sizeof(MeshMender::Vertex) == 56);
