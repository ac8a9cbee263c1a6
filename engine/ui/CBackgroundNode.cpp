// The background picture node of the 3-D views.
#include "engine/ui/CBackgroundNode.h"

#include <cstring>

#include "engine/foundation/PathUtils.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/GFXTypes.h"
#include "engine/render/ResourceTasks.h"
#include "engine/scene/CScene.h"

namespace {
// Draws one picture as a four-vertex strip in screen pixels. SetTexture places the rectangle and
// fetches the picture; SetRect creates the vertex buffer on first use and queues its upload;
// Render draws once both are loaded. SetColor writes only the vertices in memory, so a new colour
// reaches the buffer with the next SetRect.
constexpr int32_t kStateDepthWrites = 3;
constexpr uint32_t kQuadBytes = 4 * sizeof(TextureTileVertex);
}   // namespace

CBackgroundNode::CBackgroundNode()
{
    // Vertex 0 is the bottom left corner, 1 the top left, 2 the bottom right, 3 the top right:
    // the picture's top row (v = 0) goes to the top edge.
    const float uv[4][2] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    for (int i = 0; i < 4; ++i) SetTileVertex(&m_vertices[i], 0, 0, 0, 1, 1, 1, 1, 1, uv[i][0], uv[i][1]);
    D3DXMatrixIdentity(&m_transform);
    SetThreadSafe(1);   // draw trees the render thread lets go of hold it too
}

CBackgroundNode::~CBackgroundNode()
{
    if (m_texture) m_texture->Release();
    if (m_vertexBuffer) m_vertexBuffer->Release();
}

bool CBackgroundNode::QueryInterface(REFIID id, void** out)
{
    if (!out) return false;
    // Each base has its own address inside the node, so the cast must name the interface asked
    // for. Every pointer handed out carries a reference.
    if (id == IID_IBackground) {
        *out = static_cast<IBackground*>(this);
        AddRef();
        return true;
    }
    if (id == IID_IColoredNode) {
        *out = static_cast<IColoredNode*>(this);
        AddRef();
        return true;
    }
    return CSceneNode::QueryInterface(id, out);
}

HRESULT CBackgroundNode::SetRect(const RECT& rect)
{
    // Created once and reused for later rectangles; if there is no resource manager yet, the next
    // call tries again.
    if (!m_vertexBuffer) {
        if (CResourceManager* resources = GetResourceManager()) {
            std::string name = "BackGroundNodeVB";
            // The contents are this node's own rectangle, so the buffer needs a name that no other
            // background uses.
            AppendUniqueSuffix(name);
            m_vertexBuffer = resources->GetVertexBuffer(name.c_str(), kQuadBytes, 0, 0, true, false);
            if (m_vertexBuffer) m_vertexBuffer->SetVertexCount(4);
        }
    }
    // The half-pixel shift puts texel centres on pixel centres.
    const float left = static_cast<float>(rect.left) - 0.5f, top = static_cast<float>(rect.top) - 0.5f;
    const float right = static_cast<float>(rect.right) - 0.5f, bottom = static_cast<float>(rect.bottom) - 0.5f;
    // Same corner order as the texture coordinates set in the constructor. A rectangle from 0,0 to
    // 800,600 puts vertex 0 at -0.5,599.5 and vertex 3 at 799.5,-0.5.
    const float corners[4][2] = {{left, bottom}, {left, top}, {right, bottom}, {right, top}};
    for (int i = 0; i < 4; ++i) {
        m_vertices[i].x = corners[i][0];
        m_vertices[i].y = corners[i][1];
        m_vertices[i].z = 0.0f;
    }
    CDrawManager* manager = GetDrawManager();
    if (m_vertexBuffer && manager) {
        auto* task = new CUpdateVertexBufferTask(m_vertices, kQuadBytes, nullptr, 4, m_vertexBuffer,
                                                 GFXMAP_WRITE_DISCARD, true);
        // This reference keeps the task alive until QueueTask returns; after the Release the task
        // must not be touched here.
        task->AddRef();
        manager->QueueTask(task);
        task->Release();
    }
    return S_OK;
}

HRESULT CBackgroundNode::SetTransform(const D3DXMATRIX* matrix)
{
    if (matrix) m_transform = *matrix;
    return S_OK;
}

HRESULT CBackgroundNode::SetColor(uint32_t index, const float* colour)
{
    // The node has a single colour, so index 0 is the only one accepted.
    if (index != 0 || !colour) return E_INVALIDARG;
    std::memcpy(m_colour, colour, sizeof(m_colour));
    for (TextureTileVertex& v : m_vertices) SetTileVertexColour(&v, colour[0], colour[1], colour[2], colour[3]);
    return S_OK;
}

// The returned pointer leads into the node and is valid only as long as it lives; out is filled
// for index 0 alone.
const float* CBackgroundNode::GetColor(uint32_t index, float* out)
{
    if (index == 0 && out) std::memcpy(out, m_colour, sizeof(m_colour));
    return m_colour;
}

HRESULT CBackgroundNode::SetTexture(const RECT& rect, const char* fileName)
{
    SetTransform(GetTransform());
    SetRect(rect);
    // Without a name only the rectangle changes and the current picture stays.
    if (fileName) {
        m_textureName = fileName;
        if (m_texture) m_texture->Release();
        // Cleared so that no released pointer remains when there is no resource manager to supply
        // a new picture.
        m_texture = nullptr;
        if (CResourceManager* resources = GetResourceManager())
            m_texture = resources->GetTexture(fileName, true, true, true, 1);
    }
    return S_OK;
}

HRESULT CBackgroundNode::Render(CScene* scene)
{
    // Tested before any state is pushed, so these early returns have nothing to restore.
    if (!m_texture || !m_texture->IsLoaded() || !m_vertexBuffer || !m_vertexBuffer->IsLoaded()) return E_FAIL;
    CDrawManager* manager = GetDrawManager();
    if (!manager) return E_FAIL;
    RenderStatePush(kStateDepthWrites, 0);
    manager->SetPrimitiveTopology(GFXPT_TRIANGLESTRIP);
    CInputLayoutWrapper* layout = GetTextureTileInputLayout();
    // A layout still loading counts as success with nothing drawn; its reference and the pushed
    // depth state are given back first.
    if (!layout || !layout->IsLoaded()) {
        if (layout) layout->Release();
        RenderStatePop(kStateDepthWrites);
        return S_OK;
    }
    manager->SetInputLayout(layout);
    layout->Release();
    manager->SetVertexBuffer(0, m_vertexBuffer, 0, sizeof(TextureTileVertex));
    const HRESULT result = manager->RenderTextureQuad(4, 0, m_texture->GetGFXObject());
    // A strip of four vertices makes 4 - 2 = 2 triangles.
    if (scene) scene->AddPolyCount(2);
    RenderStatePop(kStateDepthWrites);
    return result;
}

HRESULT CBackgroundNode::Initialize(CScene* scene)
{
    // A repeated call leaves an initialized node as it is.
    if (!IsInitialized()) CSceneNode::Initialize(scene);
    return S_OK;
}
