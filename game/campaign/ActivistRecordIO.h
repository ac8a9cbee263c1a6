// Little-endian field readers and writers of the activists' saved records: 32-bit values, floats
// (their IEEE bytes), truth bytes (1 is true) and length-prefixed names. A failed read gives 0.
#pragma once

#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

namespace activistio {

inline void WriteU32(std::ostream& out, uint32_t v)
{
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    out.write(b, 4);
}
inline void WriteI32(std::ostream& out, int32_t v) { WriteU32(out, static_cast<uint32_t>(v)); }
inline void WriteFloat(std::ostream& out, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    WriteU32(out, bits);
}
inline void WriteBool(std::ostream& out, bool v) { out.put(v ? 1 : 0); }

inline uint32_t ReadU32(std::istream& in)
{
    unsigned char b[4] = {0, 0, 0, 0};
    if (!in.read(reinterpret_cast<char*>(b), 4)) return 0;
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}
inline int32_t ReadI32(std::istream& in) { return static_cast<int32_t>(ReadU32(in)); }
inline float ReadFloat(std::istream& in)
{
    const uint32_t bits = ReadU32(in);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}
inline bool ReadBool(std::istream& in)
{
    char c = 0;
    if (!in.get(c)) return false;
    return c == 1;
}

}  // namespace activistio
