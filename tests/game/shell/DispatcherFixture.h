// The dispatcher tests' fixture: a two-state world with both players, the controller set up with
// a stand-in engine and a stand-in main window whose queue the tests pump.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/StringTableManager.h"
#include "game/campaign/CampaignOperations.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/shell/CompletionEvents.h"
#include "game/shell/GameMessageReceipt.h"
#include "game/shell/GameMessageSenders.h"
#include "game/content/CStateInfo.h"
#include "game/shell/GameMessages.h"
#include "platform/win32/Windows.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/game/shell/DispatcherStandIns.h"
#include "tests/game/shell/TestMainWindow.h"

namespace dispatchtest {

using namespace dispatchstandins;

// Runs game messages through a real Win32 queue: a posted record reaches this procedure when the
// test pumps, and its lParam, the record's address, goes on to the global game's OnGameMessage.
// Tests either post a record with Apply or call a request on the game and then pump. SetUp builds
// the world, map and players before the game, and the window before the game's Init, which needs
// its handle. TearDown drains the queue first, because this procedure depends on the game still
// existing.
inline LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kGameMessageWindowMessage) {
        return GetGame()->OnGameMessage(message, wParam, reinterpret_cast<void*>(lParam));
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

inline std::vector<uint8_t> Record(const GameMessage& m) { return WriteGameMessage(m); }

// The identifier is not checked against the payload's type, so the caller must pair them
// correctly.
template <typename Payload>
GameMessage Make(int32_t id, Payload payload, uint32_t token = 0)
{
    GameMessage m;
    m.identifier = id;
    m.completionToken = token;
    m.payload = payload;
    return m;
}

// The zero timeout polls without blocking. On an auto-reset event a successful call also consumes
// the signal, so a second call returns false.
inline bool IsSignalled(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

// Derived fixtures call this SetUp before adding their own parts and this TearDown after removing
// them, since their parts rely on the world and game made here.
class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeWorld();
        world = GetWorld();
        world->ResetCampaign();
        map = new TestStateMap();
        map->AddIssue(new TestIssue("TAXES", false, 8, 0));
        for (const char* name : {"A", "B"}) {
            auto* state = new TestState(name, 100, 50, 50, 0, 3);
            auto* info = new CStateInfo();   // the news and ticker lines name states by it
            info->shortName = name;
            info->AddRef();   // the state takes over this reference
            state->SetStateInfo(info);
            map->AddState(state);
        }
        world->SetStateMap(map);
        world->SetLastWeek(41);
        world->SetCurrentWeek(1);
        strings.AddString("Common", "Female", "Woman");
        strings.AddString("Common", "Male", "Man");
        standins::g_strings = &strings;
        for (int side = 0; side < 2; ++side) {
            candidate[side].SetMoney(1000);
            candidate[side].SetStamina(6);            // 10 in play
            // Normally side 0 gets party 0 and side 1 party 1; with rightFirst, 1 - side swaps
            // them to 1 and 0.
            candidate[side].SetPoliticalParty(rightFirst ? 1 - side : side);
            // The side doubles as the state index, so player 0 is at home in A and player 1 in B.
            candidate[side].SetHomeState(side, "TestMap");
            ASSERT_NE(world->CreatePlayer(side, &candidate[side], nullptr, nullptr, nullptr, 0), nullptr);
        }
        CreateGame();
        game = GetGame();

        window = bxtest::CreateTestMainWindow("BxDispatcherMainWindow", MainWindowProc);
        ASSERT_NE(window, nullptr);
        game->Init(window, &engine);
        game->UnblockRequests();
        g_weeksProcessed = 0;
        g_realWeekPass = false;
        g_iconManager = nullptr;
        // Cleared after Init, so a test finds only what was sent from its own actions on.
        g_engineSent.clear();
    }
    void TearDown() override
    {
        Pump();
        g_realWeekPass = false;
        game->Shutdown();
        DestroyGame();
        DestroyWindow(window);
        // The table is a member of this fixture, so the global pointer must be dropped before the
        // fixture is destroyed.
        standins::g_strings = nullptr;
        world->ResetCampaign();
        world->SetStateMap(nullptr);
        world->SetLastWeek(0);
        world->SetCurrentWeek(1);
    }
    // Handles every posted message; returns how many there were.
    static int Pump()
    {
        // Runs until the queue is empty, so messages posted by the handlers are handled and
        // counted too: one interview answer request makes this return 2. A handler that always
        // posted another message would keep it from ending.
        MSG msg;
        int n = 0;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
            ++n;
        }
        return n;
    }
    // Handles a single message, so a test can look at the state between two of them; false means
    // the queue was empty.
    static bool PumpOne()
    {
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
        DispatchMessageA(&msg);
        return true;
    }
    classPlayer* Player(int side) { return world->GetPlayer(side); }
    // Posts a confirmed record as a peer's would arrive and handles it.
    void Apply(const GameMessage& message)
    {
        const auto bytes = Record(message);
        // Posted with wParam 0, the record sits in a block from AllocateGameMessage that is not
        // released here. Tests that call OnGameMessage directly with a vector's buffer pass 1
        // instead and keep the buffer themselves.
        void* copy = AllocateGameMessage(bytes.size());
        std::memcpy(copy, bytes.data(), bytes.size());
        ASSERT_TRUE(PostMessageA(window, kGameMessageWindowMessage, 0, reinterpret_cast<LPARAM>(copy)));
        Pump();
    }

    // Set before SetUp: player 0 plays the Right party and player 1 the Left (same world otherwise).
    bool rightFirst = false;
    classWorld* world = nullptr;
    classGame* game = nullptr;
    // A bare pointer: a test that makes the world change its map takes its own reference first.
    TestStateMap* map = nullptr;
    StringTableManager strings;
    // Players are created with the addresses of these objects, so the campaign is reset in
    // TearDown while they still exist.
    classCandidateFromFile candidate[2];
    StandInEngine engine;
    HWND window = nullptr;
};

}  // namespace dispatchtest
