// The texture-tile vertex declaration, kept in one global for every window.
#include "engine/render/TextureTileVertex.h"

#include <mutex>

#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CResourceManager.h"

namespace {

// Describes the tile vertex to the graphics device and shares one layout object made from that
// description. GetTextureTileInputLayout creates the layout on demand and hands out references;
// the hold and drop pair keeps a further one in a second global. Both globals are read and changed
// under one mutex. The remaining helpers fill in vertices and points and touch no shared state.
constexpr GFXInputElement kTileElements[] = {
    {GFXDU_POSITION, 0, GFXEF_FLOAT4, 0, 0, 0, 1, 0},
    {GFXDU_COLOR, 0, GFXEF_FLOAT4, 0, 16, 0, 1, 0},
    {GFXDU_TEXCOORD, 0, GFXEF_FLOAT2, 0, 32, 0, 1, 0},
    GFX_INPUT_ELEMENT_END,
};

std::mutex g_lock;
CInputLayoutWrapper* g_layout = nullptr;   // one reference
CInputLayoutWrapper* g_held = nullptr;     // the run's reference

} // namespace

const GFXInputElement* GetTextureTileElements() { return kTileElements; }

CInputLayoutWrapper* GetTextureTileInputLayout()
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_layout) {
        if (!GetResourceManager()) return nullptr;
        CResourceManager* resources = AcquireResourceManager();
        if (!resources) return nullptr;
        // The count of 3 leaves out the end record. The reference returned here stays in g_layout
        // until ReleaseTextureTileInputLayout.
        g_layout = resources->GetVertexDeclaration("TextureTileVertexInputLayout", kTileElements, 3, true, true);
        // Given back before the null test, so a failed creation also balances the acquire above.
        ReleaseResourceManager();
        if (!g_layout) return nullptr;
    }
    g_layout->AddRef();
    return g_layout;
}

void ReleaseTextureTileInputLayout()
{
    // Drops this global's reference alone; callers and g_held keep theirs. The next request asks
    // the resource manager again.
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_layout) g_layout->Release();
    g_layout = nullptr;
}

void HoldTextureTileInputLayout()
{
    // Called before the lock is taken, because it locks the same non-recursive mutex and would
    // otherwise deadlock.
    CInputLayoutWrapper* layout = GetTextureTileInputLayout();
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_held) {
        if (layout) layout->Release();   // held already
        return;
    }
    // If creation failed this stores null, so a later call can try again.
    g_held = layout;
}

void DropTextureTileInputLayout()
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_held) g_held->Release();
    g_held = nullptr;
}

void SetTileVertex(TextureTileVertex* v, float x, float y, float z, float w, float red, float green, float blue,
                   float alpha, float u, float vv)
{
    *v = TextureTileVertex{x, y, z, w, red, green, blue, alpha, u, vv};
}

void SetTileVertexUV(TextureTileVertex* v, float u, float vv)
{
    v->u = u;
    v->v = vv;
}

void SetTileVertexColour(TextureTileVertex* v, float red, float green, float blue, float alpha)
{
    v->red = red;
    v->green = green;
    v->blue = blue;
    v->alpha = alpha;
}

// Back to the member defaults: the origin with w 1, opaque white, texture coordinate 0, 0.
void ResetTileVertex(TextureTileVertex* v) { *v = TextureTileVertex{}; }

void OffsetPoint(TilePoint* p, float dx, float dy)
{
    p->x += dx;
    p->y += dy;
}

void SetVector3(GFXVector3* v, float x, float y, float z) { *v = GFXVector3{x, y, z}; }
