// The popup queue and its per-frame update.
#include "engine/ui/CPopupManager.h"

#include <algorithm>
#include <iterator>

#include "engine/foundation/DebugLog.h"
#include "engine/ui/CMessageData.h"
#include "engine/ui/MWin.h"

// Runs a list of popup requests in which the front entry belongs to the current popup and stays
// queued until that window is hidden. Each frame Update forgets closed popups, then has the
// derived ShowRequest open the front request, or the second one over the current window when
// MayStackSecond allows it. Copying a request into the list adds a payload reference and erasing
// it gives one back. The window pointers are not counted, so a window must stay valid until Update
// finds it hidden or Clear forgets it.
PopupRequest::PopupRequest(const PopupRequest& other)
    : kind(other.kind), word1(other.word1), option(other.option), flag1(other.flag1), stackable(other.stackable),
      flag2(other.flag2), afterCurrent(other.afterCurrent)
{
    SetData(other.data);
}

PopupRequest& PopupRequest::operator=(const PopupRequest& other)
{
    if (this == &other) return *this;
    SetData(other.data);
    kind = other.kind;
    word1 = other.word1;
    option = other.option;
    flag1 = other.flag1;
    stackable = other.stackable;
    flag2 = other.flag2;
    afterCurrent = other.afterCurrent;
    return *this;
}

PopupRequest PopupRequest::InitWithKind(int32_t kind)
{
    PopupRequest request;
    request.kind = kind;
    return request;
}

void PopupRequest::SetData(CMessageData* payload)
{
    // Adding first matters when the payload is the one already held: a count of 1 goes to 2 and
    // back to 1 instead of touching 0.
    if (payload) payload->AddRef();
    if (data) data->Release();
    data = payload;
}

void PopupRequest::ReleaseData()
{
    if (data) data->Release();
    data = nullptr;
}

CPopupManager::~CPopupManager() = default;

void CPopupManager::QueueRequest(const PopupRequest& request, int32_t group)
{
    if (group && !m_queue.empty()) {
        auto last = std::find_if(m_queue.rbegin(), m_queue.rend(),
                                 [&](const PopupRequest& r) { return r.kind == request.kind; });
        if (last != m_queue.rend()) {
            // base() is the position just after the match, so a new 5 turns kinds 5, 7, 5, 9 into
            // 5, 7, 5, 5, 9.
            m_queue.insert(last.base(), request);
            return;
        }
    }
    m_queue.push_back(request);
}

void CPopupManager::QueuePopup(int32_t kind, int32_t group) { QueueRequest(PopupRequest::InitWithKind(kind), group); }

void CPopupManager::QueueNext(const PopupRequest& request)
{
    if (m_queue.size() >= 2)
        m_queue.insert(std::next(m_queue.begin()), request);
    else
        m_queue.push_back(request);
}

const PopupRequest& CPopupManager::GetRequest(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_queue.size()) return m_noRequest;
    return *std::next(m_queue.begin(), index);
}

int32_t CPopupManager::GetSecondKind() const { return m_queue.size() < 2 ? -1 : GetRequest(1).kind; }

int32_t CPopupManager::IsShowing() const { return m_current && !m_current->IsHiddenInTree(); }

int32_t CPopupManager::IsStackedShowing(int32_t kind) const { return m_stacked && m_stackedKind == kind; }

void CPopupManager::WithdrawWaiting(int32_t kind)
{
    auto it = m_queue.begin();
    // The front entry is the current popup's, and Update pops the front when that window hides;
    // erasing it here would make that pop take another request.
    if (m_current && it != m_queue.end()) ++it;
    while (it != m_queue.end()) it = it->kind == kind ? m_queue.erase(it) : std::next(it);
}

void CPopupManager::Clear(int32_t hideWindows)
{
    m_paused = 0;
    if (hideWindows) {
        if (m_current) m_current->Hide(1);
        if (m_stacked) m_stacked->Hide(1);
    }
    m_queue.clear();   // each request releases its payload
    m_current = nullptr;
    m_stacked = nullptr;
    m_currentKind = -1;
    m_stackedKind = -1;
}

bool CPopupManager::MayStackSecond() const
{
    if (m_queue.size() < 2) return false;
    const PopupRequest& second = GetRequest(1);
    if (second.afterCurrent) return false;
    return second.stackable != 0 ||
           std::find(m_stackableKinds.begin(), m_stackableKinds.end(), second.kind) != m_stackableKinds.end();
}

void CPopupManager::Update()
{
    if (m_stacked && m_stacked->IsHiddenInTree()) {
        m_stacked = nullptr;
        m_stackedKind = -1;
    }
    if (m_current && m_current->IsHiddenInTree()) {
        m_current = nullptr;
        m_currentKind = -1;
        if (!m_queue.empty()) m_queue.pop_front();
        return;
    }
    if (!m_current) {
        if (m_queue.empty() || m_paused) return;
        ShowRequest(0);
        if (m_current)
            DebugMessage("Popup Manager Update: Unhiding %s", m_current->GetName());
        else
            m_currentKind = -1;
        if (!m_current) return;
    }
    if (m_stacked || !MayStackSecond()) return;
    // ShowRequest may put the second popup in m_current and may change the queue, so window, kinds
    // and length are noted beforehand.
    MWin* const shown = m_current;
    const int32_t shownKind = m_currentKind;
    const int32_t kind = GetRequest(1).kind;
    const size_t length = m_queue.size();
    ShowRequest(1);
    // If A was current and ShowRequest put B in its place, B becomes the stacked window and A is
    // current again.
    if (!m_stacked && m_current != shown) {
        m_stacked = m_current;
        m_current = shown;
        m_currentKind = shownKind;
    }
    if (!m_stacked) return;
    m_stackedKind = kind;
    // An unchanged length means ShowRequest left the request queued, so it goes now; otherwise
    // erasing would take the one behind it.
    if (m_queue.size() == length) m_queue.erase(std::next(m_queue.begin()));
}
