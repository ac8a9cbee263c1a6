// The program's online and social parts: the services through which the online bridge hands its
// results to the main thread, the social windows made after the game's initialisation, the
// social client's frame tick, and the end of both at shut-down.
#include "game/shell/CBXShell.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <utility>

#include "engine/foundation/CProcess.h"
#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/DebugLog.h"
#include "game/campaign/classGame.h"
#include "game/candidate/CSnapshotPopupTask.h"
#include "game/online/CBXTidewellReactor.h"
#include "game/online/FacebookClient.h"
#include "game/online/FacebookShellOperations.h"
#include "game/online/FacebookSnapshotPopupProcess.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "platform/win32/Windows.h"

namespace {

constexpr int32_t kLoginPopup = 5;
constexpr int32_t kLoginOption = 4;

// The controller's online flag as the last frame saw it: the reactor thread reads this copy,
// never the controller the main thread changes.
std::atomic<bool> g_onlineFlag{false};

// Work another thread hands to the main thread, run at the process manager's next update.
class MainThreadWorkProcess : public CProcess {
public:
    explicit MainThreadWorkProcess(std::function<void()> work) : CProcess(0), m_work(std::move(work)) {}
    void OnUpdate(unsigned long ms) override
    {
        CProcess::OnUpdate(ms);
        if (m_work)
            m_work();
        Kill();
    }

private:
    std::function<void()> m_work;
};

void RunOnMainThread(std::function<void()> work)
{
    CBXShell* shell = GetBXShell();
    CProcessManager* manager = shell ? shell->GetProcessManager() : nullptr;
    if (!manager) {
        TimeStampedLogLine("Online: no process manager for main-thread work; dropped");
        return;
    }
    manager->Attach(SmartPtr<CProcess>(new MainThreadWorkProcess(std::move(work))));
}

// The host's world setup as a GAMEMSG_WORLDSETUP record to the main window (message 1524; the
// receiver frees the copy).
void PostWorldSetup(std::vector<uint8_t> setup)
{
    GameMessage message;
    if (!MakeGameMessage(GAMEMSG_WORLDSETUP, message))
        return;
    auto& payload = std::get<WorldSetupPayload>(message.payload);
    setup.resize(WorldSetupPayload::kBlockSize);
    payload.block = std::move(setup);
    const std::vector<uint8_t> bytes = WriteGameMessage(message);
    void* copy = AllocateGameMessage(bytes.size());
    if (!copy)
        return;
    std::memcpy(copy, bytes.data(), bytes.size());
    if (!PostMessageA(GetMainWindowHandle(), kGameMessageWindowMessage, 0, reinterpret_cast<LPARAM>(copy))) {
        TimeStampedLogLine("Online: the joined game's setup could not reach the main window");
        FreeGameMessage(copy);
    }
}

void InstallBridgeServices(CBXShell& shell)
{
    TidewellShellServices& services = CBXTidewellReactor::Services();
    services.showLoginWindow = [] {
        if (CBXPopupManager* popups = GetPopupManager())
            popups->QueueRequestWithOption(kLoginPopup, kLoginOption, nullptr, 0);
    };
    services.postWorldSetup = PostWorldSetup;
    services.runOnMainThread = RunOnMainThread;
    services.onlineFlag = [] { return g_onlineFlag.load(); };
    // Computed during the game's initialisation, before any online game can be hosted.
    const std::string dataVersion = shell.GetDataHashText();
    services.dataVersion = [dataVersion] { return dataVersion; };
}

// Made on the render thread once a snapshot's four pictures are filled; the process it makes
// shows them on the main thread.
CProcess* MakeSocialSnapshotProcess(CTextureWrapper* min, CTextureWrapper* mid, CTextureWrapper* max,
                                    CTextureWrapper* icon)
{
    CBXShell* shell = GetBXShell();
    FacebookShellOperations* social = shell ? shell->GetFacebookOperations() : nullptr;
    return social ? new FacebookSnapshotPopupProcess(social, min, mid, max, icon) : nullptr;
}

void Initialize(CBXShell& shell)
{
    InstallBridgeServices(shell);
    shell.CreateFacebookWindows();
    FacebookSnapshotPopupTask::SetProcessFactory(MakeSocialSnapshotProcess);
}

void Frame(CBXShell& /*shell*/, float seconds)
{
    classGame* game = GetGame();
    g_onlineFlag.store(game && game->HasReturnWindow());
    if (CTidewellReactor* bridge = FindTidewellReactor())
        static_cast<CBXTidewellReactor*>(bridge)->TakePlayerSnapshot();
    if (FacebookClient* client = GetFacebookClient())
        client->Tick(seconds);
}

void Uninitialize(CBXShell& shell)
{
    g_onlineFlag.store(false);
    FacebookSnapshotPopupTask::SetProcessFactory(nullptr);
    // The bridge's thread and callbacks end before the parts they hand results to.
    DestroyTidewellReactor();
    CBXTidewellReactor::Services() = TidewellShellServices();
    shell.ReleaseFacebookOperations();
}

} // namespace

void InstallShellOnlineParts(CBXShell& shell)
{
    CBXShell::OnlineParts parts;
    parts.initialize = Initialize;
    parts.frame = Frame;
    parts.uninitialize = Uninitialize;
    shell.SetOnlineParts(parts);
}
