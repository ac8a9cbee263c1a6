// The ad dialog from its shipped pack and tables over a small campaign world and the game's
// real request path (a guest's peer connection that keeps the bytes sent): the bound controls,
// the reset on every opening, the issues by structure level, prices and upkeep, the stamina
// bars, reactions, copy and bonuses per stance, the record on the wire for every type and
// stance, the error boxes, the refusals, the preview's one ad piece, and the kind-25 payload.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/ListBox.h"
#include "engine/ui/CTexturePainter.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/screens/ActionDialogs.h"
#include "game/screens/ActionIssueRules.h"
#include "game/campaign/CBXMessageData.h"
#include "game/screens/CCreateAdWnd.h"
#include "game/screens/NumberFormat.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameMessages.h"
#include "tests/game/screens/ActionDialogsFixture.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/support/TestPaths.h"

using namespace actiondialogs;

namespace {

namespace fs = std::filesystem;
using AD = CCreateAdWnd;
// The press event. The dialog gets it with the number of the pressed control in the second half of
// the message word.
constexpr uint32_t kPressed = 0x8020;

// Counts the returns to the main screen instead of making them, so a test can tell a finished
// dialog (backs is 1) from one that stayed open (backs is 0).
class RecordingAd : public CCreateAdWnd {
public:
    using CCreateAdWnd::CCreateAdWnd;
    int backs = 0;

protected:
    void ReturnToMainScreen() override { ++backs; }
};

// Puts the dialog into the shared campaign world. Tests act through the same events a user causes,
// then read the controls' texts, the error boxes and the bytes sent.
class CreateAd : public actiondialogs::World {
public:
    void SetUp() override
    {
        World::SetUp();
        window_ = new RecordingAd(root_);
        window_->LoadLayout();
        ASSERT_TRUE(window_->IsReady());
        // Initialize needs the controls that LoadLayout brought in, and the list is expected to be
        // there only after it.
        window_->Initialize();
        ASSERT_NE(window_->GetList(), nullptr);
    }
    std::string Text(int32_t control) { return window_->GetControl(control)->GetText(); }
    bool Visible(int32_t control) { return !window_->GetControl(control)->IsHiddenInTree(); }
    void Press(int32_t control)
    {
        window_->HandleEvent(window_, MWinMsg::Word(kPressed, static_cast<uint32_t>(control)), 0, 0);
    }
    // Selecting the row and telling the dialog are two steps: the test sends the list's selection
    // event itself so that the dialog takes up the new issue.
    void PickRow(int32_t position)
    {
        window_->GetList()->SelectIndex(position, 0);
        window_->HandleEvent(window_, MWinMsg::Word(0x802F, AD::kList), 0, 0);
    }
    // SetPlayer comes first because it decides whose state, issues and prices the dialog shows,
    // and it can refuse. Calling Open again stands for a second opening of the same window.
    void Open()
    {
        ASSERT_TRUE(window_->SetPlayer(0));
        window_->Show();
    }

    RecordingAd* window_ = nullptr;
};

TEST_F(CreateAd, BindsEveryControlFromItsPackAndFindsItsPictures)
{
    EXPECT_STREQ(window_->GetName(), "CreateAdWnd");
    // The list's row template becomes the list's look, not a window of its own.
    for (int32_t i = 0; i < AD::kControlCount; ++i)
        if (i != AD::kListEntry) EXPECT_NE(window_->GetControl(i), nullptr) << AD::kControlNames[i];
    EXPECT_EQ(Text(AD::kCreateButton), Table("CreateAdWnd", "Create"));
    EXPECT_EQ(Text(AD::kStanceTitle4), Table("CreateAdWnd", "OpOppose"));
    EXPECT_EQ(Text(AD::kDetailsButton), Table("Common", "StateDetailsNoColon"));
    EXPECT_NE(dynamic_cast<ListBox*>(window_->GetControl(AD::kList)), nullptr);
    // The loose pictures the dialog names (the toolkit's names are case-blind; the disk's are not).
    for (const char* name : {"Smiley_Support.png", "Smiley_Oppose.png", "Smiley_Dont_Care.png",
                             "Stat_Comeliness.png", "Stat_Charisma.png", "Stat_Credibility.png"})
        EXPECT_TRUE(fs::exists(bxtest::contentDir() / "Gfx" / "icons" / name)) << name;
    for (const char* name : {"Ad_Generic_G.png", "Ad_Generic_B.png"})
        EXPECT_TRUE(fs::exists(bxtest::contentDir() / "Gfx" / "Ad_Images" / name)) << name;
}

TEST_F(CreateAd, EveryOpeningStartsOnNewspaperStanceZeroAndTheFirstIssue)
{
    Open();
    // Every choice is moved off its default first, so the second Open has something to reset.
    // Types and stances count from 0: television is 2 and the third stance box is also 2.
    Press(AD::kTelevisionBox);
    Press(AD::kStanceBox3);
    PickRow(3);
    EXPECT_EQ(window_->GetAdType(), 2);
    EXPECT_EQ(window_->GetStance(), 2);
    EXPECT_EQ(window_->GetList()->GetSelectedPosition(), 3);
    Open();
    EXPECT_EQ(window_->GetAdType(), 0);
    EXPECT_EQ(window_->GetStance(), 0);
    EXPECT_EQ(window_->GetList()->GetSelectedPosition(), 0);
    EXPECT_TRUE(window_->IsControlChecked(AD::kNewspaperBox));
    EXPECT_FALSE(window_->IsControlChecked(AD::kTelevisionBox));
    EXPECT_TRUE(window_->IsControlChecked(AD::kStanceBox1));
    EXPECT_FALSE(window_->IsControlChecked(AD::kStanceBox3));
    EXPECT_EQ(Text(AD::kStateTitle), "Ohio");
    EXPECT_EQ(Text(AD::kNewspaperTitle), world_->GetAdName(0));
    // A player without a candidate's state: nothing changes.
    world_->GetPlayer(1)->GetCandidate()->SetCurrentState(-1);
    // The refused call leaves the dialog as it was, still on player 0.
    EXPECT_FALSE(window_->SetPlayer(1));
    EXPECT_EQ(window_->GetPlayer(), 0);
}

TEST_F(CreateAd, TheStructureLevelInTheStateSetsHowManyIssuesAreOffered)
{
    const struct {
        int32_t structureType;
        int32_t rows;
    } cases[] = {{0, 5}, {1, 10}, {2, 15}, {3, kIssues}};
    for (const auto& c : cases) {
        // The side's block is copied out, changed and written back. The list is filled on opening,
        // so each level needs a fresh Open before its rows are counted.
        classState::SideBlock block = ohio_->GetSideBlock(0);
        block.structureType = c.structureType;
        ohio_->SetSideBlock(0, block);
        Open();
        EXPECT_EQ(window_->GetList()->GetItemCount(), c.rows) << c.structureType;
    }
}

TEST_F(CreateAd, PricesUpkeepAndTheShortMillionsForm)
{
    Open();
    // Price and weekly-free upkeep are listed by ad type: newspaper, radio, television.
    const char* prices[3][2] = {{"$50,000", "$3,000"}, {"$250,000", "$20,000"}, {"$450,000", "$30,000"}};
    for (int32_t type = 0; type < 3; ++type) {
        // The type boxes lie two control numbers apart, so the step of 2 turns types 0, 1 and 2
        // into the newspaper, radio and television boxes. The stance boxes are spaced the same
        // way.
        Press(AD::kNewspaperBox + 2 * type);
        EXPECT_EQ(Text(AD::kExpenseValue), prices[type][0]) << type;
        EXPECT_EQ(Text(AD::kUpkeepValue), prices[type][1]) << type;
        EXPECT_EQ(Text(AD::kBonusValue2), std::to_string(10 * (type + 1)) + "%");
        CTexturePainter* painter = window_->GetControl(AD::kAdTypePicture)->GetPainter();
        ASSERT_NE(painter, nullptr);
        // The picture control holds all three ad types in one painter, as states 6, 7 and 8 in the
        // order of the types.
        EXPECT_EQ(painter->GetState(), static_cast<uint32_t>(6 + type));
    }
    // Dearer ads in this state: a television ad now costs over a million.
    world_->GetPlayer(0)->AddModifier("__ADCOSTSCALE", 0, 2.0f);
    Press(AD::kTelevisionBox);
    const int64_t price = AdCost(2, 0, 0);
    // Costs are counted in thousands of dollars, so 1000 stands for a million. This is asserted
    // first because the short form checked below is expected only from there on.
    ASSERT_GE(price, 1000);
    EXPECT_EQ(Text(AD::kExpenseValue), "$" + FormatLargeNumber(price * 1000, true));
    EXPECT_NE(Text(AD::kExpenseValue).find(Table("Common", "MillionShort")), std::string::npos);
}

TEST_F(CreateAd, StaminaBarsAndAStaminaOfExactlyTheCostPasses)
{
    const int32_t cost = world_->GetPlayer(0)->GetScaledStaminaCost(3, 0);
    // The boundary case: the player has exactly what one ad costs. The stamina bar shows the whole
    // cost, the bar for what is left shows 0, and the request still goes out.
    SetStamina(0, cost);
    Open();
    EXPECT_EQ(Text(AD::kStaminaValue), std::to_string(cost));
    EXPECT_EQ(window_->GetControlPosition(AD::kStaminaBar), cost);
    EXPECT_EQ(window_->GetControlPosition(AD::kStaminaLeftBar), 0);
    Press(AD::kCreateButton);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_EQ(window_->backs, 1);
}

TEST_F(CreateAd, ReactionsCopyAndBonusesFollowTheStance)
{
    Open();   // the first row is ISSUE0: the first party likes it, the second dislikes it
    const std::string issue = window_->GetSelectedIssue()->GetDisplay();
    EXPECT_EQ(issue, "Issue 0");
    EXPECT_STREQ(window_->GetList()->GetSelectedText(), "Issue 0");
    // Stances 0 and 1 speak of the player's own candidate, 2 and 3 of the opponent; even ones
    // support the issue and odd ones oppose it. The reactions follow the verb and not the person
    // named: support gives 2 for the party that likes the issue and 4 for the one that dislikes
    // it, and opposing swaps them.
    const struct {
        int32_t stance;
        int32_t left, right;
        const char* who;
        const char* verb;
        bool credibility;
    } cases[] = {{0, 2, 4, "Leo Left", "Supports", false}, {1, 4, 2, "Leo Left", "Opposes", false},
                 {2, 2, 4, "Rita Right", "Supports", true}, {3, 4, 2, "Rita Right", "Opposes", true}};
    for (const auto& c : cases) {
        Press(AD::kStanceBox1 + 2 * c.stance);
        EXPECT_EQ(window_->GetReactions()[0], c.left) << c.stance;
        EXPECT_EQ(window_->GetReactions()[1], c.right) << c.stance;
        const std::string copy = std::string(c.who) + " " + Table("IssueUtil", c.verb) + " " + issue;
        EXPECT_EQ(Text(AD::kAdCopy), copy) << c.stance;
        EXPECT_EQ(Text(AD::kAdCopyShadow), copy) << c.stance;
        // The third bonus belongs to ads about the opponent, so its picture and value must vanish
        // again for stances 0 and 1.
        EXPECT_EQ(Visible(AD::kBonusImage3), c.credibility) << c.stance;
        EXPECT_EQ(Visible(AD::kBonusValue3), c.credibility) << c.stance;
        if (c.credibility) EXPECT_EQ(Text(AD::kBonusValue3), "10%");
        EXPECT_EQ(Text(AD::kLeftValue).empty(), false);
    }
    EXPECT_EQ(Text(AD::kBonusValue1), "5%");
    EXPECT_EQ(Text(AD::kSponsor), Table("CreateAdWnd", "EndorseMessagePart1") + " Leo Left " +
                                      Table("CreateAdWnd", "EndorseMessagePart2"));
    // No markup bracket may be left in the description as shown.
    EXPECT_EQ(Text(AD::kDescription).find('<'), std::string::npos);
}

// Runs all twelve pairs of type and stance through the dialog and reads the sent bytes at fixed
// offsets. A change to the record's layout has to be matched here.
TEST_F(CreateAd, TheRecordOnTheWireForEveryTypeAndStance)
{
    for (int32_t type = 0; type < 3; ++type) {
        for (int32_t stance = 0; stance < 4; ++stance) {
            // Stamina and funds are filled up in each round so that no pair is turned down for its
            // cost, and the sent list is emptied so that exactly one message is expected.
            SetStamina(0, 10);
            world_->GetPlayer(0)->SetFunds(1000);
            Sent().clear();
            Open();
            PickRow(1);
            Press(AD::kNewspaperBox + 2 * type);
            Press(AD::kStanceBox1 + 2 * stance);
            Press(AD::kCreateButton);
            ASSERT_EQ(Sent().size(), 1u) << type << "/" << stance;
            const std::vector<uint8_t>& b = Sent()[0];
            ASSERT_GE(b.size(), 136u);
            EXPECT_EQ(Word(b, 0), GAMEMSG_NEWAD_REQUEST);
            // Offset 8 is 1 for an ad about the opponent and offset 120 is 1 for support. Stance
            // 2, for example, sets both, while stance 1 sets neither.
            EXPECT_EQ(Word(b, 8), stance >= 2 ? 1 : 0) << type << "/" << stance;
            EXPECT_EQ(Word(b, 12), 0);
            EXPECT_EQ(Word(b, 16), type);
            // The issue name fills a field of 100 bytes from offset 20, which is why the next
            // value starts at 120. The read is bounded by the field's length.
            const char* name = reinterpret_cast<const char*>(b.data() + 20);
            EXPECT_EQ(std::string(name, strnlen(name, 100)), "ISSUE1");
            EXPECT_EQ(Word(b, 120), (stance == 0 || stance == 2) ? 1 : 0) << type << "/" << stance;
            EXPECT_EQ(Word(b, 124), -1);
        }
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CreateAd, ShortOfStaminaOrMoneyShowsTheBoxAndSendsNothing)
{
    const int32_t cost = world_->GetPlayer(0)->GetScaledStaminaCost(3, 0);
    // One point short of the cost, the counterpart to the test where exactly the cost passes.
    SetStamina(0, cost - 1);
    Open();
    Press(AD::kCreateButton);
    SetStamina(0, 10);
    // One unit below the radio price. At 250 for radio and 50 for a newspaper this leaves 249, too
    // little for the first and plenty for the second, which the end of the test relies on.
    world_->GetPlayer(0)->SetFunds(AdCost(1, 0, 0) - 1);
    Press(AD::kRadioBox);
    Press(AD::kCreateButton);
    // The boxes appear in the order of the two presses, each naming the one thing that was short.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{Table("Errors", "NeedStamina"), Table("Errors", "NeedMoney")}));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(window_->backs, 0);
    EXPECT_FALSE(window_->IsHiddenInTree());
    EXPECT_EQ(window_->GetAdType(), 1);   // the choices stay
    // The newspaper is still affordable.
    Press(AD::kNewspaperBox);
    Press(AD::kCreateButton);
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(CreateAd, MissingChoicesAndRefusedRequestsKeepTheDialogOpen)
{
    Open();
    // No issue selected: nothing is priced or sent.
    window_->GetList()->ClearSelection();
    Press(AD::kCreateButton);
    // The game refuses (requests blocked before the campaign runs).
    PickRow(0);
    // The block is lifted again right after the press, so only this one request meets it. The
    // dialog reports the refusal in a box and does not return to the main screen.
    GetGame()->BlockRequests();
    Press(AD::kCreateButton);
    GetGame()->UnblockRequests();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{Table("Errors", "ChooseAdIssue"), Table("Errors", "ActionRefused")}));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(window_->backs, 0);
    // Choices out of range never make a record.
    NewAdPayload record;
    const CIssue* issue = window_->GetSelectedIssue();
    // The accepted ranges are 0 to 1 for the first argument, 0 to 2 for the type and 0 to 3 for
    // the stance. Each call breaks one rule only, so each check is tested by itself.
    EXPECT_FALSE(AD::BuildAdRecord(2, 0, 0, issue, record));
    EXPECT_FALSE(AD::BuildAdRecord(0, 3, 0, issue, record));
    EXPECT_FALSE(AD::BuildAdRecord(0, 0, 4, issue, record));
    EXPECT_FALSE(AD::BuildAdRecord(0, 0, -1, issue, record));
    EXPECT_FALSE(AD::BuildAdRecord(0, 0, 0, nullptr, record));
}

TEST_F(CreateAd, AModsOverlongIssueNameIsCutAndTheRefusalShown)
{
    // A name of 150 letters is cut to 99, which leaves room for the closing zero in the 100-byte
    // field. That zero is the field's last byte, at 20 + 99 = 119.
    TestIssue longIssue(std::string(150, 'X').c_str(), false, 5, 1);
    NewAdPayload record;
    ASSERT_TRUE(AD::BuildAdRecord(0, 0, 0, &longIssue, record));
    EXPECT_EQ(record.issue, std::string(99, 'X'));
    const std::vector<uint8_t> bytes = [&] {
        GameMessage m;
        // MakeGameMessage has to run first: it puts the payload type for this message in place,
        // and std::get throws if the variant holds another one.
        MakeGameMessage(GAMEMSG_NEWAD_REQUEST, m);
        std::get<NewAdPayload>(m.payload) = record;
        return WriteGameMessage(m);
    }();
    ASSERT_GE(bytes.size(), 120u);
    EXPECT_EQ(bytes[20 + 99], 0);
    // The cut name names no issue of the map: the game refuses it and nothing leaves.
    EXPECT_FALSE(GetGame()->RequestNewAd(record, nullptr));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CreateAd, ThePreviewKeepsOneAdPieceAndTheCandidatesState)
{
    Open();
    const CActionPreview& preview = window_->GetPreview();
    EXPECT_EQ(preview.GetStateIndex(), 0);   // no map display: only the index
    // Counted before the loop, so that a piece added without removing the last one would show up
    // as a higher number afterwards.
    const size_t nodes = preview.GetViewNodeCount();
    for (int32_t i = 0; i < 6; ++i) {
        Press(AD::kNewspaperBox + 2 * (i % 3));
        Press(AD::kStanceBox1 + 2 * (i % 4));
    }
    EXPECT_EQ(preview.GetViewNodeCount(), nodes);
    EXPECT_EQ(nodes, 3u);   // background, state, ad piece
    ASSERT_NE(preview.GetGameObject(), nullptr);
    // The last round has i = 5, which gives type 5 % 3 = 2 and stance 5 % 4 = 1, so the model must
    // be the television one.
    EXPECT_EQ(preview.GetObjectModel(), world_->GetScenario()->GetAdModel(window_->GetAdType()));
    std::string path;
    // The G picture needs both a trait and the value 2. An ordinary issue with 2 gets the B
    // picture, and so does a trait with 1.
    ASSERT_TRUE(ActionIssues::GetAdImagePath(window_->GetSelectedIssue(), 2, path));
    EXPECT_EQ(path, "gfx\\Ad_Images\\Ad_Generic_B.png");
    TestIssue trait("HONEST", true, 5, 1);
    ASSERT_TRUE(ActionIssues::GetAdImagePath(&trait, 2, path));
    EXPECT_EQ(path, "gfx\\Ad_Images\\Ad_Generic_G.png");
    ASSERT_TRUE(ActionIssues::GetAdImagePath(&trait, 1, path));
    EXPECT_EQ(path, "gfx\\Ad_Images\\Ad_Generic_B.png");
}

TEST_F(CreateAd, ThePopupPayloadNamesThePlayer)
{
    CBXPopupManager popups;
    RegisterCreateAd(&popups, window_);
    // The test holds one reference of its own and the request another. Both are given up before
    // ShowRequest, so the queued request must keep the payload alive by itself until the dialog
    // has read player 0 from it.
    auto* payload = new CBXMessageData;
    payload->AddRef();
    payload->SetObject(0);
    PopupRequest request = PopupRequest::InitWithKind(AD::kPopupKind);
    request.SetData(payload);
    popups.QueueRequest(request, 0);
    request.ReleaseData();
    payload->Release();
    popups.ShowRequest(0);
    EXPECT_FALSE(window_->IsHiddenInTree());
    EXPECT_EQ(window_->GetList()->GetItemCount(), 5);
    EXPECT_EQ(FindCreateAdWnd(), window_);
    // The manager is local and goes away before the fixture's window does, so the window is
    // detached from it first.
    popups.SetKindWindow(AD::kPopupKind, nullptr);
}

}  // namespace
