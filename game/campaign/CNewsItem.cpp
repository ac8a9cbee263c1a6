// News items: their fields, their saved records and the ad item's fill from the world's ad.
#include "game/campaign/CNewsItem.h"

#include <istream>
#include <ostream>

#include "engine/foundation/StreamFunctions.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/foundation/TextFormatter.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CState.h"
#include "game/screens/TextTags.h"
#include "game/shell/GameStrings.h"

namespace {

// Builds, fills and stores the entries of the campaign's news. SaveNewsItem writes a type number
// and then the item's own record; LoadNewsItem reads the number back, has CreateNewsItem make the
// matching class and lets that class read the rest. Every derived record starts with the base
// record, and records carry no field names, so the Save and Load of a class must handle the same
// fields in the same order.
bool WriteI32(std::ostream& out, int32_t v) { return WriteStreamUInt32(out, &v); }
bool ReadI32(std::istream& in, int32_t& v) { return ReadStreamUInt32(in, &v); }

// Passes the float's address, not a converted value, so its 32 bits are stored as they are and
// fractions survive.
bool WriteFloat(std::ostream& out, float f) { return WriteStreamUInt32(out, &f); }
bool ReadFloat(std::istream& in, float& f) { return ReadStreamUInt32(in, &f); }

bool WriteTriple(std::ostream& out, const PartyTriple& t)
{
    return WriteFloat(out, t[0]) && WriteFloat(out, t[1]) && WriteFloat(out, t[2]);
}
bool ReadTriple(std::istream& in, PartyTriple& t)
{
    return ReadFloat(in, t[0]) && ReadFloat(in, t[1]) && ReadFloat(in, t[2]);
}

// The fallback text covers a missing string table manager, so callers can use the result without a
// check.
std::string TableText(const char* table, const char* key)
{
    StringTableManager* strings = GetStringTables();
    return strings ? strings->GetString(table, key) : "String Not Found";
}

}  // namespace

// World and game are tested separately: without a world the week is 0, without a game the tick is
// 0.
void CNewsItem::StampNow()
{
    classWorld* world = GetWorld();
    classGame* game = GetGame();
    SetTime(world ? static_cast<int32_t>(world->GetCurrentWeek()) : 0, game ? game->GetGameState() : 0);
}

// Returns the result of the last write only. An output stream that has failed stays failed until
// it is cleared, so that result also reflects earlier failures.
bool CNewsItem::Save(std::ostream& out) const
{
    WriteStreamString(out, m_iconImage);
    WriteStreamString(out, m_picture);
    WriteStreamString(out, m_caption);
    WriteStreamString(out, m_nameLine);
    WriteStreamString(out, m_story);
    WriteStreamString(out, m_headline);
    WriteI32(out, m_week);
    WriteI32(out, m_tick);
    WriteI32(out, m_state);
    WriteI32(out, m_player);
    return WriteI32(out, m_extra);
}

// The && chain runs left to right, which keeps the order of Save, and stops at the first failure;
// fields after that point keep their earlier values.
bool CNewsItem::Load(std::istream& in)
{
    return ReadStreamString(in, m_iconImage) && ReadStreamString(in, m_picture) && ReadStreamString(in, m_caption) &&
           ReadStreamString(in, m_nameLine) && ReadStreamString(in, m_story) && ReadStreamString(in, m_headline) &&
           ReadI32(in, m_week) && ReadI32(in, m_tick) && ReadI32(in, m_state) && ReadI32(in, m_player) &&
           ReadI32(in, m_extra);
}

bool CAdNewsItem::Save(std::ostream& out) const
{
    CNewsItem::Save(out);
    WriteStreamString(out, m_adText);
    WriteStreamString(out, m_stance1);
    WriteStreamString(out, m_stance2);
    WriteStreamString(out, m_issueName);
    WriteI32(out, m_targetPlayer);
    return WriteI32(out, m_adType);
}

bool CAdNewsItem::Load(std::istream& in)
{
    return CNewsItem::Load(in) && ReadStreamString(in, m_adText) && ReadStreamString(in, m_stance1) &&
           ReadStreamString(in, m_stance2) && ReadStreamString(in, m_issueName) && ReadI32(in, m_targetPlayer) &&
           ReadI32(in, m_adType);
}

// Returns before changing any field when the ad is not found. It does not stamp the time, so the
// caller must do that separately.
bool CAdNewsItem::FillFromAd(int32_t adId)
{
    classWorld* world = GetWorld();
    classAd* ad = world ? world->FindAd(adId) : nullptr;
    if (!ad) return false;
    CState* state = world->GetState(ad->GetState());
    const char* shortName = state ? state->GetShortName() : nullptr;   // null for a state without info
    m_caption = std::string(shortName ? shortName : "") + ", Advertisement";
    std::string picture;
    ad->GetImagePath(picture);
    m_picture = picture;
    std::string first, second;
    classAd::GetHeadline(ad->GetIssue(), ad->GetOwnerSide(), ad->GetKind(), first, second);
    // The space is added only with a second part: "A" and "B" give "A B", while "A" alone gets no
    // trailing space.
    m_adText = first + (second.empty() ? "" : " " + second);
    m_stance1 = first;
    m_stance2 = second;
    m_state = ad->GetState();
    m_player = ad->GetOwnerSide();
    m_targetPlayer = ad->GetSubjectSide();
    m_issueName = ad->GetIssue();
    m_adType = ad->GetType();
    // An unlisted type clears the headline, so a refilled item does not keep the one of its
    // previous ad.
    switch (m_adType) {
    case 0: m_headline = TableText("CreateAdWnd", "Newspaper"); break;
    case 1: m_headline = TableText("CreateAdWnd", "Radio"); break;
    case 2: m_headline = TableText("CreateAdWnd", "Television"); break;
    default: m_headline.clear(); break;
    }
    // With the label "Age" and 3 weeks the story becomes "Age 3". An ad with 0 weeks leaves the
    // story as it was.
    if (ad->GetWeeksRunning() != 0) {
        std::string age = TableText("AssetInfoWnd", "Age");
        ReplaceTextTags(age);
        m_story = age + " " + std::to_string(ad->GetWeeksRunning());
    }
    return true;
}

bool CCampaignNewsItem::Save(std::ostream& out) const
{
    CNewsItem::Save(out);
    WriteStreamString(out, m_text);
    WriteI32(out, m_targetPlayer);
    return WriteStreamString(out, m_issueName);
}

// The target player comes before the issue name here, the reverse of the ad item's record.
bool CCampaignNewsItem::Load(std::istream& in)
{
    return CNewsItem::Load(in) && ReadStreamString(in, m_text) && ReadI32(in, m_targetPlayer) &&
           ReadStreamString(in, m_issueName);
}

bool CHQUpgradeNewsItem::Save(std::ostream& out) const
{
    CNewsItem::Save(out);
    WriteStreamString(out, m_stateText);
    WriteI32(out, m_level);
    return WriteI32(out, m_structureType);
}

bool CHQUpgradeNewsItem::Load(std::istream& in)
{
    return CNewsItem::Load(in) && ReadStreamString(in, m_stateText) && ReadI32(in, m_level) &&
           ReadI32(in, m_structureType);
}

// State and player are not set here and keep the base value 0.
CInterviewNewsItem::CInterviewNewsItem(const std::string& showName, const PartyTriple& first,
                                       const PartyTriple& second, float score)
    : m_showName(showName), m_first(first), m_second(second), m_score(score)
{
    StampNow();
}

bool CInterviewNewsItem::Save(std::ostream& out) const
{
    CNewsItem::Save(out);
    WriteStreamString(out, m_showName);
    WriteTriple(out, m_first);
    return WriteTriple(out, m_second);
}

bool CInterviewNewsItem::Load(std::istream& in)
{
    m_score = 0.0f;   // the score is not saved
    return CNewsItem::Load(in) && ReadStreamString(in, m_showName) && ReadTriple(in, m_first) &&
           ReadTriple(in, m_second);
}

// A null state or candidate leaves the base value 0 in the index or side, so test the references
// to tell "none" from a real 0.
CFundraiserNewsItem::CFundraiserNewsItem(classCandidate* candidate, CState* state, int32_t fundsRaised)
    : m_funds(fundsRaised), m_stateRef(state), m_candidate(candidate)
{
    StampNow();
    if (state) m_state = state->GetStateIndex();
    if (candidate) m_player = candidate->GetSide();
}

// Pointers mean nothing in a later session, so the state's identifier and the candidate's side are
// written instead, with -1 for none.
bool CFundraiserNewsItem::Save(std::ostream& out) const
{
    CNewsItem::Save(out);
    WriteI32(out, m_funds);
    WriteI32(out, m_stateRef ? m_stateRef->GetId() : -1);
    return WriteI32(out, m_candidate ? m_candidate->GetSide() : -1);
}

bool CFundraiserNewsItem::Load(std::istream& in)
{
    int32_t stateId = -1, side = -1;
    // All numbers are read before the references are touched; a failed read leaves the old
    // references in place.
    if (!(CNewsItem::Load(in) && ReadI32(in, m_funds) && ReadI32(in, stateId) && ReadI32(in, side))) return false;
    m_stateRef = nullptr;
    m_candidate = nullptr;
    classWorld* world = GetWorld();
    // The record is complete at this point, so a missing world is no failure: the item just has no
    // references.
    if (!world) return true;
    if (stateId != -1) {
        if (CState* s = world->FindStateById(stateId)) {
            m_stateRef = s;
            // Replaces the index read by the base record with the one the world now gives this
            // identifier. If the state is not found, the saved index stays.
            m_state = s->GetStateIndex();
        }
    }
    // The saved -1 fails this test and leaves the candidate null.
    if (side == 0 || side == 1) m_candidate = world->GetPlayerCandidate(side);
    return true;
}

CGameStatusNewsItem::CGameStatusNewsItem() { StampNow(); }

CNewsItem* CreateNewsItem(uint32_t type)
{
    switch (type) {
    case CNewsItem::kAd: return new CAdNewsItem();
    case CNewsItem::kCampaign: return new CCampaignNewsItem();
    case CNewsItem::kHQUpgrade: return new CHQUpgradeNewsItem();
    case CNewsItem::kInterview: return new CInterviewNewsItem();
    case CNewsItem::kFundraiser: return new CFundraiserNewsItem();
    // Unlike the other default constructors used here, this one stamps the current time, which has
    // to be undone.
    case CNewsItem::kGameStatus: {
        auto* item = new CGameStatusNewsItem();
        item->SetTime(0, 0);   // a created item starts from its initial values
        return item;
    }
    case CNewsItem::kInstant: return new CInstantNewsItem();
    // Also takes type 0 and unknown numbers, so the result is never null. Such an item reads and
    // writes the base record only.
    default: return new CNewsItem();
    }
}

bool SaveNewsItem(std::ostream& out, const CNewsItem& item)
{
    // The virtual GetType supplies the number that later selects the class, so it must agree with
    // the cases of CreateNewsItem.
    const uint32_t type = item.GetType();
    WriteStreamUInt32(out, &type);
    return item.Save(out);
}

// The caller owns the returned item and must delete it.
CNewsItem* LoadNewsItem(std::istream& in)
{
    uint32_t type = 0;
    if (!ReadStreamUInt32(in, &type)) return nullptr;
    CNewsItem* item = CreateNewsItem(type);
    // A half-read item is dropped here; the virtual destructor makes deletion through the base
    // pointer correct.
    if (!item->Load(in)) {
        delete item;
        return nullptr;
    }
    return item;
}
