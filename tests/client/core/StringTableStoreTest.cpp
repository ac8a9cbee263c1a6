// The library's string tables: loading files, the entry rules, case-blind keys and paths, and
// files that are missing or broken.
#include <gtest/gtest.h>

#include <string>

#include "client/core/StringTableStore.h"
#include "client/core/TextUtils.h"
#include "engine/foundation/StringUtils.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

std::u16string FixturePath(const char* name)
{
    const std::string path = bxtest::fixture((std::string("client/core/fixtures/tables/") + name).c_str()).string();
    return ToUtf16(path.c_str());
}

std::u16string Get(const StringTableStore& store, const char16_t* table, const char16_t* entry)
{
    const char16_t* text = store.Find(table, entry);
    return text ? std::u16string(text) : std::u16string(u"<null>");
}

TEST(StringTables, EntryRules)
{
    StringTableStore store;
    ASSERT_EQ(store.LoadFile(FixturePath("edge-cases.xml").c_str()), S_OK);
    // Inner element only; nothing for the outer one, the empty ones, the nameless table, or the
    // second StringTable.
    EXPECT_EQ(Get(store, u"Edge", u"Inner"), u"inner text");
    EXPECT_EQ(Get(store, u"Edge", u"Outer"), u"<null>");
    EXPECT_EQ(Get(store, u"Edge", u"Empty"), u"<null>");
    EXPECT_EQ(Get(store, u"Edge", u"Blank"), u"<null>");
    EXPECT_EQ(Get(store, u"Edge", u"Late"), u"<null>");
    EXPECT_EQ(Get(store, u"Edge", u"Preface"), u"<null>");
    EXPECT_EQ(Get(store, u"", u"Orphan"), u"<null>");
    // Entities arrive decoded; the last text under a key wins, across tables whose names differ
    // only in case; any case finds a key.
    EXPECT_EQ(Get(store, u"Edge", u"Entity"), u"Fish & Chips <3");
    EXPECT_EQ(Get(store, u"EDGE", u"TWICE"), u"third");
    EXPECT_EQ(Get(store, u"edge", u"deep"), u"from the second table");
    EXPECT_EQ(store.Count(), 4u);
    EXPECT_EQ(store.Find(u"Edge", nullptr), nullptr);
    EXPECT_EQ(store.Find(u"Edge", u""), nullptr);
}

TEST(StringTables, AddAndKeys)
{
    StringTableStore store;
    EXPECT_EQ(store.Add(u"", u"A", u"x"), E_FAIL);
    EXPECT_EQ(store.Add(u"T", u"", u"x"), E_FAIL);
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(store.Add(u"T", u"A", u"one"), S_OK);
    EXPECT_EQ(store.Add(u"t", u"a", u"two"), S_OK);
    EXPECT_EQ(store.Count(), 1u);
    EXPECT_EQ(Get(store, u"T", u"A"), u"two");
    EXPECT_EQ(MakeStringKey(u"IRCMsgs", u"JOIN"), u"IRCMsgs.JOIN");
}

TEST(StringTables, FilesFromElsewhereAndBrokenFiles)
{
    StringTableStore store;
    ASSERT_EQ(store.LoadFile(FixturePath("python-written.xml").c_str()), S_OK);
    EXPECT_EQ(Get(store, u"Python", u"Quote"), u"He said \"<hi>\" & left");
    EXPECT_EQ(Get(store, u"Python", u"Accents"), u"caf\u00e9 \u540d");

    const size_t before = store.Count();
    EXPECT_EQ(store.LoadFile(FixturePath("truncated.xml").c_str()), E_FAIL);
    EXPECT_EQ(Get(store, u"Bad", u"A"), u"<null>");
    EXPECT_EQ(store.LoadFile(FixturePath("no-such-file.xml").c_str()), E_FAIL);
    EXPECT_EQ(store.LoadFile(nullptr), E_FAIL);

    bxtest::TempDir dir;
    // A folder is not a file; a file past the size limit is refused before it is read.
    EXPECT_EQ(store.LoadFile(ToUtf16(dir.str().c_str()).c_str()), E_FAIL);
    EXPECT_EQ(store.LoadText(std::string(StringTableStore::kMaxFileBytes + 1, ' ')), E_FAIL);
    // Deep nesting and junk parse or fail without harm.
    std::string deep = "<StringTable><Table Name=\"D\">";
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    deep += "x";
    EXPECT_EQ(store.LoadText(deep), E_FAIL);
    for (int i = 0; i < 100000; ++i) deep += "</a>";
    deep += "</Table></StringTable>";
    EXPECT_EQ(store.LoadText(deep), S_OK);
    EXPECT_EQ(Get(store, u"D", u"a"), u"x");
    EXPECT_EQ(store.LoadText("\xff\xfe<junk"), E_FAIL);
    EXPECT_EQ(store.LoadText("<NoTables/>"), S_OK);
    EXPECT_EQ(store.Count(), before + 1);
}

TEST(StringTables, ProcessWideRegistrationAndIrcMessages)
{
    bxtest::TempDir dir;
    const std::u16string missing = ToUtf16((dir / "Missing" / "IRCMessages.xml").string().c_str());
    std::u16string otherCase = missing;
    for (char16_t& c : otherCase)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    EXPECT_EQ(RegisterStringTableFile(nullptr), 0);
    EXPECT_EQ(RegisterStringTableFile(u""), 0);
    EXPECT_EQ(RegisterStringTableFile(missing.c_str()), 1);
    EXPECT_EQ(LoadStringTableFile(missing.c_str()), E_FAIL);
    // Still registered after failing, in any letter case.
    EXPECT_EQ(RegisterStringTableFile(missing.c_str()), 0);
    EXPECT_EQ(RegisterStringTableFile(otherCase.c_str()), 0);

    const std::u16string irc = FixturePath("IRCMessages.xml");
    ASSERT_EQ(RegisterStringTableFile(irc.c_str()), 1);
    ASSERT_EQ(LoadStringTableFile(irc.c_str()), S_OK);
    ASSERT_NE(GetIRCString(u"JOIN"), nullptr);
    std::u16string join = GetIRCString(u"join");
    ReplaceAllTokens(join, {{u"[USER]", u"Ann"}, {u"[CHANNEL]", u"#lobby"}});
    EXPECT_EQ(join, u"Ann has joined #lobby.");
    ASSERT_NE(GetIRCString(u"LEAVE"), nullptr);
    EXPECT_EQ(std::u16string(GetIRCString(u"LEAVE")), u"[USER] has left [CHANNEL] <bye>.");
    EXPECT_EQ(GetIRCString(u"KICK"), nullptr);
    EXPECT_EQ(GetIRCString(nullptr), nullptr);
    EXPECT_EQ(RegisterStringTableFile(irc.c_str()), 0);
}

} // namespace
