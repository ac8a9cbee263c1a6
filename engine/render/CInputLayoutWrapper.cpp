// The input layout wrapper.
#include "engine/render/CInputLayoutWrapper.h"

#include "engine/render/CDrawManager.h"
#include "engine/render/IGFXInputLayout.h"

// Holds one counted reference to a device input layout, which SetInputLayout swaps and
// ReleaseObject drops. The element pointer and count stay through a release, so Reload can ask the
// draw manager for the layout again.
CInputLayoutWrapper::~CInputLayoutWrapper()
{
    CInputLayoutWrapper::ReleaseObject();
}

void CInputLayoutWrapper::Unload()
{
    if (m_layout) {
        m_layout->Release();
        m_layout = nullptr;
    }
}

HRESULT CInputLayoutWrapper::ReleaseObject()
{
    if (m_layout) {
        m_layout->Release();
        m_layout = nullptr;
    }
    SetLoaded(0);
    return S_OK;
}

HRESULT CInputLayoutWrapper::Reload()
{
    if (IsLoaded()) return E_FAIL;
    CDrawManager* manager = GetDrawManager();
    if (!manager) return S_OK;
    CInputLayoutWrapper* self = this;
    // The result is dropped, so S_OK does not prove that a layout was made. CReloadGraphicTask
    // therefore tests IsLoaded() after the call as well.
    manager->CreateInputLayout(GetPath().c_str(), &self, m_elements, m_elementCount, false);
    return S_OK;
}

void CInputLayoutWrapper::SetInputLayout(IGFXInputLayout* layout)
{
    if (m_layout) m_layout->Release();
    m_layout = layout;
    SetLoaded(0);
    if (layout) {
        layout->AddRef();
        SetLoaded(1);
    }
}

IGFXInputLayout* CInputLayoutWrapper::GetInputLayout(bool addRef)
{
    if (m_layout && addRef) m_layout->AddRef();
    return m_layout;
}
