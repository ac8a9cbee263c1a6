// The Login reply read into the session's values and the account's characters, apart from the
// exchange so that it can be tested and fuzzed on its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/core/CQPL_PlayerData.h"
#include "client/core/ServiceReplies.h"

// Intervals in milliseconds when the reply names none (or names 0).
constexpr uint32_t kDefaultTokenRefreshMs = 45000;

struct LoginReply {
    ReplyHeader header;
    bool parsed = false;                 // the text was a well-formed document
    bool hasToken = false;
    std::u16string token;
    // Seconds × 1000, clamped into 32 bits (below 0 counts as 0); 0 when missing or empty.
    uint32_t refreshMs = 0;
    uint32_t keepAliveMs = 0;
    bool hasConfiguration = false;       // a TitleConfiguration with children
    bool hasNewsURL = false;
    std::u16string newsURL;
    bool hasMaximumPlayers = false;
    int32_t maximumPlayers = 0;
    std::u16string email;                // empty when missing or empty
    std::u16string userName;
    std::vector<std::unique_ptr<CQPL_PlayerData>> characters;
    int32_t activePlayerID = 0;          // the last flagged character's, else the first's
    bool hasAvatarURL = false;
    std::u16string avatarURL;
};

// Reads the whole reply; characters get titleID where their element names none.
LoginReply ReadLoginReply(const std::u16string& reply, int32_t titleID);

// Seconds in a reply's text as milliseconds: below 0 gives 0, above the 32-bit range the largest
// whole second that fits.
uint32_t SecondsTextToMs(const std::u16string& text);
