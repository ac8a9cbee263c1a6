// The activist announcement and cards: hire and endorsement pages within their limits, the
// pending process attached exactly once (on Done, or at once when another page replaces it), the endorsement
// tip rule, the payload of popup kind 20, card sizes.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/CProcess.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "engine/ui/classEFFrame.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/InterestGroup.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CActivistCardEntryWnd.h"
#include "game/shell/CActivistMsg.h"
#include "game/screens/CAnnounceActivistWnd.h"
#include "game/screens/InGameScreens.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/MilestoneEvents.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/game/screens/ScreenLayouts.h"
#include "tests/engine/ui/PackBuilder.h"
#include "tests/support/TempDir.h"

using namespace bxtest;

namespace {

// The announcement tests drive the window through a subclass that records its calls to the shell,
// the help pad and the sound system. The fixture builds one global world with two players, one
// state and one endorsement held by side 1, and each test feeds the window directly, by payload,
// or through the real popup queue. A hire's process stays pending in the window until Done or a
// different process or page pushes it out, so the tests check both which processes were attached
// and in what order. The card tests need no world and check sizes and controls from built layouts
// and from a pack on disk.
constexpr uint32_t kPressed = 0x8020;

// Adds no behaviour to the process, because the tests tell one marker from another by its address
// alone.
struct MarkerProcess : CProcess {
    MarkerProcess() : CProcess(0) {}
};

// Records what would go to the shell, the help pad and the sound system.
class RecordingAnnouncement : public CAnnounceActivistWnd {
public:
    using CAnnounceActivistWnd::CAnnounceActivistWnd;
    // These are bare pointers that hold no reference. A process may be gone once the window lets
    // it go, so compare the entries and do not dereference them.
    std::vector<CProcess*> attached;
    std::vector<int32_t> tips;
    std::vector<int32_t> sounds;

protected:
    // The three overrides do not call the base class, so a test needs no shell, help pad or sound
    // system behind the window.
    void AttachToShell(const SmartPtr<CProcess>& process) override { attached.push_back(process.Get()); }
    void ShowTutorialTip(int32_t tip) override { tips.push_back(tip); }
    void PlayActivistSound(int32_t type) override { sounds.push_back(type); }
};

class ActivistAnnouncement : public WindowFixture {
public:
    // The order matters: the strings and the world with its players must exist before the window
    // is made and shown anything. A failed ASSERT here ends SetUp, and GoogleTest then skips the
    // test body but still runs TearDown.
    void SetUp() override
    {
        WindowFixture::SetUp();
        strings_.AddString("AnnounceActivistWnd", "Done", "Done");
        // The three places take the first name, the last name and the endorsement's title, in that
        // order, which gives "Rita Right has won the Union Workers endorsement!".
        strings_.AddString("AnnounceActivistWnd", "EndorsementAnnouncement", "%s %s has won the %s endorsement!");
        standins::g_strings = &strings_;
        InitializeWorld();
        world_ = GetWorld();
        world_->ResetCampaign();
        auto* scenario = new CScenario();
        // The local reference covers the time until the world has the scenario and is released
        // right after. The tests reach the endorsement through the world from then on.
        scenario->AddRef();
        auto* unions = new CSpecialInterest();
        unions->AddRef();
        unions->SetTag("Unions");
        unions->SetTitle("Union Workers");
        unions->SetDescription("Organised labour.");
        unions->SetImage("gfx\\Endorsements\\Unions.png");
        // The endorsement test sets no side in its payload, yet its page names Rita, the candidate
        // of side 1. That name follows from this holder.
        unions->SetHolder(1);
        scenario->Endorsements()["Unions"] = unions;
        world_->SetScenario(scenario);
        scenario->Release();
        auto* map = new TestStateMap();
        map->AddState(new TestState("Ohio", 1000, 40, 40, 20, 18));
        world_->SetStateMap(map);
        for (int32_t side = 0; side < 2; ++side) {
            // The player is created from this definition's address. A deque does not move its
            // elements when it grows at the end, so Leo's definition stays in place when Rita's is
            // added, where a vector could move it.
            classCandidateFromFile& def = defs_.emplace_back();
            def.SetKey(side ? "Righty" : "Lefty");
            def.SetFirstName(side ? "Rita" : "Leo");
            def.SetLastName(side ? "Right" : "Left");
            ASSERT_NE(world_->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0), nullptr);
        }
        window_ = new RecordingAnnouncement(root_);
        // The names are written in mixed case on purpose. "DONEBTN" here and "DoneBtn" in the
        // popup test must both bind to the same control, so the lookup has to ignore case.
        screentest::GiveLayout(*window_, {"activistpopupbackground", "ActivistPopupTitle", "ActivistDiscription",
                                          "ActivistPictueFrame", "EffectTitle", "DONEBTN"});
        ASSERT_TRUE(window_->IsReady());
    }
    // The world and the string table pointer are global and outlive the fixture. The pointer must
    // be cleared because strings_ is a member and is destroyed with the fixture, and the scenario
    // and map must not leak into the next test.
    void TearDown() override
    {
        world_->ResetCampaign();
        world_->SetScenario(nullptr);
        world_->SetStateMap(nullptr);
        standins::g_strings = nullptr;
        WindowFixture::TearDown();
    }
    // Hands the event straight to the window's handler, without any mouse input or routing through
    // the window tree, and returns the handler's result.
    int32_t PressDone() { return window_->HandleEvent(window_, MWinMsg::Word(kPressed, CAnnounceActivistWnd::kDone), 0, 0); }

    StringTableManager strings_;
    classWorld* world_ = nullptr;
    std::deque<classCandidateFromFile> defs_;
    RecordingAnnouncement* window_ = nullptr;
};

TEST_F(ActivistAnnouncement, BindsItsControlsWhateverTheirCaseAndNamesDone)
{
    EXPECT_STREQ(window_->GetName(), "AnnounceActivistWnd");
    EXPECT_EQ(window_->GetLayoutName(), "screens\\ActivistPopupWnd.kvpack");
    for (int32_t i = 0; i < CAnnounceActivistWnd::kControlCount; ++i) EXPECT_NE(window_->GetControl(i), nullptr) << i;
    EXPECT_STREQ(window_->GetControl(CAnnounceActivistWnd::kDone)->GetText(), "Done");
}

TEST_F(ActivistAnnouncement, AHirePageTakesTheActivistsTextsAndItsProcessGoesOnceOnDone)
{
    // Side 0 hires an activist of type 3 under identifier 77. The same two numbers go into the
    // payload below, and 78 is left as an identifier nobody has.
    CPoliticalActivist* activist = world_->HireActivist(0, 3, 77);
    ASSERT_NE(activist, nullptr);
    EXPECT_EQ(window_->ShowActivist(78), 0) << "unknown identifier: nothing changes";
    // With no activist shown yet the window reports -1, and the failed lookup must leave it so.
    EXPECT_EQ(window_->GetShownActivist(), -1);

    auto* payload = new CActivistMsg;
    payload->AddRef();
    // Slot 4 holds the type, which comes back as the recorded sound 3, and slot 5 the identifier,
    // which comes back as the shown activist 77.
    payload->hire[4] = 3;
    payload->hire[5] = 77;
    auto* marker = new MarkerProcess;
    payload->pendingProcess = SmartPtr<CProcess>(marker);
    window_->ApplyPayload(*payload);
    payload->Release();   // the window keeps the process alive by itself

    EXPECT_EQ(window_->GetShownActivist(), 77);
    // The expected text is cut to the window's own limit, so the check holds whether or not the
    // activist's title is longer than that.
    EXPECT_EQ(window_->GetTitle(), activist->GetTitle().substr(0, CAnnounceActivistWnd::kMaxTitle));
    EXPECT_EQ(window_->GetPicture(), activist->GetEventImage().substr(0, CAnnounceActivistWnd::kMaxPicture));
    EXPECT_EQ(window_->sounds, std::vector<int32_t>{3});
    EXPECT_TRUE(window_->HasPendingProcess());

    // The qualified name calls the base version directly and bypasses any override. The window has
    // to be visible first, or the hidden check after Done would prove nothing.
    window_->MWin::Show();
    EXPECT_EQ(PressDone(), 0);
    // The second press finds no pending process, since the first one handed it over and cleared
    // it.
    EXPECT_EQ(PressDone(), 0);
    ASSERT_EQ(window_->attached.size(), 1u) << "exactly once";
    EXPECT_EQ(window_->attached[0], marker);
    EXPECT_TRUE(window_->IsHiddenInTree());
    EXPECT_FALSE(window_->HasPendingProcess());
    // Other buttons and events do nothing.
    EXPECT_EQ(window_->HandleEvent(window_, MWinMsg::Word(kPressed, CAnnounceActivistWnd::kTitle), 0, 0), 0);
}

TEST_F(ActivistAnnouncement, AnEndorsementPageNamesTheWinnerAndPutsAHeldHireToWorkAtOnce)
{
    auto* held = new MarkerProcess;
    window_->SetPendingProcess(SmartPtr<CProcess>(held));
    // Two separate failures are tried: an unknown tag with a valid side, then a known tag with
    // side 2, where only sides 0 and 1 have players.
    window_->ShowEndorsement(1, "Nonesuch");
    window_->ShowEndorsement(2, "Unions");
    EXPECT_TRUE(window_->GetBody().empty()) << "unresolved: nothing filled";
    EXPECT_TRUE(window_->IsHiddenInTree());

    auto* payload = new CActivistMsg;
    payload->AddRef();
    // The payload carries no process of its own, so whatever is attached afterwards can only be
    // the hire that was held before.
    payload->endorsement = world_->GetEndorsementDef("Unions");
    window_->ApplyPayload(*payload);
    payload->Release();
    EXPECT_EQ(window_->GetTitle(), "Union Workers");
    // The body is the formatted sentence, a blank line and then the endorsement's description.
    EXPECT_EQ(window_->GetBody(), "Rita Right has won the Union Workers endorsement!\n\nOrganised labour.");
    EXPECT_EQ(window_->GetEffect(), "");
    EXPECT_EQ(window_->GetPicture(), "gfx\\Endorsements\\Unions.png");
    // The test does not call Show itself, so applying the payload must have made the window
    // visible.
    EXPECT_FALSE(window_->IsHiddenInTree());
    // The sound belongs to an activist's type, and an endorsement has none.
    EXPECT_TRUE(window_->sounds.empty());
    // The hire waiting for its own page's Done was paid for: it is never dropped.
    ASSERT_EQ(window_->attached, std::vector<CProcess*>{held}) << "the held hire goes to work when the page changes";
    EXPECT_FALSE(window_->HasPendingProcess());
    PressDone();
    EXPECT_EQ(window_->attached.size(), 1u) << "an endorsement attaches nothing of its own";
}

TEST_F(ActivistAnnouncement, ASecondHireOverAnOpenPageLetsTheFirstWork)
{
    auto* first = new MarkerProcess;
    auto* second = new MarkerProcess;
    // Keeps a reference of its own so that the very same process can be set twice. The window has
    // to compare the process it holds with the new one before it attaches anything.
    const SmartPtr<CProcess> firstHire(first);
    window_->SetPendingProcess(firstHire);
    window_->SetPendingProcess(firstHire);
    EXPECT_TRUE(window_->attached.empty()) << "the same process again is no new hire";
    window_->SetPendingProcess(SmartPtr<CProcess>(second));
    ASSERT_EQ(window_->attached, std::vector<CProcess*>{first});
    window_->MWin::Show();
    PressDone();
    // The first was attached when the second replaced it and the second on Done, so both work, in
    // the order they were hired.
    EXPECT_EQ(window_->attached, (std::vector<CProcess*>{first, second}));
}

TEST_F(ActivistAnnouncement, HostileNamesAndLongTextsStayPlainAndWithinTheLimits)
{
    // The page takes the names from the world's candidate at the time it is shown, so they are
    // changed there and not in the definition the player was created from.
    classCandidate* rita = world_->GetPlayer(1)->GetCandidate();
    ASSERT_NE(rita, nullptr);
    // If the finished name were ever used as a format string, these conversions would read
    // arguments that do not exist, and %n would write through one.
    rita->SetFirstName("%s%n%x<b>");
    rita->SetLastName(std::string(20000, 'L').c_str());
    // The definition is changed in place. The lookup goes by the tag "Unions", which stays the
    // same, so the long title does not hinder it.
    CSpecialInterest* unions = world_->GetEndorsementDef("Unions");
    unions->SetTitle(std::string(500, 'T').c_str());
    unions->SetImage(std::string(500, 'P').c_str());
    window_->ShowEndorsement(1, "Unions");
    EXPECT_LE(window_->GetTitle().size(), CAnnounceActivistWnd::kMaxTitle);
    EXPECT_LE(window_->GetBody().size(), CAnnounceActivistWnd::kMaxBody);
    EXPECT_LE(window_->GetPicture().size(), CAnnounceActivistWnd::kMaxPicture);
    // Thirteen characters are the nine of the first name, one space and the first three of the
    // last name. The <b> must survive as well, so the body keeps markup as plain text.
    EXPECT_EQ(window_->GetBody().substr(0, 13), "%s%n%x<b> LLL") << "a name is text, never a format";
}

TEST_F(ActivistAnnouncement, PopupKindTwentyShowsTheInstalledAnnouncementWithItsPayload)
{
    CBXPopupManager popups;
    SignalMilestone(Milestone::InitialWindowsCreated);
    InstallInGameScreens(root_, &popups);
    // This is the window the installation made, not the recording one from the fixture, so its
    // calls outward are the real ones. The payload below therefore carries no pending process.
    CAnnounceActivistWnd* announce = GetAnnounceActivistWnd();
    ASSERT_NE(announce, nullptr);
    EXPECT_EQ(popups.GetKindWindow(20), announce);
    EXPECT_NE(GetCampaignPresenter(), nullptr);
    screentest::GiveLayout(*announce, {"ActivistPopupTitle", "DoneBtn"});

    world_->HireActivist(0, 3, 5);
    auto* payload = new CActivistMsg;
    payload->AddRef();
    // The identifier alone is enough to find the activist hired just above.
    payload->hire[5] = 5;
    popups.QueueRequest(20, payload, 0);
    // The queue must hold its own reference, because the payload is not read until the update that
    // follows.
    payload->Release();
    // The update takes the waiting request, makes its window the current one and shows it with the
    // payload.
    popups.Update();
    EXPECT_EQ(popups.GetCurrent(), announce);
    EXPECT_EQ(announce->GetShownActivist(), 5);
    EXPECT_FALSE(announce->IsHiddenInTree());
    // Done hides it; the next update lets the request go.
    announce->HandleEvent(announce, MWinMsg::Word(kPressed, CAnnounceActivistWnd::kDone), 0, 0);
    popups.Update();
    EXPECT_EQ(popups.GetQueueLength(), 0u);

    // Without a main screen the presenter drops popups; the ticker has no window: nothing.
    PresentPopup(35, nullptr);
    PresentTicker("Week 2");
    EXPECT_EQ(popups.GetQueueLength(), 0u);
    // The installed screens were given the address of the local popup manager, so they have to be
    // removed before it goes out of scope.
    RemoveInGameScreens();
    EXPECT_EQ(GetCampaignPresenter(), nullptr);
    EXPECT_EQ(popups.GetKindWindow(20), nullptr);
    CloseMilestoneEvents();
}

// In the cases controller 0 is a person and 1 the computer. The tip needs a person at the
// controls, a computer opponent with exactly two endorsements, fewer than two of one's own, and
// the option switched on.
TEST(EndorsementTip, OnlyAPersonBehindTheComputersSecondEndorsementWithTheOptionOn)
{
    struct Case {
        int32_t localController, localCount, otherController, otherCount;
        bool option, shows;
    };
    // The first two rows show the tip with 0 and 1 endorsements against 2. Each later row breaks
    // one condition: level at 2, the opponent's first, its third, a person as opponent, a computer
    // at the controls, the option off.
    const Case cases[] = {
        {0, 0, 1, 2, true, true},  {0, 1, 1, 2, true, true},   {0, 2, 1, 2, true, false},
        {0, 0, 1, 1, true, false}, {0, 0, 1, 3, true, false},  {0, 0, 0, 2, true, false},
        {1, 0, 1, 2, true, false}, {0, 0, 1, 2, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShouldShowEndorsementTip(c.localController, c.localCount, c.otherController, c.otherCount, c.option),
                  c.shows)
            << c.localController << c.localCount << c.otherController << c.otherCount << c.option;
}

// Uses the plain window fixture, since a card needs neither world nor players.
class ActivistCards : public WindowFixture {};

TEST_F(ActivistCards, ACardTakesItsBackgroundsSizeOrKeepsTheDefault)
{
    // Cards are not among their parent's children: the test owns them.
    auto bareCard = std::make_unique<CActivistCardEntryWnd>(root_);
    CActivistCardEntryWnd* bare = bareCard.get();   // no pack: default size
    EXPECT_STREQ(bare->GetName(), "ActivistCardEntryWnd");
    EXPECT_EQ(bare->GetLayoutName(), "screens/ActivistCardEntryWnd.kvpack");
    const int32_t defaultWidth = bare->GetWidth();

    auto ownCard = std::make_unique<CActivistCardEntryWnd>(root_);
    CActivistCardEntryWnd* card = ownCard.get();
    // No sizes are given here, and the helper's own size for the background comes out as 40 by 20
    // below.
    screentest::GiveLayout(*card, {"Activist_Card_Entry_Back", "Activist_Card_Image", "Activist_Card_Title"});
    card->BuildFromLayout();
    EXPECT_EQ(card->GetWidth(), 40);
    EXPECT_EQ(card->GetHeight(), 20);
    // Shows that 40 is not simply the default width, so the card really took its size from the
    // layout.
    EXPECT_NE(defaultWidth, 40);
    // The arguments are the kind, the count, the picture and the icon reference. The count also
    // becomes the text of its control.
    card->SetCard(5, 3, "gfx\\Icons\\Heckler.png", 12);
    EXPECT_EQ(card->GetKind(), 5);
    EXPECT_EQ(card->GetCount(), 3u);
    EXPECT_EQ(card->GetIconReference(), 12);
    EXPECT_STREQ(card->GetControl(CActivistCardEntryWnd::kCount)->GetText(), "3");

    // The background need not be the layout's first object.
    auto wideCard = std::make_unique<CActivistCardEntryWnd>(root_);
    CActivistCardEntryWnd* wide = wideCard.get();
    // The picture comes first with 40 by 20 and the background second with 120 by 90. The card
    // must end at 120 by 90, so the background is found by name and not by position.
    screentest::GiveLayout(*wide, {"Activist_Card_Image", "Activist_Card_Entry_Back"}, {{40, 20}, {120, 90}});
    wide->BuildFromLayout();
    EXPECT_EQ(wide->GetWidth(), 120);
    EXPECT_EQ(wide->GetHeight(), 90);
    // Without it the card keeps the size the row had.
    auto noBackCard = std::make_unique<CActivistCardEntryWnd>(root_);
    CActivistCardEntryWnd* noBack = noBackCard.get();
    screentest::GiveLayout(*noBack, {"Activist_Card_Image", "Activist_Card_Title"}, {{50, 25}, {40, 20}});
    noBack->BuildFromLayout();
    EXPECT_EQ(noBack->GetWidth(), 50);
}

// A card made the way the main screen makes it, from a pack on disk: its controls exist and show
// the picture and the count it is given.
TEST_F(ActivistCards, ACardBuildsItsControlsFromItsPack)
{
    // The background's 64 by 80 become the card's size. The picture and the count name it as their
    // parent, and their tags decide which kind of control is made for each.
    const char* ini =
        "OBJECT\nOBJID Activist_Card_Entry_Back\nX 0\nY 0\nEXPANDEDW 64\nEXPANDEDH 80\n!OBJECT\n"
        "OBJECT\nOBJID Activist_Card_Image\nPARENTID Activist_Card_Entry_Back\nTAG PictureBox\nCHILD\n"
        "X 4\nY 4\nEXPANDEDW 56\nEXPANDEDH 56\n!OBJECT\n"
        "OBJECT\nOBJID Activist_Card_Title\nPARENTID Activist_Card_Entry_Back\nTAG StaticString\nCHILD\n"
        "X 4\nY 62\nEXPANDEDW 56\nEXPANDEDH 16\n!OBJECT\n";
    TempDir dir;
    ASSERT_TRUE(WritePack(dir / "ActivistCardEntryWnd.kvpack", {{"package.ini", ini}}));
    IKVPackManager* packs = nullptr;
    ASSERT_TRUE(CreatePackManager(&packs, false));
    SetGlobalPackManager(packs);
    ClearLayoutCache();   // an earlier card may have cached the layout as missing
    ASSERT_EQ(RegisterLayoutPacks(dir.str().c_str(), true), 1);

    {
        // The inner block destroys the card before the layout cache is cleared and the pack
        // manager is taken away.
        auto card = std::make_unique<CActivistCardEntryWnd>(root_);
        EXPECT_TRUE(card->HasRecords());
        for (int32_t i = 0; i < CActivistCardEntryWnd::kControlCount; ++i)
            EXPECT_NE(card->GetControl(i), nullptr) << CActivistCardEntryWnd::kControlNames[i];
        EXPECT_EQ(card->GetWidth(), 64);
        EXPECT_EQ(card->GetHeight(), 80);
        card->SetCard(2, 7, "gfx\\Icons\\Heckler.png", 4);
        // The cast gives null if the layout made some other kind of control, and the check below
        // then stops the test before it is used.
        auto* picture = dynamic_cast<classEFFrame*>(card->GetControl(CActivistCardEntryWnd::kImage));
        ASSERT_NE(picture, nullptr);
        // Looks for the file name only, so the check does not depend on how the frame writes the
        // folder in front of it.
        EXPECT_NE(picture->GetPictureName().find("Heckler.png"), std::string::npos) << picture->GetPictureName();
        ASSERT_NE(card->GetControl(CActivistCardEntryWnd::kCount), nullptr);
        EXPECT_STREQ(card->GetControl(CActivistCardEntryWnd::kCount)->GetText(), "7");
    }
    // Clears the cache again, so that a later test does not get the layout from this temporary
    // pack.
    ClearLayoutCache();
    SetGlobalPackManager(nullptr);
}

} // namespace

// The program's window services the popup table reaches.
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
