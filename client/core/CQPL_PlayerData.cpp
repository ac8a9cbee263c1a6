// The player record: lifetime, the property table and its update rules, copies, familiarity
// and notes.
#include "client/core/CQPL_PlayerData.h"

#include <map>
#include <new>

#include "client/core/RecordXml.h"
#include "client/core/TextUtils.h"
#include "engine/foundation/CPropertyBucket.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/IPropertyBucket.h"

namespace {

// The rules differ in which value means "not given" and leaves the field alone: empty for
// NonEmptyText, 0 for NonZero, -1 for Victory. AnyText, GameText, AnyNumber and Truth always
// overwrite. Refused never touches a field.
enum class Rule { NonEmptyText, AnyText, GameText, AnyNumber, NonZero, Victory, Truth, Refused };

using TextField = std::u16string CQPL_PlayerData::*;
using NumberField = int32_t CQPL_PlayerData::*;

// The rule decides which member pointer is followed, and nothing checks that pointer for null at
// that moment. A text rule therefore needs text set, a number rule needs number set, and only a
// Refused row may leave both null.
struct Property {
    const char16_t* name;
    PlayerPropertyId id;
    Rule rule;
    TextField text;       // for the text rules
    NumberField number;   // for the others
};

// The property name, the id and the member all come from one token. BX_NUM_PROP(Port, AnyNumber)
// gives the name u"Port", the id PlayerProp_Port and the member Port, so renaming a member also
// renames the property that callers look up.
#define BX_TEXT_PROP(field, rule) {u## #field, PlayerProp_##field, Rule::rule, &CQPL_PlayerData::field, nullptr}
#define BX_NUM_PROP(field, rule) {u## #field, PlayerProp_##field, Rule::rule, nullptr, &CQPL_PlayerData::field}

// One row per property; the update rules of the typed update, the loader and CopyFrom.
const Property kProperties[] = {
    BX_TEXT_PROP(PlayerName, NonEmptyText), BX_TEXT_PROP(IP, NonEmptyText), BX_NUM_PROP(Port, AnyNumber),
    BX_TEXT_PROP(LocalIP, NonEmptyText), BX_NUM_PROP(LocalPort, AnyNumber),
    BX_TEXT_PROP(VictoryConditionName, AnyText), BX_TEXT_PROP(PlayerData, GameText),
    BX_TEXT_PROP(GameVersion, NonEmptyText), BX_NUM_PROP(PlayerID, NonZero), BX_NUM_PROP(GameID, NonZero),
    BX_NUM_PROP(TitleID, NonZero), BX_NUM_PROP(TeamID, NonZero), BX_NUM_PROP(AllyID, NonZero),
    BX_NUM_PROP(ClanID, NonZero), BX_NUM_PROP(VictoryCondition, Victory), BX_NUM_PROP(VictoryStatusID, NonZero),
    BX_NUM_PROP(Score, AnyNumber), BX_NUM_PROP(TeamScore, AnyNumber), BX_NUM_PROP(TournamentPlayerID, NonZero),
    BX_NUM_PROP(TournamentID, NonZero), BX_NUM_PROP(EntityID, NonZero), BX_NUM_PROP(EarnedFavorPoints, AnyNumber),
    BX_NUM_PROP(SpentFavorPoints, AnyNumber), BX_NUM_PROP(CurrentFavorPoints, AnyNumber),
    BX_NUM_PROP(CompletedGames, AnyNumber), BX_NUM_PROP(Rank, AnyNumber), BX_NUM_PROP(GamesWon, AnyNumber),
    BX_NUM_PROP(GamesLost, AnyNumber), BX_NUM_PROP(MMGroup, AnyNumber), BX_NUM_PROP(MMStatus, AnyNumber),
    BX_NUM_PROP(FavorPointsEarnedInGame, AnyNumber), BX_NUM_PROP(EntityGoalPointsEarnedInGame, AnyNumber),
    BX_NUM_PROP(CurrentWinningStreak, AnyNumber), BX_NUM_PROP(CurrentLosingStreak, AnyNumber),
    BX_NUM_PROP(CurrentDropoutStreak, AnyNumber), BX_NUM_PROP(LargestWinningStreak, AnyNumber),
    BX_NUM_PROP(LargestLosingStreak, AnyNumber), BX_NUM_PROP(LargestDropoutStreak, AnyNumber),
    BX_NUM_PROP(TotalWins, AnyNumber), BX_NUM_PROP(TotalLosses, AnyNumber), BX_NUM_PROP(TotalDropouts, AnyNumber),
    BX_NUM_PROP(TotalPlaytime, AnyNumber), BX_NUM_PROP(Default, Truth), BX_NUM_PROP(IsConnected, Truth),
    BX_NUM_PROP(AIPlayer, Truth), {u"SpecialtyItemID", PlayerProp_SpecialtyItemID, Rule::Refused, nullptr, nullptr},
    {u"NumSpecialtyItems", PlayerProp_NumSpecialtyItems, Rule::Refused, nullptr, nullptr},
    BX_NUM_PROP(GamesStarted, NonZero), BX_NUM_PROP(GamesCompleted, NonZero), BX_NUM_PROP(ChampionID, NonZero),
    BX_NUM_PROP(MMGroupRank, AnyNumber), BX_NUM_PROP(ConnectionMode, AnyNumber),
    BX_NUM_PROP(DirectConnectEnabled, Truth),
};

#undef BX_TEXT_PROP
#undef BX_NUM_PROP

// Answers null for an id without a row, PlayerProp_None among them. ApplyRule relies on this to
// ignore such ids.
const Property* FindProperty(PlayerPropertyId id)
{
    for (const Property& p : kProperties)
        if (p.id == id) return &p;
    return nullptr;
}

// Built once on first use; a function-local static is initialised thread-safely.
const std::map<std::u16string, PlayerPropertyId, WStringLessNoCaseOrder>& NameMap()
{
    static const auto map = [] {
        std::map<std::u16string, PlayerPropertyId, WStringLessNoCaseOrder> m;
        // emplace keeps the first entry, so if the comparator treats two names as equal, the
        // earlier row of the table wins.
        for (const Property& p : kProperties) m.emplace(p.name, p.id);
        return m;
    }();
    return map;
}

} // namespace

CQPL_PlayerData::CQPL_PlayerData() = default;

CQPL_PlayerData::CQPL_PlayerData(int32_t playerID) { PlayerID = playerID; }

// The members are initialised first and the merge then runs over them, so a field that CopyFrom
// skips, such as a source TeamID of 0, keeps its initial value.
CQPL_PlayerData::CQPL_PlayerData(const CQPL_PlayerData& source) { CopyFrom(source, 1); }

// Because this goes through Reset, destroying a temporary copy also writes one trace line for each
// familiarity entry it holds.
CQPL_PlayerData::~CQPL_PlayerData() { Reset(); }

void CQPL_PlayerData::Reset()
{
    // The names are traced before the list is cleared, while they still exist.
    for (const PlayerFamiliarity& f : m_familiarity)
        TimeStampedDebugMessage(u"Destroying player familiarity data for: %s", f.PlayerName.c_str());
    m_familiarity.clear();
    m_notes.clear();
    ClearConnections();
    m_xmlSnapshot.clear();
    m_specialtyItemIDs.clear();
    m_specialtyItemIDs.shrink_to_fit();
    FreeAttachedData();
    AvatarFileName.clear();

    PlayerName.clear();
    IP.clear();
    LocalIP.clear();
    VictoryConditionName.clear();
    PlayerData.clear();
    GameVersion.clear();
    // Every number row of the table is zeroed here, PlayerID included, so a new number property
    // needs no line of its own. A new text property does need its own clear() above.
    for (const Property& p : kProperties)
        if (p.number) this->*p.number = 0;
    // These defaults are not 0 and must come after the loop, which would overwrite them. -1 is
    // also the value the Victory rule treats as not given.
    VictoryCondition = -1;
    Port = LocalPort = 6112;
    Default = 1;
    IsConnected = 1;
}

// Clears only these six values. Identity, address, team and Score stay, so the record still stands
// for the same player.
void CQPL_PlayerData::ResetGameFields()
{
    TeamScore = TournamentPlayerID = TournamentID = MMStatus = 0;
    FavorPointsEarnedInGame = EntityGoalPointsEarnedInGame = 0;
}

PlayerPropertyId CQPL_PlayerData::LookupPropertyId(const std::u16string& name)
{
    if (name.empty()) return PlayerProp_None;
    const auto& map = NameMap();
    const auto it = map.find(name);
    return it == map.end() ? PlayerProp_None : it->second;
}

// The pointer leads into the list's own storage, so use it before the list is changed or reset. ID
// 0 finds the first entry stored without an ID.
const PlayerFamiliarity* CQPL_PlayerData::FindFamiliarity(int32_t playerID) const
{
    for (const PlayerFamiliarity& f : m_familiarity)
        if (f.PlayerID == playerID) return &f;
    return nullptr;
}

// Converts the text according to the property's row and stores it. The same rules steer CopyFrom,
// so a change to one switch usually needs the matching change in the other.
void CQPL_PlayerData::ApplyRule(PlayerPropertyId id, const std::u16string& value)
{
    const Property* p = FindProperty(id);
    if (!p) return;
    switch (p->rule) {
    case Rule::NonEmptyText:
        // An empty value is ignored, so an update can replace the IP but not erase it.
        if (!value.empty()) this->*p->text = value;
        break;
    case Rule::AnyText:
        this->*p->text = value;
        break;
    case Rule::GameText:
        SetPlayerDataText(value);
        break;
    case Rule::AnyNumber:
        // 0 is stored here, so a Score can go back to 0, while a TeamID under NonZero cannot.
        this->*p->number = records::ParseLong(value);
        break;
    case Rule::NonZero:
        if (const int32_t n = records::ParseLong(value)) this->*p->number = n;
        break;
    case Rule::Victory:
        // 0 is a valid victory condition and is stored; only -1 leaves the old value in place.
        if (const int32_t n = records::ParseLong(value); n != -1) this->*p->number = n;
        break;
    case Rule::Truth:
        this->*p->number = records::ParseTruth(value);
        break;
    case Rule::Refused:
        break;
    }
}

int32_t CQPL_PlayerData::UpdatePropertyTyped(const std::u16string& name, const std::u16string& value)
{
    const PlayerPropertyId id = LookupPropertyId(name);
    // The look-up knows the two specialty item names, but one text value cannot set the list, so
    // they are answered with 0. The list is set through SetSpecialtyItemIDs.
    if (id == PlayerProp_None || id == PlayerProp_SpecialtyItemID || id == PlayerProp_NumSpecialtyItems) return 0;
    ApplyRule(id, value);
    // 1 means the name was accepted, not that the field changed: TeamID with "0" answers 1 and
    // keeps the old team.
    return 1;
}

void CQPL_PlayerData::SetSpecialtyItemIDList(const std::vector<int32_t>& ids)
{
    // An empty list means "nothing given" and keeps the stored IDs; Reset is what empties them.
    if (ids.empty()) return;
    SetSpecialtyItemIDs(ids.data(), static_cast<uint32_t>(ids.size()));
}

void CQPL_PlayerData::SetSpecialtyItemIDs(const int32_t* ids, uint32_t count)
{
    if (!ids || count == 0) return;
    // The old list goes before the new one is read, so ids must not point into this record's own
    // list.
    m_specialtyItemIDs.clear();
    m_specialtyItemIDs.shrink_to_fit();
    try {
        m_specialtyItemIDs.assign(ids, ids + count);
    } catch (const std::bad_alloc&) {
        TimeStampedDebugMessage("CQPL_PlayerData::SetSpecialtyItemIDList failed to allocate memory for array");
        // When memory runs out the list ends up empty, neither old nor half filled, and the
        // exception does not reach the caller.
        m_specialtyItemIDs.clear();
    }
}

void CQPL_PlayerData::AddOrUpdateFamiliarity(int32_t playerID, const char16_t* name, int32_t percentage)
{
    const std::u16string text = name ? name : u"";
    PlayerFamiliarity* match = nullptr;
    for (PlayerFamiliarity& f : m_familiarity) {
        // Two players may share a name: the name matches only where an id is missing.
        const bool sameId = playerID != 0 && f.PlayerID == playerID;
        // An entry stored as ID 0, "Ann" is matched by a call with ID 7, "Ann" and takes the ID 7
        // below. Stored as ID 9, "Ann", it is a different player and a new entry is added.
        const bool sameName = (playerID == 0 || f.PlayerID == 0) && f.PlayerName == text;
        if (sameId || sameName) {
            match = &f;
            break;
        }
    }
    if (!match) {
        // The limit stops new entries only; an entry that was matched is still updated in a full
        // list.
        if (m_familiarity.size() >= records::kMaxListEntries) {
            TimeStampedDebugMessage("Player familiarity list full (%zu entries), entry ignored", records::kMaxListEntries);
            return;
        }
        match = &m_familiarity.emplace_back();
    }
    match->PlayerID = playerID;
    match->PlayerName = text;
    match->FamiliarityPercentage = percentage;
}

void CQPL_PlayerData::AddOrUpdateNote(int32_t playerNoteID, int32_t playerID, const char16_t* text,
                                      const char16_t* submitDate, int32_t submitterAccountID, int32_t titleID)
{
    PlayerNote* match = nullptr;
    // A note with ID 5 is matched by that ID alone, and its PlayerID is then overwritten. Notes
    // with ID 0 are told apart by player, so each player has at most one of them.
    for (PlayerNote& n : m_notes) {
        // Several notes may be about one player: a note is known by its own id.
        if (n.PlayerNoteID == playerNoteID && (playerNoteID != 0 || n.PlayerID == playerID)) {
            match = &n;
            break;
        }
    }
    if (!match) {
        if (m_notes.size() >= records::kMaxListEntries) {
            TimeStampedDebugMessage("Player note list full (%zu entries), note ignored", records::kMaxListEntries);
            return;
        }
        match = &m_notes.emplace_back();
    }
    match->PlayerNoteID = playerNoteID;
    match->PlayerID = playerID;
    // A null text or date empties the stored one, unlike the property rules that skip empty
    // values.
    match->Text = text ? text : u"";
    match->SubmitDate = submitDate ? submitDate : u"";
    match->SubmitterAccountID = submitterAccountID;
    match->TitleID = titleID;
}

// This is a merge, not an assignment. With a source TeamID of 0 and Score of 0, a target holding 3
// and 50 ends with TeamID 3 and Score 0. Attached data and AvatarFileName are not carried over.
// For an exact copy, the target must start out reset.
void CQPL_PlayerData::CopyFrom(const CQPL_PlayerData& source, int32_t copyConnections)
{
    if (&source == this) return;
    for (const Property& p : kProperties) {
        switch (p.rule) {
        case Rule::NonEmptyText:
            if (!(source.*p.text).empty()) this->*p.text = source.*p.text;
            break;
        case Rule::AnyText:
        case Rule::GameText:
            this->*p.text = source.*p.text;
            break;
        case Rule::AnyNumber:
        case Rule::Truth:
            this->*p.number = source.*p.number;
            break;
        case Rule::NonZero:
            if (source.*p.number != 0) this->*p.number = source.*p.number;
            break;
        case Rule::Victory:
            if (source.*p.number != -1) this->*p.number = source.*p.number;
            break;
        case Rule::Refused:
            break;
        }
    }
    if (!source.m_specialtyItemIDs.empty()) SetSpecialtyItemIDList(source.m_specialtyItemIDs);
    // The lists are merged entry by entry, so entries that only the target holds survive, and the
    // size limits apply here too.
    for (const PlayerFamiliarity& f : source.m_familiarity)
        AddOrUpdateFamiliarity(f.PlayerID, f.PlayerName.c_str(), f.FamiliarityPercentage);
    for (const PlayerNote& n : source.m_notes)
        AddOrUpdateNote(n.PlayerNoteID, n.PlayerID, n.Text.c_str(), n.SubmitDate.c_str(), n.SubmitterAccountID,
                        n.TitleID);
    // With copyConnections 0 the target keeps its own connections; otherwise the source's set
    // takes their place.
    if (copyConnections) ReplaceConnections(source.m_connections);
    // Comes last so that the snapshot is taken from the merged values.
    RefreshXmlSnapshot();
}

void CQPL_PlayerData::CopyConnectionFieldsFrom(const CQPL_PlayerData& source)
{
    // Both records must be the same player, otherwise one player's address would land on another.
    if (&source == this || !source.HasIdentity() || source.PlayerID != PlayerID) return;
    if (!source.IP.empty()) IP = source.IP;
    if (!source.LocalIP.empty()) LocalIP = source.LocalIP;
    // The ports are taken even when 0, while the empty addresses above are skipped.
    Port = source.Port;
    LocalPort = source.LocalPort;
    ReplaceConnections(source.m_connections);
    RefreshXmlSnapshot();
}

// Writes the incoming value of each differing field into the bucket and leaves both records
// unchanged. With Port 6112 here and 6113 incoming, the bucket receives Port = 6113.
int32_t CQPL_PlayerData::CollectChangedFields(const CQPL_PlayerData& incoming, IPropertyBucket* bucket) const
{
    if (&incoming == this || !bucket || !incoming.HasIdentity() || incoming.PlayerID != PlayerID) return 0;
    auto text = [&](const char16_t* key, const std::u16string& mine, const std::u16string& theirs) {
        if (mine != theirs) bucket->SetString(key, theirs.c_str());
    };
    auto number = [&](const char16_t* key, int32_t mine, int32_t theirs) {
        if (mine != theirs) bucket->SetInt(key, theirs);
    };
    text(u"IP", IP, incoming.IP);
    text(u"LocalIP", LocalIP, incoming.LocalIP);
    number(u"Port", Port, incoming.Port);
    number(u"LocalPort", LocalPort, incoming.LocalPort);
    text(u"PlayerData", PlayerData, incoming.PlayerData);
    number(u"TeamID", TeamID, incoming.TeamID);
    number(u"AllyID", AllyID, incoming.AllyID);
    number(u"EntityID", EntityID, incoming.EntityID);
    number(u"ChampionID", ChampionID, incoming.ChampionID);
    text(u"PlayerConnectionData", m_connectionDataXml, incoming.m_connectionDataXml);
    // "Any entry" also counts entries the bucket held before the call.
    static const char16_t* const kKeys[] = {u"IP", u"LocalIP", u"Port", u"LocalPort", u"PlayerData", u"TeamID",
                                            u"AllyID", u"EntityID", u"ChampionID", u"PlayerConnectionData"};
    // The concrete bucket can report its count directly. Any other implementation is asked for the
    // ten keys one by one, so there only these keys count as entries.
    if (const auto* concrete = dynamic_cast<const CPropertyBucket*>(bucket)) return concrete->GetCount() > 0;
    for (const char16_t* key : kKeys)
        if (bucket->HasProperty(key)) return 1;
    return 0;
}

void CQPL_PlayerData::SetAttachedData(const void* bytes, uint32_t length)
{
    // The old bytes go first, so a null pointer or length 0 simply clears the data. For the same
    // reason, bytes must not point into the data already attached.
    FreeAttachedData();
    if (!bytes || length == 0) return;
    const auto* p = static_cast<const uint8_t*>(bytes);
    // The bytes are copied, so the caller keeps its buffer and may free it after the call.
    m_attachedData.assign(p, p + length);
}
