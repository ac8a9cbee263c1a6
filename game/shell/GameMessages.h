// Game-message records: the 72 identifiers, their names and sizes, and one payload type per
// record layout with its reader and writer. Records travel as exact little-endian bytes:
//   0 int32 identifier, 4 uint32 completion token (a process-local index, never a handle),
//   8.. the payload of the identifier.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "game/scene/MapIconData.h"

enum GAMEMSG : int32_t {
    GAMEMSG_CANDIDATE = 0,
    GAMEMSG_OPPONENT = 1,
    GAMEMSG_WORLDSETUP = 2,
    GAMEMSG_STARTGAME = 3,
    GAMEMSG_PLAYERSETUP = 4,
    GAMEMSG_OPPONENT_REQUEST = 5,
    GAMEMSG_CANDIDATE_REQUEST = 6,
    GAMEMSG_READY_STATUS = 7,
    GAMEMSG_READY_STATUS_REQUEST = 8,
    GAMEMSG_LOBBY_USERINFO = 9,
    GAMEMSG_LOBBY_AVAILABLEGAMES = 10,
    GAMEMSG_LOBBY_REQUESTGAMES = 11,
    GAMEMSG_LOBBY_REQUESTUSERS = 12,
    GAMEMSG_LOBBY_USERS = 13,
    GAMEMSG_LOBBY_GAMELIST = 14,   // the table gives it no name ("Unknown Message")
    GAMEMSG_TURN = 15,
    GAMEMSG_WEEK_REQUEST = 16,
    GAMEMSG_ADDICON = 17,
    GAMEMSG_ICONMOVE = 18,
    GAMEMSG_ICONMOVE_REQUEST = 19,
    GAMEMSG_NEWAD = 20,
    GAMEMSG_NEWAD_REQUEST = 21,
    GAMEMSG_CAMPAIGN_REQUEST = 22,
    GAMEMSG_CAMPAIGN = 23,
    GAMEMSG_FUNDRAISE_REQUEST = 24,
    GAMEMSG_FUNDRAISE = 25,
    GAMEMSG_HQ_REQUEST = 26,
    GAMEMSG_HQ = 27,
    GAMEMSG_INTERVIEW_DATA = 28,
    GAMEMSG_INTERVIEW_RESPONSE = 29,
    GAMEMSG_SUBMIT_INTERVIEW_RESPONSE = 30,
    GAMEMSG_INTERVIEW_SETUP = 31,
    GAMEMSG_INTERVIEW_ATTEND_REQUEST = 32,
    GAMEMSG_INTERVIEW_ATTEND = 33,
    GAMEMSG_DELETE_ICON_REQUEST = 34,
    GAMEMSG_DELETE_ICON = 35,
    GAMEMSG_INTERVIEW_TIMER = 36,
    GAMEMSG_ELECTION_RESULTS = 37,
    GAMEMSG_ACTIVIST_SETUP = 38,
    GAMEMSG_ACTIVIST_ASSIGN = 39,
    GAMEMSG_ACTIVIST_DELETE = 40,
    GAMEMSG_ACTIVIST_HIRE = 41,
    GAMEMSG_ACTIVIST_HIRE_REQUEST = 42,
    GAMEMSG_AD_DELETE = 43,
    GAMEMSG_AD_DELETE_REQUEST = 44,
    GAMEMSG_HQ_DELETE = 45,
    GAMEMSG_HQ_DELETE_REQUEST = 46,
    GAMEMSG_SI_ENDORSE = 47,
    GAMEMSG_SI_ENDORSE_REQUEST = 48,
    GAMEMSG_BUILD_CAPITAL = 49,
    GAMEMSG_BUILD_CAPITAL_REQUEST = 50,
    GAMEMSG_CHAT_REQUEST = 51,
    GAMEMSG_CHAT = 52,
    GAMEMSG_GAMESYNCDATA = 53,
    GAMEMSG_INTERVIEW_END = 54,
    GAMEMSG_INTERVIEW_DATA_REQUEST = 55,
    GAMEMSG_INTERVIEW_RESPONSE_REQUEST = 56,
    GAMEMSG_SUBMIT_INTERVIEW_RESPONSE_REQUEST = 57,
    GAMEMSG_INTERVIEW_END_REQUEST = 58,
    GAMEMSG_ACTIVIST_DELETE_REQUEST = 59,
    GAMEMSG_CUSTOMCANDIDATEDATA_REQUEST = 60,
    GAMEMSG_CUSTOMCANDIDATEDATA = 61,
    GAMEMSG_CUSTOMPORTRAIT_REQUEST = 62,
    GAMEMSG_CUSTOMPORTRAIT = 63,
    GAMEMSG_CUSTOMCONFIG_REQUEST = 64,
    GAMEMSG_CUSTOMCONFIG = 65,
    GAMEMSG_WEEK_REQUEST_NOTIFICATION = 66,
    GAMEMSG_PINGPONG = 67,
    GAMEMSG_PINGPONG_RESPONSE = 68,
    GAMEMSG_SELECT_CANDIDATE_REQUEST = 69,
    GAMEMSG_SELECT_CANDIDATE = 70,
    GAMEMSG_GAMESYNCISSUEDATA = 71,
};

constexpr int32_t kGameMessageCount = 72;
// Outside the table: {1525, 0}, a player has joined the game room.
constexpr int32_t kGameMessagePlayerJoined = 1525;
// The window message that carries a record to the main window (lParam: the record).
constexpr uint32_t kGameMessageWindowMessage = 1524;
constexpr size_t kGameMessageHeaderSize = 8;

// The name text of an identifier: "Unknown Message" for identifiers without a name (14),
// an empty text for anything outside 0..71.
const char* GetGameMessageName(int32_t identifier);

// Size in bytes of an identifier's record as its sender sends it; for variable records the
// smallest well-formed record. 0 outside the table (1525 answers 8).
size_t GameMessageDefaultSize(int32_t identifier);
bool IsVariableGameMessage(int32_t identifier);

// ---- Payloads (offsets are from the start of the record) ----

// No payload: 3, 4, 9, 11, 12, 36, 41, 69, 70 and 1525.
struct EmptyPayload {
    bool operator==(const EmptyPayload&) const = default;
};

// The 84-byte map icon record inside ADDICON and ICONMOVE records: the map's own record.
using GameMessageIcon = MAP_ICON_DATA;

// 0, 1, 5, 6 (324 bytes).
struct CandidateInfoPayload {
    std::string firstText;                // 8 [100]
    std::string internalName;             // 108 [100]
    int32_t homeState = 0;                // 208
    std::string runningMateName;          // 212 [100]
    int32_t runningMateState = 0;         // 312
    int32_t setupValue = 0;               // 316
    int32_t party = 0;                    // 320
    bool operator==(const CandidateInfoPayload&) const = default;
};

// 2 (2032 bytes): the world-setup block, carried whole.
struct WorldSetupPayload {
    static constexpr size_t kBlockSize = 2024;
    std::vector<uint8_t> block = std::vector<uint8_t>(kBlockSize, 0);
    bool operator==(const WorldSetupPayload&) const = default;
};

// 7, 8 (16 bytes).
struct ReadyStatusPayload {
    int32_t slot = 0;                     // 8 (0 candidate side, 1 opponent side)
    uint8_t ready = 0;                    // 12
    bool operator==(const ReadyStatusPayload&) const = default;
};

// 10, 13 (variable): 8 uint32 count, 12 count names of 260 bytes.
struct NameListPayload {
    static constexpr size_t kEntrySize = 260;
    std::vector<std::string> names;
    bool operator==(const NameListPayload&) const = default;
};

// 14 (variable): 8 uint32 length, 16 that many bytes. 71 (variable): 8 uint32 length, 12 data.
struct DataBlockPayload {
    std::vector<uint8_t> data;
    bool operator==(const DataBlockPayload&) const = default;
};

// 15 (20 bytes).
struct TurnPayload {
    int32_t week = 0;                     // 8
    int32_t tick = 0;                     // 12
    float fraction = 0;                   // 16
    bool operator==(const TurnPayload&) const = default;
};

// 16, 49, 50, 66 (12 bytes).
struct SidePayload {
    int32_t side = 0;                     // 8
    bool operator==(const SidePayload&) const = default;
};

// 17 (92 bytes).
struct AddIconPayload {
    GameMessageIcon icon;                 // 8
    bool operator==(const AddIconPayload&) const = default;
};

// 18, 19 (132 bytes).
struct IconMovePayload {
    GameMessageIcon icon;                 // 8
    int32_t targetState = 0;              // 92
    float targetPosition[3] = {0, 0, 0};  // 96
    int32_t startTick = 0;                // 108
    int32_t arrivalTick = 0;              // 112
    int32_t moveOption = 0;               // 116
    int32_t travellingIconId = 0;         // 120: the vehicle's icon, chosen by the deciding machine (0: none)
    int32_t staminaCost = 0;              // 124
    int32_t moneyCost = 0;                // 128 (thousands of dollars)
    bool operator==(const IconMovePayload&) const = default;
};

// 20, 21 (136 bytes). Bytes 8..127 are the ad description.
struct NewAdPayload {
    int32_t subjectSide = 0;              // 8
    int32_t ownerSide = 0;                // 12 (who pays)
    int32_t adType = 0;                   // 16 (0..2; a stored record of another type costs nothing)
    std::string issue;                    // 20 [100]
    int32_t positive = 0;                 // 120
    int32_t state = -1;                   // 124
    int32_t startTick = 0;                // 128
    int32_t adId = -1;                    // 132
    bool operator==(const NewAdPayload&) const = default;
};

// 22, 23 (96 bytes).
struct CampaignPayload {
    static constexpr size_t kIssueChars = 49;
    int32_t speakingSide = 0;             // 8
    int32_t targetSide = 0;               // 12
    int32_t state = 0;                    // 16
    int32_t forIssue = 0;                 // 20
    float effects[5] = {0, 0, 0, 0, 0};   // 24..40
    std::string issue;                    // 44 [50], at most 49 characters
    bool operator==(const CampaignPayload&) const = default;
};

// 24, 25 (16 bytes).
struct FundRaisePayload {
    int32_t side = 0;                     // 8
    int32_t amount = 0;                   // 12
    bool operator==(const FundRaisePayload&) const = default;
};

// 26, 27 (24 bytes).
struct HeadquartersPayload {
    int32_t side = 0;                     // 8
    int32_t state = 0;                    // 12
    int32_t structureType = 0;            // 16 (20: reserved, 0)
    bool operator==(const HeadquartersPayload&) const = default;
};

// 28, 55 (368 bytes).
struct InterviewDataPayload {
    static constexpr size_t kDataSize = 356;
    int32_t side = 0;                     // 8
    std::vector<uint8_t> data = std::vector<uint8_t>(kDataSize, 0);   // 12..367
    bool operator==(const InterviewDataPayload&) const = default;
};

// 29, 30, 56, 57 (68 bytes).
struct InterviewResponsePayload {
    int32_t side = 0;                     // 8
    int32_t value = 0;                    // 12 (the answer's state; -1, national, from the interview screen)
    std::string response;                 // 16 [50]
    bool operator==(const InterviewResponsePayload&) const = default;
};

// 31 (116 bytes).
struct InterviewSetupPayload {
    int32_t state = 0;                    // 8
    int32_t side = 0;                     // 12
    std::string forumName;                // 16 [50]
    std::string secondText;               // 66 [50]
    bool operator==(const InterviewSetupPayload&) const = default;
};

// 32, 33 (16 bytes).
struct InterviewAttendPayload {
    int32_t forumSlot = 0;                // 8
    int32_t side = 0;                     // 12
    bool operator==(const InterviewAttendPayload&) const = default;
};

// 34, 35 (12 bytes).
struct IconIdPayload {
    int32_t iconId = 0;                   // 8
    bool operator==(const IconIdPayload&) const = default;
};

// 37 (108 bytes): one winner byte per state.
struct ElectionResultsPayload {
    std::array<uint8_t, 100> winners{};   // 8..107
    bool operator==(const ElectionResultsPayload&) const = default;
};

// 38, 39, 40, 42, 59 (28 bytes).
struct ActivistPayload {
    int32_t state = 0;                    // 8
    int32_t side = 0;                     // 12
    int32_t type = 0;                     // 16
    int32_t activistId = 0;               // 20
    uint8_t hired = 0;                    // 24
    uint8_t report = 0;                   // 25
    bool operator==(const ActivistPayload&) const = default;
};

// 43, 44 (136 bytes).
struct AdDeletePayload {
    int32_t adId = 0;                     // 132
    bool operator==(const AdDeletePayload&) const = default;
};

// 45, 46 (24 bytes).
struct HeadquartersDeletePayload {
    int32_t side = 0;                     // 8
    int32_t state = 0;                    // 12
    int32_t iconId = 0;                   // 20
    bool operator==(const HeadquartersDeletePayload&) const = default;
};

// 47, 48 (64 bytes).
struct EndorsePayload {
    static constexpr size_t kNameChars = 49;
    std::string name;                     // 8 [50], at most 49 characters
    int32_t side = 0;                     // 60
    bool operator==(const EndorsePayload&) const = default;
};

// 51, 52 (512 bytes).
struct ChatPayload {
    static constexpr size_t kTextSize = 500;
    int32_t side = 0;                     // 8
    std::string text;                     // 12 [500]
    bool operator==(const ChatPayload&) const = default;
};

// 53 (32 bytes).
struct GameSyncPayload {
    static constexpr uint32_t kDataSize = 16;   // 8: the payload length, always 16
    int32_t funds[2] = {0, 0};            // 12, 20
    int32_t stamina[2] = {0, 0};          // 16, 24 (28: reserved, 0)
    bool operator==(const GameSyncPayload&) const = default;
};

// 54, 58 (16 bytes).
struct InterviewEndPayload {
    int32_t side = 0;                     // 12
    bool operator==(const InterviewEndPayload&) const = default;
};

// 60..65 (variable): a whole file. Total size = file size + 285.
struct FileTransferPayload {
    static constexpr size_t kPathSize = 260;
    static constexpr size_t kOverhead = 285;   // 280 bytes before the contents, 5 zeros after
    std::string path;                     // 8 [260], the sender's path (only its name is meaningful)
    int32_t kind = 0;                     // 268 (1 portrait, 2 appearance, 3 candidate file)
    int32_t sendingPlayer = 0;            // 272
    std::vector<uint8_t> contents;        // 280 (276: uint32 total size)
    bool operator==(const FileTransferPayload&) const = default;
};

// 67, 68 (16 bytes).
struct PingPayload {
    uint32_t pingTick = 0;                // 8
    uint32_t value = 0;                   // 12 (latency estimate, or the answering side's tick)
    bool operator==(const PingPayload&) const = default;
};

using GameMessagePayload =
    std::variant<EmptyPayload, CandidateInfoPayload, WorldSetupPayload, ReadyStatusPayload, NameListPayload,
                 DataBlockPayload, TurnPayload, SidePayload, AddIconPayload, IconMovePayload, NewAdPayload,
                 CampaignPayload, FundRaisePayload, HeadquartersPayload, InterviewDataPayload,
                 InterviewResponsePayload, InterviewSetupPayload, InterviewAttendPayload, IconIdPayload,
                 ElectionResultsPayload, ActivistPayload, AdDeletePayload, HeadquartersDeletePayload,
                 EndorsePayload, ChatPayload, GameSyncPayload, InterviewEndPayload, FileTransferPayload,
                 PingPayload>;

struct GameMessage {
    int32_t identifier = 0;
    uint32_t completionToken = 0;         // index into this process's completion events
    GameMessagePayload payload;
    bool operator==(const GameMessage&) const = default;
};

// A message of the identifier with the payload type its layout uses, fields at their
// defaults; false for an identifier outside the table (and not 1525).
bool MakeGameMessage(int32_t identifier, GameMessage& out);

// The record's bytes. Empty when the payload type does not belong to the identifier.
std::vector<uint8_t> WriteGameMessage(const GameMessage& message);

// Reads a record of `size` bytes. Refuses (false, *why says why) a record shorter than its
// identifier's layout, an identifier outside the table, a length or count larger than the
// bytes received, and a game-sync length other than 16. Bytes after the layout are ignored.
bool ReadGameMessage(const uint8_t* data, size_t size, GameMessage& out, std::string* why = nullptr);
