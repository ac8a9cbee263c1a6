// Little-endian values and length-prefixed texts on standard streams, bounded by the data.
#include "engine/foundation/StreamFunctions.h"

#include <istream>
#include <ostream>
#include <string>

namespace {
bool StreamOk(const std::ios& s) { return !s.fail() && !s.bad(); }

void PutLittleEndian(unsigned char* out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t GetLittleEndian(const unsigned char* in, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(in[i]) << (8 * i);
    return v;
}

// Bytes left in the stream, or -1 when the stream cannot tell (not seekable).
long long BytesRemaining(std::istream& in)
{
    std::streambuf* buf = in.rdbuf();
    if (!buf) return -1;
    const std::streampos here = buf->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == std::streampos(-1)) return -1;
    const std::streampos end = buf->pubseekoff(0, std::ios::end, std::ios::in);
    buf->pubseekpos(here, std::ios::in);
    if (end == std::streampos(-1) || end < here) return -1;
    return static_cast<long long>(end - here);
}
}  // namespace

bool WriteStreamUInt32(std::ostream& out, const void* value)
{
    unsigned char bytes[4];
    PutLittleEndian(bytes, *static_cast<const uint32_t*>(value), 4);
    out.write(reinterpret_cast<const char*>(bytes), 4);
    return StreamOk(out);
}

bool ReadStreamUInt32(std::istream& in, void* value)
{
    unsigned char bytes[4] = {};
    in.read(reinterpret_cast<char*>(bytes), 4);
    if (!StreamOk(in)) return false;
    *static_cast<uint32_t*>(value) = GetLittleEndian(bytes, 4);
    return true;
}

bool WriteStreamUInt16(std::ostream& out, const void* value)
{
    unsigned char bytes[2];
    PutLittleEndian(bytes, *static_cast<const uint16_t*>(value), 2);
    out.write(reinterpret_cast<const char*>(bytes), 2);
    return StreamOk(out);
}

bool ReadStreamUInt16(std::istream& in, void* value)
{
    unsigned char bytes[2] = {};
    in.read(reinterpret_cast<char*>(bytes), 2);
    if (!StreamOk(in)) return false;
    *static_cast<uint16_t*>(value) = static_cast<uint16_t>(GetLittleEndian(bytes, 2));
    return true;
}

bool WriteStreamString(std::ostream& out, const std::string& text)
{
    if (text.size() > 0xFFFFFFFFu) {
        out.setstate(std::ios::failbit);
        return false;
    }
    const uint32_t length = static_cast<uint32_t>(text.size());
    if (!WriteStreamUInt32(out, &length)) return false;
    if (length) out.write(text.data(), static_cast<std::streamsize>(length));
    return StreamOk(out);
}

bool ReadStreamString(std::istream& in, std::string& text)
{
    uint32_t length = 0;
    if (!ReadStreamUInt32(in, &length)) return false;
    // A length from the data is believed only as far as the stream can back it: a hostile or
    // damaged count fails here instead of asking for gigabytes.
    const long long remaining = BytesRemaining(in);
    if ((remaining >= 0 && length > static_cast<unsigned long long>(remaining)) ||
        (remaining < 0 && length > kMaxStreamStringLength)) {
        in.setstate(std::ios::failbit);
        return false;
    }
    std::string buffer;
    // Read in slices so that a stream that cannot tell its size still never over-allocates.
    constexpr uint32_t kSlice = 64 * 1024;
    uint32_t done = 0;
    while (done < length) {
        const uint32_t step = (length - done < kSlice) ? length - done : kSlice;
        buffer.resize(done + step);
        in.read(&buffer[done], step);
        if (!StreamOk(in)) return false;
        done += step;
    }
    // The text runs up to its first zero byte, as a C string would.
    const size_t zero = buffer.find('\0');
    if (zero != std::string::npos) buffer.resize(zero);
    text = std::move(buffer);
    return true;
}
