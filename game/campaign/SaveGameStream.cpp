// Saved-game byte streams: little-endian values, bounded counts and texts, memory streams.
#include "game/campaign/SaveGameStream.h"

#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>

namespace {

// Converts saved-game values between memory and little-endian bytes, along two routes. The free
// functions go through Put and Get straight to a standard stream and report trouble through its
// fail state. SaveWriter gathers bytes in a string that Flush passes on, while SaveReader walks a
// byte range already in memory: its reads ask Take whether the bytes are there before m_pos moves,
// and m_failed stays set after the first refusal. MemoryStreamBuf lays a standard stream over such
// a byte range, and its seeking lets Left measure the rest for SaveReadBlock.
void Put(std::ostream& out, uint32_t v, int bytes)
{
    char b[4];
    for (int i = 0; i < bytes; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    out.write(b, bytes);
}

// Builds the value from the lowest byte up: the bytes 2C 01 give 0x2C + (1 << 8) = 300. A short
// read returns 0 instead of a half-filled value, and only the stream's fail state tells that from
// a stored 0.
uint32_t Get(std::istream& in, int bytes)
{
    unsigned char b[4] = {};
    in.read(reinterpret_cast<char*>(b), bytes);
    if (!in) return 0;
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(b[i]) << (8 * i);
    return v;
}

uint32_t FloatBits(float f)
{
    uint32_t v;
    // Copying the bits keeps the float exact, and memcpy avoids the aliasing trouble of a pointer
    // cast.
    std::memcpy(&v, &f, 4);
    return v;
}

float BitsFloat(uint32_t v)
{
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// Bytes left in a seekable stream, -1 when it cannot tell.
long long Left(std::istream& in)
{
    std::streambuf* buf = in.rdbuf();
    if (!buf) return -1;
    const auto here = buf->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == std::streampos(-1)) return -1;
    const auto end = buf->pubseekoff(0, std::ios::end, std::ios::in);
    // Measuring has moved the read position to the end, so it must go back before the caller reads
    // on, whichever result follows.
    buf->pubseekpos(here, std::ios::in);
    if (end == std::streampos(-1) || end < here) return -1;
    return static_cast<long long>(end - here);
}

}  // namespace

bool SaveWriteUInt32(std::ostream& out, uint32_t value) { Put(out, value, 4); return static_cast<bool>(out); }
bool SaveWriteUInt16(std::ostream& out, uint16_t value) { Put(out, value, 2); return static_cast<bool>(out); }
bool SaveWriteUInt8(std::ostream& out, uint8_t value) { Put(out, value, 1); return static_cast<bool>(out); }
bool SaveWriteFloat(std::ostream& out, float value) { return SaveWriteUInt32(out, FloatBits(value)); }

bool SaveWriteText(std::ostream& out, const char* text)
{
    // A null text is stored like an empty one: a length of 0 and no characters.
    const size_t n = text ? std::strlen(text) : 0;
    Put(out, static_cast<uint32_t>(n), 4);
    if (n) out.write(text, static_cast<std::streamsize>(n));
    return static_cast<bool>(out);
}

uint32_t SaveReadUInt32(std::istream& in) { return Get(in, 4); }
uint16_t SaveReadUInt16(std::istream& in) { return static_cast<uint16_t>(Get(in, 2)); }
uint8_t SaveReadUInt8(std::istream& in) { return static_cast<uint8_t>(Get(in, 1)); }
float ReadSaveFloat(std::istream& in)
{
    const uint32_t bits = Get(in, 4);
    if (!in) return 0.0f;
    const float value = BitsFloat(bits);
    if (std::isfinite(value)) return value;
    in.setstate(std::ios::failbit);   // no saved value is NaN or infinite
    return 0.0f;
}

bool SaveReadBlock(std::istream& in, std::string& destination, uint32_t maxBytes)
{
    destination.clear();
    const uint32_t n = Get(in, 4);
    if (!in) return false;
    const long long left = Left(in);
    // When the stream cannot seek, left is -1 and maxBytes is the only bound before the resize.
    if (n > maxBytes || (left >= 0 && n > static_cast<unsigned long long>(left))) {
        in.setstate(std::ios::failbit);
        return false;
    }
    destination.resize(n);
    if (n) in.read(destination.data(), n);
    if (!in) {
        destination.clear();
        return false;
    }
    return true;
}

// ---- SaveWriter -----------------------------------------------------------------------------

void SaveWriter::U16(uint32_t v)
{
    m_buffer.push_back(static_cast<char>(v & 0xFF));
    m_buffer.push_back(static_cast<char>((v >> 8) & 0xFF));
    Spill();
}

void SaveWriter::U32(uint32_t v)
{
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    m_buffer.append(b, 4);
    Spill();
}

void SaveWriter::F32(float v) { U32(FloatBits(v)); }

void SaveWriter::Text(const std::string& text)
{
    // The length prefix has 32 bits and could not hold a larger size, so the stream is failed and
    // nothing of the text is buffered.
    if (text.size() > 0xFFFFFFFFu) {
        m_out.setstate(std::ios::failbit);
        return;
    }
    U32(static_cast<uint32_t>(text.size()));
    m_buffer.append(text);
    Spill();
}

// Stores no length, so whoever reads the bytes back must know the size from the record's layout.
void SaveWriter::Bytes(const void* data, size_t size)
{
    m_buffer.append(static_cast<const char*>(data), size);
    Spill();
}

bool SaveWriter::Flush()
{
    if (!m_buffer.empty()) {
        m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
        // The buffer is emptied even when the write failed; the stream's own state keeps the
        // failure for later calls to report.
        m_buffer.clear();
    }
    return static_cast<bool>(m_out);
}

std::ostream& SaveWriter::Stream()
{
    // Bytes written directly to the stream would otherwise land ahead of values still waiting in
    // the buffer.
    Flush();
    return m_out;
}

// ---- SaveReader -----------------------------------------------------------------------------

bool SaveReader::Take(size_t size)
{
    if (m_failed) return false;
    // m_pos never exceeds m_size, so this subtraction cannot wrap, whereas m_pos + size could
    // overflow. Take itself moves nothing; the caller advances m_pos.
    if (size > m_size - m_pos) {
        m_failed = true;
        return false;
    }
    return true;
}

uint8_t SaveReader::U8()
{
    if (!Take(1)) return 0;
    return m_data[m_pos++];
}

uint16_t SaveReader::U16()
{
    if (!Take(2)) return 0;
    const uint16_t v = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    m_pos += 2;
    return v;
}

uint32_t SaveReader::U32()
{
    if (!Take(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(m_data[m_pos + i]) << (8 * i);
    m_pos += 4;
    return v;
}

float SaveReader::F32()
{
    const float value = BitsFloat(U32());
    if (std::isfinite(value)) return value;
    m_failed = true;   // no saved value is NaN or infinite
    return 0.0f;
}

std::string SaveReader::Text(uint32_t maxLength)
{
    const uint32_t n = U32();
    if (m_failed) return {};
    if (n > maxLength || !Take(n)) {
        m_failed = true;
        return {};
    }
    std::string text(reinterpret_cast<const char*>(m_data + m_pos), n);
    // The position advances by the stored length, before the cut at a zero byte, so the next value
    // is found: a length of 8 holding four letters and four zeros moves 8 but returns 4
    // characters.
    m_pos += n;
    // A text ends at its first zero byte, as the C string it was written from did.
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return text;
}

bool SaveReader::Bytes(void* out, size_t size)
{
    if (!Take(size)) {
        // The output is zeroed on failure, so the caller is not left with uninitialised memory.
        if (size) std::memset(out, 0, size);
        return false;
    }
    if (size) std::memcpy(out, m_data + m_pos, size);
    m_pos += size;
    return true;
}

uint32_t SaveReader::Count(uint32_t maxCount, size_t minEntryBytes)
{
    const uint32_t n = U32();
    if (m_failed) return 0;
    // Dividing the bytes left avoids an overflow in n * minEntryBytes. With 1000 bytes left and
    // entries of at least 64, 15 passes and 16 fails. A returned 0 can also be a genuine empty
    // list, so Failed() has to tell them apart.
    if (n > maxCount || (minEntryBytes && n > (m_size - m_pos) / minEntryBytes)) {
        m_failed = true;
        return 0;
    }
    return n;
}

bool SaveReader::Skip(size_t size)
{
    if (!Take(size)) return false;
    m_pos += size;
    return true;
}

// Cannot revive a failed reader. The position just past the last byte is allowed, since a record
// may end exactly there.
bool SaveReader::Seek(size_t position)
{
    if (m_failed) return false;
    if (position > m_size) {
        m_failed = true;
        return false;
    }
    m_pos = position;
    return true;
}

// ---- MemoryStreamBuf ------------------------------------------------------------------------

MemoryStreamBuf::MemoryStreamBuf(const uint8_t* data, size_t size)
{
    // setg takes non-const pointers, but no put area is set, so the bytes are only read. They are
    // not copied and must outlive the buffer.
    char* begin = const_cast<char*>(reinterpret_cast<const char*>(data));
    setg(begin, begin, begin + size);
}

MemoryStreamBuf::pos_type MemoryStreamBuf::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which)
{
    if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
    off_type base = 0;
    if (dir == std::ios_base::cur) base = gptr() - eback();
    else if (dir == std::ios_base::end) base = egptr() - eback();
    const off_type target = base + off;
    // Offset 0 up to the full size is valid; anything outside returns -1 and leaves the read
    // position where it was.
    if (target < 0 || target > egptr() - eback()) return pos_type(off_type(-1));
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

MemoryStreamBuf::pos_type MemoryStreamBuf::seekpos(pos_type pos, std::ios_base::openmode which)
{
    // Going through seekoff gives absolute seeks the same range check.
    return seekoff(off_type(pos), std::ios_base::beg, which);
}
