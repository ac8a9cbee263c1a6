// The computer opponent's actions in the running game: every request and every change of its
// player runs on the main thread through an AIExecuteFuncProcess the thread waits for.
#pragma once

#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "game/campaign/AIOpponent.h"
#include "platform/win32/WinTypes.h"

// Thrown (and caught by the thread's procedure) when the thread was told to stop while it waited
// to take the world's shared lock again: the main thread may be stopping it while it holds the
// exclusive lock itself, so the wait must not outlast the stop.
struct AIStopRequested {};

class CThread;

// Takes the shared lock unless the stop event is signalled first (checked every 2 ms while the
// lock is held elsewhere); false on a stop.
bool LockReadOrStop(std::shared_lock<std::shared_mutex>& lock, HANDLE stopEvent);

class AIGameActions final : public IAIActions {
public:
    // readLock: the thread's hold of the world's shared lock, released while a hand-over waits
    // (the main thread needs the exclusive lock to finish its work) and taken again after it.
    // thread: the thread these actions run on, which answers pause requests while a hand-over
    // waits (null: none are answered there).
    AIGameActions(classPlayer* player, AIRandom& random, HANDLE completionEvent, HANDLE stopEvent,
                  std::shared_lock<std::shared_mutex>* readLock, CThread* thread = nullptr);

    int32_t RunOnMainThread(int32_t kind) override;
    bool RequestMove(const IconMovePayload& record) override;
    bool RequestNewAd(const NewAdPayload& record) override;
    bool RequestHeadquarters(int32_t side, int32_t state, int32_t structureType) override;
    bool RequestCampaignSpeech(int32_t side, int32_t targetSide, int32_t forFlag, const char* issue) override;
    bool RequestFundRaiser(int32_t side) override;
    bool RequestEndorsement(int32_t side, const char* name) override;
    bool RequestHireActivist(int32_t side, int32_t state, int32_t kind) override;
    void AdjustPlayer(const AIPlayerAdjustment& change) override;
    void AddTicker(const std::string& line) override;
    bool IsComputerMoveUnderWay() override;
    bool HasMapTokens() override;
    bool GetCandidateToken(GameMessageIcon& out) override;
    bool GetActivistToken(int32_t activistId, GameMessageIcon& out) override;
    void GetAnchorPosition(int32_t state, float out[3]) override;

    // Sends the end-of-week request (main thread).
    bool RequestEndWeek(int32_t side);
    // True once a hand-over was refused because the thread was told to stop.
    bool WasStopped() const { return m_stopped; }

private:
    // chains: the work only reads or changes the world in place (it posts no record), so the
    // next hand-over may follow it within the same frame.
    template <class F>
    int32_t OnMainThread(F&& work, int32_t noDecision, bool chains = false);

    classPlayer* m_player;
    AIRandom& m_random;
    HANDLE m_event;
    HANDLE m_stopEvent;
    std::shared_lock<std::shared_mutex>* m_readLock;
    CThread* m_thread;
    bool m_stopped = false;
};
