// The game's popup manager: its hold while the movie or the loading screen shows, and the
// message box that opens over the current popup.
#include "game/shell/CBXPopupManager.h"

#include "engine/ui/CMessageData.h"
#include "engine/ui/MWin.h"
#include "engine/ui/classEditFieldWin.h"
#include "game/shell/MilestoneEvents.h"

namespace {

// Keeps popup requests in the base class's queue and, on each update, lets the base serve them
// unless a hold applies. Screens register a window and an optional preparation for each kind, and
// registering the movie or loading kind also sets the window that the hold checks. A message box
// second in line is shown at once instead of waiting for the popup ahead of it. The manager and
// the windows are plain pointers that are not owned here, so a screen registers null before its
// window goes away.
CBXPopupManager* g_manager = nullptr;

bool IsVisible(const MWin* window) { return window && !window->IsHiddenInTree(); }

} // namespace

CBXPopupManager::CBXPopupManager()
{
    AddStackableKind(kStateDetails);
    AddStackableKind(kCandidateDetails);
    AddStackableKind(kLogin);
    AddStackableKind(kMessageBox);
}

CBXPopupManager::~CBXPopupManager()
{
    // Destroying a manager that is not the registered one leaves the global pointer alone.
    if (g_manager == this) SetPopupManager(nullptr);
}

bool CBXPopupManager::MayShowPopups() const
{
    return AreInitialWindowsCreated() && !IsVisible(m_movieWindow) && !IsVisible(m_loadingWindow);
}

void CBXPopupManager::Update()
{
    if (!MayShowPopups()) return;
    // Position 1 is the second request. If the box's window is missing or its layout is not ready,
    // ShowRequest leaves the request queued and a later update tries again.
    if (IsShowing() && GetSecondKind() == kMessageBox) {
        ShowRequest(1);
        return;
    }
    CPopupManager::Update();
}

void CBXPopupManager::QueueRequest(int32_t kind, CMessageData* payload, int32_t group)
{
    PopupRequest request = PopupRequest::InitWithKind(kind);
    request.SetData(payload);
    CPopupManager::QueueRequest(request, group);
}

void CBXPopupManager::QueueRequestWithOption(int32_t kind, int32_t option, CMessageData* payload, int32_t group)
{
    PopupRequest request = PopupRequest::InitWithKind(kind);
    request.SetData(payload);
    request.SetOption(option);
    CPopupManager::QueueRequest(request, group);
}

void CBXPopupManager::SetKindWindow(int32_t kind, classEditFieldWin* window, PopupPrepare prepare)
{
    // Null removes the preparation together with the window, and lifts the hold if the kind was
    // the movie or the loading screen.
    if (!window) {
        if (kind == kMovieKind) m_movieWindow = nullptr;
        if (kind == kLoadingKind) m_loadingWindow = nullptr;
        m_kindWindows.erase(kind);
        return;
    }
    m_kindWindows[kind] = KindWindow{window, std::move(prepare)};
    // The movie and the loading screen also hold every popup back while they show.
    if (kind == kMovieKind) m_movieWindow = window;
    if (kind == kLoadingKind) m_loadingWindow = window;
}

classEditFieldWin* CBXPopupManager::GetKindWindow(int32_t kind) const
{
    auto it = m_kindWindows.find(kind);
    return it == m_kindWindows.end() ? nullptr : it->second.window;
}

void SetPopupManager(CBXPopupManager* manager) { g_manager = manager; }

CBXPopupManager* GetPopupManager() { return g_manager; }

size_t CBXPopupManager::DropWaitingRequests(int32_t kind)
{
    return DropWaitingRequests(kind, [](const PopupRequest&) { return true; });
}

size_t CBXPopupManager::DropWaitingRequests(int32_t kind, const std::function<bool(const PopupRequest&)>& which)
{
    size_t dropped = 0;
    auto it = m_queue.begin();
    // The front request is the one on screen while a popup shows.
    if (it != m_queue.end() && m_current) ++it;
    // The iterator advances only when nothing is erased, because erase already returns the next
    // request. With a popup showing and kinds 17, 17, 5, 17 queued, dropping 17 returns 2 and
    // leaves 17, 5.
    while (it != m_queue.end()) {
        if (it->kind == kind && which(*it)) {
            it = m_queue.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}
