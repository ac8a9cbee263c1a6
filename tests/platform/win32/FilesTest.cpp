// Files and folders: the case-blind resolver, CreateFileA and its flags, attributes, find
// with Windows' masks and sorted results, copy/move/delete, folders and path queries.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/win32/Windows.h"
#include "tests/support/TempDir.h"

namespace {

// The Windows file calls run against real files in a temporary folder that each test gets anew.
// Tests prepare files with dir.write, reach them through paths from Win in deliberately wrong
// case, and often check the outcome by reading the exact on-disk name, which shows the spelling
// that was kept. Failures are checked by return value and then by GetLastError, which has to be
// read before another call can change it. The folding, mask and path-piece tests work on strings
// alone.
class Files : public ::testing::Test {
protected:
    bxtest::TempDir dir;
    // Members are initialised in the order they are declared, so dir has to stay above this line.
    std::string root = dir.str();

    std::string Win(const std::string& relative) const
    {
        std::string path = root + "\\" + relative;   // callers mix separators freely
        return path;
    }

    std::vector<std::string> Find(const std::string& pattern)
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA(pattern.c_str(), &data);
        // An empty list stands for a failed search; the error code is left for the caller.
        if (find == INVALID_HANDLE_VALUE) return names;
        // FindFirstFileA has already delivered the first entry, so it is stored before
        // FindNextFileA is asked.
        do names.push_back(data.cFileName);
        while (FindNextFileA(find, &data));
        // The loop ends on any failure, so this tells a complete listing from one that broke off.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        FindClose(find);
        return names;
    }
};

TEST_F(Files, ResolverFindsMixedCaseNamesExactMatchFirst)
{
    dir.write("Data/English/Maps/USA/Map.xml", "<x/>");
    // Differs from the folder above only in case, so the test needs a file system that tells the
    // two apart.
    dir.write("Data/english/other.txt", "twin folder");
    std::string out;
    ASSERT_TRUE(bx::path::ResolveExisting(Win("DATA\\English\\maps/usa\\MAP.XML").c_str(), out));
    EXPECT_EQ(out, root + "/Data/English/Maps/USA/Map.xml");
    // Exact spelling wins over another spelling of the same name.
    ASSERT_TRUE(bx::path::ResolveExisting(Win("Data\\english\\other.txt").c_str(), out));
    EXPECT_EQ(out, root + "/Data/english/other.txt");
    // Among several spellings, the first in byte order ("English" < "english").
    ASSERT_TRUE(bx::path::ResolveExisting(Win("data\\ENGLISH").c_str(), out));
    EXPECT_EQ(out, root + "/Data/English");
    // The missing folder in the middle makes the whole path fail.
    EXPECT_FALSE(bx::path::ResolveExisting(Win("Data\\French\\x").c_str(), out));

    // A new file: folders resolved, the name kept as given; an existing one reused.
    ASSERT_TRUE(bx::path::ResolveForCreate(Win("data\\ENGLISH\\maps\\New.Xml").c_str(), out));
    EXPECT_EQ(out, root + "/Data/English/Maps/New.Xml");
    // "english" exists exactly as spelled but holds no maps folder. The resolver must therefore
    // not stop at the exact match and goes on to "English", where the rest of the path is found.
    ASSERT_TRUE(bx::path::ResolveForCreate(Win("data\\english\\maps\\usa\\map.xml").c_str(), out));
    EXPECT_EQ(out, root + "/Data/English/Maps/USA/Map.xml");
    // Only the last name may be new; a missing folder is refused, not created.
    EXPECT_FALSE(bx::path::ResolveForCreate(Win("nowhere\\New.xml").c_str(), out));

    FILE* file = bx_fopen(Win("DATA\\ENGLISH\\MAPS\\USA\\map.XML").c_str(), "rt");
    ASSERT_NE(file, nullptr);
    // Zeroed and larger than the 4 bytes read, so the text is terminated.
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, 4, file), 4u);
    EXPECT_STREQ(text, "<x/>");
    std::fclose(file);
    file = bx_fopen(Win("data\\Fresh.TXT").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    // Asks the system directly, with no resolver in between, that the new file has the spelling it
    // was given.
    EXPECT_EQ(access((root + "/Data/Fresh.TXT").c_str(), F_OK), 0);
    EXPECT_TRUE(bx_exists(Win("DATA\\fresh.txt").c_str()));
}

TEST_F(Files, CaseFoldingBeyondAscii)
{
    EXPECT_EQ(bx::path::CompareNoCase("\xc3\x84rger", "\xc3\xa4RGER"), 0);   // Ärger / ärger
    EXPECT_EQ(bx::path::CompareNoCase("\xd0\x9c\xd0\xb8\xd1\x80", "\xd0\xbc\xd0\x98\xd0\xa0"), 0);   // Мир / мИР
    // By plain byte value "B" (0x42) comes before "a" (0x61), so this holds only if case is folded
    // before ordering.
    EXPECT_LT(bx::path::CompareNoCase("apple", "Banana"), 0);
    // The literals are split because a hex escape takes every hex digit that follows, and E is
    // one.
    EXPECT_EQ(_mbsicmp("Stra\xc3\x9f" "e", "STRA\xc3\x9f" "E"), 0);
}

TEST_F(Files, MaskRules)
{
    struct Case {
        const char* mask;
        const char* name;
        bool matches;
    };
    // The special rules: "*.*" also takes names without a dot, "*." takes only those, and "Map.*"
    // matches plain "map". A "?" may stand for nothing at the end of the name or before the dot
    // ("ab?.txt" takes "ab.txt"), but not in the middle ("a?c" refuses "ac").
    const Case cases[] = {
        {"*", "readme", true},          {"*", "a.b.c", true},           {"*.*", "readme", true},
        {"*.*", ".hidden", true},       {"*.", "readme", true},         {"*.", "readme.txt", false},
        {"*.txt", "A.TXT", true},       {"*.txt", "a.txt.bak", false},  {"*.txt", "atxt", false},
        {"Map.*", "map", true},         {"Map.*", "MAP.xml", true},     {"Map.*", "Mapper", false},
        {"*.str", "English.STR", true}, {"*.str", "x.strx", false},     {"a?c", "abc", true},
        {"a?c", "ac", false},           {"ab?", "ab", true},            {"ab?.txt", "ab.txt", true},
        {"*map*.xml", "USAMapBig.XML", true}, {"data", "DATA", true},   {"data", "data2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameMatchesMask(c.name, c.mask), c.matches) << c.mask << " vs " << c.name;
}

TEST_F(Files, FindReturnsDotsAndSortsWithoutRegardToCase)
{
    dir.write("b.str", "");
    dir.write("A.str", "");
    dir.write("c.STR", "");
    dir.write("notes", "");
    dir.write("sub/x.str", "");
    // The dot entries come first, and the files were created in another order than they are
    // listed.
    EXPECT_EQ(Find(Win("*")), (std::vector<std::string>{".", "..", "A.str", "b.str", "c.STR", "notes", "sub"}));
    EXPECT_EQ(Find(Win("*.str")), (std::vector<std::string>{"A.str", "b.str", "c.STR"}));
    // The dot entries do not match this mask, though they do match "*".
    EXPECT_EQ(Find(Win("*.")), (std::vector<std::string>{"notes", "sub"}));
    EXPECT_EQ(Find(Win("SUB\\*.STR")), (std::vector<std::string>{"x.str"}));
    WIN32_FIND_DATAA data;
    EXPECT_EQ(FindFirstFileA(Win("*.none").c_str(), &data), INVALID_HANDLE_VALUE);
    // The folder exists but nothing in it matches. When the folder itself is missing, the error
    // below is ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileA(Win("missing\\*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // Without a mask the search finds the folder itself, not what is in it.
    HANDLE find = FindFirstFileA(Win("sub").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(find);
}

TEST_F(Files, Attributes)
{
    dir.write(".config", "");
    dir.write("plain.txt", "12345");
    dir.write("folder/inner", "");
    EXPECT_EQ(GetFileAttributesA(Win("PLAIN.TXT").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    // The leading dot is what makes a file hidden.
    EXPECT_EQ(GetFileAttributesA(Win(".CONFIG").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(GetFileAttributesA(Win("Folder").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    // A device is neither a regular file nor a folder and is reported as a system file.
    EXPECT_EQ(GetFileAttributesA("/dev/null"), static_cast<DWORD>(FILE_ATTRIBUTE_SYSTEM));
    EXPECT_EQ(GetFileAttributesA(Win("nope").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesA(Win("nope\\deeper").c_str()), INVALID_FILE_ATTRIBUTES);
    // Here the parent folder is missing, not just the last name, which gives a different code.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(SetFileAttributesA(Win("plain.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(GetFileAttributesA(Win("plain.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    // FILE_ATTRIBUTE_NORMAL carries no read-only flag, so this takes back the setting above.
    EXPECT_TRUE(SetFileAttributesA(Win("plain.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
    WIN32_FILE_ATTRIBUTE_DATA info;
    ASSERT_TRUE(GetFileAttributesExA(Win("plain.txt").c_str(), GetFileExInfoStandard, &info));
    EXPECT_EQ(info.nFileSizeLow, 5u);
    EXPECT_TRUE(PathFileExistsA(Win("FOLDER\\INNER").c_str()));
    EXPECT_FALSE(PathFileExistsA(Win("folder\\outer").c_str()));
}

TEST_F(Files, CreateFileDispositionsAndHandleOperations)
{
    std::string path = Win("Saves\\game.BX3Save");
    ASSERT_TRUE(CreateDirectoryA(Win("Saves").c_str(), nullptr));
    EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "0123456789", 10, &written, nullptr));
    EXPECT_EQ(written, 10u);
    EXPECT_EQ(GetFileSize(file, nullptr), 10u);
    // Each digit equals its own offset, so reading 3 bytes from offset 2 must give "234".
    EXPECT_EQ(SetFilePointer(file, 2, nullptr, FILE_BEGIN), 2u);
    char buffer[16] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, buffer, 3, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "234");
    // One byte before the end of 10 is offset 9, which leaves a single byte for the next read
    // although 16 are asked for.
    EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_END), 9u);
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 1u);
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));   // end of file: success, 0 bytes
    EXPECT_EQ(read, 0u);
    // The position is 10 after the reads, so going back 20 would land at -10.
    EXPECT_EQ(SetFilePointer(file, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_EQ(SetFilePointer(file, 4, nullptr, FILE_BEGIN), 4u);
    // Cuts the file at the current position, which the seek above put at 4.
    EXPECT_TRUE(SetEndOfFile(file));
    EXPECT_TRUE(FlushFileBuffers(file));
    LARGE_INTEGER size;
    EXPECT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, 4);
    FILETIME written_at;
    EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &written_at));
    EXPECT_TRUE(CloseHandle(file));

    EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    // The other spelling must open the existing file. The call succeeds, yet sets
    // ERROR_ALREADY_EXISTS to tell the caller that nothing was created, so the code is read before
    // CloseHandle.
    file = CreateFileA(Win("SAVES\\GAME.bx3save").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(file);
    // Same code as for OPEN_ALWAYS, but the old content is thrown away.
    file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(GetFileSize(file, nullptr), 0u);   // truncated
    // A handle opened for writing only cannot read.
    EXPECT_FALSE(ReadFile(file, buffer, 1, &read, nullptr));
    CloseHandle(file);
    // Closing this handle removes the file, which the path check afterwards confirms.
    file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_FALSE(PathFileExistsA(path.c_str()));
    // A folder opens only with backup semantics.
    EXPECT_EQ(CreateFileA(Win("Saves").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // CREATE_ALWAYS creates the file but not the folder it should lie in.
    EXPECT_EQ(CreateFileA(Win("no\\such.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, CopyMoveDelete)
{
    dir.write("Source.txt", "content");
    // The last argument TRUE means fail if the target exists.
    EXPECT_TRUE(CopyFileA(Win("source.TXT").c_str(), Win("Copy.txt").c_str(), TRUE));
    EXPECT_EQ(bxtest::readFile(dir / "Copy.txt"), "content");
    // "COPY.TXT" counts as the existing Copy.txt, so no second file appears beside it.
    EXPECT_FALSE(CopyFileA(Win("source.txt").c_str(), Win("COPY.TXT").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    dir.write("Other.txt", "other");
    EXPECT_TRUE(CopyFileA(Win("other.txt").c_str(), Win("copy.txt").c_str(), FALSE));   // overwrites Copy.txt
    // Read under the old name: overwriting keeps the spelling the target already had.
    EXPECT_EQ(bxtest::readFile(dir / "Copy.txt"), "other");

    EXPECT_FALSE(MoveFileA(Win("source.txt").c_str(), Win("copy.txt").c_str()));   // never replaces
    // A move reports ERROR_ALREADY_EXISTS where the copy above reports ERROR_FILE_EXISTS.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileA(Win("source.txt").c_str(), Win("Moved.txt").c_str()));
    EXPECT_EQ(bxtest::readFile(dir / "Moved.txt"), "content");
    // The target name resolves to the source itself, which must not count as a file in the way.
    EXPECT_TRUE(MoveFileA(Win("moved.txt").c_str(), Win("MOVED.TXT").c_str()));   // a change of case only
    EXPECT_EQ(bxtest::readFile(dir / "MOVED.TXT"), "content");
    EXPECT_TRUE(MoveFileExA(Win("moved.txt").c_str(), Win("copy.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(bxtest::readFile(dir / "Copy.txt"), "content");

    EXPECT_TRUE(DeleteFileA(Win("COPY.txt").c_str()));
    EXPECT_FALSE(DeleteFileA(Win("copy.txt").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_TRUE(CreateDirectoryA(Win("Folder").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA(Win("FOLDER").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Only the last folder of a path is created, and "a" does not exist.
    EXPECT_FALSE(CreateDirectoryA(Win("a\\b").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    dir.write("Folder/x", "");
    // DeleteFileA refuses folders.
    EXPECT_FALSE(DeleteFileA(Win("folder").c_str()));
    EXPECT_FALSE(RemoveDirectoryA(Win("folder").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    // With its only file gone the folder is empty and can be removed.
    EXPECT_TRUE(DeleteFileA(Win("folder\\X").c_str()));
    EXPECT_TRUE(RemoveDirectoryA(Win("folder").c_str()));
}

TEST_F(Files, CurrentFolderAndPathQueries)
{
    dir.write("Game/Data/Default.ini", "");
    // The current folder belongs to the whole process, so it is put back below before other tests
    // run and before the temporary folder goes away.
    char saved[4096];
    ASSERT_GT(GetCurrentDirectoryA(sizeof saved, saved), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(Win("GAME").c_str()));
    char buffer[4096];
    DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    // The answer has the spelling on disk, "Game", and not the "GAME" that was set.
    EXPECT_EQ(std::string(buffer, n), root + "/Game");
    // n leaves out the terminator, while the size needed counts it.
    EXPECT_EQ(GetCurrentDirectoryA(3, buffer), n + 1);   // too small: the size needed
    EXPECT_TRUE(PathFileExistsA("data\\default.INI"));   // relative to the current folder
    n = GetLongPathNameA("DATA\\DEFAULT.INI", buffer, sizeof buffer);
    // Only case and separators are corrected; a relative path stays relative.
    EXPECT_EQ(std::string(buffer, n), "Data/Default.ini");
    EXPECT_EQ(GetLongPathNameA("DATA\\DEFAULT.INI", buffer, 4), n + 1);
    EXPECT_EQ(GetLongPathNameA("nothing", buffer, sizeof buffer), 0u);
    char* filePart = nullptr;
    // The dot parts are resolved in the text itself: "Data/.." cancels out and "." disappears. The
    // file x.txt does not exist and need not.
    n = GetFullPathNameA("Data\\..\\Data\\.\\x.txt", sizeof buffer, buffer, &filePart);
    EXPECT_EQ(std::string(buffer, n), root + "/Game/Data/x.txt");
    ASSERT_NE(filePart, nullptr);
    // filePart points into buffer, at the last name.
    EXPECT_STREQ(filePart, "x.txt");
    ASSERT_TRUE(SetCurrentDirectoryA(saved));

    EXPECT_FALSE(SetCurrentDirectoryA(Win("nowhere").c_str()));
    n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    ASSERT_GT(n, 0u);
    EXPECT_NE(std::string(buffer, n).find("test_win32"), std::string::npos);
    char small[5];
    // The path is cut to fit: the result is the buffer size, 4 characters and the terminator
    // checked below, with the error code marking the cut.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 5u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small[4], '\0');
    n = GetTempPathA(sizeof buffer, buffer);
    ASSERT_GT(n, 0u);
    // The closing separator lets callers append a file name directly.
    EXPECT_EQ(buffer[n - 1], '/');
    char temp[MAX_PATH];
    // With 0 as the number the function picks one itself and creates the file, so the path exists
    // afterwards. Only the first three letters of the prefix are used, hence "bxt" below.
    UINT unique = GetTempFileNameA(root.c_str(), "bxtmp", 0, temp);
    EXPECT_NE(unique, 0u);
    EXPECT_TRUE(PathFileExistsA(temp));
    EXPECT_NE(std::string(temp).find("/bxt"), std::string::npos);
}

TEST_F(Files, CrtPathPieces)
{
    char drive[_MAX_DRIVE], folder[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
    // The extension starts at the last dot, so "save.game" stays together. The drive keeps its
    // colon and the folder its closing separator.
    _splitpath("C:\\Games\\Ballotrix\\save.game.BX3Save", drive, folder, name, ext);
    EXPECT_STREQ(drive, "C:");
    EXPECT_STREQ(folder, "\\Games\\Ballotrix\\");
    EXPECT_STREQ(name, "save.game");
    EXPECT_STREQ(ext, ".BX3Save");
    _splitpath("/home/u/.hidden", drive, folder, name, ext);
    EXPECT_STREQ(drive, "");
    EXPECT_STREQ(folder, "/home/u/");
    // The only dot is the first character, so the whole name counts as extension.
    EXPECT_STREQ(name, "");
    EXPECT_STREQ(ext, ".hidden");
    // A null pointer means that piece is not wanted.
    _splitpath("noext", nullptr, folder, name, ext);
    EXPECT_STREQ(folder, "");
    EXPECT_STREQ(name, "noext");
    EXPECT_STREQ(ext, "");
    char path[_MAX_PATH];
    // The colon, the separator after the folder and the dot are added where they are missing; the
    // next call already has separator and dot, and neither is doubled.
    _makepath(path, "C", "\\Games", "save", "txt");
    EXPECT_STREQ(path, "C:\\Games\\save.txt");
    _makepath(path, nullptr, "Data/", "x", ".ini");
    EXPECT_STREQ(path, "Data/x.ini");
    // "Data/x.ini" needs 10 characters and a terminator, which 5 cannot hold. The buffer is left
    // as an empty string, not a cut path.
    EXPECT_EQ(_makepath_s(path, 5, nullptr, "Data/", "x", ".ini"), ERANGE);
    EXPECT_STREQ(path, "");
}

} // namespace
