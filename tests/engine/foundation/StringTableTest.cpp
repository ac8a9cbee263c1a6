// Tests of the string tables: the file format, lookups without regard to case, loading folders.
#include <gtest/gtest.h>

#include "FoundationTextSupport.h"
#include "engine/foundation/StringTableManager.h"

using bxtest::Bx;
using bxtest::LogCapture;
using bxtest::LogHas;
using bxtest::TempDir;
using bxtest::U8;

namespace {

// Feeds small table files to the string-table manager and checks what lookups return and what is
// logged. Parse and Get convert between the UTF-8 of the test literals and the engine's own
// character type, so the cases can be written as plain text. One group of tests hands text
// straight to the parser or adds strings one by one; another writes files to a temporary folder
// and loads them by mask. Later texts replace earlier ones under the same key, so the order of
// loading decides what a lookup finds.
HRESULT Parse(StringTableManager& tables, const std::string& text)
{
    // Named so that the characters outlive the call. The length is taken after the conversion,
    // since it counts BXCHAR units and not UTF-8 bytes.
    BXString wide = Bx(text);
    return tables.ParseTable(wide.c_str(), static_cast<uint32_t>(wide.size()));
}

std::string Get(const StringTableManager& tables, const char* table, const char* name)
{
    // The flag true asks for null on a miss instead of a placeholder text, and false keeps the
    // miss out of the log. The converted keys die with this statement, but the text is still read
    // on the next line.
    const BXCHAR* text = tables.GetString(Bx(table).c_str(), Bx(name).c_str(), true, false);
    return text ? U8(text) : std::string("<none>");
}

struct FormatCase {
    const char* what;
    const char* file;
    const char* table;
    const char* name;
    const char* expected;
};

// A row holds a file, the key to look up and the text expected. In "[TABLEALIAS T][A][B]two" the
// name B takes over from A before any text comes, so "two" belongs to B. Once text has begun,
// brackets are plain characters, as in "one[B]two". Blanks before a table name are dropped and
// those after it kept; a string name keeps both.
const FormatCase kFormat[] = {
    {"directive lines", "[TABLEALIAS Menu]\n[Title]\nMain Menu\n", "menu", "TITLE", "Main Menu"},
    {"name and text share a line", "[TABLEALIAS Menu]\r\n[Title]Main Menu\r\n", "Menu", "Title", "Main Menu"},
    {"several directives on a line", "[TABLEALIAS T][A][B]two\n", "T", "B", "two"},
    {"a text runs to the line's end", "[TABLEALIAS T][A]one[B]two\n", "T", "A", "one[B]two"},
    {"blanks inside names are kept", "[TABLEALIAS  Spaced Name ]\n[ key ]\nv\n", "Spaced Name ", " key ", "v"},
    {"colon slash slash is no comment", "[TABLEALIAS W]\n[Url]\nsee http://x.org/a\n", "W", "Url", "see http://x.org/a"},
    {"comment and blanks are cut", "[TABLEALIAS W]\n[C]\n  text   // note\n", "W", "C", "text"},
    {"the last text line wins", "[TABLEALIAS T]\n[K]\nfirst\nsecond\n", "T", "K", "second"},
    {"text before any table is ignored", "[K]\nlost\n[TABLEALIAS T]\n", "T", "K", "<none>"},
    {"table end keeps the table", "[TABLEALIAS T]\n[TABLEEND]\n[K]\nkept\n", "T", "K", "kept"},
    {"a new table keeps the name", "[TABLEALIAS A]\n[K]\na\n[TABLEALIAS B]\nb\n", "B", "K", "b"},
    {"a tab makes a text line", "[TABLEALIAS T]\n[K]\n\t[x]\n", "T", "K", "\t[x]"},
    {"blank lines and CR only", "\r\r[TABLEALIAS T]\r\r\r[K]\rv\r", "T", "K", "v"},
};

TEST(StringTable, FileFormat)
{
    for (const FormatCase& c : kFormat) {
        // A new manager for each row, because the rows reuse table names like T and a text left
        // behind could hide a failure.
        StringTableManager tables;
        EXPECT_EQ(Parse(tables, c.file), S_OK) << c.what;
        EXPECT_EQ(Get(tables, c.table, c.name), c.expected) << c.what;
    }
}

TEST(StringTable, ParseErrorsEndTheFileButKeepEarlierTexts)
{
    struct Case {
        const char* file;
        const char* log;
    } cases[] = {
        {"[TABLEALIAS T]\n[K]\nkept\n\n[Broken\nafter\n", "String Table Parse error (4, 7): Missing closing bracket"},
        {"[TABLEALIAS T]\n[K]\nkept\n[TABLEALIASNoSpace]\n", "String Table Parse error (4, 19): Missing closing bracket"},
        {"[TABLEALIAS T]\n[K]\nkept\n[Name // ]\n", "String Table Parse error (4, 5): Missing closing bracket"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        StringTableManager tables;
        // A failed parse takes nothing back: texts stored before the bad line stay in the table.
        EXPECT_EQ(Parse(tables, c.file), E_FAIL) << c.file;
        EXPECT_EQ(Get(tables, "T", "K"), "kept") << c.file;
        EXPECT_TRUE(LogHas(log, std::string("DebugError:  ") + c.log)) << log.Read();
    }
}

TEST(StringTable, LookupsIgnoreCaseAndReportMisses)
{
    StringTableManager tables;
    ASSERT_EQ(Parse(tables, "[TABLEALIAS Menu]\n[Title]\nMain\n[TABLEALIAS Ünïcode]\n[Ä]\nx\n"), S_OK);
    EXPECT_EQ(Get(tables, "MENU", "title"), "Main");
    // Case is ignored beyond ASCII too, in table names and string names alike.
    EXPECT_EQ(Get(tables, "ÜNÏCODE", "ä"), "x");
    EXPECT_TRUE(tables.HasTable(BXTEXT("menu")));
    EXPECT_FALSE(tables.HasTable(BXTEXT("Other")));
    EXPECT_FALSE(tables.HasTable(BXTEXT("")));
    EXPECT_EQ(tables.AddString(BXTEXT(""), BXTEXT("a"), BXTEXT("b")), E_FAIL);
    EXPECT_EQ(tables.AddString(BXTEXT("a"), nullptr, BXTEXT("b")), E_FAIL);

    // The capture starts here, so the empty log below speaks only for the quiet lookup. Left at
    // their defaults, the flags give the placeholder and log the miss.
    LogCapture log;
    EXPECT_EQ(U8(tables.GetString(BXTEXT("Menu"), BXTEXT("Nope"), false, false)), "String Not Found");
    EXPECT_EQ(log.Read(), "");
    EXPECT_EQ(tables.GetString(BXTEXT(""), BXTEXT("Title"), true, true), nullptr);
    EXPECT_EQ(U8(tables.GetString(BXTEXT("Menu"), BXTEXT("Nope"))), "String Not Found");
    EXPECT_TRUE(LogHas(log, "Error. String Not Found. Table: Menu String Name: Nope")) << log.Read();
}

TEST(StringTable, KeysKeepTheirFirstSpellingAndLaterTextsReplace)
{
    StringTableManager tables;
    EXPECT_EQ(tables.AddString(BXTEXT("Menu"), BXTEXT("Title"), BXTEXT("one")), S_OK);
    EXPECT_EQ(tables.AddString(BXTEXT("MENU"), BXTEXT("TITLE"), BXTEXT("two")), S_OK);
    // The second call found the entry despite the other spelling and replaced its text, so there
    // is still one string.
    EXPECT_EQ(tables.GetStringCount(), 1u);
    EXPECT_EQ(Get(tables, "menu", "title"), "two");
}

TEST(StringTable, LoadTablesTakesFilesInSortedOrderAndSurvivesBrokenOnes)
{
    TempDir dir;
    dir.write("English/b.str", "[TABLEALIAS T]\n[K]\nfrom b\n[Only]\nb\n");
    dir.write("English/A.str", "[TABLEALIAS T]\n[K]\nfrom a\n");
    dir.write("English/c.str", "[TABLEALIAS T]\n[Broken\n");
    dir.write("English/empty.str", "");
    // Fits the folder but not the mask. If it were loaded, it would come after b.str and turn K
    // into "wrong file".
    dir.write("English/notes.txt", "[TABLEALIAS T]\n[K]\nwrong file\n");
    dir.write("Language/z.str", "[TABLEALIAS T]\n[K]\nlocal\n");

    LogCapture log;
    StringTableManager tables;
    // The case differs from the names on disk in both folder and extension, and the files still
    // have to be found.
    const BXString english = Bx(dir.str() + "/english/*.STR");
    // c.str does not parse and empty.str has no text, yet the result is S_OK because other files
    // loaded. The call fails when no file does, as with c.str alone below.
    EXPECT_EQ(tables.LoadTables(english.c_str()), S_OK);
    EXPECT_EQ(Get(tables, "T", "K"), "from b");   // A.str, then b.str: sorted without regard to case
    EXPECT_EQ(Get(tables, "T", "Only"), "b");
    EXPECT_TRUE(tables.IsFileLoaded(Bx(dir.str() + "/english/A.STR").c_str()));
    EXPECT_FALSE(tables.IsFileLoaded(Bx(dir.str() + "/english/notes.txt").c_str()));
    EXPECT_TRUE(LogHas(log, "Missing closing bracket"));

    const BXString language = Bx(dir.str() + "/Language/*.str");
    EXPECT_EQ(tables.LoadTables(language.c_str()), S_OK);
    EXPECT_EQ(Get(tables, "T", "K"), "local");   // the language replaces English key by key

    EXPECT_EQ(tables.LoadTables(Bx(dir.str() + "/English/c.str").c_str()), E_FAIL);   // none parses
    EXPECT_EQ(tables.LoadTables(Bx(dir.str() + "/Missing/*.str").c_str()), E_FAIL);
    EXPECT_TRUE(LogHas(log, "No string tables in " + dir.str() + "/Missing/*.str")) << log.Read();
    EXPECT_EQ(tables.LoadTables(BXTEXT("")), E_FAIL);
    EXPECT_EQ(tables.LoadFile(Bx(dir.str() + "/English/empty.str").c_str()), E_FAIL);
}

TEST(StringTable, TextsAreCleanedUp)
{
    StringTableManager tables;
    // The file holds a backslash and an n, not a line break; the clean-up turns them into one. The
    // three blanks become a single tab.
    ASSERT_EQ(Parse(tables, "[TABLEALIAS T]\n[K]\nOne\\nTwo   three\n"), S_OK);
    EXPECT_EQ(Get(tables, "T", "K"), "One\nTwo\tthree");
}

} // namespace
