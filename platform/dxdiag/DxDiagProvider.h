// The diagnostic provider: on Initialize it gathers the machine's facts into a tree of
// containers named and shaped as the DirectX diagnostic service names them.
#pragma once

#include <atomic>

#include "platform/dxdiag/DxDiag.h"
#include "platform/dxdiag/DxDiagContainer.h"

namespace bx::dxdiag {

class DxDiagProvider final : public IDxDiagProvider {
public:
    DxDiagProvider() = default;
    HRESULT QueryInterface(REFIID id, void** out) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    HRESULT Initialize(DXDIAG_INIT_PARAMS* params) override;
    HRESULT GetRootContainer(IDxDiagContainer** out) override;

private:
    ~DxDiagProvider() override;
    std::atomic<ULONG> refs_{1};
    DxDiagContainer* root_ = nullptr;   // one reference, after Initialize
};

// Fills root with the containers and properties of this machine.
void GatherSystemFacts(DxDiagContainer& root, bool allowWhqlChecks);

} // namespace bx::dxdiag
