// The Direct3D 9 interfaces: the creation object, the device and every resource kind.
#pragma once

#include "platform/d3d9/D3D9Caps.h"
#include "platform/d3d9/D3D9Types.h"
#include "platform/d3d9/Unknown.h"

// ---- Result codes ----------------------------------------------------------------------------
#define _FACD3D 0x876
// Severity 1 sets the top bit, which makes the value a failure. D3DERR_INVALIDCALL has code 2156
// (0x86C) and so becomes 0x8876086C, negative as a signed HRESULT.
#define MAKE_D3DHRESULT(code) MAKE_HRESULT(1, _FACD3D, code)
// Severity 0 gives a success code that is still not zero: D3DOK_NOAUTOGEN is 0x0876086F. Results
// must therefore be tested with SUCCEEDED or FAILED, not compared with D3D_OK.
#define MAKE_D3DSTATUS(code) MAKE_HRESULT(0, _FACD3D, code)

#define D3D_OK S_OK
#define D3DERR_WRONGTEXTUREFORMAT MAKE_D3DHRESULT(2072)
#define D3DERR_UNSUPPORTEDCOLOROPERATION MAKE_D3DHRESULT(2073)
#define D3DERR_UNSUPPORTEDCOLORARG MAKE_D3DHRESULT(2074)
#define D3DERR_UNSUPPORTEDALPHAOPERATION MAKE_D3DHRESULT(2075)
#define D3DERR_UNSUPPORTEDALPHAARG MAKE_D3DHRESULT(2076)
#define D3DERR_TOOMANYOPERATIONS MAKE_D3DHRESULT(2077)
#define D3DERR_CONFLICTINGTEXTUREFILTER MAKE_D3DHRESULT(2078)
#define D3DERR_UNSUPPORTEDFACTORVALUE MAKE_D3DHRESULT(2079)
#define D3DERR_CONFLICTINGRENDERSTATE MAKE_D3DHRESULT(2081)
#define D3DERR_UNSUPPORTEDTEXTUREFILTER MAKE_D3DHRESULT(2082)
#define D3DERR_CONFLICTINGTEXTUREPALETTE MAKE_D3DHRESULT(2086)
#define D3DERR_DRIVERINTERNALERROR MAKE_D3DHRESULT(2087)
#define D3DERR_NOTFOUND MAKE_D3DHRESULT(2150)
#define D3DERR_MOREDATA MAKE_D3DHRESULT(2151)
// In Direct3D 9 a lost device cannot be reset yet. The caller polls TestCooperativeLevel until it
// answers D3DERR_DEVICENOTRESET, and only then calls Reset.
#define D3DERR_DEVICELOST MAKE_D3DHRESULT(2152)
#define D3DERR_DEVICENOTRESET MAKE_D3DHRESULT(2153)
#define D3DERR_NOTAVAILABLE MAKE_D3DHRESULT(2154)
#define D3DERR_OUTOFVIDEOMEMORY MAKE_D3DHRESULT(380)
#define D3DERR_INVALIDDEVICE MAKE_D3DHRESULT(2155)
#define D3DERR_INVALIDCALL MAKE_D3DHRESULT(2156)
#define D3DERR_DRIVERINVALIDCALL MAKE_D3DHRESULT(2157)
#define D3DERR_WASSTILLDRAWING MAKE_D3DHRESULT(540)
#define D3DOK_NOAUTOGEN MAKE_D3DSTATUS(2159)

// SetPrivateData flag: the data is an IUnknown* that is AddRef'd and Released with the entry.
#define D3DSPD_IUNKNOWN 0x00000001u

// ---- Interface identifiers (this layer's own values) ----------------------------------------
inline constexpr GUID IID_IDirect3D9 = {0x0e0a868b, 0x3a0d, 0x43ca, {0xad, 0x66, 0x62, 0x82, 0xce, 0x16, 0x1b, 0x81}};
// QueryInterface compares against these values, so they must stay distinct: two equal ones could
// hand out a pointer of the wrong type. inline lets many sources include the header without
// duplicate definitions.
inline constexpr GUID IID_IDirect3DDevice9 = {0x17d29e2b, 0xa3b5, 0x4cd4, {0x9c, 0x31, 0x08, 0x64, 0xa9, 0x27, 0xfe, 0xc3}};
inline constexpr GUID IID_IDirect3DResource9 = {0x8dc0a9e6, 0x2733, 0x4709, {0xa3, 0xe3, 0x0c, 0x7b, 0xf1, 0xea, 0x96, 0xcd}};
inline constexpr GUID IID_IDirect3DBaseTexture9 = {0x958bbc1b, 0x0b9f, 0x4b79, {0x92, 0x08, 0xe2, 0xc8, 0xee, 0x6b, 0xd6, 0x30}};
inline constexpr GUID IID_IDirect3DTexture9 = {0x5e240120, 0x822e, 0x45a0, {0x81, 0xd0, 0xdf, 0x9f, 0xc4, 0xc8, 0x02, 0xb5}};
inline constexpr GUID IID_IDirect3DCubeTexture9 = {0x1cda6801, 0xd020, 0x4113, {0xb0, 0xb4, 0xb8, 0x5c, 0x9f, 0xd6, 0x31, 0x6d}};
inline constexpr GUID IID_IDirect3DVolumeTexture9 = {0x19bde4fc, 0x457d, 0x46d2, {0xbe, 0x21, 0x9e, 0xb5, 0x0a, 0x5a, 0x60, 0x07}};
inline constexpr GUID IID_IDirect3DSurface9 = {0xa2bb4928, 0x90f1, 0x43fa, {0x9f, 0xb6, 0x9c, 0x82, 0x4e, 0xfb, 0xa2, 0x4c}};
inline constexpr GUID IID_IDirect3DVolume9 = {0x6b585b85, 0x9c8b, 0x49d8, {0xab, 0x93, 0xb5, 0x52, 0x22, 0xed, 0xd5, 0x3a}};
inline constexpr GUID IID_IDirect3DVertexBuffer9 = {0x7bdd6d14, 0x6267, 0x41ce, {0x91, 0x7b, 0xc9, 0x96, 0x79, 0x37, 0x63, 0x23}};
inline constexpr GUID IID_IDirect3DIndexBuffer9 = {0xa2faac92, 0xf2cb, 0x4450, {0xbe, 0x47, 0x50, 0x4d, 0xdb, 0xa2, 0x70, 0x05}};
inline constexpr GUID IID_IDirect3DVertexDeclaration9 = {0xa0469748, 0x1f29, 0x4e51, {0x8e, 0x01, 0x91, 0x6f, 0x0e, 0xf7, 0x0c, 0xdd}};
inline constexpr GUID IID_IDirect3DVertexShader9 = {0xbcc54882, 0xedf4, 0x4cf3, {0x92, 0xb7, 0x7e, 0xc1, 0x89, 0xf9, 0x66, 0xfc}};
inline constexpr GUID IID_IDirect3DPixelShader9 = {0x6abe794f, 0x371e, 0x4196, {0x80, 0x10, 0x02, 0x46, 0x9e, 0xb6, 0x3c, 0xce}};

// Declared ahead because the resource interfaces take pointers to these classes before their
// definitions appear.
class IDirect3D9;
class IDirect3DDevice9;
class IDirect3DSurface9;
class IDirect3DVolume9;

// ---- Resources -------------------------------------------------------------------------------
class IDirect3DResource9 : public IUnknown {
public:
    // By COM convention the device comes back with a reference added, which the caller must
    // Release; a forgotten one keeps the device alive.
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    // Entries are keyed by the GUID, and setting one again replaces it. With D3DSPD_IUNKNOWN the
    // data is the interface pointer itself, so the size is that of a pointer.
    virtual HRESULT SetPrivateData(REFGUID refguid, const void* pData, DWORD SizeOfData, DWORD Flags) = 0;
    // pSizeOfData works both ways: the room in pData going in, the size of the entry coming out.
    // In Direct3D 9 a null pData asks for the size, too little room gives D3DERR_MOREDATA, and an
    // unknown GUID gives D3DERR_NOTFOUND.
    virtual HRESULT GetPrivateData(REFGUID refguid, void* pData, DWORD* pSizeOfData) = 0;
    virtual HRESULT FreePrivateData(REFGUID refguid) = 0;
    // Direct3D returns the previous priority, a hint for managed resources. The vertex and index
    // buffers of this layer ignore the argument and return 0 from both methods.
    virtual DWORD SetPriority(DWORD PriorityNew) = 0;
    virtual DWORD GetPriority() = 0;
    virtual void PreLoad() = 0;
    // Lets code that holds only a base pointer find out which kind of resource it has before
    // asking for the derived interface.
    virtual D3DRESOURCETYPE GetType() = 0;
};

// The common type that SetTexture and GetTexture use, so flat, cube and volume textures can share
// a stage slot.
class IDirect3DBaseTexture9 : public IDirect3DResource9 {
public:
    // Names the most detailed level that may be sampled and returns the earlier setting. 0 is the
    // full-size level, so a larger number means less detail. Direct3D 9 honours it for managed
    // textures only.
    virtual DWORD SetLOD(DWORD LODNew) = 0;
    virtual DWORD GetLOD() = 0;
    virtual DWORD GetLevelCount() = 0;
    virtual HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE FilterType) = 0;
    virtual D3DTEXTUREFILTERTYPE GetAutoGenFilterType() = 0;
    virtual void GenerateMipSubLevels() = 0;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
    // The surface arrives with a reference for the caller to Release. As a level shares the count
    // of its texture, holding the surface keeps the whole texture alive.
    virtual HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) = 0;
    // A null pRect locks the whole level. Rows must be stepped by the returned Pitch, which may
    // exceed width times pixel size. In block formats a row means a row of 4x4 blocks: 64 DXT1
    // texels are 16 blocks of 8 bytes, at least 128 bytes.
    virtual HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
    virtual HRESULT UnlockRect(UINT Level) = 0;
    // Marks an area as changed without locking it; null marks the whole texture. UpdateTexture
    // relies on dirty areas to decide what to copy, so changes left unmarked may not arrive.
    virtual HRESULT AddDirtyRect(const RECT* pDirtyRect) = 0;
};

class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
    // A cube texture has a separate chain of levels for each of its six faces, so a surface is
    // found by face and level together, and locks on it need the same pair.
    virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level, IDirect3DSurface9** ppCubeMapSurface) = 0;
    virtual HRESULT LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                             DWORD Flags) = 0;
    virtual HRESULT UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) = 0;
    virtual HRESULT AddDirtyRect(D3DCUBEMAP_FACES FaceType, const RECT* pDirtyRect) = 0;
};

class IDirect3DVolumeTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HRESULT GetLevelDesc(UINT Level, D3DVOLUME_DESC* pDesc) = 0;
    virtual HRESULT GetVolumeLevel(UINT Level, IDirect3DVolume9** ppVolumeLevel) = 0;
    // Volume data has two strides: the texel at x, y, z starts at z * SlicePitch + y * RowPitch +
    // x * texel size in uncompressed formats. Computing either stride from the width alone breaks
    // when rows are padded.
    virtual HRESULT LockBox(UINT Level, D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags) = 0;
    virtual HRESULT UnlockBox(UINT Level) = 0;
    virtual HRESULT AddDirtyBox(const D3DBOX* pDirtyBox) = 0;
};

// A surface is a level (or cube face) of a texture, or a stand-alone render target, depth-stencil
// or off-screen plain surface. A surface of a texture shares the texture's reference count.
class IDirect3DSurface9 : public IDirect3DResource9 {
public:
    // Asks the owner of the surface for the interface riid: the texture for a level or face, the
    // device for a stand-alone surface. The result carries a reference that the caller must
    // Release.
    virtual HRESULT GetContainer(REFIID riid, void** ppContainer) = 0;
    virtual HRESULT GetDesc(D3DSURFACE_DESC* pDesc) = 0;
    virtual HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
    virtual HRESULT UnlockRect() = 0;
    // Pairs with ReleaseDC, which must receive the same HDC. Until then the surface counts as in
    // use by GDI and should not be locked or drawn with.
    virtual HRESULT GetDC(HDC* phdc) = 0;
    virtual HRESULT ReleaseDC(HDC hdc) = 0;
};

// Derives from IUnknown and not from IDirect3DResource9, so it repeats the device and private data
// methods, has no priority or type, and cannot be passed where a resource is expected.
class IDirect3DVolume9 : public IUnknown {
public:
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    virtual HRESULT SetPrivateData(REFGUID refguid, const void* pData, DWORD SizeOfData, DWORD Flags) = 0;
    virtual HRESULT GetPrivateData(REFGUID refguid, void* pData, DWORD* pSizeOfData) = 0;
    virtual HRESULT FreePrivateData(REFGUID refguid) = 0;
    virtual HRESULT GetContainer(REFIID riid, void** ppContainer) = 0;
    virtual HRESULT GetDesc(D3DVOLUME_DESC* pDesc) = 0;
    virtual HRESULT LockBox(D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags) = 0;
    virtual HRESULT UnlockBox() = 0;
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9 {
public:
    // SizeToLock 0 locks from OffsetToLock to the end of the buffer.
    virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) = 0;
    // Each successful Lock needs its own Unlock. In this layer locks are counted, and an Unlock
    // with none outstanding gives D3DERR_INVALIDCALL.
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) = 0;
};

class IDirect3DIndexBuffer9 : public IDirect3DResource9 {
public:
    // Offset and size are in bytes, not indices: index 10 starts at byte 20 in a 16-bit buffer and
    // at byte 40 in a 32-bit one.
    virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) = 0;
};

class IDirect3DVertexDeclaration9 : public IUnknown {
public:
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    // *pNumElements receives the count including the end marker; pElement (may be null) must
    // hold that many (MAXD3DDECLLENGTH + 1 always suffices).
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) = 0;
};

// Shader objects hold GLSL built by the effect layer (see ShaderContract.h); Direct3D byte code
// is not accepted here.
class IDirect3DVertexShader9 : public IUnknown {
public:
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    // Uses the two-call pattern of Direct3D 9: a null pData asks for the size in bytes, and a
    // second call with a buffer of that size fetches the data.
    virtual HRESULT GetFunction(void* pData, UINT* pSizeOfData) = 0;
};

class IDirect3DPixelShader9 : public IUnknown {
public:
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    virtual HRESULT GetFunction(void* pData, UINT* pSizeOfData) = 0;
};

// ---- Device ----------------------------------------------------------------------------------
class IDirect3DDevice9 : public IUnknown {
public:
    // Frame and device state
    virtual HRESULT TestCooperativeLevel() = 0;
    // An estimate in bytes for coarse decisions, such as picking a texture size, and not a promise
    // that an allocation of that size succeeds.
    virtual UINT GetAvailableTextureMem() = 0;
    virtual HRESULT EvictManagedResources() = 0;
    // Returns the object that created the device with a reference added, so the caller must
    // Release it.
    virtual HRESULT GetDirect3D(IDirect3D9** ppD3D9) = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS9* pCaps) = 0;
    virtual HRESULT GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) = 0;
    virtual HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) = 0;
    virtual HRESULT SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) = 0;
    virtual void SetCursorPosition(int X, int Y, DWORD Flags) = 0;
    virtual BOOL ShowCursor(BOOL bShow) = 0;
    virtual UINT GetNumberOfSwapChains() = 0;
    // Direct3D 9 requires default-pool resources and references to the back buffer to be released
    // first, or the call fails. Device states return to their defaults, so callers must set them
    // again afterwards.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) = 0;
    // Belongs after EndScene. With the discard swap effect the back buffer contents are undefined
    // afterwards, so the next frame must draw or clear it completely.
    virtual HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                            const void* pDirtyRegion) = 0;
    // Adds a reference to the surface. One that is still held blocks a later Reset, so it should
    // be released soon after use.
    virtual HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                  IDirect3DSurface9** ppBackBuffer) = 0;
    virtual HRESULT GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus) = 0;
    virtual HRESULT SetDialogBoxMode(BOOL bEnableDialogs) = 0;
    virtual void SetGammaRamp(UINT iSwapChain, DWORD Flags, const D3DGAMMARAMP* pRamp) = 0;
    virtual void GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp) = 0;

    // Resource creation (pSharedHandle must be null)
    virtual HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) = 0;
    // Levels 0 asks for the full chain down to 1x1x1, each level halving the sizes but not below
    // 1. A 16x8x4 volume gets 5 levels: 16x8x4, 8x4x2, 4x2x1, 2x1x1 and 1x1x1.
    virtual HRESULT CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                        D3DFORMAT Format, D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture,
                                        HANDLE* pSharedHandle) = 0;
    // One edge length serves both directions because cube faces are square. With Levels 0 an edge
    // of 256 gives 9 levels, from 256 down to 1.
    virtual HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) = 0;
    // Length is in bytes, not vertices. FVF is 0 for a buffer whose layout comes from a vertex
    // declaration.
    virtual HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                       IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) = 0;
    // Length is in bytes, so 600 indices of 16 bits need 1200. Formats other than D3DFMT_INDEX16
    // and D3DFMT_INDEX32 are refused by IndexBuffer9::Init.
    virtual HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) = 0;
    // Lockable must be asked for here, as it cannot be turned on later. Multisampled targets
    // cannot be locked; their contents are resolved with StretchRect first.
    virtual HRESULT CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                       DWORD MultisampleQuality, BOOL Lockable, IDirect3DSurface9** ppSurface,
                                       HANDLE* pSharedHandle) = 0;
    // Discard TRUE allows the depth contents to be lost when another depth surface is set, so
    // depth that must survive such a switch needs FALSE.
    virtual HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                              D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                              BOOL Discard, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) = 0;
    virtual HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                                IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) = 0;
    // Goes from system memory to the default pool, with equal formats and no scaling. A null
    // pSourceRect copies the whole surface, and a null pDestPoint places it at the top left
    // corner.
    virtual HRESULT UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                  IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint) = 0;
    virtual HRESULT UpdateTexture(IDirect3DBaseTexture9* pSourceTexture, IDirect3DBaseTexture9* pDestinationTexture) = 0;
    // The opposite direction to UpdateSurface: reads a render target back into a system memory
    // surface of the same size and format. The CPU has to wait for pending drawing, so it is
    // costly inside a frame.
    virtual HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) = 0;
    virtual HRESULT GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) = 0;
    // Copies between default-pool surfaces and may scale; Filter matters when the two rectangles
    // differ in size. Null rectangles mean the whole surface.
    virtual HRESULT StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                                D3DTEXTUREFILTERTYPE Filter) = 0;
    virtual HRESULT ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color) = 0;

    // Targets
    virtual HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) = 0;
    // Adds a reference to the surface it returns. An index without a target gives D3DERR_NOTFOUND,
    // which is an ordinary answer for indices above 0.
    virtual HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) = 0;
    // Null removes the depth buffer. The surface must be at least as large as the render target
    // and match its multisampling.
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) = 0;

    // Scene
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // Count 0 with null pRects clears the whole viewport. Only the buffers named in Flags are
    // touched, so Z and Stencil are ignored unless their flags are set.
    virtual HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                          DWORD Stencil) = 0;

    // Fixed-function state
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) = 0;
    // The new matrix is pMatrix times the current one. Direct3D multiplies row vectors from the
    // left, so pMatrix takes effect on a vertex before the transform already set.
    virtual HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* pViewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* pViewport) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL9* pMaterial) = 0;
    virtual HRESULT SetLight(DWORD Index, const D3DLIGHT9* pLight) = 0;
    virtual HRESULT GetLight(DWORD Index, D3DLIGHT9* pLight) = 0;
    virtual HRESULT LightEnable(DWORD Index, BOOL Enable) = 0;
    virtual HRESULT GetLightEnable(DWORD Index, BOOL* pEnable) = 0;
    // pPlane points to four floats A, B, C and D; points with Ax + By + Cz + Dw >= 0 are kept.
    // Setting a plane does not enable it, which is done through D3DRS_CLIPPLANEENABLE.
    virtual HRESULT SetClipPlane(DWORD Index, const float* pPlane) = 0;
    virtual HRESULT GetClipPlane(DWORD Index, float* pPlane) = 0;
    // Each state travels as a DWORD. States that are floats, such as D3DRS_FOGSTART, take the bit
    // pattern and not a converted number: 1.0f is passed as 0x3F800000.
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) = 0;
    virtual HRESULT SetClipStatus(const D3DCLIPSTATUS9* pClipStatus) = 0;
    virtual HRESULT GetClipStatus(D3DCLIPSTATUS9* pClipStatus) = 0;
    // Returns the bound texture with a reference added, or null for an empty stage. Code that
    // saves and restores a stage must Release it after setting it back.
    virtual HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) = 0;
    virtual HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) = 0;
    virtual HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) = 0;
    virtual HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) = 0;
    virtual HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) = 0;
    // Filtering and addressing belong to the sampler slot and not to the texture, so they stay in
    // force when another texture is bound there.
    virtual HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) = 0;
    virtual HRESULT ValidateDevice(DWORD* pNumPasses) = 0;
    // Has an effect only while D3DRS_SCISSORTESTENABLE is on, so the rectangle can be set in
    // advance.
    virtual HRESULT SetScissorRect(const RECT* pRect) = 0;
    virtual HRESULT GetScissorRect(RECT* pRect) = 0;
    virtual HRESULT SetSoftwareVertexProcessing(BOOL bSoftware) = 0;
    virtual BOOL GetSoftwareVertexProcessing() = 0;
    virtual HRESULT SetNPatchMode(float nSegments) = 0;
    virtual float GetNPatchMode() = 0;

    // Drawing
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) = 0;
    // BaseVertexIndex is added to each index read; MinVertexIndex and NumVertices describe the
    // range used before that addition. primCount counts primitives: 12 triangles read 36 indices
    // as a list and 14 as a strip.
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                                         UINT NumVertices, UINT startIndex, UINT primCount) = 0;
    // Reads vertices straight from caller memory. Direct3D 9 leaves stream 0 unset afterwards, so
    // a vertex buffer bound there must be set again before the next DrawPrimitive.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                    const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) = 0;
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                           UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                           const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) = 0;
    // The element array carries no count and is read up to its D3DDECL_END entry, so leaving that
    // out makes the read run past the array.
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                            IDirect3DVertexDeclaration9** ppDecl) = 0;
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) = 0;
    virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) = 0;
    // Shares one slot with SetVertexDeclaration: whichever is called last decides how the streams
    // are read.
    virtual HRESULT SetFVF(DWORD FVF) = 0;
    virtual HRESULT GetFVF(DWORD* pFVF) = 0;
    // Stride is the distance in bytes between vertices. It must match the layout in use, because
    // the buffer does not store one itself.
    virtual HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                    UINT Stride) = 0;
    virtual HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                                    UINT* pStride) = 0;
    // The default is 1. For instancing, the setting joins a flag, indexed data or instance data,
    // with a count, and it should be put back to 1 afterwards or later draws are still instanced.
    virtual HRESULT SetStreamSourceFreq(UINT StreamNumber, UINT Setting) = 0;
    virtual HRESULT GetStreamSourceFreq(UINT StreamNumber, UINT* pSetting) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) = 0;
    virtual HRESULT GetIndices(IDirect3DIndexBuffer9** ppIndexData) = 0;

    // Programmable stages: the shader objects come from the effect layer; the constant registers
    // are the register files of the shader contract.
    virtual HRESULT CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) = 0;
    // Null unbinds the shader and returns vertex processing to the fixed-function transforms and
    // lights.
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) = 0;
    virtual HRESULT GetVertexShader(IDirect3DVertexShader9** ppShader) = 0;
    // Counts registers, not floats: each holds four, so a 4x4 matrix is Vector4fCount 4 and reads
    // 16 floats. Starting at register 8, it fills registers 8 to 11.
    virtual HRESULT SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) = 0;
    virtual HRESULT GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) = 0;
    virtual HRESULT SetVertexShaderConstantI(UINT StartRegister, const int* pConstantData, UINT Vector4iCount) = 0;
    virtual HRESULT GetVertexShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) = 0;
    virtual HRESULT SetVertexShaderConstantB(UINT StartRegister, const BOOL* pConstantData, UINT BoolCount) = 0;
    virtual HRESULT GetVertexShaderConstantB(UINT StartRegister, BOOL* pConstantData, UINT BoolCount) = 0;
    virtual HRESULT CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) = 0;
    virtual HRESULT GetPixelShader(IDirect3DPixelShader9** ppShader) = 0;
    virtual HRESULT SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) = 0;
    virtual HRESULT GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) = 0;
    virtual HRESULT SetPixelShaderConstantI(UINT StartRegister, const int* pConstantData, UINT Vector4iCount) = 0;
    virtual HRESULT GetPixelShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) = 0;
    virtual HRESULT SetPixelShaderConstantB(UINT StartRegister, const BOOL* pConstantData, UINT BoolCount) = 0;
    virtual HRESULT GetPixelShaderConstantB(UINT StartRegister, BOOL* pConstantData, UINT BoolCount) = 0;
};

// ---- Creation object -------------------------------------------------------------------------
class IDirect3D9 : public IUnknown {
public:
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) = 0;
    // Gives the bound for EnumAdapterModes with the same adapter and format: valid Mode values run
    // from 0 to this count minus 1, and 0 means there are none.
    virtual UINT GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) = 0;
    virtual HRESULT EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) = 0;
    virtual HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                                    D3DFORMAT BackBufferFormat, BOOL bWindowed) = 0;
    // AdapterFormat is the display mode and CheckFormat the format in question. Usage and RType
    // are part of the query, so a format accepted for a plain texture may still be refused as a
    // render target.
    virtual HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                      D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) = 0;
    // Valid quality values run from 0 to *pQualityLevels minus 1, so the number returned must not
    // be passed on as the quality itself.
    virtual HRESULT CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                               BOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType,
                                               DWORD* pQualityLevels) = 0;
    virtual HRESULT CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                           D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) = 0;
    virtual HRESULT CheckDeviceFormatConversion(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SourceFormat,
                                                D3DFORMAT TargetFormat) = 0;
    virtual HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) = 0;
    virtual HMONITOR GetAdapterMonitor(UINT Adapter) = 0;
    // The presentation parameters are read and written: in windowed mode a back buffer width or
    // height of 0 is taken from the window and filled in, so callers should read the sizes back.
    virtual HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                 D3DPRESENT_PARAMETERS* pPresentationParameters,
                                 IDirect3DDevice9** ppReturnedDeviceInterface) = 0;
};

using LPDIRECT3D9 = IDirect3D9*;
using LPDIRECT3DDEVICE9 = IDirect3DDevice9*;
using LPDIRECT3DRESOURCE9 = IDirect3DResource9*;
using LPDIRECT3DBASETEXTURE9 = IDirect3DBaseTexture9*;
using LPDIRECT3DTEXTURE9 = IDirect3DTexture9*;
using LPDIRECT3DCUBETEXTURE9 = IDirect3DCubeTexture9*;
using LPDIRECT3DVOLUMETEXTURE9 = IDirect3DVolumeTexture9*;
using LPDIRECT3DSURFACE9 = IDirect3DSurface9*;
using LPDIRECT3DVOLUME9 = IDirect3DVolume9*;
using LPDIRECT3DVERTEXBUFFER9 = IDirect3DVertexBuffer9*;
using LPDIRECT3DINDEXBUFFER9 = IDirect3DIndexBuffer9*;
using LPDIRECT3DVERTEXDECLARATION9 = IDirect3DVertexDeclaration9*;
using LPDIRECT3DVERTEXSHADER9 = IDirect3DVertexShader9*;
using LPDIRECT3DPIXELSHADER9 = IDirect3DPixelShader9*;
using PDIRECT3DTEXTURE9 = IDirect3DTexture9*;
using PDIRECT3DSURFACE9 = IDirect3DSurface9*;

// The creation object. SDKVersion must be D3D_SDK_VERSION; anything else gives null.
IDirect3D9* Direct3DCreate9(UINT SDKVersion);
