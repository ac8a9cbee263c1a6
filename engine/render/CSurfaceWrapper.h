// Surface wrappers of the resource manager: plain (file, blank or the back buffer), render
// targets and depth-stencil surfaces. The two subclasses only add their creation parameters.
#pragma once

#include "engine/render/CGraphicWrapper.h"

class IGFXSurface;

// Dropped on device loss and made again on reset, whatever the pool.
class CSurfaceWrapper : public CGraphicWrapper {
public:
    CSurfaceWrapper() = default;
    ~CSurfaceWrapper() override;

    void Unload() override;              // also format 21 and no back buffer
    HRESULT Restore() override { return Reload(); }
    HRESULT Invalidate() override { return ReleaseObject(); }
    HRESULT ReleaseObject() override;
    HRESULT Reload() override;

    IGFXSurface* GetSurface(bool addRef);
    // Keeps a reference to the surface (null unloads).
    void SetSurface(IGFXSurface* surface);
    void SetSize(int32_t width, int32_t height) { SetWidthHeight(width, height); }

    int32_t GetFormat() const { return m_format; }
    void SetFormat(int32_t format) { m_format = format; }
    int32_t GetPool() const { return m_pool; }
    void SetPool(int32_t pool) { m_pool = pool; }
    int32_t IsFromFile() const { return m_fromFile; }
    void SetFromFile(int32_t fromFile) { m_fromFile = fromFile; }
    int32_t IsBackBuffer() const { return m_backBuffer; }
    void SetBackBuffer(int32_t backBuffer) { m_backBuffer = backBuffer; }

protected:
    IGFXSurface* m_surface = nullptr;    // one reference while loaded
    int32_t m_format = 21;
    int32_t m_pool = 0;
    int32_t m_fromFile = 0;
    int32_t m_backBuffer = 0;
};

class CRenderTargetSurfaceWrapper : public CSurfaceWrapper {
public:
    HRESULT Reload() override;           // a new, never lockable target

    int32_t GetMultiSampleType() const { return m_multiSampleType; }
    uint32_t GetMultiSampleQuality() const { return m_multiSampleQuality; }
    void SetMultiSample(int32_t type, uint32_t quality) { m_multiSampleType = type; m_multiSampleQuality = quality; }

private:
    int32_t m_multiSampleType = 0;
    uint32_t m_multiSampleQuality = 0;
};

class CDepthStencilSurfaceWrapper : public CSurfaceWrapper {
public:
    HRESULT Reload() override;

    // Set when the wrapper holds the device's own depth-stencil surface.
    int32_t IsDeviceSurface() const { return m_deviceSurface; }
    void SetDeviceSurface(int32_t on) { m_deviceSurface = on; }
    int32_t GetMultiSampleType() const { return m_multiSampleType; }
    uint32_t GetMultiSampleQuality() const { return m_multiSampleQuality; }
    void SetMultiSample(int32_t type, uint32_t quality) { m_multiSampleType = type; m_multiSampleQuality = quality; }
    int32_t GetDiscard() const { return m_discard; }
    void SetDiscard(int32_t discard) { m_discard = discard; }

private:
    int32_t m_multiSampleType = 0;
    uint32_t m_multiSampleQuality = 0;
    int32_t m_discard = 0;
    int32_t m_deviceSurface = 0;
};
