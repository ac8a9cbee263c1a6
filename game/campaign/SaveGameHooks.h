// Parts of a saved game that belong to subsystems outside the campaign model: the candidate
// manager's registries, the interview window's asked questions, the news window's archive, the
// shell's saved processes and what the shell does once a game was loaded. Each subsystem
// installs its handler when it starts. Until one is installed, the world checks the record's
// layout itself and carries the bytes it read, so a loaded campaign saved again keeps them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class SaveReader;
class SaveWriter;

enum class SavedRecordOwner : int {
    CandidateRegistry,   // the seven registry lists inside the world record
    InterviewWindow,     // the asked-question counts
    NewsArchive,         // the news items
    SavedProcesses,      // the two groups of saved processes (types 10 and 14)
    Count
};

struct SavedRecordHandler {
    // Writes the record at its place in the file.
    std::function<void(SaveWriter& out)> write;
    // First pass of a load: reads and checks the record and keeps what it read; it changes
    // nothing of the running game. Null (or a failed reader) rejects the file.
    std::function<std::shared_ptr<void>(SaveReader& in)> read;
    // Second pass, once the whole file was read: makes what read kept part of the game.
    std::function<void(const std::shared_ptr<void>& data)> apply;
};

// An empty handler (no write function) removes the owner's handler.
void SetSavedRecordHandler(SavedRecordOwner owner, SavedRecordHandler handler);

// What the shell does around a load, installed by the shell (each may be empty).
struct LoadedGameHooks {
    // A side's candidate setup block (680 bytes) refreshed from the loaded players: the candidate
    // setup screen takes it, and the controller sends it (SetCandidateInfo / SetOpponentInfo).
    std::function<void(int32_t side, const uint8_t* block)> candidateSetup;
    // Creates the map icon manager when none exists.
    std::function<void()> ensureMapIcons;
    // After the world was filled: music for the standing, the start-game wait process.
    std::function<void()> loaded;
};
void SetLoadedGameHooks(LoadedGameHooks hooks);
LoadedGameHooks GetLoadedGameHooks();

// Seeds the game's generators (the 15-bit rand() of this thread and the Mersenne Twister): the
// new campaign's schedules are drawn from its seed, and tests check that a loaded campaign
// continues like the one it was saved from.
void ReseedGameGenerators(uint32_t seed);
