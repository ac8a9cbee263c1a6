// Text meshes: the outlines of a device context's font flattened, filled and extruded along +z.
#pragma once

#include "platform/d3d9/D3DXGdi.h"
#include "platform/d3d9/D3DXMesh.h"

// GDI's per-glyph measures for outline text (em units); the GDI layer does not declare them.
#ifndef BX_GLYPHMETRICSFLOAT_DECLARED
#define BX_GLYPHMETRICSFLOAT_DECLARED 1
struct POINTFLOAT {
    FLOAT x;
    FLOAT y;
};
struct GLYPHMETRICSFLOAT {
    FLOAT gmfBlackBoxX;
    FLOAT gmfBlackBoxY;
    POINTFLOAT gmfptGlyphOrigin;   // upper left of the black box, relative to the pen
    FLOAT gmfCellIncX;
    FLOAT gmfCellIncY;
};
using LPGLYPHMETRICSFLOAT = GLYPHMETRICSFLOAT*;
#endif

// A D3DFVF_XYZ | D3DFVF_NORMAL mesh of the text in the font selected into hdc, one unit per em:
// the front faces at z = 0 look toward -z, the back faces at z = extrusion, the sides between.
// deviation is the largest distance allowed between a curve and its chords (0: 1/256 em).
// glyphMetrics (optional) receives one entry per character; adjacency (optional) the mesh's
// adjacency. D3DERR_INVALIDCALL without a font, for empty text or a negative extrusion.
HRESULT D3DXCreateTextA(IDirect3DDevice9* device, HDC hdc, LPCSTR text, FLOAT deviation, FLOAT extrusion,
                        LPD3DXMESH* mesh, LPD3DXBUFFER* adjacency, LPGLYPHMETRICSFLOAT glyphMetrics);
