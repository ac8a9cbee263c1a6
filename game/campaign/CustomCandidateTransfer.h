// Custom candidate transfer: a user-made candidate's portrait, appearance configuration and
// candidate file sent to the other machine of a network game, and their safe receipt there.
//
// What a peer sends is outside input. A received file is accepted only as one of three kinds,
// each with one extension; its name is reduced to a safe base name; its size must be the size of
// the record that carried it (and below a cap); its contents must be what the kind says (a PNG
// image, a configuration or a candidate file that our XML reader accepts and that names itself
// as the file does). It is stored under the user folder's "Received\<match>" folder, never in the
// user's own folders: the user's own candidates, configurations and portraits are never replaced
// or deleted. Files are written to a temporary name and then renamed over the target.
//
// The internal name stays the key: on the wire (the file's base name), in the candidate file
// list, and for the portrait and configuration look-ups of the received files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class classCandidateFromFile;

// File kinds of the transfer record.
constexpr int32_t kTransferKindPortrait = 1;
constexpr int32_t kTransferKindConfig = 2;
constexpr int32_t kTransferKindCandidate = 3;
// The one accepted extension of each kind (letter case ignored).
const char* GetTransferKindExtension(int32_t kind);
// A record of this many bytes or more is refused on both ends.
constexpr size_t kMaxTransferRecordSize = 4u * 1024u * 1024u;

// The record of a file: identifier, kind and sender side as given, the path field holding only
// the file's name and extension (a full local path can hold the user's account name), the
// contents and the total size. False (logged, `record` empty) when the file cannot be read or
// its record would reach kMaxTransferRecordSize.
bool CreateGenericFileBuffer(const char* path, int32_t identifier, int32_t kind, int32_t senderSide,
                             std::vector<uint8_t>& record);

// Sends the candidate's portrait, configuration and candidate file, in that order, to the other
// machine. False in single player, without a candidate, or when the candidate file cannot be
// sent (the portrait and configuration may have gone already).
bool SendCandidate(classCandidateFromFile* candidate);
// The definition of the internal name, when it is user-made, through SendCandidate; true when
// there is nothing to send (unknown or built-in).
bool SendCustomCandidateByName(const char* internalName);

// Where a received file of the kind and wire name goes: "<user>\Received\<match>\" and the
// kind's folder ("Gfx\Candidates", "Candidates\Configs", "Candidates"), the name reduced to a
// safe base name with the kind's extension. False (with *why) for another kind, another
// extension, an empty name or no user folder.
bool MakeReceivedFilePath(int32_t kind, const char* wireName, std::string& path, std::string* why = nullptr);
// Writes contents to the path through a temporary file in the same folder, then renames it over
// the target (an older file there stays until the new one is complete). Creates the folders.
bool WriteReceivedFile(const std::string& path, const uint8_t* contents, size_t size);

// Receipt of the three records, called by the game-message dispatcher with the whole record as
// received (identifier 60/61, 62/63 or 64/65 respectively) and whether this machine hosts the
// network game. Each checks the record (kind, name, size against `length`, cap, sender side,
// contents) and stores the file. A record naming this machine's own side is our own coming back:
// true, nothing done. False (logged) when the record is refused or cannot be stored.
bool ReceiveCandidateFile(const uint8_t* record, size_t length, bool weAreHost);
bool ReceivePortrait(const uint8_t* record, size_t length, bool weAreHost);
bool ReceiveConfig(const uint8_t* record, size_t length, bool weAreHost);

// What one match may receive from the peer: the three files of its candidate and of its running
// mate, and at most this many bytes in all. A file received again under the same name replaces
// the earlier one and counts once. More is refused (logged) and stores nothing.
constexpr size_t kMaxReceivedFilesPerMatch = 6;
constexpr size_t kMaxReceivedBytesPerMatch = 16u * 1024u * 1024u;

// The per-match folder of received files. A match begins with a folder of its own (named by the
// caller, or made unique when the name is null or unsafe) and its own limits above; beginning
// one removes the folders of earlier matches (RemoveOldCustomCandidateMatches).
void BeginCustomCandidateMatch(const char* matchName);
void EndCustomCandidateMatch();
// Removes every folder under "<user>\Received" but the current match's and those a saved game
// names (see SetSavedGamesLocator); the count removed. Run at start-up, when a match begins,
// and before the first file a process stores.
size_t RemoveOldCustomCandidateMatches();
// Where saved games are (folder and file extension) for that clean-up; the save manager installs
// it. Without one (or when it answers false), no saved game keeps an earlier match.
using SavedGamesLocator = bool (*)(std::string& folder, std::string& extension);
void SetSavedGamesLocator(SavedGamesLocator locator);
// The folder of the current match (begun on first use); empty without a user folder.
std::string GetReceivedFilesFolder();

// The stored path of a portrait received in this match, found by the image path's base name
// (its folder does not matter: the sender's candidate may name another folder); empty when none.
std::string FindReceivedPortrait(const char* imagePath);
// The stored path of a configuration received in this match, by configuration name.
std::string FindReceivedConfig(const char* configName);
// True when the path names a file under the user folder's "Received" folder.
bool IsReceivedCandidateFile(const char* path);

// Told of every stored portrait and configuration, so that the resource manager's file index
// and the candidate creator's configuration index can take them (main thread).
class IReceivedCandidateFileListener {
public:
    virtual ~IReceivedCandidateFileListener() = default;
    virtual void OnPortraitReceived(const std::string& /*name*/, const std::string& /*path*/) {}
    virtual void OnConfigReceived(const std::string& /*name*/, const std::string& /*path*/) {}
};
void SetReceivedCandidateFileListener(IReceivedCandidateFileListener* listener);
