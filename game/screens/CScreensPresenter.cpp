// The screens' campaign presenter.
#include "game/screens/CScreensPresenter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/CWaitProcess.h"
#include "engine/scene/CParticleEffectManager.h"
#include "engine/ui/classEditFieldWin.h"
#include "game/campaign/CNewsItem.h"
#include "game/screens/CTickerWnd.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CElectionTintProcess.h"
#include "game/shell/CEndElectionProcess.h"
#include "game/shell/CKenBurnsEffectProcess.h"
#include "game/shell/CLockUIProcess.h"
#include "game/shell/SteamPlatform.h"

namespace {
// Passes the campaign's presentation calls on to the screens through hook tables, copied into
// file-level variables and so shared by all presenter objects. A call whose hook is null does
// nothing or gives a fallback, so the campaign need not know which screens exist. Popups go
// another way: Popups() hands out the popup manager only while the main screen's window is there
// and nothing holds popups back. Election night is put together here as one chain of processes,
// which the process manager then plays.
constexpr int32_t kMainScreenKind = 19;
constexpr int32_t kGameRoomKind = 6;
CScreensPresenter::MainScreenHooks g_mainHooks;
CScreensPresenter::ActionWindowHooks g_actionWindowHooks;
CScreensPresenter::NewsHooks g_newsHooks;
// Kept apart from g_newsHooks, so replacing or emptying that table leaves this listener in place.
void (*g_newsReleasing)() = nullptr;
CScreensPresenter::ElectionNightHooks g_nightHooks;

// Election night's pace: the first flight and the flight home are faster than those between
// neighbours; each state is tinted from near black to its winner's colour.
constexpr float kFirstFlightSpeed = 50.0f;
constexpr float kNextFlightSpeed = 25.0f;
constexpr float kHomeFlightSpeed = 50.0f;
constexpr float kTintFrom[4] = {0.1f, 0.1f, 0.1f, 1.0f};
constexpr float kTintMs = 600.0f;
constexpr uint32_t kClosingPauseMs = 1500;

// One NaN or infinite coordinate makes the whole point unusable for a flight.
bool Finite(const float point[3])
{
    return std::isfinite(point[0]) && std::isfinite(point[1]) && std::isfinite(point[2]);
}

// The winner's party colour (white when the player, its party or the colour is unusable).
void WinnerColour(classWorld& world, int32_t winner, float out[4])
{
    std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 1.0f};
    // A winner other than 0 or 1 gets no player lookup and so ends up white.
    classPlayer* player = (winner == 0 || winner == 1) ? world.GetPlayer(winner) : nullptr;
    // White is set again because a failed lookup may already have written to the array.
    if (!player || !world.GetPartyColor(player->GetParty(), colour)) colour = {1.0f, 1.0f, 1.0f, 1.0f};
    // Channels are held to 0-1, so 1.4 becomes 1; one that is not finite is replaced by 1 before
    // clamp sees it.
    for (int i = 0; i < 4; ++i) out[i] = std::isfinite(colour[i]) ? std::clamp(colour[i], 0.0f, 1.0f) : 1.0f;
}
}

void CScreensPresenter::SetMainScreenHooks(const MainScreenHooks& hooks) { g_mainHooks = hooks; }
const CScreensPresenter::MainScreenHooks& CScreensPresenter::GetMainScreenHooks() { return g_mainHooks; }

void CScreensPresenter::RefreshMainScreen()
{
    if (g_mainHooks.refresh) g_mainHooks.refresh();
}

void CScreensPresenter::RebuildActivistCards()
{
    if (g_mainHooks.rebuildCards) g_mainHooks.rebuildCards();
}

void CScreensPresenter::AwardAchievement(uint32_t number)
{
    if (SteamPlatform* steam = SteamPlatform::Instance()) steam->AwardAchievement(number);
}

float CScreensPresenter::GetStateSortKey(int32_t state)
{
    float key = 0.0f;
    // False from the hook means no key was written, so the plain presenter's key is used, not the
    // 0 above.
    if (g_mainHooks.stateSortKey && g_mainHooks.stateSortKey(state, &key)) return key;
    return ICampaignPresenter::GetStateSortKey(state);
}

void CScreensPresenter::ClearCampaignPresentation()
{
    if (g_mainHooks.clearMapIcons) g_mainHooks.clearMapIcons();
    if (g_newsHooks.clear) g_newsHooks.clear();
}

void CScreensPresenter::SetResultsPresentation(bool on)
{
    if (g_mainHooks.resultsPresentation) g_mainHooks.resultsPresentation(on);
}

// The value named duration reaches the hook as its speed. A null or non-finite target is refused
// here, so the hook can count on three finite coordinates.
bool CScreensPresenter::StartCameraMove(const float target[3], float duration)
{
    if (!target || !g_mainHooks.cameraMove) return false;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(target[i])) return false;
    return g_mainHooks.cameraMove(target, duration);
}

void CScreensPresenter::SetElectionNightHooks(const ElectionNightHooks& hooks) { g_nightHooks = hooks; }
const CScreensPresenter::ElectionNightHooks& CScreensPresenter::GetElectionNightHooks() { return g_nightHooks; }

// The begin hook runs first, even when the call then returns false. The refusals all come before
// the chain is built, so false means no lock was added and the election flag was not touched. For
// two states the chain has nine processes: lock, flight and tint twice, flight home, pause, end,
// unlock. With no steps it still flies home and ends the election.
bool CScreensPresenter::PlayElectionNight(const std::vector<ElectionNightStep>& steps)
{
    if (g_nightHooks.begin) g_nightHooks.begin();
    classWorld* world = GetWorld();
    CProcessManager* processes = GetHandOverProcessManager();
    if (!world || !processes || !g_nightHooks.points) return false;
    // A copy, because the points hook writes the targets into the steps and the caller's are
    // const.
    std::vector<ElectionNightStep> flight = steps;
    float start[3] = {0, 0, 0}, home[3] = {0, 0, 0};
    if (!g_nightHooks.points(flight, start, home) || !Finite(start) || !Finite(home)) return false;

    SmartPtr<CProcess> chain(new CLockUIProcess());
    // Points at start and later into flight's elements, so flight must not grow or shrink inside
    // the loop.
    const float* from = start;
    for (size_t i = 0; i < flight.size(); ++i) {
        // With the camera at (10, 20, 5), a step without a finite target gets (10, 20, 5) too: its
        // flight goes nowhere, its tint still follows, and the next flight starts from a usable
        // point.
        ElectionNightStep& step = flight[i];
        // A state the map cannot place is tinted where the camera already is.
        if (!Finite(step.target)) std::copy(from, from + 3, step.target);
        const float speed = i == 0 ? kFirstFlightSpeed : kNextFlightSpeed;
        chain->AppendNext(SmartPtr<CProcess>(new CKenBurnsEffectProcess(from, step.target, speed, step.target[2], false)));
        float colour[4];
        WinnerColour(*world, step.winner, colour);
        chain->AppendNext(SmartPtr<CProcess>(new CElectionTintProcess(step.state, step.winner, kTintFrom, colour, kTintMs)));
        from = step.target;
    }
    // Starts at the last state's target, or at the start point when there were no steps.
    chain->AppendNext(SmartPtr<CProcess>(new CKenBurnsEffectProcess(from, home, kHomeFlightSpeed, home[2], false)));
    chain->AppendNext(SmartPtr<CProcess>(new CWaitProcess(kClosingPauseMs)));
    // Ends the election before the unlock, so the interface stays locked until that is done.
    chain->AppendNext(SmartPtr<CProcess>(new CEndElectionProcess()));
    chain->AppendNext(SmartPtr<CProcess>(new CUnLockUIProcess()));
    // Set before the chain is attached, so none of its processes can run with the flag still off.
    world->SetElectionRunning(true);
    processes->Attach(chain);
    return true;
}

bool CScreensPresenter::StartParticleEffect(const ParticleEffectSettings& effect, const float position[3])
{
    CParticleEffectManager* particles = GetParticleEffectManager();
    if (!particles || !position) return false;
    int32_t id = -1;
    // Only an answer of 1 counts as started; the effect's id is received but not kept.
    return particles->CreateEffect(effect, D3DXVECTOR3(position[0], position[1], position[2]), nullptr, &id) == 1;
}

bool CScreensPresenter::SuppressesPopups() const { return g_mainHooks.blocked && g_mainHooks.blocked(); }

void CScreensPresenter::AddTickerMessage(const std::string& text) { AddTickerText(text.c_str()); }

// Without a news window the item is the presenter's to free.
void CScreensPresenter::AddNewsItem(CNewsItem* item)
{
    if (g_newsHooks.add) g_newsHooks.add(item);
    else delete item;
}

void CScreensPresenter::SetNewsHooks(const NewsHooks& hooks) { g_newsHooks = hooks; }

const CScreensPresenter::NewsHooks& CScreensPresenter::GetNewsHooks() { return g_newsHooks; }

void CScreensPresenter::SetNewsReleasingHook(void (*releasing)()) { g_newsReleasing = releasing; }

void CScreensPresenter::NewsReleasing()
{
    if (g_newsReleasing) g_newsReleasing();
}

// The gate for the queueing methods: while it gives null their requests are dropped, not kept for
// later. Closing and clearing popups use m_popups directly and so work even then.
CBXPopupManager* CScreensPresenter::Popups() const
{
    if (!m_popups || !m_popups->GetKindWindow(kMainScreenKind) || SuppressesPopups()) return nullptr;
    return m_popups;
}

void CScreensPresenter::QueuePopup(int32_t kind, CMessageData* payload)
{
    if (CBXPopupManager* popups = Popups()) popups->QueueRequest(kind, payload, 0);
}

void CScreensPresenter::QueuePopupWithOption(int32_t kind, int32_t option, CMessageData* payload)
{
    CBXPopupManager* popups = Popups();
    if (!popups) return;
    // A guest's accepted connection is seen both by its join and by the connection's handling
    // (the lobby's or the online one), and each asks for the game room: it opens once, or it
    // would come back after the player left it.
    if (kind == kGameRoomKind) {
        // Kind and option must both match: a second room request with option 1 is dropped while
        // the first still waits, one with option 2 is queued.
        for (size_t i = 0; i < popups->GetQueueLength(); ++i) {
            const PopupRequest& waiting = popups->GetRequest(static_cast<int32_t>(i));
            if (waiting.kind == kind && waiting.option == option) return;
        }
    }
    popups->QueueRequestWithOption(kind, option, payload, 0);
}

void CScreensPresenter::QueuePopupAfterCurrent(int32_t kind, CMessageData* payload)
{
    // The current popup closes even when the new request is then dropped by Popups().
    CloseRootPopup();
    QueuePopup(kind, payload);
}

void CScreensPresenter::CloseRootPopup()
{
    if (!m_popups) return;
    if (MWin* current = m_popups->GetCurrent()) current->Hide(1);
}

void CScreensPresenter::ResetPendingPopups()
{
    if (m_popups) m_popups->Clear(0);
}

void CScreensPresenter::SetActionWindowHooks(const ActionWindowHooks& hooks) { g_actionWindowHooks = hooks; }
const CScreensPresenter::ActionWindowHooks& CScreensPresenter::GetActionWindowHooks() { return g_actionWindowHooks; }

void CScreensPresenter::CloseActionWindows(int32_t mode)
{
    if (g_actionWindowHooks.closeOutsideMode) g_actionWindowHooks.closeOutsideMode(mode);
}

int32_t CScreensPresenter::ShowMapMode(uint32_t mode)
{
    return g_mainHooks.mapMode ? g_mainHooks.mapMode(mode) : 0;
}
