// Checks of game-message records that arrive from the peer of a network game: who may send
// which identifier, and which side a request may name.
#pragma once

#include <cstdint>
#include <string>

struct GameMessage;

// The side bound to the guest's connection.
constexpr int32_t kGuestSide = 1;

enum class GameMessageAuthority {
    HostOnly,       // confirmed forms and host-scope records: accepted only from the host
    Request,        // requests: accepted only by the host, from the guest, for the guest's side
    EitherPeer,     // set-up and file exchange, pings: checked by their handlers
    Never,          // lobby and local-only records: never accepted from a peer
};

GameMessageAuthority GetGameMessageAuthority(int32_t identifier);

// The side a record names as its actor, or -1 when it names none.
int32_t GetGameMessageSide(const GameMessage& message);

// Whether a well-formed record from the peer may be dispatched on this machine: weAreHost says
// whether this machine hosts, fromHost whether the record came on the host's connection.
// False with *why set when it must be dropped.
bool CheckPeerGameMessage(const GameMessage& message, bool weAreHost, bool fromHost, std::string* why);

enum class GuestObjectVerdict {
    Accept,   // the object is the guest's (or nobody's, for an icon deletion)
    NoOp,     // the object is gone already: nothing to do, nothing to log
    Refuse,   // the object belongs to the host's side, or cannot be checked
};

// The host's check of a guest's request that names an object: icon moves need the icon to be
// the guest's; icon deletions take icons of no side or of the guest; ad deletions the guest's
// ads; activist deletions the guest's activists, or with the report flag the target of a fixer
// of the guest dropped in that state. Other records are accepted here.
GuestObjectVerdict CheckGuestObjectRequest(const GameMessage& message, std::string* why);
