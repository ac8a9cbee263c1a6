// Stand-ins for the turn clock's test program, which links the real clock: the computer
// opponent's thread and the string tables.
#include "tests/game/campaign/FlowClockStandIns.h"

#include "engine/foundation/StringTableManager.h"
#include "game/campaign/CAIThread.h"
#include "game/shell/GameStrings.h"

namespace {
unsigned Idle(void*) { return 0; }
}  // namespace

CAIThread::CAIThread(classPlayer*) : CThread(Idle, this, 0, 1, 0) {}
CAIThread::~CAIThread() = default;
void CAIThread::StopThread() { Stop(0); }
int32_t CAIThread::GetSide() const { return -1; }
void CAIThread::LetPlay(uint32_t) {}

StringTableManager* g_flowStringTables = nullptr;
StringTableManager* GetStringTables() { return g_flowStringTables; }

