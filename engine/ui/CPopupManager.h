// The popup queue: popup requests wait in order and are shown one at a time, with at most one
// further popup shown over the current one. Which window a request opens is the derived
// manager's choice (ShowRequest).
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

class CMessageData;
class MWin;

// One queued popup. The request holds one reference to its payload; copies add their own.
struct PopupRequest {
    PopupRequest() = default;
    PopupRequest(const PopupRequest& other);
    PopupRequest& operator=(const PopupRequest& other);
    ~PopupRequest() { ReleaseData(); }

    // A request of the kind with the default words and no payload.
    static PopupRequest InitWithKind(int32_t kind);
    // Takes a reference to the new payload, then releases the old one.
    void SetData(CMessageData* payload);
    void ReleaseData();
    void SetKind(int32_t value) { kind = value; }
    void SetOption(int32_t value) { option = value; }

    CMessageData* data = nullptr;
    int32_t kind = -1;
    int32_t word1 = 0;
    int32_t option = 0;
    int32_t flag1 = 1;
    int32_t stackable = 0;   // non-zero: may be shown over the current popup
    int32_t flag2 = 1;
    // Set: shown only once the popups before it have closed, never over the current one, even
    // when its kind may be (a window queued to come back after the one it opened).
    bool afterCurrent = false;
};

class CPopupManager {
public:
    CPopupManager() = default;
    virtual ~CPopupManager();
    CPopupManager(const CPopupManager&) = delete;
    CPopupManager& operator=(const CPopupManager&) = delete;

    // Once a frame: forgets closed popups (the current one's request leaves the queue, and
    // nothing else happens that frame), starts the front request when idle and not paused,
    // and shows a stackable second request over the current popup.
    virtual void Update();
    // Shows the request at the index (0 the front, 1 the second): sets the current window (and
    // its kind), or for index 1 the stacked window or a new current window, which Update takes
    // as the stacked one. Showing nothing leaves the request to be tried next frame.
    virtual void ShowRequest(int32_t index) = 0;
    virtual int32_t Hook(int32_t) { return 0; }

    // With group and a queued request of the same kind, right after the last such request;
    // otherwise at the end.
    void QueueRequest(const PopupRequest& request, int32_t group);
    void QueuePopup(int32_t kind, int32_t group);
    // Right behind the popup on screen when two or more are queued; otherwise at the end.
    void QueueNext(const PopupRequest& request);
    // The request at the index, front first; the empty request (kind -1) outside the queue.
    const PopupRequest& GetRequest(int32_t index) const;
    int32_t GetSecondKind() const;
    int32_t IsShowing() const;
    int32_t IsStackedShowing(int32_t kind) const;
    // Takes the waiting requests of the kind out of the queue (their payloads released); the
    // request of the popup on screen stays until its window closes.
    void WithdrawWaiting(int32_t kind);
    // Back to idle with an empty queue (every payload released); with hideWindows the current
    // and stacked windows are hidden first, their parents told.
    void Clear(int32_t hideWindows);

    void SetPaused(int32_t on) { m_paused = on; }
    int32_t IsPaused() const { return m_paused; }
    size_t GetQueueLength() const { return m_queue.size(); }
    MWin* GetCurrent() const { return m_current; }
    int32_t GetCurrentKind() const { return m_currentKind; }
    MWin* GetStacked() const { return m_stacked; }
    int32_t GetStackedKind() const { return m_stackedKind; }
    void AddStackableKind(int32_t kind) { m_stackableKinds.push_back(kind); }

protected:
    bool MayStackSecond() const;

    PopupRequest m_noRequest;
    int32_t m_paused = 0;
    std::list<PopupRequest> m_queue;
    MWin* m_current = nullptr;
    int32_t m_currentKind = -1;
    MWin* m_stacked = nullptr;
    int32_t m_stackedKind = -1;
    std::vector<int32_t> m_stackableKinds;
};
