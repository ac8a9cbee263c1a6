// The dial's needle: an untextured fan drawn without depth writes or lighting, clamped.
#include "engine/ui/CDialControlNode.h"

#include "engine/render/CDrawManager.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/IRenderer.h"
#include "engine/render/TextureTileVertex.h"

namespace {
// Draws the window through the base class, then the needle as a triangle fan on top of it. The
// node holds its own reference to the needle's buffer, and the device state changed for the needle
// is put back before Render returns.
constexpr int32_t kDepthWrites = 3, kLighting = 40;
constexpr int32_t kAddressU = 0, kAddressV = 1, kClamp = 2;
}   // namespace

CDialControlNode::~CDialControlNode()
{
    if (m_needle) m_needle->Release();
}

void CDialControlNode::SetNeedleBuffer(CVertexBufferWrapper* needle)
{
    // The new reference is taken before the old one is dropped, so setting the same buffer again
    // cannot destroy it in between.
    if (needle) needle->AddRef();
    if (m_needle) m_needle->Release();
    m_needle = needle;
}

HRESULT CDialControlNode::Render(CScene* scene)
{
    const HRESULT result = CMWinNode::Render(scene);
    if (!m_needle || !m_needle->IsLoaded() || m_needle->GetVertexCount() <= 0) return result;
    CDrawManager* manager = GetDrawManager();
    IRenderer* renderer = manager ? manager->GetRenderer() : nullptr;
    if (!renderer) return result;
    uint32_t oldU = 0, oldV = 0;
    // The address modes are read and restored by hand, unlike the render states, which go through
    // push and pop.
    renderer->GetSamplerState(0, kAddressU, &oldU);
    renderer->GetSamplerState(0, kAddressV, &oldV);
    RenderStatePush(kDepthWrites, 0);
    RenderStatePush(kLighting, 0);
    renderer->SetSamplerState(0, kAddressU, kClamp);
    renderer->SetSamplerState(0, kAddressV, kClamp);
    if (CInputLayoutWrapper* layout = GetTextureTileInputLayout()) {
        manager->SetInputLayout(layout);
        // Gives back the reference that came with the getter, once the manager has the layout.
        layout->Release();
    }
    manager->SetVertexBuffer(0, m_needle, 0, sizeof(TextureTileVertex));
    // Four corners give two triangles, 0-1-2 and 0-2-3, both starting at the first vertex.
    manager->SetPrimitiveTopology(GFXPT_TRIANGLEFAN);
    manager->RenderTextureQuad(static_cast<uint32_t>(m_needle->GetVertexCount()), 0, nullptr);
    renderer->SetSamplerState(0, kAddressU, oldU);
    renderer->SetSamplerState(0, kAddressV, oldV);
    RenderStatePop(kLighting);
    RenderStatePop(kDepthWrites);
    // Balances the reference from GetRenderer, after the last use of the renderer.
    renderer->Release();
    return result;
}
