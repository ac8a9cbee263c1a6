// Readers of the tournament replies, apart from the exchanges so that each can be tested and
// fuzzed on its own: lists of tournaments, teams, entities and ranked players, one tournament
// player, the specialty-item results and a tournament's new status. They fill the caller's
// records only; the client applies them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/core/TeamDataRecord.h"
#include "client/core/TournamentDataRecord.h"
#include "client/core/CQPL_PlayerData.h"
#include "client/core/ResponseDataRecord.h"
#include "platform/pugxml/XmlNode.h"

class QPL_CLIENT;

// Entries taken from one reply (tournaments, teams, entities, ranking rows, specialty results);
// the rest is dropped with a log line.
constexpr size_t kMaxTournamentReplyEntries = 4096;

// Every element of that name below the node, depth first, an element before its descendants
// (matches inside matches included), at most limit; *cut tells whether more were left.
std::vector<pug::xml_node> CollectElements(pug::xml_node node, const char* name, size_t limit, bool* cut = nullptr);

// Every Tournament element with child nodes, each read by the client's tournament reader with
// its own TournamentID (0 when missing) and the title id as defaults. Records with id 0 are
// kept: the caller drops them.
std::vector<TournamentDataRecord> ReadTournamentListReply(QPL_CLIENT& client, pug::xml_node document, int32_t titleID);
// The first Tournament element with child nodes into the record; false (record unchanged) when none.
bool ReadTournamentDataReply(QPL_CLIENT& client, pug::xml_node document, int32_t tournamentID, int32_t titleID,
                             TournamentDataRecord& record);
// The TournamentTeamsList entries of the first TournamentTeams; the list replaced (empty without one).
void ReadTeamListReply(pug::xml_node document, int32_t tournamentID, std::vector<TeamDataRecord>& out);
// The Entity entries of the first Entities; the list replaced (empty without one).
void ReadEntityListReply(pug::xml_node document, int32_t teamID, std::vector<EntityDataRecord>& out);
// The first TournamentPlayer with child nodes into the record (every property); false when none.
// element (when given) receives that TournamentPlayer.
bool ReadTournamentPlayerReply(pug::xml_node document, int32_t titleID, int32_t gameID, int32_t tournamentID,
                               CQPL_PlayerData& record, pug::xml_node* element = nullptr);
// Appends one record per TournamentPlayerRanking with child nodes; the list never grows past
// kMaxRankingListEntries.
constexpr size_t kMaxRankingListEntries = 1000000;
void ReadRankingsReply(pug::xml_node document, int32_t titleID, std::vector<CQPL_PlayerData>& list);

struct SpecialtyItemReply {
    bool hasItems = false;              // a SpecialtyItems element with child nodes
    std::vector<int32_t> items;         // its SpecialtyItemID texts in document order
    std::vector<ResponseDataRecord> refusals;
};
// Operation id and name the refusal records carry.
constexpr uint32_t kOperationSaveSpecialtyResult = 70;
// The player's items and the refused items of a SaveSpecialtyItem reply. A result naming an
// item that was not sent is dropped (logged), as is a second result for the same item.
void ReadSpecialtyItemReply(pug::xml_node document, const uint32_t* sentItemIDs, uint32_t sentCount,
                            SpecialtyItemReply& out);
// The first TournamentStatus anywhere as a signed decimal; false when there is none.
bool ReadTournamentStatus(pug::xml_node document, int32_t& status);
