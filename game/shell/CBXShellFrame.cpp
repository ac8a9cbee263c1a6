// The per-frame tick and the one-time game-loop initialisation.
#include "game/shell/CBXShell.h"

#include <ctime>
#include <new>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/CTimeBlock.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/MersenneTwister.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/foundation/TickCounter.h"
#include "engine/render/CDrawManager.h"
#include "game/candidate/CCandidateScene.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/scene/CParticleEffectManager.h"
#include "engine/scene/SceneNodeUtility.h"
#include "game/campaign/CampaignFlowServices.h"
#include "game/campaign/classGame.h"
#include "game/content/ContentFactories.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CTurnIncrementProcess.h"
#include "engine/ui/MWin.h"
#include "engine/ui/ToolTips.h"
#include "engine/ui/classEditFieldWin.h"
#include "engine/ui/classToolTipWin.h"
#include "game/shell/CBXShellDrawManagerHost.h"
#include "game/shell/GameStrings.h"
#include "game/shell/Preferences.h"
#include "game/shell/SaveGameManager.h"
#include "game/shell/ShellSaveGames.h"
#include "platform/win32/Windows.h"

void CBXShell::GameLoopInitialize()
{
    DebugMessage("***** Initializing Game *****");
    CTimeBlock block("GameLoopInitialize: ");
    // Every screen's layout is read through the pack manager.
    if (FAILED(CreatePackManager())) DebugMessage("Could not create the layout pack manager.");
    GetUserDataFolder();
    LoadFonts();
    std::string tipFont;
    if (CDrawManager* manager = GetDrawManager()) {
        if (CFontManager* fonts = manager->GetFontManager())
            fonts->FindOrCreateFont(&tipFont, "BankGothic Md BT", -12, false, false, true, false);
    }
    // The tips: texts named after the layouts, the window that shows them, and the player's switch.
    SetToolTipsEnabled(m_enableToolTips);
    CreateToolTipWindow((std::string(GetLanguageDataFolder()) + "*.tips").c_str(), tipFont.c_str());
    SetToolTipDelay(1.4f);
    InitTimers();
    GameInitialize();
    auto* saves = new SaveGameManager();
    ConfigureGameSaveManager(*saves, GetUserDataFolder(), GetPreferences());
    InstallShellSaveCallbacks(*saves);
    SetSaveGameManager(saves);
    DebugMessage("Set mouse.");
    if (!m_drawOwnCursor) {
        if (HCURSOR cursor = LoadCursorA(m_instance, MAKEINTRESOURCEA(104))) SetWindowCursor(cursor);
    }
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    m_previousReading = now.QuadPart;
    DebugMessage("Set update timer.");
    m_tickCounter->SetTickRate(50);
    m_gameLoopInitialised = 1;
}

void CBXShell::GameLoop()
{
    CDrawManager* drawManager = GetDrawManager();
    if (!drawManager || !drawManager->HasRenderer()) return;
    m_tickCounter->UpdateAll();
    if (!m_gameLoopInitialised) GameLoopInitialize();
    if (classGame* game = GetGame()) {
        game->DispatchDeferredMessages();
        // The network game's packets (lobby server replies, the other player's records) are
        // handled here, on the main thread, once a frame.
        game->PumpNetwork();
    }

    const float dt = GetFrameSeconds();
    m_accumulator += dt;
    bool ticked = false;
    if (m_tickCounter->IsTickPending()) {
        m_tickCounter->ClearTick();
        ticked = true;
    }
    float elapsed = dt;
    if (m_accumulator >= 0.001f) {
        elapsed = m_accumulator;
        const auto ms = static_cast<unsigned long>(elapsed * 1000.0f);
        m_accumulator = 0.0f;
        if (m_onlineParts.frame) m_onlineParts.frame(*this, elapsed);
        // The windows that run on time (scene views, movies, the menus' own ticks) advance here.
        classEditFieldWin::BroadcastFrameUpdate(elapsed);
        if (m_drawOwnCursor) drawManager->TickCursor(elapsed);
        if (ms > 0 && m_processManager) m_processManager->UpdateProcesses(ms);
        // The computer opponent's quick questions that follow one another run in this frame.
        RunHandOverChain();
        if (CParticleEffectManager* particles = GetParticleEffectManager()) particles->Update(elapsed);
        UpdateCandidateScenes(elapsed);
    }
    if (CBXPopupManager* popups = GetPopupManager()) popups->Update();
    if (elapsed < 0.01f && m_throttle == 1) Sleep(5);
    // The graphics registries let go of what no one else holds any more, on the drawing thread.
    if (m_garbageCollectionCounter >= 40) {
        if (auto* collection = new (std::nothrow) CSceneNodeUtilGarbageCollectionTask) {
            collection->AddRef();
            drawManager->QueueTask(collection);
            collection->Release();
        }
        m_garbageCollectionCounter = 0;
    }
    ++m_garbageCollectionCounter;
    MWin::FlushPendingDeletions();
    // The next frame's tree; with the render thread it runs the tasks and draws on its own.
    SetGameRootNode();
    if (drawManager->IsThreaded()) return;
    (void)ticked;
    drawManager->ExecuteTaskPass();
    drawManager->RenderFrame();
}
