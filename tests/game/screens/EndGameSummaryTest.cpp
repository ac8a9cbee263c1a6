// The end-of-game summary from its shipped pack and tables over a small campaign world whose votes
// are worked out by hand: a table of campaigns (won, lost, won the electoral college but not the
// popular vote and the reverse, a tie) and the story, numbers and winner line each gives; the high
// score entered once, never when unarmed or between two players, and kept armed when there is no
// table (the table's own tests cover a game entered twice); the buttons clicked through the window layer; the way out of the campaign; a summary asked
// for without a campaign and with a player of no known party.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "engine/foundation/TextFormatter.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/classEFFrame.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/Unlockables.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CEndGameSummaryWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/NumberFormat.h"
#include "game/screens/TextTags.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBXShell.h"
#include "tests/game/screens/EndOfCampaignFixture.h"

void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

namespace {

using ES = CEndGameSummaryWnd;

struct Entry {
    int32_t score;
    std::string player, matchup, key;
    uint32_t difficulty;
};

// A summary that records what it asks of the rest of the game.
class RecordingSummary : public CEndGameSummaryWnd {
public:
    using CEndGameSummaryWnd::CEndGameSummaryWnd;
    std::vector<int32_t> modes, popups;
    std::vector<std::pair<std::string, int>> music;
    int setups = 0, musicStops = 0;
    std::vector<Entry> entries;
    bool tableExists = true;

protected:
    void SetActionMode(int32_t mode) override { modes.push_back(mode); }
    void QueuePopup(int32_t kind) override { popups.push_back(kind); }
    void OpenCandidateSetup() override { ++setups; }
    void PlayMusic(const char* name, int loops) override { music.emplace_back(name, loops); }
    void StopCampaignMusic() override { ++musicStops; }
    bool EnterHighScore(int32_t score, const std::string& player, const std::string& matchup, uint32_t difficulty,
                        const std::string& key) override
    {
        if (!tableExists) return false;
        entries.push_back({score, player, matchup, key, difficulty});
        return true;
    }
    CCandidateStageScene* TakeStageScene() override { return nullptr; }
};

class EndGameSummary : public endofcampaign::CampaignFixture {
public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        StartCampaign({"EndGameSummary.str", "NewspaperWnd.str", "StatDescriptionText.str"});
        if (HasFatalFailure()) return;
        ES::ArmHighScore(0);
        summary_ = new RecordingSummary(root_);
        summary_->LoadLayout();
        ASSERT_TRUE(summary_->IsReady());
        summary_->Hide(0);
        // Every control binds from the shipped pack.
        for (int32_t i = 0; i < ES::kControlCount; ++i) ASSERT_NE(summary_->GetControl(i), nullptr) << ES::kControlNames[i];
    }
    void TearDown() override
    {
        ES::ArmHighScore(0);
        CampaignFixture::TearDown();
    }
    std::string Text(int32_t control) { return CampaignFixture::Text(summary_, control); }
    std::string Picture(int32_t control)
    {
        auto* frame = dynamic_cast<classEFFrame*>(summary_->GetControl(control));
        return frame ? frame->GetPictureName() : "(no frame)";
    }
    void Click(int32_t control) { CampaignFixture::Click(summary_, control); }
    void ShowAgain()
    {
        summary_->Hide(0);
        summary_->Show();
    }

    RecordingSummary* summary_ = nullptr;
};

TEST_F(EndGameSummary, TheStoryNumbersAndWinnerFollowTheResult)
{
    struct Case {
        const char* what;
        int32_t local;
        int32_t parties[2];
        std::vector<int32_t> outcome;
        std::vector<std::pair<float, float>> awareness;
        int32_t spent[2][2];   // per player: money, capital
        int32_t winner;
        const char* first;
        const char* capital;
        const char* money;
        const char* electoral;
        const char* popular;
    };
    const Case cases[] = {
        {"a win in both counts, less capital, equal money", 0, {0, 1}, {0, 0, 1}, {{100, 0}, {100, 0}, {100, 0}},
         {{100, 2}, {100, 5}}, 0, "WinEWinP", "WinnerLessCapital", "WinnerMoreMoney", "30", "1,497,000"},
        {"the electoral college won, the popular vote lost", 0, {0, 1}, {0, 0, 1}, {{40, 0}, {40, 0}, {0, 100}},
         {{50, 5}, {80, 2}}, 0, "WinELoseP", "WinnerMoreCapital", "WinnerLessMoney", "30", "764,000"},
        {"the popular vote won, the electoral college lost", 0, {0, 1}, {1, 1, 0}, {{0, 40}, {0, 40}, {100, 0}},
         {{100, 5}, {100, 2}}, 1, "LoseEWinP", "LoserMoreCapital", "LoserLessMoney", "10", "831,000"},
        {"a loss in both counts", 0, {0, 1}, {1, 1, 1}, {{0, 100}, {0, 100}, {0, 100}}, {{90, 2}, {10, 5}}, 1,
         "LoseELoseP", "LoserLessCapital", "LoserMoreMoney", "0", "498,000"},
        {"the second player wins as the local player", 1, {0, 1}, {1, 1, 0}, {{0, 100}, {0, 100}, {100, 0}},
         {{10, 1}, {10, 1}}, 1, "WinEWinP", "WinnerMoreCapital", "WinnerMoreMoney", "30", "1,164,000"},
        // 20 electoral votes each: player 0 wins, although player 0 is of the second party.
        {"a tie goes to player 0 whatever its party", 1, {1, 0}, {0, 1, 0}, {{0, 100}, {0, 100}, {0, 100}},
         {{10, 1}, {20, 1}}, 0, "LoseEWinP", "LoserLessCapital", "LoserMoreMoney", "20", "1,497,000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world_->ResetElectionTallies();
        MakeSides(c.parties[0], c.parties[1]);
        world_->SetActivePlayer(static_cast<uint32_t>(c.local));
        std::initializer_list<int32_t> outcome{c.outcome[0], c.outcome[1], c.outcome[2]};
        Vote(outcome, {c.awareness[0], c.awareness[1], c.awareness[2]});
        for (int32_t side = 0; side < 2; ++side) Spend(side, c.spent[side][0], c.spent[side][1]);
        summary_->music.clear();
        ShowAgain();
        EXPECT_EQ(summary_->GetOutcome().winner, c.winner);
        const bool won = c.winner == c.local;
        EXPECT_EQ(summary_->LocalPlayerWon(), won);
        const std::string mine = c.local ? "Right" : "Left", theirs = c.local ? "Left" : "Right";
        EXPECT_EQ(Text(ES::kDescription), Story("EndGameSummary", c.first, {FormatArg(mine)}) + "\n\n" +
                                              Story("EndGameSummary", c.capital, {FormatArg(mine), FormatArg(theirs)}) +
                                              "\n\n" + Story("EndGameSummary", c.money, {FormatArg(mine), FormatArg(theirs)}));
        const std::string line = Story("EndGameSummary", won ? "PlayerWins" : "PlayerConcedes", {FormatArg(mine)});
        EXPECT_EQ(Text(ES::kWinnerLine), line);
        EXPECT_EQ(Text(ES::kWinnerLineShadow), line);
        EXPECT_EQ(Text(ES::kHeadline),
                  Story("NewspaperWnd", won ? "Story_Election_Win" : "Story_Election_Lose", {FormatArg(mine)}));
        EXPECT_EQ(Text(ES::kElectoralVotesValue), c.electoral);
        EXPECT_EQ(Text(ES::kPopularVoteValue), c.popular);
        const int32_t party = c.parties[c.local];
        EXPECT_EQ(Text(ES::kPartyTicket), world_->GetPartyName(party) + " " + Table("EndGameSummary", "PartyTicket"));
        EXPECT_EQ(Text(ES::kScoreValue), FormatLargeNumber(world_->ComputeFinalScore(c.local, false, false), false));
        ASSERT_EQ(summary_->music.size(), 1u);
        EXPECT_EQ(summary_->music[0], (std::pair<std::string, int>(won ? "Winner" : "Loser", won ? 0 : 1)));
        EXPECT_EQ(summary_->GetControl(ES::kWinnerLine)->GetTextColor(), party == 0 ? 0xFF0000FFu : 0xFFFF0000u);
        EXPECT_EQ(summary_->GetMatchup(), c.winner == 0 ? "Leo Left vs. Rita Right" : "Rita Right vs. Leo Left");
    }
}

TEST_F(EndGameSummary, LabelsDifficultyAndLogos)
{
    Vote({0, 0, 1}, {{100, 0}, {100, 0}, {100, 0}});
    summary_->Show();
    EXPECT_EQ(Text(ES::kResultsTitle), Table("EndGameSummary", "ResultsTitle"));
    EXPECT_EQ(Text(ES::kPollsButton), Table("EndGameSummary", "PollsBtn"));
    EXPECT_EQ(Text(ES::kMenuButton), Table("EndGameSummary", "MenuBtn"));
    EXPECT_EQ(Text(ES::kDifficultyTitle), Table("EndGameSummary", "DifficultyTitle"));
    EXPECT_EQ(Text(ES::kDifficultyValue), Table("StatDescriptionText", "Difficulty4"));
    // The ladder's runs lead back to the ladder; two players see the speed they agreed on.
    GetGame()->SetNetworkMode(1);
    GetGame()->SetMultiplayer(1, 1);
    ShowAgain();
    EXPECT_EQ(Text(ES::kMenuButton), Table("EndGameSummary", "CampaignBtn"));
    EXPECT_EQ(Text(ES::kDifficultyTitle), Table("EndGameSummary", "SpeedTitle"));
    EXPECT_EQ(Text(ES::kDifficultyValue), Table("StatDescriptionText", "GameSpeed3"));
    EXPECT_EQ(Picture(ES::kLogoRight), "Gfx\\Logos\\Campaign_Logo.png");
    EXPECT_EQ(Picture(ES::kLogoLeft), "Gfx\\Logos\\Left_Logo.png");
}

TEST_F(EndGameSummary, TheScoreIsEnteredOnceAndOnlyWhenArmedInASinglePlayerGame)
{
    Vote({0, 0, 1}, {{100, 0}, {100, 0}, {100, 0}});
    // Not armed: nothing.
    summary_->Show();
    EXPECT_TRUE(summary_->entries.empty());
    // Armed: one row; showing again after the same election enters nothing more.
    ES::ArmHighScore(1);
    ShowAgain();
    ShowAgain();
    ASSERT_EQ(summary_->entries.size(), 1u);
    EXPECT_EQ(ES::IsHighScoreArmed(), 0);
    const Entry& e = summary_->entries[0];
    EXPECT_EQ(e.score, world_->ComputeFinalScore(0, false, false));
    EXPECT_GT(e.score, 0);
    EXPECT_EQ(e.player, "Pat");
    EXPECT_EQ(e.matchup, "Leo Left vs. Rita Right");
    EXPECT_EQ(e.key, "20261215052500");
    EXPECT_EQ(e.difficulty, 4u);
    // A running mate joins the ticket by last name.
    classCandidateFromFile& mate = defs_.emplace_back();
    mate.SetKey("Mate");
    mate.SetFirstName("Max");
    mate.SetLastName("Mate");
    world_->GetPlayer(0)->SetRunningMate(&mate, nullptr);
    EXPECT_EQ(ES::TicketText(0), "Left / Mate");
    // No table to enter it into: the mark stays for the next showing.
    summary_->tableExists = false;
    ES::ArmHighScore(1);
    ShowAgain();
    EXPECT_EQ(ES::IsHighScoreArmed(), 1);
    summary_->tableExists = true;
    ShowAgain();
    EXPECT_EQ(summary_->entries.size(), 2u);
    EXPECT_EQ(summary_->entries[1].matchup, "Left / Mate vs. Rita Right");
    // Between two players nothing is entered and the mark is left alone.
    GetGame()->SetMultiplayer(1, 1);
    ES::ArmHighScore(1);
    ShowAgain();
    EXPECT_EQ(summary_->entries.size(), 2u);
    EXPECT_EQ(ES::IsHighScoreArmed(), 1);
}

TEST_F(EndGameSummary, ButtonsLeadToThePollsTheMapAndOutOfTheCampaign)
{
    Vote({0, 0, 1}, {{100, 0}, {100, 0}, {100, 0}});
    summary_->Show();
    Click(ES::kPollsButton);
    EXPECT_EQ(summary_->modes, std::vector<int32_t>{13});
    EXPECT_TRUE(summary_->IsHiddenInTree());
    summary_->Show();
    Click(ES::kMapButton);
    EXPECT_EQ(summary_->modes, (std::vector<int32_t>{13, 0}));
    EXPECT_TRUE(summary_->IsHiddenInTree());
    // A plain campaign won: the scenario's unlocks, the title menu and its music.
    summary_->Show();
    summary_->music.clear();
    GetGame()->SetCampaignRunning(1);
    Click(ES::kMenuButton);
    EXPECT_TRUE(summary_->IsHiddenInTree());
    // The decided campaign is over: the title menu's Resume must not lead back into it.
    EXPECT_FALSE(GetGame()->IsCampaignRunning());
    EXPECT_TRUE(GetGame()->IsCampaignEnded());
    EXPECT_EQ(summary_->popups, std::vector<int32_t>{0});
    EXPECT_EQ(GetUnlockableTagValue("SummaryQuickPlay"), 1);
    EXPECT_EQ(summary_->musicStops, 1);
    ASSERT_EQ(summary_->music.size(), 1u);
    EXPECT_EQ(summary_->music[0], (std::pair<std::string, int>("Title_Temp", 0)));
}

TEST_F(EndGameSummary, LeavingALostOrLadderCampaign)
{
    // Lost: nothing unlocked.
    Vote({1, 1, 1}, {{0, 100}, {0, 100}, {0, 100}});
    summary_->Leave();
    EXPECT_EQ(GetUnlockableTagValue("SummaryQuickPlay"), 0);
    EXPECT_EQ(summary_->popups, std::vector<int32_t>{0});
    // A ladder run goes on to the next ladder step (the opponent is in no ladder slot here).
    GetGame()->SetNetworkMode(1);
    summary_->Leave();
    EXPECT_EQ(summary_->setups, 1);
    EXPECT_EQ(summary_->popups, std::vector<int32_t>{0});
    world_->ResetElectionTallies();
    Vote({0, 0, 0}, {{100, 0}, {100, 0}, {100, 0}});
    summary_->Leave();
    EXPECT_EQ(summary_->setups, 2);
    EXPECT_EQ(GetUnlockableTagValue("SummaryQuickPlay"), 0);   // a ladder run unlocks the opponent's tags instead
    // A network game keeps its flags for the title menu, which still has to leave it online.
    GetGame()->SetMultiplayer(1, 0);
    summary_->Leave();
    EXPECT_TRUE(GetGame()->IsMultiplayer());
    EXPECT_EQ(GetGame()->GetNetworkMode(), 1);
    GetGame()->SetMultiplayer(0, 0);
}

TEST_F(EndGameSummary, NamesGoInAsTheyStand)
{
    // A name typed by a player (or sent by a peer) is never read as a conversion or a tag.
    classCandidateFromFile& odd = defs_.emplace_back();
    odd.SetKey("Odd");
    odd.SetFirstName("%n");
    odd.SetLastName("50%s <country>");
    odd.SetPoliticalParty(0);
    world_->GetPlayer(0)->SetCandidate(&odd, nullptr);
    Vote({0, 0, 1}, {{100, 0}, {100, 0}, {100, 0}});
    summary_->Show();
    EXPECT_NE(Text(ES::kWinnerLine).find("50%s <country>"), std::string::npos) << Text(ES::kWinnerLine);
    EXPECT_NE(Text(ES::kHeadline).find("50%s <country>"), std::string::npos) << Text(ES::kHeadline);
    EXPECT_NE(Text(ES::kDescription).find("50%s <country> spent"), std::string::npos) << Text(ES::kDescription);
    EXPECT_EQ(summary_->GetMatchup(), "%n 50%s <country> vs. Rita Right");
}

TEST_F(EndGameSummary, PopupKind34ShowsAndFillsTheSummary)
{
    Vote({0, 0, 1}, {{100, 0}, {100, 0}, {100, 0}});
    CBXPopupManager popups;
    RegisterEndGameSummary(&popups, summary_);
    EXPECT_EQ(popups.GetKindWindow(ES::kPopupKind), summary_);
    popups.QueueRequest(PopupRequest::InitWithKind(ES::kPopupKind), 0);
    popups.ShowRequest(0);
    EXPECT_FALSE(summary_->IsHiddenInTree());
    EXPECT_EQ(Text(ES::kElectoralVotesValue), "30");
    EXPECT_EQ(FindEndGameSummaryWnd(), summary_);
    popups.SetKindWindow(ES::kPopupKind, nullptr);
}

TEST_F(EndGameSummary, WithoutACampaignOrWithAPlayerOfNoKnownParty)
{
    ES::ArmHighScore(1);
    // No players at all: the values are empty, nothing is entered, the mark stays.
    world_->DeletePlayer(0);
    world_->DeletePlayer(1);
    summary_->Show();
    EXPECT_FALSE(summary_->GetOutcome().valid);
    for (int32_t control : {ES::kDescription, ES::kWinnerLine, ES::kElectoralVotesValue, ES::kScoreValue, ES::kHeadline})
        EXPECT_EQ(Text(control), "") << control;
    EXPECT_TRUE(summary_->entries.empty());
    EXPECT_EQ(ES::IsHighScoreArmed(), 1);
    summary_->Leave();
    EXPECT_EQ(summary_->popups, std::vector<int32_t>{0});
    // A player of a party outside the three: its votes count for none, the rest shows.
    MakeSides(0, 1);
    world_->GetPlayer(0)->SetParty(7);
    Vote({0, 1, 1}, {{100, 0}, {100, 0}, {100, 0}});
    ShowAgain();
    EXPECT_TRUE(summary_->GetOutcome().valid);
    EXPECT_EQ(Text(ES::kElectoralVotesValue), "0");
    EXPECT_EQ(Text(ES::kPopularVoteValue), "0");
    EXPECT_EQ(Text(ES::kPartyTicket), " " + Table("EndGameSummary", "PartyTicket"));
    EXPECT_EQ(summary_->GetOutcome().winner, 1);
}

}  // namespace
