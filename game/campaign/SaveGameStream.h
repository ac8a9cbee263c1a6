// Saved-game byte streams: little-endian fixed-width values and length-prefixed texts, written to
// a standard stream and read back from a whole file held in memory with every count bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <streambuf>
#include <string>

// ---- the stream primitives of the saved-game records ----------------------------------------
// Writers return true while the stream is good. Readers give 0 (an empty text) when the read
// fails and leave the stream's fail state set, so a caller checks the stream once at the end.
bool SaveWriteUInt32(std::ostream& out, uint32_t value);
bool SaveWriteUInt16(std::ostream& out, uint16_t value);
bool SaveWriteUInt8(std::ostream& out, uint8_t value);
bool SaveWriteFloat(std::ostream& out, float value);
bool SaveWriteText(std::ostream& out, const char* text);
uint32_t SaveReadUInt32(std::istream& in);
uint16_t SaveReadUInt16(std::istream& in);
uint8_t SaveReadUInt8(std::istream& in);
float ReadSaveFloat(std::istream& in);
// A uint32 byte count and that many bytes; a count beyond the bytes the stream still holds (or
// beyond maxBytes) fails without reading or allocating.
bool SaveReadBlock(std::istream& in, std::string& destination, uint32_t maxBytes = 1u << 26);

// ---- writing --------------------------------------------------------------------------------
// Values are gathered in a buffer and handed to the stream in large writes; Stream() hands the
// buffer over first, for records that write to the stream themselves.
class SaveWriter {
public:
    explicit SaveWriter(std::ostream& out) : m_out(out) {}
    ~SaveWriter() { Flush(); }
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;
    void U8(uint32_t v) { m_buffer.push_back(static_cast<char>(v & 0xFF)); Spill(); }
    void U16(uint32_t v);
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v);
    void Text(const std::string& text);
    void Bytes(const void* data, size_t size);
    // Hands the buffer to the stream; true while the stream is good.
    bool Flush();
    bool Good() { return Flush(); }
    std::ostream& Stream();

private:
    void Spill()
    {
        if (m_buffer.size() >= kSpillBytes) Flush();
    }
    static constexpr size_t kSpillBytes = 64 * 1024;
    std::ostream& m_out;
    std::string m_buffer;
};

// ---- reading --------------------------------------------------------------------------------
// Reads a byte range that stays alive while the reader is used. The first failure (a read past
// the end, a count beyond its limit or beyond the bytes left) sticks: later reads give zeros and
// the caller rejects the whole file. Each reader carries the version of the file it reads.
class SaveReader {
public:
    SaveReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32();
    // A uint32 length and the characters; fails when longer than maxLength or the bytes left.
    std::string Text(uint32_t maxLength = 1u << 20);
    bool Bytes(void* out, size_t size);
    // A uint32 count of entries of at least minEntryBytes each: fails when above maxCount or
    // when the entries could not fit in the bytes left.
    uint32_t Count(uint32_t maxCount, size_t minEntryBytes);
    bool Skip(size_t size);

    bool Failed() const { return m_failed; }
    void Fail() { m_failed = true; }
    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_failed ? 0 : m_size - m_pos; }
    bool AtEnd() const { return m_pos >= m_size; }
    const uint8_t* Data() const { return m_data; }
    // Moves to an absolute position (a record read through a standard stream reports how far
    // it went).
    bool Seek(size_t position);

    uint32_t GetVersion() const { return m_version; }
    void SetVersion(uint32_t version) { m_version = version; }
    // The campaign map the file names, for records that keep values per map (home states).
    const std::string& GetMapName() const { return m_mapName; }
    void SetMapName(std::string mapName) { m_mapName = std::move(mapName); }

private:
    bool Take(size_t size);

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
    uint32_t m_version = 0;
    std::string m_mapName;
};

// A read-only, seekable stream buffer over bytes in memory, for records whose readers take a
// standard stream (ReadStreamString measures what is left through seeking).
class MemoryStreamBuf : public std::streambuf {
public:
    MemoryStreamBuf(const uint8_t* data, size_t size);

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
};

// The file's header: the 16 characters "SAVEGAMEVERSION " and a uint32 version.
constexpr const char kSaveGameHeader[] = "SAVEGAMEVERSION ";
constexpr size_t kSaveGameHeaderSize = 16;
constexpr uint32_t kSaveGameVersion = 3;
