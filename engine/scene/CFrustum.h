// The six planes of a view volume and the culling test of bounding boxes against them.
#pragma once

#include "engine/scene/CBoundBox.h"
#include "platform/d3d9/D3DXMath.h"

struct CFrustum {
    D3DXPLANE planes[6];   // near, far, left, right, top, bottom; inside is the non-negative side

    // Planes from the view and projection matrices: the clip-space box's corners taken back
    // through the inverse of view x projection. False (planes unchanged) for a singular product.
    bool SetFromViewProjection(const D3DXMATRIX& view, const D3DXMATRIX& projection)
    {
        D3DXMATRIX product, inverse;
        D3DXMatrixMultiply(&product, &view, &projection);
        if (!D3DXMatrixInverse(&inverse, nullptr, &product)) return false;
        D3DXVECTOR3 c[8] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0},
                            {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}};
        for (D3DXVECTOR3& v : c) D3DXVec3TransformCoord(&v, &v, &inverse);
        static constexpr int kCorners[6][3] = {{0, 1, 2}, {6, 7, 5}, {2, 6, 4}, {7, 3, 5}, {2, 3, 6}, {1, 0, 4}};
        for (int i = 0; i < 6; ++i)
            D3DXPlaneFromPoints(&planes[i], &c[kCorners[i][0]], &c[kCorners[i][1]], &c[kCorners[i][2]]);
        return true;
    }
};

// True when every corner of the box lies on the negative side of one and the same plane.
inline bool FrustumCullsBox(const CFrustum* frustum, const CBoundBox* box)
{
    if (!frustum || !box || box->IsEmpty()) return false;
    D3DXVECTOR3 corners[8];
    box->GetCorners(corners);
    for (const D3DXPLANE& plane : frustum->planes) {
        int outside = 0;
        for (const D3DXVECTOR3& c : corners)
            if (D3DXPlaneDotCoord(&plane, &c) < 0.0f) ++outside;
        if (outside == 8) return true;
    }
    return false;
}
