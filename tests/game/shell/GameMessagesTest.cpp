// Game-message records: every identifier's layout written and read back, with one field per
// record checked at its byte offset, and truncated or hostile records refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/shell/GameMessages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Lowest byte first, with each conversion to uint8_t dropping the higher bits, so the result
// doesn't depend on the machine's own byte order: 0x01020304 gives 04 03 02 01.
Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
// Gives the characters without a terminator, so an expected text compares just its letters; rows
// that care about the zero after a text check that byte themselves.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// One row of the layout table. Offsets count from the start of the record, header included: the
// identifier is at 0, the completion token at 4 and a payload begins at 8.
struct LayoutCase {
    int32_t id;
    size_t size;                                   // bytes written
    std::function<void(GameMessagePayload&)> set;  // sets one or more fields
    size_t offset;                                 // where the first set field lands
    Bytes expected;                                // its bytes there
};

// The payload is a variant, and std::get throws when it holds another type, so a row whose setter
// doesn't match its identifier fails instead of writing into the wrong payload.
template <typename T> T& P(GameMessagePayload& p) { return std::get<T>(p); }

// One half is exact in binary, so it can be compared byte for byte and with == after the round
// trip.
const float kHalf = 0.5f;   // 0x3F000000
const Bytes kHalfBytes = {0, 0, 0, 0x3F};

// The rows must stay in identifier order, because the round-trip test takes a row's index as its
// identifier; the player-joined row comes last, outside that run.
std::vector<LayoutCase> Cases()
{
    // Four rows share this setter and each looks at a different field: homeState at 208,
    // runningMateName at 212, party at 320 and internalName at 108. The remaining values are
    // covered by the round trip.
    auto candidate = [](GameMessagePayload& p) {
        auto& c = P<CandidateInfoPayload>(p);
        c.homeState = 0x01020304;
        c.firstText = "Jo";
        c.internalName = "Cand";
        c.runningMateName = "Mate";
        c.runningMateState = 9;
        c.setupValue = 3;
        c.party = 1;
    };
    auto ready = [](GameMessagePayload& p) { P<ReadyStatusPayload>(p).ready = 1; P<ReadyStatusPayload>(p).slot = 1; };
    auto side = [](GameMessagePayload& p) { P<SidePayload>(p).side = 1; };
    // The two move rows look at staminaCost at 124 and icon.iconId at 52.
    auto move = [](GameMessagePayload& p) {
        auto& m = P<IconMovePayload>(p);
        m.staminaCost = 25;
        m.icon.iconId = 77;
        m.targetState = 4;
        m.targetPosition[1] = kHalf;
        m.startTick = 11;
        m.arrivalTick = 15;
        m.moneyCost = 1;
    };
    auto ad = [](GameMessagePayload& p) {
        auto& a = P<NewAdPayload>(p);
        a.adId = 42;
        a.issue = "Taxes";
        a.ownerSide = 1;
        a.positive = 1;
    };
    // effects[4] is expected at 40, so the floats start at 40 - 4 * 4 = 24 and end where the issue
    // text begins, at 44.
    auto campaign = [](GameMessagePayload& p) {
        auto& c = P<CampaignPayload>(p);
        c.issue = "Economy";
        c.effects[4] = kHalf;
        c.forIssue = 1;
    };
    auto fund = [](GameMessagePayload& p) { P<FundRaisePayload>(p).amount = 500; };
    auto hq = [](GameMessagePayload& p) { P<HeadquartersPayload>(p).structureType = 7; P<HeadquartersPayload>(p).state = 3; };
    // The -1 must arrive as four 0xFF bytes at 12. The text starts at 16, so the row that checks
    // offset 19 sees the zero just after the three letters of "Yes".
    auto response = [](GameMessagePayload& p) { P<InterviewResponsePayload>(p).response = "Yes"; P<InterviewResponsePayload>(p).value = -1; };
    auto attend = [](GameMessagePayload& p) { P<InterviewAttendPayload>(p).side = 1; P<InterviewAttendPayload>(p).forumSlot = 2; };
    auto iconId = [](GameMessagePayload& p) { P<IconIdPayload>(p).iconId = 0x00ABCDEF; };
    // The id carries the same type 15 and state 7 that are set in their own fields: 983040 + 1792
    // + 100 = 984932. The two flags are single bytes at 24 and 25, followed by two zeros that fill
    // the record to 28.
    auto activist = [](GameMessagePayload& p) {
        auto& a = P<ActivistPayload>(p);
        a.activistId = 984932;   // (15 << 16) | (7 << 8) | 100
        a.report = 1;
        a.hired = 1;
        a.type = 15;
        a.state = 7;
    };
    auto adDelete = [](GameMessagePayload& p) { P<AdDeletePayload>(p).adId = 9; };
    auto hqDelete = [](GameMessagePayload& p) { P<HeadquartersDeletePayload>(p).iconId = 123; P<HeadquartersDeletePayload>(p).side = 1; };
    auto endorse = [](GameMessagePayload& p) { P<EndorsePayload>(p).side = 1; P<EndorsePayload>(p).name = "Unions"; };
    auto chat = [](GameMessagePayload& p) { P<ChatPayload>(p).text = "hi"; P<ChatPayload>(p).side = 1; };
    // The block starts at 12, after the side at 8, so index 355 lands at 12 + 355 = 367, the last
    // byte of the 368.
    auto data = [](GameMessagePayload& p) { P<InterviewDataPayload>(p).side = 1; P<InterviewDataPayload>(p).data[355] = 0xEE; };
    auto end = [](GameMessagePayload& p) { P<InterviewEndPayload>(p).side = 1; };
    // The path has 260 bytes from 8, then come kind at 268, sendingPlayer at 272, the record's
    // total size at 276 and the contents at 280. Five zeros close it, so three content bytes give
    // 280 + 3 + 5 = 288, written as 32, 1, 0, 0.
    auto file = [](GameMessagePayload& p) {
        auto& f = P<FileTransferPayload>(p);
        f.contents = {1, 2, 3};
        f.path = "C:\\x\\Cand.bxc";
        f.kind = 3;
        f.sendingPlayer = 1;
    };
    auto ping = [](GameMessagePayload& p) { P<PingPayload>(p).value = 0xDEADBEEF; P<PingPayload>(p).pingTick = 5; };
    // For records that are a bare 8-byte header; their rows check the identifier at offset 0
    // instead of a field.
    auto none = [](GameMessagePayload&) {};
    Bytes candidateBytes = Le32(0x01020304);

    // Sizes written as sums have a variable part. A name list has its count at 8 and 260 bytes per
    // name from 12, so two names take 532 bytes. The game list keeps four zero bytes between its
    // length at 8 and its data at 16, while the issue data follows its length directly at 12. The
    // sync record's length of 16 covers bytes 12 to 27, and four zeros end it.
    return {
        {GAMEMSG_CANDIDATE, 324, candidate, 208, candidateBytes},
        {GAMEMSG_OPPONENT, 324, candidate, 212, Text("Mate")},
        {GAMEMSG_WORLDSETUP, 2032, [](GameMessagePayload& p) { P<WorldSetupPayload>(p).block[2023] = 0x5A; }, 2031, {0x5A}},
        {GAMEMSG_STARTGAME, 8, none, 0, Le32(3)},
        {GAMEMSG_PLAYERSETUP, 8, none, 0, Le32(4)},
        {GAMEMSG_OPPONENT_REQUEST, 324, candidate, 320, Le32(1)},
        {GAMEMSG_CANDIDATE_REQUEST, 324, candidate, 108, Text("Cand")},
        {GAMEMSG_READY_STATUS, 16, ready, 12, {1, 0, 0, 0}},
        {GAMEMSG_READY_STATUS_REQUEST, 16, ready, 8, Le32(1)},
        {GAMEMSG_LOBBY_USERINFO, 8, none, 0, Le32(9)},
        {GAMEMSG_LOBBY_AVAILABLEGAMES, 12 + 2 * 260, [](GameMessagePayload& p) { P<NameListPayload>(p).names = {"a", "Game2"}; }, 8,
         Le32(2)},
        {GAMEMSG_LOBBY_REQUESTGAMES, 8, none, 0, Le32(11)},
        {GAMEMSG_LOBBY_REQUESTUSERS, 8, none, 0, Le32(12)},
        {GAMEMSG_LOBBY_USERS, 12 + 260, [](GameMessagePayload& p) { P<NameListPayload>(p).names = {"Ann"}; }, 12, Text("Ann")},
        {GAMEMSG_LOBBY_GAMELIST, 16 + 3, [](GameMessagePayload& p) { P<DataBlockPayload>(p).data = {7, 8, 9}; }, 8,
         {3, 0, 0, 0, 0, 0, 0, 0, 7, 8, 9}},
        {GAMEMSG_TURN, 20, [](GameMessagePayload& p) { P<TurnPayload>(p).fraction = kHalf; P<TurnPayload>(p).week = 3; }, 16, kHalfBytes},
        {GAMEMSG_WEEK_REQUEST, 12, side, 8, Le32(1)},
        {GAMEMSG_ADDICON, 92, [](GameMessagePayload& p) { P<AddIconPayload>(p).icon.iconId = 0x11223344; }, 52, Le32(0x11223344)},
        {GAMEMSG_ICONMOVE, 132, move, 124, Le32(25)},
        {GAMEMSG_ICONMOVE_REQUEST, 132, move, 52, Le32(77)},
        {GAMEMSG_NEWAD, 136, ad, 132, Le32(42)},
        {GAMEMSG_NEWAD_REQUEST, 136, ad, 20, Text("Taxes")},
        {GAMEMSG_CAMPAIGN_REQUEST, 96, campaign, 44, Text("Economy")},
        {GAMEMSG_CAMPAIGN, 96, campaign, 40, kHalfBytes},
        {GAMEMSG_FUNDRAISE_REQUEST, 16, fund, 12, Le32(500)},
        {GAMEMSG_FUNDRAISE, 16, fund, 12, Le32(500)},
        {GAMEMSG_HQ_REQUEST, 24, hq, 16, Le32(7)},
        {GAMEMSG_HQ, 24, hq, 12, Le32(3)},
        {GAMEMSG_INTERVIEW_DATA, 368, data, 367, {0xEE}},
        {GAMEMSG_INTERVIEW_RESPONSE, 68, response, 16, Text("Yes")},
        {GAMEMSG_SUBMIT_INTERVIEW_RESPONSE, 68, response, 12, Le32(0xFFFFFFFF)},
        {GAMEMSG_INTERVIEW_SETUP, 116,
         [](GameMessagePayload& p) { P<InterviewSetupPayload>(p).secondText = "Second"; P<InterviewSetupPayload>(p).forumName = "F"; }, 66,
         Text("Second")},
        {GAMEMSG_INTERVIEW_ATTEND_REQUEST, 16, attend, 12, Le32(1)},
        {GAMEMSG_INTERVIEW_ATTEND, 16, attend, 8, Le32(2)},
        {GAMEMSG_DELETE_ICON_REQUEST, 12, iconId, 8, Le32(0x00ABCDEF)},
        {GAMEMSG_DELETE_ICON, 12, iconId, 8, Le32(0x00ABCDEF)},
        {GAMEMSG_INTERVIEW_TIMER, 8, none, 0, Le32(36)},
        {GAMEMSG_ELECTION_RESULTS, 108, [](GameMessagePayload& p) { P<ElectionResultsPayload>(p).winners[99] = 2; }, 107, {2}},
        {GAMEMSG_ACTIVIST_SETUP, 28, activist, 20, Le32(984932)},
        {GAMEMSG_ACTIVIST_ASSIGN, 28, activist, 16, Le32(15)},
        {GAMEMSG_ACTIVIST_DELETE, 28, activist, 24, {1, 1, 0, 0}},
        {GAMEMSG_ACTIVIST_HIRE, 8, none, 0, Le32(41)},
        {GAMEMSG_ACTIVIST_HIRE_REQUEST, 28, activist, 8, Le32(7)},
        {GAMEMSG_AD_DELETE, 136, adDelete, 132, Le32(9)},
        {GAMEMSG_AD_DELETE_REQUEST, 136, adDelete, 128, {0, 0, 0, 0, 9}},
        {GAMEMSG_HQ_DELETE, 24, hqDelete, 16, {0, 0, 0, 0, 123}},
        {GAMEMSG_HQ_DELETE_REQUEST, 24, hqDelete, 8, Le32(1)},
        {GAMEMSG_SI_ENDORSE, 64, endorse, 60, Le32(1)},
        {GAMEMSG_SI_ENDORSE_REQUEST, 64, endorse, 8, Text("Unions")},
        {GAMEMSG_BUILD_CAPITAL, 12, side, 8, Le32(1)},
        {GAMEMSG_BUILD_CAPITAL_REQUEST, 12, side, 8, Le32(1)},
        {GAMEMSG_CHAT_REQUEST, 512, chat, 12, Text("hi")},
        {GAMEMSG_CHAT, 512, chat, 8, Le32(1)},
        {GAMEMSG_GAMESYNCDATA, 32,
         [](GameMessagePayload& p) { P<GameSyncPayload>(p).stamina[1] = 60; P<GameSyncPayload>(p).funds[0] = 1000; }, 8,
         {16, 0, 0, 0, 0xE8, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60, 0, 0, 0, 0, 0, 0, 0}},
        {GAMEMSG_INTERVIEW_END, 16, end, 8, {0, 0, 0, 0, 1, 0, 0, 0}},
        {GAMEMSG_INTERVIEW_DATA_REQUEST, 368, data, 8, Le32(1)},
        {GAMEMSG_INTERVIEW_RESPONSE_REQUEST, 68, response, 16, Text("Yes")},
        {GAMEMSG_SUBMIT_INTERVIEW_RESPONSE_REQUEST, 68, response, 19, {0}},
        {GAMEMSG_INTERVIEW_END_REQUEST, 16, end, 12, Le32(1)},
        {GAMEMSG_ACTIVIST_DELETE_REQUEST, 28, activist, 25, {1}},
        {GAMEMSG_CUSTOMCANDIDATEDATA_REQUEST, 288, file, 268, {3, 0, 0, 0, 1, 0, 0, 0, 32, 1, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0}},
        {GAMEMSG_CUSTOMCANDIDATEDATA, 288, file, 8, Text("C:\\x\\Cand.bxc")},
        {GAMEMSG_CUSTOMPORTRAIT_REQUEST, 288, file, 276, Le32(288)},
        {GAMEMSG_CUSTOMPORTRAIT, 288, file, 280, {1, 2, 3}},
        {GAMEMSG_CUSTOMCONFIG_REQUEST, 288, file, 272, Le32(1)},
        {GAMEMSG_CUSTOMCONFIG, 288, file, 283, {0, 0, 0, 0, 0}},
        {GAMEMSG_WEEK_REQUEST_NOTIFICATION, 12, side, 8, Le32(1)},
        {GAMEMSG_PINGPONG, 16, ping, 12, Le32(0xDEADBEEF)},
        {GAMEMSG_PINGPONG_RESPONSE, 16, ping, 8, Le32(5)},
        {GAMEMSG_SELECT_CANDIDATE_REQUEST, 8, none, 0, Le32(69)},
        {GAMEMSG_SELECT_CANDIDATE, 8, none, 0, Le32(70)},
        {GAMEMSG_GAMESYNCISSUEDATA, 12 + 2, [](GameMessagePayload& p) { P<DataBlockPayload>(p).data = {0xAA, 0xBB}; }, 8,
         {2, 0, 0, 0, 0xAA, 0xBB}},
        {kGameMessagePlayerJoined, 8, none, 0, {0xF5, 0x05, 0, 0}},
    };
}

// Each row goes through make, set, write, byte checks, read and a second write, so writer and
// reader are held to the table's offsets and not merely to each other.
TEST(GameMessages, EveryIdentifierRoundTripsWithItsFieldsAtTheirOffsets)
{
    const auto cases = Cases();
    // The extra one is the player-joined row. A new identifier without a row stops the test here.
    ASSERT_EQ(cases.size(), static_cast<size_t>(kGameMessageCount) + 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        const LayoutCase& c = cases[i];
        SCOPED_TRACE(std::string("identifier ") + std::to_string(c.id) + " " + GetGameMessageName(c.id));
        if (c.id != kGameMessagePlayerJoined) {
            // Row 15 must hold identifier 15, for instance, so a row that is misplaced or entered
            // twice is caught.
            EXPECT_EQ(c.id, static_cast<int32_t>(i));
        }
        GameMessage message;
        // This must come before the setter runs: it gives the payload the type that the setter's
        // std::get asks for.
        ASSERT_TRUE(MakeGameMessage(c.id, message));
        // Four different non-zero bytes, so a token that is missing or in the wrong byte order
        // shows; it is expected as 0D 0C 0B 0A.
        message.completionToken = 0x0A0B0C0D;
        c.set(message.payload);
        const Bytes bytes = WriteGameMessage(message);
        // An ASSERT, since the ranges taken below would run past the end of a record that came out
        // too short.
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), Le32(static_cast<uint32_t>(c.id)));
        // For the player-joined record, bytes 4 to 7 are not compared with the token; its
        // identifier, size and round trip are still checked.
        if (c.id != kGameMessagePlayerJoined) {
            EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 8), Le32(0x0A0B0C0D));
        }
        // Guards the iterators on the next line against a wrong table row. The world set-up row
        // just fits: 2031 + 1 = 2032.
        ASSERT_LE(c.offset + c.expected.size(), bytes.size());
        EXPECT_EQ(Bytes(bytes.begin() + c.offset, bytes.begin() + c.offset + c.expected.size()), c.expected);
        // A variable record grows with its contents, so the default size can be compared for the
        // fixed ones alone.
        if (!IsVariableGameMessage(c.id)) {
            EXPECT_EQ(bytes.size(), GameMessageDefaultSize(c.id));
        }

        GameMessage back;
        std::string why;
        ASSERT_TRUE(ReadGameMessage(bytes.data(), bytes.size(), back, &why)) << why;
        EXPECT_TRUE(back == message);
        // Writing the read message again must give the same bytes, which also covers anything the
        // equality operator might not compare.
        EXPECT_EQ(WriteGameMessage(back), bytes);
    }
}

TEST(GameMessages, NamesAndSizes)
{
    EXPECT_STREQ(GetGameMessageName(GAMEMSG_CANDIDATE), "GAMEMSG_CANDIDATE");
    // 14 is a valid identifier, the lobby game list, yet its name is this text. Numbers outside
    // the table, such as 72 and -1, give an empty string instead.
    EXPECT_STREQ(GetGameMessageName(14), "Unknown Message");
    EXPECT_STREQ(GetGameMessageName(GAMEMSG_GAMESYNCISSUEDATA), "GAMEMSG_GAMESYNCISSUEDATA");
    EXPECT_STREQ(GetGameMessageName(72), "");
    EXPECT_STREQ(GetGameMessageName(kGameMessagePlayerJoined), "");
    EXPECT_STREQ(GetGameMessageName(-1), "");
    EXPECT_EQ(GameMessageDefaultSize(GAMEMSG_WORLDSETUP), 2032u);
    EXPECT_EQ(GameMessageDefaultSize(72), 0u);
    GameMessage message;
    EXPECT_FALSE(MakeGameMessage(72, message));
    // A payload that does not belong to the identifier is never written.
    message.identifier = GAMEMSG_TURN;
    // A turn record needs a TurnPayload; with another type in the variant the writer reports the
    // mismatch by returning no bytes.
    message.payload = SidePayload{};
    EXPECT_TRUE(WriteGameMessage(message).empty());
}

TEST(GameMessages, TextsAreBoundedAndAFullFieldCarriesNoTerminator)
{
    GameMessage message;
    MakeGameMessage(GAMEMSG_INTERVIEW_SETUP, message);
    // Fifty is the full width of both fields: the forum name fills bytes 16 to 65 and the second
    // text 66 to 115, which ends the 116-byte record.
    const std::string fifty(50, 'f');
    std::get<InterviewSetupPayload>(message.payload).forumName = fifty;
    // 58 characters for a field of 50; the last eight must be cut, not written past the record's
    // end.
    std::get<InterviewSetupPayload>(message.payload).secondText = fifty + "overflow";
    Bytes bytes = WriteGameMessage(message);
    ASSERT_EQ(bytes.size(), 116u);
    EXPECT_EQ(bytes[65], 'f');   // the forum name runs straight into the second text
    GameMessage back;
    ASSERT_TRUE(ReadGameMessage(bytes.data(), bytes.size(), back));
    EXPECT_EQ(std::get<InterviewSetupPayload>(back.payload).forumName, fifty);
    EXPECT_EQ(std::get<InterviewSetupPayload>(back.payload).secondText, fifty);

    // Speech issues and endorsement names keep room for their terminator: at most 49 characters.
    MakeGameMessage(GAMEMSG_CAMPAIGN_REQUEST, message);
    std::get<CampaignPayload>(message.payload).issue = std::string(60, 'i');
    bytes = WriteGameMessage(message);
    // The issue starts at 44, so its 49th and last kept character is at 92 and the terminator at
    // 93, although 60 characters were given.
    EXPECT_EQ(bytes[44 + 48], 'i');
    EXPECT_EQ(bytes[44 + 49], 0);
    MakeGameMessage(GAMEMSG_SI_ENDORSE_REQUEST, message);
    std::get<EndorsePayload>(message.payload).name = std::string(60, 'n');
    bytes = WriteGameMessage(message);
    EXPECT_EQ(bytes[8 + 49], 0);

    // A received text without any zero stops at its field's end.
    Bytes chat(512, 'x');
    // The identifier is four bytes wide, so the other three are cleared below; left as 'x' they
    // would make a different number. The token and the side keep their 'x' bytes, and the record
    // is still accepted.
    chat[0] = GAMEMSG_CHAT;
    chat[1] = chat[2] = chat[3] = 0;
    ASSERT_TRUE(ReadGameMessage(chat.data(), chat.size(), back));
    // The text field runs from 12 to the end of the record: 512 - 12 = 500 characters.
    EXPECT_EQ(std::get<ChatPayload>(back.payload).text.size(), 500u);
}

// Builds a default record and then cuts it or pads it with zeros to the given size, so a test can
// start from a well-formed record and spoil one thing. The identifier must be one that
// MakeGameMessage knows.
Bytes Record(int32_t id, size_t size)
{
    GameMessage message;
    MakeGameMessage(id, message);
    Bytes bytes = WriteGameMessage(message);
    bytes.resize(size, 0);
    return bytes;
}

// Overwrites four bytes in place and doesn't grow the record, so offset + 4 must lie within it.
void PutLe32(Bytes& bytes, size_t offset, uint32_t v)
{
    Bytes le = Le32(v);
    std::copy(le.begin(), le.end(), bytes.begin() + offset);
}

// The bad records are gathered first and then go through one loop, so each is held to the same
// three demands: refusal, a reason, and an untouched output.
TEST(GameMessages, TruncatedAndHostileRecordsAreRefused)
{
    struct Hostile {
        const char* what;
        Bytes bytes;
    };
    std::vector<Hostile> cases;
    // An empty vector's data() may be null, so this also covers a null pointer with length zero.
    cases.push_back({"empty", {}});
    cases.push_back({"shorter than the header", {0, 0, 0}});
    for (int32_t id = 0; id < kGameMessageCount; ++id) {
        const size_t size = GameMessageDefaultSize(id);
        // One byte short is the tightest cut: a turn record of 20 bytes goes in with 19. Bare
        // headers of 8 bytes are passed over.
        if (size > 8) cases.push_back({GetGameMessageName(id), Record(id, size - 1)});
    }
    Bytes unknown = Record(GAMEMSG_STARTGAME, 8);
    PutLe32(unknown, 0, 72);
    cases.push_back({"identifier 72", unknown});
    // Read as a signed number this is -1, which a check against the upper bound alone would let
    // through.
    PutLe32(unknown, 0, 0xFFFFFFFF);
    cases.push_back({"identifier -1", unknown});

    Bytes users = Record(GAMEMSG_LOBBY_USERS, 12 + 260);
    // There is room for one name, 12 + 260 = 272 bytes, while two would need 532.
    PutLe32(users, 8, 2);
    cases.push_back({"user count past the record", users});
    // In signed 32-bit arithmetic 12 + (-1) * 260 is -248, which would look as if it fitted the
    // record.
    PutLe32(users, 8, 0xFFFFFFFF);
    cases.push_back({"user count that would wrap", users});
    Bytes games = Record(GAMEMSG_LOBBY_GAMELIST, 20);
    // The data starts at 16, so a record of 20 bytes holds four bytes of it, one fewer than
    // claimed.
    PutLe32(games, 8, 5);
    cases.push_back({"game-list length past the record", games});
    Bytes issues = Record(GAMEMSG_GAMESYNCISSUEDATA, 12);
    // Added in 32 bits, 12 + 0xFFFFFFF8 wraps to 4, less than the 12 bytes present, so a plain sum
    // would pass.
    PutLe32(issues, 8, 0xFFFFFFF8);
    cases.push_back({"issue-data length that would wrap", issues});
    Bytes sync = Record(GAMEMSG_GAMESYNCDATA, 32);
    PutLe32(sync, 8, 1000);
    cases.push_back({"game-sync length other than 16", sync});

    GameMessage file;
    MakeGameMessage(GAMEMSG_CUSTOMPORTRAIT_REQUEST, file);
    // Ten content bytes make a record of 280 + 10 + 5 = 295 bytes, the length that the total sizes
    // below are measured against.
    std::get<FileTransferPayload>(file.payload).contents = Bytes(10, 1);
    Bytes transfer = WriteGameMessage(file);
    Bytes big = transfer;
    PutLe32(big, 276, 296 + 1);
    cases.push_back({"file total size past the record", big});
    PutLe32(big, 276, 0xFFFFFFFF);
    cases.push_back({"file total size that would wrap", big});
    // The smallest total is 280 + 5 = 285, for empty contents; with 284 a content length found by
    // subtraction would fall below zero.
    PutLe32(big, 276, 284);
    cases.push_back({"file total size below the header", big});
    // 290 bytes remain while the total size field still says 295.
    cases.push_back({"file without its closing zeros", Bytes(transfer.begin(), transfer.end() - 5)});

    // Numbers that are not finite, in every kind of record that carries floats.
    const struct {
        const char* what;
        int32_t id;
        size_t offset;
        // Given as a bit pattern so that the exact bytes reach the record. An exponent of all ones
        // means infinity when the fraction is zero and NaN otherwise, with either sign.
        uint32_t bits;
    } floats[] = {
        {"turn fraction NaN", GAMEMSG_TURN, 16, 0x7FC00000u},
        {"icon position infinite", GAMEMSG_ADDICON, 8, 0x7F800000u},
        {"icon colour NaN", GAMEMSG_ADDICON, 8 + 52, 0xFFC00001u},
        {"move target -infinity", GAMEMSG_ICONMOVE, 96, 0xFF800000u},
        {"speech effect NaN", GAMEMSG_CAMPAIGN, 24, 0x7FA00000u},
    };
    for (const auto& f : floats) {
        // The rest of the record is a well-formed default, so the float is the one thing wrong
        // with it.
        Bytes record = Record(f.id, GameMessageDefaultSize(f.id));
        PutLe32(record, f.offset, f.bits);
        cases.push_back({f.what, record});
    }

    for (const auto& c : cases) {
        GameMessage out;
        // A marker that no identifier uses; finding it afterwards shows that the reader didn't
        // store the identifier before it had finished checking.
        out.identifier = -7;
        std::string why;
        EXPECT_FALSE(ReadGameMessage(c.bytes.data(), c.bytes.size(), out, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(out.identifier, -7) << c.what;   // a refused record leaves the output alone
    }

    // Longer than the layout is accepted; the extra bytes mean nothing.
    Bytes longer = Record(GAMEMSG_DELETE_ICON, 40);
    // The layout takes 12 bytes, so 28 zeros trail this record.
    GameMessage out;
    EXPECT_TRUE(ReadGameMessage(longer.data(), longer.size(), out));
}

} // namespace
