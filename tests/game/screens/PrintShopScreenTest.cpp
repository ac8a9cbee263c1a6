// The print shop screen from its shipped pack: the template rows, a row clicked selecting and
// previewing its template, the slogan typed into the poster, the candidate handed over by the
// set-up screen, Print dimmed without a template, and Back returning to the set-up screen.
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/foundation/DebugLog.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/LayoutPacks.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/classGame.h"
#include "game/content/ContentFactories.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CPrintShopEntryWnd.h"
#include "game/screens/CPrintShopTemplate.h"
#include "game/screens/CPrintShopTemplateWnd.h"
#include "game/screens/CPrintShopWnd.h"
#include "game/screens/CPrintingWnd.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/shell/GameScreens.h"
#include "tests/game/screens/FrontEndFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

using namespace bxtest;

namespace {

// Stands in for the campaign's presenter and keeps the kinds of the popups asked for, in order.
// Ticker messages and news are dropped, and so are the option and the payload of a popup.
class RecordingPresenter : public ICampaignPresenter {
public:
    void AddTickerMessage(const std::string&) override {}
    void AddNewsItem(CNewsItem*) override {}
    // Passes on to the call with an option, so both ways of asking for a popup end up in the same
    // list.
    void QueuePopup(int32_t kind, CMessageData* payload) override { QueuePopupWithOption(kind, -1, payload); }
    void QueuePopupWithOption(int32_t kind, int32_t, CMessageData*) override { kinds.push_back(kind); }
    std::vector<int32_t> kinds;
};

// Creates the shop from its shipped pack but neither loads templates nor shows it. A test calls
// LoadTemplates() and then Open(), or Open() alone to see the screen with an empty list.
class PrintShopScreenTest : public FrontEndFixture {
protected:
    void SetUp() override
    {
        FrontEndFixture::SetUp();
        LoadTable("PrintShopWnd.str");
        SetDebugLogPath((dir / "debug.err").string().c_str());
        InstallContentFactories();
        CreatePrintShopTemplateList();
        // The rows and the printing notice have layouts of their own, found among the registered
        // packs.
        ASSERT_GE(RegisterLayoutPacks((contentDir() / "Screens").string().c_str(), true), 1);
        // The presenter is in place before the game is created and is removed after the game is
        // gone.
        SetCampaignPresenter(&presenter);
        CreateGame();
        shop = static_cast<CPrintShopWnd*>(CreatePrintShopWnd(root_));
        UsePack(shop, "PrintShopWnd");
    }
    void TearDown() override
    {
        for (uint32_t i = 0; i < GetPrintShopTemplateCount(); ++i) {
            CPrintShopTemplate* t = GetPrintShopTemplate(i);
            // The poster windows are destroyed before the base fixture goes; the list that owns
            // the templates is destroyed only after it.
            t->DestroyWindow();
            t->Release();
        }
        // Creating the shop sets this function. It is cleared so that nothing can hand a candidate
        // to a shop that no longer exists.
        GetCandidateSetupLink().printShopSetCandidate = nullptr;
        FrontEndFixture::TearDown();
        DestroyPrintShopTemplateList();
        DestroyGame();
        SetCampaignPresenter(nullptr);
    }
    // The shipped templates, their packs named by their shipped paths.
    void LoadTemplates()
    {
        // Has to run before Open(), because the list is filled from the loaded templates when the
        // screen is shown.
        ASSERT_EQ(LoadGenericXMLFile((contentDir() / "Data" / "English" / "PrintShopTemplates.xml").string().c_str(),
                                     nullptr, 0, nullptr),
                  S_OK);
        for (uint32_t i = 0; i < GetPrintShopTemplateCount(); ++i) {
            CPrintShopTemplate* t = GetPrintShopTemplate(i);
            t->ReadAttribute("KVPack", (contentDir() / "Screens" / t->GetKVPack()).string().c_str());
            t->Release();
        }
    }
    // Shown as the popup handling shows it once the layout is in (no shell: the list is filled
    // at once).
    void Open()
    {
        shop->LoadLayout();
        // No task passes are needed here, unlike on a real device: the layout is ready as soon as
        // it is loaded.
        ASSERT_TRUE(shop->IsReady());
        static_cast<classEditFieldWin*>(shop)->Show();
        ASSERT_TRUE(shop->IsInitialized());
    }
    CPrintShopEntryWnd* Row(int32_t index)
    {
        // The id of a row is the index of its template. A missing entry gives null, and so does
        // one of another type.
        return dynamic_cast<CPrintShopEntryWnd*>(shop->GetList()->FindEntryById(index));
    }
    std::string Selected()
    {
        CPrintShopTemplate* t = shop->GetSelectedTemplate();
        // No selection gives an empty string, so a test can compare the result without a null
        // check.
        std::string name = t ? t->GetDisplayName() : "";
        if (t) t->Release();
        return name;
    }
    // Takes the container's corner off the preview's rectangle, so the result can be compared with
    // what the fit works out. A container at (600, 100) with its preview at (600, 140) gives left
    // 0, top 40.
    RECT PreviewInContainer()
    {
        const RECT c = shop->GetControl(CPrintShopWnd::kPreviewContainer)->GetRect();
        const RECT p = shop->GetControl(CPrintShopWnd::kPreview)->GetRect();
        return {p.left - c.left, p.top - c.top, p.right - c.left, p.bottom - c.top};
    }
    bool PrintDimmed() { return shop->GetControl(CPrintShopWnd::kPrint)->IsDisabled() != 0; }
    // Clicks into the entry first, as a player would, and checks that the focus has moved there.
    // The characters are added to the text already in it, so a second call continues the slogan.
    void Type(const std::string& text)
    {
        Click(shop->GetControl(CPrintShopWnd::kSlogan));
        ASSERT_EQ(MWin::GetFocus(), shop->GetControl(CPrintShopWnd::kSlogan));
        for (char ch : text)
            MWin::SendMessage(MWin::GetFocus(), MWinMsg::Word(MWinMsg::Character), static_cast<unsigned char>(ch), 0);
    }

    TempDir dir;
    RecordingPresenter presenter;
    CPrintShopWnd* shop = nullptr;
};

TEST_F(PrintShopScreenTest, ThePackHasEveryControlAndTheTextsOfTheTable)
{
    // SetUp() did no more than create the shop, and that is enough for it to be found.
    EXPECT_EQ(FindPrintShopWnd(), shop);
    EXPECT_EQ(CreatePrintShopWnd(root_), shop);   // one screen
    EXPECT_TRUE(shop->IsHiddenInTree());
    // Initialized without being shown, so the checks below see the controls as the layout and the
    // text table leave them.
    shop->Initialize();
    ASSERT_TRUE(shop->IsInitialized());
    for (int32_t i = 0; i < CPrintShopWnd::kControlCount; ++i)
        EXPECT_NE(shop->GetControl(i), nullptr) << CPrintShopWnd::kControlNames[i];
    // The captions come from the table; the two dots carry plain step numbers.
    const struct {
        int32_t control;
        std::string text;
    } texts[] = {{CPrintShopWnd::kBack, Text("PrintShopWnd", "Back")},
                 {CPrintShopWnd::kPrint, Text("PrintShopWnd", "Print")},
                 {CPrintShopWnd::kTitle, Text("PrintShopWnd", "Title")},
                 {CPrintShopWnd::kFolderTitle, Text("PrintShopWnd", "SelectTemplate")},
                 {CPrintShopWnd::kSloganTitle, Text("PrintShopWnd", "Slogan")},
                 {CPrintShopWnd::kFolderDot, "1"},
                 {CPrintShopWnd::kSloganDot, "2"}};
    for (const auto& t : texts) EXPECT_EQ(std::string(shop->GetControl(t.control)->GetText()), t.text) << t.text;
    // The notice is made together with the shop, hidden and as wide as the screen it has to cover.
    EXPECT_NE(shop->GetPrintingNotice(), nullptr);
    EXPECT_TRUE(shop->GetPrintingNotice()->IsHiddenInTree());
    EXPECT_EQ(shop->GetPrintingNotice()->GetWidth(), shop->GetWidth());
}

// Ready on the set-up's print-shop page asks for the shop by its popup kind: with no window
// for the kind the request waited for ever and the player was left with nothing on screen.
TEST_F(PrintShopScreenTest, TheShopIsTheWindowOfItsPopupKind)
{
    // Creating the shop must also enter it for its popup kind, as nothing else in SetUp() does so.
    EXPECT_EQ(popups.GetKindWindow(CPrintShopWnd::kPopupKind), shop);
}

TEST_F(PrintShopScreenTest, RowsClickedSelectAndFitEachTemplate)
{
    LoadTemplates();
    Open();
    ASSERT_EQ(shop->GetList()->GetEntryCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        CPrintShopTemplate* t = GetPrintShopTemplate(static_cast<uint32_t>(i));
        ASSERT_NE(Row(i), nullptr) << i;
        EXPECT_EQ(std::string(Row(i)->GetControl(CPrintShopEntryWnd::kTitle)->GetText()), t->GetDisplayName());
        t->Release();
    }
    // The first row is selected and previewed at once.
    EXPECT_EQ(shop->GetList()->GetSelectedEntry(), Row(0));
    // The first row counts as chosen without a click, so Print is available straight away.
    EXPECT_FALSE(PrintDimmed());
    // The frame is measured rather than written down, so a change to the layout moves the expected
    // rectangles with it.
    const int32_t cw = shop->GetControl(CPrintShopWnd::kPreviewContainer)->GetWidth();
    const int32_t ch = shop->GetControl(CPrintShopWnd::kPreviewContainer)->GetHeight();
    // Portrait 768 x 1024, landscape 1024 x 256, square 512 x 512 in the 360 x 560 frame.
    const struct {
        int32_t row;
        // In a frame of 360 x 560 the wide poster is 360 x 256 / 1024 = 90 high and starts at (560
        // - 90) / 2 = 235, the square one starts at 100, and the upright one is 480 high and
        // starts at 40.
        RECT expected;
    } cases[] = {{1, {0, (ch - cw * 256 / 1024) / 2, cw, (ch - cw * 256 / 1024) / 2 + cw * 256 / 1024}},
                 {2, {0, (ch - cw) / 2, cw, (ch - cw) / 2 + cw}},
                 {0, {0, (ch - cw * 1024 / 768) / 2, cw, (ch - cw * 1024 / 768) / 2 + cw * 1024 / 768}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Row 0 comes last because it is selected from the start; clicked first, it would pass
        // even if clicks did nothing.
        Click(Row(c.row));
        EXPECT_EQ(shop->GetList()->GetSelectedEntry(), Row(c.row));
        CPrintShopTemplate* t = GetPrintShopTemplate(static_cast<uint32_t>(c.row));
        EXPECT_EQ(Selected(), t->GetDisplayName());
        EXPECT_NE(t->GetWindow(), nullptr);
        EXPECT_TRUE(t->GetWindow()->IsHiddenInTree());   // drawn off screen only
        t->Release();
        const RECT r = PreviewInContainer();
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST_F(PrintShopScreenTest, FitKeepsTheProportions)
{
    // The side that fills up first sets the scale and the other is centred: 1024 x 768 in 400 x
    // 600 becomes 400 x 300 with 150 above it. A poster of 4096 x 1 shrinks to a height of 0, and
    // one with a width of 0 gets the whole frame, so there is no division by zero.
    const struct {
        int32_t w, h, cw, ch;
        RECT r;
    } cases[] = {{1024, 768, 400, 600, {0, 150, 400, 450}}, {768, 1024, 600, 400, {150, 0, 450, 400}},
                 {512, 512, 300, 500, {0, 100, 300, 400}},  {512, 512, 500, 300, {100, 0, 400, 300}},
                 {4096, 1, 400, 400, {0, 200, 400, 200}},   {0, 10, 400, 300, {0, 0, 400, 300}},
                 // A tall poster in a narrow frame stays inside it.
                 {768, 1024, 360, 560, {0, 40, 360, 520}}};
    for (const auto& c : cases) {
        const RECT r = CPrintShopWnd::FitPreview(c.w, c.h, c.cw, c.ch);
        EXPECT_EQ(r.left, c.r.left) << c.w << "x" << c.h;
        EXPECT_EQ(r.top, c.r.top) << c.w << "x" << c.h;
        EXPECT_EQ(r.right, c.r.right) << c.w << "x" << c.h;
        EXPECT_EQ(r.bottom, c.r.bottom) << c.w << "x" << c.h;
    }
}

TEST_F(PrintShopScreenTest, TheTypedSloganReachesThePosterAndStopsAt200)
{
    LoadTemplates();
    Open();
    CPrintShopTemplate* t = GetPrintShopTemplate(0);
    // Opening the shop has selected this template and built its window. The pointer stays good
    // after the release because the list keeps the template.
    CPrintShopTemplateWnd* poster = t->GetWindow();
    t->Release();
    ASSERT_NE(poster, nullptr);
    Type("Vote 100% <b>");
    EXPECT_EQ(std::string(poster->GetControl(CPrintShopTemplateWnd::kSlogan)->GetText()), "Vote 100% <b>");
    // 13 characters are already there, so 263 are typed in all and the last 63 must be refused.
    Type(std::string(250, 'x'));
    const std::string typed = shop->GetEntryText(CPrintShopWnd::kSlogan);
    EXPECT_EQ(typed.size(), 200u);
    // The poster shows the shortened text as well, not the characters that were refused.
    EXPECT_EQ(std::string(poster->GetControl(CPrintShopTemplateWnd::kSlogan)->GetText()), typed);
    // Showing the screen again starts with an empty slogan.
    shop->UpdateControls();
    // UpdateControls() has emptied the entry, so a slogan does not carry over to the next visit.
    EXPECT_EQ(std::string(shop->GetEntryText(CPrintShopWnd::kSlogan)), "");
}

TEST_F(PrintShopScreenTest, TheSetUpScreenHandsOverTheCandidate)
{
    ASSERT_NE(GetCandidateSetupLink().printShopSetCandidate, nullptr);
    auto* first = new classCandidateFromFile();
    // Brings the count to 1, the test's own reference; whatever is above that belongs to the shop.
    first->AddRef();
    auto* second = new classCandidateFromFile();
    second->AddRef();
    // Goes through the link, as the set-up screen does, and has the same effect as calling
    // SetCandidate() directly below.
    GetCandidateSetupLink().printShopSetCandidate(first);
    EXPECT_EQ(shop->GetCandidate(), first);
    EXPECT_EQ(first->GetRefCount(), 2);
    shop->SetCandidate(second);
    EXPECT_EQ(first->GetRefCount(), 1);   // the old one let go
    EXPECT_EQ(second->GetRefCount(), 2);
    // Null is allowed and simply lets go of the candidate held, leaving the shop with none.
    shop->SetCandidate(nullptr);
    EXPECT_EQ(second->GetRefCount(), 1);
    first->Release();
    second->Release();
}

TEST_F(PrintShopScreenTest, PrintIsDimmedWithoutTemplates)
{
    // LoadTemplates() is left out, so the screen opens on an empty list.
    Open();
    EXPECT_EQ(shop->GetList()->GetEntryCount(), 0);
    EXPECT_TRUE(PrintDimmed());
    EXPECT_EQ(shop->UpdatePrintPreview(), E_FAIL);
    // Nothing to print: refused before the notice shows or a printer is asked.
    EXPECT_FALSE(shop->StartPrint());
    EXPECT_TRUE(shop->GetPrintingNotice()->IsHiddenInTree());
    const std::string log = readFile(dir / "debug.err");
    // The log tells why StartPrint() returned false, and the missing "Printing Started" shows that
    // it stopped before the job began.
    EXPECT_NE(log.find("FAILED to print because no template is selected"), std::string::npos) << log;
    EXPECT_EQ(log.find("Printing Started"), std::string::npos) << log;
    // A device loss marks a refresh that runs at the next event.
    shop->RequestPreviewRefresh();
    // The request only sets a mark; nothing is drawn until an event comes in.
    EXPECT_TRUE(shop->IsPreviewRefreshPending());
    // A plain mouse move is enough. The mark is cleared even though there is no template to draw,
    // so a failed refresh is not tried again at each event.
    shop->HandleEvent(shop, MWinMsg::Word(MWinMsg::MouseMove), 0, 0);
    EXPECT_FALSE(shop->IsPreviewRefreshPending());
}

TEST_F(PrintShopScreenTest, BackDropsThePicturesAndReopensTheSetUp)
{
    LoadTemplates();
    Open();
    ASSERT_TRUE(Shown(shop));
    // Forgets popups asked for while the screen was opening, so that the list below holds those
    // caused by Back.
    presenter.kinds.clear();
    Click(shop->GetControl(CPrintShopWnd::kBack));
    EXPECT_FALSE(Shown(shop));
    // The whole list is compared, so a second request fails the test just as a wrong kind does.
    EXPECT_EQ(presenter.kinds, (std::vector<int32_t>{11}));
}

}   // namespace
