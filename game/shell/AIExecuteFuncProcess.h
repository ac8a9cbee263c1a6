// The hand-over from the computer opponent's thread to the main thread: a process that runs one
// decision or task on the main thread, stores its answer and signals its event.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "engine/foundation/CProcess.h"
#include "engine/foundation/SmartPtr.h"
#include "game/campaign/AIOpponent.h"
#include "platform/win32/WinTypes.h"

class CProcessManager;
class CThread;
class classPlayer;

// The waiting thread keeps a handle of the process, so the event stays open while it waits.
// The event is signalled when the work ran, when the process is killed without running (a
// manager's RemoveAll at shut-down) and by the destructor, so no waiter is left blocked.
class AIExecuteFuncProcess : public CProcess {
public:
    static constexpr int kProcessType = 4;
    static constexpr int32_t kNoDecision = -1;
    // Action 3: the computer's target state; action 4: its fund-raising state; any other action
    // runs nothing.
    static constexpr int32_t kChooseTarget = 3;
    static constexpr int32_t kChooseFundRaising = 4;
    using Task = std::function<int32_t()>;

    // random: the generator the decision draws from (null: the main thread's decision generator).
    // The process draws from its own copy: a waiter that gave up may return, and the generator
    // it passed goes with its thread's stack while the main thread may still be running the work.
    // The waiter takes the advanced copy back (GetRandom) once the work ran.
    AIExecuteFuncProcess(int32_t action, classPlayer* player, int32_t value, AIRandom* random = nullptr);
    // A main-thread task of the computer opponent (a request through a builder, a change of its
    // player's values); its return value is the result.
    explicit AIExecuteFuncProcess(Task task);
    ~AIExecuteFuncProcess() override;

    void OnInitialize() override;
    void Kill() override;

    HANDLE GetEvent() const { return m_event; }
    int32_t GetAction() const { return m_action; }
    int32_t GetValue() const { return m_value; }
    // kNoDecision until the work ran (and for actions other than 3 and 4).
    int32_t GetResult() const { return m_result.load(); }
    bool HasRun() const { return m_ran.load(); }
    // The waiter gave up: the work is skipped if it has not started.
    void Cancel() { m_cancelled.store(true); }
    // The process's generator, advanced by the decision's draws; read it only after the event.
    const AIRandom& GetRandom() const { return m_ownRandom; }
    // Whether the waiter's next hand-over may run at once in the same frame (see
    // RunHandOverChain): true for work that only reads or changes the world in place (the
    // decisions are), false for work that posts a record the next frame's pump applies.
    void SetChains(bool chains) { m_chains = chains; }
    bool Chains() const { return m_chains; }

private:
    int32_t m_action = 0;
    classPlayer* m_player = nullptr;
    int32_t m_value = 0;
    AIRandom m_ownRandom;
    bool m_hasRandom = false;
    Task m_task;
    HANDLE m_event = nullptr;
    std::atomic<int32_t> m_result{kNoDecision};
    std::atomic<bool> m_ran{false};
    std::atomic<bool> m_cancelled{false};
    bool m_chains = false;
};

// Where hand-over processes go: the shell's process manager, installed by game initialisation
// (null: no hand-over is possible and every hand-over answers "no decision"). Any thread.
void SetHandOverProcessManager(CProcessManager* manager);
CProcessManager* GetHandOverProcessManager();

// Attaches the process and waits for its event or the stop event (either may be null), at most
// timeoutMs. True when the work ran; on a stop, a time-out or without a manager the process is
// cancelled and the answer is false.
// The handle must hold an AIExecuteFuncProcess (made as SmartPtr<CProcess>(new
// AIExecuteFuncProcess(...))); the caller's handle keeps the process and its event alive.
// waiter: the waiting thread, which answers pause requests while it waits (the main thread may
// pause it before it runs the work); the time spent paused does not count against timeoutMs.
bool RunHandOver(const SmartPtr<CProcess>& handle, HANDLE stopEvent, uint32_t timeoutMs, CThread* waiter = nullptr);

// Main thread, right after the process update of a frame. When the last hand-over that update
// ran chains, the waiter's next one usually follows within a millisecond: it is waited for and
// run here, and so on along the chain, instead of each waiting for a frame of its own. The chain
// ends at a hand-over that does not chain, when the waiter reports it waits for something else
// (HandOverWaiterIdle), when the next one is slow to come, or when the frame's budget is spent.
void RunHandOverChain();
// Whether hand-overs chain at all: the game's loop, which runs RunHandOverChain, turns it on
// with its process manager (a process manager updated elsewhere never runs a chain).
void EnableHandOverChains(bool enabled);
// The longest wait for one next hand-over (20 ms) and for a whole chain (50 ms; tests lengthen
// them so that a loaded machine's late thread still makes the chain).
void SetHandOverChainLimits(uint32_t gapMs, uint32_t budgetMs);
// The waiting thread is about to wait for something other than a hand-over (its work's
// completion, the player, a stop): a chain waiting for its next hand-over ends at once.
void HandOverWaiterIdle();
// Main thread, before it lets a held waiter go (the opponent waits for the player's end of the
// week): its first hand-over comes within a millisecond, and this frame's chain waits for it as
// for the next one of a chain, instead of leaving it to the next frame's process update.
void HandOverExpected();
