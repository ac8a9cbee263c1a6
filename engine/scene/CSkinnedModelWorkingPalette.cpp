// The working palette: an owned array of bone matrices shared by every skinned model.
#include <memory>
#include <new>

#include "engine/foundation/CCoreRefCount.h"
#include "engine/scene/ISkinnedModelWorkingPalette.h"
#include "platform/d3d9/D3DXMath.h"

namespace {
// Holds one matrix array whose size is also its capacity, counted by reference and handed out by
// CreateWorkingPalette. Resize grows it when needed, and pointers lent by GetMatrix or GetMatrices
// are valid only until the array is replaced.
class CSkinnedModelWorkingPalette : public ISkinnedModelWorkingPalette, public CCoreRefCount {
public:
    bool QueryInterface(REFIID id, void** out) override
    {
        if (!out) return false;
        *out = nullptr;
        if (id != IID_ICoreUnknown && id != IID_ISkinnedModelWorkingPalette) return false;
        AddRef();
        *out = static_cast<ISkinnedModelWorkingPalette*>(this);
        return true;
    }
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }

    uint32_t GetSize() override { return m_size; }
    HRESULT SetSize(uint32_t count) override
    {
        // The old array goes first, so its contents are lost even for an equal count, and a failed
        // allocation leaves an empty palette of size 0.
        m_matrices.reset();
        m_size = 0;
        if (count == 0) return S_OK;
        m_matrices.reset(new (std::nothrow) D3DXMATRIX[count]);
        if (!m_matrices) return E_OUTOFMEMORY;
        m_size = count;
        return S_OK;
    }
    D3DXMATRIX* GetMatrix(uint32_t index) override { return index < m_size ? &m_matrices[index] : nullptr; }
    D3DXMATRIX* GetMatrices() override { return m_matrices.get(); }
    uint32_t GetCapacity() override { return m_size; }
    // Never shrinks: with 60 matrices, Resize(40) keeps all 60, while Resize(80) replaces them
    // with 80 new ones and the old contents are gone.
    HRESULT Resize(uint32_t count) override { return count <= m_size ? S_OK : SetSize(count); }

private:
    uint32_t m_size = 0;
    std::unique_ptr<D3DXMATRIX[]> m_matrices;
};
} // namespace

ISkinnedModelWorkingPalette* CreateWorkingPalette()
{
    auto* palette = new (std::nothrow) CSkinnedModelWorkingPalette;
    if (!palette) return nullptr;
    // Every model shares it: the game thread makes models while the render thread loads them.
    palette->SetThreadSafe(1);
    palette->AddRef();
    return palette;
}
