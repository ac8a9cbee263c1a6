// A placed ad: costs, placement, weekly and removal effects, image and headline texts.
#include "game/campaign/classAd.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "engine/foundation/PrefsFile.h"
#include "game/campaign/ActionTexts.h"
#include "game/campaign/CampaignActions.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/shell/GameMessages.h"
#include "game/shell/Preferences.h"
#include "game/campaign/SaturatingMath.h"

namespace {

// Turns an ad's type, sides and issue into costs, modifiers and awareness, and builds the texts
// and image path that show it. Type numbers pick a row of one constant table, and the free
// functions scale that row by the owner's modifiers. An ad stores its players as side numbers and
// its issue as a name, and looks them up again at each use, so a vanished issue or player ends an
// effect early instead of leaving a dangling pointer. Placement gives the first push, the weekly
// effect charges upkeep and then builds on the subject's modifier, and removal takes the local
// push back.
struct AdTypeValues {
    int32_t cost;
    int32_t upkeep;
    float localPush;
    float nationalPush;
    float placementAwareness;
    float weeklyFactor;
    float awarenessBase;
    float awarenessPerComeliness;
};

// The row index is the ad type, so the order must stay in step with the type numbers in AdRecord;
// TypeValues checks against the same count of 3.
constexpr AdTypeValues kAdTypes[3] = {
    {50, 3, 3.0f, 0.0f, 0.0f, 0.01f, 0.5f, 0.1f},
    {250, 20, 5.0f, 1.5f, 1.0f, 0.02f, 0.75f, 0.2f},
    {450, 30, 10.0f, 3.0f, 2.0f, 0.03f, 1.0f, 0.3f},
};

// Null for a type outside 0..2. The accessors below turn that into 0, so an unknown type costs
// nothing and pushes nothing.
const AdTypeValues* TypeValues(int32_t type) { return (type >= 0 && type < 3) ? &kAdTypes[type] : nullptr; }

// -1 means the preference has not been read yet; afterwards it holds the cached answer. It is
// atomic because it can be read and filled without a lock.
std::atomic<int> g_killAds{-1};

// Null without a world or for a side other than 0 and 1, so callers can pass side numbers from a
// record unchecked and test only the result.
classPlayer* SidePlayer(int32_t side)
{
    classWorld* w = GetWorld();
    return (w && (side == 0 || side == 1)) ? w->GetPlayer(side) : nullptr;
}

}  // namespace

AdRecord AdRecord::FromPayload(const NewAdPayload& payload)
{
    AdRecord r;
    r.subjectSide = payload.subjectSide;
    r.ownerSide = payload.ownerSide;
    r.type = payload.adType;
    // Cuts the name to 99 characters, leaving room for the terminating zero of the fixed-size
    // message field. A shorter or empty name passes unchanged.
    r.issue = payload.issue.substr(0, kIssueChars - 1);
    r.positive = payload.positive;
    r.stateAsked = payload.state;
    return r;
}

int32_t AdBaseCost(int32_t type) { return TypeValues(type) ? TypeValues(type)->cost : 0; }
int32_t AdBaseUpkeep(int32_t type) { return TypeValues(type) ? TypeValues(type)->upkeep : 0; }
float AdLocalPush(int32_t type) { return TypeValues(type) ? TypeValues(type)->localPush : 0.0f; }
float AdNationalPush(int32_t type) { return TypeValues(type) ? TypeValues(type)->nationalPush : 0.0f; }
float AdPlacementAwareness(int32_t type) { return TypeValues(type) ? TypeValues(type)->placementAwareness : 0.0f; }
float AdWeeklyFactor(int32_t type) { return TypeValues(type) ? TypeValues(type)->weeklyFactor : 0.0f; }

float AdWeeklyAwareness(int32_t type, float comeliness)
{
    // Unlike the other accessors, an unknown type falls back to the newspaper row here, so it
    // still raises awareness. A radio ad with comeliness 3 gives 0.75 + 0.2 x 3 = 1.35.
    const AdTypeValues& v = TypeValues(type) ? *TypeValues(type) : kAdTypes[0];
    return v.awarenessBase + v.awarenessPerComeliness * comeliness;
}

int32_t AdCost(int32_t type, int32_t state, int32_t ownerSide)
{
    const int32_t base = AdBaseCost(type);
    classPlayer* owner = SidePlayer(ownerSide);
    if (!owner) return base;
    const float m = owner->GetModifier("__ADCOSTSCALE", state);
    // The floor of 0.4 limits the discount: a television ad with modifier -0.5 costs 450 x 0.5 =
    // 225, with -0.75 it costs 450 x 0.4 = 180.
    return SaturatingCast<int32_t>(std::trunc(static_cast<float>(base) * std::max(1.0f + m, 0.4f)));
}

int32_t AdMaintenance(int32_t type, int32_t state, int32_t ownerSide)
{
    const int32_t base = AdBaseUpkeep(type);
    classPlayer* owner = SidePlayer(ownerSide);
    if (!owner) return base;
    float f = 1.0f + owner->GetModifier("__ADMAINTENANCESCALE", state);
    // Only a negative factor is replaced, so upkeep never becomes income. With a modifier of -1.5
    // the factor is -0.5, becomes 0.15, and a television ad's 30 gives 4.5, truncated to 4.
    if (f < 0.0f) f = 0.15f;
    return SaturatingCast<int32_t>(std::trunc(static_cast<float>(base) * f));
}

// The trait flag matters only for a negative ad about the other side. A trait therefore never
// yields kind 3, which the trait branches of the callers rely on.
int32_t AdKind(int32_t subjectSide, int32_t ownerSide, bool positive, bool trait)
{
    if (subjectSide == ownerSide) return positive ? 0 : 1;
    if (positive) return 2;
    return trait ? 1 : 3;
}

bool AreUnpaidAdsKilled()
{
    // Two threads may both find -1 and read the preference; they store the same answer, so no lock
    // is needed. Missing preferences are cached as off too.
    int on = g_killAds.load();
    if (on < 0) {
        PrefsFile* prefs = GetPreferences();
        on = (prefs && prefs->ReadInt("GameOptions", "KillAds", 0) == 1) ? 1 : 0;
        g_killAds.store(on);
    }
    return on == 1;
}

// Passing -1 makes the next query read the preference again; of the other values only 1 counts as
// on.
void SetUnpaidAdsKilledForTesting(int on) { g_killAds.store(on); }

classAd::classAd() = default;

classAd::classAd(const AdRecord& record) : m_record(record)
{
    m_state = record.stateAsked;
    if (m_state == -1) {
        classPlayer* owner = SidePlayer(record.ownerSide);
        classCandidate* c = owner ? owner->GetCandidate() : nullptr;
        // Stays -1 when the owner or its candidate cannot be found.
        m_state = c ? c->GetCurrentState() : -1;
    }
    if (classWorld* w = GetWorld()) m_weekPlaced = static_cast<int32_t>(w->GetCurrentWeek());
}

classAd::~classAd() = default;

classPlayer* classAd::GetSubjectPlayer() const { return SidePlayer(m_record.subjectSide); }
classPlayer* classAd::GetOwnerPlayer() const { return SidePlayer(m_record.ownerSide); }

int32_t classAd::GetKind() const
{
    classWorld* w = GetWorld();
    const CIssue* issue = w ? w->FindIssue(m_record.issue.c_str()) : nullptr;
    return AdKind(m_record.subjectSide, m_record.ownerSide, IsPositive(), issue && issue->IsTrait());
}

// Computed afresh at each call from the ad's present state, so a move or a changed modifier shows
// in the next charge.
int32_t classAd::GetUpkeep() const { return AdMaintenance(m_record.type, m_state, m_record.ownerSide); }

bool classAd::GetImagePath(std::string& out) const
{
    out.clear();
    classWorld* w = GetWorld();
    const CIssue* issue = w ? w->FindIssue(m_record.issue.c_str()) : nullptr;
    if (!issue) return false;
    const int32_t kind = GetKind();
    // The letter follows different kinds for the two sorts of issue: on a trait only kind 1 gives
    // B, on an ordinary issue kinds 2 and 3 do.
    const char letter = issue->IsTrait() ? (kind == 1 ? 'B' : 'G') : ((kind == 2 || kind == 3) ? 'B' : 'G');
    out = std::string("gfx\\Ad_Images\\Ad_") + issue->GetImage() + "_" + letter + ".png";
    return true;
}

void classAd::Move(int32_t state)
{
    // Asking for the state the ad is already in must not reset the running weeks, which drive the
    // weekly strength.
    if (state == m_state) return;
    m_state = state;
    m_weeksRunning = 0;
}

void classAd::ApplyPlacementEffect()
{
    classWorld* w = GetWorld();
    classPlayer* subject = GetSubjectPlayer();
    if (!w || !subject) return;
    const float s = IsPositive() ? 1.0f : -1.0f;
    const char* issue = m_record.issue.c_str();
    if (AdLocalPush(m_record.type) != 0.0f) subject->AddModifier(issue, m_state, AdLocalPush(m_record.type) * s);
    // State -1 addresses the national modifier. A newspaper has no national push, so it adds none.
    if (AdNationalPush(m_record.type) != 0.0f) subject->AddModifier(issue, -1, AdNationalPush(m_record.type) * s);
    const float awareness = AdPlacementAwareness(m_record.type);
    if (awareness != 0.0f && GetOwnerPlayer()) {
        for (int32_t i = 0; i < w->GetStateCount(); ++i)
            if (classState* cs = w->GetClassState(i)) cs->AddAwareness(awareness, m_record.ownerSide);
    }
}

void classAd::ApplyRemovalEffect()
{
    classPlayer* subject = GetSubjectPlayer();
    const float push = AdLocalPush(m_record.type);
    if (!subject || push == 0.0f) return;
    // The opposite sign of the placement push. The national push, the awareness and the weekly
    // changes stay.
    subject->AddModifier(m_record.issue.c_str(), m_state, IsPositive() ? -push : push);
}

void classAd::ApplyEffect()
{
    const bool killUnpaid = AreUnpaidAdsKilled();
    classWorld* w = GetWorld();
    if (!w) return;
    const CIssue* issue = w->FindIssue(m_record.issue.c_str());
    if (!issue) return;
    classPlayer* owner = GetOwnerPlayer();
    classPlayer* subject = GetSubjectPlayer();
    // These checks come before the charge, so an ad whose issue or player is gone costs its owner
    // nothing.
    if (!owner || !subject) return;

    const int32_t upkeep = GetUpkeep();
    // Funds exactly equal to the upkeep still pay for the week.
    if (owner->GetFunds() < upkeep) {
        m_weeksRunning = 1;
        // Every machine runs the week pass; the deciding one (single player or the host) asks
        // for the withdrawal, whose confirmed form removes the ad everywhere.
        classGame* game = GetGame();
        if (killUnpaid && game && (!game->IsMultiplayer() || game->IsHost())) game->RequestDeleteAd(m_id);
        return;
    }
    owner->AdjustFunds(-upkeep);

    // Strength grows with the square root of the running weeks: television in week 4 gives 2 x
    // 0.03 = 0.06. The minimum of 1 keeps an ad not yet counted from having no strength.
    const float k = std::sqrt(static_cast<float>(std::max<uint32_t>(m_weeksRunning, 1))) * AdWeeklyFactor(m_record.type);
    const char* name = m_record.issue.c_str();
    // The change is proportional to the size of the existing modifier, so a subject at 0 gets no
    // change. The absolute value lets the kind alone choose the direction, even when the modifier
    // is already negative.
    const float m = std::fabs(subject->GetModifier(name, m_state));
    const int32_t kind = GetKind();
    float value;
    float t = 1.0f;
    if (issue->IsTrait()) {
        value = kind == 0 ? m : (kind == 1 ? -m : 0.0f);
        if (kind == 1) t = -1.0f;
    } else {
        value = (kind == 0 || kind == 2) ? m : -m;
        if (kind == 1 || kind == 3) t = -1.0f;
    }
    const float v = value * k;
    float c = 0.0f;
    // Credibility counts only between opponents. With k 0.06, modifier 10 and kind 3, v is -0.6;
    // an owner 2 points more credible gives c = 0.2 and a change of -0.72.
    if (m_record.ownerSide != m_record.subjectSide)
        c = (owner->GetModifier("_CREDIBILITY", -1) - subject->GetModifier("_CREDIBILITY", -1)) * 0.1f;
    const float change = v + v * c;
    if (change != 0.0f) subject->AddModifier(name, m_state, change);

    classState* state = w->GetClassState(m_state);
    // Upkeep and the stance change have already been applied here; only the voter shifts and
    // awareness need the state object.
    if (!state) return;
    PartyTriple importance;
    if (state->GetStateImportance(name, importance, true)) {
        const int32_t party = subject->GetParty();
        const float f = (party >= 0 && party < 3) ? std::fabs(importance[party]) : 0.0f;
        // The less the subject's party cares about the issue, the more its importance moves:
        // importance 4 gives 6, and 10 or more still leaves 0.1. With k 0.06 and charisma 5, p is
        // 6 x 0.06 x 0.1 x 5 = 0.18.
        const float y = std::clamp(10.0f - f, 0.1f, 10.0f);
        const float charisma = owner->GetModifier("_CHARISMA", -1);
        const float p = y * k * 0.1f * charisma;
        const float q = k * t * 0.2f * charisma;
        if (party >= 0 && party < 3) {
            state->AddImportanceShift(name, party, p);
            state->AddPositionShift(name, party, q);
        }
        state->AddImportanceShift(name, 2, p);
        state->AddPositionShift(name, 2, q);
    }
    const float a = AdWeeklyAwareness(m_record.type, owner->GetModifier("_COMELINESS", -1));
    state->AddAwareness(a, m_record.ownerSide);
    // An ad about the opponent also makes the opponent better known, at a quarter of the owner's
    // gain.
    if (m_record.ownerSide != m_record.subjectSide) state->AddAwareness(a * 0.25f, m_record.subjectSide);
    SpreadAwarenessToAdjacentStates(*w, m_state, a * 0.5f, m_record.ownerSide);
}

bool classAd::GetHeadline(const char* issueName, int32_t ownerSide, int32_t kind, std::string& first,
                          std::string& second)
{
    first.clear();
    second.clear();
    classWorld* w = GetWorld();
    const CIssue* issue = w ? w->FindIssue(issueName) : nullptr;
    if (!issue) return false;
    const char* verb = nullptr;
    int32_t side = ownerSide;
    if (issue->IsTrait()) {
        if (kind == 0) verb = "Has";
        else if (kind == 1) { verb = "Lacks"; side = 1 - ownerSide; }
    } else {
        static const char* const kVerbs[4] = {"Supports", "Opposes", "Supports", "Opposes"};
        // A kind without a verb leaves the first line empty, yet the tag line is still built and
        // the result is true.
        if (kind >= 0 && kind < 4) verb = kVerbs[kind];
        if (kind == 2 || kind == 3) side = 1 - ownerSide;
    }
    std::string name;
    if (verb) {
        classPlayer* p = SidePlayer(side);
        if (classCandidate* c = p ? p->GetCandidate() : nullptr) name = c->GetFullName();
        first = name + " " + GetActionText("IssueUtil", verb) + " " + issue->GetDisplay();
    }
    classPlayer* owner = SidePlayer(ownerSide);
    std::string ownerName;
    if (classCandidate* c = owner ? owner->GetCandidate() : nullptr) ownerName = c->GetFullName();
    second = ApplyActionTextTags(GetActionText("IssueUtil", "Tag")) + " " + ownerName + ".";
    return true;
}

bool classAd::GetVoterReactions(const char* issueName, int32_t side, int32_t kind, std::vector<VoterReaction>& out)
{
    out.clear();
    classWorld* w = GetWorld();
    const CIssue* issue = w ? w->FindIssue(issueName) : nullptr;
    classPlayer* player = SidePlayer(side);
    classCandidate* candidate = player ? player->GetCandidate() : nullptr;
    classState* state = (w && candidate) ? w->GetClassState(candidate->GetCurrentState()) : nullptr;
    if (!issue || !state) return false;
    PartyTriple stance;
    state->GetStateStance(issue, stance);
    static const char* const kKeys[3][2] = {{"LLA", "RLA"}, {"LRA", "RRA"}, {"LIA", "RIA"}};
    const std::string whose = GetActionText("IssueUtil", (kind == 0 || kind == 1) ? "Your" : "Their");
    for (int p = 0; p < 3; ++p) {
        // A stance of exactly 0 counts as unfavourable for every kind, since both comparisons are
        // strict.
        const bool favourable = (kind == 0 || kind == 2) ? stance[p] > 0.0f : stance[p] < 0.0f;
        const std::string format = GetActionText("IssueUtil", kKeys[p][favourable ? 1 : 0]);
        out.push_back({FormatActionText(format, {whose}, 1000), favourable ? 2 : 4});
    }
    return true;
}

int32_t classAd::GetStateIssueList(int32_t side, int32_t party, std::vector<std::string>& out)
{
    out.clear();
    classWorld* w = GetWorld();
    classPlayer* player = SidePlayer(side);
    classCandidate* candidate = player ? player->GetCandidate() : nullptr;
    classState* state = (w && candidate) ? w->GetClassState(candidate->GetCurrentState()) : nullptr;
    if (!state) return 0;
    // At least one slot, so the array passed on is never empty.
    const int32_t capacity = std::max(w->GetIssueCount(), 1);
    std::vector<CIssue*> top(static_cast<size_t>(capacity));
    const int32_t found = state->GetTopIssues(party, top.data(), capacity);
    static const int32_t kShown[4] = {5, 10, 15, 1 << 30};
    const int32_t level = std::clamp(state->GetStructureLevel(side), 0, 3);
    // The last limit, 1 << 30, stands for no limit, so the number found decides. At level 2 with
    // 12 issues found, 12 are listed; with 20 found, 15.
    const int32_t shown = std::min(found, kShown[level]);
    for (int32_t i = 0; i < shown; ++i) out.push_back(top[static_cast<size_t>(i)]->GetName());
    return shown;
}
