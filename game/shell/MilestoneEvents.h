// The start-up milestones: named manual-reset events that other code polls to learn which
// screens exist. A milestone seen set is remembered, so later tests cost no wait.
#pragma once

#include <cstdint>

enum class Milestone : int32_t {
    GameWindowsCreated,
    InitialWindowsCreated,
    CandidateSetupWndCreated,
    SaveLoadWindowsCreated,
    OptionsWindowsCreated,
    CreditsWindowsCreated,
    HighScoreWindowsCreated,
};

// The event's name ("BXGameWindowsCreated", ...).
const char* MilestoneName(Milestone milestone);

// Creates the seven events, not set (an event that exists already is kept as it is).
void CreateMilestoneEvents();
// Sets the milestone's event (creating the events first when needed).
void SignalMilestone(Milestone milestone);
// True once the milestone's event has been seen set.
bool IsMilestoneReached(Milestone milestone);
// Closes the events and forgets what was seen (shut-down).
void CloseMilestoneEvents();

bool AreGameWindowsCreated();
bool AreInitialWindowsCreated();
bool IsCandidateSetupWndCreated();
bool AreSaveLoadWindowsCreated();
bool AreOptionsWindowsCreated();
bool AreCreditsWindowsCreated();
bool AreHighScoreWindowsCreated();
