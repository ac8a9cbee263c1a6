// Readers of the replies of a game in play: ReplaceHost's two reply forms and the achievement
// lists (as records, and as the raw Achievements text), apart from the exchange so that each
// can be tested and fuzzed on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/core/AchievementRecord.h"
#include "platform/pugxml/XmlParser.h"

// Achievement elements taken from one reply; the rest is dropped with a log line.
constexpr size_t kMaxAchievementElements = 100000;

// What ReplaceHost's reply says when it carries no GameInfo: the new host named in its response
// element. The has- flags tell a missing element from an empty or zero one.
struct ReplaceHostReply {
    bool hasGameInfo = false;       // read the reply as a game reply instead
    bool hasCode = false;
    int32_t code = -1;
    bool hasResponse = false;       // the "QPLReplaceHostResponse" element
    int32_t hostPlayerID = 0;
    std::u16string gameToken;
    std::u16string hostIP;
    bool hasHostTeamID = false;
    int32_t hostTeamID = 0;
    bool hasHostEntityID = false;
    int32_t hostEntityID = 0;
    bool hasHostPlayerName = false;
    std::u16string hostPlayerName;
};
void ReadReplaceHostReply(pug::xml_node document, ReplaceHostReply& out);

// Appends one record per Achievement element with child nodes anywhere below the node (document
// order, an element before its own descendants), records whose AchievementID is 0 dropped;
// TournamentID defaults to tournamentID. Answers the number of records appended.
size_t ReadAchievementRecords(pug::xml_node document, int32_t tournamentID, std::vector<AchievementRecord>& list);

// The reply's text from the first "<Achievements>" through the end of the first "</Achievements>"
// after it; false (out untouched) when either is missing.
bool SliceAchievementsText(const std::u16string& reply, std::u16string& out);
