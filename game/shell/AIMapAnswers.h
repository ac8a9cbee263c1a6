// The computer opponent's questions to the map: whether a state holds an interview invitation and
// whose it is. The opponent asks from its own thread while it holds the world's read lock.
#pragma once

#include <cstdint>

// True when an interview icon stands in the state; slotOwner receives the side its forum slot
// belongs to (a slot nobody attended yet belongs to the side the icon invites), -1 when neither
// side's party matches the icon.
bool FindInterviewForAI(int32_t state, int32_t& slotOwner);
// Installs the answers into the opponent's map view once; later calls change nothing, so a
// running opponent never sees them change.
void InstallAIMapAnswers();
