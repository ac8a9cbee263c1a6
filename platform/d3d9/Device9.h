// IDirect3DDevice9 on an OpenGL 3.3 core context in an SDL2 window.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <bitset>
#include <tuple>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/d3d9/Buffer9.h"
#include "platform/d3d9/FixedFunction.h"
#include "platform/d3d9/ShaderProgram.h"
#include "platform/d3d9/Surface9.h"
#include "platform/d3d9/Texture9.h"
#include "platform/d3d9/VertexDeclaration9.h"

// Keeps Direct3D 9 device state in plain members and brings GL up to date only when a draw or
// clear needs it. A bit in dirty_ marks GL state to apply again, and a counter in versions_ marks
// a uniform group whose values changed. A draw passes through PrepareDraw, which runs ApplyState,
// then ApplyProgram if the program is stale, then UploadUniforms; vertex input and the GL call
// follow. Where no shader is set, a stage is generated from a key built out of the current states.
// New state therefore needs storage, a way to be marked stale and a place that applies it.
struct SDL_Window;
typedef void* SDL_GLContext;

namespace bx::d3d9 {

class Direct3D9;

// ApplyState pairs each target with its own colour-write render state in a table of this size, so
// raising the limit means extending that table.
inline constexpr unsigned kMaxRenderTargets = 4;
// Draw code indexes streams_ with the Stream of a declaration element, which therefore has to stay
// below this.
inline constexpr unsigned kMaxStreams = 16;
// UploadUniforms packs the stage constants into 32 floats, 8 stages of 4, and sends the texture
// matrices as one array of this length.
inline constexpr unsigned kMaxTextureStages = 8;
// Each sampler owns one bit in the 32-bit masks dirtySamplers_ and dirtyTextureUnits_, so this
// cannot grow past 32.
inline constexpr unsigned kMaxSamplers = 20;      // 16 pixel + 4 vertex (D3DVERTEXTEXTURESAMPLER0..3)
// BuildVertexKey and UploadUniforms stop at the same eight, and the light arrays there hold 8 * 4
// floats; the limits have to move together.
inline constexpr unsigned kMaxLights = 8;         // lights enabled at once
// The masks 0x3F applied to D3DRS_CLIPPLANEENABLE in the draw code are this many low bits.
inline constexpr unsigned kMaxClipPlanes = 6;

class Device9 final : public IDirect3DDevice9 {
public:
    Device9(Direct3D9* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior);
    ~Device9() override;
    // A copy would hold the same GL names, context and surface pointers as the source, leaving two
    // owners for each.
    Device9(const Device9&) = delete;
    Device9& operator=(const Device9&) = delete;

    // Creates the context and the implicit surfaces; fills back-buffer defaults into *params.
    HRESULT Init(D3DPRESENT_PARAMETERS* params);

    // Makes the device's context current on the calling thread (a no-op when it already is).
    bool MakeCurrent();
    // Test hook: the device behaves as after a full-screen focus loss until Reset.
    void ForceLoss()
    {
        // While this is set the draw calls still validate their arguments, then return D3D_OK
        // without touching GL.
        lost_ = true;
        lossReported_ = false;
    }
    // Live resources in D3DPOOL_DEFAULT (Reset refuses to run while any remain).
    void ResourceCreated(D3DPOOL pool) { if (pool == D3DPOOL_DEFAULT) ++defaultPoolResources_; }
    // Must be called with the same pool as the matching ResourceCreated, or the count drifts and
    // no longer tells whether default-pool resources remain.
    void ResourceDestroyed(D3DPOOL pool) { if (pool == D3DPOOL_DEFAULT) --defaultPoolResources_; }
    const D3DCAPS9& Caps() const { return caps_; }
    SDL_GLContext Context() const { return context_; }
    // A bound texture's level of detail changed: rebind it before the next draw.
    void TextureLodChanged(const TextureStorage9* storage)
    {
        // One texture may sit in several slots, so the search does not stop at the first match.
        // Bound to slots 0 and 3, it sets bits 0x1 and 0x8.
        for (unsigned slot = 0; slot < kMaxSamplers; ++slot)
            if (textureStorage_[slot] == storage) {
                // Both marks are needed: kDirtyTextures makes ApplyState call ApplyTextures, and
                // the unit bit makes that call rebind this slot, which is where the changed level
                // of detail is compared and applied.
                dirtyTextureUnits_ |= 1u << slot;
                dirty_ |= kDirtyTextures;
            }
    }
    // A shader object is going away: forget programs that use it.
    void ShaderDestroyed(GLuint shader);
    // Links (and caches) the program for a pair; null stages come from the fixed-function state.
    HRESULT LinkPair(VertexShader9* vertexShader, PixelShader9* pixelShader, std::string* errors);

    // ---- IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    // refs_ starts at 1 for the creator, so the first AddRef returns 2.
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;

    // ---- IDirect3DDevice9
    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT EvictManagedResources() override { return D3D_OK; }
    HRESULT GetDirect3D(IDirect3D9** ppD3D9) override;
    HRESULT GetDeviceCaps(D3DCAPS9* pCaps) override;
    HRESULT GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) override;
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) override;
    HRESULT SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) override;
    void SetCursorPosition(int X, int Y, DWORD Flags) override;
    BOOL ShowCursor(BOOL bShow) override;
    UINT GetNumberOfSwapChains() override { return 1; }
    HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const void* pDirtyRegion) override;
    HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                          IDirect3DSurface9** ppBackBuffer) override;
    HRESULT GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus) override;
    HRESULT SetDialogBoxMode(BOOL bEnableDialogs) override;
    void SetGammaRamp(UINT iSwapChain, DWORD Flags, const D3DGAMMARAMP* pRamp) override;
    void GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp) override;

    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                          IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
    HRESULT CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture,
                                HANDLE* pSharedHandle) override;
    HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) override;
    HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                               IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override;
    HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override;
    HRESULT CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                               DWORD MultisampleQuality, BOOL Lockable, IDirect3DSurface9** ppSurface,
                               HANDLE* pSharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                      DWORD MultisampleQuality, BOOL Discard, IDirect3DSurface9** ppSurface,
                                      HANDLE* pSharedHandle) override;
    HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                        IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
    HRESULT UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                          IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint) override;
    HRESULT UpdateTexture(IDirect3DBaseTexture9* pSourceTexture, IDirect3DBaseTexture9* pDestinationTexture) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override;
    HRESULT GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override;
    HRESULT StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect, IDirect3DSurface9* pDestSurface,
                        const RECT* pDestRect, D3DTEXTUREFILTERTYPE Filter) override;
    HRESULT ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color) override;

    HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
    HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* pViewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* pViewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) override;
    HRESULT GetMaterial(D3DMATERIAL9* pMaterial) override;
    HRESULT SetLight(DWORD Index, const D3DLIGHT9* pLight) override;
    HRESULT GetLight(DWORD Index, D3DLIGHT9* pLight) override;
    HRESULT LightEnable(DWORD Index, BOOL Enable) override;
    HRESULT GetLightEnable(DWORD Index, BOOL* pEnable) override;
    HRESULT SetClipPlane(DWORD Index, const float* pPlane) override;
    HRESULT GetClipPlane(DWORD Index, float* pPlane) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT SetClipStatus(const D3DCLIPSTATUS9* pClipStatus) override;
    HRESULT GetClipStatus(D3DCLIPSTATUS9* pClipStatus) override;
    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
    HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
    HRESULT ValidateDevice(DWORD* pNumPasses) override;
    HRESULT SetScissorRect(const RECT* pRect) override;
    HRESULT GetScissorRect(RECT* pRect) override;
    HRESULT SetSoftwareVertexProcessing(BOOL bSoftware) override;
    BOOL GetSoftwareVertexProcessing() override { return softwareVertexProcessing_; }
    HRESULT SetNPatchMode(float nSegments) override;
    float GetNPatchMode() override { return nPatchSegments_; }

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                                 UINT NumVertices, UINT startIndex, UINT primCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* pVertexStreamZeroData,
                            UINT VertexStreamZeroStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                   UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                   const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                    IDirect3DVertexDeclaration9** ppDecl) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override;
    HRESULT SetFVF(DWORD FVF) override;
    HRESULT GetFVF(DWORD* pFVF) override;
    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                            UINT Stride) override;
    HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                            UINT* pStride) override;
    HRESULT SetStreamSourceFreq(UINT StreamNumber, UINT Setting) override;
    HRESULT GetStreamSourceFreq(UINT StreamNumber, UINT* pSetting) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** ppIndexData) override;

    HRESULT CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9** ppShader) override;
    HRESULT SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) override;
    HRESULT GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
    HRESULT SetVertexShaderConstantI(UINT StartRegister, const int* pConstantData, UINT Vector4iCount) override;
    HRESULT GetVertexShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override;
    HRESULT SetVertexShaderConstantB(UINT StartRegister, const BOOL* pConstantData, UINT BoolCount) override;
    HRESULT GetVertexShaderConstantB(UINT StartRegister, BOOL* pConstantData, UINT BoolCount) override;
    HRESULT CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** ppShader) override;
    HRESULT SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) override;
    HRESULT GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
    HRESULT SetPixelShaderConstantI(UINT StartRegister, const int* pConstantData, UINT Vector4iCount) override;
    HRESULT GetPixelShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override;
    HRESULT SetPixelShaderConstantB(UINT StartRegister, const BOOL* pConstantData, UINT BoolCount) override;
    HRESULT GetPixelShaderConstantB(UINT StartRegister, BOOL* pConstantData, UINT BoolCount) override;

private:
    // Debug builds assert that no two threads are inside the device at once: a device is used by
    // one thread at a time and only moves between threads between calls.
    class CallGuard {
    public:
#ifndef NDEBUG
        // Counts this call in for the lifetime of the guard. A method that holds a guard must not
        // call another one that takes it, since a nested entry on the same thread also finds the
        // counter above zero.
        explicit CallGuard(Device9* device) : device_(device)
        {
            // fetch_add returns the value before the increment: 0 means the device was idle, 1 or
            // more means a call is already running.
            const int previous = device_->callsInProgress_.fetch_add(1);
            assert(previous == 0 && "IDirect3DDevice9 used by two threads at once");
            (void)previous;
        }
        // Runs on each return path of the guarded method, so early error returns keep the counter
        // balanced.
        ~CallGuard() { device_->callsInProgress_.fetch_sub(1); }

    private:
        Device9* device_;
#else
        // With NDEBUG the guard has no member and does nothing, so methods can declare it
        // unconditionally.
        explicit CallGuard(Device9*) {}
#endif
    };

    // Dirty bits for the GL state applied lazily at the next draw or clear.
    enum Dirty : uint32_t {
        // The first seven bits are handled by ApplyState for draws and clears alike.
        kDirtyFramebuffer = 1u << 0,
        kDirtyViewport = 1u << 1,
        kDirtyBlend = 1u << 2,
        kDirtyDepthStencil = 1u << 3,
        kDirtyRaster = 1u << 4,
        kDirtyScissor = 1u << 5,
        kDirtyColorMask = 1u << 6,
        // Handled by ApplyState only for draws; a clear leaves it set for the draw that follows.
        kDirtyTextures = 1u << 7,
        // Handled in the draw calls themselves, since the arrays depend on the declaration and on
        // whether the vertices come from a buffer or from the caller.
        kDirtyVertexInput = 1u << 8,
        kDirtyProgram = 1u << 9,   // fixed-function key or shader objects changed
        // Starting value of dirty_, so the first draw applies each group whatever GL's own
        // defaults are.
        kDirtyAll = 0xFFFFFFFFu
    };
    // Version counters of uniform groups; a program re-uploads a group whose version it missed.
    enum Group { kGroupTransforms, kGroupLights, kGroupMaterial, kGroupStages, kGroupFixup, kGroupAlphaFog,
                 // kGroupCount has to stay last: it sizes versions_ and is checked against the
                 // per-program array of uploaded versions.
                 kGroupVsConst, kGroupPsConst, kGroupTexMatrix, kGroupClipPlanes, kGroupCount };

    void SetDefaultStates();
    void ReleaseBindings();
    void CheckFocus();
    bool CanReset() const;
    HRESULT CreateStandaloneSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                    DWORD quality, DWORD usage, D3DPOOL pool, IDirect3DSurface9** surface);
    void AttachTo(GLenum fboTarget, GLenum attachment, Surface9* surface);
    HRESULT CreateImplicitSurfaces();
    void ReleaseImplicitSurfaces();
    // Pass false for a clear, which needs targets, viewport and masks but no textures.
    void ApplyState(bool forDraw);
    void ApplyFramebuffer();
    void ApplyBlend();
    void ApplyDepthStencil();
    void ApplyRaster();
    void ApplyTextures();
    // Needs a current declaration, because a generated vertex stage is keyed on it; PrepareDraw
    // checks that first.
    bool ApplyProgram();
    void UploadUniforms(LinkedProgram& program);
    // A non-zero stream0Buffer replaces stream 0 with that buffer at offset 0 and the given
    // stride; pass 0, 0 to read the bound streams.
    bool ApplyVertexInput(const VertexDeclaration9& declaration, GLuint stream0Buffer, UINT stream0Stride);
    // Works on 64-bit counts so that large start vertices and strides do not wrap before the
    // comparison with the buffer size.
    bool CheckStreams(const VertexDeclaration9& declaration, uint64_t firstVertex, uint64_t vertexCount,
                      uint64_t instances) const;
    // On success the declaration argument is non-null, the context is current, and the program is
    // in use with its uniforms up to date. Vertex input is left to the caller.
    HRESULT PrepareDraw(const VertexDeclaration9*& declaration);
    VertexDeclaration9* CurrentDeclaration();
    D3DMATRIX* TransformSlot(D3DTRANSFORMSTATETYPE state);
    void TransformChanged(D3DTRANSFORMSTATETYPE state);
    FixedVertexKey BuildVertexKey(const VertexDeclaration9& declaration) const;
    FixedPixelKey BuildPixelKey() const;
    // The pixel epilogue's alpha test or fog is on: pixel stages without them are drawn otherwise.
    bool AlphaTestOrFog() const { return renderStates_[D3DRS_ALPHATESTENABLE] || renderStates_[D3DRS_FOGENABLE]; }
    void TargetsWritten();
    // Marks a group stale for each cached program at once; each one uploads it the next time it is
    // drawn with. Programs that are not in use cost nothing until then.
    void Bump(Group group) { ++versions_[group]; }
    bool BlitSurface(Surface9* source, const RECT* sourceRect, Surface9* dest, const RECT* destRect, GLenum filter);
    GLuint FramebufferFor(Surface9* surface, GLuint fbo);
    GLuint ResolvedBackBuffer();

    std::atomic<ULONG> refs_{1};
    Direct3D9* d3d_;
    UINT adapter_;
    D3DDEVTYPE deviceType_;
    HWND focusWindow_;
    DWORD behavior_;
    D3DPRESENT_PARAMETERS params_{};
    D3DCAPS9 caps_{};

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::atomic<int> callsInProgress_{0};   // debug builds: one call at a time (see CallGuard)
    // Tested by the draw calls after argument checks, so invalid calls still fail while the device
    // is lost.
    bool lost_ = false;
    bool lossReported_ = false;
    bool hadFocus_ = false;
    bool presentedOnce_ = false;
    bool inScene_ = false;
    bool dialogBoxMode_ = false;
    BOOL softwareVertexProcessing_ = FALSE;
    float nPatchSegments_ = 0.f;
    long defaultPoolResources_ = 0;

    Surface9* backBuffer_ = nullptr;       // implicit: owned by the device
    Surface9* autoDepthStencil_ = nullptr; // implicit: owned by the device
    std::array<Surface9*, kMaxRenderTargets> renderTargets_{};
    // May be null; ApplyDepthStencil then turns off both the depth and the stencil test, whatever
    // the render states say.
    Surface9* depthStencil_ = nullptr;

    // Render, sampler and texture-stage states (indexed by their Direct3D values).
    std::array<DWORD, 256> renderStates_{};
    std::bitset<256> loggedStates_;         // render states set to a value the layer does not apply, logged once
    // Indexed by D3DSAMPLERSTATETYPE, whose values run from 1 to 13; element 0 stays unused.
    std::array<std::array<DWORD, 14>, kMaxSamplers> samplerStates_{};
    // The highest stage state is D3DTSS_CONSTANT with value 32, hence 33 entries.
    std::array<std::array<DWORD, 33>, kMaxTextureStages> stageStates_{};
    std::array<IDirect3DBaseTexture9*, kMaxSamplers> textures_{};
    // Runs parallel to textures_. The draw path reads this array only, so both must change
    // together when a texture is bound or released.
    std::array<TextureStorage9*, kMaxSamplers> textureStorage_{};
    // Set bits make ApplyTextures rewrite the slot's sampler object. All bits start set so each
    // sampler object is filled and bound on first use.
    uint32_t dirtySamplers_ = 0xFFFFFFFFu;
    // Kept apart from dirtySamplers_ so that binding a new texture does not rewrite filter and
    // address parameters, and the reverse.
    uint32_t dirtyTextureUnits_ = 0xFFFFFFFFu;
    uint64_t seenUploads_ = 0;   // Image9 upload generation last flushed for bound textures

    // Drawing uses world_[0] only. Lights and clip planes are also uploaded through view_, so a
    // view change has to bump their groups as well as the transforms.
    D3DMATRIX world_[4]{}, view_{}, projection_{}, textureMatrix_[kMaxTextureStages]{};
    D3DMATRIX spareWorld_{};   // world matrices 4..255: kept for callers, unused without blending
    D3DVIEWPORT9 viewport_{};
    RECT scissor_{};
    D3DMATERIAL9 material_{};
    // The enabled flag lives beside the light, so a light keeps its parameters while it is
    // switched off.
    struct LightSlot { D3DLIGHT9 light; bool enabled; };
    // Keyed by the caller's light index, which need not be small or contiguous. Iteration order is
    // arbitrary, so the draw code sorts the enabled lights before numbering them.
    std::unordered_map<DWORD, LightSlot> lights_;
    // Read as world-space planes by the fixed-function vertex stage and as clip-space planes when
    // a vertex shader is set.
    std::array<std::array<float, 4>, kMaxClipPlanes> clipPlanes_{};
    D3DCLIPSTATUS9 clipStatus_{};
    D3DGAMMARAMP gamma_{};

    // A frequency of 1 carries neither the indexed nor the instance flag, so a default stream
    // advances per vertex.
    struct Stream { VertexBuffer9* buffer = nullptr; UINT offset = 0; UINT stride = 0; UINT frequency = 1; };
    std::array<Stream, kMaxStreams> streams_{};
    // Null makes DrawIndexedPrimitive fail with D3DERR_INVALIDCALL.
    IndexBuffer9* indices_ = nullptr;
    // Null makes each draw fail, since neither vertex input nor a generated vertex stage can be
    // built without it.
    VertexDeclaration9* declaration_ = nullptr;
    DWORD fvf_ = 0;
    std::unordered_map<DWORD, VertexDeclaration9*> fvfDeclarations_;   // owned references

    // Null selects a stage generated from the render states; the same holds for pixelShader_, and
    // the two can be mixed.
    VertexShader9* vertexShader_ = nullptr;
    PixelShader9* pixelShader_ = nullptr;
    // Four floats per register. UploadUniforms sends the first vsFloatCount or psFloatCount
    // registers of the program, so the vectors must be at least that long.
    std::vector<float> vsFloat_, psFloat_;
    // Booleans are stored as ints because they are uploaded with glUniform1iv.
    std::vector<int> vsInt_, psInt_, vsBool_, psBool_;

    // GL objects and caches
    GLuint vao_ = 0;
    GLuint drawFbo_ = 0, readFbo_ = 0, blitFbo_ = 0;
    // One sampler object per slot keeps Direct3D's sampler states independent of the texture bound
    // there.
    GLuint samplers_[kMaxSamplers]{};
    // Refilled by each "UP" draw, so the contents are valid for that draw only.
    GLuint upBuffer_ = 0, upIndexBuffer_ = 0;   // DrawPrimitiveUP data
    GLuint resolveTexture_ = 0;                 // multisampled back buffer resolve for Present
    GLsizei resolveWidth_ = 0, resolveHeight_ = 0;
    std::unique_ptr<ShaderCache> shaders_;
    // The program last passed to glUseProgram. Null forces PrepareDraw to choose one again even
    // when kDirtyProgram is clear.
    LinkedProgram* program_ = nullptr;
    uint32_t dirty_ = kDirtyAll;
    // Compared for inequality with the versions recorded in each program, so only a change of
    // value matters.
    std::array<uint64_t, kGroupCount> versions_{};
    static_assert(kGroupCount <= std::tuple_size<decltype(LinkedProgram::uploaded)>::value);
    // False forces the attribute arrays to be specified again even when kDirtyVertexInput is
    // clear.
    bool inputValid_ = false;
    // Bit n is set while attribute array n is enabled in GL; only differences from it are sent.
    uint32_t enabledAttributes_ = 0;
    uint32_t clipDistances_ = 0;   // GL_CLIP_DISTANCEn enabled
    int maxAttributes_ = 16;
    // Mirrors the GL element array binding. Code that binds another index buffer must update it,
    // or the next indexed draw skips a bind it needs.
    GLuint boundIndexBuffer_ = 0;
    uint32_t targetWidth_ = 0, targetHeight_ = 0;

    // Device cursor
    std::vector<uint8_t> cursorPixels_;
    UINT cursorWidth_ = 0, cursorHeight_ = 0, cursorHotX_ = 0, cursorHotY_ = 0;
    int cursorX_ = 0, cursorY_ = 0;
    bool cursorVisible_ = false;
    void* sdlCursor_ = nullptr;
};

} // namespace bx::d3d9
