// The Direct3D 9 renderer: the engine's rendering interface over Direct3D 9 and D3DX 9. It owns
// the settings, holds the driver, converts engine values on the way in and out, and wraps every
// native object it creates in its engine object.
#pragma once

#include "engine/foundation/CCoreRefCount.h"
#include "engine/render/IRenderer.h"
#include "platform/d3d9/D3DX9.h"

// {E5AC4EB0-EE83-491F-85A8-FEBBF0D6F5C9}
inline constexpr GUID IID_ID3D9Renderer = {0xe5ac4eb0, 0xee83, 0x491f, {0x85, 0xa8, 0xfe, 0xbb, 0xf0, 0xd6, 0xf5, 0xc9}};

// Declares no methods of its own. Its value is as a separate type with its own id, so code that
// holds some other interface pointer can ask through QueryInterface whether Direct3D 9 stands
// behind it.
class ID3D9Renderer : public ICoreUnknown {};

// Makes a renderer for the window: settings, driver and Direct3D object exist, no device yet.
// 0 with one reference in *out; E_OUTOFMEMORY or E_FAIL otherwise.
HRESULT CreateD3D9Renderer(IRenderer** out, HWND window);

// Work runs in stages: Create prepares the settings, driver and Direct3D object, InitializeDriver
// brings up the device, and calls that need a device, such as Clear or Draw, come after that,
// because Device() yields null until then. The two interface bases sit at different addresses
// inside the object, so convert between them with static_cast or QueryInterface; reinterpreting
// the pointer would call through the wrong table.
class CD3D9Renderer : public IRenderer, public ID3D9Renderer, public CCoreRefCount {
public:
    // Leaves the window null and the topology at its starting value. Setup that can fail lives in
    // Create, which can return an HRESULT where a constructor cannot.
    CD3D9Renderer() = default;
    ~CD3D9Renderer() override;
    // The creation routine: settings, driver and the Direct3D object for the window.
    HRESULT Create(HWND window);

    // Returns a bool, unlike COM's method of the same name, so SUCCEEDED must not be applied to
    // it: false converts to 0, which is S_OK and would read as success.
    bool QueryInterface(REFIID id, void** out) override;
    // The interfaces declare the counting methods and CCoreRefCount implements them. These three
    // forwards join the two, so a reference taken through one interface can be released through
    // the other.
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }

    // Primitives Draw makes of vertexCount vertices in an engine topology (any other topology
    // is a triangle list); 0 when the count holds no whole primitive of a strip or fan.
    static uint32_t PrimitiveCount(int32_t topology, uint32_t vertexCount);

    // The driver turns forceMultithreaded into D3DCREATE_MULTITHREADED, which makes Direct3D take
    // a lock around its calls. The choice is fixed when the device is created, so changing it
    // later needs a new device.
    HRESULT InitializeDriver(bool forceMultithreaded) override;
    int32_t IsInitialized() override;
    // The three flags choose independently what is cleared. Direct3D 9 expects depth between 0 and
    // 1, and it fails the whole call when depth or stencil is requested but the bound surface has
    // none.
    HRESULT Clear(float red, float green, float blue, float alpha, float depth, uint32_t stencil, bool clearTarget, bool clearDepth, bool clearStencil) override;
    HRESULT SetRenderState(int32_t state, uint32_t value) override;
    // Direct3D 9 does not serve state queries like this one, or those for sampler, texture stage,
    // transform and light, on a pure device. The driver creates such a device for vertex
    // processing 3, so callers there must remember what they set.
    HRESULT GetRenderState(int32_t state, uint32_t* value) override;
    HRESULT SetSamplerState(uint32_t sampler, int32_t state, uint32_t value) override;
    HRESULT GetSamplerState(uint32_t sampler, int32_t state, uint32_t* value) override;
    HRESULT SetTextureStageState(uint32_t stage, int32_t state, uint32_t value) override;
    HRESULT GetTextureStageState(uint32_t stage, int32_t state, uint32_t* value) override;
    // Direct3D 9 refuses a reset while resources in the default pool are still alive, and a
    // successful one returns device state to its defaults. Release those resources first, then
    // recreate them and set the states again.
    HRESULT ResetDevice() override;
    // Scenes do not nest: each successful BeginScene needs its EndScene before the next one, and
    // drawing belongs between the two.
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    // Belongs after EndScene. Direct3D 9 accepts the rectangles and the dirty region only with the
    // copy swap effect; with the others they must be null.
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND overrideWindow, const void* dirtyRegion) override;
    HRESULT SetDialogBoxMode(bool enable) override;
    HRESULT SetViewport(const GFXViewport* viewport) override;
    HRESULT GetViewport(GFXViewport* viewport) override;
    HRESULT SetTransform(int32_t kind, const D3DXMATRIX* matrix) override;
    HRESULT GetTransform(int32_t kind, D3DXMATRIX* matrix) override;
    HRESULT SetLight(uint32_t index, const GFXLight* light) override;
    HRESULT GetLight(uint32_t index, GFXLight* light) override;
    // Enabling an index that was never given a light makes Direct3D 9 create a default one there,
    // a white directional light along +z, so call SetLight first.
    HRESULT LightEnable(uint32_t index, bool enable) override;
    GFXPresentParameters* GetPresentationParameters(GFXPresentParameters* out) override;
    HRESULT ResetDeviceWithParameters(const GFXPresentParameters* parameters) override;
    HRESULT CreateInputLayout(IGFXInputLayout** out, const GFXInputElement* elements, int32_t count) override;
    HRESULT CreateVertexBuffer(IGFXBuffer** out, uint32_t bytes, int32_t kind, uint32_t usage) override;
    // The size is in bytes, not indices: 300 indices need 600 bytes at 16 bits and 1200 with
    // index32. 16-bit indices cannot reach past vertex 65535 without a base vertex.
    HRESULT CreateIndexBuffer(IGFXBuffer** out, uint32_t bytes, bool index32, int32_t kind, uint32_t usage) override;
    HRESULT CreateEffectFromFile(IGFXEffect** out, const char* path, ID3DXInclude* includeHandler, uint32_t flags) override;
    // In Direct3D 9 a level count of 0 asks for the full chain down to 1x1, so a 256x256 texture
    // gets 9 levels.
    HRESULT CreateTexture(IGFXTexture** out, uint32_t width, uint32_t height, uint32_t mipLevels, int32_t format, int32_t pool) override;
    HRESULT CreateVolumeTexture(IGFXTexture** out, uint32_t width, uint32_t height, uint32_t depth, uint32_t mipLevels, int32_t format, int32_t pool) override;
    HRESULT CreateCubeTexture(IGFXTexture** out, uint32_t edge, uint32_t mipLevels, int32_t format, int32_t pool) override;
    // This load and the two after it share LoadTexture and differ in where the image bytes come
    // from; the mip-level rule with its retry belongs to the file route alone.
    HRESULT CreateTextureFromFile(IGFXTexture** out, const char* fileName, uint32_t mipLevels, int32_t pool, GFXImageInfo* info, int32_t resourceKind) override;
    HRESULT CreateTextureFromResource(IGFXTexture** out, HMODULE module, const char* resource, uint32_t mipLevels, int32_t pool, GFXImageInfo* info, int32_t resourceKind) override;
    HRESULT CreateTextureFromFileInMemory(IGFXTexture** out, const void* data, uint32_t size, uint32_t mipLevels, int32_t pool, GFXImageInfo* info, int32_t resourceKind) override;
    // Direct3D 9 does not allow a multisampled render target to be lockable, and a depth surface
    // used with it must have the same multisample type and quality.
    HRESULT CreateRenderTarget(IGFXSurface** out, uint32_t width, uint32_t height, int32_t format, int32_t multiSampleType, uint32_t multiSampleQuality, bool lockable) override;
    HRESULT CreateOffscreenPlainSurface(IGFXSurface** out, uint32_t width, uint32_t height, int32_t format, int32_t pool) override;
    // With discard the contents are undefined once another depth surface is bound or the frame is
    // presented, so pass false for depth that is to be used again later.
    HRESULT CreateDepthStencilSurface(IGFXSurface** out, uint32_t width, uint32_t height, int32_t format, int32_t multiSampleType, uint32_t multiSampleQuality, bool discard) override;
    HRESULT SetDepthStencilSurface(IGFXSurface* surface) override;
    HRESULT GetDepthStencilSurface(IGFXSurface** out) override;
    HRESULT LoadSurfaceFromFile(IGFXSurface* destination, const char* fileName, GFXImageInfo* info) override;
    HRESULT LoadSurfaceFromFileInMemory(IGFXSurface* destination, const void* data, uint32_t size, GFXImageInfo* info) override;
    HRESULT LoadSurfaceFromSurface(IGFXSurface* destination, const RECT* destRect, IGFXSurface* source, const RECT* sourceRect, uint32_t filter) override;
    HRESULT SetCursorProperties(IGFXSurface* cursor, uint32_t hotSpotX, uint32_t hotSpotY) override;
    HRESULT SetCursorPosition(int32_t x, int32_t y, uint32_t flags) override;
    // Returns whether the cursor was visible before the call, as Direct3D does, not a status:
    // FALSE does not mean failure.
    BOOL ShowCursor(bool show) override;
    HRESULT StretchRect(IGFXSurface* source, const RECT* sourceRect, IGFXSurface* destination, const RECT* destRect, uint32_t filter) override;
    HRESULT FilterTexture(IGFXTexture* texture, uint32_t sourceLevel, uint32_t filter) override;
    HRESULT FillTexture(IGFXTexture* texture, IGFXMeshBuffer* textureShader) override;
    HRESULT GetImageInfoFromFile(const char* fileName, GFXImageInfo* info) override;
    HRESULT GetImageInfoFromFileInMemory(const void* data, uint32_t size, GFXImageInfo* info) override;
    // Direct3D 9 resets the viewport to the full size of a newly set target, so a smaller viewport
    // has to be set after this call, not before it.
    HRESULT SetRenderTarget(uint32_t index, IGFXSurface* surface) override;
    HRESULT GetRenderTarget(uint32_t index, IGFXSurface** out) override;
    HRESULT GetBackBuffer(IGFXSurface** out, uint32_t swapChain, uint32_t backBuffer) override;
    HRESULT SaveSurfaceToFile(const char* fileName, IGFXSurface* surface, int32_t fileFormat) override;
    HRESULT SaveTextureToFile(const char* fileName, IGFXTexture* texture, int32_t fileFormat) override;
    // Direct3D 9 applies the ramp only in full-screen mode.
    HRESULT SetGammaRamp(uint32_t swapChain, uint32_t flags, const GFXGammaRamp* ramp) override;
    HRESULT SetAmbientColor(uint32_t color) override;
    // Direct3D 9 has no topology state on the device; the primitive type is an argument of each
    // draw. The choice is therefore kept in m_topology and holds for later draws until it is set
    // again.
    HRESULT SetPrimitiveTopology(int32_t topology) override;
    HRESULT SetInputLayout(IGFXInputLayout* layout) override;
    HRESULT SetVertexBuffer(uint32_t stream, IGFXBuffer* buffer, uint32_t offset, uint32_t stride) override;
    HRESULT SetIndexBuffer(IGFXBuffer* buffer) override;
    // Takes vertices where Direct3D wants primitives, so PrimitiveCount converts with the current
    // topology: 5 vertices of a triangle strip make 3 triangles, while 2 make none.
    HRESULT Draw(uint32_t vertexCount, uint32_t startVertex) override;
    // The caller gives the primitive count directly here. baseVertex is added to each index read:
    // index 5 with base 100 fetches vertex 105.
    HRESULT DrawIndexed(int32_t baseVertex, uint32_t startIndex, uint32_t vertexCount, uint32_t primitiveCount) override;
    HRESULT DrawSubset(IGFXMesh* mesh, uint32_t subset) override;
    HRESULT LoadMeshFromX(const char* path, uint32_t options, IGFXMeshBuffer** adjacency, CXFileMaterialList* materials, IGFXMesh** out) override;
    HRESULT LoadMeshHierarchyFromX(const char* path, uint32_t options, IGFXAllocateHierarchy* allocator, IGFXTransformFrame** root, IGFXAnimationController** controller) override;
    HRESULT CreateMesh(uint32_t faces, uint32_t vertices, uint32_t options, const GFXInputElement* elements, IGFXMesh** out) override;
    HRESULT CloneMesh(uint32_t options, const GFXInputElement* elements, int32_t count, IGFXMesh* source, IGFXMesh** out) override;
    HRESULT CreateAnimationController(uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks, uint32_t maxEvents, IGFXAnimationController** out) override;
    HRESULT CreateKeyFramedAnimationSet(const char* name, double ticksPerSecond, int32_t playback, uint32_t animations, uint32_t callbackKeyCount, const D3DXKEY_CALLBACK* callbackKeys, IGFXKeyFramedAnimationSet** out) override;
    HRESULT CreateSkinInfo(uint32_t vertices, uint32_t bones, const GFXInputElement* elements, IGFXSkinInfo** out) override;
    HRESULT CreateAllocateHierarchy(IGFXAllocateHierarchy** out) override;
    HRESULT CreateTransformFrame(IGFXTransformFrame** out) override;
    HRESULT CreateMeshContainer(IGFXMeshContainer** out) override;
    // u and v are barycentric coordinates in the nearest face hit: the point is v0 + u(v1 - v0) +
    // v(v2 - v0). They mean something only when hit comes back true.
    HRESULT IntersectMesh(IGFXMesh* mesh, const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection, BOOL* hit, uint32_t* faceIndex, float* u, float* v, float* distance, IGFXMeshBuffer** allHits, uint32_t* hitCount) override;
    // The unsigned subset widens to int64_t in Intersect, so even 4294967295 stays distinct from
    // the -1 that selects the whole mesh.
    HRESULT IntersectMeshSubset(IGFXMesh* mesh, uint32_t subset, const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection, BOOL* hit, uint32_t* faceIndex, float* u, float* v, float* distance, IGFXMeshBuffer** allHits, uint32_t* hitCount) override;
    // The outlines come from the font selected into dc, which D3DX requires to be a TrueType font.
    HRESULT CreateTextMesh(HDC dc, const char* text, float deviation, float extrusion, IGFXMesh** out, IGFXMeshBuffer** adjacency) override;
    // For instancing, Direct3D 9 takes the instance count on the indexed geometry stream and a
    // step rate on the instance stream. The setting stays on the stream, so put it back to 1
    // before ordinary draws.
    HRESULT SetStreamSourceFreq(uint32_t stream, uint32_t setting) override;
    HRESULT GetStreamSourceFreq(uint32_t stream, uint32_t* setting) override;
    HRESULT DrawIndexedInstanced(uint32_t indicesPerInstance, uint32_t instances, uint32_t startIndex, int32_t baseVertex, uint32_t startInstance) override;
    HRESULT DrawInstanced(uint32_t verticesPerInstance, uint32_t instances, uint32_t startVertex, uint32_t startInstance) override;
    IRendererSettings* GetSettings() override;
    IRendererDriver* GetDriver() override;
    HRESULT EnumerateDevices(GFXConfirmDeviceCallback confirm) override;
    HRESULT ChooseInitialSettings(bool* windowed) override;
    bool FindBestFullscreenMode() override;
    bool FindBestWindowedMode() override;
    GFXCaps GetDeviceCaps() override;
    // The driver reads values such as this from the settings when it builds a presentation record.
    // A running device keeps what it was created or last reset with, so a change shows only after
    // a new record is applied.
    void SetBackBufferCount(uint32_t count) override;
    uint32_t GetBackBufferCount() override;
    int32_t GetBackBufferFormat() override;
    void SetSwapEffect(int32_t swapEffect) override;
    int32_t GetSwapEffect() override;
    bool IsWindowed() override;
    uint32_t GetAdapterOrdinal() override;
    int32_t GetDeviceType() override;
    void SetDisplayMode(uint32_t width, uint32_t height, uint32_t refreshRate, int32_t format) override;
    void GetDisplayMode(GFXDisplayMode* out) override;
    void SetDepthStencilFormat(int32_t format) override;
    int32_t GetDepthStencilFormat() override;
    void SetMultisampleType(int32_t type) override;
    void SetMultisampleTypeUnchecked(int32_t type) override;
    int32_t GetMultisampleType() override;
    void SetMultisampleQuality(uint32_t quality) override;
    uint32_t GetMultisampleQuality() override;
    // The driver maps 0 to software, 1 to mixed, 3 to hardware on a pure device, and other values
    // to plain hardware processing.
    void SetVertexProcessing(int32_t kind) override;
    int32_t GetVertexProcessing() override;
    // The values are bit flags rather than a count: 1, 2, 4 and 8 wait one, two, three and four
    // refreshes, 0 is the default and 0x80000000 presents at once.
    void SetPresentInterval(uint32_t interval) override;
    uint32_t GetPresentInterval() override;
    uint32_t GetFullscreenRefreshRate() override;
    void SetDeviceClip(bool clip) override;
    bool GetDeviceClip() override;
    void ClearWindowedResolutions() override;
    void ClearFullscreenResolutions() override;
    void SetPreferredResolution(uint32_t width, uint32_t height) override;
    void GetPreferredResolution(uint32_t* width, uint32_t* height) override;
    void SetPreferredAdapterFormat(int32_t format) override;
    int32_t GetPreferredAdapterFormat() override;
    void SetPreferredDepthStencilFormat(int32_t format) override;
    int32_t GetPreferredDepthStencilFormat() override;
    void SetPreferredVertexProcessing(int32_t kind) override;
    int32_t GetPreferredVertexProcessing() override;
    void SetPreferredMultisampleType(int32_t type) override;
    void SetPreferredMultisampleTypeUnchecked(int32_t type) override;
    int32_t GetPreferredMultisampleType() override;
    int32_t GetMaxMultisampleType() override;
    void SetPreferredAdapter(uint32_t adapter) override;
    uint32_t GetPreferredAdapter() override;
    void SetMinimumFullscreenSize(uint32_t width, uint32_t height) override;
    void SetMinimumColorBits(uint32_t colorBits, uint32_t alphaBits) override;
    void SetMinimumDepthBits(uint32_t bits) override;
    void SetMinimumStencilBits(uint32_t bits) override;
    void SetUsesDepthBuffer(bool uses) override;
    void SetUsesMixedVertexProcessing(bool uses) override;
    void SetRequiresWindowed(bool required) override;
    void SetRequiresFullscreen(bool required) override;
    // Frees video memory held by managed-pool resources only. Their system memory copies remain,
    // so Direct3D uploads them again when they are next used.
    HRESULT EvictManagedResources() override;
    void SetByteFlag(bool fullCapsReport) override;
    bool GetByteFlag() override;
private:
    // The native device with one reference, or null without driver or device.
    IDirect3DDevice9* Device();
    // Direct3D behaviour flags of the device's creation (0 without driver).
    uint32_t CreationFlags();
    // Shared by the two intersections; subset -1 means the whole mesh.
    HRESULT Intersect(IGFXMesh* mesh, int64_t subset, const D3DXVECTOR3* rayPosition,
                      const D3DXVECTOR3* rayDirection, BOOL* hit, uint32_t* faceIndex, float* u, float* v,
                      float* distance, IGFXMeshBuffer** allHits, uint32_t* hitCount);
    // Shared by the three texture loads: from a file (with the mip-level rule and its retry),
    // a module resource, or a file image in memory; operation names the call in its messages.
    enum class TextureSource { File, Resource, Memory };
    // The source decides which arguments count: a file needs name, a resource needs module and
    // name, and memory needs data and size.
    HRESULT LoadTexture(IGFXTexture** out, TextureSource from, const char* operation, const char* name,
                        HMODULE module, const void* data, uint32_t size, uint32_t mipLevels, int32_t pool,
                        GFXImageInfo* info, int32_t resourceKind);

    HWND m_window = nullptr;
    // The starting value applies to draws made before the first SetPrimitiveTopology.
    int32_t m_topology = 4;   // engine primitive topology of Draw and DrawIndexed
};
