// The activist base: the kind table, the shared operations, texts, the saved record and the
// factory of the 23 kinds.
#include "game/campaign/CPoliticalActivist.h"

#include <istream>
#include <ostream>

#include "game/campaign/ActionTexts.h"
#include "game/campaign/PoliticalActivistKinds.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/campaign/SaveGameStream.h"

namespace {

// Answers the questions common to the activist kinds by looking up the activist's kind number in
// one constant table of text keys, pictures and movement rules. Texts are found by adding suffixes
// to the row's key, then filled with names or numbers. The owner is kept as a side number and
// turned into a player through the world on each call, so the answers follow the world's present
// state. Saving puts the kind number ahead of the record, because loading must create the right
// class before that class can read its fields.
enum Move { kNo, kYes, kUntilDropped };

// The fixed properties of one kind; an activist's own changing state, such as whether it was
// dropped, is kept in the object.
struct KindRow {
    // Start of the kind's string table keys; DescText appends "Title", "Short" or "Desc".
    const char* key;
    const char* image;
    // kUntilDropped allows moving only while the activist's dropped flag is false; CanMove
    // combines the two.
    Move move;
    bool instant;
    bool needsDrop;
};

// The kind number is the index, so the rows must stay in the order of the kind enumeration; a row
// inserted or moved alone shifts the properties of the kinds after it. In these rows needsDrop is
// true exactly where the move is kUntilDropped. Picture names need not follow the key:
// "Intimidator" uses Event_PRMan.png.
constexpr KindRow kKinds[CPoliticalActivist::kKinds] = {
    {"ScandalMonger", "gfx/Event_Images/Event_ScandalMonger.png", kYes, false, false},
    {"HollywoodFriend", "gfx/Event_Images/Event_HollywoodFriend.png", kYes, false, false},
    {"RichDonor", "gfx/Event_Images/Event_RichDonor.png", kNo, true, false},
    {"Storyteller", "gfx/Event_Images/Event_Storyteller.png", kYes, false, false},
    {"TimeWaster", "gfx/Event_Images/Event_TimeWaster.png", kNo, true, false},
    {"Heckler", "gfx/Event_Images/Event_Heckler.png", kUntilDropped, false, true},
    {"Kook", "gfx/Event_Images/Event_Kook.png", kNo, false, false},
    {"MoneyMan", "gfx/Event_Images/Event_MoneyMan.png", kUntilDropped, false, true},
    {"MediaDarling", "gfx/Event_Images/Event_MediaDarling.png", kUntilDropped, true, true},
    {"JadedConsultant", "gfx/Event_Images/Event_JadedConsultant.png", kNo, false, false},
    {"Lawsuit", "gfx/Event_Images/Event_Lawsuit.png", kYes, true, false},
    {"Cheerleader", "gfx/Event_Images/Event_Cheerleader.png", kUntilDropped, false, true},
    {"Definer", "gfx/Event_Images/Event_Definer.png", kYes, false, false},
    {"MovieDirector", "gfx/Event_Images/Event_MovieDirector.png", kUntilDropped, false, true},
    {"Fixer", "gfx/Event_Images/Event_Fixer.png", kUntilDropped, false, true},
    {"Consultant", "gfx/Event_Images/Event_Consultant.png", kYes, false, false},
    {"SmearMerchant", "gfx/Event_Images/Event_SmearMerchant.png", kYes, false, false},
    {"SpinDoctor", "gfx/Event_Images/Event_SpinDoctor.png", kYes, false, false},
    {"WebMaster", "gfx/Event_Images/Event_WebMaster.png", kYes, false, false},
    {"Intimidator", "gfx/Event_Images/Event_PRMan.png", kYes, false, false},
    {"SpeechWriter", "gfx/Event_Images/Event_SpeechWriter.png", kNo, true, false},
    {"FashionConsultant", "gfx/Event_Images/Event_FashionConsultant.png", kNo, true, false},
    {"PRConsultant", "gfx/Event_Images/Event_PRConsultant.png", kNo, true, false},
};

// Null for a number outside the table, which the callers turn into a general answer instead of
// reading past the array.
const KindRow* Row(int32_t kind) { return (kind >= 0 && kind < CPoliticalActivist::kKinds) ? &kKinds[kind] : nullptr; }

// Null for a missing world or a side other than 0 and 1, so an unset owner can be passed in
// without a check.
classPlayer* SidePlayer(int32_t side)
{
    classWorld* w = GetWorld();
    return (w && (side == 0 || side == 1)) ? w->GetPlayer(side) : nullptr;
}

}  // namespace

const char* CPoliticalActivist::GetBaseKey(int32_t kind) { return Row(kind) ? Row(kind)->key : nullptr; }

bool CPoliticalActivist::Enable(bool) { return true; }

// Without a world the count is 0 and every state is refused. With 50 states 49 is accepted and 50
// refused; a negative number converted to unsigned is huge and fails as well. A refusal keeps the
// old state.
bool CPoliticalActivist::SetState(uint32_t state)
{
    classWorld* w = GetWorld();
    const int32_t count = w ? w->GetStateCount() : 0;
    if (state >= static_cast<uint32_t>(count)) return false;
    m_state = static_cast<int32_t>(state);
    return true;
}

// Sides are 0 and 1; a refused number keeps the old owner.
bool CPoliticalActivist::SetOwner(uint32_t player)
{
    if (player > 1) return false;
    m_owner = static_cast<int32_t>(player);
    return true;
}

bool CPoliticalActivist::SetId(int32_t id)
{
    m_id = id;
    return true;
}

// The number is not checked against the table. A kind without a row gets the general texts and
// counts as movable.
bool CPoliticalActivist::SetKind(int32_t kind)
{
    m_kind = kind;
    return true;
}

// A Heckler (kUntilDropped) can move until it is dropped, a Kook (kNo) cannot move at all, and a
// Consultant (kYes) can move even after a drop.
bool CPoliticalActivist::CanMove() const
{
    const KindRow* r = Row(m_kind);
    if (!r) return true;
    return r->move == kYes || (r->move == kUntilDropped && !m_dropped);
}

bool CPoliticalActivist::IsInstant() const { return Row(m_kind) ? Row(m_kind)->instant : false; }
bool CPoliticalActivist::NeedsDrop() const { return Row(m_kind) ? Row(m_kind)->needsDrop : false; }

classPlayer* CPoliticalActivist::OwnerPlayer() const { return SidePlayer(m_owner); }
// 1 - owner swaps the sides: 0 gives 1 and 1 gives 0.
classPlayer* CPoliticalActivist::OpponentPlayer() const { return (m_owner == 0 || m_owner == 1) ? SidePlayer(1 - m_owner) : nullptr; }

// In a multiplayer game the request is made only where the owner is the active player; in other
// games it is made whoever is active. Without a world or game nothing happens.
void CPoliticalActivist::RequestOwnRemoval() const
{
    classWorld* w = GetWorld();
    classGame* game = GetGame();
    if (!w || !game) return;
    if (static_cast<uint32_t>(m_owner) == w->GetActivePlayer() || !game->IsMultiplayer())
        game->RequestDeleteActivist(m_id, 0);
}

// Joins key and suffix, then the optional side ending: a Heckler with "Short" looks up
// "HecklerShort_G" or "HecklerShort_B" in "ActivistDesc". An unknown kind gives an empty text,
// which is why the public getters test the row first.
std::string CPoliticalActivist::DescText(const char* suffix, bool sideSuffix) const
{
    const char* base = GetBaseKey(m_kind);
    if (!base) return std::string();
    std::string key = std::string(base) + suffix;
    if (sideSuffix) key = AddSideSuffix(key);
    return GetActionText("ActivistDesc", key.c_str());
}

std::string CPoliticalActivist::GetTitle() const
{
    if (!Row(m_kind)) return "Political Activist";
    return DescText("Title", false);
}

// False means the short text has no number to insert, and the argument is left untouched.
bool CPoliticalActivist::GetShortTextNumber(int32_t&) const { return false; }

std::string CPoliticalActivist::GetShortText() const
{
    if (!Row(m_kind)) return "Political Activist";
    const std::string text = DescText("Short", true);
    int32_t number = 0;
    // Without a number only the text's tags are replaced; with one, the number is passed on as the
    // format argument.
    if (!GetShortTextNumber(number)) return ApplyActionTextTags(text);
    return FormatActionText(text, {number}, 99);
}

std::string CPoliticalActivist::GetDescription() const
{
    if (!Row(m_kind)) return "A Political Activist Helps with Something.";
    std::string name;
    // The name stays empty when the owner or its candidate is missing, and the description is
    // still built.
    if (classPlayer* owner = OwnerPlayer())
        if (classCandidate* c = owner->GetCandidate()) name = c->GetFullName();
    // The name is passed twice, to supply two arguments of the text.
    return FormatActionText(DescText("Desc", false), {name, name}, 499);
}

std::string CPoliticalActivist::GetEventImage() const { return Row(m_kind) ? Row(m_kind)->image : std::string(); }

std::string CPoliticalActivist::GetIconImage() const
{
    // The activist's map icon is the map display's; without it there is no icon image.
    return std::string();
}

// Compares the parties of the owner's and the active player's candidates, not their sides: the
// same party gives "_G", also when two opponents share it, and different parties give "_B". If
// either candidate is missing, the key is returned without an ending.
std::string CPoliticalActivist::AddSideSuffix(const std::string& key) const
{
    classWorld* w = GetWorld();
    classPlayer* owner = OwnerPlayer();
    classPlayer* active = w ? SidePlayer(static_cast<int32_t>(w->GetActivePlayer())) : nullptr;
    classCandidate* mine = owner ? owner->GetCandidate() : nullptr;
    classCandidate* theirs = active ? active->GetCandidate() : nullptr;
    if (!mine || !theirs) return key;
    return key + (mine->GetPoliticalParty() == theirs->GetPoliticalParty() ? "_G" : "_B");
}

// Load must read the same order and widths: four 32-bit numbers, then two bytes. A field of -1 is
// written as 4294967295 and becomes -1 again through the cast in Load.
bool CPoliticalActivist::Save(std::ostream& out) const
{
    SaveWriteUInt32(out, static_cast<uint32_t>(m_state));
    SaveWriteUInt32(out, static_cast<uint32_t>(m_owner));
    SaveWriteUInt32(out, static_cast<uint32_t>(m_id));
    SaveWriteUInt32(out, static_cast<uint32_t>(m_kind));
    SaveWriteUInt8(out, m_dropped ? 1 : 0);
    SaveWriteUInt8(out, m_travelling ? 1 : 0);
    return out.good();
}

// Fields are assigned before the stream is checked, so after a false result the object may be
// partly overwritten and should be discarded. Only the byte 1 counts as true for the flags.
bool CPoliticalActivist::Load(std::istream& in)
{
    m_state = static_cast<int32_t>(SaveReadUInt32(in));
    m_owner = static_cast<int32_t>(SaveReadUInt32(in));
    m_id = static_cast<int32_t>(SaveReadUInt32(in));
    m_kind = static_cast<int32_t>(SaveReadUInt32(in));
    m_dropped = (SaveReadUInt8(in) == 1);
    m_travelling = (SaveReadUInt8(in) == 1);
    return in.good();
}

// The caller owns the new object. An unknown number gives null, unlike CreateNewsItem, which falls
// back to a plain item. A new kind needs a case here as well as a table row.
CPoliticalActivist* CreatePoliticalActivist(uint32_t kind)
{
    switch (kind) {
    case CPoliticalActivist::kScandalMonger: return new CScandalMonger;
    case CPoliticalActivist::kHollywoodFriend: return new CHollywoodFriend;
    case CPoliticalActivist::kRichDonor: return new CRichDonor;
    case CPoliticalActivist::kStoryTeller: return new CStoryTeller;
    case CPoliticalActivist::kTimeWaster: return new CTimeWaster;
    case CPoliticalActivist::kHeckler: return new CHeckler;
    case CPoliticalActivist::kKook: return new CKook;
    case CPoliticalActivist::kMoneyMan: return new CMoneyMan;
    case CPoliticalActivist::kMediaDarling: return new CMediaDarling;
    case CPoliticalActivist::kJadedConsultant: return new CJadedConsultant;
    case CPoliticalActivist::kLawSuit: return new CLawSuit;
    case CPoliticalActivist::kCheerleader: return new CCheerleader;
    case CPoliticalActivist::kDefiner: return new CDefiner;
    case CPoliticalActivist::kMovieProducer: return new CMovieProducer;
    case CPoliticalActivist::kFixer: return new CFixer;
    case CPoliticalActivist::kConsultant: return new CConsultant;
    case CPoliticalActivist::kSmearMerchant: return new CSmearMerchant;
    case CPoliticalActivist::kSpinDoctor: return new CSpinDoctor;
    case CPoliticalActivist::kWebMaster: return new CWebMaster;
    case CPoliticalActivist::kIntimidator: return new CIntimidator;
    case CPoliticalActivist::kSpeechWriter: return new CSpeechWriter;
    case CPoliticalActivist::kFashionConsultant: return new CFashionConsultant;
    case CPoliticalActivist::kPRConsultant: return new CPRConsultant;
    default: return nullptr;
    }
}

bool SavePoliticalActivist(std::ostream& out, const CPoliticalActivist& activist)
{
    // The kind is written here for the factory and again inside the record; the loader needs both.
    SaveWriteUInt32(out, static_cast<uint32_t>(activist.GetKind()));
    return activist.Save(out);
}

CPoliticalActivist* LoadPoliticalActivist(std::istream& in)
{
    const uint32_t kind = SaveReadUInt32(in);
    // Checked before the number is used, since a failed read gives no usable kind.
    if (!in.good()) return nullptr;
    CPoliticalActivist* activist = CreatePoliticalActivist(kind);
    // An unknown kind stops here with its record still unread, so the stream is not positioned at
    // the next entry.
    if (!activist) return nullptr;
    // The partly read object is deleted here; on success ownership passes to the caller.
    if (!activist->Load(in)) {
        delete activist;
        return nullptr;
    }
    return activist;
}
