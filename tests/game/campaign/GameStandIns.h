// Counters and switches of the game controller's test stand-ins.
#pragma once

#include <atomic>
#include <cstdint>

class CTurnIncrementProcess;
class PrefsFile;

namespace standins {
extern CTurnIncrementProcess* g_clock;
extern std::atomic<int> g_aiCreated;
extern std::atomic<int> g_aiDeleted;
extern std::atomic<int> g_aiStops;
extern std::atomic<bool> g_aiIgnoresStop;     // the next thread ignores stop until released
extern std::atomic<bool> g_aiRelease;
extern int g_turnBased;
}  // namespace standins

class StringTableManager;
namespace standins {
extern StringTableManager* g_strings;
}  // namespace standins
