// New campaign set-up: a world-setup record becomes a running campaign (options remembered,
// generators seeded, candidates found, players created, map reset and randomised, starting
// headquarters placed, first poll taken); leaving a campaign; the scenario of a campaign.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/MersenneTwister.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringTableManager.h"
#include "game/campaign/CBXAchievementManager.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/CandidateLooks.h"
#include "game/campaign/classAd.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CIssue.h"
#include "game/content/CScenario.h"
#include "game/content/InterestGroup.h"
#include "game/content/CState.h"
#include "game/content/CStateInfo.h"
#include "game/content/CStateMap.h"
#include "game/content/MapFileXML.h"
#include "game/scene/MapIconData.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameStrings.h"
#include "game/shell/MapIconTarget.h"
#include "game/shell/Preferences.h"
#include "platform/win32/Random.h"

namespace {

constexpr size_t kRandomPopulation = 24;
constexpr size_t kRandomDemographics = 28;
constexpr size_t kRandomWealth = 32;
constexpr size_t kRandomImportance = 36;
constexpr size_t kPlayerName = 0;
constexpr size_t kCandidateName = 360;
constexpr size_t kRunningMateName = 460;
constexpr size_t kHomeState = 660;
constexpr size_t kRunningMateHomeState = 664;
constexpr size_t kLastField = 676;
constexpr size_t kNameSize = 100;
constexpr float kHomeAwareness = 25.0f;
constexpr float kRunningMateAwareness = 10.0f;
constexpr uint32_t kRandomGameAchievement = 18;

uint32_t Read32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void Write32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A zero-terminated text field of at most `size` bytes (an unterminated field is cut at its end).
std::string Text(const uint8_t* p, size_t size)
{
    const void* end = std::memchr(p, 0, size);
    return std::string(reinterpret_cast<const char*>(p), end ? static_cast<const uint8_t*>(end) - p : size);
}

std::string StringOr(const char* table, const char* key, const std::string& text)
{
    if (!text.empty()) return text;
    StringTableManager* strings = GetStringTables();
    return strings ? strings->GetString(table, key) : std::string();
}

struct SideSetup {
    classCandidateFromFile* candidate = nullptr;
    classCandidateFromFile* runningMate = nullptr;
    int32_t home = -1;
    int32_t runningMateHome = -1;
};

}  // namespace

void classWorld::SetScenario(CScenario* scenario)
{
    if (scenario) scenario->AddRef();
    ClearScenario();
    m_scenario = scenario;
    if (m_scenario) {
        m_mapName = m_scenario->map;
        LoadStateMap();
    }
    AllocateStateVotes();
    m_setupSceneImage = std::string("gfx/logos/") + (m_scenario ? m_scenario->flag : std::string("US_Flag_50.png"));
}

void classWorld::ResetIssues(bool refill)
{
    CStateMap* map = GetStateMap();
    if (!map) return;
    // A map read from the content reads its issues again; a map made in memory keeps them.
    if (map->GetMapInfo() && map->GetIssueCount() == 0) LoadIssuesOfMap(map);
    // A randomised campaign changed the issues in place; the next starts from the content's.
    for (int32_t i = 0; i < GetIssueCount(); ++i)
        if (CIssue* issue = GetIssueByIndex(i)) issue->RestoreAsRead();
    if (refill)
        for (int32_t i = 0; i < GetIssueCount(); ++i)
            if (CIssue* issue = GetIssueByIndex(i)) issue->FillStateValues(kMaxStates, true);
    MarkVotesDirty();
}

void classWorld::ResetStatesForNewCampaign()
{
    m_mapMode = 4;
    UpdateMapColors(-1);
    for (int32_t s = 0; s < GetStateCount(); ++s) {
        classState* state = GetClassState(s);
        if (!state) continue;
        state->ResetSideBlocks();
        state->ClearIssueShifts();
        state->SetAwareness(5.0f, 0);
        state->SetAwareness(5.0f, 1);
    }
    MarkVotesDirty();
}

void classWorld::InitStateAllegianceByWinner()
{
    m_allegiance.clear();
    for (int32_t s = 0; s < GetStateCount(); ++s) {
        CState* state = GetState(s);
        const int32_t side = state ? state->DecideWinner() : 0;
        classPlayer* player = GetPlayer(side);
        m_allegiance.push_back(player ? player->GetParty() : side);
    }
}

void classWorld::RestoreStatesAsRead()
{
    for (int32_t s = 0; s < GetStateCount(); ++s)
        if (CState* state = GetState(s))
            if (CStateInfo* info = state->GetStateInfo()) info->RestoreAsRead();
    ComputeElectoralVoteStats();
    MarkVotesDirty();
}

void classWorld::RandomizeMap()
{
    // Each campaign shakes up the map as the content gave it, not as the campaign before left it.
    RestoreStatesAsRead();
    const bool population = GetSetupValue(kRandomPopulation) != 0;
    const bool demographics = GetSetupValue(kRandomDemographics) != 0;
    const bool wealth = GetSetupValue(kRandomWealth) != 0;
    const bool importance = GetSetupValue(kRandomImportance) != 0;
    MersenneTwister& mt = GlobalMersenneTwister();

    if ((population || wealth || demographics) && GetStateMap()) {
        std::vector<CState*> states;
        for (int32_t s = 0; s < GetStateCount(); ++s) {
            CState* state = GetState(s);
            if (!state) continue;
            state->RandomizeDemographics(population, wealth);
            states.push_back(state);
        }
        ComputeElectoralVoteStats();
        ResetElectionTallies();
        if (demographics) {
            // Equal electoral votes keep their map order, so both machines agree.
            std::stable_sort(states.begin(), states.end(),
                             [](CState* a, CState* b) { return a->GetElecVotes() > b->GetElecVotes(); });
            uint32_t t0 = 0, t1 = 0;
            while (states.size() >= 5) {
                const size_t n = states.size();
                const size_t pick = mt.RandomBelow(n / 5);
                CState* state = states[pick];
                const int32_t a = static_cast<int32_t>(mt.RandomBelow(11));
                int32_t left, right;
                if (t0 < t1) {
                    left = 40 + a;
                    right = 30 + static_cast<int32_t>(mt.RandomBelow(11));
                    t0 += state->GetElecVotes();
                } else {
                    left = 30 + a;
                    right = 40 + static_cast<int32_t>(mt.RandomBelow(11));
                    t1 += state->GetElecVotes();
                }
                state->SetPartyShare(0, left);
                state->SetViewShare(0, left);
                state->SetPartyShare(1, right);
                state->SetViewShare(2, right);
                state->SetPartyShare(2, 100 - left - right);
                state->SetViewShare(1, 100 - left - right);
                states.erase(states.begin() + static_cast<std::ptrdiff_t>(pick));
            }
        }
        MarkVotesDirty();
    }
    if (importance) RandomizeIssueImportance();
    if (population && demographics && wealth && importance) {
        if (ICampaignPresenter* presenter = GetCampaignPresenter()) presenter->AwardAchievement(kRandomGameAchievement);
    }
}

void classWorld::StartNewGame(const std::vector<uint8_t>& setupRecord)
{
    std::array<uint8_t, kWorldSetupSize> record{};
    std::memcpy(record.data(), setupRecord.data(), std::min(setupRecord.size(), record.size()));
    classGame* game = GetGame();
    const bool loading = game && game->IsRestored();
    if (game) game->SetCampaignEnded(false);

    if (!loading) {
        MakeGameIdentifier();
    }
    if (game) game->PickAmbientMusic(false);

    const uint8_t* options = loading ? m_worldSetup.data() : record.data();
    if (PrefsFile* prefs = GetPreferences()) {
        if (m_scenario) prefs->WriteString("SetupOptions", "LastScenario", m_scenario->scenarioName.c_str());
        prefs->WriteInt("SetupOptions", "CampaignLength", static_cast<int32_t>(Read32(options + 8)));
        prefs->WriteInt("SetupOptions", "StartingFunds", static_cast<int32_t>(Read32(options + 4)));
        prefs->WriteInt("SetupOptions", "Difficulty", static_cast<int32_t>(Read32(options + 16)));
        prefs->WriteInt("SetupOptions", "GameSpeed", static_cast<int32_t>(Read32(options + 12)));
        prefs->WriteString("SetupOptions", "GameName", Text(options + 40, kNameSize).c_str());
        prefs->WriteInt("SetupOptions", "RandomPopulation", static_cast<int32_t>(Read32(options + kRandomPopulation)));
        prefs->WriteInt("SetupOptions", "RandomDemographics", static_cast<int32_t>(Read32(options + kRandomDemographics)));
        prefs->WriteInt("SetupOptions", "RandomWealth", static_cast<int32_t>(Read32(options + kRandomWealth)));
        prefs->WriteInt("SetupOptions", "RandomImportance", static_cast<int32_t>(Read32(options + kRandomImportance)));
    }

    // Both machines draw the same game state from here on.
    const uint32_t seed = Read32(record.data());
    GlobalMersenneTwister().Seed(seed);
    srand(seed);
    // A loaded campaign keeps the leans it was saved with.
    if (!loading) RedrawStateLeans();

    SideSetup sides[2];
    CCandidateFileList* files = CCandidateFileList::Get();
    for (int32_t side = 0; side < 2; ++side) {
        const uint8_t* block = record.data() + WorldSetupLayout::kCandidateBlock[side];
        SideSetup& s = sides[side];
        if (files) {
            s.candidate = files->FindCandidate(Text(block + kCandidateName, kNameSize).c_str());
            const std::string mate = Text(block + kRunningMateName, kNameSize);
            s.runningMate = mate.empty() ? nullptr : files->FindCandidate(mate.c_str());
        }
        s.home = static_cast<int32_t>(Read32(block + kHomeState));
        s.runningMateHome = static_cast<int32_t>(Read32(block + kRunningMateHomeState));
        if (s.candidate) s.candidate->SetHomeState(s.home, m_mapName.c_str());
        if (s.runningMate) s.runningMate->SetHomeState(s.runningMateHome, m_mapName.c_str());
    }
    const bool multiplayer = game && game->IsMultiplayer();
    const bool deciding = !multiplayer || (game && game->IsHost());
    if (PrefsFile* prefs = GetPreferences()) {
        if (deciding && sides[0].candidate) prefs->WriteString("SetupOptions", "CandidateName", sides[0].candidate->GetKey().c_str());
        if (!multiplayer && sides[1].candidate) prefs->WriteString("SetupOptions", "OpponentName", sides[1].candidate->GetKey().c_str());
    }

    if (game && game->IsLocalGameMode() && !loading) {
        // A quick-start game begins without the figures of an earlier one.
        ReleaseStructureDefinitions();
        DestroyObjectList();
    }

    if (ICandidateLooks* looks = GetCandidateLooks()) looks->TakeStage();
    // The forums' questions come with the campaign, a loaded one too: without them no interview
    // has anything to ask. A scenario that has them keeps them (a window may still hold one).
    if (m_scenario && m_scenario->Questions().empty()) m_scenario->LoadForumQuestions();

    if (!loading) {
        const int32_t localSide = deciding ? 0 : 1;
        SetGameName(StringOr("WorldSetupScreen", "GameName", Text(record.data() + 40, kNameSize)).c_str());
        const uint8_t* localBlock = record.data() + WorldSetupLayout::kCandidateBlock[localSide];
        SetPlayerName(StringOr("WorldSetupScreen", "PlayerName", Text(localBlock + kPlayerName, kNameSize)).c_str());
        if (m_scenario) m_scenario->LoadScenarioEndorsements();
        ResetIssues(true);

        ResetCampaign();
        m_worldSetup = record;   // the random options below read the world's copy
        RandomizeMap();
        ResetStatesForNewCampaign();
        m_currentWeek = 1;
        m_weekFraction = 0.0f;
        m_campaignOver = false;
    }

    // Each candidate and running mate wears the look its Config names, when a configuration
    // file of that name is known; otherwise the candidate draws a random one.
    const auto createPlayer = [this](int32_t side, const SideSetup& setup, int32_t controller) {
        const auto look = [](const classCandidateFromFile* c) -> CCandidateConfig* {
            ICandidateLooks* looks = GetCandidateLooks();
            return (looks && c) ? looks->LookFromFile(c->GetConfig().c_str()) : nullptr;
        };
        CCandidateConfig* candidateLook = look(setup.candidate);
        CCandidateConfig* mateLook = look(setup.runningMate);
        CreatePlayer(side, setup.candidate, candidateLook, setup.runningMate, mateLook, controller);
        if (candidateLook) candidateLook->Release();
        if (mateLook) mateLook->Release();
    };
    if (multiplayer) {
        for (int32_t side = 0; side < 2; ++side) createPlayer(side, sides[side], 0);
        SetActivePlayer(game->IsHost() ? 0 : 1);
    } else if (!loading) {
        createPlayer(0, sides[0], 0);
        createPlayer(1, sides[1], 1);
        SetActivePlayer(0);
    }
    // The players keep copies: the references taken by the look-ups go.
    for (SideSetup& s : sides) {
        if (s.candidate) s.candidate->Release();
        if (s.runningMate) s.runningMate->Release();
        s.candidate = s.runningMate = nullptr;
    }
    for (int32_t side = 0; side < 2; ++side) {
        classCandidate* c = GetPlayerCandidate(side);
        DebugMessage(side == 0 ? "{Start Game} PLAYER 1: %s - Homestate %d" : "{Start Game} PLAYER 2: %s - Homestate %d",
                     c ? c->GetKey().c_str() : "", c ? c->GetHomeState(m_mapName.c_str()) : -1);
    }
    for (int32_t side = 0; side < 2; ++side) {
        classPlayer* player = GetPlayer(side);
        if (!player) continue;
        if (side == 0 && loading)
            player->SetName(GetPlayerName().c_str());
        else
            player->SetName(Text(record.data() + WorldSetupLayout::kCandidateBlock[side] + kPlayerName, kNameSize).c_str());
    }
    RebuildMapScene();
    m_actionMode = 0;
    SetupMapObjectTypes();
    MakeCandidateMapObjects();
    if (!loading) m_lastWeek = CampaignLengthToLastWeek(GetSetupValue(8));

    // The opening icons: the deciding machine sets each up on a tick of its own and sends it to
    // every machine. The campaign's first buildings go up without dust, so they are set up as
    // restored (a new structure is level 1 either way).
    const bool sendsIcons = game && deciding && GetMapIconManager();
    const auto sendIcon = [game](bool prepared, const GameMessageIcon& icon) {
        if (prepared) game->SendAddIcon(icon);
    };
    const auto nextTick = [game] { game->SetGameState(game->GetGameState() + 1); };
    if (sendsIcons) {
        for (int32_t side = 0; side < 2; ++side) {
            classCandidate* candidate = GetPlayerCandidate(side);
            if (!candidate) continue;
            const int32_t state = loading ? candidate->GetCurrentState() : candidate->GetHomeState(m_mapName.c_str());
            nextTick();
            GameMessageIcon icon;
            sendIcon(PrepareCandidateIcon(candidate, state, icon), icon);
        }
    }
    const auto sendStructureIcon = [&](const classPlayer* player, int32_t state) {
        if (!sendsIcons) return;
        nextTick();
        GameMessageIcon icon;
        sendIcon(PrepareHeadquartersIcon(player, state, icon, true), icon);
    };

    if (!loading) {
        for (int32_t side = 0; side < 2; ++side) {
            classPlayer* player = GetPlayer(side);
            classCandidate* candidate = player ? player->GetCandidate() : nullptr;
            if (!candidate) continue;
            const int32_t home = candidate->GetHomeState(m_mapName.c_str());
            if (classState* state = GetClassState(home)) {
                state->AddAwareness(kHomeAwareness, side);
                state->BuildStructure(side, 1, false, true);
                sendStructureIcon(player, home);
            }
            if (classCandidate* mate = player->GetRunningMate())
                if (classState* state = GetClassState(mate->GetHomeState(m_mapName.c_str())))
                    state->AddAwareness(kRunningMateAwareness, side);
        }
    } else {
        // A loaded game's structures are built again from the players' counts: a level-2 or
        // level-3 structure as the level below and upgraded, all without charge.
        for (int32_t side = 0; side < 2; ++side) {
            classPlayer* player = GetPlayer(side);
            if (!player) continue;
            for (int32_t s = 0; s < GetStateCount(); ++s) {
                classState* state = GetClassState(s);
                if (!state) continue;
                std::array<int32_t, classPlayer::kStructureTypes> counts{};
                for (int32_t type = 0; type < classPlayer::kStructureTypes; ++type) {
                    counts[type] = player->GetStructureCountInState(type, s);
                    if (counts[type]) player->AddStructureCount(type, -counts[type], s);
                }
                for (int32_t type = 1; type < classPlayer::kStructureTypes; ++type) {
                    const int32_t upgrades = (type - 1) % 3;
                    for (int32_t n = 0; n < counts[type]; ++n) {
                        state->BuildStructure(side, type - upgrades, false, true);
                        for (int32_t u = 0; u < upgrades; ++u) state->UpgradeStructure(side, false, true);
                        sendStructureIcon(player, s);
                    }
                }
            }
        }
        RestoreLoadedIcons(sendsIcons);
    }
    if (!loading) {
        if (m_scenario) {
            std::vector<CSpecialInterest*> endorsements;
            m_scenario->GetEndorsements(endorsements);
            for (CSpecialInterest* si : endorsements) si->SetHolder(-1);
        }
    }
    Refresh();
    if (!loading) SetPollHistory(0, ComputeNationalPoll());
    RecomputeStateVotes();
    if (!loading) {
        InitStateAllegianceByWinner();
        AssignStateAllegiance();
    }
    m_setupSceneImage = std::string("gfx/logos/") + (m_scenario ? m_scenario->flag : std::string("US_Flag_50.png"));
    m_openingCameraMoveDone = false;
    m_presentationSkipped = false;
    if (game) {
        game->SetRestored(false);
        game->ForgetWithdrawnIcons();
        game->BlockRequests();
        if (game->IsMultiplayer()) game->SendPlayerReady();
    }
    for (int32_t s = 0; s < GetStateCount(); ++s) {
        if (classState* state = GetClassState(s)) {
            state->SetBattlegroundSeen(0);
            state->SetStrongLeadSeen(0);
        }
    }
}

void classWorld::RestoreLoadedIcons(bool sendsTokens)
{
    classGame* game = GetGame();
    if (!game || !GetMapIconManager()) return;
    // Each icon on a tick of its own: two of one kind in one state would otherwise share an id.
    const auto nextTick = [game] {
        game->SetGameState(game->GetGameState() + 1);
        return static_cast<int32_t>(game->GetGameState());
    };
    // Running mates and operatives are tokens the deciding machine sends, as at their hiring.
    if (sendsTokens) {
        for (const OperativeRecord* r : m_operatives) {
            const classPlayer* player = GetPlayer(r->side);
            if (!player || r->currentState < 0 || r->currentState >= GetStateCount()) continue;
            const int32_t key = static_cast<int32_t>(MakeOperativeKey(r->side, r->neighbourFlag, r->startState));
            nextTick();
            GameMessageIcon icon;
            if (PrepareRunningMateIcon(player, r->currentState, key, icon) && IsAgentIconType(icon.iconType))
                game->SendAddIcon(icon);
        }
    }
    // Ads and activists are placed by every machine, as when their records are confirmed.
    std::vector<int32_t> ads, activists;
    for (const classAd* ad = GetFirstAd(); ad; ad = ad->GetNextAd()) ads.push_back(ad->GetId());
    for (const CPoliticalActivist* activist : GetHiredActivists()) activists.push_back(activist->GetId());
    for (int32_t id : ads) PlaceAdIcon(*this, id, nextTick());
    for (int32_t id : activists) {
        GameMessageIcon placed;
        // A street activist nobody owns yet comes back as its marker, with the flash it had.
        if (PlaceActivistIcon(*this, id, nextTick(), nullptr, &placed) && IsQuestionMarkIconType(placed.iconType))
            RevealMarkerIcon(placed);
    }
}

void classWorld::EndCurrentGame()
{
    // First, while the players and the election mark still stand: the online game's report
    // carries their scores. The leave paths of the menus quit before they get here. It goes out
    // through the library, so no world lock is held (see the threads rule above).
    GetGameFlowServices().LeaveOnlineGame();
    classGame* game = GetGame();
    if (game) {
        game->ClearSoloRestartMark();
        game->SetCampaignRunning(0);
        game->SetGamePassword(nullptr);
    }
    {
        WorldWriteLock lock;
        ClearCampaign();
        ReleaseStructureDefinitions();
        DestroyObjectList();
    }
    // The scenes wait for the render thread to let go of them: outside the lock.
    ReleaseMapScene();
    // The next campaign builds a fresh stage (a screen still holding this one shows as a leak).
    if (ICandidateLooks* looks = GetCandidateLooks()) looks->DropStage(true);
    {
        WorldWriteLock lock;
        ClearScenario();
        m_campaignOver = false;
        SetSetupValue(0, static_cast<uint32_t>(std::time(nullptr)));
        for (size_t block : WorldSetupLayout::kCandidateBlock) Write32(m_worldSetup.data() + block + kLastField, 0);
        m_openingCameraMoveDone = false;
        m_presentationSkipped = false;
        m_actionMode = 14;
    }
    ResetAchievements();
}
