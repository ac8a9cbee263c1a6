// Whole campaigns with the computer opponent on side 1 and a script on side 0 that only ends its
// weeks: the opponent's requests travel as game messages through the main window, the turn clock
// moves the weeks on once both sides asked, and the campaign runs to election night.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <thread>

#include "engine/foundation/CProcessManager.h"
#include "game/campaign/CAIThread.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/classCandidateFromFile.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CTurnIncrementProcess.h"
#include "game/shell/GameMessages.h"
#include "platform/win32/Windows.h"
#include "engine/foundation/StringTableManager.h"
#include "game/content/CScenario.h"
#include "game/content/ContentFactories.h"
#include "tests/game/campaign/FlowSyntheticMap.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/game/shell/TestMainWindow.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

extern StringTableManager* g_aiStringTables;

namespace {

class QuietPresenter : public ICampaignPresenter {
public:
    void AddTickerMessage(const std::string&) override { ++tickers; }
    void AddNewsItem(CNewsItem* item) override { delete item; }
    void QueuePopup(int32_t, CMessageData*) override {}
    int tickers = 0;
};

int g_computerRequests = 0;

LRESULT CALLBACK AIMainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kGameMessageWindowMessage) return DefWindowProcA(window, message, wParam, lParam);
    auto* record = reinterpret_cast<uint8_t*>(lParam);
    if (record) {
        const int32_t id = record[0];
        if (id == GAMEMSG_NEWAD_REQUEST || id == GAMEMSG_HQ_REQUEST || id == GAMEMSG_CAMPAIGN_REQUEST ||
            id == GAMEMSG_FUNDRAISE_REQUEST || id == GAMEMSG_SI_ENDORSE_REQUEST || id == GAMEMSG_ACTIVIST_HIRE_REQUEST)
            ++g_computerRequests;
    }
    return GetGame()->OnGameMessage(message, wParam, record);
}

class AICampaign : public ::testing::Test {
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
        window = bxtest::CreateTestMainWindow("BxAIMainWindow", AIMainWindowProc);
        ASSERT_NE(window, nullptr);
        game->Init(window, nullptr);
        SetHandOverProcessManager(&manager);
        CAIThread::SetStartDelay(0);
        world->SetStateMap(new SyntheticUsaMap());
        for (const char* key : {"LEFT", "RIGHT"}) {
            auto* c = new classCandidateFromFile();
            c->AddRef();
            c->SetKey(key);
            c->SetFirstName(key);
            c->SetLastName("Runner");
            c->SetPoliticalParty(key[0] == 'R' ? 1 : 0);
            c->SetMoney(3000);
            c->SetStamina(6);
            CCandidateFileList::Get()->Register(c);
            c->Release();
        }
        g_computerRequests = 0;
    }
    void TearDown() override
    {
        game->SetCampaignRunning(0);
        Pump();
        manager.RemoveAll(true);
        SetHandOverProcessManager(nullptr);
        ReleaseTurnIncrementProcess(&manager);
        game->Shutdown();
        DestroyWindow(window);
        SetCampaignPresenter(nullptr);
        world->ResetCampaign();
        world->SetScenario(nullptr);
        world->SetStateMap(nullptr);
        CCandidateFileList::Destroy();
        CAIThread::SetStartDelay(1000);
    }
    static void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    std::vector<uint8_t> SetupRecord(uint32_t difficulty) const
    {
        return SetupRecordFor(difficulty, "LEFT", 3, "RIGHT", 40);
    }
    std::vector<uint8_t> SetupRecordFor(uint32_t difficulty, const char* left, int32_t homeLeft, const char* right,
                                        int32_t homeRight, uint32_t seed = 2026) const
    {
        std::vector<uint8_t> r(classWorld::kWorldSetupSize, 0);
        auto put = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        put(WorldSetupLayout::kSeed, seed);
        put(WorldSetupLayout::kStartingFunds, 1);
        put(WorldSetupLayout::kCampaignLength, 1);     // 41 weeks
        put(WorldSetupLayout::kDifficulty, difficulty);
        const char* names[2] = {left, right};
        const int32_t homes[2] = {homeLeft, homeRight};
        for (int side = 0; side < 2; ++side) {
            const size_t block = WorldSetupLayout::kCandidateBlock[side];
            std::memcpy(r.data() + block, side ? "Computer" : "Script", side ? 8 : 6);
            std::memcpy(r.data() + block + 360, names[side], std::min<size_t>(std::strlen(names[side]), 99));
            put(block + 660, static_cast<uint32_t>(homes[side]));
            put(block + 664, static_cast<uint32_t>(-1));
        }
        return r;
    }
    // Plays until the week is reached (or the campaign ends); false when a week stalled for 60 s.
    bool Play(uint32_t difficulty, uint32_t untilWeek) { return PlayRecord(SetupRecord(difficulty), untilWeek); }
    bool PlayRecord(const std::vector<uint8_t>& record, uint32_t untilWeek)
    {
        world->StartNewGame(record);
        if (!world->GetPlayer(1) || !world->GetPlayer(0)) return false;
        world->GetPlayer(0)->SetController(0);
        world->GetPlayer(1)->SetController(1);
        game->UnblockRequests();
        CTurnIncrementProcess* clock = InstallTurnIncrementProcess(game, &manager);
        clock->SetTickInterval(250);
        clock->SetTurnBased(1);
        game->SetCampaignRunning(1);
        if (!game->GetAIThread()) return false;
        uint32_t week = 0;
        // A stall is a week that does not end, however slow the machine: the bound starts again
        // with each new week (a loaded sanitizer run plays the whole campaign in minutes).
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!world->IsCampaignOver() && world->GetCurrentWeek() < untilWeek) {
            if (std::chrono::steady_clock::now() > end) {
                std::printf("stalled in week %u: requested %d %d, processes %zu\n", world->GetCurrentWeek(),
                            game->IsWeekRequested(0), game->IsWeekRequested(1), manager.GetProcessCount());
                return false;
            }
            if (world->GetCurrentWeek() != week) {
                week = world->GetCurrentWeek();
                end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                game->RequestEndWeek(0, nullptr);
            }
            manager.UpdateProcesses(250);
            Pump();
            std::this_thread::yield();
        }
        return true;
    }

        classWorld* world = nullptr;
    classGame* game = nullptr;
    HWND window = nullptr;
    CProcessManager manager;
    QuietPresenter presenter;
};

TEST_F(AICampaign, FortyOneWeeksToElectionNight)
{
    ASSERT_TRUE(Play(5, 100));
    EXPECT_TRUE(world->IsCampaignOver());
    EXPECT_EQ(world->GetCurrentWeek(), 42u);
    EXPECT_GT(g_computerRequests, 41);
    const int32_t a = world->GetPlayer(0)->GetElectoralVotesWon();
    const int32_t b = world->GetPlayer(1)->GetElectoralVotesWon();
    EXPECT_EQ(a + b, 538);
}

// A harder computer opponent does at least as well: its lead in the national poll after 20 weeks,
// against a side that only ends its weeks, over a fixed set of seeds. The margin: on each seed a
// harder opponent's lead is at least the easier one's less 1 point, and over the seeds the mean
// lead rises by at least 1 point from each difficulty to the next (measured: about -4, -1 and +3).
TEST_F(AICampaign, AHarderOpponentDoesAtLeastAsWellOverTheSeeds)
{
    const uint32_t seeds[] = {2026u, 7u, 99u, 1234u};
    const uint32_t difficulties[] = {0u, 5u, 9u};
    float mean[3] = {};
    for (uint32_t seed : seeds) {
        float lead[3] = {};
        for (int i = 0; i < 3; ++i) {
            g_computerRequests = 0;
            ASSERT_TRUE(PlayRecord(SetupRecordFor(difficulties[i], "LEFT", 3, "RIGHT", 40, seed), 21))
                << "seed " << seed << ", difficulty " << difficulties[i];
            EXPECT_GT(g_computerRequests, 0) << "seed " << seed << ", difficulty " << difficulties[i];
            const PartyTriple poll = world->GetPollHistory(20);
            lead[i] = poll[1] - poll[0];
            mean[i] += lead[i] / static_cast<float>(std::size(seeds));
            game->SetCampaignRunning(0);
        }
        std::printf("[ report ] seed %u: computer (party 1) lead after 20 weeks at difficulty 0, 5, 9: %.1f, %.1f, "
                    "%.1f points\n", seed, lead[0], lead[1], lead[2]);
        EXPECT_GE(lead[1], lead[0] - 1.0f) << "seed " << seed;
        EXPECT_GE(lead[2], lead[1] - 1.0f) << "seed " << seed;
    }
    EXPECT_GE(mean[1], mean[0] + 1.0f);
    EXPECT_GE(mean[2], mean[1] + 1.0f);
}

// The same on the default content (51 states, the shipped scenario, issues and candidates).
// Runs last: it installs the content readers and folders of the shipped content.
class AICampaignDefault : public AICampaign {};

// Loads the shipped scenario and candidates; false when any of them is missing.
bool LoadDefaultContent(classWorld* world, std::vector<std::string> keys[2], std::unique_ptr<StringTableManager>& tables,
                        bxtest::TempDir& user)
{
    const std::filesystem::path content = bxtest::contentDir();
    const std::filesystem::path english = content / "Data" / "English";
    if (!std::filesystem::exists(english / "Maps" / "USA" / "Map.xml") ||
        !std::filesystem::exists(english / "Scenarios" / "USAModern.BX2ScenarioXML"))
        return false;
    contenttest::UseFolders(content.string(), user.str());
    InstallContentFactories();
    tables = std::make_unique<StringTableManager>();
    tables->LoadTables((english.string() + "/*.str").c_str());
    g_aiStringTables = tables.get();
    world->SetStateMap(nullptr);
    CCandidateFileList::Destroy();
    CCandidateFileList::Create();
    CScenario* scenario = LoadScenarioFile((english / "Scenarios" / "USAModern.BX2ScenarioXML").string().c_str());
    if (!scenario) return false;
    world->SetScenario(scenario);
    scenario->Release();
    for (const auto& entry : std::filesystem::directory_iterator(english)) {
        if (entry.path().extension() != ".candidatexml") continue;
        CCandidateFileList::Get()->LoadCandidateFile(entry.path().string().c_str());
    }
    auto [from, to] = CCandidateFileList::Get()->GetCandidateRange();
    for (auto it = from; it != to; ++it) {
        const int32_t party = (*it)->GetPoliticalParty();
        if (party == 0 || party == 1) keys[party].push_back((*it)->GetKey());
    }
    return world->GetStateCount() == 51 && !keys[0].empty() && !keys[1].empty();
}

TEST_F(AICampaignDefault, FortyOneWeeksOnTheDefaultContent)
{
    bxtest::TempDir user;
    std::unique_ptr<StringTableManager> tables;
    std::vector<std::string> keys[2];
    // The content ships with the game: a missing piece of it is a fault, not a reason to skip.
    ASSERT_TRUE(LoadDefaultContent(world, keys, tables, user)) << "the shipped content is incomplete";
    const bool played = PlayRecord(SetupRecordFor(5, keys[0][0].c_str(), 4, keys[1][0].c_str(), 43), 100);
    game->SetCampaignRunning(0);
    g_aiStringTables = nullptr;
    ASSERT_TRUE(played);
    EXPECT_TRUE(world->IsCampaignOver());
    EXPECT_GT(g_computerRequests, 41);
    EXPECT_EQ(world->GetPlayer(0)->GetElectoralVotesWon() + world->GetPlayer(1)->GetElectoralVotesWon(), 538);
    world->SetScenario(nullptr);
}

// The report on the default content, on request only (BX_AI_REPORT=1): three more campaigns.
TEST_F(AICampaignDefault, PollLeadOnTheDefaultContentOnRequest)
{
    if (!std::getenv("BX_AI_REPORT")) GTEST_SKIP() << "set BX_AI_REPORT=1 for the report";
    const uint32_t d = static_cast<uint32_t>(std::atoi(std::getenv("BX_AI_REPORT")));
    bxtest::TempDir user;
    std::unique_ptr<StringTableManager> tables;
    std::vector<std::string> keys[2];
    if (!LoadDefaultContent(world, keys, tables, user)) GTEST_SKIP() << "the default content is not complete";
    ASSERT_TRUE(PlayRecord(SetupRecordFor(d, keys[0][0].c_str(), 4, keys[1][0].c_str(), 43), 21));
    const PartyTriple poll = world->GetPollHistory(20);
    std::printf("[ report ] default content, difficulty %u: computer (party 1) lead after 20 weeks: %.1f points "
                "(%.1f to %.1f), %d requests\n",
                d, poll[1] - poll[0], poll[1], poll[0], g_computerRequests);
    game->SetCampaignRunning(0);
    g_aiStringTables = nullptr;
    world->SetScenario(nullptr);
}

}  // namespace
