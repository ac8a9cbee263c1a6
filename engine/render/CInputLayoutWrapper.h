// A vertex declaration of the resource manager over the caller's element array.
#pragma once

#include "engine/render/CGraphicWrapper.h"

class IGFXInputLayout;

// The element array is not copied: it must outlive the wrapper. A declaration needs nothing
// across a device loss.
class CInputLayoutWrapper : public CGraphicWrapper {
public:
    CInputLayoutWrapper() = default;
    ~CInputLayoutWrapper() override;

    void ResetParameters() override {}
    void Unload() override;              // only the declaration; loaded is left as it is
    HRESULT Restore() override { return S_OK; }
    HRESULT Invalidate() override { return S_OK; }
    HRESULT ReleaseObject() override;
    HRESULT Reload() override;           // E_FAIL while loaded

    void SetInputLayout(IGFXInputLayout* layout);
    IGFXInputLayout* GetInputLayout(bool addRef);
    void SetElements(const GFXInputElement* elements, int32_t count) { m_elements = elements; m_elementCount = count; }
    const GFXInputElement* GetElements() const { return m_elements; }
    int32_t GetElementCount() const { return m_elementCount; }

private:
    IGFXInputLayout* m_layout = nullptr;        // one reference while loaded
    int32_t m_elementCount = -1;
    const GFXInputElement* m_elements = nullptr;
};
