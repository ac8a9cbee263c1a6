// The campaign's waiting processes in saved games: the scheduled interview invitations and street
// activists (type 10) and the interview invitations on the map (type 14). A save writes those the
// shell's process manager runs; a load keeps what it read until the loaded campaign starts.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/foundation/SmartPtr.h"

class CProcess;
class CProcessManager;
class SaveReader;

// Installs the saved-game handler of the processes (the shell's process manager is the one
// handed over to the game flow).
void InstallSavedProcessesHandler();
// The loaded campaign starts: its processes join the manager. Any other start drops them.
void HandOverLoadedProcesses(CProcessManager* manager, bool loadedCampaign);
// How many loaded processes wait for their campaign's start.
size_t CountLoadedProcesses();
// Reads both groups of saved processes into new processes; false (the file is damaged) for a
// name its group does not hold, a count past the data or a record cut short.
bool ReadSavedProcesses(SaveReader& in, std::vector<SmartPtr<CProcess>>& out);
