// The computer opponent's questions to the map: whether a state holds an interview invitation and
// whose it is. The opponent asks from its own thread while it holds the world's read lock.
#pragma once

#include <cstdint>

// True when an interview icon stands in the state; slotOwner receives the side its forum slot
// belongs to (a slot nobody attended yet belongs to the side the icon invites), -1 when neither
// side's party matches the icon.
bool FindInterviewForAI(int32_t state, int32_t& slotOwner);
// What the side knows of the activist marker in the state: -1 without one, else the activist's
// disposition (0..2, as the marker's colours tell it) when the side's structure there can tell, 2 when not.
int32_t QuestionMarkStatusForAI(int32_t state, int32_t side);
// Installs the answers into the opponent's map view once; later calls change nothing, so a
// running opponent never sees them change.
void InstallAIMapAnswers();
