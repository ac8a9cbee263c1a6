// The game's popup manager: the one queue through which every screen, dialog, message box, movie
// and the loading screen is opened. Nothing is shown before the initial screens exist, nor while
// the full-screen movie or the loading screen is on screen; a message box next in line opens
// over whatever is showing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "engine/ui/CPopupManager.h"
#include "game/scene/StartupUtilities.h"

class CMessageData;
class MWin;
class classEditFieldWin;

class CBXPopupManager : public CPopupManager, public IGamePopupQueue {
public:
    // Kinds that may open over the popup that is showing, in the order they are tried.
    static constexpr int32_t kStateDetails = 38;
    static constexpr int32_t kCandidateDetails = 28;
    static constexpr int32_t kLogin = 5;
    static constexpr int32_t kMessageBox = 17;
    static constexpr int32_t kMovieKind = 13;
    static constexpr int32_t kLoadingKind = 39;

    CBXPopupManager();
    ~CBXPopupManager() override;

    void Update() override;
    // The window of the request's kind, opened with its payload and option (0 the front
    // request, 1 the second). Which window belongs to which kind is the in-game screens' table.
    void ShowRequest(int32_t position) override;

    using CPopupManager::QueueRequest;
    // A request of the kind carrying the payload (null allowed); the queue takes its own
    // reference, the caller keeps its own.
    void QueueRequest(int32_t kind, CMessageData* payload, int32_t group) override;
    // The same, with the option word the window reads.
    void QueueRequestWithOption(int32_t kind, int32_t option, CMessageData* payload, int32_t group);

    // The windows that hold every popup back while they exist and are visible (not owned; the
    // screens that create them set them, null when gone).
    void SetMovieWindow(MWin* window) { m_movieWindow = window; }
    void SetLoadingWindow(MWin* window) { m_loadingWindow = window; }
    MWin* GetMovieWindow() const { return m_movieWindow; }
    MWin* GetLoadingWindow() const { return m_loadingWindow; }

    // Whether a frame's update may show anything: the initial screens exist and neither the
    // movie nor the loading screen is visible.
    bool MayShowPopups() const;

    // The window a popup kind opens, registered by the screen that makes it (not owned; null
    // takes it away). A kind without a window keeps its requests waiting. The preparation runs
    // with the request at the point the kind reads its payload and words; it answers 0 when the
    // window is not to be shown by the manager (it declined, or showed itself).
    using PopupPrepare = std::function<int32_t(const PopupRequest& request, classEditFieldWin& window)>;
    void SetKindWindow(int32_t kind, classEditFieldWin* window, PopupPrepare prepare = {});
    classEditFieldWin* GetKindWindow(int32_t kind) const;
    // ShowRequest under the name the screens know it by.
    void ShowByKind(int32_t position) { ShowRequest(position); }
    // Drops the requests of the kind still waiting in the queue (one already showing stays); how
    // many went.
    size_t DropWaitingRequests(int32_t kind);
    // The same for the waiting requests of the kind the test picks.
    size_t DropWaitingRequests(int32_t kind, const std::function<bool(const PopupRequest&)>& which);

private:
    struct KindWindow {
        classEditFieldWin* window = nullptr;
        PopupPrepare prepare;
    };
    int32_t Prepare(int32_t kind, const PopupRequest& request, classEditFieldWin& window) const;
    // Brings up the main screen before an in-game kind; false while its layout loads.
    bool EnsureMainScreen();
    void RemoveAt(int32_t position);

    std::map<int32_t, KindWindow> m_kindWindows;
    MWin* m_movieWindow = nullptr;
    MWin* m_loadingWindow = nullptr;
};

// The game's one popup manager (null before GameInitialize and after the shut-down); the game's
// start-up also hands it to the start-up utilities as their queue. Not owned.
void SetPopupManager(CBXPopupManager* manager);
CBXPopupManager* GetPopupManager();
