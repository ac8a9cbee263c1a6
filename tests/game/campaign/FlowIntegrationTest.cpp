// A whole 41-week campaign: a new game from a world-setup record, both sides driven by a script
// whose requests travel as game messages through the main window, every week moved on by the
// turn clock, news handed over, and election night's tallies adding up to 538 electoral votes.
// It runs on the default content and on a synthetic map of the same size.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/StringTableManager.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/Election.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CScenario.h"
#include "game/content/ContentFactories.h"
#include "game/content/CState.h"
#include "game/content/classCandidateFromFile.h"
#include "game/shell/CTurnIncrementProcess.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "platform/win32/Windows.h"
#include "tests/game/campaign/FlowClockStandIns.h"
#include "tests/game/campaign/FlowSyntheticMap.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/game/shell/TestMainWindow.h"

namespace {

// Plays a campaign from setup record to election result through the real message path. Each test
// installs a map and candidates, then calls PlayCampaign, which sends requests, pumps the window's
// queue so that FlowMainWindowProc passes the records to the game, and ticks the clock through the
// process manager. The presenter collects news, tickers and popup kinds for the checks at the end.
// Map and candidates must be in place before PlayCampaign, because it starts the game at once.
class NewsCounter : public ICampaignPresenter {
public:
    ~NewsCounter() override
    {
        for (CNewsItem* n : news) delete n;
    }
    void AddTickerMessage(const std::string& text) override { tickers.push_back(text); }
    void AddNewsItem(CNewsItem* item) override { news.push_back(item); }
    // Keeps the kind alone, so no reference to the payload is needed; as a set it tells whether a
    // kind came, not how often.
    void QueuePopup(int32_t kind, CMessageData*) override
    {
        popups.insert(kind);
    }
    std::vector<std::string> tickers;
    std::vector<CNewsItem*> news;
    std::set<int32_t> popups;
};

// Global because the window procedure is a plain callback without access to the fixture; SetUp
// sets it back to zero for each test.
int g_electionRecords = 0;

// The main window: every record goes to the game controller's dispatcher (the election record
// is counted on its way).
LRESULT CALLBACK FlowMainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kGameMessageWindowMessage) return DefWindowProcA(window, message, wParam, lParam);
    auto* record = reinterpret_cast<uint8_t*>(lParam);
    // Looks at the record before the dispatcher gets it. The null test guards this peek only; a
    // null record is still passed on.
    if (record && record[0] == GAMEMSG_ELECTION_RESULTS && record[1] == 0) ++g_electionRecords;
    return GetGame()->OnGameMessage(message, wParam, record);
}

class FlowCampaign : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeWorld();
        CreateGame();
        world = GetWorld();
        game = GetGame();
        world->ResetCampaign();
        CCandidateFileList::Create();
        SetCampaignPresenter(&presenter);
        // The window has to exist before Init, which receives its handle.
        window = bxtest::CreateTestMainWindow("BxFlowMainWindow", FlowMainWindowProc);
        ASSERT_NE(window, nullptr);
        game->Init(window, nullptr);
        g_electionRecords = 0;
    }
    void TearDown() override
    {
        // Handles messages still queued while both the window and the game can take them; after
        // Shutdown and DestroyWindow that is no longer possible.
        Pump();
        ReleaseTurnIncrementProcess(&manager);
        game->Shutdown();
        DestroyWindow(window);
        SetCampaignPresenter(nullptr);
        world->ResetCampaign();
        world->SetScenario(nullptr);
        world->SetStateMap(nullptr);
        CCandidateFileList::Destroy();
        SetStringTablesForTest(nullptr);
    }
    // Empties the calling thread's message queue and returns how many messages it dispatched.
    // Messages posted by a handler during the loop are handled in the same call.
    static int Pump()
    {
        MSG msg;
        int n = 0;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
            ++n;
        }
        return n;
    }
    static void SetStringTablesForTest(StringTableManager* tables);

    // Builds a zero-filled setup record with 32-bit values stored lowest byte first. Both sides
    // get a name, a candidate key and a home number; no running mate is named.
    std::vector<uint8_t> SetupRecord(const char* a, int32_t homeA, const char* b, int32_t homeB) const
    {
        std::vector<uint8_t> r(classWorld::kWorldSetupSize, 0);
        auto put = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        put(0, 2026);
        put(4, 1);
        put(8, 1);      // 41 weeks
        put(16, 1);
        const char* names[2] = {a, b};
        const int32_t homes[2] = {homeA, homeB};
        for (int side = 0; side < 2; ++side) {
            const size_t block = WorldSetupLayout::kCandidateBlock[side];
            // Both names are exactly 8 characters long; the zero byte behind them ends the text.
            std::memcpy(r.data() + block, side ? "Script B" : "Script A", 8);
            // Cuts a key at 99 bytes, so it fills at most offsets 360 to 458 of the block and a
            // zero byte still follows.
            std::memcpy(r.data() + block + 360, names[side], std::min<size_t>(std::strlen(names[side]), 99));
            put(block + 660, static_cast<uint32_t>(homes[side]));
            put(block + 664, static_cast<uint32_t>(-1));
        }
        return r;
    }

    // The script: each week side 0 raises funds, side 1 builds political capital and both ask
    // for the week's end, every request sent as a game message; the clock is turn-based, so
    // only those requests move the weeks on.
    void PlayCampaign(const std::vector<uint8_t>& record)
    {
        // An ASSERT that fails here leaves only this helper, not the test that called it; both
        // tests call it last, so nothing runs on afterwards.
        world->StartNewGame(record);
        ASSERT_EQ(world->GetLastWeek(), 41u);
        ASSERT_NE(world->GetPlayer(0), nullptr);
        ASSERT_NE(world->GetPlayer(1), nullptr);
        // The computer opponent stays off: both sides are the script's.
        world->GetPlayer(1)->SetController(0);
        game->UnblockRequests();
        CTurnIncrementProcess* clock = InstallTurnIncrementProcess(game, &manager);
        // The loop below passes the same 250 to each update, so one frame amounts to one tick
        // interval.
        clock->SetTickInterval(250);
        clock->SetTurnBased(1);
        clock->SetActive(true);

        // Remembers the last week the script has acted in, so the requests go out once per week
        // however many frames the week takes.
        uint32_t week = 0;
        int frames = 0;
        // Read before any week is played, to compare with the polls of week 41 later.
        const PartyTriple first = world->GetPollHistory(0);
        // The limit of 820 frames, 20 for each of 41 weeks, turns a campaign that stalls into a
        // failed assertion instead of an endless loop.
        while (!world->IsCampaignOver() && frames < 41 * 20) {
            if (world->GetCurrentWeek() != week) {
                week = world->GetCurrentWeek();
                game->RequestFundRaiser(0, nullptr);
                game->RequestBuildCapital(1, nullptr);
                // The end of the week is asked for after both actions, so that these come first in
                // the queue.
                game->RequestEndWeek(0, nullptr);
                game->RequestEndWeek(1, nullptr);
                // Delivers the requests before the clock's next update, which can then act on
                // them.
                Pump();
            }
            manager.UpdateProcesses(250);
            // Dispatches whatever the update has posted, before the loop looks at the week again.
            Pump();
            ++frames;
        }
        ASSERT_TRUE(world->IsCampaignOver());
        // Exactly one: a second election record would mean that election night was announced
        // twice.
        EXPECT_EQ(g_electionRecords, 1);
        // One past the last week, 41.
        EXPECT_EQ(world->GetCurrentWeek(), 42u);

        // Polls moved over the campaign.
        const PartyTriple last = world->GetPollHistory(41);
        EXPECT_FALSE(last == first);
        // Scripted actions were applied through the dispatcher.
        EXPECT_GT(world->GetPlayer(1)->GetPoliticalCapital(), 0);
        EXPECT_GT(world->GetPlayer(0)->GetFundsRaised(), 0);
        // News handed over: the four checkpoints of the race and the running-mate notice.
        int updates = 0;
        for (CNewsItem* n : presenter.news)
            if (n->GetCaption() == "Election Update!") ++updates;
        EXPECT_EQ(updates, 4);
        int fundRaisers = 0;
        for (CNewsItem* n : presenter.news)
            if (n->GetType() == CNewsItem::kFundraiser) ++fundRaisers;
        // Only a lower bound, although side 0 asks for a fundraiser in each week the loop sees.
        EXPECT_GT(fundRaisers, 0);
        EXPECT_TRUE(presenter.popups.count(37));
        // Compares whole ticker lines, so a longer text that merely contains the week would not
        // count.
        EXPECT_NE(std::find(presenter.tickers.begin(), presenter.tickers.end(), "[Week 41]"), presenter.tickers.end());

        // Election night's tallies: every voting state decided, 538 votes, one winner.
        const int32_t a = world->GetPlayer(0)->GetElectoralVotesWon();
        const int32_t b = world->GetPlayer(1)->GetElectoralVotesWon();
        EXPECT_EQ(a + b, 538);
        // Rules out a 269 to 269 tie, for which the leader check below would expect false.
        EXPECT_NE(a, b);
        EXPECT_EQ(world->GetDecidedStateCount(), world->GetVotingStateCount());
        EXPECT_EQ(world->GetUndecidedElectoralVotes(), 0u);
        EXPECT_EQ(world->PlayerOneLeadsElection(), b > a);
        // Reaches the total by a second route: the three parts of the national result must add up
        // to the same 538 as the players' own tallies.
        const PartyTriple outcome = ComputeNationalElectoralTotals(*world, false);
        EXPECT_EQ(static_cast<int32_t>(outcome[0] + outcome[1] + outcome[2]), 538);
    }

    classWorld* world = nullptr;
    classGame* game = nullptr;
    HWND window = nullptr;
    CProcessManager manager;
    NewsCounter presenter;
};

// Takes ownership of the tables and deletes the set it replaces; null just frees the old one.
// Passing the set already installed would leave the pointer dangling.
void FlowCampaign::SetStringTablesForTest(StringTableManager* tables)
{
    delete g_flowStringTables;
    g_flowStringTables = tables;
}

TEST_F(FlowCampaign, SyntheticMapOf538Votes)
{
    auto* map = new SyntheticUsaMap();
    world->SetStateMap(map);
    for (const char* key : {"LEFT", "RIGHT"}) {
        auto* c = new classCandidateFromFile();
        c->AddRef();
        c->SetKey(key);
        c->SetFirstName(key);
        c->SetLastName("Script");
        // The key's first letter decides the party: RIGHT gets 1, LEFT gets 0, one candidate for
        // each side.
        c->SetPoliticalParty(key[0] == 'R' ? 1 : 0);
        c->SetMoney(3000);
        c->SetStamina(6);
        CCandidateFileList::Get()->Register(c);
        c->Release();
    }
    PlayCampaign(SetupRecord("LEFT", 3, "RIGHT", 40));
}

TEST_F(FlowCampaign, DefaultContent)
{
    const std::filesystem::path content = bxtest::contentDir();
    const std::filesystem::path english = content / "Data" / "English";
    // Skips rather than fails where the content isn't installed. TearDown still runs after a skip.
    if (!std::filesystem::exists(english / "Maps" / "USA" / "Map.xml") ||
        !std::filesystem::exists(english / "Scenarios" / "USAModern.BX2ScenarioXML"))
        GTEST_SKIP() << "the default content is not complete";
    bxtest::TempDir user;
    contenttest::UseFolders(content.string(), user.str());
    InstallContentFactories();
    auto* tables = new StringTableManager();
    tables->LoadTables((english.string() + "/*.str").c_str());
    // From here on the helper owns the tables and TearDown frees them, also when a later assertion
    // ends the test early.
    SetStringTablesForTest(tables);
    CScenario* scenario = LoadScenarioFile((english / "Scenarios" / "USAModern.BX2ScenarioXML").string().c_str());
    ASSERT_NE(scenario, nullptr);
    world->SetScenario(scenario);
    // Gives up the test's own reference once the world has been handed the scenario; TearDown
    // takes it away from the world.
    scenario->Release();
    ASSERT_EQ(world->GetStateCount(), 51);
    std::vector<std::string> keys[2];
    for (const auto& entry : std::filesystem::directory_iterator(english)) {
        // The comparison is case-sensitive, and the iterator doesn't descend into subfolders.
        if (entry.path().extension() != ".candidatexml") continue;
        CCandidateFileList::Get()->LoadCandidateFile(entry.path().string().c_str());
    }
    auto [from, to] = CCandidateFileList::Get()->GetCandidateRange();
    for (auto it = from; it != to; ++it) {
        classCandidateFromFile* c = *it;
        const int32_t party = c->GetPoliticalParty();
        // Candidates of other parties are left out, as the array has slots for parties 0 and 1
        // only.
        if (party == 0 || party == 1) keys[party].push_back(c->GetKey());
    }
    ASSERT_FALSE(keys[0].empty()) << CCandidateFileList::Get()->GetCount() << " candidates";
    ASSERT_FALSE(keys[1].empty());
    // The first candidate of each party in the list's order plays, so other content files can
    // change who meets whom.
    PlayCampaign(SetupRecord(keys[0][0].c_str(), 4, keys[1][0].c_str(), 43));
}

}  // namespace
