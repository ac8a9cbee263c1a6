// Growable byte buffer from a memory pool, with one cursor for appending and reading.
#pragma once

#include "engine/foundation/MemManager.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>

// Written: append from cursor 0 upward (bytes 0..cursor-1 are the content). Read: the content
// fills the whole capacity and reads consume it from the cursor upward. Reads never run past
// the capacity: a failed read zero-fills its output and leaves last error 1202.
class MemBuffer {
public:
    // Longer texts are still read (bounded by the bytes left) but logged as unusual.
    static constexpr uint32_t kLongStringWarning = 1024;

    // initialSize and growthStep are raised to at least 1. Without a pool the buffer creates a
    // private pool "MemBufferInternal" and deletes it with the buffer.
    MemBuffer(uint32_t initialSize, uint32_t growthStep, MemManager* pool = nullptr);
    ~MemBuffer();

    HRESULT Grow(uint32_t extra);
    // Grows so that n more bytes fit after the cursor.
    HRESULT EnsureSpace(uint32_t n);
    // Appends n bytes (null src reserves them without copying); returns the offset of the new
    // bytes, the cursor for n 0, and 0 when growing failed.
    uint32_t AddBytes(const void* src, uint32_t n);
    // The length as a little-endian uint32, then the characters. False when growing failed.
    bool AddString(const std::string& s);
    // Reads n bytes at the cursor into dst (may be null); the bytes' address in the buffer, or
    // null on failure (dst zero-filled).
    void* GetBytes(void* dst, uint32_t n);
    // Reads a text in the form AddString writes; false when the data ran out (s cleared).
    bool GetString(std::string& s);
    // The data pointer and the cursor (the written size).
    void GetData(void** data, uint32_t* size) const;
    // Forgets the data block without freeing it (the caller has taken it over).
    void Detach();

    // Makes the buffer read size bytes at data, which stay the caller's (never freed here).
    void AttachForReading(const void* data, uint32_t size);
    // Moves the cursor (to read back what was written, say); clamped to the capacity.
    void SetCursor(uint32_t cursor);
    void Rewind() { SetCursor(0); }

    uint32_t GetCursor() const { return m_cursor; }
    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetBytesRead() const { return m_bytesRead; }
    uint32_t GetRemaining() const { return m_cursor < m_capacity ? m_capacity - m_cursor : 0; }
    unsigned char* GetDataPointer() const { return m_data; }
    WORD GetLastError() const { return m_lastError; }
    void ClearLastError() { m_lastError = 0; }
    MemManager* GetPool() const { return m_pool; }

    MemBuffer(const MemBuffer&) = delete;
    MemBuffer& operator=(const MemBuffer&) = delete;

private:
    static constexpr uint32_t kFlagForeignData = 1;

    MemManager* m_pool;
    bool m_ownsPool = false;
    unsigned char* m_data = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_cursor = 0;
    uint32_t m_initialSize;
    uint32_t m_growthStep;
    uint32_t m_bytesRead = 0;
    WORD m_lastError = 0;
    uint32_t m_flags = 0;
};
