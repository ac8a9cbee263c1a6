// Test stand-ins for what the game controller reaches outside the campaign: the clock process,
// the preferences and the computer opponent's thread.
#include "tests/game/campaign/GameStandIns.h"

#include <chrono>
#include <map>
#include <thread>

#include "game/campaign/CAIThread.h"
#include "game/shell/CTurnIncrementProcess.h"

namespace standins {
CTurnIncrementProcess* g_clock = nullptr;
std::atomic<int> g_aiCreated{0};
std::atomic<int> g_aiDeleted{0};
std::atomic<int> g_aiStops{0};
std::atomic<bool> g_aiIgnoresStop{false};
std::atomic<bool> g_aiRelease{false};
// Stays -1 until SetTurnBased is first called, then keeps the last value passed.
int g_turnBased = -1;
}  // namespace standins

CTurnIncrementProcess::CTurnIncrementProcess() : CProcess(4, false) {}
void CTurnIncrementProcess::SetWeekLength(int32_t) {}
void CTurnIncrementProcess::SetTickInterval(int32_t) {}
void CTurnIncrementProcess::SetTurnBased(uint8_t on) { standins::g_turnBased = on; }
void CTurnIncrementProcess::RequestWeekEnd() {}
void CTurnIncrementProcess::SetGameController(classGame*) {}
CTurnIncrementProcess* GetTurnIncrementProcess() { return standins::g_clock; }
// Turn clock: the stand-in clock never ticks.
void CTurnIncrementProcess::OnUpdate(unsigned long) {}
void CTurnIncrementProcess::OnInitialize() {}
void CTurnIncrementProcess::SetTurnSender(TurnSender) {}

namespace {

unsigned AIProc(void* data)
{
    auto* self = static_cast<CAIThread*>(data);
    // Read once as the thread begins, so a test must set the switch before the thread is created;
    // changing it later has no effect on a running one.
    const bool stubborn = standins::g_aiIgnoresStop.load();
    while (true) {
        if (stubborn) {
            // A stubborn thread doesn't look at the stop event at all and leaves only through this
            // switch, so a test must set it or the thread runs on.
            if (standins::g_aiRelease.load()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else if (self->isStopEventSignaled(5)) {
            break;
        } else if (self->isPauseEventSignaled(0)) {
            // Pauses are answered as the engine's threads answer them.
            self->SetIsReadyToPause(1);
        }
    }
    return 0;
}

classPlayer* g_lastPlayer = nullptr;

}  // namespace

CAIThread::CAIThread(classPlayer* player) : CThread(AIProc, this, 0, 1, 0)
{
    g_lastPlayer = player;
    ++standins::g_aiCreated;
}

CAIThread::~CAIThread() { ++standins::g_aiDeleted; }

// The request is counted whether or not the thread obeys, which lets a test see that a stubborn
// one was asked twice.
void CAIThread::StopThread()
{
    ++standins::g_aiStops;
    Stop(0);
}

int32_t CAIThread::GetSide() const { return -1; }
void CAIThread::LetPlay(uint32_t) {}

// ---- string tables ------------------------------------------------------------------------

#include "engine/foundation/StringTableManager.h"
#include "game/shell/GameStrings.h"

namespace standins {
StringTableManager* g_strings = nullptr;
}  // namespace standins

StringTableManager* GetStringTables() { return standins::g_strings; }
