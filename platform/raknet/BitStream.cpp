// The bit stream: growth, bit-level copies and the checked readers.
#include "platform/raknet/BitStream.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "platform/raknet/RakNetTypes.h"

namespace RakNet {

namespace {

// Copies 'count' bits from src (starting at bit srcBit) to dst (starting at bit dstBit), most
// significant bit first. The destination's other bits are kept.
void CopyBits(unsigned char* dst, size_t dstBit, const unsigned char* src, size_t srcBit, size_t count)
{
    // When both positions start on a byte boundary, the whole bytes go through memcpy and at most
    // 7 bits are left for the loop. With any other offsets the loop does all the work.
    if ((dstBit & 7) == 0 && (srcBit & 7) == 0) {
        std::memcpy(dst + dstBit / 8, src + srcBit / 8, count / 8);
        const size_t done = count & ~size_t(7);
        dstBit += done;
        srcBit += done;
        count -= done;
    }
    while (count > 0) {
        const unsigned srcOff = srcBit & 7;
        const unsigned dstOff = dstBit & 7;
        // Take as many bits as fit in both the current source and destination byte.
        unsigned take = 8 - (srcOff > dstOff ? srcOff : dstOff);
        if (take > count) take = static_cast<unsigned>(count);
        // The mask selects the top 'take' bits, since the source bits are first shifted up to the
        // top of the byte and then down to dstOff. Copying 0xAB from bit 0 to bit 3 takes 5 bits
        // first: mask 0xF8, bits 0xA8, stored as 0x15. The next round takes the last 3 bits, 011,
        // to the top of the following byte.
        const unsigned char mask = static_cast<unsigned char>(((1u << take) - 1) << (8 - take));
        const unsigned char bits = static_cast<unsigned char>((src[srcBit / 8] << srcOff) & mask);
        unsigned char& out = dst[dstBit / 8];
        out = static_cast<unsigned char>((out & ~(mask >> dstOff)) | (bits >> dstOff));
        srcBit += take;
        dstBit += take;
        count -= take;
    }
}

} // namespace

BitStream::BitStream() = default;

// Only the capacity is set: the stream still holds 0 bits, so reads fail until something is
// written.
BitStream::BitStream(size_t initialBytes)
{
    if (initialBytes > 0) {
        m_data = static_cast<unsigned char*>(std::malloc(initialBytes));
        if (!m_data) throw std::bad_alloc();
        m_capacity = initialBytes;
    }
}

BitStream::BitStream(const unsigned char* data, size_t length, bool copy)
{
    // A null pointer or a zero length gives an empty stream that owns its buffer, even when copy
    // is false.
    if (length == 0 || !data) return;
    // Lengths are kept in bits, so the byte count is capped to keep length * 8 from wrapping.
    if (length > SIZE_MAX / 8) length = SIZE_MAX / 8;
    if (copy) {
        m_data = static_cast<unsigned char*>(std::malloc(length));
        if (!m_data) throw std::bad_alloc();
        std::memcpy(m_data, data, length);
        m_capacity = length;
    } else {
        // The const is cast away only for storage. Writers call Reserve before they touch m_data,
        // and Reserve replaces borrowed bytes with an owned copy.
        m_data = const_cast<unsigned char*>(data);
        m_borrowed = true;
    }
    m_bitsUsed = length * 8;
}

BitStream::BitStream(const BitStream& other)
    : BitStream(other.m_data, other.GetNumberOfBytesUsed(), true)
{
    // The delegated constructor counts whole bytes, so the exact bit count has to be put back: 13
    // bits are copied as 2 bytes, which would otherwise count as 16 bits.
    m_bitsUsed = other.m_bitsUsed;
    m_readOffset = other.m_readOffset;
}

BitStream& BitStream::operator=(const BitStream& other)
{
    if (this != &other) {
        // The copy is made before anything here is released, so a failed allocation throws and
        // leaves this stream as it was.
        BitStream copy(other);
        *this = std::move(copy);
    }
    return *this;
}

BitStream::BitStream(BitStream&& other) noexcept
    : m_data(other.m_data), m_capacity(other.m_capacity), m_bitsUsed(other.m_bitsUsed),
      m_readOffset(other.m_readOffset), m_borrowed(other.m_borrowed)
{
    // The source gives up the buffer and becomes an empty owning stream; otherwise both
    // destructors would free the same memory.
    other.m_data = nullptr;
    other.m_capacity = other.m_bitsUsed = other.m_readOffset = 0;
    other.m_borrowed = false;
}

BitStream& BitStream::operator=(BitStream&& other) noexcept
{
    if (this != &other) {
        if (!m_borrowed) std::free(m_data);
        m_data = other.m_data;
        m_capacity = other.m_capacity;
        m_bitsUsed = other.m_bitsUsed;
        m_readOffset = other.m_readOffset;
        m_borrowed = other.m_borrowed;
        other.m_data = nullptr;
        other.m_capacity = other.m_bitsUsed = other.m_readOffset = 0;
        other.m_borrowed = false;
    }
    return *this;
}

BitStream::~BitStream()
{
    if (!m_borrowed) std::free(m_data);
}

void BitStream::Reset()
{
    // Borrowed bytes belong to the caller, so they are let go rather than kept for reuse. The next
    // write then allocates a new buffer.
    if (m_borrowed) {
        m_data = nullptr;
        m_borrowed = false;
    }
    m_bitsUsed = 0;
    m_readOffset = 0;
}

// Makes room for bitsToAdd more bits and leaves the stream owning its buffer; m_bitsUsed does not
// change, so callers advance it after writing. Growing may move the buffer, so pointers from
// GetData or GetWritableData do not outlive a write.
void BitStream::Reserve(size_t bitsToAdd)
{
    const size_t neededBits = m_bitsUsed + bitsToAdd;
    if (neededBits < m_bitsUsed) throw std::bad_alloc();
    const size_t neededBytes = (neededBits + 7) / 8;
    // A borrowed buffer never returns early here, whatever its size, because the caller's bytes
    // must not be written to.
    if (!m_borrowed && neededBytes <= m_capacity) return;
    // Capacity starts at 64 bytes and doubles, so a need of 200 bytes gives 256. If doubling would
    // wrap, the exact need is used and the loop ends.
    size_t capacity = m_capacity < 64 ? 64 : m_capacity;
    while (capacity < neededBytes) capacity = capacity * 2 > capacity ? capacity * 2 : neededBytes;
    unsigned char* grown;
    if (m_borrowed) {
        grown = static_cast<unsigned char*>(std::malloc(capacity));
        if (!grown) throw std::bad_alloc();
        if (m_data) std::memcpy(grown, m_data, GetNumberOfBytesUsed());
        m_borrowed = false;
    } else {
        // The result is held apart from m_data because a failed realloc leaves the old block
        // allocated, and the stream must still own it when the exception leaves. With m_data null
        // this is a plain allocation.
        grown = static_cast<unsigned char*>(std::realloc(m_data, capacity));
        if (!grown) throw std::bad_alloc();
    }
    m_data = grown;
    m_capacity = capacity;
}

unsigned char* BitStream::GetWritableData()
{
    // Adding 0 bits is enough to make Reserve replace the borrowed bytes with a copy.
    if (m_borrowed) Reserve(0);
    return m_data;
}

void BitStream::WriteBit(bool value)
{
    Reserve(1);
    const size_t byte = m_bitsUsed / 8;
    const unsigned bit = m_bitsUsed & 7;
    // Bits after the last one written are always 0, so that equal messages have equal bytes.
    const unsigned char kept = static_cast<unsigned char>(m_data[byte] & (0xFF00u >> bit));
    // At bit 3 the kept mask is 0xE0 and the new bit is 0x10. At bit 0 nothing is kept, so the
    // unset content of a newly allocated byte does not matter.
    m_data[byte] = static_cast<unsigned char>(kept | (value ? 0x80u >> bit : 0u));
    ++m_bitsUsed;
}

// Despite the name, the write position may be anywhere in a byte: an aligned one uses memcpy, any
// other goes through CopyBits.
void BitStream::WriteAlignedBytes(const unsigned char* data, size_t bytes)
{
    if (bytes == 0) return;
    if (bytes > SIZE_MAX / 8) throw std::bad_alloc();
    Reserve(bytes * 8);
    if ((m_bitsUsed & 7) == 0) std::memcpy(m_data + m_bitsUsed / 8, data, bytes);
    else CopyBits(m_data, m_bitsUsed, data, 0, bytes * 8);
    m_bitsUsed += bytes * 8;
    // CopyBits keeps the destination bits it does not cover, so leftovers in the last byte are
    // cleared here.
    ClearTail();
}

template <typename T> void BitStream::WriteInteger(T value)
{
    unsigned char bytes[sizeof(T)];
    // Shifts pick the bytes from the most significant down, so the result does not depend on the
    // machine's byte order: 0x01020304 is written as 01 02 03 04.
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * (sizeof(T) - 1 - i)));
    WriteAlignedBytes(bytes, sizeof(T));
}

void BitStream::Write(uint8_t value) { WriteAlignedBytes(&value, 1); }
void BitStream::Write(uint16_t value) { WriteInteger(value); }
void BitStream::Write(uint32_t value) { WriteInteger(value); }
void BitStream::Write(uint64_t value) { WriteInteger(value); }

void BitStream::Write(const char* data, size_t bytes)
{
    if (data) WriteAlignedBytes(reinterpret_cast<const unsigned char*>(data), bytes);
}

void BitStream::Write(const SystemAddress& address)
{
    // The address travels inverted and in network order: binaryAddress holds network order, so
    // its bytes in memory are already in wire order.
    unsigned char bytes[4];
    const uint32_t inverted = ~address.binaryAddress;
    std::memcpy(bytes, &inverted, 4);
    WriteAlignedBytes(bytes, 4);
    Write(address.port);
}

void BitStream::Write(const RakNetGUID& guid)
{
    for (uint32_t word : guid.g) Write(word);
}

void BitStream::Write(const BitStream& other)
{
    const size_t count = other.GetNumberOfUnreadBits();
    if (count == 0) return;
    Reserve(count);
    // other.m_data is read after Reserve, so appending a stream to itself copies from the buffer
    // in its new place.
    CopyBits(m_data, m_bitsUsed, other.m_data, other.m_readOffset, count);
    m_bitsUsed += count;
    ClearTail();
}

void BitStream::WriteString(const char* text, size_t length)
{
    // The length becomes 0 along with a null text, so the count written matches the bytes that
    // follow.
    if (!text) length = 0;
    if (length > 0xFFFF) length = 0xFFFF;
    Write(static_cast<uint16_t>(length));
    AlignWriteToByteBoundary();
    Write(text, length);
}

void BitStream::WriteBits(const unsigned char* data, size_t count)
{
    if (count == 0 || !data) return;
    Reserve(count);
    CopyBits(m_data, m_bitsUsed, data, 0, count);
    m_bitsUsed += count;
    ClearTail();
}

void BitStream::ClearTail()
{
    // With 13 bits used the mask is 0xF8, which keeps the top 5 bits of the second byte. Callers
    // reserve first, so this does not write into borrowed bytes.
    if (m_bitsUsed & 7) m_data[m_bitsUsed / 8] &= static_cast<unsigned char>(0xFF00u >> (m_bitsUsed & 7));
}

void BitStream::AlignWriteToByteBoundary()
{
    // At bit 19 the padding is 5, up to bit 24; the outer & 7 turns 8 into 0 for an aligned
    // position. Alignment counts from the start of this stream, so the reader must have the same
    // bit offset as the writer.
    const unsigned pad = (8 - (m_bitsUsed & 7)) & 7;
    if (pad == 0) return;
    Reserve(pad);
    // The padding becomes part of the message, so it must be zero even where SetNumberOfBitsUsed
    // has left old bits behind the end.
    ClearTail();
    m_bitsUsed += pad;
}

bool BitStream::ReadBit(bool& value)
{
    if (GetNumberOfUnreadBits() < 1) return false;
    value = (m_data[m_readOffset / 8] & (0x80u >> (m_readOffset & 7))) != 0;
    ++m_readOffset;
    return true;
}

bool BitStream::ReadBits(unsigned char* out, size_t count)
{
    if (count == 0) return true;
    if (!out || GetNumberOfUnreadBits() < count) return false;
    // A partial last byte is filled from its most significant bit; its other bits become 0.
    if (count & 7) out[count / 8] = 0;
    CopyBits(out, 0, m_data, m_readOffset, count);
    m_readOffset += count;
    return true;
}

template <typename T> bool BitStream::ReadInteger(T& value)
{
    unsigned char bytes[sizeof(T)];
    // The bytes go to a local array first, so a failed read leaves value untouched.
    if (!ReadBits(bytes, sizeof(T) * 8)) return false;
    T result = 0;
    for (size_t i = 0; i < sizeof(T); ++i) result = static_cast<T>((result << 8) | bytes[i]);
    value = result;
    return true;
}

bool BitStream::Read(uint8_t& value) { return ReadInteger(value); }
bool BitStream::Read(uint16_t& value) { return ReadInteger(value); }
bool BitStream::Read(uint32_t& value) { return ReadInteger(value); }
bool BitStream::Read(uint64_t& value) { return ReadInteger(value); }

bool BitStream::Read(int8_t& value)
{
    uint8_t v;
    if (!Read(v)) return false;
    value = static_cast<int8_t>(v);
    return true;
}

bool BitStream::Read(char& value)
{
    uint8_t v;
    if (!Read(v)) return false;
    value = static_cast<char>(v);
    return true;
}

bool BitStream::Read(int16_t& value)
{
    uint16_t v;
    if (!Read(v)) return false;
    value = static_cast<int16_t>(v);
    return true;
}

bool BitStream::Read(int32_t& value)
{
    uint32_t v;
    if (!Read(v)) return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool BitStream::Read(int64_t& value)
{
    uint64_t v;
    if (!Read(v)) return false;
    value = static_cast<int64_t>(v);
    return true;
}

bool BitStream::Read(char* out, size_t bytes)
{
    if (bytes == 0) return true;
    // The first test keeps bytes * 8 from wrapping to a small number that would pass the second.
    if (bytes > SIZE_MAX / 8 || GetNumberOfUnreadBits() < bytes * 8) return false;
    return ReadBits(reinterpret_cast<unsigned char*>(out), bytes * 8);
}

bool BitStream::Read(SystemAddress& address)
{
    // 32 address bits and 16 port bits are checked together, so a short stream cannot consume the
    // address and then fail on the port.
    if (GetNumberOfUnreadBits() < 48) return false;
    uint32_t inverted;
    unsigned char bytes[4];
    uint16_t port = 0;
    if (!ReadBits(bytes, 32) || !Read(port)) return false;
    std::memcpy(&inverted, bytes, 4);
    address.binaryAddress = ~inverted;
    address.port = port;
    return true;
}

bool BitStream::Read(RakNetGUID& guid)
{
    // All four words are checked up front, for the same reason: a partial read would move the read
    // position.
    if (GetNumberOfUnreadBits() < 128) return false;
    RakNetGUID read;
    for (uint32_t& word : read.g)
        if (!Read(word)) return false;
    guid = read;
    return true;
}

bool BitStream::ReadString(std::string& text)
{
    // The length may be read before the alignment or the size check fails, so the start is
    // remembered and restored.
    const size_t start = m_readOffset;
    uint16_t length;
    if (!Read(length) || !AlignReadToByteBoundary() || GetNumberOfUnreadBits() < size_t(length) * 8) {
        m_readOffset = start;
        return false;
    }
    // After the alignment the text begins on a whole byte and can be copied straight from the
    // buffer. A length of 0 gives an empty string and succeeds.
    text.assign(reinterpret_cast<const char*>(m_data + m_readOffset / 8), length);
    m_readOffset += size_t(length) * 8;
    return true;
}

bool BitStream::IgnoreBits(size_t count)
{
    if (GetNumberOfUnreadBits() < count) return false;
    m_readOffset += count;
    return true;
}

bool BitStream::AlignReadToByteBoundary()
{
    // Bit 17 rounds up to 24, which fails if only 19 bits are used; an aligned position stays
    // where it is.
    const size_t aligned = (m_readOffset + 7) & ~size_t(7);
    if (aligned > m_bitsUsed) return false;
    m_readOffset = aligned;
    return true;
}

bool BitStream::SetReadOffset(size_t bits)
{
    if (bits > m_bitsUsed) return false;
    m_readOffset = bits;
    return true;
}

bool BitStream::SetNumberOfBitsUsed(size_t bits)
{
    if (bits > m_bitsUsed) return false;
    m_bitsUsed = bits;
    // The read position must not pass the end, or the subtraction in GetNumberOfUnreadBits would
    // wrap to a huge count and the read checks would pass.
    if (m_readOffset > bits) m_readOffset = bits;
    return true;
}

} // namespace RakNet
