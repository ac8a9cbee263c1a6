// The family name of a TrueType or OpenType file, read with every offset checked.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/render/CFontManager.h"

namespace {

// Finds the family name in a font file by walking its table directory to the name table and that
// table's records. The path version loads the file into memory and passes it to the buffer
// version, which does the parsing. Numbers are big-endian and read through two helpers that refuse
// to go past a given end and then leave the output untouched, so callers start their variables at
// 0.
bool Read16(const unsigned char* d, size_t size, size_t at, uint32_t* out)
{
    // Testing the position first keeps size - at from wrapping round; writing at + 2 > size could
    // overflow for a huge position.
    if (at > size || size - at < 2) return false;
    *out = (uint32_t{d[at]} << 8) | d[at + 1];
    return true;
}

bool Read32(const unsigned char* d, size_t size, size_t at, uint32_t* out)
{
    if (at > size || size - at < 4) return false;
    *out = (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) | d[at + 3];
    return true;
}

} // namespace

// True means the header was accepted, not that a name was found: a file without a usable name
// gives true and an empty string. Versions other than 1.0 return false.
bool ReadTrueTypeFamilyName(const unsigned char* d, size_t size, std::string* name)
{
    if (name) name->clear();
    uint32_t major = 0, minor = 0, tables = 0;
    if (!d || !Read16(d, size, 0, &major) || !Read16(d, size, 2, &minor) || !Read16(d, size, 4, &tables)) return false;
    if (size < 12 || major != 1 || minor != 0) return false;
    for (uint32_t t = 0; t < tables; ++t) {
        // The directory follows a 12-byte header in records of 16 bytes, so table 2 starts at 12 +
        // 32 = 44. The tag comes first, the table's offset at +8 and its length at +12.
        const size_t record = 12 + size_t{t} * 16;
        if (record + 16 > size) break;
        if (std::tolower(d[record]) != 'n' || std::tolower(d[record + 1]) != 'a' || std::tolower(d[record + 2]) != 'm' ||
            std::tolower(d[record + 3]) != 'e')
            continue;
        uint32_t offset = 0, length = 0;
        Read32(d, size, record + 8, &offset);
        Read32(d, size, record + 12, &length);
        if (offset > size || size - offset < 6) break;
        // The table may not reach past the file; names are read inside what is there.
        const size_t tableEnd = (size - offset < length) ? size : offset + size_t{length};
        uint32_t count = 0, storage = 0;
        // If the table is too short for these fields, count stays 0 and the loop below does not
        // run.
        Read16(d, tableEnd, offset + 2, &count);
        Read16(d, tableEnd, offset + 4, &storage);
        for (uint32_t i = 0; i < count; ++i) {
            // Name records are 12 bytes each after the table's 6-byte header: record 2 is at
            // offset + 30. Name id, byte length and string offset sit at +6, +8 and +10.
            const size_t at = offset + 6 + size_t{i} * 12;
            uint32_t id = 0, bytes = 0, where = 0;
            if (!Read16(d, tableEnd, at + 6, &id) || !Read16(d, tableEnd, at + 8, &bytes) ||
                !Read16(d, tableEnd, at + 10, &where))
                break;
            // Name id 1 is the font family.
            if (id != 1) continue;
            const size_t from = offset + size_t{storage} + where;
            if (from >= tableEnd) continue;
            // At most 51 bytes, which leaves the last of the 52 zeroed bytes as the terminator.
            const size_t take = std::min<size_t>({bytes, 51, tableEnd - from});
            char buffer[52] = {};
            std::memcpy(buffer, d + from, take);
            // A first byte of zero means an empty string or two-byte text: "Arial" in UTF-16
            // starts 00 41. Such a record is passed over in favour of a later single-byte one.
            if (buffer[0] != 0) {
                if (name) *name = buffer;
                break;
            }
        }
        // The search ends with the first name table, whether or not it gave a name.
        break;
    }
    return true;
}

bool ReadTrueTypeFamilyName(const char* path, std::string* name)
{
    if (name) name->clear();
    if (!path) return false;
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::vector<unsigned char> data;
    unsigned char chunk[65536];
    size_t n;
    // Font files are a few megabytes; a name table beyond 64 MB is not looked for.
    while (data.size() < (size_t{64} << 20) && (n = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
        data.insert(data.end(), chunk, chunk + n);
    std::fclose(f);
    // An empty file arrives here with size 0 and is refused by the header reads.
    return ReadTrueTypeFamilyName(data.data(), data.size(), name);
}
