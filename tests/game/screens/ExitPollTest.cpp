// The exit poll from its shipped packs and table over a small campaign world: which player stands
// first after the election (the winner, player 0 on a tie) and during the campaign (the local
// player, even when trailing), the figures of both sides, "-" for nothing spent, the party tints,
// the issue rows (at most ten, by weight, shares split by the first side's party), an issue the
// campaign does not know, a poll without a campaign, and the Back button through the window layer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/CCustomListBox.h"
#include "game/campaign/PartyTriple.h"
#include "game/screens/CExitPollEntryWnd.h"
#include "game/screens/CExitPollWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/NumberFormat.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBXShell.h"
#include "tests/game/screens/EndOfCampaignFixture.h"

// These four definitions let the program link without the real shell: messages are dropped, no
// window is hidden, the main window handle is null and the map mode reads 0.
void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

namespace {

using EP = CExitPollWnd;

// A poll that notes each requested action mode instead of carrying it out. The base method is not
// called, so the Back button can be clicked without the game changing screens.
class RecordingPoll : public CExitPollWnd {
public:
    using CExitPollWnd::CExitPollWnd;
    // Modes in the order they were asked for. The list grows until a test clears it.
    std::vector<int32_t> modes;

protected:
    void SetActionMode(int32_t mode) override { modes.push_back(mode); }
};

// Puts a recording poll over the small campaign world. SetUp proves that the window and a row bind
// all their controls, then leaves the poll hidden with an empty list, so each test arranges votes
// and spending first and shows the poll afterwards.
class ExitPoll : public endofcampaign::CampaignFixture {
public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        StartCampaign({"ExitPollWnd.str"});
        // A fatal assertion leaves only the function it stands in, so a failure inside
        // StartCampaign has to be looked for here before its world is used.
        if (HasFatalFailure()) return;
        poll_ = new RecordingPoll(root_);
        poll_->LoadLayout();
        ASSERT_TRUE(poll_->IsReady());
        poll_->Hide(0);
        // Every control of the window and of a row binds from the shipped packs.
        for (int32_t i = 0; i < EP::kControlCount; ++i) ASSERT_NE(poll_->GetControl(i), nullptr) << EP::kControlNames[i];
        // A trial row, added only to check its controls and its height; the Clear below removes it
        // so that no test counts it.
        auto* row = new CExitPollEntryWnd(poll_->GetList());
        poll_->GetList()->AddEntry(row, 0, 0);
        for (int32_t i = 0; i < CExitPollEntryWnd::kControlCount; ++i)
            ASSERT_NE(row->GetControl(i), nullptr) << CExitPollEntryWnd::kControlNames[i];
        EXPECT_EQ(row->GetHeight(), 40);
        poll_->GetList()->Clear();
    }
    std::string Text(int32_t control) { return CampaignFixture::Text(poll_, control); }
    // Hides first so that Show is a fresh opening that fills the poll from the world as it now
    // stands. Tests call it after changing sides, votes or issues.
    void ShowAgain()
    {
        poll_->Hide(0);
        poll_->Show();
    }
    // The rows in list order; an entry of any other class would come back as a null pointer.
    std::vector<CExitPollEntryWnd*> Rows()
    {
        std::vector<CExitPollEntryWnd*> rows;
        for (CCustomListBoxEntry* entry : poll_->GetList()->GetEntries()) rows.push_back(dynamic_cast<CExitPollEntryWnd*>(entry));
        return rows;
    }
    static std::string Cell(CExitPollEntryWnd* row, int32_t control) { return row->GetControl(control)->GetText(); }
    // stoi stops at the percent sign, so "42%" gives 42. An empty cell gives -1, which fails the
    // checks for zero or more, and a "-" makes stoi throw, which fails the test as well.
    static int Percent(const std::string& text) { return text.empty() ? -1 : std::stoi(text); }
    // Issues beside TAXES, each weighed by every party alike, the later ones less.
    void AddIssues(int count)
    {
        for (int n = 0; n < count; ++n) {
            // Numbering goes on from the issues already there, so repeated calls do not reuse a
            // name. With only TAXES present i is 1, which gives ISSUE1 with 30 - 2 = 28; a
            // thirteenth issue has i = 12 and still gets 6. A count of zero or less adds nothing.
            const int i = static_cast<int>(map_->issues.size());
            map_->AddIssue(new TestIssue(("ISSUE" + std::to_string(i)).c_str(), false, 30 - 2 * i, static_cast<int16_t>(i % 4 + 1)))
                ->SetDisplay(("Issue " + std::to_string(i)).c_str());
        }
        // The map was changed directly, so the world has to be told that its vote figures are out
        // of date.
        world_->MarkVotesDirty();
    }

    RecordingPoll* poll_ = nullptr;
};

TEST_F(ExitPoll, WhoStandsFirstAndTheirFigures)
{
    struct Case {
        const char* what;
        bool running;
        int32_t local;
        int32_t parties[2];
        // The electoral figures follow from this list: the three states are worth 10, 20 and 10,
        // so {0, 0, 1} gives 30 to 10 and {0, 1, 0} gives 20 to 20.
        std::vector<int32_t> outcome;
        std::vector<std::pair<float, float>> awareness;
        int32_t first;
        const char* electoral[2];   // first side, second side
        const char* popular[2];
    };
    // The last case separates the tie rule from other explanations: player 1 is the local player,
    // belongs to party 0 and leads the popular vote by 1,497,000 to 498,000, yet player 0 is
    // expected first.
    const Case cases[] = {
        {"the local winner first", false, 0, {0, 1}, {0, 0, 1}, {{100, 0}, {100, 0}, {100, 0}}, 0, {"30", "10"},
         {"1,497,000", "498,000"}},
        {"the winner first when the local player lost", false, 0, {0, 1}, {1, 1, 0}, {{0, 100}, {0, 40}, {100, 0}}, 1,
         {"30", "10"}, {"964,000", "831,000"}},
        {"a tie puts player 0 first whatever its party", false, 1, {1, 0}, {0, 1, 0}, {{0, 100}, {0, 100}, {0, 100}}, 0,
         {"20", "20"}, {"498,000", "1,497,000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One world serves all the cases, so the previous case's results are dropped before the
        // sides, the local player and the votes are set up again.
        world_->ResetElectionTallies();
        MakeSides(c.parties[0], c.parties[1]);
        world_->SetActivePlayer(static_cast<uint32_t>(c.local));
        // Vote takes a braced list, which a vector cannot be passed as. Since the list is a named
        // variable, its three values stay alive through the call.
        std::initializer_list<int32_t> outcome{c.outcome[0], c.outcome[1], c.outcome[2]};
        Vote(outcome, {c.awareness[0], c.awareness[1], c.awareness[2]});
        ShowAgain();
        EXPECT_FALSE(poll_->ShowsProjection());
        EXPECT_EQ(Text(EP::kTitle), Table("ExitPollWnd", "WindowTitle"));
        EXPECT_EQ(poll_->GetFirstSide(), c.first);
        EXPECT_EQ(poll_->GetSecondSide(), 1 - c.first);
        EXPECT_EQ(Text(EP::kElectoralValue1), c.electoral[0]);
        EXPECT_EQ(Text(EP::kElectoralValue2), c.electoral[1]);
        EXPECT_EQ(Text(EP::kPopularValue1), c.popular[0]);
        EXPECT_EQ(Text(EP::kPopularValue2), c.popular[1]);
        const char* firstLast = c.first == 0 ? "Left" : "Right";
        const char* secondLast = c.first == 0 ? "Right" : "Left";
        EXPECT_EQ(Text(EP::kFirstLastName), firstLast);
        EXPECT_EQ(Text(EP::kSecondLastName), secondLast);
        // This control carries the full name, while the two checked above hold the last name
        // alone.
        EXPECT_EQ(Text(EP::kFirstName), std::string(c.first == 0 ? "Leo " : "Rita ") + firstLast);
        // Tints: each side's party colour, the issue header the local player's.
        const int32_t firstParty = c.parties[c.first];
        // Colours are alpha, red, green, blue. In the tie case the parties are {1, 0} and player 0
        // stands first, so the first side is red, while the issue header follows local player 1
        // and is blue.
        const uint32_t blue = 0xFF0000FFu, red = 0xFFFF0000u;
        for (int32_t control : {EP::kFirstTrim, EP::kFirstNameBack, EP::kFirstLastNameBack})
            EXPECT_EQ(poll_->GetControl(control)->GetColor(), firstParty == 0 ? blue : red) << control;
        for (int32_t control : {EP::kSecondTrim, EP::kSecondNameBack, EP::kSecondLastNameBack})
            EXPECT_EQ(poll_->GetControl(control)->GetColor(), firstParty == 0 ? red : blue) << control;
        EXPECT_EQ(poll_->GetControl(EP::kIssueBack)->GetColor(), c.parties[c.local] == 0 ? blue : red);
        // The mask drops the alpha byte, so only the grey itself is fixed here.
        EXPECT_EQ(poll_->GetControl(EP::kAllBack)->GetColor() & 0xFFFFFFu, 0xCFCFCFu);
    }
}

TEST_F(ExitPoll, DuringTheCampaignTheLocalPlayerStandsFirstEvenWhenTrailing)
{
    world_->SetCurrentWeek(5);
    world_->SetActivePlayer(0);
    // No state has reported (-1 for each), so the figures shown have to come from the projection.
    Vote({-1, -1, -1}, {{0, 100}, {0, 100}, {0, 100}});
    PartyTriple electoral, popular;
    // The expected figures are taken from the world's own tally, so the test checks what the poll
    // shows and not the voting model.
    world_->TallyElectionResults(electoral, popular, true);
    // Guards the premise: if player 0 were ahead, standing first would prove nothing about being
    // the local player.
    ASSERT_GT(electoral[1], electoral[0]);   // the opponent leads the projection
    poll_->Show();
    EXPECT_TRUE(poll_->ShowsProjection());
    EXPECT_EQ(Text(EP::kTitle), Table("ExitPollWnd", "QuellhamTitle"));
    EXPECT_EQ(poll_->GetFirstSide(), 0);
    EXPECT_EQ(Text(EP::kElectoralValue1), std::to_string(static_cast<int>(electoral[0])));
    EXPECT_EQ(Text(EP::kElectoralValue2), std::to_string(static_cast<int>(electoral[1])));
    // The tally is in thousands. The fraction is cut off before the multiplication, so 498.6 would
    // read 498,000 and not 498,600, and the 64-bit type keeps the product from overflowing.
    EXPECT_EQ(Text(EP::kPopularValue2), FormatLargeNumber(static_cast<int64_t>(popular[1]) * 1000, false));
    // Player 1 as the local player stands first in the same campaign.
    world_->SetActivePlayer(1);
    ShowAgain();
    EXPECT_EQ(poll_->GetFirstSide(), 1);
    EXPECT_EQ(Text(EP::kElectoralValue1), std::to_string(static_cast<int>(electoral[1])));
}

TEST_F(ExitPoll, SpendingRowsShowADashForNothingSpent)
{
    Vote({0, 0, 1}, {{100, 0}, {100, 0}, {100, 0}});
    // Money is given in thousands, so 250 reads "$250,000". Player 1 spends nothing and supplies
    // the empty side of the comparison.
    Spend(0, 250, 7, 3);
    poll_->Show();
    EXPECT_EQ(Text(EP::kMoneyValue1), "$250,000");
    EXPECT_EQ(Text(EP::kCapitalValue1), "7");
    EXPECT_EQ(Text(EP::kCloutValue1), "3");
    // Unspent money is still written as an amount; the dash is only for capital and clout.
    EXPECT_EQ(Text(EP::kMoneyValue2), "$0");
    EXPECT_EQ(Text(EP::kCapitalValue2), "-");
    EXPECT_EQ(Text(EP::kCloutValue2), "-");
    EXPECT_EQ(Text(EP::kCapitalTitle1), Table("ExitPollWnd", "PolticalCapitalSpent"));
    EXPECT_EQ(Text(EP::kCloutTitle2), Table("ExitPollWnd", "PRCloutSpent"));
    EXPECT_EQ(Text(EP::kBackButton), Table("ExitPollWnd", "Back"));
}

TEST_F(ExitPoll, IssueRowsAreTheTenWeightiestWithSensibleShares)
{
    Vote({0, 1, 0}, {{40, 10}, {20, 60}, {100, 0}});
    struct Case {
        int extra;
        size_t rows;
    };
    // TAXES is in the map from the start, so 0 and 2 extra issues give 1 and 3 rows, while 12
    // extra make 13 issues, of which 10 are listed.
    for (const Case& c : {Case{0, 1}, Case{2, 3}, Case{12, 10}}) {
        SCOPED_TRACE(c.extra);
        // Issues stay from one round to the next, so only the difference is added: 0 - 1 + 1 = 0,
        // then 2 - 1 + 1 = 2, then 12 - 3 + 1 = 10.
        AddIssues(c.extra - static_cast<int>(map_->issues.size()) + 1);
        ShowAgain();
        const std::vector<CExitPollEntryWnd*> rows = Rows();
        ASSERT_EQ(rows.size(), c.rows);
        // One above the highest possible percentage, so the first row passes the order check
        // whatever its share.
        int previous = 101, allSum = 0;
        for (CExitPollEntryWnd* row : rows) {
            EXPECT_FALSE(Cell(row, CExitPollEntryWnd::kIssue).empty());
            const int all = Percent(Cell(row, CExitPollEntryWnd::kAll));
            const int first = Percent(Cell(row, CExitPollEntryWnd::kFirstSide));
            const int second = Percent(Cell(row, CExitPollEntryWnd::kSecondSide));
            EXPECT_LE(all, previous);   // by weight, heaviest first
            previous = all;
            allSum += all;
            // Truncated shares of one whole: 99 or 100 together.
            EXPECT_GE(first + second, 99);
            EXPECT_LE(first + second, 100);
            EXPECT_GE(first, 0);
            EXPECT_GE(second, 0);
        }
        EXPECT_LE(allSum, 100);
        // Each row loses less than one point to truncation, so ten rows still add up to at least
        // 90.
        EXPECT_GE(allSum, 100 - static_cast<int>(rows.size()));
    }
}

TEST_F(ExitPoll, RowsSplitByTheFirstSidesPartyAndLeaveUnknownIssuesEmpty)
{
    auto* list = poll_->GetList();
    ASSERT_NE(list, nullptr);
    // The first two numbers are the shares by party and the third is the issue's overall weight,
    // which is cut and not rounded: 42.9 becomes "42%".
    classWorld::IssueSummary record{"TAXES", PartyTriple(70.0f, 30.0f, 42.9f)};
    auto* row = new CExitPollEntryWnd(list);
    list->AddEntry(row, 0, 0);
    // With party 1 as the first side, the first column takes the second number (30) and the other
    // column the first (70).
    row->Fill(record, 1);
    EXPECT_EQ(Cell(row, CExitPollEntryWnd::kIssue), "Taxes");
    EXPECT_EQ(Cell(row, CExitPollEntryWnd::kAll), "42%");
    EXPECT_EQ(Cell(row, CExitPollEntryWnd::kFirstSide), "30%");
    EXPECT_EQ(Cell(row, CExitPollEntryWnd::kSecondSide), "70%");
    for (const char* name : {"NOSUCHISSUE", ""}) {
        auto* unknown = new CExitPollEntryWnd(list);
        list->AddEntry(unknown, 0, 0);
        // The shares are ordinary numbers, so blank cells can only come from the issue not being
        // found.
        unknown->Fill({name, PartyTriple(50.0f, 50.0f, 10.0f)}, 0);
        for (int32_t control : {CExitPollEntryWnd::kIssue, CExitPollEntryWnd::kAll, CExitPollEntryWnd::kFirstSide})
            EXPECT_EQ(Cell(unknown, control), "") << name;
    }
    // A share that is no number shows as none.
    auto* odd = new CExitPollEntryWnd(list);
    list->AddEntry(odd, 0, 0);
    // A NaN has no defined conversion to an integer, so it cannot take the truncating path of the
    // other shares.
    odd->Fill({"TAXES", PartyTriple(std::nanf(""), 100.0f, 5.0f)}, 0);
    EXPECT_EQ(Cell(odd, CExitPollEntryWnd::kFirstSide), "-");
}

TEST_F(ExitPoll, APollWithoutACampaignIsEmpty)
{
    // With neither player left there is no side to put first: the index is -1, and the figures and
    // the list stay empty.
    world_->DeletePlayer(0);
    world_->DeletePlayer(1);
    poll_->Show();
    EXPECT_EQ(poll_->GetFirstSide(), -1);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Text(EP::kElectoralValue1), "");
    // A map without issues lists nothing either.
    MakeSides(0, 1);
    // The list holds plain pointers, so it is cleared right after the deletes, before the world or
    // the poll can reach a deleted issue.
    for (TestIssue* issue : map_->issues) delete issue;
    map_->issues.clear();
    world_->MarkVotesDirty();
    ShowAgain();
    EXPECT_EQ(poll_->GetFirstSide(), 0);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(ExitPoll, PopupKind33ShowsAndFillsThePoll)
{
    Vote({0, 0, 1}, {{100, 0}, {100, 0}, {100, 0}});
    // A manager of the test's own: the poll is registered for its kind, a request for that kind is
    // queued, and showing request 0 must both open the window and fill it.
    CBXPopupManager popups;
    RegisterExitPoll(&popups, poll_);
    popups.QueueRequest(PopupRequest::InitWithKind(EP::kPopupKind), 0);
    popups.ShowRequest(0);
    EXPECT_FALSE(poll_->IsHiddenInTree());
    EXPECT_EQ(Text(EP::kElectoralValue1), "30");
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(FindExitPollWnd(), poll_);
    poll_->Hide();
    EXPECT_TRUE(poll_->IsHiddenInTree());
    // The window belongs to the fixture and the manager is a local, so the two are parted before
    // the manager is destroyed.
    popups.SetKindWindow(EP::kPopupKind, nullptr);
}

TEST_F(ExitPoll, BackLeadsToTheSummaryAfterTheElectionAndToTheMapBefore)
{
    poll_->Show();
    Click(poll_, EP::kBackButton);
    // After the election Back asks for two modes, and the order counts: 0 first, then 19.
    EXPECT_EQ(poll_->modes, (std::vector<int32_t>{0, 19}));
    // The recorder keeps adding, so the first click's modes are removed before the second click is
    // checked.
    poll_->modes.clear();
    // This is the boundary: week 21 still counts as campaign time, so Back must stop at mode 0 and
    // not go on to 19.
    world_->SetCurrentWeek(21);   // the last week is still being played
    ShowAgain();
    Click(poll_, EP::kBackButton);
    EXPECT_EQ(poll_->modes, std::vector<int32_t>{0});
}

}  // namespace
