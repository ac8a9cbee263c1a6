// Entry fields typed into as the shell types: growth and fixed lengths, numeric fields,
// select-all, overwrite, passwords, Enter and Tab, whole UTF-8 characters, read-only fields,
// buffers from the memory manager.
#include <functional>
#include <string>

#include <fstream>
#include <sstream>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/MemManager.h"
#include "engine/ui/EntryField.h"
#include "tests/engine/ui/ControlTestSupport.h"
#include "tests/support/TempDir.h"

using namespace bxtest;
using namespace MWinMsg;

namespace {

// A field at (20, 20, 200 x 20) in the screen, clicked into (focused) before each case.
class Fields : public ControlFixture {
public:
    // Makes the field a child of the screen with id 11, the sender id the expected notes carry,
    // and gives it the pool for its buffer. The tables below call this again for each case, so it
    // must leave nothing over from the field before.
    void SetUp() override
    {
        ControlFixture::SetUp();
        field = new EntryField(screen, &pool, 11);
        field->SetPosition(20, 20);
        field->SetSize(200, 20);
    }
    // The point is not in the field's own coordinates: y 130 lies outside its rows 20 to 40, so
    // the click counts on where the fixture puts the screen. Whoever moves the field in SetUp must
    // move this point and the double clicks in the table with it.
    void Focus() { Click(150, 130); }
    void Keys(std::initializer_list<uint32_t> keys)
    {
        for (uint32_t k : keys) Key(k);
    }
    // Lives as long as the test object, so the TearDown and SetUp calls inside the tables do not
    // renew it. The live block count of 1 in GrowthUnlessFixed therefore also shows that the
    // earlier round's field gave its block back.
    MemManager pool{"FieldTest"};
    EntryField* field = nullptr;
};

TEST_F(Fields, TypingTable)
{
    // The caret is a byte offset into the UTF-8 text, not a count of characters. The notes are
    // compared whole and in order, so a missing, extra or early notification fails the case.
    struct Case {
        const char* what;
        std::function<void(Fields&)> drive;
        std::string text;
        int32_t caret;
        std::vector<Note> notes;
    };
    const Note changed{0x802D, 11, 0, 0};
    const std::vector<Case> cases = {
        {"a fresh field is empty", [](Fields& t) { t.Type("ab"); }, "ab", 2, {changed, changed}},
        {"numeric: '-' only first",
         [](Fields& t) {
             // The first '-' stands at position 0 and is taken; the second comes at caret 2 and is
             // refused, as is the 'a'. Three accepted characters give three change events, so
             // refused ones must stay silent.
             t.field->SetNumeric(1);
             t.Type("-1-2a");
         },
         "-12", 3, {changed, changed, changed}},
        {"select all, then a letter replaces it without a change event",
         [](Fields& t) {
             t.field->SetText("hello");
             t.DoubleClick(150, 130);
             t.Type("x");
         },
         "x", 1, {}},
        {"select all, then Backspace empties",
         [](Fields& t) {
             t.field->SetText("hello");
             t.DoubleClick(150, 130);
             t.Key(MWinKey::Backspace);
         },
         "", 0, {changed}},
        {"overwrite replaces in the middle, appends at the end",
         [](Fields& t) {
             // Home and Right put the caret at 1, so X replaces b and Y replaces c, giving aXYd
             // with the caret at 3. End moves it to 4, where nothing is left to replace and Z is
             // appended.
             t.field->SetText("abcd");
             t.Keys({MWinKey::Home, MWinKey::Right, MWinKey::Insert});
             t.Type("XY");
             t.Key(MWinKey::End);
             t.Type("Z");
         },
         "aXYdZ", 5, {changed, changed, changed}},
        {"insert in the middle, Delete and Backspace",
         [](Fields& t) {
             // From caret 1 the b gives abce with the caret at 2; Delete then takes the c after it
             // and Backspace the b before it.
             t.field->SetText("ace");
             t.Keys({MWinKey::Home, MWinKey::Right});
             t.Type("b");
             t.Keys({MWinKey::Delete, MWinKey::Backspace});
         },
         "ae", 1, {changed, changed, changed}},
        {"Enter and Tab", [](Fields& t) { t.Keys({MWinKey::Tab, MWinKey::Enter}); }, "", 0,
         {{0x8055, 11, 0, 0}, {0x802C, 11, 0, 0}}},
        {"José: é is one character for the caret, Backspace and Delete",
         [](Fields& t) {
             // Six bytes arrive but only five change events, as é reports once when its second
             // byte completes it. The caret goes from 6 to 5 to 3, Backspace takes the s and
             // leaves 2, and Right steps over both bytes of é to 4.
             t.Type("Jos\xC3\xA9!");
             t.Keys({MWinKey::Left, MWinKey::Left, MWinKey::Backspace, MWinKey::Right});
         },
         "Jo\xC3\xA9!", 4, {changed, changed, changed, changed, changed, changed}},
        {"José: Delete takes the whole character",
         [](Fields& t) {
             t.field->SetText("Jos\xC3\xA9");
             t.Keys({MWinKey::End, MWinKey::Left, MWinKey::Delete});
         },
         "Jos", 3, {changed}},
        {"broken sequences are dropped",
         [](Fields& t) {
             // A stray continuation byte, a lead byte followed by a letter, an overlong sequence
             // and two control characters, all without a change event. The literal is split
             // because a letter such as b right after \xA9 would be read as another hex digit.
             t.Type("a\xA9" "b\xC3" "c\xE0\x80\x80" "d\x01\x7F");
         },
         "abcd", 4, {changed, changed, changed, changed}},
        {"Ctrl characters and special codes are refused or swallowed",
         [](Fields& t) {
             // The return value tells the two apart: 0 means the character was not handled, 1 that
             // it was consumed although text and caret stay as they are.
             EXPECT_EQ(t.Char('a' | MWinKey::CtrlBit), 0);
             EXPECT_EQ(t.Char(MWinKey::Backspace), 1);
             EXPECT_EQ(t.Char(MWinKey::PageUp), 1);
         },
         "", 0, {}},
        {"read-only ignores typing",
         [](Fields& t) {
             t.field->SetReadOnly(1);
             t.Type("abc");
             t.Key(MWinKey::Backspace);
         },
         "", 0, {}},
        {"a fixed field of 4 never splits é at its end",
         [](Fields& t) {
             // The maximum counts bytes: Jos takes 3 and é needs 2 more, which makes 5, so it is
             // dropped whole and sends no event.
             t.field->SetFixedLength(1);
             t.field->SetMaxLength(4);
             t.Type("Jos\xC3\xA9");
         },
         "Jos", 3, {changed, changed, changed}},
        {"insert at a full fixed field: the last character falls off whole",
         [](Fields& t) {
             // The four bytes of abé fill the field. An x in front would make five, and cutting
             // one byte would leave half of é, so both its bytes go and three remain.
             t.field->SetFixedLength(1);
             t.field->SetMaxLength(4);
             t.Type("ab\xC3\xA9");
             t.Key(MWinKey::Home);
             t.Type("x");
         },
         "xab", 1, {changed, changed, changed, changed}},
        {"a field without a buffer gets one at the next character",
         [](Fields& t) {
             // The refused maximum leaves the field with no buffer at all, so code that reads
             // GetBuffer must be ready for null until the next character is typed.
             EXPECT_EQ(t.field->SetMaxLength(-1), E_FAIL);
             EXPECT_EQ(t.field->GetBuffer(), nullptr);
             t.Type("q");
         },
         "q", 1, {changed}},
        {"disabled swallows everything",
         [](Fields& t) {
             t.field->SetDisabled(1, 0);
             t.Type("abc");
         },
         "", 0, {}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Focus();
        // Cleared after the click, so that only what the case itself does is compared.
        Log().Clear();
        c.drive(*this);
        EXPECT_EQ(std::string(field->GetText()), c.text) << c.what;
        EXPECT_EQ(std::string(field->GetBuffer() ? field->GetBuffer() : ""), c.text) << c.what;
        EXPECT_EQ(field->GetCaret(), c.caret) << c.what;
        EXPECT_EQ(Notes({0x802C, 0x802D, 0x8055}), c.notes) << c.what;
        EXPECT_LE(field->GetCaret(), static_cast<int32_t>(std::string(field->GetText()).size())) << c.what;
    }
}

TEST_F(Fields, GrowthUnlessFixed)
{
    const std::string forty(40, 'x');
    for (int32_t fixed : {0, 1}) {
        TearDown();
        SetUp();
        Focus();
        field->SetFixedLength(fixed);
        Type(forty.c_str());
        // The maximum starts at 39. The fortieth character does not fit, so a growing field goes
        // up by 40 to 79, while a fixed one drops the character and keeps 39.
        EXPECT_EQ(field->GetMaxLength(), fixed ? 39 : 79) << fixed;
        EXPECT_EQ(std::string(field->GetText()).size(), fixed ? 39u : 40u) << fixed;
    }
    // Set texts grow the maximum in steps of 40 until it passes their length.
    field->SetFixedLength(0);
    // The field is the one from the fixed round, with a maximum of 39. It grows over 79 and 119 to
    // 159, the first step with room for 130 characters, and the caret goes back to the start.
    field->SetText(std::string(130, 'y').c_str());
    EXPECT_EQ(field->GetMaxLength(), 159);
    EXPECT_EQ(field->GetCaret(), 0);
    // The buffer is the memory manager's: one block, gone with the field.
    EXPECT_EQ(pool.GetLiveBlockCount(), 1u);
    EXPECT_TRUE(pool.ValidPointer(field->GetBuffer()));
    delete field;
    field = nullptr;
    EXPECT_EQ(pool.GetLiveBlockCount(), 0u);
}

TEST_F(Fields, UnprintableCodesAreLoggedButNeverAPasswordsBytes)
{
    TempDir dir;
    const std::string log = (dir / "debug.err").string();
    SetDebugLogPath(log.c_str());
    Focus();
    Char(0x01);
    for (uint32_t keyed : {0x08u, 0x09u, 0x0Du, 0x1Bu}) Char(keyed);   // the characters of keys handled as keys
    field->SetPassword(1);
    // Inside a password field even the code of a refused character would give away part of what
    // was typed, so neither this one nor the next may appear in the log.
    Char(0x02);
    Char(0xA9);   // a stray continuation byte of a typed secret
    // Detaches the log from the temporary folder before the file is read and the folder goes away
    // with the test.
    SetDebugLogPath(static_cast<const char*>(nullptr));
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    // This is a substring search, which 13 or 169 would satisfy as well; the checks below rule
    // those out.
    EXPECT_NE(text.str().find("Tried to enter unprintable character: 1"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("character: 2"), std::string::npos);
    for (const char* keyed : {"character: 8", "character: 9", "character: 13", "character: 27"})
        EXPECT_EQ(text.str().find(keyed), std::string::npos) << keyed;
    EXPECT_EQ(text.str().find("character: 169"), std::string::npos);
}

TEST_F(Fields, EnterDropsTheFocusUnlessKept)
{
    Focus();
    EXPECT_EQ(MWin::GetFocus(), field);
    Key(MWinKey::Enter);
    EXPECT_EQ(MWin::GetFocus(), nullptr);
    field->SetKeepFocusOnEnter(1);
    Focus();
    Key(MWinKey::Enter);
    EXPECT_EQ(MWin::GetFocus(), field);
    // Focus changes reach the parent unchanged.
    EXPECT_FALSE(Log().Of(FocusGained).empty());
}

TEST_F(Fields, DisplayMasksAndShowsTheCaret)
{
    // The expected strings show the caret as a bar at its place in the text. A password gives one
    // star for each character, so the four bytes of abé become three stars.
    const struct {
        const char* what;
        std::function<void(Fields&)> drive;
        std::string display;
    } cases[] = {
        {"caret at the start after a text", [](Fields& t) { t.field->SetText("abc"); }, "|abc"},
        {"password", [](Fields& t) {
             t.field->SetText("ab\xC3\xA9");
             t.field->SetPassword(1);
             t.Key(MWinKey::End);
         },
         "***|"},
        {"empty", [](Fields&) {}, "|"},
        {"not focused: no caret", [](Fields& t) {
             t.field->SetText("abc");
             MWin::KillFocus();
         },
         "abc"},
        {"read-only: no caret", [](Fields& t) {
             t.field->SetText("abc");
             t.field->SetReadOnly(1);
         },
         "abc"},
        {"fixed: cut to the maximum", [](Fields& t) {
             // Text and bar together would be four characters, one over the maximum of 3, so the
             // bar at the end is what gets cut.
             t.field->SetFixedLength(1);
             t.field->SetMaxLength(3);
             t.Type("abc");
         },
         "abc"},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Focus();
        c.drive(*this);
        EXPECT_EQ(field->MakeDisplayText(), c.display) << c.what;
    }
}

}   // namespace
