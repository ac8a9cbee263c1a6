// Tests of the file index: keys, tags, "2ALL", recursive scans by the directory attribute, deletion.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FoundationTextSupport.h"
#include "engine/foundation/FileIndex.h"

using bxtest::Bx;
using bxtest::LogCapture;
using bxtest::LogHas;
using bxtest::TempDir;
using bxtest::U8;

namespace {

// The tests here fill a fresh FileIndex, by AddFile with made-up paths or by AddFolder on real
// files below a TempDir, and then look at it from outside. Lookups mostly run through Found, which
// turns a missing entry into a printable text, and Base cuts the path down where the temporary
// folder would get in the way. A file is stored under a key made from its name plus a type tag, so
// the tests vary either of the two and check which entry answers. Settings are public fields that
// are changed between calls on a filled index.
constexpr uint32_t kTagPng = MakeFileTag('P', 'N', 'G', ' ');
constexpr uint32_t kTagBink = MakeFileTag('B', 'I', 'N', 'K');

std::string Found(const FileIndex& index, const char* name, uint32_t tag)
{
    const BXCHAR* path = index.Find(Bx(name).c_str(), tag);
    return path ? U8(path) : std::string("<none>");
}

std::string Base(const std::string& path)
{
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

TEST(FileIndex, ReplaceDecidesWhichOfTwoEqualKeysStays)
{
    TempDir dir;
    dir.write("Gfx/logo.png", "1");
    dir.write("Gfx/Logo.dds", "2");
    for (bool replace : {true, false}) {
        FileIndex index;
        // Both files reduce to the key LOGO. The return value counts the files that matched, so it
        // is 2 in both rounds although just one entry remains.
        EXPECT_EQ(index.AddFolder(Bx(dir.str() + "/Gfx").c_str(), BXTEXT("*.*"), replace, kTagPng, false), 2);
        EXPECT_EQ(index.GetCount(), 1u);
        // The listing is sorted without regard to case: Logo.dds comes before logo.png.
        EXPECT_EQ(Base(Found(index, "LOGO", kTagPng)), replace ? "logo.png" : "Logo.dds");
    }
}

TEST(FileIndex, LookupNamesFollowTheSettings)
{
    FileIndex index;
    index.AddFile(BXTEXT("LOGO"), BXTEXT("/x/Logo.png"), kTagPng, false);
    index.AddFile(BXTEXT("INTRO"), BXTEXT("/x/intro.bik"), kTagBink, false);
    // A lookup name is not shortened by default, so the extension keeps it from matching the key
    // LOGO; letter case alone does not matter.
    EXPECT_EQ(Found(index, "logo.png", kTagPng), "<none>");
    EXPECT_EQ(Found(index, "logo", kTagPng), "/x/Logo.png");
    EXPECT_EQ(Found(index, "logo", kTagBink), "<none>");
    EXPECT_EQ(Found(index, "intro", FILEINDEX_TAG_ALL), "/x/intro.bik");
    uint32_t tag = 0;
    ASSERT_NE(index.FindInAllTypes(BXTEXT("Intro"), &tag), nullptr);
    EXPECT_EQ(tag, kTagBink);

    // Now the lookup name loses its folders and extension as well, so "Data\Gfx\logo.png" meets
    // the stored key LOGO.
    index.findByFileName = true;
    EXPECT_EQ(Found(index, "Data\\Gfx\\logo.png", kTagPng), "/x/Logo.png");
    // Stored keys are not rebuilt when a setting changes: LOGO stays in capitals, and the unfolded
    // "logo" no longer equals it.
    index.foldCase = false;
    EXPECT_EQ(Found(index, "logo", kTagPng), "<none>");
    EXPECT_EQ(U8(index.MakeKey(BXTEXT("a/b\\Name.Ext"))), "Name");
    index.stripExtensions = false;
    EXPECT_EQ(U8(index.MakeKey(BXTEXT("a/b\\Name.Ext"))), "Name.Ext");
}

TEST(FileIndex, TagsKeepOrderAndTypeTagsCanBeOff)
{
    FileIndex index;
    index.AddFile(BXTEXT("B"), BXTEXT("b2"), 2, false);
    index.AddFile(BXTEXT("A"), BXTEXT("a1"), 1, false);
    index.AddFile(BXTEXT("C"), BXTEXT("c2"), 2, false);
    index.AddFile(BXTEXT("A"), BXTEXT("a2"), 2, false);   // same key, other tag: added
    std::vector<std::string> order;
    for (auto range = index.FindType(FILEINDEX_TAG_ALL); range.first != range.second; ++range.first)
        order.push_back(U8(range.first->second.path));
    // Entries are ordered by tag first and by time of adding within a tag. Tag 1 gives a1; tag 2
    // gives b2, c2, a2, so key A comes last there because it was added last.
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "b2", "c2", "a2"}));

    // Switching tags off changes how a later AddFile looks for an equal key; the four entries
    // already present stay.
    index.useTypeTags = false;
    index.AddFile(BXTEXT("B"), BXTEXT("b9"), 9, false);    // B exists under another tag: not added
    EXPECT_EQ(index.GetCount(), 4u);
    index.AddFile(BXTEXT("B"), BXTEXT("b9"), 9, true);     // replaces across tags
    EXPECT_EQ(Found(index, "B", 9), "b9");
    // The replaced entry moved to tag 9, and a lookup still respects the tag, so nothing is left
    // under 2.
    EXPECT_EQ(Found(index, "B", 2), "<none>");
}

TEST(FileIndex, RecursiveScansUseTheDirectoryAttribute)
{
    TempDir dir;
    dir.write("Sfx/a.wav", "");
    dir.write("Sfx/README", "");                 // a file without an extension is a file
    dir.write("Sfx/.hidden.wav", "");
    dir.write("Sfx/v1.0/b.wav", "");             // a dotted folder is a folder
    dir.write("Sfx/Music/c.wav", "");
    dir.write("Sfx/Music/Deep/d.WAV", "");
    dir.write("Sfx/Music/e.ogg", "");
    dir.write("Sfx/.git/x.wav", "");             // hidden folders are skipped
    std::filesystem::create_directories(dir / "Sfx/Empty");

    LogCapture log;
    FileIndex index;
    // The four are a, b, c and d: the mask ignores case and so takes d.WAV, while the hidden file
    // and the hidden folder add nothing.
    EXPECT_EQ(index.AddFolder(Bx(dir.str() + "/Sfx/").c_str(), BXTEXT("*.wav"), true, 1, true), 4);
    for (const char* name : {"A", "B", "C", "D"}) EXPECT_NE(Found(index, name, 1), "<none>") << name;
    EXPECT_EQ(Found(index, "X", 1), "<none>");
    EXPECT_EQ(Found(index, "HIDDEN", 1), "<none>");
    EXPECT_TRUE(LogHas(log, "No files found matching mask")) << log.Read();   // the empty folder
    EXPECT_TRUE(LogHas(log, "Sfx/Empty/*.wav")) << log.Read();   // named with one kind of separator
    EXPECT_EQ(U8(index.Find(BXTEXT("a"), 1)).find(dir.str() + "/Sfx/a.wav"), 0u);   // no doubled separator

    FileIndex all;
    // "*.*" also takes README, which has no dot; with a, b, c, d and e.ogg that makes six.
    EXPECT_EQ(all.AddFolder(Bx(dir.str() + "/Sfx").c_str(), BXTEXT("*.*"), true, 1, true), 6);
    EXPECT_EQ(Base(Found(all, "README", 1)), "README");

    FileIndex mixed;   // the game's spelling: backslashes and another letter case
    EXPECT_EQ(mixed.AddFolder(Bx(dir.str() + "\\SFX\\music").c_str(), BXTEXT("*.WAV"), true, 1, true), 2);
    EXPECT_NE(Found(mixed, "d", 1), "<none>");

    FileIndex none;   // nothing matches at the top, the subfolders are still searched
    dir.write("Top/Sub/f.txt", "");
    EXPECT_EQ(none.AddFolder(Bx(dir.str() + "/Top").c_str(), BXTEXT("*.txt"), true, 1, true), 1);
    EXPECT_EQ(none.AddFolder(Bx(dir.str() + "/Top").c_str(), BXTEXT("*.txt"), true, 1, false), 0);
    EXPECT_EQ(none.AddFolder(nullptr, BXTEXT("*.txt"), true, 1, false), 0);
}

TEST(FileIndex, ListSubfoldersGivesDirectChildrenFirst)
{
    TempDir dir;
    for (const char* folder : {"Root/b/deep", "Root/a", "Root/c.d", "Root/.hidden"})
        std::filesystem::create_directories(dir / folder);
    dir.write("Root/file", "");
    FileIndex index;
    std::vector<BXString> list;
    EXPECT_EQ(index.ListSubfolders(Bx(dir.str() + "/Root").c_str(), list), 4u);
    std::vector<std::string> names;
    // Cutting off the temporary folder leaves texts that are the same on each run.
    for (auto& p : list) names.push_back(U8(p).substr(dir.str().size()));
    EXPECT_EQ(names, (std::vector<std::string>{"/Root/a", "/Root/b", "/Root/c.d", "/Root/b/deep"}));
}

// Folder links are followed once: a link back to a parent ends there instead of descending
// until the path gives out, and a second way into a folder offers nothing twice.
TEST(FileIndex, FolderLinksAreFollowedOnce)
{
    namespace fs = std::filesystem;
    TempDir dir;
    dir.write("Root/a.txt", "");
    dir.write("Root/Sub/b.txt", "");
    dir.write("Elsewhere/c.txt", "");
    // A relative target counts from the folder holding the link, so ".." leads to Root and "." to
    // Sub itself. The files are written first because a link needs an existing folder to be made
    // in.
    fs::create_directory_symlink("..", dir / "Root/Sub/up");
    fs::create_directory_symlink(".", dir / "Root/Sub/self");
    fs::create_directory_symlink("Sub", dir / "Root/zz");
    fs::create_directory_symlink(dir / "Elsewhere", dir / "Root/Sub/outside");

    LogCapture log;
    FileIndex index;
    // a, b and c are counted once each, although zz is a second way to b.txt.
    EXPECT_EQ(index.AddFolder(Bx(dir.str() + "/Root").c_str(), BXTEXT("*.txt"), true, 1, true), 3);
    EXPECT_EQ(Base(Found(index, "b", 1)), "b.txt");
    EXPECT_NE(Found(index, "c", 1).find("outside"), std::string::npos);   // a link met once is followed
    EXPECT_TRUE(LogHas(log, "was scanned already")) << log.Read();

    std::vector<BXString> list;
    // The listing starts with no memory of the scan above, or Sub would be missing here. zz sorts
    // after Sub and is dropped as the repeat.
    EXPECT_EQ(index.ListSubfolders(Bx(dir.str() + "/Root").c_str(), list), 2u);
    std::vector<std::string> names;
    for (auto& p : list) names.push_back(U8(p).substr(dir.str().size()));
    EXPECT_EQ(names, (std::vector<std::string>{"/Root/Sub", "/Root/Sub/outside"}));
}

TEST(FileIndex, DeleteFilesRemovesFilesAndEntries)
{
    TempDir dir;
    dir.write("Saves/one.sav", "1");
    dir.write("Saves/two.sav", "2");
    dir.write("Saves/keep.txt", "3");
    FileIndex index;
    index.AddFolder(Bx(dir.str() + "/Saves").c_str(), BXTEXT("*.sav"), true, 1, false);
    index.AddFolder(Bx(dir.str() + "/Saves").c_str(), BXTEXT("*.txt"), true, 2, false);
    // Only tag 1 is deleted, on disk and in the index; keep.txt was added under tag 2 and survives
    // until the call for all tags.
    index.DeleteFiles(1);
    EXPECT_FALSE(std::filesystem::exists(dir / "Saves/one.sav"));
    EXPECT_TRUE(std::filesystem::exists(dir / "Saves/keep.txt"));
    EXPECT_EQ(index.GetCount(), 1u);
    index.DeleteFiles(FILEINDEX_TAG_ALL);
    EXPECT_FALSE(std::filesystem::exists(dir / "Saves/keep.txt"));
    EXPECT_EQ(index.GetCount(), 0u);
}

} // namespace
