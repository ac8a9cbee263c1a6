// File version information from the version resource of PE files.
#include "platform/win32/FileVersion.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/Errors.h"
#include "platform/win32/PathResolver.h"

namespace {
// Reads version data straight from the bytes of a PE file, without loading it as a module.
// LoadVersionResource reads the file into memory, and FindVersionResource walks headers, section
// table and three directory levels to the version block. GetFileVersionInfoSizeA and
// GetFileVersionInfoA each repeat that whole walk, keeping nothing in between. The caller then
// owns the copied block, and VerQueryValueA only returns a pointer into it.
constexpr size_t kMaxFile = 256u << 20;   // larger files are not program files we read
}

namespace bx::win32 {

namespace {

constexpr uint32_t kVersionType = 16;   // RT_VERSION

// Little-endian read that fails instead of leaving the buffer. Testing at against size first keeps
// the subtraction from wrapping: with size 10 and at 9 one byte is left, so it returns false.
bool Read16(const uint8_t* bytes, size_t size, size_t at, uint16_t& out)
{
    if (at > size || size - at < 2) return false;
    out = static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
    return true;
}

bool Read32(const uint8_t* bytes, size_t size, size_t at, uint32_t& out)
{
    if (at > size || size - at < 4) return false;
    // Each byte is widened to unsigned before shifting, because a high byte shifted by 24 as an
    // int would reach the sign bit.
    out = static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
          (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
    return true;
}

// One row of the section table: where a section lies in the loaded image and where its bytes lie
// in the file.
struct Section {
    uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

// The file offset of an address of the loaded image, through the section table.
bool ToOffset(const std::vector<Section>& sections, uint32_t rva, size_t& offset)
{
    for (const Section& s : sections) {
        // Either size can be the larger one: raw data is padded to the file alignment, and the
        // image may reserve memory that has no bytes in the file.
        const uint32_t extent = std::max(s.virtualSize, s.rawSize);
        if (rva >= s.virtualAddress && rva - s.virtualAddress < extent) {
            const uint32_t delta = rva - s.virtualAddress;
            // The address lies in the part that exists only in memory, so there is no file offset
            // for it.
            if (delta >= s.rawSize) return false;
            // With virtualAddress 0x3000 and rawOffset 0x1200, address 0x3010 becomes offset
            // 0x1210. The result is not compared with the file size; the callers' bounded reads do
            // that.
            offset = static_cast<size_t>(s.rawOffset) + delta;
            return true;
        }
    }
    return false;
}

// The first entry of a resource directory (by id when wanted is not 0): the entry's target
// (offset relative to the resource section) and whether it names a subdirectory.
bool DirectoryEntry(const uint8_t* bytes, size_t size, size_t base, size_t directory, uint32_t wanted,
                    uint32_t& target, bool& isDirectory)
{
    uint16_t named = 0, ids = 0;
    if (!Read16(bytes, size, directory + 12, named) || !Read16(bytes, size, directory + 14, ids)) return false;
    const uint32_t count = static_cast<uint32_t>(named) + ids;
    for (uint32_t i = 0; i < count; ++i) {
        // Entries of 8 bytes follow the 16-byte directory header, so entry 2 starts at directory +
        // 32.
        const size_t entry = directory + 16 + static_cast<size_t>(i) * 8;
        uint32_t name = 0, value = 0;
        if (!Read32(bytes, size, entry, name) || !Read32(bytes, size, entry + 4, value)) return false;
        // A set high bit marks an entry named by a string, which can never match a numeric id.
        // With wanted 0 the first entry is taken, whichever kind it is.
        if (wanted != 0 && ((name & 0x80000000u) || name != wanted)) continue;
        isDirectory = (value & 0x80000000u) != 0;
        target = value & 0x7FFFFFFFu;
        (void)base;
        return true;
    }
    return false;
}

} // namespace

// Writes offset and length only on success. The error starts as a bad format and changes to a
// missing resource once the headers are recognised, so each early return reports the right stage.
bool FindVersionResource(const uint8_t* bytes, size_t size, size_t* offset, size_t* length, DWORD* error)
{
    *error = ERROR_BAD_EXE_FORMAT;
    uint32_t peOffset = 0, signature = 0;
    // The size test comes first because bytes may be null for an empty file. The 64-byte DOS
    // header holds the PE header's offset at 0x3C, and the signature is "PE" and two zero bytes.
    if (size < 64 || bytes[0] != 'M' || bytes[1] != 'Z' || !Read32(bytes, size, 0x3C, peOffset) ||
        !Read32(bytes, size, peOffset, signature) || signature != 0x00004550u)
        return false;
    const size_t coff = static_cast<size_t>(peOffset) + 4;
    // Relative to the 20-byte COFF header, the section count is at 2 and the optional header's
    // size at 16. The magic at 20 is already the optional header's first field.
    uint16_t sectionCount = 0, optionalSize = 0, magic = 0;
    if (!Read16(bytes, size, coff + 2, sectionCount) || !Read16(bytes, size, coff + 16, optionalSize) ||
        !Read16(bytes, size, coff + 20, magic))
        return false;
    const size_t optional = coff + 20;
    size_t directories = 0;
    uint32_t directoryCount = 0;
    // 0x10B is the 32-bit layout and 0x20B the 64-bit one, whose wider fields push the directories
    // from 96 to 112. The directory count sits in the 4 bytes just before them.
    if (magic == 0x10B) directories = optional + 96;
    else if (magic == 0x20B) directories = optional + 112;
    else return false;
    if (!Read32(bytes, size, directories - 4, directoryCount)) return false;
    *error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    // Resources are the third directory, so three entries of 8 bytes must exist and lie within the
    // optional header. For the 32-bit layout that takes at least 120 bytes.
    if (directoryCount < 3 || directories + 3 * 8 > optional + optionalSize) return false;
    uint32_t resourceRva = 0, resourceSize = 0;
    if (!Read32(bytes, size, directories + 16, resourceRva) || !Read32(bytes, size, directories + 20, resourceSize) ||
        resourceRva == 0)
        return false;

    std::vector<Section> sections;
    // The table follows the optional header at its stated size, not at a fixed one; each row is 40
    // bytes.
    const size_t table = optional + optionalSize;
    for (uint16_t i = 0; i < sectionCount; ++i) {
        const size_t at = table + static_cast<size_t>(i) * 40;
        Section s{};
        if (!Read32(bytes, size, at + 8, s.virtualSize) || !Read32(bytes, size, at + 12, s.virtualAddress) ||
            !Read32(bytes, size, at + 16, s.rawSize) || !Read32(bytes, size, at + 20, s.rawOffset)) {
            *error = ERROR_BAD_EXE_FORMAT;
            return false;
        }
        sections.push_back(s);
    }
    size_t base = 0;
    if (!ToOffset(sections, resourceRva, base)) return false;

    // Type RT_VERSION, then its first name, then its first language.
    uint32_t target = 0;
    bool isDirectory = false;
    // Directory offsets count from the start of the resource section, so each level adds base
    // again. The first two levels must lead to a subdirectory and the third to a data entry.
    if (!DirectoryEntry(bytes, size, base, base, kVersionType, target, isDirectory) || !isDirectory) return false;
    // target is both input and output here: base + target is computed before the call, so
    // overwriting it inside is harmless.
    if (!DirectoryEntry(bytes, size, base, base + target, 0, target, isDirectory) || !isDirectory) return false;
    if (!DirectoryEntry(bytes, size, base, base + target, 0, target, isDirectory) || isDirectory) return false;
    uint32_t dataRva = 0, dataSize = 0;
    // Unlike the directory offsets, the data entry holds an image address, which has to go through
    // the section table again.
    if (!Read32(bytes, size, base + target, dataRva) || !Read32(bytes, size, base + target + 4, dataSize)) return false;
    size_t dataOffset = 0;
    // The offset is checked before the subtraction so that it cannot wrap, and the whole block
    // must lie in the file. An empty block counts as missing.
    if (!ToOffset(sections, dataRva, dataOffset) || dataOffset > size || size - dataOffset < dataSize ||
        dataSize == 0)
        return false;
    *offset = dataOffset;
    *length = dataSize;
    *error = 0;
    return true;
}

} // namespace bx::win32

namespace {

// The file's version resource bytes; false with the thread's error set.
bool LoadVersionResource(LPCSTR file, std::vector<uint8_t>& out)
{
    std::string path;
    if (!file || !bx::path::ResolveExisting(file, path)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(4096);
    char chunk[65536];
    // The last, shorter read sets the stream's fail state but still delivers bytes, which gcount
    // reveals. A 100000-byte file gives 65536, then 34464, then 0, which ends the loop.
    while (in.read(chunk, sizeof(chunk)) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        // Checked after each chunk, so memory use stops at most one chunk past the limit instead
        // of growing with the file.
        if (bytes.size() > kMaxFile) {
            SetLastError(ERROR_BAD_EXE_FORMAT);
            return false;
        }
    }
    size_t offset = 0, length = 0;
    DWORD error = 0;
    if (!bx::win32::FindVersionResource(bytes.data(), bytes.size(), &offset, &length, &error)) {
        SetLastError(error);
        return false;
    }
    // The block's own length must lie within the resource: VerQueryValue trusts it.
    if (length < 6 || static_cast<size_t>(bytes[offset] | (bytes[offset + 1] << 8)) > length) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    // Only the resource is copied out; the image of the whole file is freed on return.
    out.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
               bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
    return true;
}

} // namespace

UINT GetSystemDirectoryA(LPSTR buffer, UINT size)
{
    static const char kFolder[] = "/usr/lib";
    const UINT length = static_cast<UINT>(sizeof(kFolder) - 1);
    // "/usr/lib" has 8 characters, so a buffer of 9 is filled and returns 8. A smaller or null one
    // returns 9, the size needed with the terminator.
    if (!buffer || size <= length) return length + 1;
    std::memcpy(buffer, kFolder, sizeof(kFolder));
    return length;
}

DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle)
{
    if (handle) *handle = 0;
    std::vector<uint8_t> resource;
    // A return of 0 is the failure sign, with the error already set by LoadVersionResource; a
    // resource found is never empty.
    if (!LoadVersionResource(file, resource)) return 0;
    return static_cast<DWORD>(resource.size());
}

BOOL GetFileVersionInfoA(LPCSTR file, DWORD, DWORD size, LPVOID data)
{
    if (!data || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<uint8_t> resource;
    if (!LoadVersionResource(file, resource)) return FALSE;
    // A smaller buffer gets a cut-off block and the call still succeeds. VerQueryValueA relies on
    // the length stored in the block, so pass at least the size GetFileVersionInfoSizeA returned.
    std::memcpy(data, resource.data(), std::min<size_t>(size, resource.size()));
    return TRUE;
}

// Answers only the root query "\", which yields the fixed information. The returned pointer leads
// into the caller's block and lasts only as long as that does. Failure returns FALSE without
// setting the last error.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* value, LPUINT length)
{
    if (!block || !subBlock || !value || !length || std::strcmp(subBlock, "\\") != 0) return FALSE;
    // VS_VERSIONINFO: length, value length, type, the key "VS_VERSION_INFO" in UTF-16, padding
    // to 32 bits, then the fixed information.
    const auto* bytes = static_cast<const uint8_t*>(block);
    uint16_t total = 0, valueLength = 0;
    std::memcpy(&total, bytes, 2);
    std::memcpy(&valueLength, bytes + 2, 2);
    static const char16_t kKey[] = u"VS_VERSION_INFO";
    const size_t keyBytes = sizeof(kKey);
    // The key is 15 characters and a terminator, 32 bytes in UTF-16. The terminator is compared
    // too, so a longer key with the same start does not match.
    if (total < 6 + keyBytes || std::memcmp(bytes + 6, kKey, keyBytes) != 0) return FALSE;
    // Rounds up to a multiple of 4: 6 + 32 is 38, so the fixed information starts at 40.
    const size_t at = (6 + keyBytes + 3) & ~size_t{3};
    if (valueLength < sizeof(VS_FIXEDFILEINFO) || at + sizeof(VS_FIXEDFILEINFO) > total) return FALSE;
    uint32_t signature = 0;
    std::memcpy(&signature, bytes + at, 4);
    if (signature != 0xFEEF04BDu) return FALSE;
    *value = const_cast<uint8_t*>(bytes + at);
    *length = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}
