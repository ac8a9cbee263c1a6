// Render-state save and restore, the world stack and the derived matrices.
#include "engine/render/CRenderStateManager.h"

#include <new>

#include "engine/render/CDrawManager.h"

namespace {
// Null until GetRenderStateManager first needs it, and null again after DestroyRenderStateManager.
// A later call then builds a fresh object with no saved states and identity matrices.
CRenderStateManager* g_renderStateManager = nullptr;

// m with its transpose, inverse and inverse transpose.
void Derive(const D3DXMATRIX& m, D3DXMATRIX* transpose, D3DXMATRIX* inverse, D3DXMATRIX* inverseTranspose)
{
    // The outputs must be separate from m: m is read again for the inverse after the transpose has
    // been written.
    D3DXMatrixTranspose(transpose, &m);
    D3DXMatrixInverse(inverse, nullptr, &m);
    // Built from the inverse written one line above, so the order matters and no second inversion
    // is needed.
    D3DXMatrixTranspose(inverseTranspose, inverse);
}
} // namespace

CRenderStateManager::CRenderStateManager()
{
    D3DXMatrixIdentity(&m_identity);
    // D3DXMATRIX has no initialising default constructor, so without this loop the getters would
    // return garbage before the first SetViewProjection or PushWorld. Identity is its own
    // transpose and inverse, so the whole set starts consistent.
    for (D3DXMATRIX* m : {&m_view, &m_projection, &m_viewProjection, &m_worldViewProjection, &m_worldView,
                          &m_viewInverse, &m_worldInverse, &m_projectionInverse, &m_projectionInverseTranspose,
                          &m_projectionTranspose, &m_viewInverseTranspose, &m_viewProjectionInverse,
                          &m_viewProjectionInverseTranspose, &m_viewProjectionTranspose, &m_viewTranspose,
                          &m_worldInverseTranspose, &m_worldTranspose, &m_worldViewInverse,
                          &m_worldViewInverseTranspose, &m_worldViewProjectionInverse,
                          &m_worldViewProjectionInverseTranspose, &m_worldViewProjectionTranspose,
                          &m_worldViewTranspose})
        D3DXMatrixIdentity(m);
    // A failed creation leaves the pointer null; GetWorld then falls back to m_identity, and
    // PushWorld and PopWorld return E_FAIL.
    if (SUCCEEDED(D3DXCreateMatrixStack(0, &m_worldStack)) && m_worldStack) m_worldStack->LoadIdentity();
    else m_worldStack = nullptr;
}

CRenderStateManager::~CRenderStateManager()
{
    if (m_worldStack) m_worldStack->Release();
}

const D3DXMATRIX* CRenderStateManager::GetWorld()
{
    return m_worldStack ? m_worldStack->GetTop() : &m_identity;
}

HRESULT CRenderStateManager::SetViewProjection(const D3DXMATRIX* view, const D3DXMATRIX* projection)
{
    // Both pointers are checked before anything is written, so a rejected call leaves the old
    // matrices whole.
    if (!view || !projection) return E_INVALIDARG;
    m_view = *view;
    m_projection = *projection;
    Derive(m_view, &m_viewTranspose, &m_viewInverse, &m_viewInverseTranspose);
    Derive(m_projection, &m_projectionTranspose, &m_projectionInverse, &m_projectionInverseTranspose);
    D3DXMatrixMultiply(&m_viewProjection, &m_view, &m_projection);
    Derive(m_viewProjection, &m_viewProjectionTranspose, &m_viewProjectionInverse, &m_viewProjectionInverseTranspose);
    const D3DXMATRIX* world = GetWorld();
    // Row-vector order, world first and view second. If the world moves x by 2 and the view by -5,
    // m_worldView moves x by -3. The world's own transpose and inverses don't depend on the view
    // and stay as they are.
    D3DXMatrixMultiply(&m_worldView, world, &m_view);
    Derive(m_worldView, &m_worldViewTranspose, &m_worldViewInverse, &m_worldViewInverseTranspose);
    D3DXMatrixMultiply(&m_worldViewProjection, &m_worldView, &m_projection);
    Derive(m_worldViewProjection, &m_worldViewProjectionTranspose, &m_worldViewProjectionInverse,
           &m_worldViewProjectionInverseTranspose);
    return S_OK;
}

// Rebuilds what depends on the top of the world stack. It reads m_view and m_viewProjection, so
// those must already match each other, as SetViewProjection leaves them.
void CRenderStateManager::UpdateWorldDerived()
{
    if (!m_worldStack || !m_worldStack->GetTop()) return;
    const D3DXMATRIX& world = *m_worldStack->GetTop();
    Derive(world, &m_worldTranspose, &m_worldInverse, &m_worldInverseTranspose);
    D3DXMatrixMultiply(&m_worldView, &world, &m_view);
    Derive(m_worldView, &m_worldViewTranspose, &m_worldViewInverse, &m_worldViewInverseTranspose);
    D3DXMatrixMultiply(&m_worldViewProjection, &world, &m_viewProjection);
    Derive(m_worldViewProjection, &m_worldViewProjectionTranspose, &m_worldViewProjectionInverse,
           &m_worldViewProjectionInverseTranspose);
}

// Needs a non-null m_worldStack, which PushWorld and PopWorld check before calling.
HRESULT CRenderStateManager::ApplyWorld()
{
    CDrawManager* manager = GetDrawManager();
    IDirect3DDevice9* device = manager ? manager->GetNativeDevice() : nullptr;
    if (!device) return E_FAIL;
    return device->SetTransform(D3DTS_WORLD, m_worldStack->GetTop());
}

HRESULT CRenderStateManager::PushWorld(const D3DXMATRIX* matrix, int apply)
{
    if (!m_worldStack) return E_FAIL;
    // Push duplicates the top, so the next step changes the copy and PopWorld can uncover the
    // parent unchanged.
    HRESULT hr = m_worldStack->Push();
    if (FAILED(hr)) return hr;
    // MultMatrixLocal puts the new matrix before the parent. With a parent that scales by 2 and a
    // matrix that moves x by 3, a point at 0 goes to 3 and then to 6.
    hr = matrix ? m_worldStack->MultMatrixLocal(matrix) : m_worldStack->LoadIdentity();
    if (FAILED(hr)) return hr;
    if (apply) hr = ApplyWorld();
    // Runs even if ApplyWorld failed: the derived matrices follow the stack, not the device, while
    // hr still reports the device's failure.
    UpdateWorldDerived();
    return hr;
}

HRESULT CRenderStateManager::PopWorld(int apply)
{
    if (!m_worldStack) return E_FAIL;
    HRESULT hr = m_worldStack->Pop();
    if (apply && SUCCEEDED(hr)) hr = ApplyWorld();
    UpdateWorldDerived();
    return hr;
}

HRESULT CRenderStateManager::PushRenderState(int32_t state, uint32_t value)
{
    CDrawManager* manager = GetDrawManager();
    if (!manager) return E_FAIL;
    uint32_t current = 0;
    const HRESULT hr = manager->GetRenderState(state, &current);
    // Nothing has been saved at this point, so a caller that gets this failure has no value to
    // pop.
    if (FAILED(hr)) return hr;
    // Saved even when the value won't change, so that each pop has its partner. With the state at
    // 1, pushing 0 twice saves 1 and then 0 but sets the device state once; the two pops set 0 and
    // then 1.
    m_saved[state].push_back(current);
    if (value != current) return manager->SetRenderState(state, value);
    return hr;
}

HRESULT CRenderStateManager::PopRenderState(int32_t state)
{
    std::deque<uint32_t>& saved = m_saved[state];
    if (saved.empty()) return E_INVALIDARG;
    const uint32_t value = saved.back();
    // Removed before the draw manager is looked up, so the depth drops by one even when the call
    // returns E_FAIL.
    saved.pop_back();
    CDrawManager* manager = GetDrawManager();
    return manager ? manager->SetRenderState(state, value) : E_FAIL;
}

size_t CRenderStateManager::GetSavedDepth(int32_t state) const
{
    // Uses find because operator[] would insert an empty entry and can't be called on a const map.
    const auto it = m_saved.find(state);
    return it == m_saved.end() ? 0 : it->second.size();
}

// Goes straight to the device and saves nothing, so PopRenderState can't bring the earlier stage
// values back. Without a device it does nothing and still returns S_OK.
HRESULT CRenderStateManager::SetTextureColorStage(uint32_t stage, uint32_t operation, uint32_t arg1, uint32_t arg2)
{
    CDrawManager* manager = GetDrawManager();
    if (IDirect3DDevice9* device = manager ? manager->GetNativeDevice() : nullptr) {
        device->SetTextureStageState(stage, D3DTSS_COLOROP, operation);
        device->SetTextureStageState(stage, D3DTSS_COLORARG1, arg1);
        device->SetTextureStageState(stage, D3DTSS_COLORARG2, arg2);
    }
    return S_OK;
}

HRESULT CRenderStateManager::SetTextureAlphaStage(uint32_t, uint32_t operation, uint32_t arg1, uint32_t arg2)
{
    CDrawManager* manager = GetDrawManager();
    if (IDirect3DDevice9* device = manager ? manager->GetNativeDevice() : nullptr) {
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, operation);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, arg1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, arg2);
    }
    return S_OK;
}

CRenderStateManager* GetRenderStateManager()
{
    // A failed allocation leaves the pointer null, so the next call tries again.
    if (!g_renderStateManager) g_renderStateManager = new (std::nothrow) CRenderStateManager;
    return g_renderStateManager;
}

void DestroyRenderStateManager()
{
    delete g_renderStateManager;
    g_renderStateManager = nullptr;
}

HRESULT RenderStatePush(int32_t state, uint32_t value)
{
    CRenderStateManager* manager = GetRenderStateManager();
    return manager ? manager->PushRenderState(state, value) : E_OUTOFMEMORY;
}

HRESULT RenderStatePop(int32_t state)
{
    CRenderStateManager* manager = GetRenderStateManager();
    return manager ? manager->PopRenderState(state) : E_OUTOFMEMORY;
}
