// An index buffer of the resource manager (16- or 32-bit indices), made again from its stored
// parameters.
#pragma once

#include "engine/render/CGraphicWrapper.h"

class IGFXBuffer;

// Usage kind 0 (static) keeps its buffer across a device loss; 1 and 2 (dynamic) do not.
class CIndexBufferWrapper : public CGraphicWrapper {
public:
    CIndexBufferWrapper() = default;
    ~CIndexBufferWrapper() override;

    void ResetParameters() override;     // only the index count and the capacity
    void Unload() override;
    HRESULT Restore() override;
    HRESULT Invalidate() override;
    HRESULT ReleaseObject() override;
    HRESULT Reload() override;           // 0 without work while loaded

    void SetBuffer(IGFXBuffer* buffer, bool dynamic);
    IGFXBuffer* GetBuffer(bool addRef);

    int32_t GetIndexCount() const { return m_indexCount; }
    void SetIndexCount(int32_t count) { m_indexCount = count; }
    uint32_t GetByteSize() const { return m_byteSize; }
    void SetByteSize(uint32_t bytes) { m_byteSize = bytes; }
    int32_t GetUsage() const { return m_usage; }
    void SetUsage(int32_t usage) { m_usage = usage; }
    bool Is32Bit() const { return m_index32; }
    void Set32Bit(bool on) { m_index32 = on; }
    uint32_t GetExtraUsage() const { return m_extraUsage; }
    void SetExtraUsage(uint32_t usage) { m_extraUsage = usage; }
    bool IsDynamic() const { return m_dynamic; }

private:
    IGFXBuffer* m_buffer = nullptr;      // one reference while loaded
    int32_t m_indexCount = 0;            // the indices last written
    uint32_t m_byteSize = 0;
    int32_t m_usage = 0;
    bool m_index32 = false;
    uint32_t m_extraUsage = 0;
    bool m_dynamic = false;
};
