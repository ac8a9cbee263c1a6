// A Direct3D 9 texture of any kind behind the engine's texture interface.
#include "engine/render/CGFXTexture9.h"

#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CGFXSurface9.h"
#include "engine/render/D3D9RendererUtility.h"

namespace U = D3D9RendererUtility;

// Presents 2-D, cube and volume textures through one class that stores only the base interface and
// a kind number. A level operation first compares the kind, then asks the native object for the
// specific interface, makes its call and releases that temporary reference before looking at the
// result. Surfaces of a level or cube face are handed out inside new CGFXSurface9 objects.
// SetTexture has to come first, because it supplies both the pointer and the kind.
void CGFXTexture9::SetTexture(IDirect3DBaseTexture9* texture)
{
    m_texture = texture;
    // The kind is the D3DRESOURCETYPE value, so the later comparisons with D3DRTYPE constants work
    // directly; a 2-D texture gives 3. Without a texture it is 0, which matches none of them.
    m_kind = texture ? static_cast<int32_t>(texture->GetType()) : 0;
}

// The engine value is remembered even with no texture set, and GetPriority returns it
// untranslated. SetTexture does not apply a remembered value, so call this after it for the native
// priority to change.
void CGFXTexture9::SetPriority(int32_t priority)
{
    m_priority = priority;
    if (m_texture) m_texture->SetPriority(U::GetD3DResourcePriority(priority));
}

HRESULT CGFXTexture9::SetPrivateData(REFGUID id, const void* data, uint32_t size, uint32_t flags)
{
    // Only the low eight flag bits reach Direct3D: 0x101 arrives as 0x01.
    return m_texture ? m_texture->SetPrivateData(id, data, size, flags & 0xFFu) : E_FAIL;
}

HRESULT CGFXTexture9::GetPrivateData(REFGUID id, void* data, uint32_t* size)
{
    // Size is read and written by the native call: buffer capacity going in, data size coming out.
    // DWORD and uint32_t have the same width on Windows but are distinct types, hence the cast.
    return m_texture ? m_texture->GetPrivateData(id, data, reinterpret_cast<DWORD*>(size)) : E_FAIL;
}

HRESULT CGFXTexture9::FreePrivateData(REFGUID id) { return m_texture ? m_texture->FreePrivateData(id) : E_FAIL; }

HRESULT CGFXTexture9::GetLevelDesc(uint32_t level, GFXSurfaceDesc* out)
{
    // The test is on m_kind, so a value given to SetTextureKind counts here as well, whatever the
    // native type is.
    if (m_kind != D3DRTYPE_TEXTURE || !out) return E_FAIL;
    IDirect3DTexture9* texture = GetNativeTexture();
    if (!texture) return E_FAIL;
    D3DSURFACE_DESC desc{};
    const HRESULT hr = texture->GetLevelDesc(level, &desc);
    texture->Release();
    // A native failure is reported as plain E_FAIL here, whereas GetVolumeLevelDesc returns the
    // original code.
    if (FAILED(hr)) return E_FAIL;
    U::GetGFXSurfaceDesc(desc, *out);
    return hr;
}

IGFXSurface* CGFXTexture9::WrapSurface(IDirect3DSurface9* surface)
{
    CGFXSurface9* object = new (std::nothrow) CGFXSurface9();
    if (!object) {
        EchoDebugMessage("ERROR: (CGFXTexture9) Unable to allocate memory for a new surface instance in ::GetTextureSurfaceLevel.");
        // The surface reference was already handed to this method, so it must be dropped here or
        // nobody would release it.
        surface->Release();
        return nullptr;
    }
    object->SetSurface(surface);
    // This is the caller's reference; releasing the last one destroys the wrapper, which in turn
    // releases the surface.
    object->AddRef();
    return object;
}

IGFXSurface* CGFXTexture9::GetTextureSurfaceLevel(uint32_t level)
{
    if (m_kind != D3DRTYPE_TEXTURE) return nullptr;
    IDirect3DTexture9* texture = GetNativeTexture();
    if (!texture) return nullptr;
    IDirect3DSurface9* surface = nullptr;
    const HRESULT hr = texture->GetSurfaceLevel(level, &surface);
    // The texture reference taken above goes back on every path, not only on success.
    texture->Release();
    if (FAILED(hr) || !surface) {
        EchoDebugMessage("ERROR: (CGFXTexture9) Unable to retrieve surface pointer from a 2D texture object.");
        return nullptr;
    }
    return WrapSurface(surface);
}

HRESULT CGFXTexture9::LockRect(int32_t mode, uint32_t level, GFXLockedRect* out, const RECT* rect)
{
    if (m_kind != D3DRTYPE_TEXTURE || !out) return E_FAIL;
    IDirect3DTexture9* texture = GetNativeTexture();
    if (!texture) return E_FAIL;
    D3DLOCKED_RECT locked{};
    const HRESULT hr = texture->LockRect(level, &locked, rect, U::GetD3DLockFlags(mode));
    // Dropping the temporary interface does not end the lock: m_texture still keeps the object
    // alive, and the bits remain usable until UnlockRect for the same level.
    texture->Release();
    if (SUCCEEDED(hr)) {
        out->pitch = locked.Pitch;
        out->bits = locked.pBits;
    }
    return hr;
}

HRESULT CGFXTexture9::UnlockRect(uint32_t level)
{
    if (m_kind != D3DRTYPE_TEXTURE) return E_FAIL;
    IDirect3DTexture9* texture = GetNativeTexture();
    if (!texture) return E_FAIL;
    const HRESULT hr = texture->UnlockRect(level);
    texture->Release();
    return hr;
}

HRESULT CGFXTexture9::GetVolumeLevelDesc(uint32_t level, GFXVolumeDesc* out)
{
    if (m_kind != D3DRTYPE_VOLUMETEXTURE || !out) return E_FAIL;
    IDirect3DVolumeTexture9* texture = GetNativeVolumeTexture();
    if (!texture) return E_FAIL;
    D3DVOLUME_DESC desc{};
    const HRESULT hr = texture->GetLevelDesc(level, &desc);
    texture->Release();
    if (FAILED(hr)) return hr;
    U::GetGFXVolumeDesc(desc, *out);
    return hr;
}

HRESULT CGFXTexture9::LockBox(int32_t mode, uint32_t level, GFXLockedBox* out, const GFXBox* box)
{
    // Unlike the rect in LockRect, the box may not be null; to lock a whole level, pass its full
    // extent.
    if (m_kind != D3DRTYPE_VOLUMETEXTURE || !out || !box) return E_FAIL;
    IDirect3DVolumeTexture9* texture = GetNativeVolumeTexture();
    if (!texture) return E_FAIL;
    // D3DBOX lists its members as left, top, right, bottom, front, back, so the initialisers must
    // keep that order.
    const D3DBOX nativeBox{box->left, box->top, box->right, box->bottom, box->front, box->back};
    D3DLOCKED_BOX locked{};
    const HRESULT hr = texture->LockBox(level, &locked, &nativeBox, U::GetD3DLockFlags(mode));
    texture->Release();
    if (SUCCEEDED(hr)) {
        // Row pitch steps one row and slice pitch one depth slice, both in bytes. With pitches of
        // 256 and 16384, the texel row at y 2, z 1 starts at 16384 + 512 = 16896.
        out->rowPitch = locked.RowPitch;
        out->slicePitch = locked.SlicePitch;
        out->bits = locked.pBits;
    }
    return hr;
}

HRESULT CGFXTexture9::UnlockBox(uint32_t level)
{
    if (m_kind != D3DRTYPE_VOLUMETEXTURE) return E_FAIL;
    IDirect3DVolumeTexture9* texture = GetNativeVolumeTexture();
    if (!texture) return E_FAIL;
    const HRESULT hr = texture->UnlockBox(level);
    texture->Release();
    return hr;
}

IGFXSurface* CGFXTexture9::GetCubeMapSurface(int32_t face, uint32_t level)
{
    if (m_kind != D3DRTYPE_CUBETEXTURE) return nullptr;
    IDirect3DCubeTexture9* texture = GetNativeCubeTexture();
    if (!texture) return nullptr;
    IDirect3DSurface9* surface = nullptr;
    // The engine face number is translated before the call; UnlockCubeRect uses the same
    // translation, so both mean the same face.
    const HRESULT hr =
        texture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(U::GetD3DCubeMapFace(face)), level, &surface);
    texture->Release();
    if (FAILED(hr) || !surface) {
        EchoDebugMessage("ERROR: (CGFXTexture9) Unable to retrieve surface pointer from a 2D texture object.");
        return nullptr;
    }
    return WrapSurface(surface);
}

HRESULT CGFXTexture9::UnlockCubeRect(int32_t face, uint32_t level)
{
    if (m_kind != D3DRTYPE_CUBETEXTURE) return E_FAIL;
    IDirect3DCubeTexture9* texture = GetNativeCubeTexture();
    if (!texture) return E_FAIL;
    const HRESULT hr = texture->UnlockRect(static_cast<D3DCUBEMAP_FACES>(U::GetD3DCubeMapFace(face)), level);
    texture->Release();
    return hr;
}

// The caller owns the added reference and must Release it.
IDirect3DBaseTexture9* CGFXTexture9::GetNativeBaseTexture()
{
    if (m_texture) m_texture->AddRef();
    return m_texture;
}

// A successful QueryInterface adds a reference, which the caller must Release. It fails for a
// texture of another type, so null means either no texture or the wrong one. The cube and volume
// versions behave alike.
IDirect3DTexture9* CGFXTexture9::GetNativeTexture()
{
    if (!m_texture) return nullptr;
    void* texture = nullptr;
    if (FAILED(m_texture->QueryInterface(IID_IDirect3DTexture9, &texture))) return nullptr;
    return static_cast<IDirect3DTexture9*>(texture);
}

IDirect3DCubeTexture9* CGFXTexture9::GetNativeCubeTexture()
{
    if (!m_texture) return nullptr;
    void* texture = nullptr;
    if (FAILED(m_texture->QueryInterface(IID_IDirect3DCubeTexture9, &texture))) return nullptr;
    return static_cast<IDirect3DCubeTexture9*>(texture);
}

IDirect3DVolumeTexture9* CGFXTexture9::GetNativeVolumeTexture()
{
    if (!m_texture) return nullptr;
    void* texture = nullptr;
    if (FAILED(m_texture->QueryInterface(IID_IDirect3DVolumeTexture9, &texture))) return nullptr;
    return static_cast<IDirect3DVolumeTexture9*>(texture);
}
