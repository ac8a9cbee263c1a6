// The engine's one abstract rendering interface: everything above the renderer reaches the
// graphics device through it and receives engine graphics objects, never Direct3D interfaces.
// Operations return Windows-style result codes; an object handed out carries one reference for
// the receiver. The Direct3D 9 renderer implements it.
#pragma once

#include <cstdint>

#include "engine/render/GFXTypes.h"
#include "engine/render/ICoreUnknown.h"
#include "engine/render/IGFXMeshContainer.h"
#include "platform/d3d9/D3DXMath.h"

// Gives engine code one abstract interface to the graphics device, together with the small block
// of state that implementations inherit. Enumeration and the settings accessors deal with choosing
// a device, the creation calls hand engine objects out through pointer arguments, and those
// objects come back in as arguments to the binding and drawing calls. Topology, layout, buffers,
// targets and states are bound separately from the draws, so a draw depends on what was set before
// it. The protected members hold the settings, the driver and the initialisation state shared by
// all these operations.
class IRendererSettings;
class IRendererDriver;
class IGFXTexture;
class IGFXSurface;
class IGFXBuffer;
class IGFXInputLayout;
class IGFXEffect;
class IGFXMesh;
class IGFXMeshBuffer;
class IGFXSkinInfo;
class IGFXAnimationController;
class IGFXKeyFramedAnimationSet;
class IGFXAllocateHierarchy;
class IGFXTransformFrame;
class IGFXMeshContainer;
// A declared name is enough for the pointers used below. Code that implements the include handler
// or fills callback keys needs the full D3DX definitions.
struct ID3DXInclude;
struct D3DXKEY_CALLBACK;

// Asked of every device combination during enumeration; false rejects it.
using GFXConfirmDeviceCallback = bool (*)(const GFXCaps* caps, int32_t vertexProcessing, int32_t adapterFormat,
                                          int32_t backBufferFormat);

class IRenderer : public ICoreUnknown {
public:
    // Releases nothing: both protected pointers are raw, so the implementation has to delete the
    // settings and release its driver reference itself.
    ~IRenderer() override = default;

    virtual HRESULT InitializeDriver(bool forceMultithreaded) = 0;
    virtual int32_t IsInitialized() = 0;
    // The three flags choose which buffers are touched. Direct3D 9 fails a clear that asks for
    // depth or stencil when the bound surface has none, so the flags must match the current
    // depth-stencil format.
    virtual HRESULT Clear(float red, float green, float blue, float alpha, float depth, uint32_t stencil,
                          bool clearTarget, bool clearDepth, bool clearStencil) = 0;
    // Direct3D 9 carries float-valued states as their bit pattern in the integer: 1.0f travels as
    // 0x3F800000, not as 1.
    virtual HRESULT SetRenderState(int32_t state, uint32_t value) = 0;
    virtual HRESULT GetRenderState(int32_t state, uint32_t* value) = 0;
    virtual HRESULT SetSamplerState(uint32_t sampler, int32_t state, uint32_t value) = 0;
    virtual HRESULT GetSamplerState(uint32_t sampler, int32_t state, uint32_t* value) = 0;
    virtual HRESULT SetTextureStageState(uint32_t stage, int32_t state, uint32_t value) = 0;
    virtual HRESULT GetTextureStageState(uint32_t stage, int32_t state, uint32_t* value) = 0;
    // Direct3D 9 refuses a reset while default-pool resources are alive, so render targets and
    // dynamic buffers must be released first. Effects need OnLostDevice before the reset and
    // OnResetDevice after it.
    virtual HRESULT ResetDevice() = 0;
    // Direct3D 9 scenes do not nest: each successful begin needs its EndScene before the next
    // begin, and drawing belongs between the two.
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // Under Direct3D 9 the rectangles and the dirty region must be null unless the swap effect is
    // copy. A lost device is reported here, so the result decides whether a reset is due.
    virtual HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND overrideWindow,
                            const void* dirtyRegion) = 0;
    virtual HRESULT SetDialogBoxMode(bool enable) = 0;
    virtual HRESULT SetViewport(const GFXViewport* viewport) = 0;
    virtual HRESULT GetViewport(GFXViewport* viewport) = 0;
    virtual HRESULT SetTransform(int32_t kind, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(int32_t kind, D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetLight(uint32_t index, const GFXLight* light) = 0;
    virtual HRESULT GetLight(uint32_t index, GFXLight* light) = 0;
    // Filling a light slot does not switch it on in Direct3D 9; SetLight and LightEnable are both
    // needed.
    virtual HRESULT LightEnable(uint32_t index, bool enable) = 0;
    virtual GFXPresentParameters* GetPresentationParameters(GFXPresentParameters* out) = 0;
    virtual HRESULT ResetDeviceWithParameters(const GFXPresentParameters* parameters) = 0;

    // Resource creation.
    virtual HRESULT CreateInputLayout(IGFXInputLayout** out, const GFXInputElement* elements, int32_t count) = 0;
    // The size is in bytes, not vertices: 1000 vertices of 32 bytes need 32000.
    virtual HRESULT CreateVertexBuffer(IGFXBuffer** out, uint32_t bytes, int32_t kind, uint32_t usage) = 0;
    // index32 decides the width of an index, but the size is still in bytes: 300 indices take 600
    // bytes at 16 bits and 1200 at 32.
    virtual HRESULT CreateIndexBuffer(IGFXBuffer** out, uint32_t bytes, bool index32, int32_t kind,
                                      uint32_t usage) = 0;
    // Once the effect's components have been requested they hold references to it, so the owner
    // must call ReleaseComponents before its last release or the count cannot reach zero.
    virtual HRESULT CreateEffectFromFile(IGFXEffect** out, const char* path, ID3DXInclude* includeHandler,
                                         uint32_t flags) = 0;
    // By Direct3D 9 convention a mipLevels of 0 asks for the full chain: a 256 by 256 texture gets
    // 9 levels, from 256 down to 1.
    virtual HRESULT CreateTexture(IGFXTexture** out, uint32_t width, uint32_t height, uint32_t mipLevels,
                                  int32_t format, int32_t pool) = 0;
    virtual HRESULT CreateVolumeTexture(IGFXTexture** out, uint32_t width, uint32_t height, uint32_t depth,
                                        uint32_t mipLevels, int32_t format, int32_t pool) = 0;
    // One edge length serves both dimensions because cube faces are square. LockCubeRect is not
    // offered, so texels are reached by locking the surface from GetCubeMapSurface.
    virtual HRESULT CreateCubeTexture(IGFXTexture** out, uint32_t edge, uint32_t mipLevels, int32_t format,
                                      int32_t pool) = 0;
    virtual HRESULT CreateTextureFromFile(IGFXTexture** out, const char* fileName, uint32_t mipLevels, int32_t pool,
                                          GFXImageInfo* info, int32_t resourceKind) = 0;
    virtual HRESULT CreateTextureFromResource(IGFXTexture** out, HMODULE module, const char* resource,
                                              uint32_t mipLevels, int32_t pool, GFXImageInfo* info,
                                              int32_t resourceKind) = 0;
    // Fits pack members directly: GetMemberData gives the pointer and GetMemberSize the size. The
    // block is borrowed, so the pack must stay alive during the call.
    virtual HRESULT CreateTextureFromFileInMemory(IGFXTexture** out, const void* data, uint32_t size,
                                                  uint32_t mipLevels, int32_t pool, GFXImageInfo* info,
                                                  int32_t resourceKind) = 0;
    // Direct3D 9 does not allow a multisampled target to be lockable. Its memory is in the default
    // pool, so the surface must go before a device reset.
    virtual HRESULT CreateRenderTarget(IGFXSurface** out, uint32_t width, uint32_t height, int32_t format,
                                       int32_t multiSampleType, uint32_t multiSampleQuality, bool lockable) = 0;
    virtual HRESULT CreateOffscreenPlainSurface(IGFXSurface** out, uint32_t width, uint32_t height, int32_t format,
                                                int32_t pool) = 0;
    // With discard set, the depth contents may be lost once another depth surface is bound, so
    // leave it off when they are needed again.
    virtual HRESULT CreateDepthStencilSurface(IGFXSurface** out, uint32_t width, uint32_t height, int32_t format,
                                              int32_t multiSampleType, uint32_t multiSampleQuality,
                                              bool discard) = 0;
    // Direct3D 9 needs the depth surface to be at least as large as the render target and to use
    // the same multisampling; a mismatch shows up when drawing, not here.
    virtual HRESULT SetDepthStencilSurface(IGFXSurface* surface) = 0;
    virtual HRESULT GetDepthStencilSurface(IGFXSurface** out) = 0;
    virtual HRESULT LoadSurfaceFromFile(IGFXSurface* destination, const char* fileName, GFXImageInfo* info) = 0;
    virtual HRESULT LoadSurfaceFromFileInMemory(IGFXSurface* destination, const void* data, uint32_t size,
                                                GFXImageInfo* info) = 0;
    // The destination comes first here, whereas StretchRect takes the source first. Both surfaces
    // have the same type, so swapping them compiles.
    virtual HRESULT LoadSurfaceFromSurface(IGFXSurface* destination, const RECT* destRect, IGFXSurface* source,
                                           const RECT* sourceRect, uint32_t filter) = 0;
    virtual HRESULT SetCursorProperties(IGFXSurface* cursor, uint32_t hotSpotX, uint32_t hotSpotY) = 0;
    virtual HRESULT SetCursorPosition(int32_t x, int32_t y, uint32_t flags) = 0;
    // Returns a BOOL rather than a result code; in Direct3D 9 it is the cursor's previous
    // visibility, so zero does not mean failure.
    virtual BOOL ShowCursor(bool show) = 0;
    virtual HRESULT StretchRect(IGFXSurface* source, const RECT* sourceRect, IGFXSurface* destination,
                                const RECT* destRect, uint32_t filter) = 0;
    virtual HRESULT FilterTexture(IGFXTexture* texture, uint32_t sourceLevel, uint32_t filter) = 0;
    // textureShader: the compiled function of a "tx_1_0" texture shader.
    virtual HRESULT FillTexture(IGFXTexture* texture, IGFXMeshBuffer* textureShader) = 0;
    virtual HRESULT GetImageInfoFromFile(const char* fileName, GFXImageInfo* info) = 0;
    virtual HRESULT GetImageInfoFromFileInMemory(const void* data, uint32_t size, GFXImageInfo* info) = 0;
    // Setting target 0 in Direct3D 9 resets the viewport to the whole surface, so a smaller
    // viewport has to be set afterwards.
    virtual HRESULT SetRenderTarget(uint32_t index, IGFXSurface* surface) = 0;
    virtual HRESULT GetRenderTarget(uint32_t index, IGFXSurface** out) = 0;
    // The surface handed out must be released before a reset, because a held back buffer makes the
    // Direct3D 9 reset fail.
    virtual HRESULT GetBackBuffer(IGFXSurface** out, uint32_t swapChain, uint32_t backBuffer) = 0;
    virtual HRESULT SaveSurfaceToFile(const char* fileName, IGFXSurface* surface, int32_t fileFormat) = 0;
    virtual HRESULT SaveTextureToFile(const char* fileName, IGFXTexture* texture, int32_t fileFormat) = 0;
    virtual HRESULT SetGammaRamp(uint32_t swapChain, uint32_t flags, const GFXGammaRamp* ramp) = 0;
    virtual HRESULT SetAmbientColor(uint32_t color) = 0;

    // Drawing.
    virtual HRESULT SetPrimitiveTopology(int32_t topology) = 0;
    // A layout refers to its creator's element array without copying it, so the array given to
    // CreateInputLayout must outlive the layout.
    virtual HRESULT SetInputLayout(IGFXInputLayout* layout) = 0;
    // Offset and stride are in bytes: with a stride of 32, an offset of 320 makes vertex 10 the
    // first one read.
    virtual HRESULT SetVertexBuffer(uint32_t stream, IGFXBuffer* buffer, uint32_t offset, uint32_t stride) = 0;
    virtual HRESULT SetIndexBuffer(IGFXBuffer* buffer) = 0;
    // Takes vertices where Direct3D 9 counts primitives, so the current topology decides the
    // amount drawn: 36 vertices are 12 triangles as a list but 34 as a strip.
    virtual HRESULT Draw(uint32_t vertexCount, uint32_t startVertex) = 0;
    // Counts primitives, unlike Draw. startIndex is in indices, not bytes, and baseVertex is added
    // to each index read: with a base of 100, index 3 fetches vertex 103.
    virtual HRESULT DrawIndexed(int32_t baseVertex, uint32_t startIndex, uint32_t vertexCount,
                                uint32_t primitiveCount) = 0;
    // D3DX binds the mesh's own declaration, vertex stream and indices for this draw, so set the
    // layout and buffers again before a following Draw or DrawIndexed. Materials and textures
    // remain the caller's to set.
    virtual HRESULT DrawSubset(IGFXMesh* mesh, uint32_t subset) = 0;

    // Meshes and animation. LoadMeshFromX fills materials (when given) with the model's materials.
    virtual HRESULT LoadMeshFromX(const char* path, uint32_t options, IGFXMeshBuffer** adjacency,
                                  CXFileMaterialList* materials, IGFXMesh** out) = 0;
    // Hands out two separate references, the root frame and the controller. D3DX produces no
    // controller for a file without animation, so expect null there.
    virtual HRESULT LoadMeshHierarchyFromX(const char* path, uint32_t options, IGFXAllocateHierarchy* allocator,
                                           IGFXTransformFrame** root, IGFXAnimationController** controller) = 0;
    // There is no element count, unlike in CloneMesh, so the end of the array must be recognisable
    // from the array itself.
    virtual HRESULT CreateMesh(uint32_t faces, uint32_t vertices, uint32_t options, const GFXInputElement* elements,
                               IGFXMesh** out) = 0;
    virtual HRESULT CloneMesh(uint32_t options, const GFXInputElement* elements, int32_t count, IGFXMesh* source,
                              IGFXMesh** out) = 0;
    virtual HRESULT CreateAnimationController(uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks,
                                              uint32_t maxEvents, IGFXAnimationController** out) = 0;
    virtual HRESULT CreateKeyFramedAnimationSet(const char* name, double ticksPerSecond, int32_t playback,
                                                uint32_t animations, uint32_t callbackKeyCount,
                                                const D3DXKEY_CALLBACK* callbackKeys,
                                                IGFXKeyFramedAnimationSet** out) = 0;
    virtual HRESULT CreateSkinInfo(uint32_t vertices, uint32_t bones, const GFXInputElement* elements,
                                   IGFXSkinInfo** out) = 0;
    virtual HRESULT CreateAllocateHierarchy(IGFXAllocateHierarchy** out) = 0;
    virtual HRESULT CreateTransformFrame(IGFXTransformFrame** out) = 0;
    virtual HRESULT CreateMeshContainer(IGFXMeshContainer** out) = 0;
    // The ray must be in the mesh's own space. A miss is not a failure, so test hit before reading
    // the other outputs. u and v weight the second and third corners: u 0.25 and v 0.5 leave 0.25
    // for the first.
    virtual HRESULT IntersectMesh(IGFXMesh* mesh, const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection,
                                  BOOL* hit, uint32_t* faceIndex, float* u, float* v, float* distance,
                                  IGFXMeshBuffer** allHits, uint32_t* hitCount) = 0;
    virtual HRESULT IntersectMeshSubset(IGFXMesh* mesh, uint32_t subset, const D3DXVECTOR3* rayPosition,
                                        const D3DXVECTOR3* rayDirection, BOOL* hit, uint32_t* faceIndex, float* u,
                                        float* v, float* distance, IGFXMeshBuffer** allHits,
                                        uint32_t* hitCount) = 0;
    virtual HRESULT CreateTextMesh(HDC dc, const char* text, float deviation, float extrusion, IGFXMesh** out,
                                   IGFXMeshBuffer** adjacency) = 0;
    // The setting stays with the stream after an instanced draw; in Direct3D 9 it must go back to
    // 1 before ordinary drawing.
    virtual HRESULT SetStreamSourceFreq(uint32_t stream, uint32_t setting) = 0;
    virtual HRESULT GetStreamSourceFreq(uint32_t stream, uint32_t* setting) = 0;
    // startIndex precedes baseVertex here, the reverse of DrawIndexed, and the integer types
    // convert silently. Counts are per instance: 36 indices and 50 instances process 1800 indices.
    virtual HRESULT DrawIndexedInstanced(uint32_t indicesPerInstance, uint32_t instances, uint32_t startIndex,
                                         int32_t baseVertex, uint32_t startInstance) = 0;
    virtual HRESULT DrawInstanced(uint32_t verticesPerInstance, uint32_t instances, uint32_t startVertex,
                                  uint32_t startInstance) = 0;

    // Settings and driver.
    virtual IRendererSettings* GetSettings() = 0;   // no reference added
    virtual IRendererDriver* GetDriver() = 0;       // one reference added
    // The callback is a plain function pointer without a context argument, so a capturing lambda
    // does not convert and the callback has to find its own state.
    virtual HRESULT EnumerateDevices(GFXConfirmDeviceCallback confirm) = 0;
    virtual HRESULT ChooseInitialSettings(bool* windowed) = 0;
    // Test the result as a bool: false converts to 0, which SUCCEEDED would take for success.
    virtual bool FindBestFullscreenMode() = 0;
    virtual bool FindBestWindowedMode() = 0;
    // Returned by value, so a kept copy does not follow a later change of device.
    virtual GFXCaps GetDeviceCaps() = 0;
    // Reports no failure. Direct3D 9 takes back buffer count, swap effect, formats and
    // multisampling only at device creation or reset, so a live device needs a reset to adopt new
    // values.
    virtual void SetBackBufferCount(uint32_t count) = 0;
    virtual uint32_t GetBackBufferCount() = 0;
    virtual int32_t GetBackBufferFormat() = 0;
    virtual void SetSwapEffect(int32_t swapEffect) = 0;
    virtual int32_t GetSwapEffect() = 0;
    virtual bool IsWindowed() = 0;
    virtual uint32_t GetAdapterOrdinal() = 0;
    virtual int32_t GetDeviceType() = 0;
    virtual void SetDisplayMode(uint32_t width, uint32_t height, uint32_t refreshRate, int32_t format) = 0;
    virtual void GetDisplayMode(GFXDisplayMode* out) = 0;
    virtual void SetDepthStencilFormat(int32_t format) = 0;
    virtual int32_t GetDepthStencilFormat() = 0;
    virtual void SetMultisampleType(int32_t type) = 0;
    virtual void SetMultisampleTypeUnchecked(int32_t type) = 0;
    virtual int32_t GetMultisampleType() = 0;
    // Direct3D 9 qualities run from 0 to one below the reported number of levels: 4 levels allow 0
    // to 3.
    virtual void SetMultisampleQuality(uint32_t quality) = 0;
    virtual uint32_t GetMultisampleQuality() = 0;
    virtual void SetVertexProcessing(int32_t kind) = 0;
    virtual int32_t GetVertexProcessing() = 0;
    virtual void SetPresentInterval(uint32_t interval) = 0;
    virtual uint32_t GetPresentInterval() = 0;
    virtual uint32_t GetFullscreenRefreshRate() = 0;
    virtual void SetDeviceClip(bool clip) = 0;
    virtual bool GetDeviceClip() = 0;
    virtual void ClearWindowedResolutions() = 0;
    virtual void ClearFullscreenResolutions() = 0;
    virtual void SetPreferredResolution(uint32_t width, uint32_t height) = 0;
    virtual void GetPreferredResolution(uint32_t* width, uint32_t* height) = 0;
    virtual void SetPreferredAdapterFormat(int32_t format) = 0;
    virtual int32_t GetPreferredAdapterFormat() = 0;
    virtual void SetPreferredDepthStencilFormat(int32_t format) = 0;
    virtual int32_t GetPreferredDepthStencilFormat() = 0;
    virtual void SetPreferredVertexProcessing(int32_t kind) = 0;
    virtual int32_t GetPreferredVertexProcessing() = 0;
    virtual void SetPreferredMultisampleType(int32_t type) = 0;
    virtual void SetPreferredMultisampleTypeUnchecked(int32_t type) = 0;
    virtual int32_t GetPreferredMultisampleType() = 0;
    virtual int32_t GetMaxMultisampleType() = 0;
    virtual void SetPreferredAdapter(uint32_t adapter) = 0;
    virtual uint32_t GetPreferredAdapter() = 0;
    virtual void SetMinimumFullscreenSize(uint32_t width, uint32_t height) = 0;
    virtual void SetMinimumColorBits(uint32_t colorBits, uint32_t alphaBits) = 0;
    virtual void SetMinimumDepthBits(uint32_t bits) = 0;
    virtual void SetMinimumStencilBits(uint32_t bits) = 0;
    virtual void SetUsesDepthBuffer(bool uses) = 0;
    virtual void SetUsesMixedVertexProcessing(bool uses) = 0;
    virtual void SetRequiresWindowed(bool required) = 0;
    virtual void SetRequiresFullscreen(bool required) = 0;
    // Drops only the video memory copies of managed resources; their system memory copies remain
    // and are uploaded again on next use.
    virtual HRESULT EvictManagedResources() = 0;
    virtual void SetByteFlag(bool fullCapsReport) = 0;
    virtual bool GetByteFlag() = 0;

protected:
    // GetSettings exposes this object without a reference, so callers must not keep the pointer
    // beyond the renderer's life.
    IRendererSettings* m_settings = nullptr;   // owned by the renderer, not reference-counted
    // The reference held here is separate from the one GetDriver adds for its caller, and each is
    // released by its own holder.
    IRendererDriver* m_driver = nullptr;       // one reference
    int32_t m_initialized = 0;                 // 1 once InitializeDriver succeeded
    uint8_t m_fullCapsReport = 0;
};
