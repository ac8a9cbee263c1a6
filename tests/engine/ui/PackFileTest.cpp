// Pack files and the pack manager: sharing, member lookups and caching, walks, damaged archives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PackBuilder.h"
#include "engine/ui/CKVPackFile.h"
#include "engine/ui/CKVPackManager.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

// Builds small archives in a temporary folder, opens them through a pack manager and checks what
// the pack hands back. Members are reached in two ways, by name through GetMemberData and
// GetMemberSize, or by the walk of MoveToFirstMember and MoveToNextMember with ReadCurrentMember,
// and several tests mix the two on one pack. References are counted by hand: a pack from GetPack
// is released by the test, while the manager keeps its own reference until ClosePack or its own
// end. Member data belongs to the pack, so it is read before the last Release.
std::string Bytes(const BYTE* data, DWORD size) { return data ? std::string(reinterpret_cast<const char*>(data), size) : ""; }

class PackTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CreatePackManager(&m_manager, false)); }
    void TearDown() override
    {
        if (m_manager) {
            // Zero means that the test left no reference to the manager behind.
            EXPECT_EQ(m_manager->Release(), 0);
        }
    }

    std::string Make(const std::string& name, const bxtest::PackMembers& members)
    {
        const auto path = m_dir / name;
        EXPECT_TRUE(bxtest::WritePack(path, members));
        return path.string();
    }

    // Outlives the manager's use of the files, since TearDown runs before the fixture's members
    // are destroyed.
    bxtest::TempDir m_dir;
    IKVPackManager* m_manager = nullptr;
};

TEST_F(PackTest, ManagerSharesOnePackPerName)
{
    const std::string path = Make("a.kvpack", {{"package.ini", "OBJECT\n"}});
    EXPECT_EQ(m_manager->GetRefCount(), 1);
    EXPECT_FALSE(m_manager->OpenPack(nullptr));
    // With false, GetPack finds only packs that are already open; with true it opens the file when
    // needed.
    EXPECT_EQ(m_manager->GetPack(path.c_str(), false), nullptr);
    EXPECT_TRUE(m_manager->OpenPack(path.c_str()));
    // The second open is refused because the manager already holds this path.
    EXPECT_FALSE(m_manager->OpenPack(path.c_str()));

    IKVPack* first = m_manager->GetPack(path.c_str(), false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetRefCount(), 2);               // the manager's and ours
    IKVPack* second = m_manager->GetPack(path.c_str(), true);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->GetRefCount(), 3);
    second->Release();

    void* asked = nullptr;
    EXPECT_TRUE(first->QueryInterface(IID_IKVPack, &asked));
    EXPECT_EQ(asked, first);
    // Gives back the reference that the successful QueryInterface added; the failed one below adds
    // none.
    first->Release();
    EXPECT_FALSE(first->QueryInterface(GUID{1, 2, 3, {4}}, &asked));
    // asked still held the pack from the first query, so null here shows that a failed query
    // clears it.
    EXPECT_EQ(asked, nullptr);
    first->Release();

    EXPECT_EQ(m_manager->GetPack((m_dir / "missing.kvpack").string().c_str(), true), nullptr);
    EXPECT_FALSE(m_manager->ClosePack((m_dir / "missing.kvpack").string().c_str()));
    EXPECT_TRUE(m_manager->ClosePack(path.c_str()));
    // The first close took the pack out of the manager, so the same path is now unknown.
    EXPECT_FALSE(m_manager->ClosePack(path.c_str()));
}

TEST_F(PackTest, MembersFoundWithoutCaseAndCachedPerWrittenForm)
{
    const std::string path = Make("b.kvpack", {{"package.ini", "OBJECT\nOBJID Main\n!OBJECT\n"}, {"empty.png", ""},
                                               {"Twice.txt", "first"}, {"TWICE.TXT", "second"}});
    IKVPack* pack = m_manager->GetPack(path.c_str(), true);
    ASSERT_NE(pack, nullptr);

    const BYTE* lower = pack->GetMemberData("package.ini");
    const BYTE* upper = pack->GetMemberData("PACKAGE.INI");
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    // Each spelling has its own cached copy, so the two pointers differ although the bytes are
    // equal. Callers must not compare pointers to tell whether two names mean one member.
    EXPECT_NE(lower, upper);
    EXPECT_EQ(pack->GetMemberData("package.ini"), lower);
    // The three lines take 7 + 11 + 8 = 26 bytes, line ends included.
    EXPECT_EQ(pack->GetMemberSize("PACKAGE.INI"), 26u);
    EXPECT_EQ(Bytes(upper, 26), "OBJECT\nOBJID Main\n!OBJECT\n");

    // Names that differ only in case: the first in archive order is found.
    EXPECT_EQ(Bytes(pack->GetMemberData("twice.txt"), 5), "first");
    // Even a spelling that matches the second member exactly gives the first one. Five bytes are
    // enough to tell them apart, as the other would read "secon".
    EXPECT_EQ(Bytes(pack->GetMemberData("TWICE.TXT"), 5), "first");

    // Size 0, missing and null names: no data from any operation.
    EXPECT_EQ(pack->GetMemberData("empty.png"), nullptr);
    EXPECT_EQ(pack->GetMemberSize("empty.png"), 0u);
    EXPECT_EQ(pack->GetMemberData("nothing.png"), nullptr);
    EXPECT_EQ(pack->GetMemberSize(nullptr), 0u);
    EXPECT_EQ(pack->GetMemberData(nullptr), nullptr);
    EXPECT_EQ(pack->GetMemberData(std::string(300, 'a').c_str()), nullptr);
    ASSERT_EQ(pack->MoveToFirstMember(), S_OK);
    // One step from package.ini reaches empty.png, so the walk does stop at a member of size 0;
    // only reading it gives null.
    ASSERT_EQ(pack->MoveToNextMember(), S_OK);
    EXPECT_STREQ(pack->GetCurrentName(), "empty.png");
    // Starts at a non-zero value so that the check below proves the failed read wrote 0.
    DWORD size = 99;
    EXPECT_EQ(pack->ReadCurrentMember(&size), nullptr);
    EXPECT_EQ(size, 0u);
    pack->Release();
}

TEST_F(PackTest, WalkGivesMembersInArchiveOrder)
{
    const std::string path = Make("c.kvpack", {{"zeta.png", "1"}, {"Alpha.png", "22"}, {"mid/beta.png", "333"}});
    IKVPack* pack = m_manager->GetPack(path.c_str(), true);
    ASSERT_NE(pack, nullptr);
    std::vector<std::string> names;
    std::string contents;
    for (HRESULT hr = pack->MoveToFirstMember(); hr == S_OK; hr = pack->MoveToNextMember()) {
        names.push_back(pack->GetCurrentName());
        // Reading another member by name in the middle of the walk must not move the walk.
        // Each spelling is a new cache key, so each read moves the archive.
        const char* const spellings[] = {"ALPHA.PNG", "alpha.PNG", "Alpha.Png"};
        // The three steps of the walk use spellings 0, 1 and 2 in turn. None is the stored
        // "Alpha.png", and none repeats, so no read is answered from the cache.
        EXPECT_NE(pack->GetMemberData(spellings[(names.size() - 1) % 3]), nullptr);
        EXPECT_EQ(pack->GetCurrentName(), names.back());
        DWORD size = 0;
        // Read after the named lookup on purpose: if that lookup had left the archive at
        // Alpha.png, contents would hold "22" at every step.
        const BYTE* data = pack->ReadCurrentMember(&size);
        contents += Bytes(data, size) + "|";
    }
    EXPECT_EQ(names, (std::vector<std::string>{"zeta.png", "Alpha.png", "mid/beta.png"}));
    EXPECT_EQ(contents, "1|22|333|");
    EXPECT_STREQ(pack->GetCurrentName(), "");
    // The failed step that ended the loop cleared the current name, and moving on from there keeps
    // failing instead of starting again.
    EXPECT_EQ(pack->MoveToNextMember(), E_FAIL);
    pack->Release();
}

TEST_F(PackTest, EmptyArchiveHasNoFirstMember)
{
    // minizip finds no end record at the very start of a file, so the bare 22-byte empty
    // archive does not open at all; behind a preamble (as self-extracting archives have) it
    // opens and has no first member.
    const std::string bare = Make("empty.kvpack", {});
    // Confirms the size of the bare archive, so that the failure to open below is about this exact
    // case.
    EXPECT_EQ(bxtest::readFile(bare).size(), 22u);
    EXPECT_EQ(m_manager->GetPack(bare.c_str(), true), nullptr);
    const std::string path = m_dir.write("preamble.kvpack", "#!stub\n" + bxtest::readFile(bare)).string();
    IKVPack* pack = m_manager->GetPack(path.c_str(), true);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->MoveToFirstMember(), E_FAIL);
    EXPECT_STREQ(pack->GetCurrentName(), "");
    DWORD size = 5;
    EXPECT_EQ(pack->ReadCurrentMember(&size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(pack->MoveToNextMember(), E_FAIL);
    pack->Release();
}

TEST_F(PackTest, ClosedPackStillReadsForItsHolder)
{
    const std::string path = Make("d.kvpack", {{"one.txt", "first"}, {"two.txt", "second"}});
    IKVPack* pack = m_manager->GetPack(path.c_str(), true);
    ASSERT_NE(pack, nullptr);
    const BYTE* one = pack->GetMemberData("one.txt");
    ASSERT_TRUE(m_manager->ClosePack(path.c_str()));
    // The manager has dropped its reference and only the test's own is left.
    EXPECT_EQ(pack->GetRefCount(), 1);
    EXPECT_EQ(Bytes(one, 5), "first");
    // This member was not read before the close, so the bytes come from the archive and not from
    // the cache: the pack keeps its file open for as long as it lives.
    EXPECT_EQ(Bytes(pack->GetMemberData("two.txt"), 6), "second");
    // A new GetPack opens a new pack object.
    IKVPack* again = m_manager->GetPack(path.c_str(), true);
    // The old pack is still held, so its address cannot have been reused and the comparison is
    // meaningful.
    EXPECT_NE(again, pack);
    again->Release();
    EXPECT_EQ(pack->Release(), 0);
}

TEST_F(PackTest, LongMemberNamesAreSkippedByTheWalk)
{
    const std::string longName(300, 'n');
    const std::string fits(259, 'f');                  // the longest name the current name holds
    // The two names that are too long stand next to each other, so one step has to skip more than
    // one member. The 260-letter name is just one over the limit.
    const std::string path = Make("e.kvpack", {{"a.txt", "a"}, {longName, "long"}, {std::string(260, 'g'), "g"},
                                               {fits, "fits"}, {"b.txt", "b"}});
    IKVPack* pack = m_manager->GetPack(path.c_str(), true);
    ASSERT_NE(pack, nullptr);
    std::vector<std::string> names;
    for (HRESULT hr = pack->MoveToFirstMember(); hr == S_OK; hr = pack->MoveToNextMember())
        names.push_back(pack->GetCurrentName());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", fits, "b.txt"}));
    EXPECT_EQ(pack->GetMemberData(longName.c_str()), nullptr);
    EXPECT_EQ(pack->GetMemberData(fits.c_str()), nullptr);        // more than 255: never found by name
    ASSERT_EQ(pack->MoveToFirstMember(), S_OK);
    // One step goes from a.txt past both long names to the 259-letter one, which can be read here
    // although a lookup by name does not find it.
    ASSERT_EQ(pack->MoveToNextMember(), S_OK);
    DWORD size = 0;
    const BYTE* data = pack->ReadCurrentMember(&size);
    EXPECT_EQ(Bytes(data, size), "fits");
    pack->Release();
}

// Patches a 32-bit field of the first local header and of the first central header.
void Patch(std::string& zip, size_t localOffset, size_t centralOffset, uint32_t value)
{
    // find stops at the first signature, so the patched headers are those of the member written
    // first.
    const size_t local = zip.find("PK\x03\x04");
    const size_t central = zip.find("PK\x01\x02");
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    for (int i = 0; i < 4; ++i) {
        // ZIP fields are stored low byte first: 2000, or 0x7D0, becomes D0 07 00 00. Both headers
        // get the same value, so they still agree with each other and only the data contradicts
        // them.
        zip[local + localOffset + i] = char((value >> (8 * i)) & 0xFF);
        zip[central + centralOffset + i] = char((value >> (8 * i)) & 0xFF);
    }
}

TEST_F(PackTest, DamagedMembersAreRefused)
{
    const std::string text(1000, 'x');
    struct Case {
        const char* what;
        size_t localOffset, centralOffset;
        uint32_t value;
    };
    // Offsets 14 and 16 are the CRC in the local and the central header, 22 and 24 the
    // uncompressed size. The member really holds 1000 bytes, so 2000 and 500 miss it on either
    // side. Deflate shrinks data by about 1000 to 1 at best, so the few bytes stored here could
    // never grow to 200 MiB.
    const Case cases[] = {
        {"wrong CRC", 14, 16, 0x12345678u},
        {"stated size past the limit", 22, 24, 0x7FFFFFFFu},
        {"stated size beyond what deflate can give", 22, 24, 200u * 1024u * 1024u},
        {"stated size larger than the data", 22, 24, 2000u},
        {"stated size smaller than the data", 22, 24, 500u},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own file name, because the manager keeps a pack open per path and
        // would hand back the one from the case before.
        const std::string path = Make("damaged" + std::to_string(n++) + ".kvpack", {{"x.txt", text}, {"ok.txt", "fine"}});
        std::string zip = bxtest::readFile(path);
        Patch(zip, c.localOffset, c.centralOffset, c.value);
        // Replaces the good archive under the same name, before the manager has opened it.
        m_dir.write(std::filesystem::path(path).filename().string(), zip);
        IKVPack* pack = m_manager->GetPack(path.c_str(), true);
        // The pack itself still opens; the damage shows only when the member is read.
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(pack->GetMemberData("x.txt"), nullptr);
        EXPECT_EQ(pack->GetMemberSize("x.txt"), 0u);
        ASSERT_EQ(pack->MoveToFirstMember(), S_OK);
        DWORD size = 7;
        EXPECT_EQ(pack->ReadCurrentMember(&size), nullptr);
        EXPECT_EQ(size, 0u);
        // A refused member must not spoil the pack: the next one still reads after both failed
        // attempts.
        EXPECT_EQ(Bytes(pack->GetMemberData("ok.txt"), 4), "fine");
        pack->Release();
    }
}

TEST_F(PackTest, TruncatedAndJunkArchivesDoNotOpen)
{
    const std::string path = Make("f.kvpack", {{"a.txt", std::string(5000, 'a')}, {"b.txt", "b"}});
    const std::string zip = bxtest::readFile(path);
    const std::string junk = m_dir.write("junk.kvpack", std::string(4096, '\x5A')).string();
    // The directory and end record of a ZIP stand at its end, so the first half alone cannot be
    // opened.
    const std::string truncated = m_dir.write("cut.kvpack", zip.substr(0, zip.size() / 2)).string();
    const std::string empty = m_dir.write("zero.kvpack", "").string();
    for (const std::string& bad : {junk, truncated, empty}) {
        EXPECT_FALSE(m_manager->OpenPack(bad.c_str())) << bad;
        EXPECT_EQ(m_manager->GetPack(bad.c_str(), true), nullptr) << bad;
    }
}

// An archive written by another ZIP implementation (Python's zipfile), members stored.
TEST_F(PackTest, ReadsStoredMembersOfOtherWriters)
{
    const std::string path = bxtest::fixture("engine/ui/corpus/pack/stored.kvpack").string();
    IKVPack* pack = m_manager->GetPack(path.c_str(), true);
    ASSERT_NE(pack, nullptr);
    // The two calls may run in either order, so the size must be right whether or not the data was
    // read first.
    EXPECT_EQ(Bytes(pack->GetMemberData("package.ini"), pack->GetMemberSize("package.ini")), "OBJECT\n!OBJECT\n");
    EXPECT_EQ(Bytes(pack->GetMemberData("DIR/B.TXT"), pack->GetMemberSize("DIR/B.TXT")), "hello world");
    pack->Release();
}

TEST(PackManagerTest, CreateAndGlobalAccessor)
{
    EXPECT_FALSE(CreatePackManager(nullptr, false));
    IKVPackManager* manager = nullptr;
    ASSERT_TRUE(CreatePackManager(&manager, true));
    EXPECT_EQ(manager->GetRefCount(), 1);
    void* base = nullptr;
    EXPECT_TRUE(manager->QueryInterface(IID_ICoreUnknown, &base));
    EXPECT_EQ(base, static_cast<ICoreUnknown*>(manager));
    // Returns the reference taken by QueryInterface, which brings the count back to 1.
    manager->Release();
    SetGlobalPackManager(manager);
    EXPECT_EQ(GetGlobalPackManager(), manager);
    SetGlobalPackManager(nullptr);
    EXPECT_EQ(GetGlobalPackManager(), nullptr);
}

} // namespace
