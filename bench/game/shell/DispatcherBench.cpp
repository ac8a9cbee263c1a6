// Building, validating and applying fund-raiser and build-capital requests through the
// dispatcher, as the deciding machine of a single-player campaign does (10,000 per run).
#include <benchmark/benchmark.h>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/StringTableManager.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CStateInfo.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "platform/win32/Windows.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/game/shell/DispatcherStandIns.h"

namespace {

// Sends requests through the game one at a time and empties the thread's message queue after each,
// so a game message posted to the window comes back through this procedure into OnGameMessage
// before the next request starts. The world, a one-state map, player 0, the game and its window
// are built before the timed loop and taken down after it. The loop itself only tops up the
// player, issues a request and pumps messages.
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The lParam is taken as a pointer, so whatever a sender puts there must still be valid when
    // the queue is drained.
    if (message == kGameMessageWindowMessage) return GetGame()->OnGameMessage(message, wParam, reinterpret_cast<void*>(lParam));
    return DefWindowProcA(window, message, wParam, lParam);
}

// mix 0: fund-raisers and build-capital requests; mix 1: those with moves and speeches as well.
void RequestsThroughTheDispatcher(benchmark::State& state)
{
    const bool mixed = state.range(0) != 0;
    InitializeWorld();
    classWorld* world = GetWorld();
    auto* map = new TestStateMap();
    map->AddIssue(new TestIssue("TAXES", false, 8, 0));
    auto* stateA = new TestState("A", 100, 50, 50, 0, 3);
    auto* info = new CStateInfo();
    info->shortName = "A";
    info->AddRef();   // the state takes over this reference
    stateA->SetStateInfo(info);
    map->AddState(stateA);
    world->SetStateMap(map);
    StringTableManager strings;
    // The global points at a local object, so it has to be cleared before this function returns.
    standins::g_strings = &strings;
    classCandidateFromFile definition;
    definition.SetStamina(6);
    definition.SetHomeState(0, "TestMap");
    classPlayer* player = world->CreatePlayer(0, &definition, nullptr, nullptr, nullptr, 0);
    CreateGame();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = MainWindowProc;
    wc.lpszClassName = "BxDispatcherBenchWindow";
    RegisterClassExA(&wc);
    HWND window = CreateWindowExA(0, "BxDispatcherBenchWindow", "", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
    StandInEngine engine;
    GetGame()->Init(window, &engine);
    GetGame()->UnblockRequests();

    IconMovePayload move;
    move.icon.iconId = 1;
    move.icon.iconType = 1;   // the first party's candidate token
    move.icon.stateIndex = 0;
    move.targetState = 0;
    constexpr int kRequests = 10000;
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i) {
            player->GetCandidate()->AddStamina(10);   // keep every request affordable
            player->AdjustFunds(100);
            // Unmixed, i & 1 alternates the first two cases, 5,000 of each per iteration; mixed, i
            // & 3 runs through all four, 2,500 of each.
            switch (mixed ? i & 3 : i & 1) {
            case 0: GetGame()->RequestFundRaiser(0, nullptr); break;
            case 1: GetGame()->RequestBuildCapital(0, nullptr); break;
            case 2: GetGame()->RequestMoveIcon(move, nullptr); break;
            default: GetGame()->RequestCampaignSpeech(0, 0, 1, "TAXES", nullptr); break;
            }
            // PM_REMOVE takes each message off the queue; without it the loop would see the same
            // message again and not end.
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRequests);

    // The game goes first, while its window and the local engine it was initialised with still
    // exist.
    GetGame()->Shutdown();
    DestroyGame();
    DestroyWindow(window);
    world->ResetCampaign();
    world->SetStateMap(nullptr);
    standins::g_strings = nullptr;
}
BENCHMARK(RequestsThroughTheDispatcher)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
