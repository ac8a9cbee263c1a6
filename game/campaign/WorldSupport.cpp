// The world's support operations: party names and logos, the scenario's state map, the issue
// data a host sends its guest, and the music that follows the local side's standing.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringTableManager.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CScenario.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/content/MapFileXML.h"
#include "game/shell/GameStrings.h"

namespace {

// Serves the world with party names, the scenario's map and issues, standing-dependent music and
// the opening camera move. Names come from the scenario when there is one and from the string
// table otherwise. Loading a map or receiving issue data replaces what the world held, and the
// issue path also discards the values derived from the old issues. The music is chosen first as a
// kind, and only then turned into a track name or a resume.
std::string DefaultPartyName(int32_t party)
{
    char key[32];
    // The number is printed as unsigned, so party 1 asks for DefaultParty1 and a negative party
    // for a very large number.
    std::snprintf(key, sizeof key, "DefaultParty%lu", static_cast<unsigned long>(static_cast<uint32_t>(party)));
    StringTableManager* strings = GetStringTables();
    const char* text = strings ? strings->GetString("Common", key) : nullptr;
    return text ? text : "";
}

}  // namespace

// ---- party names ---------------------------------------------------------------------------

std::string classWorld::GetPartyName(int32_t party) const
{
    if (m_scenario) return m_scenario->GetPartyName(party);
    return DefaultPartyName(party);
}

// The scenario supplies its plural form here; without a scenario the result is the same default as
// the full name.
std::string classWorld::GetPartyShortName(int32_t party) const
{
    if (m_scenario) {
        const char* text = m_scenario->GetPartyNamePlural(party);
        return text ? text : "";
    }
    return DefaultPartyName(party);
}

const char* classWorld::GetPartyLogo(int32_t party) const
{
    if (party < 0 || party > 2) return nullptr;
    return m_scenario ? m_scenario->GetPartyImage(party) : nullptr;
}

// ---- the scenario's state map ------------------------------------------------------------

void classWorld::ClearScenario()
{
    if (m_scenario) {
        // The scenario must still be held here, since its reference is given up only after the map
        // has been detached.
        m_scenario->ReleaseQuestionsAndResponses();
        m_scenario->ReleaseEndorsements();
    }
    SetStateMap(nullptr);
    if (m_scenario) m_scenario->Release();
    m_scenario = nullptr;
    m_mapName.clear();
    m_totalElectoralVotes = 0;
    m_votingStates = 0;
    m_decidedStates = 0;
    m_undecidedElectoralVotes = 0;
    m_smallestEV = m_largestEV = m_averageEV = 0;
    m_allegiance.clear();
}

bool classWorld::LoadStateMap()
{
    // The old map goes first, so a failed load leaves the world without a map rather than with the
    // previous scenario's.
    SetStateMap(nullptr);
    if (!m_scenario) return false;
    CStateMap* map = LoadMap(m_scenario->map.c_str(), false);
    if (!map) {
        DebugMessage("The state map %s of the scenario did not load.", m_scenario->map.c_str());
        return false;
    }
    // States, issues and traits must be in the map before it is handed over, because SetStateMap
    // derives its figures from them.
    LoadStatesOfMap(map);
    LoadIssuesOfMap(map);
    LoadTraitsOfMap(map);
    SetStateMap(map);     // numbers the states, the vote table, electoral statistics, polls
    map->Release();       // the world keeps its own reference
    return true;
}

// ---- issue data sent by the host ---------------------------------------------------------

int32_t classWorld::LoadIssuesFromSyncData(const uint8_t* bytes, uint32_t length)
{
    if (!bytes || length == 0 || !m_stateMap) return 0;
    // Every record is parsed before anything is replaced, so a damaged block loses nothing.
    std::istringstream in(std::string(reinterpret_cast<const char*>(bytes), length), std::ios::binary);
    std::vector<CIssue*> read;
    // Gives back the reference taken on each parsed issue, so a refused block leaves nothing
    // behind.
    auto discard = [&read] {
        for (CIssue* issue : read) issue->Release();
        read.clear();
    };
    while (static_cast<uint32_t>(in.tellg()) < length) {
        // Checked before the next record is read: exactly kMaxSyncIssues records pass, and data
        // beyond them refuses the whole block.
        if (static_cast<int32_t>(read.size()) >= kMaxSyncIssues) {
            DebugMessage("Issue data refused: more than %d issue records.", kMaxSyncIssues);
            discard();
            return 0;
        }
        auto* issue = new CIssue();
        issue->AddRef();
        if (!issue->ReadFromStream(in)) {
            DebugMessage("Issue data refused: record %zu is incomplete.", read.size() + 1);
            // The failed issue is not in the list yet, so it needs its own release before the
            // others are discarded.
            issue->Release();
            discard();
            return 0;
        }
        read.push_back(issue);
    }
    m_stateMap->ReleaseIssues();
    m_stateMap->ReleaseTraits();
    for (CIssue* issue : read) {
        if (issue->IsTrait()) m_stateMap->AddTrait(issue);
        else m_stateMap->AddIssue(issue);
    }
    // The states' top-issue lists and the players' caches were built from the old issues.
    for (int32_t i = 0; i < GetStateCount(); ++i)
        if (CState* s = GetState(i)) {
            // The list is kept per party, so all three must go.
            for (int32_t p = 0; p < 3; ++p) s->DiscardTopIssues(p);
            s->SetDirty();
        }
    for (classPlayer* p : m_players)
        if (p) p->ForgetCachedValues();
    // The vote table depends on issue importance and stance, so its next read has to recompute it.
    MarkVotesDirty();
    return static_cast<int32_t>(read.size());
}

// ---- music by standing -------------------------------------------------------------------

classWorld::StandingMusic classWorld::ChooseStandingMusic(bool campaignRunning)
{
    if (!campaignRunning) return StandingMusic::Title;
    // Past the last week the current track plays on untouched.
    if (m_currentWeek > m_lastWeek) return StandingMusic::Keep;
    if (m_currentWeek == m_lastWeek && m_electionRunning == 1) return StandingMusic::Election;
    // Standing matters only in the second half. The division is whole: with 9 weeks, the check
    // starts in week 5.
    if (m_lastWeek != 0 && m_currentWeek > m_lastWeek / 2) {
        // Shares from 40 to 50 match neither test and fall through to Resume.
        if (IsActiveShareBelow(40)) return StandingMusic::Losing;
        if (IsActiveShareAbove(50)) return StandingMusic::Winning;
    }
    return StandingMusic::Resume;
}

const char* classWorld::GetStandingMusicName(StandingMusic music)
{
    switch (music) {
    case StandingMusic::Title: return "Title_Temp";
    case StandingMusic::Election: return "Election_Temp";
    case StandingMusic::Losing: return "Ambient_Losing1";
    case StandingMusic::Winning: return "Ambient_Winning1";
    // Keep and Resume have no track of their own; PlayMusicByStanding handles both before it asks
    // for a name.
    default: return nullptr;
    }
}

void classWorld::PlayMusicByStanding()
{
    classGame* game = GetGame();
    if (!game) return;
    const StandingMusic music = ChooseStandingMusic(game->IsCampaignRunning());
    if (music == StandingMusic::Keep) return;
    if (music == StandingMusic::Resume) game->ResumeMusic();
    else game->SetMusic(GetStandingMusicName(music), true);
}

// The opening flight ends above the map's view centre, high enough to show the whole map.
constexpr float kOpeningCameraHeight = 170.34f;
constexpr float kOpeningCameraDuration = 50.0f;

void classWorld::StartOpeningCameraMove()
{
    if (m_openingCameraMoveDone) return;
    CStateMap* map = GetStateMap();
    ICampaignPresenter* presenter = GetCampaignPresenter();
    if (!map || !presenter) return;
    const float target[3] = {map->GetViewCentreX(), map->GetViewCentreY(), kOpeningCameraHeight};
    // The flag is set only once the presenter accepts the move, so an early call without a map or
    // presenter can be repeated later.
    if (presenter->StartCameraMove(target, kOpeningCameraDuration)) m_openingCameraMoveDone = true;
}
