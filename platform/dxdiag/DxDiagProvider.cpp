// The diagnostic provider object.
#include "platform/dxdiag/DxDiagProvider.h"

#include <new>

namespace bx::dxdiag {

// Owns the root of the diagnostic tree and hands out references to it. Initialize must succeed
// first: it checks the parameters, has GatherSystemFacts fill a new root, and stores it in root_
// only when that is complete. Until then GetRootContainer reports CO_E_NOTINITIALIZED. A root
// obtained by a caller can outlive the provider.
DxDiagProvider::~DxDiagProvider()
{
    if (root_) root_->Release();
}

HRESULT DxDiagProvider::QueryInterface(REFIID id, void** out)
{
    if (!out) return E_POINTER;
    if (id == IID_IUnknown || id == IID_IDxDiagProvider) {
        AddRef();
        *out = static_cast<IDxDiagProvider*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG DxDiagProvider::Release()
{
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT DxDiagProvider::Initialize(DXDIAG_INIT_PARAMS* params)
{
    if (!params) return E_POINTER;
    // The record's size on the platform it comes from (16) and on this one are both accepted.
    if ((params->dwSize != 16 && params->dwSize != sizeof(DXDIAG_INIT_PARAMS)) ||
        params->dwDxDiagHeaderVersion != DXDIAG_DX9_SDK_VERSION)
        return E_INVALIDARG;
    if (root_) return E_INVALIDARG;   // once per provider
    auto* root = new (std::nothrow) DxDiagContainer();
    if (!root) return E_OUTOFMEMORY;
    try {
        GatherSystemFacts(*root, params->bAllowWHQLChecks != 0);
    } catch (const std::bad_alloc&) {
        // Frees the half-built tree with its children. root_ is still null, so Initialize may be
        // tried again.
        root->Release();
        return E_OUTOFMEMORY;
    }
    root_ = root;
    return S_OK;
}

HRESULT DxDiagProvider::GetRootContainer(IDxDiagContainer** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!root_) return CO_E_NOTINITIALIZED;
    // This reference belongs to the caller, who must release it.
    root_->AddRef();
    *out = root_;
    return S_OK;
}

} // namespace bx::dxdiag
