// The computer opponent's thread: it waits on its event, decides its moves from the campaign it
// reads under the world's shared lock, and asks for them through the game controller's builders
// on the main thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/foundation/CThread.h"
#include "platform/win32/WinTypes.h"

class AIRandom;
class classPlayer;

// Threads: the thread only reads the world, under WorldReadLock, and never while it waits for the
// main thread. Every request and every change of its player's values (funds, capital, clout,
// stamina, the needs-money flag) runs on the main thread inside an AIExecuteFuncProcess the
// thread waits for together with its stop event; a stop or a hand-over that times out is "no
// decision" and ends the thread's week.
class CAIThread : public CThread {
public:
    // Creates the thread (not started) and its event for the computer's player.
    explicit CAIThread(classPlayer* player);
    ~CAIThread() override;
    // Signals the thread's event, then tells the thread to stop.
    void StopThread();
    // The computer player's side, -1 without player.
    int32_t GetSide() const;

    // The manual-reset completion event (created signalled).
    HANDLE GetEvent() const { return m_event; }
    classPlayer* GetPlayer() const { return m_player; }
    // Signalled by StopThread: every wait of the thread includes it.
    HANDLE GetStopEvent() const { return m_stopEvent; }

    // The opponent plays its part of a week only once the player has ended that week: until then
    // it holds at the top of a cycle, nothing of its own under way, so that each of its weeks
    // starts from the world as the player left it however fast the frames run. Main thread: the
    // player asked for the end of the week (the week as it stands); a lower week changes nothing.
    void LetPlay(uint32_t week);
    uint32_t GetPlayWeek() const { return m_playWeek.load(); }
    // True while the thread holds for the player's end of the week.
    bool IsHoldingForPlayer() const { return m_holding.load(); }

    // Main-thread decisions of the hand-over (kinds 3 and 4) for a player, drawing from the given
    // generator; without one, from the main thread's decision generator (seeded from the
    // world-setup seed).
    static int32_t ChooseTargetState(classPlayer* player, AIRandom* random = nullptr);
    static int32_t ChooseFundRaisingState(classPlayer* player, AIRandom* random = nullptr);
    // An activist's target (the thread calls it itself, under its read lock).
    static int32_t ChooseActivistTarget(classPlayer* player, int32_t kind, AIRandom* random = nullptr);
    // The computer's answer in a television interview of the forum slot: awareness, the
    // national modifier and the state shifts of one issue. Main thread; takes the world's write
    // lock itself (the caller must not hold it). False when the computer's side does not own the
    // slot or there is no computer player.
    static bool AnswerInterview(int32_t forumSlot);
    // The computer's running mate at mid-campaign (single player): sends the opponent setup block
    // through SetOpponentInfo. False when nothing was sent.
    static bool ChooseRunningMate();

    // The longest wait for one main-thread hand-over (default 10,000 ms).
    static void SetHandOverTimeout(uint32_t ms);
    static uint32_t GetHandOverTimeout();
    // The pause before the first decision (1000 ms; tests shorten it).
    static void SetStartDelay(uint32_t ms);
    static uint32_t GetStartDelay();

private:
    static unsigned ThreadProc(void* data);
    // The thread's hold before a cycle of the given week; false when told to stop.
    bool HoldForPlayer(uint32_t week);

    classPlayer* m_player = nullptr;
    int32_t m_side = -1;
    HANDLE m_event = nullptr;
    HANDLE m_stopEvent = nullptr;
    HANDLE m_playEvent = nullptr;           // auto-reset: wakes the hold at once
    std::atomic<uint32_t> m_playWeek{0};
    std::atomic<bool> m_holding{false};
    std::atomic<uint32_t> m_holdWeek{0};    // the week the hold waits for
};

// The computer player of the running game (the player whose controller is 1), null when none.
classPlayer* FindComputerPlayer();
