// Builds the bytes of a minimal PE file whose only resource is a version block, for the
// file-version tests and the fuzz seed.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace bxtest {

// A PE32 file with one ".rsrc" section holding RT_VERSION / 1 / 0x409 and a VS_VERSIONINFO
// whose fixed file version is a.b.c.d.
inline std::vector<uint8_t> MakeVersionedPe(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    std::vector<uint8_t> pe(0x200 + 0x100, 0);
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&pe[at], &v, 2); };
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&pe[at], &v, 4); };
    pe[0] = 'M';
    pe[1] = 'Z';
    put32(0x3C, 0x40);
    std::memcpy(&pe[0x40], "PE\0\0", 4);
    const size_t coff = 0x44;
    put16(coff + 0, 0x14C);   // i386
    put16(coff + 2, 1);       // one section
    put16(coff + 16, 224);    // optional header size
    const size_t optional = coff + 20;
    put16(optional, 0x10B);
    put32(optional + 92, 16);             // data directories
    put32(optional + 96 + 16, 0x1000);    // resource directory RVA
    put32(optional + 96 + 20, 0x100);
    const size_t section = optional + 224;
    std::memcpy(&pe[section], ".rsrc", 5);
    put32(section + 8, 0x100);     // virtual size
    put32(section + 12, 0x1000);   // virtual address
    put32(section + 16, 0x100);    // raw size
    put32(section + 20, 0x200);    // raw offset
    const size_t base = 0x200;
    // Root: one id entry, RT_VERSION -> subdirectory at 0x18.
    put16(base + 14, 1);
    put32(base + 16, 16);
    put32(base + 20, 0x80000000u | 0x18);
    put16(base + 0x18 + 14, 1);
    put32(base + 0x18 + 16, 1);
    put32(base + 0x18 + 20, 0x80000000u | 0x30);
    put16(base + 0x30 + 14, 1);
    put32(base + 0x30 + 16, 0x409);
    put32(base + 0x30 + 20, 0x48);   // data entry
    put32(base + 0x48, 0x1000 + 0x58);
    put32(base + 0x48 + 4, 92);
    const size_t block = base + 0x58;
    put16(block, 92);
    put16(block + 2, 52);
    static const char16_t kKey[] = u"VS_VERSION_INFO";
    std::memcpy(&pe[block + 6], kKey, sizeof(kKey));
    const size_t fixed = block + 40;
    put32(fixed, 0xFEEF04BDu);
    put32(fixed + 4, 0x10000);
    put32(fixed + 8, (static_cast<uint32_t>(a) << 16) | b);
    put32(fixed + 12, (static_cast<uint32_t>(c) << 16) | d);
    return pe;
}

} // namespace bxtest
