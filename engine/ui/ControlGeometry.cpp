// Quad buffers of the controls.
#include "engine/ui/ControlGeometry.h"

#include "engine/render/CDrawManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/GFXTypes.h"
#include "engine/render/ResourceTasks.h"

// Creates four-vertex buffers for controls, queues tasks that fill them and packs vertex colours.
// A missing manager gives a null buffer or no update.
CVertexBufferWrapper* MakeQuadBuffer(const char* name)
{
    CResourceManager* resources = GetResourceManager();
    if (!resources) return nullptr;
    return resources->GetVertexBuffer(name, 4 * sizeof(TextureTileVertex), 0, 0, true, false);
}

void UpdateQuadBuffer(CVertexBufferWrapper* buffer, const TextureTileVertex* vertices, int32_t count)
{
    CDrawManager* manager = GetDrawManager();
    if (!buffer || !manager) return;
    auto* task = new CUpdateVertexBufferTask(vertices, static_cast<uint32_t>(count * sizeof(TextureTileVertex)), nullptr,
                                             count, buffer, GFXMAP_WRITE_DISCARD, true);
    // This reference keeps the task alive across QueueTask, whatever the queue does with its own,
    // and is dropped straight after.
    task->AddRef();
    manager->QueueTask(task);
    task->Release();
}

void SetColouredVertex(TextureTileVertex* v, float x, float y, uint32_t argb, float u, float vv)
{
    // Each colour byte becomes a float from 0 to 1, alpha last: 0x80FF0000 gives red 1.0, green
    // and blue 0 and alpha about 0.502.
    SetTileVertex(v, x, y, 0.0f, 1.0f, float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
                  float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f, u, vv);
}
