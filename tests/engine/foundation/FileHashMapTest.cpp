// The file hash map: canonical names, hashes, folder scans and the lock.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/CFileHashMap.h"
#include "tests/support/TempDir.h"

namespace {

// Checks that different spellings of a file name lead to one stored path. A name is reduced to a
// key text and hashed, and the map files the path under that hash alone. The tests go from the key
// rules and known hash values to folder scans, root folders, collisions and use from several
// threads. Base and root folders are set before files are added, because they decide where the
// hashed part of a name begins.
TEST(FileHashMap, KeyTextsKindsAndHashes)
{
    const struct { const char* ext; int kind; } kinds[] = {
        {".png", 2}, {".JPG", 2}, {".tga", 2}, {".Dds", 2}, {".x", 4}, {".FX", 32}, {".wav", 1}, {"", 1}};
    for (const auto& k : kinds) EXPECT_EQ(CFileHashMap::GetExtensionKind(k.ext), k.kind) << k.ext;

    // The drive goes, and a picture's extension with its dot becomes "gfx", so Button.png and
    // Button.dds share a key. A .x model gets "mdl", and other files keep their extension.
    EXPECT_EQ(CFileHashMap::MakeKeyText("C:\\Gfx\\UI\\Button.png"), "\\Gfx\\UI\\Buttongfx");
    EXPECT_EQ(CFileHashMap::MakeKeyText("models/Man.X"), "models/Manmdl");
    EXPECT_EQ(CFileHashMap::MakeKeyText("a/b.c/file.wav"), "a/b.c/file.wav");
    // Longer names are cut to 259 characters.
    EXPECT_EQ(CFileHashMap::MakeKeyText(std::string(400, 'a').c_str()).size(), 259u);

    CFileHashMap map;
    EXPECT_EQ(map.HashName(""), 0u);
    EXPECT_EQ(map.HashName(nullptr), 0u);
    // 65, 66 and 67 are the codes of A, B and C, so case is dropped before hashing. Each step
    // multiplies by 32 and adds the next code.
    EXPECT_EQ(map.HashName("abc"), 68739u);   // 65*1024 + 66*32 + 67
    ASSERT_TRUE(map.SetBaseFolder("gfx"));
    EXPECT_EQ(map.GetBaseFolder(), "GFX");
    // Both hash the characters GFXUIBUTTONGFX.
    EXPECT_EQ(map.HashName("C:\\Games\\Title\\Gfx\\UI\\Button.png"), 32711215u);
    EXPECT_EQ(map.HashName("Gfx\\UI\\Button.dds"), 32711215u);
    EXPECT_NE(map.HashName("Gfx/UI/Button.wav"), 32711215u);
    // A name of 260 characters is refused and the old base folder stays, whereas null is accepted
    // and clears it.
    EXPECT_FALSE(map.SetBaseFolder(std::string(260, 'x').c_str()));
    EXPECT_EQ(map.GetBaseFolder(), "GFX");
    EXPECT_TRUE(map.SetBaseFolder(nullptr));
    EXPECT_EQ(map.GetBaseFolder(), "");
}

TEST(FileHashMap, FolderScanResolvesAnySpellingAndLaterFormatsWin)
{
    bxtest::TempDir dir;
    const auto png = dir.write("Game/Gfx/UI/Button.png", "p");
    const auto dds = dir.write("Game/Gfx/UI/Button.dds", "d");
    const auto wav = dir.write("Game/Gfx/UI/Button.wav", "w");
    dir.write("Game/Gfx/UI/README", "no extension");
    dir.write("Game/Gfx/UI/.png", "dot file");
    dir.write("Game/Gfx/v1.0/Old.png", "folder with a dot");

    CFileHashMap map;
    map.SetBaseFolder("gfx");
    const std::string root = (dir / "Game/Gfx").string();
    // The order of the masks matters: .dds is scanned after .png, so its path replaces the one
    // stored under their shared key.
    for (const char* mask : {"*.tga", "*.png", "*.dds", "*.wav"}) map.AddFolder(root.c_str(), mask, true);
    map.AddFolder(nullptr, "*.png", true);
    map.AddFolder(root.c_str(), "", true);

    // One entry is the Button picture and the other Button.wav. README, the dot file and the
    // picture in the folder with a dot add none, and neither do the null folder and the empty
    // mask.
    EXPECT_EQ(map.GetCount(), 2u);
    const std::string found = map.Resolve("gfx/ui/button.PNG");
    EXPECT_EQ(std::filesystem::path(found).filename(), "Button.dds");
    EXPECT_EQ(map.Resolve("GFX\\UI\\BUTTON.tga"), found);
    EXPECT_EQ(std::filesystem::path(map.Resolve("Gfx/UI/Button.wav")).filename(), "Button.wav");
    EXPECT_EQ(map.Resolve("Gfx/UI/Old.png"), "");
    EXPECT_EQ(map.Resolve("Gfx/v1.0/Old.png"), "");
    EXPECT_EQ(map.Resolve(nullptr), "");

    std::vector<std::string> paths;
    EXPECT_EQ(map.GetAllPaths(paths), 2u);
    // The entry holds the .dds path, but the .png name has the same key and so removes it.
    // Button.wav is what remains.
    map.Remove("Gfx/UI/Button.png");
    EXPECT_EQ(map.Resolve("Gfx/UI/Button.dds"), "");
    EXPECT_EQ(map.GetCount(), 1u);
}

// An installation in folders named like the base folder ("gfxgames"), a user folder named
// "gfx" and pictures outside any graphics folder: every picture keeps a key of its own, found
// by its name below its root; the deepest root holding a path wins.
TEST(FileHashMap, PicturesAreKeyedBelowTheirRootFolder)
{
    namespace fs = std::filesystem;
    bxtest::TempDir dir;
    const fs::path install = dir / "gfxgames" / "Ballotrix";
    const fs::path user = dir / "user" / "gfx";
    const fs::path plain = dir / "plain";
    const std::string button = dir.write("gfxgames/Ballotrix/Gfx/UI/Button.png", "b").string();
    const std::string flag = dir.write("gfxgames/Ballotrix/Gfx/logos/Flag.png", "f").string();
    const std::string mapA = dir.write("gfxgames/Ballotrix/Data/Maps/A.png", "a").string();
    const std::string mine = dir.write("user/gfx/Gfx/UI/Mine.png", "m").string();
    const std::string plainA = dir.write("plain/Data/A.png", "a").string();
    const std::string plainB = dir.write("plain/Data/B.png", "b").string();
    const std::string loose = dir.write("loose/C.png", "c").string();

    CFileHashMap map;
    map.SetBaseFolder("gfx");
    // The roots are nested, with the temporary folder around all the others, so a file below
    // install lies under two of them and must be keyed from the deeper one.
    for (const fs::path& root : {dir.path(), install, user, plain})
        EXPECT_TRUE(map.AddRootFolder(root.string().c_str())) << root;
    for (const char* refused : {static_cast<const char*>(nullptr), "", "/", "\\"})
        EXPECT_FALSE(map.AddRootFolder(refused)) << (refused ? refused : "null");
    map.AddFolder((install / "Gfx").string().c_str(), "*.png", true);
    map.AddFolder((user / "Gfx").string().c_str(), "*.png", true);
    // With false an existing entry is not replaced and AddFile returns false. True for all four
    // shows that each got a new key, although two of them are called A.png.
    for (const std::string& file : {mapA, plainA, plainB, loose}) EXPECT_TRUE(map.AddFile(file.c_str(), false)) << file;

    const struct {
        std::string name, path;
    } cases[] = {
        {"gfx/UI/Button.png", button},
        {"Gfx\\logos\\Flag.dds", flag},
        {"GAME\\gfx\\logos\\flag.tga", flag},   // a relative name keys from its "gfx" folder
        {button, button},
        {"gfx/UI/Mine.png", mine},
        {mapA, mapA},
        {plainA, plainA},
        {plainB, plainB},
        {loose, loose},
        {"Data/A.png", plainA},
        {"Flag.png", ""},
        {"A.png", ""},
        {"gfxgames/Ballotrix/Data/Maps/B.png", ""},
    };
    // An empty expected path means not found: "Flag.png" and "A.png" lack the folders that belong
    // to their keys, and no B.png was added under Maps.
    for (const auto& c : cases) EXPECT_EQ(map.Resolve(c.name.c_str()), c.path) << c.name;
    // Three pictures come from the two folder scans and four from the single adds.
    EXPECT_EQ(map.GetCount(), 7u);
}

TEST(FileHashMap, CollidingNamesShareOneEntry)
{
    CFileHashMap map;
    // Separators and dots do not count: these two names hash alike.
    ASSERT_EQ(map.HashName("Gfx/ab/c.png"), map.HashName("Gfx/a/bc.png"));
    EXPECT_TRUE(map.AddFile("Gfx/ab/c.png", false));
    EXPECT_FALSE(map.AddFile("Gfx/a/bc.png", false));
    // The stored path is not compared with the name asked for, so the second name finds the first
    // one's file. Adding with true then turns this round.
    EXPECT_EQ(map.Resolve("Gfx/a/bc.png"), "Gfx/ab/c.png");
    EXPECT_TRUE(map.AddFile("Gfx/a/bc.png", true));
    EXPECT_EQ(map.Resolve("Gfx/ab/c.png"), "Gfx/a/bc.png");
    // An empty or null path is refused even with replacing allowed, so no entry appears under 5
    // and the count stays at 1.
    EXPECT_FALSE(map.Insert(5, "", true));
    EXPECT_FALSE(map.Insert(5, nullptr, true));
    std::string path;
    EXPECT_FALSE(map.Lookup(5, path));
    EXPECT_EQ(map.GetCount(), 1u);
}

TEST(FileHashMap, FilesAddedFromSeveralThreads)
{
    CFileHashMap map;
    map.SetBaseFolder("gfx");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&map, t] {
            for (int i = 0; i < 500; ++i) {
                const std::string name = "Gfx/T" + std::to_string(t) + "/F" + std::to_string(i) + ".png";
                map.AddFile(name.c_str(), true);
                // Checks only that some path is found, because another thread may have replaced
                // this one with a name that hashes alike.
                EXPECT_FALSE(map.Resolve(name.c_str()).empty());
                std::vector<std::string> all;
                // Walks the whole map now and then while the other threads are adding to it.
                if (i % 100 == 0) map.GetAllPaths(all);
            }
        });
    for (std::thread& th : threads) th.join();
    std::vector<std::string> all;
    EXPECT_EQ(map.GetAllPaths(all), map.GetCount());
    // 4 * 500 = 2000 names are added, but names that hash alike share an entry, so the check
    // leaves room for some collisions.
    EXPECT_GT(map.GetCount(), 1900u);
}

} // namespace
