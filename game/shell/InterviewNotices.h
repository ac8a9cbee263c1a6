// What the game's interview messages tell the interview window (the window installs these when it
// is made; none installed: nothing is told). The dispatcher has checked the side (0 or 1, the
// local player's) before a notice is given; the window checks the texts against the loaded
// scenario.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct InterviewNotices {
    // The host's question block for the side's interview (the whole record as received).
    void (*questionReceived)(int32_t side, const uint8_t* record, size_t size) = nullptr;
    // A response's key to show for the side's interview.
    void (*responseReceived)(int32_t side, const std::string& responseKey) = nullptr;
    // The side's interview was ended by its player.
    void (*ended)(int32_t side) = nullptr;
    // The interview the local player asked for was refused: the window forgets it.
    void (*refused)() = nullptr;
};

InterviewNotices& GetInterviewNotices();
