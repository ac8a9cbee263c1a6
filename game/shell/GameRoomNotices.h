// What the game's messages tell the game room (the room installs these when it is made; none
// installed: nothing is told). Every value has been range-checked before a notice is given.
#pragma once

#include <cstdint>

struct GameRoomNotices {
    // A player joined the room: the host's room publishes its settings again.
    void (*playerJoined)() = nullptr;
    // The host's world setup arrived and was written into the record.
    void (*settingsReceived)() = nullptr;
    // A side's candidate block arrived (0 the host's, 1 the guest's).
    void (*candidateReceived)(int32_t side) = nullptr;
    // A side's ready mark (slot 0 or 1, ready 0 or 1).
    void (*readyReceived)(int32_t slot, int32_t ready) = nullptr;
    // A chat line from the other player while the room shows (bounded, no zero byte).
    void (*chatReceived)(const char* text) = nullptr;
    bool (*roomShown)() = nullptr;
    // An online game's connection failed for good: the address goes to the online library.
    void (*connectionFailed)(const char* address, uint16_t port) = nullptr;
};

GameRoomNotices& GetGameRoomNotices();
