// The computer opponent's actions in the running game, each handed to the main thread.
#include "game/campaign/AIGameActions.h"

#include <memory>
#include <utility>

#include "engine/foundation/SmartPtr.h"
#include "game/campaign/CAIThread.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CState.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"
#include "platform/win32/Synch.h"

// Carries the computer opponent's requests and changes from its own thread to the main thread and
// brings the answers back. Arguments are packed into a task; OnMainThread lets go of the world's
// shared lock, waits for the task and takes the lock again through LockReadOrStop. RunOnMainThread
// does the same for a numbered decision and also brings the random generator back. A stop during
// the relock leaves by AIStopRequested, while a task that did not run yields a fallback value.
// GetAnchorPosition alone reads the world directly, without a hand-over.
bool LockReadOrStop(std::shared_lock<std::shared_mutex>& lock, HANDLE stopEvent)
{
    // Polls with try_lock because a blocking lock could not notice the stop event; the timed wait
    // on that event is also the pause between two attempts.
    while (!lock.try_lock()) {
        if (stopEvent && WaitForSingleObject(stopEvent, 2) == WAIT_OBJECT_0) return false;
    }
    return true;
}

// The generator and the lock belong to the caller and are held by reference and pointer, so both
// must outlive this object. With a null readLock no lock is released or retaken around a
// hand-over.
AIGameActions::AIGameActions(classPlayer* player, AIRandom& random, HANDLE completionEvent, HANDLE stopEvent,
                             std::shared_lock<std::shared_mutex>* readLock, CThread* thread)
    : m_player(player), m_random(random), m_event(completionEvent), m_stopEvent(stopEvent), m_readLock(readLock),
      m_thread(thread)
{
}

// noDecision is the answer when the task did not run, so each caller passes the value that is
// harmless for it: 0 reads as refused, 1 as a move under way.
template <class F>
int32_t AIGameActions::OnMainThread(F&& work, int32_t noDecision, bool chains)
{
    auto* process = new AIExecuteFuncProcess(AIExecuteFuncProcess::Task(std::forward<F>(work)));
    process->SetChains(chains);
    // The handle keeps the process alive past the hand-over, because the result is read from it
    // afterwards.
    SmartPtr<CProcess> handle(process);
    // Only a lock held on entry is released and retaken, so the caller gets back the state it came
    // with. Keeping it would hold up tasks that take the write lock, such as the one in
    // AdjustPlayer, until the wait times out.
    const bool relock = m_readLock && m_readLock->owns_lock();
    if (relock) m_readLock->unlock();
    const bool ran = RunHandOver(handle, m_stopEvent, CAIThread::GetHandOverTimeout(), m_thread);
    // The lock comes back before the outcome is looked at, since the caller goes on reading the
    // world. Without it the caller cannot continue, hence an exception and not a return value.
    if (relock && !LockReadOrStop(*m_readLock, m_stopEvent)) throw AIStopRequested{};
    if (!ran) {
        // A hand-over also fails by timing out, so the stop event is tested here without waiting;
        // only a signalled one sets m_stopped.
        if (m_stopEvent && WaitForSingleObject(m_stopEvent, 0) == WAIT_OBJECT_0) m_stopped = true;
        return noDecision;
    }
    return static_cast<AIExecuteFuncProcess*>(handle.Get())->GetResult();
}

int32_t AIGameActions::RunOnMainThread(int32_t kind)
{
    auto* decision = new AIExecuteFuncProcess(kind, m_player, 0, &m_random);
    decision->SetChains(true);
    SmartPtr<CProcess> handle(decision);
    const bool relock = m_readLock && m_readLock->owns_lock();
    if (relock) m_readLock->unlock();
    const bool ran = RunHandOver(handle, m_stopEvent, CAIThread::GetHandOverTimeout(), m_thread);
    if (relock && !LockReadOrStop(*m_readLock, m_stopEvent)) throw AIStopRequested{};
    // Leaves m_random as it was: the draws of a decision that did not finish in time are not taken
    // over.
    if (!ran) return AIExecuteFuncProcess::kNoDecision;
    auto* process = static_cast<AIExecuteFuncProcess*>(handle.Get());
    // The decision drew from the process's copy; the thread's generator goes on from there.
    m_random = process->GetRandom();
    return process->GetResult();
}

namespace {

classGame* Game() { return GetGame(); }

}  // namespace

bool AIGameActions::RequestMove(const IconMovePayload& record)
{
    // Copied to a local so that the lambda holds the handle itself and does not depend on this
    // object when it runs late.
    HANDLE event = m_event;
    // No game, a refusal by the game and a hand-over that did not run all come out as false.
    return OnMainThread([record, event]() -> int32_t { return Game() && Game()->RequestMoveIcon(record, event); }, 0) != 0;
}

bool AIGameActions::RequestNewAd(const NewAdPayload& record)
{
    HANDLE event = m_event;
    return OnMainThread([record, event]() -> int32_t { return Game() && Game()->RequestNewAd(record, event); }, 0) != 0;
}

bool AIGameActions::RequestHeadquarters(int32_t side, int32_t state, int32_t structureType)
{
    HANDLE event = m_event;
    return OnMainThread([=]() -> int32_t { return Game() && Game()->RequestHeadquarters(side, state, structureType, event); },
                        0) != 0;
}

bool AIGameActions::RequestCampaignSpeech(int32_t side, int32_t targetSide, int32_t forFlag, const char* issue)
{
    HANDLE event = m_event;
    // The task owns its text, because the caller's pointer need not stay valid once a hand-over
    // has timed out.
    std::string name = issue ? issue : "";
    return OnMainThread(
               [=]() -> int32_t {
                   return Game() && Game()->RequestCampaignSpeech(side, targetSide, forFlag, name.c_str(), event);
               },
               0) != 0;
}

bool AIGameActions::RequestFundRaiser(int32_t side)
{
    HANDLE event = m_event;
    return OnMainThread([=]() -> int32_t { return Game() && Game()->RequestFundRaiser(side, event); }, 0) != 0;
}

bool AIGameActions::RequestEndorsement(int32_t side, const char* name)
{
    HANDLE event = m_event;
    std::string text = name ? name : "";
    return OnMainThread([=]() -> int32_t { return Game() && Game()->RequestEndorsement(side, text.c_str(), event); }, 0) != 0;
}

bool AIGameActions::RequestHireActivist(int32_t side, int32_t state, int32_t kind)
{
    HANDLE event = m_event;
    return OnMainThread([=]() -> int32_t { return Game() && Game()->RequestHireActivist(side, state, kind, event); }, 0) != 0;
}

bool AIGameActions::RequestEndWeek(int32_t side)
{
    HANDLE event = m_event;
    return OnMainThread([=]() -> int32_t { return Game() && Game()->RequestEndWeek(side, event); }, 0) != 0;
}

void AIGameActions::AdjustPlayer(const AIPlayerAdjustment& change)
{
    classPlayer* player = m_player;
    OnMainThread(
        [player, change]() -> int32_t {
            WorldWriteLock lock;
            if (change.funds) player->AdjustFunds(change.funds);
            if (change.politicalCapital) player->AdjustPoliticalCapital(change.politicalCapital);
            if (change.prClout) player->AdjustPRClout(change.prClout);
            classCandidate* c = player->GetCandidate();
            if (c && change.stamina) c->AddStamina(change.stamina);
            // For the amounts above zero means no change, but here zero is a real setting, so a
            // negative number means leave the flag alone.
            if (c && change.needsMoney >= 0) c->SetNeedsMoney(static_cast<uint32_t>(change.needsMoney));
            return 1;
        },
        0, true);
}

void AIGameActions::AddTicker(const std::string& line)
{
    OnMainThread(
        [line]() -> int32_t {
            PresentTicker(line);
            return 1;
        },
        0);
}

bool AIGameActions::IsComputerMoveUnderWay()
{
    // The opponent waits for each move's record, and the campaign takes the move with it: what
    // is still under way then is the flight on screen, which must not decide the opponent's week
    // (it would at one frame rate and not at another). A stopped hand-over counts as a move under
    // way: nothing is requested.
    return OnMainThread([]() -> int32_t { return !Game(); }, 1, true) != 0;
}

bool AIGameActions::HasMapTokens()
{
    // The fallback is 1 so that a failed hand-over is not mistaken for a game without map icons,
    // where the week machine goes on to its decision without moving.
    return OnMainThread([]() -> int32_t { return GetMapIconManager() != nullptr; }, 1, true) != 0;
}

bool AIGameActions::GetCandidateToken(GameMessageIcon& out)
{
    classPlayer* player = m_player;
    // Shared with the task: a task that runs after its waiter gave up still writes somewhere valid.
    auto icon = std::make_shared<GameMessageIcon>();
    const bool found = OnMainThread(
                           [player, icon]() -> int32_t {
                               CMapIconManager* manager = GetMapIconManager();
                               classCandidate* c = player->GetCandidate();
                               const int32_t token = c ? FindCandidateMapIcon(*c) : -1;
                               return manager && token != -1 && FindMapIconRecord(*manager, token, *icon);
                           },
                           0, true) != 0;
    // out is written only on success; after a failure the caller's record is untouched.
    if (found) out = *icon;
    return found;
}

bool AIGameActions::GetActivistToken(int32_t activistId, GameMessageIcon& out)
{
    auto icon = std::make_shared<GameMessageIcon>();
    const bool found = OnMainThread(
                           [activistId, icon]() -> int32_t {
                               // An activist owns its token; its identifier is no icon's.
                               CMapIconManager* manager = GetMapIconManager();
                               const int32_t token = FindOwnedMapIcon(activistId, &IsActivistIconType);
                               return manager && token != -1 && FindMapIconRecord(*manager, token, *icon);
                           },
                           0, true) != 0;
    if (found) out = *icon;
    return found;
}

void AIGameActions::GetAnchorPosition(int32_t state, float out[3])
{
    // Zeroed first, so an unknown state or one without anchor points gives the origin and not
    // leftover values.
    out[0] = out[1] = out[2] = 0.0f;
    classWorld* world = GetWorld();
    CState* s = world ? world->GetState(state) : nullptr;
    if (!s || s->GetAnchorPoints().empty()) return;
    const AnchorPoint& a = s->GetAnchorPoints().front();
    out[0] = a.x;
    out[1] = a.y;
    out[2] = a.z;
}
