// Growable byte buffer from a memory pool; reads never run past its end.
#include "engine/foundation/MemBuffer.h"

#include "engine/foundation/DebugLog.h"

#include <cstring>
#include <vector>

namespace {
// Keeps a byte block taken from a MemManager pool and one cursor shared by writing and reading.
// Appends go through EnsureSpace, which calls Grow when room is short or the block is foreign,
// then copy at the cursor and move it on. Reads consume bytes from the cursor up to the capacity,
// so written content can be read back only after the cursor is moved back. A failure leaves its
// number in m_lastError, which a later success does not clear.
constexpr unsigned long kGrowLine = 3;   // call-site line of the buffer's own allocations
}  // namespace

MemBuffer::MemBuffer(uint32_t initialSize, uint32_t growthStep, MemManager* pool)
    : m_pool(pool), m_initialSize(initialSize ? initialSize : 1), m_growthStep(growthStep ? growthStep : 1)
{
    if (!m_pool) {
        m_pool = new MemManager("MemBufferInternal");
        m_ownsPool = true;
    }
    Grow(m_initialSize);
}

MemBuffer::~MemBuffer()
{
    if (m_data && !(m_flags & kFlagForeignData)) {
        void* p = m_data;
        m_pool->Free(&p);
    }
    m_data = nullptr;
    m_capacity = 0;
    m_cursor = 0;
    m_bytesRead = 0;
    // A private pool goes last, because freeing the block above still needs it.
    if (m_ownsPool) delete m_pool;
}

HRESULT MemBuffer::Grow(uint32_t extra)
{
    if (!m_pool) return E_FAIL;
    // Compared by subtraction, since m_capacity + extra could wrap round in 32 bits.
    if (extra > 0xFFFFFFFFu - m_capacity) {
        m_lastError = kMemErrorAllocation;
        return E_FAIL;
    }
    const uint32_t capacity = m_capacity + extra;
    void* block = nullptr;
    if (FAILED(m_pool->Allocate(&block, capacity, __FILE__, kGrowLine))) {
        m_lastError = kMemErrorAllocation;
        return E_FAIL;
    }
    if (m_data) {
        // Only the bytes below the cursor are carried over; whatever lies above it is not kept in
        // the new block.
        const uint32_t keep = m_cursor < m_capacity ? m_cursor : m_capacity;
        if (keep) std::memcpy(block, m_data, keep);
        if (!(m_flags & kFlagForeignData)) {
            void* old = m_data;
            m_pool->Free(&old);
        }
    }
    m_data = static_cast<unsigned char*>(block);
    m_capacity = capacity;
    m_flags &= ~kFlagForeignData;
    return S_OK;
}

HRESULT MemBuffer::EnsureSpace(uint32_t n)
{
    if (n > 0xFFFFFFFFu - m_cursor) {
        m_lastError = kMemErrorAllocation;
        return E_FAIL;
    }
    const uint32_t need = m_cursor + n;
    // Data that is not ours is never written: the first write takes a copy.
    if (need <= m_capacity && !(m_flags & kFlagForeignData)) return S_OK;
    // Counted in 64 bits so that adding steps cannot wrap below need. With capacity 16, step 32
    // and need 50 it runs 16, 48, 80, and Grow is asked for 64 more.
    uint64_t c = m_capacity;
    while (c < need) c = (c == 0) ? m_initialSize : c + m_growthStep;
    // The steps can overshoot 32 bits although need itself fits; the exact need is taken then.
    if (c > 0xFFFFFFFFu) c = need;
    const uint32_t extra = static_cast<uint32_t>(c) - m_capacity;
    // Extra is 0 when foreign data already has the room; Grow(0) then moves to an own block of the
    // same capacity.
    if (extra == 0) return Grow(0);
    return Grow(extra);
}

uint32_t MemBuffer::AddBytes(const void* src, uint32_t n)
{
    if (n == 0) return m_cursor;
    if (FAILED(EnsureSpace(n))) return 0;
    const uint32_t offset = m_cursor;
    if (src) std::memcpy(m_data + offset, src, n);
    m_cursor += n;
    return offset;
}

bool MemBuffer::AddString(const std::string& s)
{
    // Leaves room for the four length bytes, so 4 + length cannot wrap.
    if (s.size() > 0xFFFFFFFFu - 4) {
        m_lastError = kMemErrorAllocation;
        return false;
    }
    const uint32_t length = static_cast<uint32_t>(s.size());
    // Space for the length and the characters is secured in one step, so neither append below can
    // fail and leave a length without its text.
    if (FAILED(EnsureSpace(4 + length))) return false;
    const unsigned char bytes[4] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                                    static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
    AddBytes(bytes, 4);
    if (length) AddBytes(s.data(), length);
    return true;
}

void* MemBuffer::GetBytes(void* dst, uint32_t n)
{
    if (n == 0) return nullptr;
    if (m_cursor < m_capacity && m_data) {
        // Counts the bytes asked for, even when the read then fails, and stays at the maximum
        // instead of wrapping.
        const uint32_t total = m_bytesRead + n;
        m_bytesRead = total < m_bytesRead ? 0xFFFFFFFFu : total;
        // n <= capacity - cursor: the sum cannot wrap round and pass a check it should fail.
        if (n <= m_capacity - m_cursor) {
            unsigned char* at = m_data + m_cursor;
            m_cursor += n;
            if (dst) std::memcpy(dst, at, n);
            return at;
        }
        DebugMessage("Overran end of MemBuffer.");
        m_lastError = kMemErrorOverrun;
        // The cursor stays at the end, so the next read fails without a second message.
        m_cursor = m_capacity;
    } else {
        m_lastError = kMemErrorOverrun;
    }
    if (dst) std::memset(dst, 0, n);
    return nullptr;
}

bool MemBuffer::GetString(std::string& s)
{
    unsigned char bytes[4];
    if (!GetBytes(bytes, 4)) {
        s.clear();
        return false;
    }
    const uint32_t length = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                            (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    if (length > kLongStringWarning)
        EchoDebugMessage("WARNING: MemBuffer::GetString is allocating a string size larger than 1024 characters.  "
                         "Requested size: %ld   If this is happening while the game is loaded, you may need a new "
                         "Vendrak.exe file.",
                         static_cast<long>(length));
    if (length == 0) {
        s.clear();
        return true;
    }
    // The length comes from the data: never believe more than the bytes that are there.
    const unsigned char* text = static_cast<const unsigned char*>(GetBytes(nullptr, length));
    if (!text) {
        s.clear();
        return false;
    }
    // The text ends at the first zero byte, though the cursor has passed the full length: length 5
    // holding a, b, 0, c, d gives "ab".
    const void* zero = std::memchr(text, 0, length);
    const size_t used = zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - text) : length;
    s.assign(reinterpret_cast<const char*>(text), used);
    return true;
}

void MemBuffer::GetData(void** data, uint32_t* size) const
{
    if (data) *data = m_data;
    if (size) *size = m_cursor;
}

void MemBuffer::Detach()
{
    // The pool still lists the block, so whoever took it over has to free it through that pool.
    m_data = nullptr;
    m_capacity = 0;
    m_cursor = 0;
    m_bytesRead = 0;
    m_flags &= ~kFlagForeignData;
}

void MemBuffer::AttachForReading(const void* data, uint32_t size)
{
    if (m_data && !(m_flags & kFlagForeignData)) {
        void* p = m_data;
        m_pool->Free(&p);
    }
    m_data = static_cast<unsigned char*>(const_cast<void*>(data));
    // Null data counts as capacity 0, so reads fail before touching it.
    m_capacity = data ? size : 0;
    m_cursor = 0;
    m_bytesRead = 0;
    // Keeps Grow and the destructor from freeing the caller's bytes, and makes the first write
    // move to an own block.
    m_flags |= kFlagForeignData;
}

void MemBuffer::SetCursor(uint32_t cursor)
{
    m_cursor = cursor < m_capacity ? cursor : m_capacity;
}
