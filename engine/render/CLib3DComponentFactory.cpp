// The component factory: the Direct3D 9 renderer and the empty animation-core slot.
#include "engine/render/CLib3DComponentFactory.h"

#include "engine/foundation/DebugLog.h"
#include "engine/render/CD3D9Renderer.h"
#include "engine/render/IAnimationCore.h"
#include "engine/render/IRenderer.h"

// Owns at most one renderer and one animation core, each in a slot that holds one reference.
// CreateRenderer fills the renderer slot, the getters hand out extra references, and the release
// methods empty the slots and log any references still left elsewhere. Users must therefore
// release what a getter gave them before the slot is released, or it is logged as a leak.
CLib3DComponentFactory::~CLib3DComponentFactory()
{
    if (m_renderer) {
        EchoDebugMessage("WARNING (CAnimationFactory): Renderer not destroyed by the time the factory is destroyed. Destroying now.");
        ReleaseRenderer();
    }
    if (m_animationCore) {
        EchoDebugMessage("WARNING (CAnimationFactory): IAnimationCore not destroyed by the time the factory is destroyed. Destroying now.");
        ReleaseAnimationCore();
    }
}

HRESULT CLib3DComponentFactory::CreateRenderer(int32_t kind, HWND window)
{
    // Tested before the release, so an unsupported kind leaves the current renderer in place. Past
    // this point the old one is gone, and a failed creation leaves the slot empty.
    if (kind != kDirect3D9Renderer) return E_FAIL;
    ReleaseRenderer();
    IRenderer* renderer = nullptr;
    const HRESULT hr = CreateD3D9Renderer(&renderer, window);
    if (FAILED(hr) || !renderer) {
        EchoDebugMessage("ERROR (CLib3DComponentFactory): Factory failed to initialize the requested Direct3D9 renderer.");
        if (renderer) renderer->Release();
        return E_FAIL;
    }
    // The slot takes over the reference that came with creation, so there is no AddRef here.
    m_renderer = renderer;
    return S_OK;
}

IRenderer* CLib3DComponentFactory::GetRenderer()
{
    if (m_renderer) m_renderer->AddRef();
    return m_renderer;
}

HRESULT CLib3DComponentFactory::CreateAnimationCore(int32_t kind) { return kind ? E_FAIL : S_OK; }

IAnimationCore* CLib3DComponentFactory::GetAnimationCore()
{
    if (m_animationCore) m_animationCore->AddRef();
    return m_animationCore;
}

void CLib3DComponentFactory::ReleaseRenderer()
{
    if (!m_renderer) return;
    IRenderer* renderer = m_renderer;
    // The slot is emptied before Release, so GetRenderer returns null from here on even if other
    // holders keep the object alive.
    m_renderer = nullptr;
    if (const LONG left = renderer->Release())
        EchoDebugMessage("LEAK (CLib3DComponentFactory): IRenderer refcount nonzero at release-time; %d refcount.",
                         static_cast<int>(left));
}

void CLib3DComponentFactory::ReleaseAnimationCore()
{
    if (!m_animationCore) return;
    IAnimationCore* core = m_animationCore;
    m_animationCore = nullptr;
    if (const LONG left = core->Release())
        EchoDebugMessage("LEAK (CLib3DComponentFactory): IAnimationCore refcount nonzero at release-time; %d references remain.",
                         static_cast<int>(left));
}
