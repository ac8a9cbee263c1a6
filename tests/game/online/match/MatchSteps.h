// The steps both kinds of match share, each taken by one player through its own program's
// screens: a game created from the lobby, a listed game joined, the campaign's weeks played and
// compared with the other player's, and the one left behind going on against the computer.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "game/online/CJoinGameEntryWnd.h"
#include "tests/game/online/match/MatchPlayer.h"

namespace match {

// "Suite.Name" of the running test (the filter a player runs with).
std::string ThisTest();

// From the lobby through the world and candidate set-up to the host-password prompt (the
// password typed when not empty), then the room.
void CreateGame(MatchPlayer& player, const std::string& gameName, const std::string& password);

// The named game's row in the lobby's list, or null.
CJoinGameEntryWnd* ListedGame(const std::string& gameName);
// The list asked again until it shows the named game.
void AwaitListedGame(MatchPlayer& player, const std::string& gameName);
// The named game chosen and joined; a private game's password prompt answered with the password.
void JoinListedGame(MatchPlayer& player, const std::string& gameName, const char* password);

// The message box with the text shown within the time; answered, the lobby is shown again.
void AnswerBoxBackToLobby(MatchPlayer& player, const std::string& text, const std::string& shot, int seconds);

// The campaign made and shown: the main screen in its first week, its start's popups answered,
// and every record the other player sent until it was there applied.
void AwaitWeekOne(MatchPlayer& player);
// Both players tell their worlds and each compares the other's with its own.
void CompareWorlds(MatchPlayer& player, const std::string& when);
// What the week's end waits for, told when it does not come.
std::string WeekState();
// The local engine's messages logged from its next start on (in the player's own folder), for
// the bytes each week moves.
void LogPackets(MatchPlayer& player);
// The bytes of the messages the local engine sent and received so far (0 and 0 unlogged).
std::pair<uint64_t, uint64_t> PacketBytes(MatchPlayer& player);
// Ends the local player's week; the week after begins once both ended theirs. The week's time
// from the end of turn to the next week shown, and its bytes each way when logged, are printed.
void PlayWeek(MatchPlayer& player, uint32_t week);
// The player left alone is asked (the text's key of "Errors") whether the computer takes the
// other side; it does, and the week after passes.
void ContinueAgainstComputer(MatchPlayer& player, uint32_t week, const char* questionKey);

}  // namespace match
