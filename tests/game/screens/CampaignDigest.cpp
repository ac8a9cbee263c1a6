// The campaign digest of the save-and-load tests.
#include "tests/game/screens/CampaignDigest.h"

#include <cstdio>
#include <sstream>

#include "game/campaign/CAsset.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CScenario.h"
#include "game/content/CState.h"
#include "game/content/InterestGroup.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapIconManager.h"
#include "game/scene/MapIconData.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/CNewsArchive.h"
#include "game/screens/CNewsWnd.h"
#include "game/shell/MapIconTarget.h"

namespace playthrough {

namespace {

// Floats as their shortest exact text: a save keeps them bit for bit.
std::string F(float v)
{
    // Nine significant digits tell any two different floats apart, so equal text means equal
    // value: 0.1f gives "0.100000001". The longest such text, with sign, point and exponent, fits
    // well within 32 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

// Writes into a digest it only refers to, so the digest must outlive it. Put sets a key's whole
// value, Count adds one to it; a key belongs to one of the two, because Count reads the old value
// back as a number.
class Lines {
public:
    explicit Lines(CampaignDigest& digest) : m_digest(digest) {}
    // Joins the parts in argument order with single spaces: Put("week", 3, 20) stores "3 20" under
    // "week". A second Put with the same key replaces the first, so callers build the side, state
    // or index into the key.
    template <typename... Parts>
    void Put(const std::string& key, const Parts&... parts)
    {
        std::string value;
        ((value += Text(parts) + " "), ...);
        // Each part brings its own trailing space, so exactly one is left over at the end. Without
        // parts the value is empty and there is nothing to remove.
        if (!value.empty()) value.pop_back();
        m_digest[key] = value;
    }
    // A key seen for the first time is created empty and read as 0, so it becomes "1", then "2"
    // and so on. Things that have no lasting identity can thus be compared by how many there are
    // of each sort.
    void Count(const std::string& key) { m_digest[key] = std::to_string(std::stoi(m_digest[key].empty() ? "0" : m_digest[key]) + 1); }

private:
    static std::string Text(const std::string& s) { return s; }
    // A null string is written as an empty one, so the digest does not tell the two apart.
    static std::string Text(const char* s) { return s ? s : ""; }
    static std::string Text(float v) { return F(v); }
    // Doubles are narrowed first, so a difference smaller than float precision does not show in
    // the digest.
    static std::string Text(double v) { return F(static_cast<float>(v)); }
    // Takes the integer types. The plain overloads above win for an exact match, so strings and
    // floats do not end up here, where std::to_string would reject the former and cut the latter
    // to six decimals.
    template <typename T>
    static std::string Text(T v) { return std::to_string(v); }
    CampaignDigest& m_digest;
};

// Puts everything about one side under "player0." or "player1.". A side without a player leaves
// the single line "missing", so its loss shows up both as that line and as the absence of all the
// others.
void PlayerLines(Lines& out, classWorld& world, int32_t side)
{
    classPlayer* p = world.GetPlayer(side);
    const std::string k = "player" + std::to_string(side) + ".";
    if (!p) return out.Put(k + "missing", 1);
    out.Put(k + "name", p->GetName());
    out.Put(k + "party", p->GetParty(), p->GetController());
    out.Put(k + "funds", p->GetFunds(), p->GetFundsRaised(), p->GetFundsSpent());
    out.Put(k + "capital", p->GetPoliticalCapital(), p->GetPoliticalCapitalSpent(), p->GetCapitalAccumulator());
    out.Put(k + "clout", p->GetPRClout(), p->GetPRCloutSpent());
    out.Put(k + "stamina", p->GetStamina(), p->GetStaminaAccumulator());
    out.Put(k + "upkeep", p->GetStructureUpkeepTotal(), p->GetAdUpkeepTotal());
    out.Put(k + "endorsements", p->GetEndorsementCount());
    out.Put(k + "electoral votes won", p->GetElectoralVotesWon());
    for (int32_t type = 0; type < 10; ++type) out.Put(k + "structures." + std::to_string(type), p->GetStructureCount(type));
    for (int32_t kind = 0; kind < 9; ++kind) out.Put(k + "hired." + std::to_string(kind), p->GetHireCount(kind));
    out.Put(k + "hired this week", p->GetActivistsHiredThisWeek());
    // Only counts other than zero are written, which keeps the digest short. Nothing is lost: if a
    // count falls from 2 to 0, its key is gone from the second digest and DigestDifferences
    // reports "2 | <absent>".
    for (int32_t s = 0; s < world.GetStateCount(); ++s)
        for (int32_t type = 1; type < 10; ++type)
            if (const int32_t n = p->GetStructureCountInState(type, s))
                out.Put(k + "structures in " + std::to_string(s) + "." + std::to_string(type), n);
    // A missing candidate is written as "none" rather than left out, so the key is there in both
    // digests and the comparison shows what it changed from or to.
    const auto candidate = [&](const char* what, classCandidate* c) {
        if (!c) return out.Put(k + what, "none");
        out.Put(k + what, c->GetKey(), c->GetCurrentStamina(), c->GetCurrentState());
    };
    candidate("candidate", p->GetCandidate());
    candidate("running mate", p->GetRunningMate());
    // Stances are keyed by the issue's name and not its index, so a different order of the issues
    // makes no difference here. The state argument -1 asks for the national value, the others for
    // one state each.
    for (int32_t i = 0; i < world.GetIssueCount(); ++i) {
        const CIssue* issue = world.GetIssueByIndex(i);
        if (!issue) continue;
        const std::string name = issue->GetName();
        out.Put(k + "stance." + name + ".national", p->GetModifier(name.c_str(), -1));
        for (int32_t s = 0; s < world.GetStateCount(); ++s)
            out.Put(k + "stance." + name + "." + std::to_string(s), p->GetModifier(name.c_str(), s));
    }
}

// Writes each state under "state<index>.". A state's raw values are put before ComputePoll is
// called on it, so they are recorded as they stood before the poll was worked out.
void StateLines(Lines& out, classWorld& world)
{
    out.Put("states", world.GetStateCount());
    for (int32_t s = 0; s < world.GetStateCount(); ++s) {
        CState* state = world.GetState(s);
        if (!state) continue;
        const std::string k = "state" + std::to_string(s) + ".";
        out.Put(k + "name", state->GetName());
        out.Put(k + "lean", state->GetLean());
        out.Put(k + "electoral votes", state->GetElecVotes());
        out.Put(k + "population", state->GetVotingPop());
        out.Put(k + "wealth", state->GetWealth());
        out.Put(k + "parties", state->GetPartyShare(0), state->GetPartyShare(1), state->GetPartyShare(2));
        out.Put(k + "views", state->GetViewShare(0), state->GetViewShare(1), state->GetViewShare(2));
        out.Put(k + "allegiance", world.GetStateAllegiance(s), world.GetStateOutcome(s));
        for (int32_t side = 0; side < 2; ++side) {
            // The extra floats are joined with commas into one text, so the whole array counts as
            // one part of the line: 1 and 0.5 give "1,0.5,".
            const classState::SideBlock& b = state->GetSideBlock(side);
            std::string extra;
            for (float x : b.extra) extra += F(x) + ",";
            out.Put(k + "side" + std::to_string(side), b.structureType, b.awareness, b.localStrength, b.fundRaisers, extra,
                    state->GetVoteMultiplier(side));
        }
        for (int32_t i = 0; i < world.GetIssueCount(); ++i) {
            const CIssue* issue = world.GetIssueByIndex(i);
            if (!issue) continue;
            // One line holds the issue's importance/position pair for the three parties in order,
            // followed by the state's shifts for that issue. Where the state has no shifts the
            // line ends after the pairs, so having them or not is compared as well.
            std::string values;
            for (int32_t party = 0; party < 3; ++party)
                values += std::to_string(issue->GetRawImportance(s, party)) + "/" +
                          std::to_string(issue->GetRawPosition(s, party)) + " ";
            if (const std::array<float, 15>* shifts = state->GetIssueShifts(issue->GetName()))
                for (float x : *shifts) values += F(x) + ",";
            out.Put(k + "issue." + issue->GetName(), values);
        }
        // The vote table is worked out again after a load: its inputs are the lines above; the
        // polls that come out of it must agree too.
        PartyTriple poll;
        state->ComputePoll(poll, true);
        out.Put(k + "poll", poll[0], poll[1], poll[2]);
        const float margin = state->GetMargin();
        out.Put(k + "margin", margin);
        // A tied state's colour is drawn afresh at every colouring: only its margin is compared.
        const MapColor& colour = state->GetNormalColor();
        if (margin != 0.0f) out.Put(k + "colour", colour[0], colour[1], colour[2]);
    }
}

// The vehicles that carry the candidates from state to state.
constexpr int32_t kTravellingDem = 85, kTravellingRep = 86;

// Icons are tallied by kind, state, owner and visibility instead of listed. Two alike give one
// line with the value "2", and the order of the ids has no effect.
void IconLines(Lines& out)
{
    CMapIconManager* icons = GetMapIconManager();
    if (!icons) return out.Put("icons", "none");
    // The icons of a loaded campaign are made anew: their numbers and places on the map are
    // their own, their kinds, states and owners are the campaign's.
    for (int32_t id : icons->ListIconIds()) {
        MAP_ICON_DATA icon;
        if (!icons->FindIconData(id, icon)) continue;
        // A question-mark marker hides only while its reveal flash plays: not a state of the campaign.
        const bool shown = (icon.flags & MAP_ICON_DATA::kShown) || IsQuestionMarkIconType(icon.iconType);
        // A candidate on the road when the file was written is loaded standing in the state it
        // travels to (the candidate's state is compared with the candidate): the vehicle and the
        // token's place are the move's, not the campaign's.
        if (icon.iconType == kTravellingDem || icon.iconType == kTravellingRep) continue;
        if (IsCandidateIconType(icon.iconType)) {
            out.Count("candidate token kind " + std::to_string(icon.iconType) + " of " + std::to_string(icon.ownerId));
            continue;
        }
        out.Count("icon kind " + std::to_string(icon.iconType) + " in " + std::to_string(icon.stateIndex) + " of " +
                  std::to_string(icon.ownerId) + (shown ? " shown" : " hidden"));
    }
    // The selection is described by kind, state and owner, since the id itself may differ after a
    // load. A negative id and an id that no icon answers to both count as "none".
    const int32_t selected = icons->GetSelectedIcon();
    MAP_ICON_DATA icon;
    if (selected >= 0 && icons->FindIconData(selected, icon))
        out.Put("selected icon", icon.iconType, icon.stateIndex, icon.ownerId);
    else
        out.Put("selected icon", "none");
}

}  // namespace

// Without a world the digest comes back empty. Two empty digests have no differences, so a caller
// that means to compare campaigns has to know that one was running.
CampaignDigest TakeCampaignDigest()
{
    CampaignDigest digest;
    Lines out(digest);
    classWorld* world = GetWorld();
    if (!world) return digest;
    // (The week's fraction is not compared: the campaign's clock runs on while a load shows.)
    out.Put("week", world->GetCurrentWeek(), world->GetLastWeek());
    out.Put("map mode", world->GetMapMode());
    out.Put("map", world->GetMapName());
    out.Put("game", world->GetName(), world->GetGameName(), world->GetPlayerName());
    out.Put("electoral votes", world->GetTotalElectoralVotes(), world->GetVotingStateCount(), world->GetDecidedStateCount(),
            world->GetUndecidedElectoralVotes());
    out.Put("electoral vote range", world->GetSmallestElectoralVotes(), world->GetLargestElectoralVotes(),
            world->GetAverageElectoralVotes());
    out.Put("shake-up", world->GetSetupValue(WorldSetupLayout::kRandomizePopulation),
            world->GetSetupValue(WorldSetupLayout::kRandomizeDemographics),
            world->GetSetupValue(WorldSetupLayout::kRandomizeWealth), world->GetSetupValue(WorldSetupLayout::kRandomizeIssues));
    out.Put("setup", world->GetSetupValue(WorldSetupLayout::kDifficulty), world->GetSetupValue(WorldSetupLayout::kCampaignLength),
            world->GetSetupValue(WorldSetupLayout::kGameSpeed), world->GetSetupValue(WorldSetupLayout::kStartingFunds));
    out.Put("cheats", world->WasCheatUsed() ? 1 : 0);
    // Runs from week 0 up to and including the current one, so week 3 gives four lines. The second
    // bound keeps the index inside the poll table in a campaign longer than kPollWeeks.
    for (int32_t week = 0; week <= static_cast<int32_t>(world->GetCurrentWeek()) && week < classWorld::kPollWeeks; ++week) {
        const PartyTriple p = world->GetPollHistory(week);
        out.Put("poll history." + std::to_string(week), p[0], p[1], p[2]);
    }
    if (classGame* game = GetGame()) out.Put("week counter", game->GetWeekCounter());
    for (int32_t side = 0; side < 2; ++side) PlayerLines(out, *world, side);
    StateLines(out, *world);

    int32_t n = 0;
    // Ads are keyed by their own id, so an ad must keep its id to match, while its place in the
    // chain does not matter. The counter serves only the total below.
    for (const classAd* ad = world->GetFirstAd(); ad; ad = ad->GetNextAd(), ++n) {
        const AdRecord& r = ad->GetRecord();
        out.Put("ad." + std::to_string(ad->GetId()), r.ownerSide, r.subjectSide, r.type, r.issue, r.positive, r.stateAsked,
                ad->GetState(), ad->GetWeekPlaced(), ad->GetWeeksRunning());
    }
    out.Put("ads", n);
    for (const CPoliticalActivist* a : world->GetHiredActivists())
        out.Put("activist." + std::to_string(a->GetId()), a->GetKind(), a->GetOwner(), a->GetState(), a->NeedsDrop() ? 1 : 0,
                a->IsDropped() ? 1 : 0, a->GetShortText());
    out.Put("activists", world->GetHiredActivists().size(), world->GetWorkingActivists().size());
    n = 0;
    // Operatives are keyed by their place in the list, so here the order is compared too: two that
    // changed places show as two differing lines.
    for (const classWorld::OperativeRecord* o : world->GetOperatives())
        out.Put("operative." + std::to_string(n++), o->side, o->startState, o->currentState, o->neighbourFlag);
    for (size_t i = 0; i < world->GetForumSlotCount(); ++i)
        if (const classWorld::ForumSlot* slot = world->GetForumSlot(static_cast<int32_t>(i)))
            out.Put("forum." + std::to_string(i), slot->forumName, slot->secondText, slot->owner);
    std::vector<CSpecialInterest*> endorsements;
    world->ListEndorsements(&endorsements);
    for (const CSpecialInterest* e : endorsements) out.Put("endorsement." + e->GetTag(), e->GetHolder());
    // The asset rows by what they stand for. Their creation weeks are not compared: the rows of a
    // loaded campaign are made anew in the week of the load (the file does not keep them).
    // Rows without a title (a candidate's vehicle on the road) are not listed to the player.
    for (const CAsset& asset : world->GetAssets())
        if (const std::string title = asset.GetTitle(); !title.empty()) out.Count("asset " + title);
    IconLines(out);

    // News items are keyed by their place in the archive, so a changed order is a difference. With
    // no news window there are no news lines at all.
    if (CNewsWnd* news = FindNewsWnd()) {
        const CNewsArchive& archive = news->GetArchive();
        out.Put("news", archive.GetCount());
        for (size_t i = 0; i < archive.GetCount(); ++i)
            if (const CNewsItem* item = archive.GetItem(i))
                out.Put("news." + std::to_string(i), item->GetType(), item->GetWeek(), item->GetState(), item->GetCaption(),
                        item->GetSubject());
    }
    // The selection: the focused candidate and the state selected on the map.
    int32_t focused = 2;
    // The value 2 stands for neither side. The first test matters when nothing is focused: without
    // it a side that has no candidate would match, null against null.
    for (int32_t side = 0; side < 2; ++side)
        if (world->GetFocusedCandidate() && world->GetPlayerCandidate(side) == world->GetFocusedCandidate()) focused = side;
    out.Put("focused candidate", focused);
    if (CMainWnd* main = FindMainWnd()) out.Put("selected state", main->GetSelectedState());
    return digest;
}

// The map is walked in key order, so equal digests give equal text. For ParseDigestText to read it
// back, no key may hold a tab and neither keys nor values a line break.
std::string DigestText(const CampaignDigest& digest)
{
    std::string text;
    for (const auto& [key, value] : digest) text += key + "\t" + value + "\n";
    return text;
}

// Splits each line at its first tab, so a value may itself contain tabs. Lines without a tab are
// dropped, and of two lines with the same key the later one stands.
CampaignDigest ParseDigestText(const std::string& text)
{
    CampaignDigest digest;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) digest[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return digest;
}

// The first pass finds keys that changed or vanished, the second those that are new. A week that
// moved on reads "week: 3 20 | 4 20". An empty result means equal digests only if limit is at
// least 1.
std::vector<std::string> DigestDifferences(const CampaignDigest& before, const CampaignDigest& after, size_t limit)
{
    std::vector<std::string> out;
    // The limit covers both passes together, so many changed keys can crowd out the new ones. The
    // walk itself goes on to the end and merely adds nothing more.
    auto add = [&](const std::string& key, const std::string& a, const std::string& b) {
        if (out.size() < limit) out.push_back(key + ": " + a + " | " + b);
    };
    for (const auto& [key, value] : before) {
        auto it = after.find(key);
        if (it == after.end()) add(key, value, "<absent>");
        else if (it->second != value) add(key, value, it->second);
    }
    for (const auto& [key, value] : after)
        if (!before.count(key)) add(key, "<absent>", value);
    return out;
}

}  // namespace playthrough
