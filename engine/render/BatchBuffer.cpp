// The shared vertex-buffer steps of the line, quad and strip batches.
#include "engine/render/BatchBuffer.h"

#include <cstdio>
#include <cstring>

#include "engine/render/CDrawManager.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/IGFXBuffer.h"
#include "engine/render/IGFXInputLayout.h"
#include "engine/render/IRenderer.h"

namespace BX {

namespace {

// Describes the two vertex layouts and takes a batch from named buffer to draw call. A batch gets
// its buffer from AcquireBuffer, fills it with Upload and passes it to Draw. Draw derives the
// stride from the kind, so the kind must match the stride used for the upload. The byte offsets in
// these tables mirror Vertex0 and Vertex1, so a struct and its table have to change together.
constexpr GFXInputElement kKind0[] = {
    {GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0, 0, 1, 0},
    {GFXDU_NORMAL, 0, GFXEF_FLOAT3, 0, 12, 0, 1, 0},
    {GFXDU_TEXCOORD, 0, GFXEF_FLOAT2, 0, 24, 0, 1, 0},
    GFX_INPUT_ELEMENT_END,
};
// The colour is packed into 4 bytes, so the texture coordinates start at 12 + 4 = 16 and the
// vertex ends at 24.
constexpr GFXInputElement kKind1[] = {
    {GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0, 0, 1, 0},
    {GFXDU_COLOR, 0, GFXEF_COLOR, 0, 12, 0, 1, 0},
    {GFXDU_TEXCOORD, 0, GFXEF_FLOAT2, 0, 16, 0, 1, 0},
    GFX_INPUT_ELEMENT_END,
};

} // namespace

// Any kind other than 0 counts as kind 1, here and in VertexKindElements, so stride and element
// list agree even for an unexpected value.
uint32_t VertexKindStride(int32_t kind) { return kind == 0 ? 32u : 24u; }

const GFXInputElement* VertexKindElements(int32_t kind) { return kind == 0 ? kKind0 : kKind1; }

namespace batch {

CVertexBufferWrapper* AcquireBuffer(const char* prefix, int32_t instance, uint32_t bytes, int32_t usage,
                                    int32_t capacity)
{
    if (!GetResourceManager()) return nullptr;
    CResourceManager* resources = AcquireResourceManager();
    if (!resources) return nullptr;
    char name[96];
    // The instance is padded to two digits: prefix "Line" with instance 3 gives "Line03". Batches
    // that need separate buffers need different prefixes or instances.
    std::snprintf(name, sizeof(name), "%s%02d", prefix, instance);
    CVertexBufferWrapper* buffer = resources->GetVertexBuffer(name, bytes, usage, 0, true, true);
    if (buffer) buffer->SetElementCount(capacity);
    // Reached with or without a buffer, so the acquire above is balanced either way.
    ReleaseResourceManager();
    return buffer;
}

int Upload(CVertexBufferWrapper* buffer, int32_t mapMode, const void* data, int32_t count, uint32_t stride)
{
    if (!buffer || !buffer->IsLoaded()) return 0;
    IGFXBuffer* device = buffer->GetBuffer(true);
    if (!device) return 0;
    void* mapped = nullptr;
    int result = 0;
    if (SUCCEEDED(device->Map(mapMode, &mapped, true)) && mapped) {
        // 100 vertices of 24 bytes copy 2400 bytes. The caller must keep count non-negative and
        // within the size the buffer was acquired with.
        std::memcpy(mapped, data, static_cast<size_t>(count) * stride);
        // Recorded only after the copy, so a failed map leaves the previous vertex count standing.
        buffer->SetVertexCount(count);
        device->Unmap();
        result = 1;
    }
    device->Release();
    return result;
}

HRESULT Draw(CVertexBufferWrapper* buffer, int32_t topology, int32_t kind, int32_t count, int32_t first)
{
    if (!buffer || !buffer->IsLoaded()) return E_FAIL;
    CDrawManager* manager = GetDrawManager();
    IRenderer* renderer = manager ? manager->GetRenderer() : nullptr;
    if (!renderer) return E_FAIL;
    // Stays the result when the layout or the device buffer cannot be fetched; otherwise the first
    // failing renderer call decides it.
    HRESULT hr = E_FAIL;
    CInputLayoutWrapper* layout = nullptr;
    if (CResourceManager* resources = GetResourceManager()) {
        char name[32];
        std::snprintf(name, sizeof(name), "BX::Vertex %d", kind);
        layout = resources->GetVertexDeclaration(name, VertexKindElements(kind), 3, true, false);
    }
    IGFXInputLayout* native = layout ? layout->GetInputLayout(true) : nullptr;
    IGFXBuffer* device = buffer->GetBuffer(true);
    if (native && device) {
        renderer->SetPrimitiveTopology(topology);
        hr = renderer->SetInputLayout(native);
        if (SUCCEEDED(hr)) hr = renderer->SetVertexBuffer(0, device, 0, VertexKindStride(kind));
        if (SUCCEEDED(hr)) hr = renderer->Draw(static_cast<uint32_t>(count), static_cast<uint32_t>(first));
    }
    // The releases run after success and failure alike; each pointer but the renderer may be null
    // here.
    if (device) device->Release();
    if (native) native->Release();
    if (layout) layout->Release();
    renderer->Release();
    return hr;
}

} // namespace batch
} // namespace BX
