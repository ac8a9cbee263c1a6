// The start-up milestone events and their remembered states.
#include "game/shell/MilestoneEvents.h"

#include <array>

#include "platform/win32/Handles.h"
#include "platform/win32/Synch.h"

namespace {

// Keeps a named event and a remembered flag for each milestone, both indexed by the enum's value.
// Signalling creates missing events and sets one; a test polls the event and remembers a positive
// answer until closing clears it. The names must stay in the enum's order, since position alone
// ties them together.
constexpr size_t kCount = 7;
constexpr std::array<const char*, kCount> kNames = {
    "BXGameWindowsCreated",    "BXInitialWindowsCreated", "BXCandidateSetupWndCreated", "BXSaveLoadWindowsCreated",
    "BXOptionsWindowsCreated", "BXCreditsWindowsCreated", "BXHighScoreWindowsCreated",
};

// Main thread only, like the screens that set and test them.
std::array<HANDLE, kCount> g_events{};
std::array<uint8_t, kCount> g_seen{};

size_t IndexOf(Milestone milestone)
{
    const auto index = static_cast<size_t>(milestone);
    // A value of 7, or a negative one that the cast makes huge, becomes index 0 instead of
    // reaching past the arrays.
    return index < kCount ? index : 0;
}

} // namespace

const char* MilestoneName(Milestone milestone) { return kNames[IndexOf(milestone)]; }

void CreateMilestoneEvents()
{
    for (size_t i = 0; i < kCount; ++i)
        if (!g_events[i]) g_events[i] = CreateEventA(nullptr, TRUE, FALSE, kNames[i]);
}

void SignalMilestone(Milestone milestone)
{
    CreateMilestoneEvents();
    const size_t i = IndexOf(milestone);
    if (g_events[i]) SetEvent(g_events[i]);
}

bool IsMilestoneReached(Milestone milestone)
{
    const size_t i = IndexOf(milestone);
    if (g_seen[i] == 1) return true;
    if (!g_events[i]) return false;
    // The zero timeout returns at once, and the manual-reset event stays set after the poll. An
    // unset event stores 0, so the next call asks again.
    g_seen[i] = WaitForSingleObject(g_events[i], 0) == WAIT_OBJECT_0 ? 1 : 0;
    return g_seen[i] == 1;
}

void CloseMilestoneEvents()
{
    for (size_t i = 0; i < kCount; ++i) {
        if (g_events[i]) CloseHandle(g_events[i]);
        g_events[i] = nullptr;
        // Otherwise a milestone seen before closing would still count as reached afterwards.
        g_seen[i] = 0;
    }
}

bool AreGameWindowsCreated() { return IsMilestoneReached(Milestone::GameWindowsCreated); }
bool AreInitialWindowsCreated() { return IsMilestoneReached(Milestone::InitialWindowsCreated); }
bool IsCandidateSetupWndCreated() { return IsMilestoneReached(Milestone::CandidateSetupWndCreated); }
bool AreSaveLoadWindowsCreated() { return IsMilestoneReached(Milestone::SaveLoadWindowsCreated); }
bool AreOptionsWindowsCreated() { return IsMilestoneReached(Milestone::OptionsWindowsCreated); }
bool AreCreditsWindowsCreated() { return IsMilestoneReached(Milestone::CreditsWindowsCreated); }
bool AreHighScoreWindowsCreated() { return IsMilestoneReached(Milestone::HighScoreWindowsCreated); }
