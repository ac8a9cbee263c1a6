// A vertex buffer of the resource manager, made again from its stored size and usage.
#pragma once

#include <atomic>

#include "engine/render/CGraphicWrapper.h"

class IGFXBuffer;

// Usage kind 0 (static) keeps its buffer across a device loss; 1 and 2 (dynamic) do not.
class CVertexBufferWrapper : public CGraphicWrapper {
public:
    CVertexBufferWrapper() = default;
    ~CVertexBufferWrapper() override;

    void ResetParameters() override;     // only the counts and the size
    void Unload() override;
    HRESULT Restore() override;
    HRESULT Invalidate() override;
    HRESULT ReleaseObject() override;
    HRESULT Reload() override;           // 0 without work while loaded

    // Releases the old buffer and keeps a reference to the new one (null unloads).
    void SetBuffer(IGFXBuffer* buffer, bool dynamic);
    IGFXBuffer* GetBuffer(bool addRef);

    // Written by the render thread's buffer updates, read by the main thread's draw-tree fill.
    int32_t GetVertexCount() const { return m_vertexCount.load(std::memory_order_acquire); }
    void SetVertexCount(int32_t count) { m_vertexCount.store(count, std::memory_order_release); }
    uint32_t GetByteSize() const { return m_byteSize; }
    void SetByteSize(uint32_t bytes) { m_byteSize = bytes; }
    int32_t GetUsage() const { return m_usage; }
    void SetUsage(int32_t usage) { m_usage = usage; }
    uint32_t GetExtraUsage() const { return m_extraUsage; }
    void SetExtraUsage(uint32_t usage) { m_extraUsage = usage; }
    bool IsDynamic() const { return m_dynamic; }

private:
    IGFXBuffer* m_buffer = nullptr;      // one reference while loaded
    std::atomic<int32_t> m_vertexCount{0};   // the vertices last written
    int32_t m_usage = 0;
    uint32_t m_extraUsage = 0;
    uint32_t m_byteSize = 0;
    bool m_dynamic = false;
};
