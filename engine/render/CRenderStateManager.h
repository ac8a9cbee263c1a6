// Saved render states and the world transform stack, with every matrix effects read kept current.
#pragma once

#include "platform/d3d9/D3DXMath.h"
#include "platform/d3d9/D3DXMatrixStack.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <deque>
#include <map>

// Used only on the device thread; takes no lock. States go through the global draw manager,
// transforms to its device. Pushes and pops must be balanced within one drawing step.
class CRenderStateManager {
public:
    CRenderStateManager();
    virtual ~CRenderStateManager();

    virtual const D3DXMATRIX* GetProjectionInverse() { return &m_projectionInverse; }
    virtual const D3DXMATRIX* GetProjectionInverseTranspose() { return &m_projectionInverseTranspose; }
    virtual const D3DXMATRIX* GetProjectionTranspose() { return &m_projectionTranspose; }
    virtual const D3DXMATRIX* GetViewInverseTranspose() { return &m_viewInverseTranspose; }
    virtual const D3DXMATRIX* GetViewProjectionInverse() { return &m_viewProjectionInverse; }
    virtual const D3DXMATRIX* GetViewProjectionInverseTranspose() { return &m_viewProjectionInverseTranspose; }
    virtual const D3DXMATRIX* GetViewProjectionTranspose() { return &m_viewProjectionTranspose; }
    virtual const D3DXMATRIX* GetViewTranspose() { return &m_viewTranspose; }
    virtual const D3DXMATRIX* GetWorldInverseTranspose() { return &m_worldInverseTranspose; }
    virtual const D3DXMATRIX* GetWorldTranspose() { return &m_worldTranspose; }
    virtual const D3DXMATRIX* GetWorldViewInverse() { return &m_worldViewInverse; }
    virtual const D3DXMATRIX* GetWorldViewInverseTranspose() { return &m_worldViewInverseTranspose; }
    virtual const D3DXMATRIX* GetWorldViewProjectionInverse() { return &m_worldViewProjectionInverse; }
    virtual const D3DXMATRIX* GetWorldViewProjectionInverseTranspose() { return &m_worldViewProjectionInverseTranspose; }
    virtual const D3DXMATRIX* GetWorldViewProjectionTranspose() { return &m_worldViewProjectionTranspose; }
    virtual const D3DXMATRIX* GetWorldViewTranspose() { return &m_worldViewTranspose; }
    virtual const D3DXMATRIX* GetWorld();   // the top of the world stack (identity without one)
    virtual const D3DXMATRIX* GetView() { return &m_view; }
    virtual const D3DXMATRIX* GetProjection() { return &m_projection; }
    virtual const D3DXMATRIX* GetWorldViewProjection() { return &m_worldViewProjection; }
    virtual const D3DXMATRIX* GetWorldView() { return &m_worldView; }
    virtual const D3DXMATRIX* GetViewInverse() { return &m_viewInverse; }
    virtual const D3DXMATRIX* GetWorldInverse() { return &m_worldInverse; }
    virtual const D3DXMATRIX* GetViewProjection() { return &m_viewProjection; }

    virtual HRESULT SetViewProjection(const D3DXMATRIX* view, const D3DXMATRIX* projection);
    // Pushes the world stack; the new top is matrix × previous top (identity without a matrix).
    // With apply set the new world also goes to the device.
    virtual HRESULT PushWorld(const D3DXMATRIX* matrix, int apply);
    virtual HRESULT PopWorld(int apply);
    // Saves the state's current value and sets the new one (only when it differs).
    virtual HRESULT PushRenderState(int32_t state, uint32_t value);
    // Sets the last saved value again; E_INVALIDARG when nothing was saved.
    virtual HRESULT PopRenderState(int32_t state);
    virtual HRESULT SetTextureColorStage(uint32_t stage, uint32_t operation, uint32_t arg1, uint32_t arg2);
    // Always stage 0, whatever stage is given (every caller passes 0).
    virtual HRESULT SetTextureAlphaStage(uint32_t stage, uint32_t operation, uint32_t arg1, uint32_t arg2);

    // Number of values saved for the state.
    size_t GetSavedDepth(int32_t state) const;

    CRenderStateManager(const CRenderStateManager&) = delete;
    CRenderStateManager& operator=(const CRenderStateManager&) = delete;

private:
    void UpdateWorldDerived();
    HRESULT ApplyWorld();

    std::map<int32_t, std::deque<uint32_t>> m_saved;
    ID3DXMatrixStack* m_worldStack = nullptr;
    D3DXMATRIX m_identity;
    D3DXMATRIX m_view, m_projection, m_viewProjection, m_worldViewProjection, m_worldView;
    D3DXMATRIX m_viewInverse, m_worldInverse, m_projectionInverse, m_projectionInverseTranspose;
    D3DXMATRIX m_projectionTranspose, m_viewInverseTranspose, m_viewProjectionInverse;
    D3DXMATRIX m_viewProjectionInverseTranspose, m_viewProjectionTranspose, m_viewTranspose;
    D3DXMATRIX m_worldInverseTranspose, m_worldTranspose, m_worldViewInverse;
    D3DXMATRIX m_worldViewInverseTranspose, m_worldViewProjectionInverse;
    D3DXMATRIX m_worldViewProjectionInverseTranspose, m_worldViewProjectionTranspose;
    D3DXMATRIX m_worldViewTranspose;
};

// The instance, created on first use (null when it cannot be made).
CRenderStateManager* GetRenderStateManager();
void DestroyRenderStateManager();
HRESULT RenderStatePush(int32_t state, uint32_t value);
HRESULT RenderStatePop(int32_t state);
