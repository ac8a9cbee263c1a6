// A small finished campaign for the screens that close one, with votes worked out by hand: three
// states of 1000 voters (Left 400, Right 400, Independent 200) with 10, 20 and 10 electoral votes
// and one issue every party weighs alike. With equal candidates a side's vote count is
// trunc((awareness + 50) / 150 x 499): awareness 0 gives 166, 40 gives 299, 100 gives 499.
// Player 0 is "Leo Left", player 1 "Rita Right"; the shipped packs and the named tables are loaded.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/foundation/StringTableManager.h"
#include "engine/foundation/TextFormatter.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/classEditFieldWin.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/Unlockables.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/TextTags.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TestPaths.h"

namespace endofcampaign {

// Builds a decided two-player campaign in the global game and world, then lets a test shape its
// result and read the screens showing it. A derived fixture runs the window set-up first, then
// StartCampaign, and creates its windows after that. Vote, Spend and MakeSides change the world
// behind a window, so a test shows the window again before reading it with Text. TearDown takes
// the globals apart again, windows first.
class CampaignFixture : public bxtest::WindowFixture {
public:
    // A failed ASSERT returns from this function only, so callers check HasFatalFailure() before
    // using world_ or map_.
    void StartCampaign(std::initializer_list<const char*> tables)
    {
        using bxtest::contentDir;
        ASSERT_TRUE(CreatePackManager(&packs_, false));
        SetGlobalPackManager(packs_);
        RegisterLayoutPacks((contentDir() / "Screens").string().c_str(), false);
        for (const char* table : tables)
            ASSERT_EQ(strings_.LoadFile((contentDir() / "Data" / "English" / table).string().c_str()), S_OK) << table;
        // The global points into this fixture, so TearDown has to clear it before strings_ is
        // destroyed.
        standins::g_strings = &strings_;
        CreateGame();
        InitializeWorld();
        world_ = GetWorld();
        world_->ResetCampaign();
        auto* scenario = new CScenario();
        scenario->AddRef();
        scenario->scenarioImage = "Campaign_Logo.png";
        scenario->SetPartyImage(0, "Left_Logo.png");
        scenario->SetPartyImage(1, "Right_Logo.png");
        scenario->SetPartyColor(0, MapColor{0.0f, 0.0f, 1.0f, 1.0f});
        scenario->SetPartyColor(1, MapColor{1.0f, 0.0f, 0.0f, 1.0f});
        RegisterUnlockableTag("SummaryQuickPlay");
        // TearDown does not reset the tag, so it is zeroed here; otherwise a win in one test could
        // leave a 1 for a later test that expects 0.
        SetUnlockableTagValue("SummaryQuickPlay", 0);
        scenario->AddQuickPlayUnlock("SummaryQuickPlay");
        world_->SetScenario(scenario);
        scenario->Release();
        map_ = new TestStateMap();
        map_->AddIssue(new TestIssue("TAXES", false, 10, 5))->SetDisplay("Taxes");
        // The middle state holds half of the 40 electoral votes: outcomes 0, 0, 1 give 30 to 10,
        // while 0, 1, 0 give a 20 to 20 tie.
        for (uint32_t ev : {10u, 20u, 10u}) map_->AddState(new TestState("S", 1000, 40, 40, 20, ev));
        world_->SetStateMap(map_);
        world_->SetCurrentWeek(22);
        world_->SetLastWeek(21);
        world_->SetPlayerName("Pat");
        world_->SetName("20261215052500");
        world_->SetSetupValue(WorldSetupLayout::kDifficulty, 4);
        world_->SetSetupValue(WorldSetupLayout::kGameSpeed, 3);
        MakeSides(0, 1);
    }
    void TearDown() override
    {
        // Windows go while the world, game and string tables they read still exist.
        root_->DeleteAllChildren();
        // Null when StartCampaign stopped at an assertion before the world was made.
        if (world_) {
            world_->ResetCampaign();
            world_->SetScenario(nullptr);
            world_->SetStateMap(nullptr);
        }
        if (classGame* game = GetGame()) {
            game->SetMultiplayer(0, 0);
            game->SetNetworkMode(0);
        }
        DeleteWorld();
        DestroyGame();
        standins::g_strings = nullptr;
        WindowFixture::TearDown();
        SetGlobalPackManager(nullptr);
    }

    // Player 0 of the first party, player 1 of the second ("Leo Left" and "Rita Right").
    void MakeSides(int32_t party0, int32_t party1)
    {
        for (int32_t side = 0; side < 2; ++side) {
            // Removing the old player first lets a test call this again for new sides in the same
            // world.
            world_->DeletePlayer(side);
            // Names follow the side and not the party: MakeSides(1, 0) makes Leo Left a player of
            // party 1.
            const int32_t party = side ? party1 : party0;
            classCandidateFromFile& def = defs_.emplace_back();
            def.SetKey(side ? "Righty" : "Lefty");
            def.SetFirstName(side ? "Rita" : "Leo");
            def.SetLastName(side ? "Right" : "Left");
            def.SetPoliticalParty(party);
            classPlayer* p = world_->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0);
            ASSERT_NE(p, nullptr);
            p->SetParty(party);
        }
    }
    // Each state's winner (-1: none recorded) and the two sides' awareness there.
    void Vote(std::initializer_list<int32_t> outcome, std::initializer_list<std::pair<float, float>> awareness)
    {
        // A -1 skips its state without erasing an earlier record, so a test that votes twice calls
        // ResetElectionTallies() in between.
        int32_t s = 0;
        for (int32_t side : outcome) {
            if (side >= 0) world_->RecordStateOutcome(s, side);
            ++s;
        }
        // Awareness is set apart from the outcomes, so the two counts can disagree. Outcomes 0, 0,
        // 1 with awareness {40, 0}, {40, 0}, {0, 100} give side 0 30 electoral votes to 10, but
        // only 299 + 299 + 166 = 764 popular votes against 166 + 166 + 499 = 831.
        s = 0;
        for (const auto& [a, b] : awareness) {
            map_->states[static_cast<size_t>(s)]->SetAwareness(a, 0);
            map_->states[static_cast<size_t>(s)]->SetAwareness(b, 1);
            ++s;
        }
    }
    void Spend(int32_t side, int32_t money, int32_t capital, int32_t clout = 0)
    {
        classPlayer* p = world_->GetPlayer(side);
        // Each amount is put in and taken straight out, so it counts as spent while the balance
        // gains nothing. SetFunds replaces what the player held, leaving the funds at zero;
        // capital and clout return to their earlier values.
        p->SetFunds(money);
        p->AdjustFunds(-money);
        p->AdjustPoliticalCapital(capital);
        p->AdjustPoliticalCapital(-capital);
        p->AdjustPRClout(clout);
        p->AdjustPRClout(-clout);
    }
    std::string Table(const char* table, const std::string& key) { return strings_.GetString(table, key.c_str(), true); }
    // The table text as the screens format it: tags replaced, the arguments inserted as they stand.
    std::string Story(const char* table, const std::string& key, std::initializer_list<FormatArg> args)
    {
        std::string out;
        // Returning true for every name means each tag is replaced by whatever GetTextTagValue
        // gives.
        TextFormatter::Format(Table(table, key), args, out, [](const BXString& name, BXString& v) {
            v = GetTextTagValue(name.c_str());
            return true;
        });
        return out;
    }
    std::string Text(classEditFieldWin* window, int32_t control) { return window->GetControl(control)->GetText(); }
    void Click(classEditFieldWin* window, int32_t control)
    {
        const RECT r = window->GetControl(control)->GetScreenRect();
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        // The host's mouse position is set to match the messages, which follow the order of a real
        // click; LeftClick is sent separately after the button goes up.
        host_.mouse = {x, y};
        Mouse(MWinMsg::MouseMove, x, y);
        Mouse(MWinMsg::LeftDown, x, y);
        Mouse(MWinMsg::LeftUp, x, y);
        Mouse(MWinMsg::LeftClick, x, y);
    }

    IKVPackManager* packs_ = nullptr;
    StringTableManager strings_;
    classWorld* world_ = nullptr;
    TestStateMap* map_ = nullptr;
    // A deque because players are given pointers to these entries: emplace_back leaves earlier
    // ones in place, where a growing vector would move them. Entries from earlier MakeSides calls
    // stay until the fixture is destroyed, after the world is gone.
    std::deque<classCandidateFromFile> defs_;
};

}  // namespace endofcampaign
