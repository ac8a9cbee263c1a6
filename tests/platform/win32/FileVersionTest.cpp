// File version information: the version resource of a PE file found through the section
// table, refused for what is no PE file or has no version, and the system folder.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/win32/Errors.h"
#include "platform/win32/FileVersion.h"
#include "tests/platform/win32/MinimalPe.h"
#include "tests/support/TempDir.h"

namespace {

// Small PE files are built in memory, written to a temporary folder and handed to the version
// functions by path. A good file is taken through size, block and query, where each call needs the
// result of the one before; the refusals damage one spot of a good file each and expect an exact
// error code. The stream in Write is a temporary, so the file is closed before the function
// returns and can be read at once.
void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

TEST(FileVersionTest, ReadsTheFixedVersionOfAProgramFile)
{
    bxtest::TempDir dir;
    const std::string path = (dir / "D3D9.DLL").string();
    Write(path, bxtest::MakeVersionedPe(5, 3, 2600, 904));
    // Starts non-zero so that the check below proves the call resets it.
    DWORD handle = 7;
    // Names are found regardless of letter case.
    const std::string asked = (dir / "d3d9.dll").string();
    const DWORD size = GetFileVersionInfoSizeA(asked.c_str(), &handle);
    ASSERT_EQ(size, 92u);
    EXPECT_EQ(handle, 0u);
    std::vector<uint8_t> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(asked.c_str(), handle, size, block.data()));
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
    // Each DWORD packs two numbers, the first in the high half: 5.3 here and 2600.904 below.
    EXPECT_EQ(info->dwFileVersionMS, (5u << 16) | 3u);
    EXPECT_EQ(info->dwFileVersionLS, (2600u << 16) | 904u);
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo", &value, &length));
}

TEST(FileVersionTest, RefusesWhatHasNoVersion)
{
    bxtest::TempDir dir;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        DWORD error;
    };
    std::vector<uint8_t> noResource = bxtest::MakeVersionedPe(1, 0, 0, 0);
    // 0x44 is the file header, 20 its size, 96 the start of the data directories in a PE32
    // optional header, and 16 skips two entries of 8 bytes. Address and size of the third, the
    // resources, become zero.
    std::memset(&noResource[0x44 + 20 + 96 + 16], 0, 8);   // no resource directory
    std::vector<uint8_t> wrongType = bxtest::MakeVersionedPe(1, 0, 0, 0);
    wrongType[0x200 + 16] = 3;   // an icon, not a version
    std::vector<uint8_t> truncated = bxtest::MakeVersionedPe(1, 0, 0, 0);
    // Cuts the file 32 bytes after 0x200, inside the resource directories.
    truncated.resize(0x220);
    std::vector<uint8_t> overlong = bxtest::MakeVersionedPe(1, 0, 0, 0);
    overlong[0x258] = 0xFF;   // the block claims more than the resource holds
    const Case cases[] = {{"text.dll", {'h', 'e', 'l', 'l', 'o'}, ERROR_BAD_EXE_FORMAT},
                          {"noresource.dll", noResource, ERROR_RESOURCE_TYPE_NOT_FOUND},
                          {"icon.dll", wrongType, ERROR_RESOURCE_TYPE_NOT_FOUND},
                          {"truncated.dll", truncated, ERROR_RESOURCE_TYPE_NOT_FOUND},
                          {"overlong.dll", overlong, ERROR_RESOURCE_DATA_NOT_FOUND}};
    for (const Case& c : cases) {
        const std::string path = (dir / c.name).string();
        Write(path, c.bytes);
        DWORD handle = 0;
        EXPECT_EQ(GetFileVersionInfoSizeA(path.c_str(), &handle), 0u) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    // A null handle pointer is accepted.
    EXPECT_EQ(GetFileVersionInfoSizeA((dir / "missing.dll").string().c_str(), nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(FileVersionTest, SystemFolder)
{
    char folder[260] = {};
    const UINT length = GetSystemDirectoryA(folder, sizeof(folder));
    ASSERT_GT(length, 0u);
    EXPECT_EQ(std::strlen(folder), length);
    char tiny[2] = {};
    // On success the terminator is not counted; for a buffer too small the result is the size
    // needed, terminator included.
    EXPECT_EQ(GetSystemDirectoryA(tiny, sizeof(tiny)), length + 1);
}

} // namespace
