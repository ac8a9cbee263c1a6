// The television popup: the invitation's texts and answers, news paging with NEXT and DONE, the
// follow-up action, popup kind 21's payloads, overlong mod texts, and what it needs shipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CPopupManager.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classWorld.h"
#include "game/content/CForum.h"
#include "game/content/CScenario.h"
#include "game/screens/CScreensPresenter.h"
#include "game/screens/CTVShowPopupWnd.h"
#include "game/screens/LookUpScreens.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/CBXShell.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/game/screens/ScreenLayouts.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

// The shell's window calls the popup manager makes (the program's own are not linked here).
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }

using namespace bxtest;

namespace {

namespace fs = std::filesystem;
using TV = CTVShowPopupWnd;
constexpr uint32_t kPressed = 0x8020;

// Notes what the window would send or resume, so a test can count the calls and no opponent or
// network is needed.
class RecordingTVShow : public CTVShowPopupWnd {
public:
    using CTVShowPopupWnd::CTVShowPopupWnd;
    struct Request {
        int32_t side, slot;
    };
    std::vector<Request> requests;
    int resumes = 0;

protected:
    void SendAttendRequest(int32_t side, int32_t slot) override { requests.push_back({side, slot}); }
    void ResumeOpponent() override { ++resumes; }
};

// Stands in for the game flow and keeps each requested mode in order, which shows both that the
// follow-up happened and that it happened once.
struct RecordingFlow : IGameFlowServices {
    std::vector<int32_t> modes;
    void SetWorldActionMode(int32_t mode) override { modes.push_back(mode); }
};

// Sets up a world with one real forum and two forum slots, and gives the window a layout built
// from control names. The shipped pack is checked separately at the end.
class TVShowPopup : public WindowFixture {
public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The forum's title takes the place of %s, so slot 0 reads "Invited: Night Desk". The
        // description is looked up under the forum's tag, which is why the next key is NightDesk.
        strings_.AddString("TVShowPopupWnd", "Title", "Invited: %s");
        strings_.AddString("TVShowPopupWnd", "NightDesk", "The late news desk.");
        standins::g_strings = &strings_;
        SetGameFlowServices(&flow_);
        InitializeWorld();
        world_ = GetWorld();
        world_->ResetCampaign();
        auto* scenario = new CScenario();
        scenario->AddRef();
        scenario->scenarioImage = "Scenario_USAModern.png";
        auto* forum = new CForum();
        forum->AddRef();
        forum->SetTag("NightDesk");
        forum->SetTitle("Night Desk");
        forum->SetLogo("NightDesk.png");
        scenario->AddForum(forum);
        world_->SetScenario(scenario);
        scenario->Release();
        // Slot 0 names the forum added above. Slot 1 names a tag the scenario does not define, for
        // the case of a show that cannot be found.
        world_->AddForumSlot("NightDesk", "", -1);
        world_->AddForumSlot("NoSuchShow", "", -1);
        window_ = new RecordingTVShow(root_);
        // The names are spelled as the window looks them up, odd spellings included, so they must
        // not be tidied here alone.
        screentest::GiveLayout(*window_, {"TVShowPopupBackground", "TVShowPopupTitle", "TVShowDiscription",
                                          "TVShowPictueFrame", "TVShow_Senerio_Image", "YesBtn", "NoBtn"});
        ASSERT_TRUE(window_->IsReady());
        for (int i = 0; i < 4; ++i) {
            auto& item = items_.emplace_back(std::make_unique<CGameStatusNewsItem>());
            item->SetSubject("Headline " + std::to_string(i));
            item->SetStory("Story " + std::to_string(i));
        }
    }
    void TearDown() override
    {
        world_->ResetCampaign();
        world_->SetScenario(nullptr);
        // The string table and the flow recorder are members of this fixture, so the global
        // pointers to them are cleared before they are destroyed.
        standins::g_strings = nullptr;
        SetGameFlowServices(nullptr);
        WindowFixture::TearDown();
    }
    // Calls the window's handler directly, so a disabled button still delivers its press and the
    // window itself has to decide what to do with it.
    int32_t Press(int32_t control)
    {
        return window_->HandleEvent(window_, MWinMsg::Word(kPressed, static_cast<uint32_t>(control)), 0, 0);
    }
    std::string Text(int32_t control) { return window_->GetControl(control)->GetText(); }
    bool Visible(int32_t control) { return !window_->GetControl(control)->IsHiddenInTree(); }
    bool Enabled(int32_t control) { return !window_->GetControl(control)->IsDisabled(); }
    bool Shown() { return !window_->IsHiddenInTree(); }

    StringTableManager strings_;
    RecordingFlow flow_;
    classWorld* world_ = nullptr;
    RecordingTVShow* window_ = nullptr;
    // The window queues plain pointers to these items, so the fixture owns them. Through
    // unique_ptr each item keeps its address when the vector grows.
    std::vector<std::unique_ptr<CNewsItem>> items_;
};

TEST_F(TVShowPopup, BindsInInvitationModeWithYesAndNo)
{
    EXPECT_STREQ(window_->GetName(), "TVShowPopupWnd");
    EXPECT_EQ(window_->GetLayoutName(), "screens\\TVShowPopupWnd.kvpack");
    for (int32_t i = 0; i < TV::kControlCount; ++i) ASSERT_NE(window_->GetControl(i), nullptr) << i;
    window_->Show();
    EXPECT_EQ(Text(TV::kYes), "YES");
    EXPECT_EQ(Text(TV::kNo), "NO");
    // Invitation mode is what a fresh window starts in; neither ShowInvitation nor ShowNews has
    // been called yet.
    EXPECT_FALSE(window_->IsNewsMode());
    EXPECT_TRUE(Visible(TV::kNo));
    EXPECT_TRUE(Visible(TV::kPicture));
    EXPECT_FALSE(Visible(TV::kScenarioImage));
}

TEST_F(TVShowPopup, InvitationShowsTheForumAndYesAsksToAttendWhileNoSendsNothing)
{
    // The attend request carries the active player's side. Using 1 instead of 0 tells it apart
    // from a value that was simply left at zero.
    world_->SetActivePlayer(1);
    window_->Show();
    window_->ShowInvitation(0);
    EXPECT_EQ(Text(TV::kTitle), "Invited: Night Desk");
    EXPECT_EQ(Text(TV::kDescription), "The late news desk.");
    EXPECT_EQ(window_->GetLogo(), "Gfx\\Logos\\NightDesk.png");

    EXPECT_EQ(Press(TV::kNo), 1);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(window_->requests.empty()) << "declining sends nothing";

    // Either answer closes the window, so it has to be shown and filled again before the other one
    // can be tried.
    window_->Show();
    window_->ShowInvitation(0);
    EXPECT_EQ(Press(TV::kYes), 1);
    EXPECT_FALSE(Shown());
    ASSERT_EQ(window_->requests.size(), 1u);
    EXPECT_EQ(window_->requests[0].side, 1);
    EXPECT_EQ(window_->requests[0].slot, 0);
    EXPECT_EQ(Press(TV::kBackground), 0);
    // The id is that of the YES button but the code is not a press, so the event must be left
    // unhandled.
    EXPECT_EQ(window_->HandleEvent(window_, MWinMsg::Word(0x8004, TV::kYes), 0, 0), 0);

    // A slot without a forum definition shows nothing rather than failing.
    window_->Show();
    window_->ShowInvitation(1);
    EXPECT_EQ(Text(TV::kTitle), "");
    // Only slots 0 and 1 exist, so 57 checks an index past the end of the list.
    window_->ShowInvitation(57);
    EXPECT_EQ(Text(TV::kDescription), "");
}

TEST_F(TVShowPopup, OverlongModTextsAreCutOnCharacterBoundaries)
{
    std::string longTitle;
    // At two bytes a character, a cut at a fixed byte count can fall inside one, which plain ASCII
    // text would never show.
    for (int i = 0; i < 700; ++i) longTitle += "\xC3\xA9";   // 1400 bytes of two-byte characters
    world_->GetScenario()->FindForum("NightDesk")->SetTitle(longTitle.c_str());
    strings_.AddString("TVShowPopupWnd", "NightDesk", std::string(3000, 'd').c_str());
    window_->Show();
    window_->ShowInvitation(0);
    EXPECT_LE(window_->GetTitle().size(), TV::kMaxTitle);
    // "Invited: " is 9 bytes, and whole two-byte characters add an even number, so the length must
    // be odd. An even length would mean that half a character was left at the end.
    EXPECT_EQ(window_->GetTitle().size() % 2, 1u) << "\"Invited: \" plus whole characters";
    // This text is one byte per character, so every position is a boundary and the cut falls
    // exactly on the limit. The title may end a byte short of its own, hence the looser check
    // there.
    EXPECT_EQ(window_->GetDescription().size(), TV::kMaxInvitation);

    items_[0]->SetStory(std::string(9000, 's'));
    // The window still shows the invitation; hiding it lets ShowNews open afresh with the long
    // story.
    window_->Hide(0);
    window_->AddNewsItem(items_[0].get());
    window_->ShowNews();
    EXPECT_EQ(window_->GetDescription().size(), TV::kMaxNewsText);
}

TEST_F(TVShowPopup, NewsPagesWithNextAndAnItemAddedWhileReadingReenablesNext)
{
    window_->AddNewsItem(nullptr);
    EXPECT_EQ(window_->GetQueueSize(), 0u) << "a null item is not queued";
    window_->AddNewsItem(items_[0].get());
    window_->AddNewsItem(items_[1].get());
    window_->ShowNews();
    ASSERT_TRUE(Shown());
    EXPECT_TRUE(window_->IsNewsMode());
    // News mode reuses the two answer buttons: the YES control becomes DONE and the NO control
    // becomes NEXT. Presses below therefore still use kYes and kNo.
    EXPECT_EQ(Text(TV::kYes), "DONE");
    EXPECT_EQ(Text(TV::kNo), "NEXT");
    EXPECT_TRUE(Visible(TV::kScenarioImage));
    EXPECT_FALSE(Visible(TV::kPicture));
    EXPECT_TRUE(Visible(TV::kNo)) << "NEXT is shown so that several notices can be paged";
    EXPECT_EQ(window_->GetLogo(), "gfx/Logos/Scenario_USAModern.png");
    EXPECT_EQ(Text(TV::kTitle), "Headline 0");
    EXPECT_EQ(Text(TV::kDescription), "Story 0");
    EXPECT_TRUE(Enabled(TV::kNo));

    EXPECT_EQ(Press(TV::kNo), 1);
    EXPECT_EQ(Text(TV::kTitle), "Headline 1");
    EXPECT_FALSE(Enabled(TV::kNo)) << "the last notice";
    EXPECT_TRUE(window_->GetControl(TV::kNo)->IsDimmed());
    // The press counts as handled even at the last notice, but the page must not move past the end
    // of the queue.
    EXPECT_EQ(Press(TV::kNo), 1);
    EXPECT_EQ(Text(TV::kTitle), "Headline 1") << "a disabled NEXT pages nowhere";

    // Item 2 arrives while the last page is being read. NEXT must come back at once, without the
    // reader closing and reopening the window.
    window_->AddNewsItem(items_[2].get());
    EXPECT_TRUE(Enabled(TV::kNo));
    window_->ShowNews();   // already visible: nothing restarts
    EXPECT_EQ(Text(TV::kTitle), "Headline 1");
    Press(TV::kNo);
    EXPECT_EQ(Text(TV::kTitle), "Headline 2");

    // DONE ends the reading as a whole: the window closes, the queue is emptied and the opponent
    // is resumed once, however many notices were paged.
    EXPECT_EQ(Press(TV::kYes), 1);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(window_->GetQueueSize(), 0u);
    EXPECT_EQ(window_->resumes, 1);
    EXPECT_TRUE(flow_.modes.empty()) << "no follow-up flag, no action";
}

TEST_F(TVShowPopup, DoneWithTheFollowUpFlagOpensActionSeventeenOnce)
{
    // The message lives only for this call, so the window has to take the item and the flag out of
    // it before ApplyPayload returns. The item itself belongs to the fixture and stays valid.
    auto payload = [&](CNewsItem* item, int32_t value) {
        CTVShowMsg message(item, value);
        return window_->ApplyPayload(&message);
    };
    // The result tells the manager who shows the window: 0 when the window has already done so, 1
    // when the manager still has to.
    EXPECT_EQ(payload(items_[0].get(), 1), 0) << "the window shows itself";
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(window_->HasFollowUp());
    EXPECT_EQ(payload(items_[1].get(), 0), 0);
    EXPECT_TRUE(window_->HasFollowUp()) << "a later notice without the flag keeps it";
    // The second payload came while the window was open, so its notice joined the queue and the
    // first one stays on the page.
    EXPECT_EQ(Text(TV::kTitle), "Headline 0");
    Press(TV::kYes);
    // Exactly one entry, although two notices were queued. The flag is cleared with it, so a later
    // DONE does not ask for the action again.
    EXPECT_EQ(flow_.modes, (std::vector<int32_t>{TV::kFollowUpMode}));
    EXPECT_FALSE(window_->HasFollowUp());

    // With a single number the message is an invitation to that forum slot; the form with an item
    // carries a notice and its follow-up value.
    CTVShowMsg invitation(0);
    EXPECT_EQ(window_->ApplyPayload(&invitation), 0);
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(window_->IsNewsMode());
    EXPECT_EQ(Text(TV::kTitle), "Invited: Night Desk");
    window_->Hide(0);
    // No item and no follow-up value leaves the window nothing to fill in, so it neither shows
    // itself nor changes mode.
    CTVShowMsg neither(nullptr, 0);
    EXPECT_EQ(window_->ApplyPayload(&neither), 1) << "the manager just shows it";
    EXPECT_EQ(window_->ApplyPayload(nullptr), 1);
}

TEST_F(TVShowPopup, NewsWithNothingQueuedClosesAtOnce)
{
    // With an empty queue there is no page to show, so the window must not be left open and blank.
    window_->ShowNews();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(window_->GetQueueSize(), 0u);
}

// The queue and the waiting notices point into the news archive: when it lets go of its items (a
// campaign ends, a game loads) nothing may page to them afterwards.
TEST_F(TVShowPopup, NoticesGoWhenTheNewsArchiveLetsGoOfItsItems)
{
    CBXPopupManager popups;
    // NewsReleasing takes no arguments, so the queue it cleans has to be reachable through the
    // global manager.
    SetPopupManager(&popups);
    auto* waitingNotice = new CTVShowMsg(items_[2].get(), 1);
    auto* invitation = new CTVShowMsg(0);
    popups.QueueRequest(TV::kPopupKind, waitingNotice, 0);
    popups.QueueRequest(TV::kPopupKind, invitation, 0);
    // Queues the kind with no payload at all. Cleaning must cope with a request that has no
    // message to look into.
    popups.QueuePopup(TV::kPopupKind, 0);
    window_->SetFollowUp(true);
    window_->AddNewsItem(items_[0].get());
    window_->AddNewsItem(items_[1].get());
    window_->ShowNews();
    ASSERT_TRUE(Shown());

    // Of the three waiting requests only the one that points to a news item is dropped, which
    // leaves two. The window's own queue, its open page and the follow-up flag go in the same
    // call.
    CScreensPresenter::NewsReleasing();
    EXPECT_EQ(window_->GetQueueSize(), 0u);
    EXPECT_FALSE(Shown()) << "the notice being read closes";
    EXPECT_FALSE(window_->HasFollowUp());
    EXPECT_EQ(popups.GetQueueLength(), 2u) << "the invitation and the bare request stay";
    window_->ShowNews();
    EXPECT_FALSE(Shown()) << "nothing left to page to";

    window_->ShowInvitation(0);
    window_->Show();
    CScreensPresenter::NewsReleasing();
    EXPECT_TRUE(Shown()) << "an invitation on screen stays";
    // The manager is a local variable, so the global pointer to it must be cleared before the test
    // returns.
    SetPopupManager(nullptr);
}

TEST_F(TVShowPopup, KindTwentyOneReachesTheWindowThroughThePopupManager)
{
    CBXPopupManager popups;
    RegisterTVShowPopup(&popups, window_);
    EXPECT_EQ(popups.GetKindWindow(TV::kPopupKind), window_);
    RegisterTVShowPopup(nullptr, window_);   // nothing to register with: no effect
    popups.SetKindWindow(TV::kPopupKind, nullptr);
}

// What the popup names is shipped: its pack with every control, its keys for every show of the
// shipped scenarios, and their logos.
TEST(TVShowPopupContent, PackKeysAndForumLogosAreShipped)
{
    ASSERT_TRUE(fs::exists(contentDir() / "Screens" / "TVShowPopupWnd.kvpack"));
    const std::string ini = readFile(sourceDir() / "tools" / "layouts" / "screens" / "TVShowPopupWnd" / "package.ini");
    // Matching up to the line break stops a control's name from being found as the start of a
    // longer one.
    for (const char* name : TV::kControlNames) EXPECT_NE(ini.find(std::string("OBJID ") + name + "\n"), std::string::npos) << name;

    StringTableManager strings;
    ASSERT_TRUE(SUCCEEDED(strings.LoadFile((contentDir() / "Data" / "English" / "TVShowPopupWnd.str").string().c_str())));
    EXPECT_NE(strings.GetString("TVShowPopupWnd", "Title", true, false), nullptr);

    std::set<std::string> tags, logos;
    // The pattern needs at least one character between the tags, so empty elements are passed
    // over. The sets then fold a show used by several scenarios into one check.
    const std::regex tag("<ForumTag>([^<]+)</ForumTag>"), logo("<ForumLogo>([^<]+)</ForumLogo>");
    for (const auto& entry : fs::directory_iterator(contentDir() / "Data" / "English" / "Scenarios")) {
        const std::string text = readFile(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), tag), end; it != end; ++it) tags.insert((*it)[1]);
        for (std::sregex_iterator it(text.begin(), text.end(), logo), end; it != end; ++it) logos.insert((*it)[1]);
    }
    // Without this, a moved folder or a renamed element would leave the set empty and the loop
    // over the tags would pass without checking anything.
    ASSERT_FALSE(tags.empty());
    // The tag itself is the key of the show's description, the same lookup the invitation makes. A
    // show added to a scenario therefore needs an entry in this table too.
    for (const std::string& t : tags) EXPECT_NE(strings.GetString("TVShowPopupWnd", t.c_str(), 1, 0), nullptr) << t;
    for (const std::string& l : logos) EXPECT_TRUE(fs::exists(contentDir() / "Gfx" / "logos" / l)) << l;
}

}   // namespace
