// A stream of bits for building and reading messages: integers big-endian, written at the
// current bit position (whole bytes while the stream is byte-aligned), single bits packed from
// the most significant bit of each byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace RakNet {

struct SystemAddress;
struct RakNetGUID;

class BitStream {
public:
    BitStream();                                        // empty, owns its buffer
    explicit BitStream(size_t initialBytes);            // empty, room for initialBytes
    // Reads over 'data' (length bytes). With copy false the caller's bytes are read in place and
    // must outlive the stream; a write to such a stream first copies them.
    BitStream(const unsigned char* data, size_t length, bool copy);
    BitStream(const BitStream& other);                  // a deep, owning copy
    BitStream& operator=(const BitStream& other);
    BitStream(BitStream&& other) noexcept;
    BitStream& operator=(BitStream&& other) noexcept;
    ~BitStream();

    // Empties the stream (keeps an owned buffer for reuse); read and write positions go to 0.
    void Reset();

    // Writing. Integers are big-endian; bool is one bit.
    void WriteBit(bool value);
    void Write(bool value) { WriteBit(value); }
    void Write(uint8_t value);
    void Write(int8_t value) { Write(static_cast<uint8_t>(value)); }
    void Write(char value) { Write(static_cast<uint8_t>(value)); }
    void Write(uint16_t value);
    void Write(int16_t value) { Write(static_cast<uint16_t>(value)); }
    void Write(uint32_t value);
    void Write(int32_t value) { Write(static_cast<uint32_t>(value)); }
    void Write(uint64_t value);
    void Write(int64_t value) { Write(static_cast<uint64_t>(value)); }
    // Raw bytes at the current bit position.
    void Write(const char* data, size_t bytes);
    void Write(const unsigned char* data, size_t bytes) { Write(reinterpret_cast<const char*>(data), bytes); }
    // The IPv4 address with every bit inverted, in network order, then the 16-bit port.
    void Write(const SystemAddress& address);
    // The four 32-bit words.
    void Write(const RakNetGUID& guid);
    // Every unread bit of 'other' (its read position is not moved).
    void Write(const BitStream& other);
    // Text: a 16-bit byte count, alignment to the next byte, then the bytes without terminator.
    // Texts longer than 65535 bytes are cut at 65535.
    void WriteString(const char* text, size_t length);
    void WriteString(const std::string& text) { WriteString(text.data(), text.size()); }
    // Writes 'count' bits of 'data', taken from the most significant bit of data[0] onwards.
    void WriteBits(const unsigned char* data, size_t count);
    void AlignWriteToByteBoundary();

    // Reading. Every read checks the bits left first: a read past the end returns false and
    // changes neither the output nor the read position.
    bool ReadBit(bool& value);
    bool Read(bool& value) { return ReadBit(value); }
    bool Read(uint8_t& value);
    bool Read(int8_t& value);
    bool Read(char& value);
    bool Read(uint16_t& value);
    bool Read(int16_t& value);
    bool Read(uint32_t& value);
    bool Read(int32_t& value);
    bool Read(uint64_t& value);
    bool Read(int64_t& value);
    bool Read(char* out, size_t bytes);
    bool Read(unsigned char* out, size_t bytes) { return Read(reinterpret_cast<char*>(out), bytes); }
    bool Read(SystemAddress& address);
    bool Read(RakNetGUID& guid);
    bool ReadString(std::string& text);
    bool ReadBits(unsigned char* out, size_t count);
    bool IgnoreBits(size_t count);
    bool IgnoreBytes(size_t count) { return count <= SIZE_MAX / 8 && IgnoreBits(count * 8); }
    // Moves the read position to the next byte boundary (false, unchanged, past the end).
    bool AlignReadToByteBoundary();

    // Positions and sizes.
    size_t GetNumberOfBitsUsed() const { return m_bitsUsed; }
    size_t GetNumberOfBytesUsed() const { return (m_bitsUsed + 7) / 8; }
    size_t GetReadOffset() const { return m_readOffset; }                 // in bits
    bool SetReadOffset(size_t bits);                                      // false past the end
    void ResetReadPointer() { m_readOffset = 0; }
    size_t GetNumberOfUnreadBits() const { return m_bitsUsed - m_readOffset; }
    // Sets the number of bits used (shrinking only; false for a larger value).
    bool SetNumberOfBitsUsed(size_t bits);
    const unsigned char* GetData() const { return m_data; }
    // Writable bytes; a stream reading borrowed bytes copies them first.
    unsigned char* GetWritableData();

private:
    void Reserve(size_t bitsToAdd);
    void WriteAlignedBytes(const unsigned char* data, size_t bytes);
    void ClearTail();
    template <typename T> void WriteInteger(T value);
    template <typename T> bool ReadInteger(T& value);

    unsigned char* m_data = nullptr;    // the bytes; owned unless m_borrowed
    size_t m_capacity = 0;              // bytes allocated (0 when borrowed)
    size_t m_bitsUsed = 0;
    size_t m_readOffset = 0;            // bits
    bool m_borrowed = false;
};

} // namespace RakNet
