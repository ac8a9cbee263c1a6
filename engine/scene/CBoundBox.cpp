// Bounding box: copies that share draw resources, the line test and the wire-frame drawing.
#include "engine/scene/CBoundBox.h"

#include <cmath>
#include <new>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PathUtils.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/IGFXBuffer.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXInputLayout.h"
#include "engine/render/IRenderer.h"
#include "engine/render/ResourceTasks.h"
#include "platform/d3d9/D3D9Interfaces.h"

namespace {

// The wire-frame vertex: position and colour, 28 bytes.
struct BoundBoxVertex {
    float x, y, z;
    float r, g, b, a;
};
// The colour offset 12 in the element table and the stride given to SetVertexBuffer depend on this
// packing: three floats make 12 bytes, four more make 28.
static_assert(sizeof(BoundBoxVertex) == 28);

// Draw passes the count 2, which leaves out the end marker.
constexpr GFXInputElement kBoundBoxElements[] = {
    {GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0, 0, 1, 0},
    {GFXDU_COLOR, 0, GFXEF_FLOAT4, 0, 12, 0, 1, 0},
    GFX_INPUT_ELEMENT_END,
};

// Twelve lines over the corner numbering of GetCorners.
constexpr uint16_t kLineIndices[24] = {0, 1, 1, 2, 2, 3, 4, 5, 3, 0, 3, 7, 0, 4, 1, 5, 2, 6, 6, 5, 7, 4, 7, 6};

// Compared with the raw direction component, so what counts as parallel depends on the length of
// the direction passed in.
constexpr float kParallel = 0.000001f;
// Stands for infinity, measured in multiples of the direction vector.
constexpr float kUnbounded = 9999999.0f;

// Clearing the slot makes a second release do nothing and tells Draw to create the resource again.
template <class T>
void ReleaseSlot(T*& slot)
{
    if (slot) slot->Release();
    slot = nullptr;
}

// The slab of one axis: false when the line misses it altogether (parallel and outside).
bool AxisSlab(float origin, float direction, float minimum, float maximum, float* nearOut, float* farOut)
{
    // A parallel line is inside the slab along its whole length or nowhere, so the interval is
    // unbounded and the return value decides. This also keeps zero out of the division below.
    if (direction > -kParallel && direction < kParallel) {
        *nearOut = -kUnbounded;
        *farOut = kUnbounded;
        return origin >= minimum && origin <= maximum;
    }
    const float inv = 1.0f / direction;
    // Going down the axis, the line enters through the maximum. With origin 5, direction -1 and a
    // slab from 1 to 3, the near value is (3 - 5) * -1 = 2 and the far value (1 - 5) * -1 = 4.
    if (inv < 0.0f) {
        *nearOut = (maximum - origin) * inv;
        *farOut = (minimum - origin) * inv;
    } else {
        *nearOut = (minimum - origin) * inv;
        *farOut = (maximum - origin) * inv;
    }
    return true;
}

} // namespace

CBoundBox::CBoundBox(const CBoundBox& other)
    : m_min(other.m_min), m_max(other.m_max), m_empty(other.m_empty), m_declaration(other.m_declaration),
      m_vertexBuffer(other.m_vertexBuffer), m_indexBuffer(other.m_indexBuffer), m_effect(other.m_effect),
      m_technique(other.m_technique), m_matrixParameter(other.m_matrixParameter)
{
    for (int i = 0; i < 4; ++i) m_color[i] = other.m_color[i];
    // The copied pointers need references of their own; otherwise both destructors would release
    // the same one.
    AddResourceReferences();
}

CBoundBox& CBoundBox::operator=(const CBoundBox& other)
{
    // Without this test, ReleaseGraphics would clear the very pointers that are about to be
    // copied.
    if (this == &other) return *this;
    // Has to come before the pointers are overwritten, or their references would be lost.
    // Resources shared with the other box survive, since that box holds its own references.
    ReleaseGraphics();
    m_min = other.m_min;
    m_max = other.m_max;
    m_empty = other.m_empty;
    for (int i = 0; i < 4; ++i) m_color[i] = other.m_color[i];
    m_declaration = other.m_declaration;
    m_vertexBuffer = other.m_vertexBuffer;
    m_indexBuffer = other.m_indexBuffer;
    m_effect = other.m_effect;
    m_technique = other.m_technique;
    m_matrixParameter = other.m_matrixParameter;
    AddResourceReferences();
    return *this;
}

CBoundBox::~CBoundBox() { ReleaseGraphics(); }

// Covers the same six pointers as ReleaseGraphics; a resource added to one has to be added to the
// other, or the counts no longer balance.
void CBoundBox::AddResourceReferences()
{
    if (m_declaration) m_declaration->AddRef();
    if (m_vertexBuffer) m_vertexBuffer->AddRef();
    if (m_indexBuffer) m_indexBuffer->AddRef();
    if (m_effect) m_effect->AddRef();
    if (m_technique) m_technique->AddRef();
    if (m_matrixParameter) m_matrixParameter->AddRef();
}

void CBoundBox::Translate(const D3DXVECTOR3& offset)
{
    m_min += offset;
    m_max += offset;
    // An empty box becomes valid from its kept corners: a default one moved by (1, 2, 3) turns
    // into that single point.
    m_empty = 0;
}

void CBoundBox::TranslateAboutCenter(const D3DXVECTOR3& offset)
{
    D3DXVECTOR3 centre;
    GetCenter(&centre);
    const D3DXVECTOR3 half = (m_max - m_min) * 0.5f;
    centre += offset;
    m_min = centre - half;
    m_max = centre + half;
    m_empty = 0;
}

void CBoundBox::ScaleAboutCenter(const D3DXVECTOR3& scale)
{
    D3DXVECTOR3 centre;
    GetCenter(&centre);
    D3DXVECTOR3 half = (m_max - m_min) * 0.5f;
    half.x *= scale.x;
    half.y *= scale.y;
    half.z *= scale.z;
    // With x from 2 to 6 and a scale of 2, the centre is 4 and the half-size grows from 2 to 4,
    // giving 0 to 8. Scale components are expected not to be negative, as the minimum would then
    // exceed the maximum.
    m_min = centre - half;
    m_max = centre + half;
    m_empty = 0;
}

// Each axis yields the interval of line positions inside its slab, and the line hits when all
// three share a part. From the origin along (1, 1, 0), a box with x 1 to 3, y 2 to 5 and z -1 to 1
// gives 1 to 3, 2 to 5 and unbounded, which share 2 to 3.
bool CBoundBox::IntersectsLine(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) const
{
    float nearX, farX, nearY, farY, nearZ, farZ;
    if (!AxisSlab(origin.x, direction.x, m_min.x, m_max.x, &nearX, &farX)) return false;
    if (!AxisSlab(origin.y, direction.y, m_min.y, m_max.y, &nearY, &farY)) return false;
    // The line leaves one slab before it enters the other, so no position lies in both. Touching
    // intervals still count as a hit.
    if (farY < nearX || farX < nearY) return false;
    float nearest = nearX > nearY ? nearX : nearY;
    float farthest = farX < farY ? farX : farY;
    if (!AxisSlab(origin.z, direction.z, m_min.z, m_max.z, &nearZ, &farZ)) return false;
    if (farZ < nearest || nearZ > farthest) return false;
    if (nearZ > nearest) nearest = nearZ;
    if (farZ < farthest) farthest = farZ;
    // Crossings beyond kUnbounded count as misses. A zero direction passes when the origin is
    // inside the box, because each axis then keeps its unbounded interval.
    return nearest < kUnbounded && farthest > -kUnbounded;
}

bool CBoundBox::ContainsPointXY(float x, float y, const CBoundBox& box)
{
    return box.m_min.x <= x && x <= box.m_max.x && box.m_min.y <= y && y <= box.m_max.y;
}

void CBoundBox::SetColor(float r, float g, float b, float a)
{
    m_color[0] = r;
    m_color[1] = g;
    m_color[2] = b;
    m_color[3] = a;
}

void CBoundBox::ReleaseGraphics()
{
    // The technique and the parameter were obtained from the effect, so they are released ahead of
    // it. Only this box's references go; copies keep theirs.
    ReleaseSlot(m_matrixParameter);
    ReleaseSlot(m_technique);
    ReleaseSlot(m_effect);
    ReleaseSlot(m_indexBuffer);
    ReleaseSlot(m_vertexBuffer);
    ReleaseSlot(m_declaration);
}

// Works in stages that a later call resumes. Missing wrappers are created and their uploads
// queued, a call that finds one not loaded ends with E_FAIL, and a later call goes on to bind and
// draw. Filled slots are not requested again.
HRESULT CBoundBox::Draw()
{
    CDrawManager* manager = GetDrawManager();
    if (!manager) return E_FAIL;
    CResourceManager* resources = AcquireResourceManager();
    if (!resources) return E_FAIL;
    // Until ReleaseResourceManager below, failures travel in hr instead of returning, so the
    // acquired manager is given back on each path.
    HRESULT hr = S_OK;
    if (!m_declaration) m_declaration = resources->GetVertexDeclaration("BoundBoxDeclWrapper", kBoundBoxElements, 2, true, true);
    if (!m_vertexBuffer) {
        // Allocated before the buffer is requested, so running out of memory leaves the slot null
        // and the next Draw tries again.
        BoundBoxVertex* vertices = new (std::nothrow) BoundBoxVertex[8];
        if (!vertices) {
            DebugMessage("ERROR: Failed to allocate memory for a bounding box vertex buffer.");
            hr = E_OUTOFMEMORY;
        } else {
            std::string name = "BoundBoxVertexBufferWrapper";
            // The contents depend on this box's corners and colour, so the buffer needs a name of
            // its own. The declaration above is the same for every box and keeps a fixed name.
            AppendUniqueSuffix(name);
            m_vertexBuffer = resources->GetVertexBuffer(name.c_str(), sizeof(BoundBoxVertex) * 8, 0, 0, true, true);
            if (m_vertexBuffer) {
                m_vertexBuffer->SetElementCount(8);
                D3DXVECTOR3 corners[8];
                GetCorners(corners);
                for (int i = 0; i < 8; ++i)
                    vertices[i] = {corners[i].x, corners[i].y, corners[i].z, m_color[0], m_color[1], m_color[2], m_color[3]};
                manager->QueueTask(new CUpdateVertexBufferTask(vertices, sizeof(BoundBoxVertex) * 8, nullptr, 8,
                                                               m_vertexBuffer, GFXMAP_WRITE, true));
            }
            delete[] vertices;   // the task keeps its own copy
        }
    }
    if (SUCCEEDED(hr) && !m_indexBuffer) {
        std::string name = "BoundBoxIndexBufferWrapper";
        AppendUniqueSuffix(name);
        m_indexBuffer = resources->GetIndexBuffer(name.c_str(), sizeof kLineIndices, false, 0, 0, true, true);
        if (m_indexBuffer)
            manager->QueueTask(new CUpdateIndexBufferTask(kLineIndices, sizeof kLineIndices, nullptr, 24, m_indexBuffer,
                                                          GFXMAP_WRITE, true));
    }
    if (SUCCEEDED(hr) && !m_effect) m_effect = resources->GetEffect("Gfx\\fx\\BoundBox.fx", true, true);
    ReleaseResourceManager();
    if (FAILED(hr)) return hr;
    if (!m_declaration || !m_vertexBuffer || !m_indexBuffer || !m_effect) return E_FAIL;
    if (!m_declaration->IsLoaded() || !m_vertexBuffer->IsLoaded() || !m_indexBuffer->IsLoaded() || !m_effect->IsLoaded())
        return E_FAIL;

    IGFXEffect* effect = m_effect->GetEffect(true);
    if (!effect) return E_FAIL;
    // Can be looked up only once the effect has loaded, which is why this happens after the checks
    // above. The result is kept for later draws.
    if (!m_technique) m_technique = effect->GetTechniqueByName("BoundBoxShader");
    if (!m_matrixParameter) m_matrixParameter = effect->GetParameterByName("matWorldViewProj");
    effect->Release();
    if (!m_technique) return E_FAIL;
    if (m_matrixParameter)
        if (CRenderStateManager* states = GetRenderStateManager())
            m_matrixParameter->SetMatrix(states->GetWorldViewProjection());

    IRenderer* renderer = manager->GetRenderer();
    if (!renderer) return E_FAIL;
    // From here to the end there is no early return: the renderer, the layout and the buffers are
    // released on one common path, whichever of them were obtained.
    IGFXInputLayout* layout = m_declaration->GetInputLayout(true);
    IGFXBuffer* vertexBuffer = m_vertexBuffer->GetBuffer(true);
    IGFXBuffer* indexBuffer = m_indexBuffer->GetBuffer(true);
    hr = layout && vertexBuffer && indexBuffer ? S_OK : E_FAIL;
    if (SUCCEEDED(hr)) {
        renderer->SetPrimitiveTopology(GFXPT_LINELIST);
        hr = renderer->SetInputLayout(layout);
        if (SUCCEEDED(hr)) hr = renderer->SetVertexBuffer(0, vertexBuffer, 0, sizeof(BoundBoxVertex));
        if (SUCCEEDED(hr)) hr = renderer->SetIndexBuffer(indexBuffer);
    }
    if (SUCCEEDED(hr)) hr = m_technique->Begin(0);
    if (SUCCEEDED(hr)) {
        const uint32_t passes = m_technique->GetPassCount();
        for (uint32_t i = 0; i < passes; ++i) {
            IGFXEffectPass* pass = m_technique->GetPass(i, true);
            if (!pass) continue;
            if (SUCCEEDED(pass->BeginPass())) {
                // Eight vertices and twelve lines, each line using two of the 24 indices.
                renderer->DrawIndexed(0, 0, 8, 12);
                pass->EndPass();
            }
            pass->Release();
        }
        hr = m_technique->End();
    }
    // Bound buffers hold the device: leave none bound, so the device can go when its owner ends.
    renderer->SetVertexBuffer(0, nullptr, 0, 0);
    renderer->SetIndexBuffer(nullptr);
    if (IDirect3DDevice9* device = manager->GetNativeDevice()) device->SetVertexDeclaration(nullptr);
    if (indexBuffer) indexBuffer->Release();
    if (vertexBuffer) vertexBuffer->Release();
    if (layout) layout->Release();
    renderer->Release();
    return hr;
}
