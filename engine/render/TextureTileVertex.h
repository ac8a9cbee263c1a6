// The 40-byte vertex of a window's texture tiles, its shared vertex declaration
// "TextureTileVertexInputLayout" and the small vertex helpers the tile builders use.
#pragma once

#include "engine/render/GFXTypes.h"

class CInputLayoutWrapper;

struct TextureTileVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    float red = 1.0f, green = 1.0f, blue = 1.0f, alpha = 1.0f;
    float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(TextureTileVertex) == 40);

struct TilePoint {
    float x, y;
};

// The three elements (position four floats at 0, colour four floats at 16, texture two floats
// at 32) followed by the end record.
const GFXInputElement* GetTextureTileElements();
// The declaration's wrapper with a reference added; the first call creates it (deferred) and
// keeps one reference of its own. Null without a resource manager.
CInputLayoutWrapper* GetTextureTileInputLayout();
void ReleaseTextureTileInputLayout();
// One more reference kept from start-up to shut-down, so the declaration lives for the run.
void HoldTextureTileInputLayout();
void DropTextureTileInputLayout();

void SetTileVertex(TextureTileVertex* v, float x, float y, float z, float w, float red, float green, float blue,
                   float alpha, float u, float vv);
void SetTileVertexUV(TextureTileVertex* v, float u, float vv);
void SetTileVertexColour(TextureTileVertex* v, float red, float green, float blue, float alpha);
void ResetTileVertex(TextureTileVertex* v);
void OffsetPoint(TilePoint* p, float dx, float dy);
void SetVector3(GFXVector3* v, float x, float y, float z);
