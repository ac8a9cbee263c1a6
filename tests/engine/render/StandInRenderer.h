// A renderer stand-in for the frame-hierarchy tests: it makes empty frames and mesh containers
// (counting them, or failing on demand) and refuses everything else.
#pragma once

#include "engine/foundation/CCoreRefCount.h"
#include "engine/render/CGFXMeshContainer9.h"
#include "engine/render/CGFXTransformFrame9.h"
#include "engine/render/IRenderer.h"

#ifndef E_NOTIMPL
#define E_NOTIMPL ((HRESULT)0x80004001u)
#endif

namespace bxtest {

class StandInRenderer : public IRenderer, public CCoreRefCount {
public:
    bool QueryInterface(REFIID, void** out) override
    {
        if (out) *out = nullptr;
        return false;
    }
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }

    HRESULT CreateTransformFrame(IGFXTransformFrame** out) override
    {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (failCreation) return E_OUTOFMEMORY;
        auto* frame = new CGFXTransformFrame9();
        frame->AddRef();
        *out = frame;
        ++framesMade;
        return S_OK;
    }
    HRESULT CreateMeshContainer(IGFXMeshContainer** out) override
    {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (failCreation) return E_OUTOFMEMORY;
        auto* container = new CGFXMeshContainer9();
        container->AddRef();
        *out = container;
        ++containersMade;
        return S_OK;
    }

    bool failCreation = false;
    int framesMade = 0;
    int containersMade = 0;

    HRESULT InitializeDriver(bool /*forceMultithreaded*/) override { return E_NOTIMPL; }
    int32_t IsInitialized() override { return {}; }
    HRESULT Clear(float /*red*/, float /*green*/, float /*blue*/, float /*alpha*/, float /*depth*/, uint32_t /*stencil*/, bool /*clearTarget*/, bool /*clearDepth*/, bool /*clearStencil*/) override { return E_NOTIMPL; }
    HRESULT SetRenderState(int32_t /*state*/, uint32_t /*value*/) override { return E_NOTIMPL; }
    HRESULT GetRenderState(int32_t /*state*/, uint32_t* /*value*/) override { return E_NOTIMPL; }
    HRESULT SetSamplerState(uint32_t /*sampler*/, int32_t /*state*/, uint32_t /*value*/) override { return E_NOTIMPL; }
    HRESULT GetSamplerState(uint32_t /*sampler*/, int32_t /*state*/, uint32_t* /*value*/) override { return E_NOTIMPL; }
    HRESULT SetTextureStageState(uint32_t /*stage*/, int32_t /*state*/, uint32_t /*value*/) override { return E_NOTIMPL; }
    HRESULT GetTextureStageState(uint32_t /*stage*/, int32_t /*state*/, uint32_t* /*value*/) override { return E_NOTIMPL; }
    HRESULT ResetDevice() override { return E_NOTIMPL; }
    HRESULT BeginScene() override { return E_NOTIMPL; }
    HRESULT EndScene() override { return E_NOTIMPL; }
    HRESULT Present(const RECT* /*sourceRect*/, const RECT* /*destRect*/, HWND /*overrideWindow*/, const void* /*dirtyRegion*/) override { return E_NOTIMPL; }
    HRESULT SetDialogBoxMode(bool /*enable*/) override { return E_NOTIMPL; }
    HRESULT SetViewport(const GFXViewport* /*viewport*/) override { return E_NOTIMPL; }
    HRESULT GetViewport(GFXViewport* /*viewport*/) override { return E_NOTIMPL; }
    HRESULT SetTransform(int32_t /*kind*/, const D3DXMATRIX* /*matrix*/) override { return E_NOTIMPL; }
    HRESULT GetTransform(int32_t /*kind*/, D3DXMATRIX* /*matrix*/) override { return E_NOTIMPL; }
    HRESULT SetLight(uint32_t /*index*/, const GFXLight* /*light*/) override { return E_NOTIMPL; }
    HRESULT GetLight(uint32_t /*index*/, GFXLight* /*light*/) override { return E_NOTIMPL; }
    HRESULT LightEnable(uint32_t /*index*/, bool /*enable*/) override { return E_NOTIMPL; }
    GFXPresentParameters* GetPresentationParameters(GFXPresentParameters* /*out*/) override { return nullptr; }
    HRESULT ResetDeviceWithParameters(const GFXPresentParameters* /*parameters*/) override { return E_NOTIMPL; }
    HRESULT CreateInputLayout(IGFXInputLayout** /*out*/, const GFXInputElement* /*elements*/, int32_t /*count*/) override { return E_NOTIMPL; }
    HRESULT CreateVertexBuffer(IGFXBuffer** /*out*/, uint32_t /*bytes*/, int32_t /*kind*/, uint32_t /*usage*/) override { return E_NOTIMPL; }
    HRESULT CreateIndexBuffer(IGFXBuffer** /*out*/, uint32_t /*bytes*/, bool /*index32*/, int32_t /*kind*/, uint32_t /*usage*/) override { return E_NOTIMPL; }
    HRESULT CreateEffectFromFile(IGFXEffect** /*out*/, const char* /*path*/, ID3DXInclude* /*includeHandler*/, uint32_t /*flags*/) override { return E_NOTIMPL; }
    HRESULT CreateTexture(IGFXTexture** /*out*/, uint32_t /*width*/, uint32_t /*height*/, uint32_t /*mipLevels*/, int32_t /*format*/, int32_t /*pool*/) override { return E_NOTIMPL; }
    HRESULT CreateVolumeTexture(IGFXTexture** /*out*/, uint32_t /*width*/, uint32_t /*height*/, uint32_t /*depth*/, uint32_t /*mipLevels*/, int32_t /*format*/, int32_t /*pool*/) override { return E_NOTIMPL; }
    HRESULT CreateCubeTexture(IGFXTexture** /*out*/, uint32_t /*edge*/, uint32_t /*mipLevels*/, int32_t /*format*/, int32_t /*pool*/) override { return E_NOTIMPL; }
    HRESULT CreateTextureFromFile(IGFXTexture** /*out*/, const char* /*fileName*/, uint32_t /*mipLevels*/, int32_t /*pool*/, GFXImageInfo* /*info*/, int32_t /*resourceKind*/) override { return E_NOTIMPL; }
    HRESULT CreateTextureFromResource(IGFXTexture** /*out*/, HMODULE /*module*/, const char* /*resource*/, uint32_t /*mipLevels*/, int32_t /*pool*/, GFXImageInfo* /*info*/, int32_t /*resourceKind*/) override { return E_NOTIMPL; }
    HRESULT CreateTextureFromFileInMemory(IGFXTexture** /*out*/, const void* /*data*/, uint32_t /*size*/, uint32_t /*mipLevels*/, int32_t /*pool*/, GFXImageInfo* /*info*/, int32_t /*resourceKind*/) override { return E_NOTIMPL; }
    HRESULT CreateRenderTarget(IGFXSurface** /*out*/, uint32_t /*width*/, uint32_t /*height*/, int32_t /*format*/, int32_t /*multiSampleType*/, uint32_t /*multiSampleQuality*/, bool /*lockable*/) override { return E_NOTIMPL; }
    HRESULT CreateOffscreenPlainSurface(IGFXSurface** /*out*/, uint32_t /*width*/, uint32_t /*height*/, int32_t /*format*/, int32_t /*pool*/) override { return E_NOTIMPL; }
    HRESULT CreateDepthStencilSurface(IGFXSurface** /*out*/, uint32_t /*width*/, uint32_t /*height*/, int32_t /*format*/, int32_t /*multiSampleType*/, uint32_t /*multiSampleQuality*/, bool /*discard*/) override { return E_NOTIMPL; }
    HRESULT SetDepthStencilSurface(IGFXSurface* /*surface*/) override { return E_NOTIMPL; }
    HRESULT GetDepthStencilSurface(IGFXSurface** /*out*/) override { return E_NOTIMPL; }
    HRESULT LoadSurfaceFromFile(IGFXSurface* /*destination*/, const char* /*fileName*/, GFXImageInfo* /*info*/) override { return E_NOTIMPL; }
    HRESULT LoadSurfaceFromFileInMemory(IGFXSurface* /*destination*/, const void* /*data*/, uint32_t /*size*/, GFXImageInfo* /*info*/) override { return E_NOTIMPL; }
    HRESULT LoadSurfaceFromSurface(IGFXSurface* /*destination*/, const RECT* /*destRect*/, IGFXSurface* /*source*/, const RECT* /*sourceRect*/, uint32_t /*filter*/) override { return E_NOTIMPL; }
    HRESULT SetCursorProperties(IGFXSurface* /*cursor*/, uint32_t /*hotSpotX*/, uint32_t /*hotSpotY*/) override { return E_NOTIMPL; }
    HRESULT SetCursorPosition(int32_t /*x*/, int32_t /*y*/, uint32_t /*flags*/) override { return E_NOTIMPL; }
    BOOL ShowCursor(bool /*show*/) override { return {}; }
    HRESULT StretchRect(IGFXSurface* /*source*/, const RECT* /*sourceRect*/, IGFXSurface* /*destination*/, const RECT* /*destRect*/, uint32_t /*filter*/) override { return E_NOTIMPL; }
    HRESULT FilterTexture(IGFXTexture* /*texture*/, uint32_t /*sourceLevel*/, uint32_t /*filter*/) override { return E_NOTIMPL; }
    HRESULT FillTexture(IGFXTexture* /*texture*/, IGFXMeshBuffer* /*textureShader*/) override { return E_NOTIMPL; }
    HRESULT GetImageInfoFromFile(const char* /*fileName*/, GFXImageInfo* /*info*/) override { return E_NOTIMPL; }
    HRESULT GetImageInfoFromFileInMemory(const void* /*data*/, uint32_t /*size*/, GFXImageInfo* /*info*/) override { return E_NOTIMPL; }
    HRESULT SetRenderTarget(uint32_t /*index*/, IGFXSurface* /*surface*/) override { return E_NOTIMPL; }
    HRESULT GetRenderTarget(uint32_t /*index*/, IGFXSurface** /*out*/) override { return E_NOTIMPL; }
    HRESULT GetBackBuffer(IGFXSurface** /*out*/, uint32_t /*swapChain*/, uint32_t /*backBuffer*/) override { return E_NOTIMPL; }
    HRESULT SaveSurfaceToFile(const char* /*fileName*/, IGFXSurface* /*surface*/, int32_t /*fileFormat*/) override { return E_NOTIMPL; }
    HRESULT SaveTextureToFile(const char* /*fileName*/, IGFXTexture* /*texture*/, int32_t /*fileFormat*/) override { return E_NOTIMPL; }
    HRESULT SetGammaRamp(uint32_t /*swapChain*/, uint32_t /*flags*/, const GFXGammaRamp* /*ramp*/) override { return E_NOTIMPL; }
    HRESULT SetAmbientColor(uint32_t /*color*/) override { return E_NOTIMPL; }
    HRESULT SetPrimitiveTopology(int32_t /*topology*/) override { return E_NOTIMPL; }
    HRESULT SetInputLayout(IGFXInputLayout* /*layout*/) override { return E_NOTIMPL; }
    HRESULT SetVertexBuffer(uint32_t /*stream*/, IGFXBuffer* /*buffer*/, uint32_t /*offset*/, uint32_t /*stride*/) override { return E_NOTIMPL; }
    HRESULT SetIndexBuffer(IGFXBuffer* /*buffer*/) override { return E_NOTIMPL; }
    HRESULT Draw(uint32_t /*vertexCount*/, uint32_t /*startVertex*/) override { return E_NOTIMPL; }
    HRESULT DrawIndexed(int32_t /*baseVertex*/, uint32_t /*startIndex*/, uint32_t /*vertexCount*/, uint32_t /*primitiveCount*/) override { return E_NOTIMPL; }
    HRESULT DrawSubset(IGFXMesh* /*mesh*/, uint32_t /*subset*/) override { return E_NOTIMPL; }
    HRESULT LoadMeshFromX(const char* /*path*/, uint32_t /*options*/, IGFXMeshBuffer** /*adjacency*/, CXFileMaterialList* /*materials*/, IGFXMesh** /*out*/) override { return E_NOTIMPL; }
    HRESULT LoadMeshHierarchyFromX(const char* /*path*/, uint32_t /*options*/, IGFXAllocateHierarchy* /*allocator*/, IGFXTransformFrame** /*root*/, IGFXAnimationController** /*controller*/) override { return E_NOTIMPL; }
    HRESULT CreateMesh(uint32_t /*faces*/, uint32_t /*vertices*/, uint32_t /*options*/, const GFXInputElement* /*elements*/, IGFXMesh** /*out*/) override { return E_NOTIMPL; }
    HRESULT CloneMesh(uint32_t /*options*/, const GFXInputElement* /*elements*/, int32_t /*count*/, IGFXMesh* /*source*/, IGFXMesh** /*out*/) override { return E_NOTIMPL; }
    HRESULT CreateAnimationController(uint32_t /*maxOutputs*/, uint32_t /*maxSets*/, uint32_t /*maxTracks*/, uint32_t /*maxEvents*/, IGFXAnimationController** /*out*/) override { return E_NOTIMPL; }
    HRESULT CreateKeyFramedAnimationSet(const char* /*name*/, double /*ticksPerSecond*/, int32_t /*playback*/, uint32_t /*animations*/, uint32_t /*callbackKeyCount*/, const D3DXKEY_CALLBACK* /*callbackKeys*/, IGFXKeyFramedAnimationSet** /*out*/) override { return E_NOTIMPL; }
    HRESULT CreateSkinInfo(uint32_t /*vertices*/, uint32_t /*bones*/, const GFXInputElement* /*elements*/, IGFXSkinInfo** /*out*/) override { return E_NOTIMPL; }
    HRESULT CreateAllocateHierarchy(IGFXAllocateHierarchy** /*out*/) override { return E_NOTIMPL; }
    HRESULT IntersectMesh(IGFXMesh* /*mesh*/, const D3DXVECTOR3* /*rayPosition*/, const D3DXVECTOR3* /*rayDirection*/, BOOL* /*hit*/, uint32_t* /*faceIndex*/, float* /*u*/, float* /*v*/, float* /*distance*/, IGFXMeshBuffer** /*allHits*/, uint32_t* /*hitCount*/) override { return E_NOTIMPL; }
    HRESULT IntersectMeshSubset(IGFXMesh* /*mesh*/, uint32_t /*subset*/, const D3DXVECTOR3* /*rayPosition*/, const D3DXVECTOR3* /*rayDirection*/, BOOL* /*hit*/, uint32_t* /*faceIndex*/, float* /*u*/, float* /*v*/, float* /*distance*/, IGFXMeshBuffer** /*allHits*/, uint32_t* /*hitCount*/) override { return E_NOTIMPL; }
    HRESULT CreateTextMesh(HDC /*dc*/, const char* /*text*/, float /*deviation*/, float /*extrusion*/, IGFXMesh** /*out*/, IGFXMeshBuffer** /*adjacency*/) override { return E_NOTIMPL; }
    HRESULT SetStreamSourceFreq(uint32_t /*stream*/, uint32_t /*setting*/) override { return E_NOTIMPL; }
    HRESULT GetStreamSourceFreq(uint32_t /*stream*/, uint32_t* /*setting*/) override { return E_NOTIMPL; }
    HRESULT DrawIndexedInstanced(uint32_t /*indicesPerInstance*/, uint32_t /*instances*/, uint32_t /*startIndex*/, int32_t /*baseVertex*/, uint32_t /*startInstance*/) override { return E_NOTIMPL; }
    HRESULT DrawInstanced(uint32_t /*verticesPerInstance*/, uint32_t /*instances*/, uint32_t /*startVertex*/, uint32_t /*startInstance*/) override { return E_NOTIMPL; }
    IRendererSettings* GetSettings() override { return nullptr; }
    IRendererDriver* GetDriver() override { return nullptr; }
    HRESULT EnumerateDevices(GFXConfirmDeviceCallback /*confirm*/) override { return E_NOTIMPL; }
    HRESULT ChooseInitialSettings(bool* /*windowed*/) override { return E_NOTIMPL; }
    bool FindBestFullscreenMode() override { return {}; }
    bool FindBestWindowedMode() override { return {}; }
    GFXCaps GetDeviceCaps() override { return {}; }
    void SetBackBufferCount(uint32_t /*count*/) override {}
    uint32_t GetBackBufferCount() override { return {}; }
    int32_t GetBackBufferFormat() override { return {}; }
    void SetSwapEffect(int32_t /*swapEffect*/) override {}
    int32_t GetSwapEffect() override { return {}; }
    bool IsWindowed() override { return {}; }
    uint32_t GetAdapterOrdinal() override { return {}; }
    int32_t GetDeviceType() override { return {}; }
    void SetDisplayMode(uint32_t /*width*/, uint32_t /*height*/, uint32_t /*refreshRate*/, int32_t /*format*/) override {}
    void GetDisplayMode(GFXDisplayMode* /*out*/) override {}
    void SetDepthStencilFormat(int32_t /*format*/) override {}
    int32_t GetDepthStencilFormat() override { return {}; }
    void SetMultisampleType(int32_t /*type*/) override {}
    void SetMultisampleTypeUnchecked(int32_t /*type*/) override {}
    int32_t GetMultisampleType() override { return {}; }
    void SetMultisampleQuality(uint32_t /*quality*/) override {}
    uint32_t GetMultisampleQuality() override { return {}; }
    void SetVertexProcessing(int32_t /*kind*/) override {}
    int32_t GetVertexProcessing() override { return {}; }
    void SetPresentInterval(uint32_t /*interval*/) override {}
    uint32_t GetPresentInterval() override { return {}; }
    uint32_t GetFullscreenRefreshRate() override { return {}; }
    void SetDeviceClip(bool /*clip*/) override {}
    bool GetDeviceClip() override { return {}; }
    void ClearWindowedResolutions() override {}
    void ClearFullscreenResolutions() override {}
    void SetPreferredResolution(uint32_t /*width*/, uint32_t /*height*/) override {}
    void GetPreferredResolution(uint32_t* /*width*/, uint32_t* /*height*/) override {}
    void SetPreferredAdapterFormat(int32_t /*format*/) override {}
    int32_t GetPreferredAdapterFormat() override { return {}; }
    void SetPreferredDepthStencilFormat(int32_t /*format*/) override {}
    int32_t GetPreferredDepthStencilFormat() override { return {}; }
    void SetPreferredVertexProcessing(int32_t /*kind*/) override {}
    int32_t GetPreferredVertexProcessing() override { return {}; }
    void SetPreferredMultisampleType(int32_t /*type*/) override {}
    void SetPreferredMultisampleTypeUnchecked(int32_t /*type*/) override {}
    int32_t GetPreferredMultisampleType() override { return {}; }
    int32_t GetMaxMultisampleType() override { return {}; }
    void SetPreferredAdapter(uint32_t /*adapter*/) override {}
    uint32_t GetPreferredAdapter() override { return {}; }
    void SetMinimumFullscreenSize(uint32_t /*width*/, uint32_t /*height*/) override {}
    void SetMinimumColorBits(uint32_t /*colorBits*/, uint32_t /*alphaBits*/) override {}
    void SetMinimumDepthBits(uint32_t /*bits*/) override {}
    void SetMinimumStencilBits(uint32_t /*bits*/) override {}
    void SetUsesDepthBuffer(bool /*uses*/) override {}
    void SetUsesMixedVertexProcessing(bool /*uses*/) override {}
    void SetRequiresWindowed(bool /*required*/) override {}
    void SetRequiresFullscreen(bool /*required*/) override {}
    HRESULT EvictManagedResources() override { return E_NOTIMPL; }
    void SetByteFlag(bool /*fullCapsReport*/) override {}
    bool GetByteFlag() override { return {}; }
};

} // namespace bxtest
