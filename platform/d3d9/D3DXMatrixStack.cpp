// ID3DXMatrixStack on a vector of matrices; the stack always holds at least one.
#include "platform/d3d9/D3DXMatrixStack.h"

#include <atomic>
#include <new>
#include <vector>

namespace {

// Reference-counted stack whose transform methods build a matrix and fold it into the top entry.
// The plain forms apply it after the current transform, the Local forms before it. Access to the
// vector is not synchronized, although the count is atomic.
class D3DXMatrixStack final : public ID3DXMatrixStack {
public:
    D3DXMatrixStack()
    {
        // Creates the first entry before back() is used, which would be undefined on an empty
        // vector.
        stack_.resize(1);
        D3DXMatrixIdentity(&stack_.back());
    }

    HRESULT QueryInterface(REFIID riid, void** out) override
    {
        if (!out) return E_POINTER;
        if (riid == IID_ID3DXMatrixStack || riid == IID_IUnknown) {
            // The returned pointer carries its own reference, which the caller must Release.
            AddRef();
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        // Returns the saved count because refs_ no longer exists after the delete.
        return left;
    }

    HRESULT Pop() override
    {
        // Keeps the last entry, so back() stays valid in the other methods.
        if (stack_.size() <= 1) return D3DERR_INVALIDCALL;
        stack_.pop_back();
        return S_OK;
    }
    HRESULT Push() override
    {
        try {
            // Duplicates the top, so later changes can be undone by Pop. Growth may move the
            // storage and invalidate pointers from GetTop.
            stack_.push_back(stack_.back());
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    HRESULT LoadIdentity() override
    {
        D3DXMatrixIdentity(&stack_.back());
        return S_OK;
    }
    HRESULT LoadMatrix(const D3DXMATRIX* m) override
    {
        if (!m) return D3DERR_INVALIDCALL;
        stack_.back() = *m;
        return S_OK;
    }
    HRESULT MultMatrix(const D3DXMATRIX* m) override
    {
        if (!m) return D3DERR_INVALIDCALL;
        // top * m, so m acts after what is already there. Output and input are the same entry,
        // which D3DXMatrixMultiply allows.
        D3DXMatrixMultiply(&stack_.back(), &stack_.back(), m);
        return S_OK;
    }
    HRESULT MultMatrixLocal(const D3DXMATRIX* m) override
    {
        if (!m) return D3DERR_INVALIDCALL;
        // m * top, so m acts first, in the local space of the current transform.
        D3DXMatrixMultiply(&stack_.back(), m, &stack_.back());
        return S_OK;
    }
    HRESULT RotateAxis(const D3DXVECTOR3* axis, FLOAT angle) override
    {
        if (!axis) return D3DERR_INVALIDCALL;
        D3DXMATRIX r;
        return MultMatrix(D3DXMatrixRotationAxis(&r, axis, angle));
    }
    HRESULT RotateAxisLocal(const D3DXVECTOR3* axis, FLOAT angle) override
    {
        if (!axis) return D3DERR_INVALIDCALL;
        D3DXMATRIX r;
        return MultMatrixLocal(D3DXMatrixRotationAxis(&r, axis, angle));
    }
    HRESULT RotateYawPitchRoll(FLOAT yaw, FLOAT pitch, FLOAT roll) override
    {
        D3DXMATRIX r;
        return MultMatrix(D3DXMatrixRotationYawPitchRoll(&r, yaw, pitch, roll));
    }
    HRESULT RotateYawPitchRollLocal(FLOAT yaw, FLOAT pitch, FLOAT roll) override
    {
        D3DXMATRIX r;
        return MultMatrixLocal(D3DXMatrixRotationYawPitchRoll(&r, yaw, pitch, roll));
    }
    HRESULT Scale(FLOAT x, FLOAT y, FLOAT z) override
    {
        D3DXMATRIX s;
        return MultMatrix(D3DXMatrixScaling(&s, x, y, z));
    }
    HRESULT ScaleLocal(FLOAT x, FLOAT y, FLOAT z) override
    {
        D3DXMATRIX s;
        return MultMatrixLocal(D3DXMatrixScaling(&s, x, y, z));
    }
    HRESULT Translate(FLOAT x, FLOAT y, FLOAT z) override
    {
        D3DXMATRIX t;
        return MultMatrix(D3DXMatrixTranslation(&t, x, y, z));
    }
    HRESULT TranslateLocal(FLOAT x, FLOAT y, FLOAT z) override
    {
        D3DXMATRIX t;
        return MultMatrixLocal(D3DXMatrixTranslation(&t, x, y, z));
    }
    // Points into the stack itself, so it shows in-place changes to the top but must be fetched
    // again after Push or Pop.
    D3DXMATRIX* GetTop() override { return &stack_.back(); }

private:
    // Starts at 1, the reference handed to the caller of D3DXCreateMatrixStack.
    std::atomic<ULONG> refs_{1};
    std::vector<D3DXMATRIX> stack_;
};

} // namespace

HRESULT D3DXCreateMatrixStack(DWORD flags, LPD3DXMATRIXSTACK* stack)
{
    if (!stack) return D3DERR_INVALIDCALL;
    *stack = nullptr;
    // *stack is already null here, so callers see null on this failure and on out-of-memory.
    if (flags != 0) return D3DERR_INVALIDCALL;
    // Covers both the object and the vector allocation in its constructor, turning the exception
    // into an HRESULT.
    try {
        *stack = new D3DXMatrixStack();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
