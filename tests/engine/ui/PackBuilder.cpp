// Test helpers: ZIP archives written through minizip, and small pictures to put in them.
#include "PackBuilder.h"

#include <cstdint>

#include <minizip/zip.h>

namespace bxtest {

// Writes the archive through one zip handle and builds BMP bytes by hand, so tests need no picture
// files. The first failed step clears ok, and the later member steps are then skipped. The fixed
// date, 1 January 2020, keeps the clock out of the output.
bool WritePack(const std::filesystem::path& path, const PackMembers& members)
{
    zipFile zip = zipOpen(path.string().c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const auto& [name, bytes] : members) {
        zip_fileinfo info{};
        info.tmz_date.tm_year = 2020;
        info.tmz_date.tm_mday = 1;
        ok = ok && zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose stands left of the && so that the handle is closed even after a member failed.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

std::string MakeBmp(unsigned width, unsigned height)
{
    // Rows are padded to a multiple of 4 bytes: width 3 gives 9 bytes, stored as 12.
    const unsigned stride = (width * 3 + 3) & ~3u;
    const uint32_t pixels = stride * height;
    std::string bmp;
    auto put16 = [&](uint32_t v) { bmp.push_back(char(v & 0xFF)); bmp.push_back(char((v >> 8) & 0xFF)); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
    bmp += "BM";
    put32(54 + pixels); put32(0); put32(54);
    put32(40); put32(width); put32(height); put16(1); put16(24); put32(0); put32(pixels);
    put32(2835); put32(2835); put32(0); put32(0);
    bmp.append(pixels, char(0x7F));
    return bmp;
}

} // namespace bxtest
