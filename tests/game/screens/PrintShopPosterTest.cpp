// The poster windows of the shipped templates built from their packs: the fifteen controls
// filled from a candidate, the party colour packed into the name and year, the slogan shown as
// typed, layouts that leave controls out, templates whose size or pack cannot be used, and a
// click hiding the window.
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/foundation/DebugLog.h"
#include "game/content/ContentFactories.h"
#include "game/content/classCandidateFromFile.h"
#include "engine/ui/LayoutPacks.h"
#include "game/screens/CPrintShopEntryWnd.h"
#include "game/screens/CPrintShopTemplate.h"
#include "game/screens/CPrintingWnd.h"
#include "game/screens/CPrintShopTemplateWnd.h"
#include "tests/game/screens/FrontEndFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

using namespace bxtest;

namespace {

// Base for the poster tests: SetUp() loads the shipped templates into the list, Template() lends
// one of them and Poster() builds its window under root_. The log goes to a file in the temporary
// folder, so a test can read back what the templates wrote.
class PrintShopPosterTest : public FrontEndFixture {
protected:
    void SetUp() override
    {
        FrontEndFixture::SetUp();
        LoadTable("PrintShopWnd.str");
        SetDebugLogPath((dir / "debug.err").string().c_str());
        InstallContentFactories();
        // The list has to exist before the XML is loaded, because the tests reach the loaded
        // templates through it.
        CreatePrintShopTemplateList();
        ASSERT_EQ(LoadGenericXMLFile((contentDir() / "Data" / "English" / "PrintShopTemplates.xml").string().c_str(),
                                     nullptr, 0, nullptr),
                  S_OK);
    }
    void TearDown() override
    {
        // The windows go first, while the list can still be asked for its templates; once the list
        // is destroyed there is no way to reach them by index.
        for (uint32_t i = 0; i < GetPrintShopTemplateCount(); ++i) Template(i)->DestroyWindow();
        DestroyPrintShopTemplateList();
        FrontEndFixture::TearDown();
    }
    // The template at an index (the list keeps it), its pack named by its shipped path.
    CPrintShopTemplate* Template(uint32_t index)
    {
        // The lookup hands out a counted reference. It is given back at once, so callers get a
        // borrowed pointer that holds until the list is destroyed and must not release it.
        CPrintShopTemplate* t = GetPrintShopTemplate(index);
        if (t) t->Release();
        return t;
    }
    // Puts the full path of the pack into the template through ReadAttribute(), then lets the
    // template build its window. The index must be in range, since the template is used without a
    // null check.
    CPrintShopTemplateWnd* Poster(uint32_t index)
    {
        CPrintShopTemplate* t = Template(index);
        const std::string pack = (contentDir() / "Screens" / t->GetKVPack()).string();
        t->ReadAttribute("KVPack", pack.c_str());
        // An ASSERT cannot be used in a function that returns a value, so a failed build is only
        // recorded here and the callers assert that the window is not null.
        EXPECT_TRUE(t->InitializeWindow(root_)) << t->GetName();
        return t->GetWindow();
    }
    std::string TextOf(CPrintShopTemplateWnd* w, int control)
    {
        MWin* c = w->GetControl(control);
        return c ? c->GetText() : "<none>";
    }
    std::string Log() { return readFile(dir / "debug.err"); }

    TempDir dir;
};

TEST_F(PrintShopPosterTest, ColourComponentsPackAsARGBBytes)
{
    // The components are given in the order red, green, blue, alpha, while the packed value
    // carries alpha in its top byte.
    struct Case {
        float rgba[4];
        uint32_t argb;
    };
    // Half up rounding by hand: 0.5 x 255 + 0.5 = 128 = 0x80, 0.25 gives 64.25, cut to 0x40, and
    // 0.75 gives 191.75, cut to 0xBF. The last row is the red used for the posters in the next
    // test.
    const Case cases[] = {
        {{1, 1, 1, 1}, 0xFFFFFFFFu},
        {{0, 0, 0, 0}, 0x00000000u},
        {{0.5f, 0.25f, 0.75f, 1}, 0xFF8040BFu},   // x 255 + 0.5, cut
        {{2, -1, 1.5f, 0.2f}, 0x33FF00FFu},      // clamped beyond 0..1
        {{0.8f, 0.1f, 0.1f, 1}, 0xFFCC1A1Au},
    };
    for (const Case& c : cases) EXPECT_EQ(CPrintShopTemplateWnd::PackColour(c.rgba), c.argb) << std::hex << c.argb;
}

TEST_F(PrintShopPosterTest, ShippedPostersFillTheirControlsWithNamesColourAndSlogan)
{
    // Fatal on purpose: the code below uses the indices 0 to 2 directly.
    ASSERT_EQ(GetPrintShopTemplateCount(), 3u);
    const float red[4] = {0.8f, 0.1f, 0.1f, 1.0f};
    for (uint32_t i = 0; i < 3; ++i) {
        CPrintShopTemplateWnd* poster = Poster(i);
        ASSERT_NE(poster, nullptr);
        SCOPED_TRACE(Template(i)->GetName());
        // The window takes its size from the template's attributes, so a page drawn from it has
        // the size the template names.
        const RECT r = poster->GetRect();
        EXPECT_EQ(r.right - r.left, Template(i)->GetKVPackWidth());
        EXPECT_EQ(r.bottom - r.top, Template(i)->GetKVPackHeight());
        EXPECT_TRUE(poster->IsHiddenInTree());

        // No appearance: names, colour and logo only, nothing asked of the picture maker.
        poster->SetCandidateContent("Ada", "Lovelace", nullptr, red, "gfx/Logos/Unity.png");
        // The percent signs and the tag would be altered if the slogan went through a format
        // string or were read as markup; the table below expects it unchanged, in the shadow as
        // well.
        poster->SetSlogan("100% <b>honest</b> %s");
        // The last two texts were passed in by neither call above, so the poster has to supply
        // them itself.
        const struct {
            int control;
            const char* text;
        } texts[] = {{CPrintShopTemplateWnd::kFullName, "Ada Lovelace"},
                     {CPrintShopTemplateWnd::kFullNameShadow, "Ada Lovelace"},
                     {CPrintShopTemplateWnd::kLastName, "Lovelace"},
                     {CPrintShopTemplateWnd::kLastNameShadow, "Lovelace"},
                     {CPrintShopTemplateWnd::kFirstName, "Ada"},
                     {CPrintShopTemplateWnd::kFirstNameShadow, "Ada"},
                     {CPrintShopTemplateWnd::kSlogan, "100% <b>honest</b> %s"},
                     {CPrintShopTemplateWnd::kSloganShadow, "100% <b>honest</b> %s"},
                     {CPrintShopTemplateWnd::kPresident, "For President in"},
                     {CPrintShopTemplateWnd::kYear, "2012"}};
        // A layout may leave controls out, so missing ones are passed over here. The checks after
        // the loop name some that must be missing and some that must be there.
        for (const auto& t : texts)
            if (MWin* control = poster->GetControl(t.control)) EXPECT_EQ(std::string(control->GetText()), t.text);
        // 0.8 and 0.1 pack to 0xCC and 0x1A, which makes the party's red 0xFFCC1A1A.
        for (int control : {CPrintShopTemplateWnd::kFullName, CPrintShopTemplateWnd::kYear})
            if (MWin* c = poster->GetControl(control)) EXPECT_EQ(c->GetTextColor(), 0xFFCC1A1Au);
        // The shadows keep the layout's colour.
        if (MWin* shadow = poster->GetControl(CPrintShopTemplateWnd::kFullNameShadow))
            EXPECT_NE(shadow->GetTextColor(), 0xFFCC1A1Au);
    }
    // The sticker has no full name and no logo: every control it has is still filled.
    CPrintShopTemplateWnd* sticker = Template(1)->GetWindow();
    // Asking for a control the layout lacks gives null, so code that fills a poster has to check
    // each control before using it.
    EXPECT_EQ(sticker->GetControl(CPrintShopTemplateWnd::kFullName), nullptr);
    EXPECT_EQ(sticker->GetControl(CPrintShopTemplateWnd::kPartyLogo), nullptr);
    // Shows that the nulls above come from the layout and not from a window that has no controls
    // at all.
    EXPECT_EQ(TextOf(sticker, CPrintShopTemplateWnd::kLastName), "Lovelace");
    // The button has no head picture.
    EXPECT_EQ(Template(2)->GetWindow()->GetControl(CPrintShopTemplateWnd::kHead), nullptr);
    EXPECT_EQ(TextOf(Template(2)->GetWindow(), CPrintShopTemplateWnd::kFirstName), "Ada");
}

TEST_F(PrintShopPosterTest, TheDefaultLayoutHasEveryControl)
{
    auto* poster = new CPrintShopTemplateWnd(root_);
    // Built without a template, the window names the default layout by itself.
    EXPECT_EQ(poster->GetLayoutName(), CPrintShopTemplateWnd::kDefaultLayout);
    UsePack(poster, "ButtonPrint_Test");
    poster->Initialize();
    ASSERT_TRUE(poster->IsInitialized());
    // The control numbers run from 0 without gaps, so a control added to the enumeration is
    // checked here without a change to the test.
    for (int control = 0; control < CPrintShopTemplateWnd::kControlCount; ++control)
        EXPECT_NE(poster->GetControl(control), nullptr) << control;
    poster->Close();
}

TEST_F(PrintShopPosterTest, TheTableHasEveryKeyOfThePrintShop)
{
    // The table was loaded in SetUp(); a null means the key is not in it.
    for (const char* key : {"Title", "Back", "Print", "Slogan", "SelectTemplate", "NowPrinting", "ForPresidentIn", "Year"})
        EXPECT_NE(strings.GetString("PrintShopWnd", key, true), nullptr) << key;
}

TEST_F(PrintShopPosterTest, PictureNamesFollowCandidateAndPose)
{
    // The name is a fixed prefix, the first name, the last name and a word for the pose; pose 0
    // ends in CLOSEUP and pose 2 in HEADONLY.
    EXPECT_EQ(CPrintShopTemplateWnd::PictureName("Ada", "Lovelace", 0), "PrintShopCandidateThumbnail_Ada_Lovelace_CLOSEUP");
    EXPECT_EQ(CPrintShopTemplateWnd::PictureName("Ada", "Lovelace", 2), "PrintShopCandidateThumbnail_Ada_Lovelace_HEADONLY");
    // Two candidates who share a first name and a pose must still get different names, or one
    // would be shown with the other's picture.
    EXPECT_NE(CPrintShopTemplateWnd::PictureName("Ada", "Lovelace", 1),
              CPrintShopTemplateWnd::PictureName("Ada", "Byron", 1));
}

TEST_F(PrintShopPosterTest, ACandidateWithoutAppearanceChangesNothing)
{
    CPrintShopTemplateWnd* poster = Poster(0);
    ASSERT_NE(poster, nullptr);
    // Set beforehand so that there is something to lose if one of the two calls below touched the
    // poster.
    poster->SetSlogan("Keep");
    auto* candidate = new classCandidateFromFile;
    // A new candidate starts with a count of zero. The test takes its own reference first, and the
    // Release() at the end gives it back.
    candidate->AddRef();
    poster->FillFromCandidate(candidate);
    poster->FillFromCandidate(nullptr);
    EXPECT_EQ(TextOf(poster, CPrintShopTemplateWnd::kFullName), "");
    EXPECT_EQ(TextOf(poster, CPrintShopTemplateWnd::kSlogan), "Keep");
    candidate->Release();
}

TEST_F(PrintShopPosterTest, AClickHidesThePoster)
{
    CPrintShopTemplateWnd* poster = Poster(2);
    ASSERT_NE(poster, nullptr);
    // A poster is built hidden, so it must be shown before a click can be seen to hide it.
    poster->Show();
    ASSERT_FALSE(poster->IsHiddenInTree());
    // The mouse move is reported as handled too, yet leaves the poster visible; the click alone
    // hides it, and a key is passed on with 0.
    EXPECT_EQ(poster->HandleEvent(poster, MWinMsg::Word(MWinMsg::MouseMove), 0, 0), 1);
    EXPECT_FALSE(poster->IsHiddenInTree());
    EXPECT_EQ(poster->HandleEvent(poster, MWinMsg::Word(MWinMsg::LeftClick), 0, 0), 1);
    EXPECT_TRUE(poster->IsHiddenInTree());
    EXPECT_EQ(poster->HandleEvent(poster, MWinMsg::Word(MWinMsg::KeyDown), 0, 0), 0);
}

TEST_F(PrintShopPosterTest, UnusableSizesAndMissingPacksLeaveTheTemplateWithoutAWindow)
{
    CPrintShopTemplate* t = Template(0);
    const unsigned children = root_->GetChildCount();
    // Zero, a negative number, one more than 4096 and a number too large for 32 bits. Only the
    // width is changed; the height stays at 1024, as the log line checked below shows.
    for (const char* size : {"0", "-20", "4097", "99999999999"}) {
        t->ReadAttribute("KVPackWidth", size);
        EXPECT_FALSE(t->InitializeWindow(root_)) << size;
        EXPECT_EQ(t->GetWindow(), nullptr);
    }
    EXPECT_EQ(root_->GetChildCount(), children);   // refused before a window was made
    // A usable width again, so that the failures below can come from the missing pack alone.
    t->ReadAttribute("KVPackWidth", "300");
    t->ReadAttribute("KVPack", (dir / "Missing.kvpack").string().c_str());
    EXPECT_FALSE(t->InitializeWindow(root_));
    // The second try fails like the first and is there to show that the message is not written
    // again.
    EXPECT_FALSE(t->InitializeWindow(root_));
    EXPECT_EQ(t->GetWindow(), nullptr);
    const std::string log = Log();
    EXPECT_NE(log.find("refused: page size 0 x 1024"), std::string::npos) << log;
    const size_t missing = log.find("unusable: layout pack");
    ASSERT_NE(missing, std::string::npos) << log;
    // The search starts one character after the first hit, so it finds only a second message.
    EXPECT_EQ(log.find("unusable: layout pack", missing + 1), std::string::npos);   // logged once
}

TEST_F(PrintShopPosterTest, RowsShowTheirTemplateAndHoldIt)
{
    // The row finds its own layout among the registered packs, and its controls are asked for
    // straight after construction.
    ASSERT_GE(RegisterLayoutPacks((contentDir() / "Screens").string().c_str(), true), 1);
    for (uint32_t i = 0; i < GetPrintShopTemplateCount(); ++i) {
        CPrintShopTemplate* t = Template(i);
        SCOPED_TRACE(t->GetName());
        auto* row = new CPrintShopEntryWnd(root_);
        ASSERT_NE(row->GetControl(CPrintShopEntryWnd::kPicture), nullptr);
        EXPECT_EQ(row->GetWidth(), 360);
        EXPECT_EQ(row->GetHeight(), 110);
        // Taken before the row is filled; the counts below are measured against it, whatever the
        // list itself holds.
        const LONG refs = t->GetRefCount();
        row->SetContent(t->GetImage().c_str(), t->GetDisplayName().c_str(), t->GetDescription().c_str(), t);
        row->SetEntryId(static_cast<int32_t>(i));
        EXPECT_EQ(std::string(row->GetControl(CPrintShopEntryWnd::kTitle)->GetText()), t->GetDisplayName());
        EXPECT_EQ(std::string(row->GetControl(CPrintShopEntryWnd::kDetails)->GetText()), t->GetDescription());
        EXPECT_EQ(t->GetRefCount(), refs + 1);
        // GetTemplate() adds a reference for the caller, which is why it is released two lines
        // below. Without that the count would stay one too high.
        CPrintShopTemplate* held = row->GetTemplate();
        EXPECT_EQ(held, t);
        held->Release();
        row->SetContent("", "", "", nullptr);   // a row refilled lets go of the old template
        EXPECT_EQ(t->GetRefCount(), refs);
        EXPECT_EQ(row->GetTemplate(), nullptr);
        // Filled once more so that the row holds a reference when it is deleted; its destructor
        // has to give that back.
        row->SetContent(t->GetImage().c_str(), t->GetDisplayName().c_str(), t->GetDescription().c_str(), t);
        delete row;
        EXPECT_EQ(t->GetRefCount(), refs);
    }
}

TEST_F(PrintShopPosterTest, TheNoticeIsReadyAtOnceAndSwallowsClicks)
{
    ASSERT_GE(RegisterLayoutPacks((contentDir() / "Screens").string().c_str(), true), 1);
    auto* notice = new CPrintingWnd(root_);
    // The constructor alone makes the notice findable, and deleting it must clear that again, or
    // the lookup would return a dead window.
    EXPECT_EQ(FindPrintingWnd(), notice);
    // The layout is already in before Initialize() is called, so the notice can be put up without
    // waiting for a load.
    EXPECT_TRUE(notice->HasRecords());
    notice->Initialize();
    ASSERT_NE(notice->GetControl(CPrintingWnd::kTitle), nullptr);
    EXPECT_EQ(std::string(notice->GetControl(CPrintingWnd::kTitle)->GetText()), Text("PrintShopWnd", "NowPrinting"));
    // Returning 1 keeps the click from the screen behind the notice, while a key gets 0 and is not
    // taken.
    EXPECT_EQ(notice->HandleEvent(notice, MWinMsg::Word(MWinMsg::LeftClick), 0, 0), 1);
    EXPECT_EQ(notice->HandleEvent(notice, MWinMsg::Word(MWinMsg::KeyDown), 0, 0), 0);
    delete notice;
    EXPECT_EQ(FindPrintingWnd(), nullptr);
}

} // namespace
