// Game-message identifiers, names and record layouts: a reader and a writer per layout.
#include "game/shell/GameMessages.h"

#include "game/shell/GameMessageBytes.h"

namespace {

// Turns a payload type into its position among the variant's alternatives at compile time, so that
// the layout table can store a plain number which later compares directly with payload.index().
// The primary template has no body: it works only through the specialization for std::variant.
template <typename T, typename Variant> struct IndexOf;
template <typename T, typename... Ts> struct IndexOf<T, std::variant<Ts...>> {
    // The fold walks the alternatives from the left, adding one for each type that differs from T
    // and stopping at the first match. For the third alternative two types differ, so the value is
    // 2. A T that is not in the variant yields the number of alternatives, an index that no
    // payload can have.
    static constexpr size_t value = [] {
        size_t index = 0;
        ((std::is_same_v<T, Ts> ? false : (++index, true)) && ...);
        return index;
    }();
};
template <typename T> constexpr size_t kKind = IndexOf<T, GameMessagePayload>::value;

// What is known of a record before its fields are read: the sizes bound it and kind selects the
// payload, and with it the Write and Read overloads that std::visit will call.
struct Layout {
    const char* name;
    // Counts the 8 header bytes (identifier and completion token) as well as the payload.
    uint32_t size;      // fixed size, or the smallest well-formed size of a variable record
    bool variable;
    size_t kind;        // index of the payload type in GameMessagePayload
};

// Stands in the one table row that has no GAMEMSG name of its own; that row is still a full layout
// and can be read and written.
const char* const kUnknown = "Unknown Message";

// The identifier is the index into this table, so rows must stay in identifier order: a row
// inserted or moved changes the meaning of all rows after it. A fixed size must equal the header
// plus what the payload's Write produces, or WriteGameMessage returns nothing. Row 15, the turn
// record, is 20 bytes: 8 of header and three 4-byte fields.
const Layout kLayouts[kGameMessageCount] = {
    {"GAMEMSG_CANDIDATE", 324, false, kKind<CandidateInfoPayload>},
    {"GAMEMSG_OPPONENT", 324, false, kKind<CandidateInfoPayload>},
    {"GAMEMSG_WORLDSETUP", 2032, false, kKind<WorldSetupPayload>},
    {"GAMEMSG_STARTGAME", 8, false, kKind<EmptyPayload>},
    {"GAMEMSG_PLAYERSETUP", 8, false, kKind<EmptyPayload>},
    {"GAMEMSG_OPPONENT_REQUEST", 324, false, kKind<CandidateInfoPayload>},
    {"GAMEMSG_CANDIDATE_REQUEST", 324, false, kKind<CandidateInfoPayload>},
    {"GAMEMSG_READY_STATUS", 16, false, kKind<ReadyStatusPayload>},
    {"GAMEMSG_READY_STATUS_REQUEST", 16, false, kKind<ReadyStatusPayload>},
    {"GAMEMSG_LOBBY_USERINFO", 8, false, kKind<EmptyPayload>},
    {"GAMEMSG_LOBBY_AVAILABLEGAMES", 12, true, kKind<NameListPayload>},
    {"GAMEMSG_LOBBY_REQUESTGAMES", 8, false, kKind<EmptyPayload>},
    {"GAMEMSG_LOBBY_REQUESTUSERS", 8, false, kKind<EmptyPayload>},
    {"GAMEMSG_LOBBY_USERS", 12, true, kKind<NameListPayload>},
    {kUnknown, 16, true, kKind<DataBlockPayload>},
    {"GAMEMSG_TURN", 20, false, kKind<TurnPayload>},
    {"GAMEMSG_WEEK_REQUEST", 12, false, kKind<SidePayload>},
    {"GAMEMSG_ADDICON", 92, false, kKind<AddIconPayload>},
    {"GAMEMSG_ICONMOVE", 132, false, kKind<IconMovePayload>},
    {"GAMEMSG_ICONMOVE_REQUEST", 132, false, kKind<IconMovePayload>},
    {"GAMEMSG_NEWAD", 136, false, kKind<NewAdPayload>},
    {"GAMEMSG_NEWAD_REQUEST", 136, false, kKind<NewAdPayload>},
    {"GAMEMSG_CAMPAIGN_REQUEST", 96, false, kKind<CampaignPayload>},
    {"GAMEMSG_CAMPAIGN", 96, false, kKind<CampaignPayload>},
    {"GAMEMSG_FUNDRAISE_REQUEST", 16, false, kKind<FundRaisePayload>},
    {"GAMEMSG_FUNDRAISE", 16, false, kKind<FundRaisePayload>},
    {"GAMEMSG_HQ_REQUEST", 24, false, kKind<HeadquartersPayload>},
    {"GAMEMSG_HQ", 24, false, kKind<HeadquartersPayload>},
    {"GAMEMSG_INTERVIEW_DATA", 368, false, kKind<InterviewDataPayload>},
    {"GAMEMSG_INTERVIEW_RESPONSE", 68, false, kKind<InterviewResponsePayload>},
    {"GAMEMSG_SUBMIT_INTERVIEW_RESPONSE", 68, false, kKind<InterviewResponsePayload>},
    {"GAMEMSG_INTERVIEW_SETUP", 116, false, kKind<InterviewSetupPayload>},
    {"GAMEMSG_INTERVIEW_ATTEND_REQUEST", 16, false, kKind<InterviewAttendPayload>},
    {"GAMEMSG_INTERVIEW_ATTEND", 16, false, kKind<InterviewAttendPayload>},
    {"GAMEMSG_DELETE_ICON_REQUEST", 12, false, kKind<IconIdPayload>},
    {"GAMEMSG_DELETE_ICON", 12, false, kKind<IconIdPayload>},
    {"GAMEMSG_INTERVIEW_TIMER", 8, false, kKind<EmptyPayload>},
    {"GAMEMSG_ELECTION_RESULTS", 108, false, kKind<ElectionResultsPayload>},
    {"GAMEMSG_ACTIVIST_SETUP", 28, false, kKind<ActivistPayload>},
    {"GAMEMSG_ACTIVIST_ASSIGN", 28, false, kKind<ActivistPayload>},
    {"GAMEMSG_ACTIVIST_DELETE", 28, false, kKind<ActivistPayload>},
    {"GAMEMSG_ACTIVIST_HIRE", 8, false, kKind<EmptyPayload>},
    {"GAMEMSG_ACTIVIST_HIRE_REQUEST", 28, false, kKind<ActivistPayload>},
    {"GAMEMSG_AD_DELETE", 136, false, kKind<AdDeletePayload>},
    {"GAMEMSG_AD_DELETE_REQUEST", 136, false, kKind<AdDeletePayload>},
    {"GAMEMSG_HQ_DELETE", 24, false, kKind<HeadquartersDeletePayload>},
    {"GAMEMSG_HQ_DELETE_REQUEST", 24, false, kKind<HeadquartersDeletePayload>},
    {"GAMEMSG_SI_ENDORSE", 64, false, kKind<EndorsePayload>},
    {"GAMEMSG_SI_ENDORSE_REQUEST", 64, false, kKind<EndorsePayload>},
    {"GAMEMSG_BUILD_CAPITAL", 12, false, kKind<SidePayload>},
    {"GAMEMSG_BUILD_CAPITAL_REQUEST", 12, false, kKind<SidePayload>},
    {"GAMEMSG_CHAT_REQUEST", 512, false, kKind<ChatPayload>},
    {"GAMEMSG_CHAT", 512, false, kKind<ChatPayload>},
    {"GAMEMSG_GAMESYNCDATA", 32, false, kKind<GameSyncPayload>},
    {"GAMEMSG_INTERVIEW_END", 16, false, kKind<InterviewEndPayload>},
    {"GAMEMSG_INTERVIEW_DATA_REQUEST", 368, false, kKind<InterviewDataPayload>},
    {"GAMEMSG_INTERVIEW_RESPONSE_REQUEST", 68, false, kKind<InterviewResponsePayload>},
    {"GAMEMSG_SUBMIT_INTERVIEW_RESPONSE_REQUEST", 68, false, kKind<InterviewResponsePayload>},
    {"GAMEMSG_INTERVIEW_END_REQUEST", 16, false, kKind<InterviewEndPayload>},
    {"GAMEMSG_ACTIVIST_DELETE_REQUEST", 28, false, kKind<ActivistPayload>},
    {"GAMEMSG_CUSTOMCANDIDATEDATA_REQUEST", 285, true, kKind<FileTransferPayload>},
    {"GAMEMSG_CUSTOMCANDIDATEDATA", 285, true, kKind<FileTransferPayload>},
    {"GAMEMSG_CUSTOMPORTRAIT_REQUEST", 285, true, kKind<FileTransferPayload>},
    {"GAMEMSG_CUSTOMPORTRAIT", 285, true, kKind<FileTransferPayload>},
    {"GAMEMSG_CUSTOMCONFIG_REQUEST", 285, true, kKind<FileTransferPayload>},
    {"GAMEMSG_CUSTOMCONFIG", 285, true, kKind<FileTransferPayload>},
    {"GAMEMSG_WEEK_REQUEST_NOTIFICATION", 12, false, kKind<SidePayload>},
    {"GAMEMSG_PINGPONG", 16, false, kKind<PingPayload>},
    {"GAMEMSG_PINGPONG_RESPONSE", 16, false, kKind<PingPayload>},
    {"GAMEMSG_SELECT_CANDIDATE_REQUEST", 8, false, kKind<EmptyPayload>},
    {"GAMEMSG_SELECT_CANDIDATE", 8, false, kKind<EmptyPayload>},
    {"GAMEMSG_GAMESYNCISSUEDATA", 12, true, kKind<DataBlockPayload>},
};

// This identifier is looked up apart from the table. The record is a bare header, and its empty
// name makes ReadGameMessage fall back to the word "record" in its reason text.
const Layout kPlayerJoinedLayout = {"", 8, false, kKind<EmptyPayload>};

// The single lookup behind sizing, making, writing and reading. The result points into constant
// tables, so it stays valid and nobody frees it; null means the identifier has no layout.
const Layout* FindLayout(int32_t identifier)
{
    // The identifier is signed and may come straight from received bytes, so both ends of the
    // range are tested before it is used as an index.
    if (identifier >= 0 && identifier < kGameMessageCount) return &kLayouts[identifier];
    if (identifier == kGameMessagePlayerJoined) return &kPlayerJoinedLayout;
    return nullptr;
}

// ---- The icon record ----

void WriteIcon(GameMessageWriter& w, const GameMessageIcon& icon)
{
    // The icon takes 84 bytes: 92 for the add-icon record less the 8-byte header. The move record
    // embeds the same block at its start, so a field added or reordered here changes both layouts
    // and has to be matched in ReadIcon.
    for (float v : icon.position) w.F32(v);
    for (float v : icon.facing) w.F32(v);
    w.F32(icon.scale);
    w.F32(icon.iconModeScale);
    w.F32(icon.rotation);
    w.I32(icon.stateIndex);
    w.I32(icon.iconType);
    w.I32(icon.iconId);
    // The flags travel as a signed field with the same bits; ReadIcon casts them back to unsigned.
    w.I32(static_cast<int32_t>(icon.flags));
    for (float v : icon.color) w.F32(v);
    w.I32(icon.objectKind);
    w.I32(icon.objectHandle);
    w.I32(icon.objectOption);
    w.I32(icon.ownerId);
}

// Takes the fields in exactly the order WriteIcon puts them. Nothing in the bytes marks a field,
// so a swapped pair of equal width would be read without any error.
void ReadIcon(GameMessageReader& r, GameMessageIcon& icon)
{
    for (float& v : icon.position) v = r.F32();
    for (float& v : icon.facing) v = r.F32();
    icon.scale = r.F32();
    icon.iconModeScale = r.F32();
    icon.rotation = r.F32();
    icon.stateIndex = r.I32();
    icon.iconType = r.I32();
    icon.iconId = r.I32();
    icon.flags = static_cast<uint32_t>(r.I32());
    for (float& v : icon.color) v = r.F32();
    icon.objectKind = r.I32();
    icon.objectHandle = r.I32();
    icon.objectOption = r.I32();
    icon.ownerId = r.I32();
}

// ---- Writers and readers, side by side. The reader gets the record's total size; the
// header is already consumed. A reader returns a reason text on refusal, else null. ----

void Write(GameMessageWriter&, const EmptyPayload&, int32_t) {}
// Header-only records have nothing to read, but the overload must exist: std::visit needs a
// callable for every alternative of the variant. The identifier is passed to each overload for the
// same uniform call, though only the data-block pair uses it.
const char* Read(GameMessageReader&, EmptyPayload&, int32_t) { return nullptr; }

void Write(GameMessageWriter& w, const CandidateInfoPayload& p, int32_t)
{
    // Three texts of 100 bytes and four 4-byte numbers make 316 bytes, 324 with the header.
    w.Text(p.firstText, 100);
    w.Text(p.internalName, 100);
    w.I32(p.homeState);
    w.Text(p.runningMateName, 100);
    w.I32(p.runningMateState);
    w.I32(p.setupValue);
    w.I32(p.party);
}
const char* Read(GameMessageReader& r, CandidateInfoPayload& p, int32_t)
{
    p.firstText = r.Text(100);
    p.internalName = r.Text(100);
    p.homeState = r.I32();
    p.runningMateName = r.Text(100);
    p.runningMateState = r.I32();
    p.setupValue = r.I32();
    p.party = r.I32();
    return nullptr;
}

void Write(GameMessageWriter& w, const WorldSetupPayload& p, int32_t)
{
    // A block of another size is a caller's fault: write exactly the layout's bytes.
    std::vector<uint8_t> block = p.block;
    // Pads a short block with zeros and cuts a long one. It works on a copy because the payload is
    // const. Without it the record would miss its fixed 2032 bytes and WriteGameMessage would
    // return nothing.
    block.resize(WorldSetupPayload::kBlockSize, 0);
    w.Bytes(block.data(), block.size());
}
const char* Read(GameMessageReader& r, WorldSetupPayload& p, int32_t)
{
    p.block = r.Bytes(WorldSetupPayload::kBlockSize);
    return nullptr;
}

void Write(GameMessageWriter& w, const ReadyStatusPayload& p, int32_t)
{
    w.I32(p.slot);
    w.U8(p.ready);
    // Fills the single ready byte up to a 4-byte slot: 8 of header, 4 of slot, 1 and 3 make 16.
    // The reader leaves these bytes unread because no field follows them.
    w.Zeros(3);
}
const char* Read(GameMessageReader& r, ReadyStatusPayload& p, int32_t)
{
    p.slot = r.I32();
    p.ready = r.U8();
    return nullptr;
}

void Write(GameMessageWriter& w, const NameListPayload& p, int32_t)
{
    // The count goes first because the record's length varies; the reader relies on it to know how
    // many entries follow.
    w.U32(static_cast<uint32_t>(p.names.size()));
    for (const auto& name : p.names) w.Text(name, NameListPayload::kEntrySize);
}
const char* Read(GameMessageReader& r, NameListPayload& p, int32_t)
{
    const uint32_t count = r.U32();
    // Tested before the loop, so a huge count cannot drive it. Dividing the remaining bytes avoids
    // the overflow that multiplying the count could cause. In the smallest record, 12 bytes,
    // nothing remains after the count: 0 passes as an empty list and 1 is refused.
    if (count > r.Remaining() / NameListPayload::kEntrySize) return "count larger than the record";
    p.names.clear();
    for (uint32_t i = 0; i < count; ++i) p.names.push_back(r.Text(NameListPayload::kEntrySize));
    return nullptr;
}

void Write(GameMessageWriter& w, const DataBlockPayload& p, int32_t identifier)
{
    w.U32(static_cast<uint32_t>(p.data.size()));
    // The game-list record has an extra 4-byte slot between length and data, which is why its
    // smallest size is 16 and that of the other data-block record is 12. The length field counts
    // only the data, not this slot.
    if (identifier == GAMEMSG_LOBBY_GAMELIST) w.Zeros(4);
    w.Bytes(p.data.data(), p.data.size());
}
const char* Read(GameMessageReader& r, DataBlockPayload& p, int32_t identifier)
{
    const uint32_t length = r.U32();
    // Must come before the length test, so that the slot's 4 bytes are not counted as data still
    // to be read.
    if (identifier == GAMEMSG_LOBBY_GAMELIST) r.Skip(4);
    // Checked before the bytes are taken, so the length given in the record is bounded by what
    // really arrived. A length of 0 passes and gives an empty block.
    if (length > r.Remaining()) return "length larger than the record";
    p.data = r.Bytes(length);
    return nullptr;
}

void Write(GameMessageWriter& w, const TurnPayload& p, int32_t)
{
    w.I32(p.week);
    w.I32(p.tick);
    w.F32(p.fraction);
}
const char* Read(GameMessageReader& r, TurnPayload& p, int32_t)
{
    p.week = r.I32();
    p.tick = r.I32();
    p.fraction = r.F32();
    return nullptr;
}

// One number after the header, 12 bytes in all. The week requests, their notification and the
// build-capital records share this payload and differ only by identifier.
void Write(GameMessageWriter& w, const SidePayload& p, int32_t) { w.I32(p.side); }
const char* Read(GameMessageReader& r, SidePayload& p, int32_t)
{
    p.side = r.I32();
    return nullptr;
}

void Write(GameMessageWriter& w, const AddIconPayload& p, int32_t) { WriteIcon(w, p.icon); }
const char* Read(GameMessageReader& r, AddIconPayload& p, int32_t)
{
    ReadIcon(r, p.icon);
    return nullptr;
}

void Write(GameMessageWriter& w, const IconMovePayload& p, int32_t)
{
    WriteIcon(w, p.icon);
    // The move's own ten 4-byte fields follow the 84-byte icon: 8 + 84 + 40 = 132.
    w.I32(p.targetState);
    for (float v : p.targetPosition) w.F32(v);
    w.I32(p.startTick);
    w.I32(p.arrivalTick);
    w.I32(p.moveOption);
    w.I32(p.travellingIconId);
    w.I32(p.staminaCost);
    w.I32(p.moneyCost);
}
const char* Read(GameMessageReader& r, IconMovePayload& p, int32_t)
{
    ReadIcon(r, p.icon);
    p.targetState = r.I32();
    for (float& v : p.targetPosition) v = r.F32();
    p.startTick = r.I32();
    p.arrivalTick = r.I32();
    p.moveOption = r.I32();
    p.travellingIconId = r.I32();
    p.staminaCost = r.I32();
    p.moneyCost = r.I32();
    return nullptr;
}

void Write(GameMessageWriter& w, const NewAdPayload& p, int32_t)
{
    w.I32(p.subjectSide);
    w.I32(p.ownerSide);
    w.I32(p.adType);
    w.Text(p.issue, 100);
    w.I32(p.positive);
    w.I32(p.state);
    w.I32(p.startTick);
    // The last field, at offset 132 of the record; AdDeletePayload keeps its ad id at the same
    // offset.
    w.I32(p.adId);
}
const char* Read(GameMessageReader& r, NewAdPayload& p, int32_t)
{
    p.subjectSide = r.I32();
    p.ownerSide = r.I32();
    p.adType = r.I32();
    p.issue = r.Text(100);
    p.positive = r.I32();
    p.state = r.I32();
    p.startTick = r.I32();
    p.adId = r.I32();
    return nullptr;
}

void Write(GameMessageWriter& w, const CampaignPayload& p, int32_t)
{
    w.I32(p.speakingSide);
    w.I32(p.targetSide);
    w.I32(p.state);
    w.I32(p.forIssue);
    for (float v : p.effects) w.F32(v);
    w.Text(p.issue, 50, CampaignPayload::kIssueChars);
    // Rounds the 50-byte text up to a multiple of four: 8 of header, 16 for four numbers, 20 for
    // the effects, 50 and 2 make 96. Read can stop after the text, as only this filling follows.
    w.Zeros(2);
}
const char* Read(GameMessageReader& r, CampaignPayload& p, int32_t)
{
    p.speakingSide = r.I32();
    p.targetSide = r.I32();
    p.state = r.I32();
    p.forIssue = r.I32();
    for (float& v : p.effects) v = r.F32();
    p.issue = r.Text(50);
    return nullptr;
}

void Write(GameMessageWriter& w, const FundRaisePayload& p, int32_t)
{
    w.I32(p.side);
    w.I32(p.amount);
}
const char* Read(GameMessageReader& r, FundRaisePayload& p, int32_t)
{
    p.side = r.I32();
    p.amount = r.I32();
    return nullptr;
}

void Write(GameMessageWriter& w, const HeadquartersPayload& p, int32_t)
{
    w.I32(p.side);
    w.I32(p.state);
    w.I32(p.structureType);
    // Keeps the record at 24 bytes. The delete form has the same size and holds its icon id in
    // this fourth slot; here the slot carries nothing and Read does not look at it.
    w.I32(0);
}
const char* Read(GameMessageReader& r, HeadquartersPayload& p, int32_t)
{
    p.side = r.I32();
    p.state = r.I32();
    p.structureType = r.I32();
    return nullptr;
}

void Write(GameMessageWriter& w, const InterviewDataPayload& p, int32_t)
{
    w.I32(p.side);
    std::vector<uint8_t> data = p.data;
    // As with the world set-up block, a copy is brought to the exact size so that the record
    // always comes to 368 bytes: 8 of header, 4 of side and 356 of data.
    data.resize(InterviewDataPayload::kDataSize, 0);
    w.Bytes(data.data(), data.size());
}
const char* Read(GameMessageReader& r, InterviewDataPayload& p, int32_t)
{
    p.side = r.I32();
    p.data = r.Bytes(InterviewDataPayload::kDataSize);
    return nullptr;
}

void Write(GameMessageWriter& w, const InterviewResponsePayload& p, int32_t)
{
    w.I32(p.side);
    w.I32(p.value);
    w.Text(p.response, 50);
    // Brings the 50-byte text to 52, and the record to 68 bytes.
    w.Zeros(2);
}
const char* Read(GameMessageReader& r, InterviewResponsePayload& p, int32_t)
{
    p.side = r.I32();
    p.value = r.I32();
    p.response = r.Text(50);
    return nullptr;
}

void Write(GameMessageWriter& w, const InterviewSetupPayload& p, int32_t)
{
    w.I32(p.state);
    w.I32(p.side);
    // The two texts follow each other with no filling, since together they already make 100 bytes:
    // 8 + 8 + 100 = 116.
    w.Text(p.forumName, 50);
    w.Text(p.secondText, 50);
}
const char* Read(GameMessageReader& r, InterviewSetupPayload& p, int32_t)
{
    p.state = r.I32();
    p.side = r.I32();
    p.forumName = r.Text(50);
    p.secondText = r.Text(50);
    return nullptr;
}

void Write(GameMessageWriter& w, const InterviewAttendPayload& p, int32_t)
{
    w.I32(p.forumSlot);
    w.I32(p.side);
}
const char* Read(GameMessageReader& r, InterviewAttendPayload& p, int32_t)
{
    p.forumSlot = r.I32();
    p.side = r.I32();
    return nullptr;
}

void Write(GameMessageWriter& w, const IconIdPayload& p, int32_t) { w.I32(p.iconId); }
const char* Read(GameMessageReader& r, IconIdPayload& p, int32_t)
{
    p.iconId = r.I32();
    return nullptr;
}

// The winners are written as one raw run of 100 bytes, which with the header gives 108.
void Write(GameMessageWriter& w, const ElectionResultsPayload& p, int32_t) { w.Bytes(p.winners.data(), p.winners.size()); }
const char* Read(GameMessageReader& r, ElectionResultsPayload& p, int32_t)
{
    // Fills the payload's own array in place rather than returning a new vector, so the number of
    // bytes taken is fixed by the array and not by the record.
    r.Bytes(p.winners.data(), p.winners.size());
    return nullptr;
}

void Write(GameMessageWriter& w, const ActivistPayload& p, int32_t)
{
    w.I32(p.state);
    w.I32(p.side);
    w.I32(p.type);
    w.I32(p.activistId);
    w.U8(p.hired);
    w.U8(p.report);
    // The two flag bytes and these two zeros form one 4-byte slot, which completes the 28 bytes.
    w.Zeros(2);
}
const char* Read(GameMessageReader& r, ActivistPayload& p, int32_t)
{
    p.state = r.I32();
    p.side = r.I32();
    p.type = r.I32();
    p.activistId = r.I32();
    p.hired = r.U8();
    p.report = r.U8();
    return nullptr;
}

void Write(GameMessageWriter& w, const AdDeletePayload& p, int32_t)
{
    // The deletion has the size of the new-ad record, and 124 is the length of everything that
    // record puts between header and ad id: three numbers, a 100-byte text and three more numbers.
    // Only the id carries a value here.
    w.Zeros(124);
    w.I32(p.adId);
}
const char* Read(GameMessageReader& r, AdDeletePayload& p, int32_t)
{
    r.Skip(124);
    p.adId = r.I32();
    return nullptr;
}

void Write(GameMessageWriter& w, const HeadquartersDeletePayload& p, int32_t)
{
    w.I32(p.side);
    w.I32(p.state);
    // This slot is where HeadquartersPayload has its structure type; the deletion sends zero there
    // and Read skips it to reach the icon id.
    w.I32(0);
    w.I32(p.iconId);
}
const char* Read(GameMessageReader& r, HeadquartersDeletePayload& p, int32_t)
{
    p.side = r.I32();
    p.state = r.I32();
    r.Skip(4);
    p.iconId = r.I32();
    return nullptr;
}

void Write(GameMessageWriter& w, const EndorsePayload& p, int32_t)
{
    w.Text(p.name, 50, EndorsePayload::kNameChars);
    // Unlike the filling at the end of other records, these two bytes have a field behind them, so
    // Read has to skip them: without that the side would be read two bytes early.
    w.Zeros(2);
    w.I32(p.side);
}
const char* Read(GameMessageReader& r, EndorsePayload& p, int32_t)
{
    p.name = r.Text(50);
    r.Skip(2);
    p.side = r.I32();
    return nullptr;
}

void Write(GameMessageWriter& w, const ChatPayload& p, int32_t)
{
    w.I32(p.side);
    // The text fills the rest of the record: 512 less 8 of header and 4 of side leaves 500 bytes.
    w.Text(p.text, ChatPayload::kTextSize);
}
const char* Read(GameMessageReader& r, ChatPayload& p, int32_t)
{
    p.side = r.I32();
    p.text = r.Text(ChatPayload::kTextSize);
    return nullptr;
}

void Write(GameMessageWriter& w, const GameSyncPayload& p, int32_t)
{
    // The length covers just the four numbers below, 4 x 4 = 16 bytes. It counts neither itself
    // nor the closing zero, which bring the record to 8 + 4 + 16 + 4 = 32.
    w.U32(GameSyncPayload::kDataSize);
    for (int side = 0; side < 2; ++side) {
        w.I32(p.funds[side]);
        w.I32(p.stamina[side]);
    }
    w.I32(0);
}
const char* Read(GameMessageReader& r, GameSyncPayload& p, int32_t)
{
    // The length is a constant of the layout, so another value means the bytes are not laid out as
    // expected, and the record is refused before any number is taken.
    if (r.U32() != GameSyncPayload::kDataSize) return "game-sync length is not 16";
    for (int side = 0; side < 2; ++side) {
        p.funds[side] = r.I32();
        p.stamina[side] = r.I32();
    }
    return nullptr;
}

void Write(GameMessageWriter& w, const InterviewEndPayload& p, int32_t)
{
    // The first slot is sent as zero and skipped on reading, which leaves the side in the second
    // slot, the same place as in the interview-attend record.
    w.I32(0);
    w.I32(p.side);
}
const char* Read(GameMessageReader& r, InterviewEndPayload& p, int32_t)
{
    r.Skip(4);
    p.side = r.I32();
    return nullptr;
}

void Write(GameMessageWriter& w, const FileTransferPayload& p, int32_t)
{
    w.Text(p.path, FileTransferPayload::kPathSize);
    w.I32(p.kind);
    w.I32(p.sendingPlayer);
    // The total sent is larger than the contents by kOverhead. Read subtracts the same constant,
    // so changing it on one side alone would shift the end of the contents.
    w.U32(static_cast<uint32_t>(p.contents.size() + FileTransferPayload::kOverhead));
    w.Bytes(p.contents.data(), p.contents.size());
    w.Zeros(5);
}
const char* Read(GameMessageReader& r, FileTransferPayload& p, int32_t)
{
    p.path = r.Text(FileTransferPayload::kPathSize);
    p.kind = r.I32();
    p.sendingPlayer = r.I32();
    const uint32_t total = r.U32();
    // Must precede the subtraction below: with unsigned numbers a smaller total would wrap round
    // to an enormous contents size.
    if (total < FileTransferPayload::kOverhead) return "file-transfer total size too small";
    // The header is read; what remains must hold the contents and the 5 closing zeros.
    const size_t contents = total - FileTransferPayload::kOverhead;
    // The first half guards the subtraction in the second, which would otherwise wrap. With 15
    // bytes remaining, contents of 10 leave the 5 closing zeros and pass, while 11 would leave 4
    // and are refused. The closing bytes are only counted; their values are not examined.
    if (contents > r.Remaining() || r.Remaining() - contents < 5) return "file-transfer total size larger than the record";
    p.contents = r.Bytes(contents);
    return nullptr;
}

void Write(GameMessageWriter& w, const PingPayload& p, int32_t)
{
    // Both numbers are written unsigned, so the full 32-bit range passes through unchanged.
    w.U32(p.pingTick);
    w.U32(p.value);
}
const char* Read(GameMessageReader& r, PingPayload& p, int32_t)
{
    p.pingTick = r.U32();
    p.value = r.U32();
    return nullptr;
}

// Turns a kind known only at run time into a compile-time alternative by trying I = 0, 1, 2 and so
// on until it matches. The chosen payload is newly constructed, so whatever the variant held
// before is destroyed. A kind beyond the last alternative leaves the payload as it was.
template <size_t I = 0>
void Emplace(GameMessagePayload& payload, size_t kind)
{
    // Ends the recursion at compile time: an ordinary if would still instantiate emplace for an
    // index past the last alternative, which does not compile.
    if constexpr (I < std::variant_size_v<GameMessagePayload>) {
        if (kind == I) payload.emplace<I>();
        else Emplace<I + 1>(payload, kind);
    }
}

} // namespace

// Indexes the table directly instead of going through FindLayout, and answers an empty text, never
// null, for identifiers outside it, so the result can be printed without a test.
const char* GetGameMessageName(int32_t identifier)
{
    if (identifier < 0 || identifier >= kGameMessageCount) return "";
    return kLayouts[identifier].name;
}

// For a variable record this is the smallest size, not the size of a given record. An unknown
// identifier gives 0, which lets PostCopy take the larger of this and the sender's size: an 8-byte
// send of a delete-icon record is allocated with 12 bytes, and an unknown identifier keeps the
// sender's own size.
size_t GameMessageDefaultSize(int32_t identifier)
{
    const Layout* layout = FindLayout(identifier);
    return layout ? layout->size : 0;
}

// False covers both fixed records and unknown identifiers, so it does not by itself show that a
// layout exists.
bool IsVariableGameMessage(int32_t identifier)
{
    const Layout* layout = FindLayout(identifier);
    return layout && layout->variable;
}

// Prepares a record whose payload type fits its identifier, the match that WriteGameMessage
// insists on. For an unknown identifier it returns false and leaves out untouched.
bool MakeGameMessage(int32_t identifier, GameMessage& out)
{
    const Layout* layout = FindLayout(identifier);
    if (!layout) return false;
    out.identifier = identifier;
    out.completionToken = 0;
    Emplace(out.payload, layout->kind);
    return true;
}

// Gives the record's bytes, or an empty vector when it cannot be written. A valid record has at
// least its header, so empty is an unambiguous refusal that callers must test for.
std::vector<uint8_t> WriteGameMessage(const GameMessage& message)
{
    const Layout* layout = FindLayout(message.identifier);
    // The identifier and the payload can be set independently, so they are compared here;
    // otherwise the fields of one layout would go out under the identifier of another.
    if (!layout || layout->kind != message.payload.index()) return {};
    std::vector<uint8_t> bytes;
    bytes.reserve(layout->size);
    GameMessageWriter w(bytes);
    w.I32(message.identifier);
    w.U32(message.completionToken);
    // The variant's current alternative picks the Write overload. The identifier goes along
    // because the two data-block records share a payload type but not a layout.
    std::visit([&](const auto& payload) { Write(w, payload, message.identifier); }, message.payload);
    if (!layout->variable && bytes.size() != layout->size) return {};   // a layout fault: never send it
    return bytes;
}

// Parses in stages, each relying on the one before: header, layout lookup, smallest size, fields,
// then the reader's own state. It may be called with why null. Whether the sender may send the
// record is a separate question, answered by CheckPeerGameMessage.
bool ReadGameMessage(const uint8_t* data, size_t size, GameMessage& out, std::string* why)
{
    auto refuse = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    // Comes before the reader is used, so that the identifier and the token can be taken without
    // further tests.
    if (!data || size < kGameMessageHeaderSize) return refuse("record shorter than its header");
    GameMessageReader r(data, size);
    const int32_t identifier = r.I32();
    const uint32_t token = r.U32();
    const Layout* layout = FindLayout(identifier);
    if (!layout) return refuse("unknown identifier " + std::to_string(identifier));
    // For fixed layouts this guarantees the bytes of every field; for variable ones only the part
    // before the counted data, whose length the Read overload checks itself. A longer record is
    // not refused here.
    if (size < layout->size) {
        return refuse(std::string(layout->name[0] ? layout->name : "record") + " shorter than " +
                      std::to_string(layout->size) + " bytes");
    }
    // Built in a local and moved to out only at the end, so a refusal at any stage leaves the
    // caller's message as it was.
    GameMessage message;
    message.identifier = identifier;
    message.completionToken = token;
    // The alternative has to be in place before std::visit, because it decides which Read overload
    // runs.
    Emplace(message.payload, layout->kind);
    const char* problem = std::visit([&](auto& payload) { return Read(r, payload, identifier); }, message.payload);
    if (problem) return refuse(problem);
    // Asked once after all fields are read, which is why the single Read overloads do not test
    // their floating-point values.
    if (r.NotFinite()) return refuse("a number that is not finite");
    // The overloads take their fields without looking at the reader's state, so this is where
    // running past the end of the record turns into a refusal. It must stay ahead of the move into
    // out.
    if (!r.Ok()) return refuse("record shorter than its fields");
    out = std::move(message);
    return true;
}
