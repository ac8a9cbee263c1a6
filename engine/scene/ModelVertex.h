// The vertex of every mesh built from a model file: position, normal and one texture coordinate
// (32 bytes), and its input layout.
#pragma once

#include "engine/render/GFXTypes.h"

struct ModelVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float u = 0, v = 0;

    void Set(float px, float py, float pz, float normalX, float normalY, float normalZ, float tu, float tv)
    {
        x = px, y = py, z = pz;
        nx = normalX, ny = normalY, nz = normalZ;
        u = tu, v = tv;
    }
};
static_assert(sizeof(ModelVertex) == 32, "model vertices are 32 bytes");

inline constexpr GFXInputElement kModelVertexLayout[] = {{GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0, 0, 0, 0},
                                                         {GFXDU_NORMAL, 0, GFXEF_FLOAT3, 0, 12, 0, 0, 0},
                                                         {GFXDU_TEXCOORD, 0, GFXEF_FLOAT2, 0, 24, 0, 0, 0},
                                                         GFX_INPUT_ELEMENT_END};
