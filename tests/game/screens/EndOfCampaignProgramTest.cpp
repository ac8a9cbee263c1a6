// The program's own end-of-campaign screens, made by the shell's start-up: the summary enters an
// armed score into the program's high-score table, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/ui/CPopupManager.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CEndGameSummaryWnd.h"
#include "game/screens/CExitPollWnd.h"
#include "game/screens/CHighScoresWnd.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBXShell.h"
#include "game/shell/CEndElectionProcess.h"
#include "game/shell/GameScreens.h"
#include "tests/game/shell/ShellStandIns.h"

namespace fs = std::filesystem;

namespace {

CBXShell& Shell()
{
    static CBXShell* shell = [] {
        const fs::path install = shellstandins::Home() / "install";
        fs::create_directories(install / "Data");
        std::ofstream(install / "binkw32.dll").close();
        // The unnamed stream closes at the end of the statement, so the text is on disk before the
        // shell is made.
        std::ofstream(install / "Data" / "Default.ini") << "[Setup]\nResetPrefs=0\n";
        fs::current_path(install);
        auto* made = new CBXShell();
        SetGameShell(made);
        return made;
    }();
    return *shell;
}

TEST(EndOfCampaignProgram, TheSummaryEntersAnArmedScoreInTheProgramsTableOnce)
{
    Shell().ReadPreferences();
    Shell().LoadStringTables();
    Shell().SetResourceFolders();
    Shell().GameInitialize();
    // A dynamic_cast gives null both for a screen that is absent and for one of another class, so
    // the assertions below catch either case.
    auto* summary = dynamic_cast<CEndGameSummaryWnd*>(GetGameScreen(GameScreen::EndGameSummary));
    auto* poll = dynamic_cast<CExitPollWnd*>(GetGameScreen(GameScreen::ExitPoll));
    auto* table = dynamic_cast<CHighScoresWnd*>(GetGameScreen(GameScreen::HighScores));
    ASSERT_NE(summary, nullptr);
    ASSERT_NE(poll, nullptr);
    ASSERT_NE(table, nullptr);
    // The popup table and the screen table must name the same object; otherwise a queued request
    // would open a different window from the one checked here.
    EXPECT_EQ(GetPopupManager()->GetKindWindow(CEndGameSummaryWnd::kPopupKind), summary);
    EXPECT_EQ(GetPopupManager()->GetKindWindow(CExitPollWnd::kPopupKind), poll);
    // Opening the file for output also truncates it, so rows left by an interrupted run do not
    // count.
    const fs::path scores = shellstandins::Home() / "summary-scores.BXScoreData";
    std::ofstream(scores).close();   // an empty table: no preset rows to outscore
    table->SetScoreFile(scores.string());

    classWorld* world = GetWorld();
    ASSERT_NE(world, nullptr);
    // The candidates are locals whose addresses go to the world; both players are deleted further
    // down, before these go out of scope.
    classCandidateFromFile left, right;
    left.SetKey("Lefty");
    left.SetFirstName("Leo");
    left.SetLastName("Left");
    left.SetPoliticalParty(0);
    right.SetKey("Righty");
    right.SetFirstName("Rita");
    right.SetLastName("Right");
    right.SetPoliticalParty(1);
    ASSERT_NE(world->CreatePlayer(0, &left, nullptr, nullptr, nullptr, 0), nullptr);
    ASSERT_NE(world->CreatePlayer(1, &right, nullptr, nullptr, nullptr, 0), nullptr);
    // The loop below finds this campaign's row by this name, which the table keeps as the row's
    // game id.
    world->SetName("program-summary-game");
    world->SetPlayerName("Pat");

    // (The test installation ships no packs: the fill runs without the window's controls.)
    CEndGameSummaryWnd::ArmHighScore(1);
    summary->Fill();
    // Arming again makes the second fill a real second attempt. Without it, a count of one would
    // only show that the first fill had used up the flag, not that the same game is kept out of
    // the table the second time.
    CEndGameSummaryWnd::ArmHighScore(1);
    summary->Fill();
    EXPECT_EQ(CEndGameSummaryWnd::IsHighScoreArmed(), 0);
    // Rows are matched by game id, so rows of other games would not disturb the count.
    int rows = 0;
    for (const HighScoreRecord& row : table->GetScores())
        if (row.gameId == "program-summary-game") {
            ++rows;
            EXPECT_EQ(row.candidates, "Leo Left vs. Rita Right");
            EXPECT_EQ(row.playerName, "Pat");
        }
    EXPECT_EQ(rows, 1);
    // The shell outlives this test, so the players go and the game is taken down here; the next
    // test starts up again with the same two player indexes.
    world->DeletePlayer(0);
    world->DeletePlayer(1);
    Shell().GameUninitialize();
    fs::remove(scores);
}

// The night's last step in the program: the winner's front page is queued and the summary waits
// for its button (neither armed nor queued yet).
TEST(EndOfCampaignProgram, TheNightEndsOnTheWinnersFrontPage)
{
    // The full start-up is repeated because the other test ends with GameUninitialize, and so that
    // this test can also run alone.
    Shell().ReadPreferences();
    Shell().LoadStringTables();
    Shell().SetResourceFolders();
    Shell().GameInitialize();
    classWorld* world = GetWorld();
    CBXPopupManager* popups = GetPopupManager();
    ASSERT_TRUE(world && popups);
    classCandidateFromFile left, right;
    // No state reported: equal votes, which the first ticket takes.
    left.SetKey("Lefty");
    left.SetLastName("Left");
    // The parties are the reverse of the ticket order: a winner picked by party 0 would be player
    // 1 and would fail the playerIndex check below.
    left.SetPoliticalParty(1);
    right.SetKey("Righty");
    right.SetLastName("Right");
    right.SetPoliticalParty(0);
    ASSERT_NE(world->CreatePlayer(0, &left, nullptr, nullptr, nullptr, 0), nullptr);
    ASSERT_NE(world->CreatePlayer(1, &right, nullptr, nullptr, nullptr, 0), nullptr);
    // The start-up gave the world the candidate creator's looks: a ticket made without a look
    // wears a random one, registered under the placeholder's name.
    for (int32_t side : {0, 1}) {
        CCandidateConfig* look = world->GetPlayerCandidate(side)->GetConfig();
        ASSERT_NE(look, nullptr) << side;
        // A search limited to position 0 returns 0 only if the name begins with the prefix; any
        // other name gives npos. The Release after it gives back the reference taken by GetConfig.
        EXPECT_EQ(look->GetName().rfind(classCandidate::kRandomConfigName, 0), 0u) << look->GetName();
        look->Release();
    }
    // An empty queue and a cleared flag mean that whatever is found below was caused by
    // OnInitialize.
    popups->Clear(0);
    CEndGameSummaryWnd::ArmHighScore(0);

    CEndElectionProcess end;
    end.OnInitialize();
    std::vector<int32_t> kinds;
    // Stays null when no request of kind 22 is queued or its data is of another class. It points
    // at the queued request's own data, so the checks on it come before the queue is cleared.
    const CNewspaperMsg* page = nullptr;
    for (size_t i = 0; i < popups->GetQueueLength(); ++i) {
        const PopupRequest& request = popups->GetRequest(static_cast<int32_t>(i));
        kinds.push_back(request.kind);
        if (request.kind == 22) page = dynamic_cast<const CNewspaperMsg*>(request.data);
    }
    ASSERT_NE(page, nullptr) << kinds.size() << " requests queued";
    EXPECT_EQ(page->playerIndex, 0);
    EXPECT_TRUE(page->showName.empty() && page->storyText.empty() && page->GetAdMarker() == -1);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), CEndGameSummaryWnd::kPopupKind), 0);
    EXPECT_EQ(CEndGameSummaryWnd::IsHighScoreArmed(), 0);

    popups->Clear(0);
    world->DeletePlayer(0);
    world->DeletePlayer(1);
    Shell().GameUninitialize();
}

}  // namespace
