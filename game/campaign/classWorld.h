// The campaign world: the map of states, the two players, the week clock, the vote table, the
// election tallies and the national poll history. One per process.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "game/campaign/CAsset.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/PartyTriple.h"

class CCandidateConfig;
class CBXGameObject;
class CForum;
class CGameObjectManager;
class CQuestion;
class CResponse;
class CSpecialInterest;
class ISceneNode;
class CHeadquarters;
class CPoliticalActivist;
class classAd;
struct AdRecord;
struct CampaignActionObjects;
struct CampaignPayload;
struct FundRaisePayload;
class CIssue;
class classCandidateFromFile;
class CScenario;
class CState;
class CStateMap;
class classCandidate;
class classPlayer;
class classState;
struct SavedCampaign;
struct SavedCampaignCarry;

// Threads. Everything here is changed on the main thread. The computer opponent reads the world
// from its own thread; it holds a WorldReadLock while it reads, and every main-thread change of
// the world (applying a confirmed game message, the week pass, loading) holds a
// WorldWriteLock, so a reader never sees a half-made change. The world lock is not recursive: a
// path that holds it never calls code that may take it again (EndCurrentGame takes it itself),
// and it is never held across a wait for the network, the disk, the render thread or another
// thread's answer. Reads of support may recompute the vote table lazily; that recomputation and
// every read of the table run under the world's vote lock, so two readers never recompute at
// once. Each player's stance cache has its own lock.
class classWorld {
public:
    static constexpr int32_t kMaxStates = 100;
    static constexpr int32_t kPollWeeks = 200;
    static constexpr size_t kWorldSetupSize = 2024;

    struct OperativeRecord {
        int32_t startState;
        int32_t side;
        int32_t currentState;
        uint8_t neighbourFlag;     // 1: also influences the adjacent states
    };
    struct ForumSlot {
        std::string forumName;
        std::string secondText;
        int32_t owner;
    };

    classWorld();
    ~classWorld();
    classWorld(const classWorld&) = delete;
    classWorld& operator=(const classWorld&) = delete;

    // Locks of the threads rule above.
    std::shared_mutex& GetWorldLock() { return m_worldLock; }
    // Guards the vote table, the states' dirty bytes and their cached top-issue lists.
    std::recursive_mutex& GetVoteLock() { return m_voteLock; }

    // Identity.
    const std::string& GetName() const { return m_gameId; }
    void SetName(const char* id) { m_gameId = id ? id : ""; }
    // A new game identifier from the local time (yyyyMMddhhmmss + milliseconds, at least two
    // digits), echoed to the debug output.
    void MakeGameIdentifier();
    const std::string& GetGameName() const { return m_gameName; }
    void SetGameName(const char* name) { m_gameName = name ? name : ""; }
    const std::string& GetPlayerName() const { return m_playerName; }
    void SetPlayerName(const char* name) { m_playerName = name ? name : ""; }
    const std::string& GetMapName() const { return m_mapName; }

    // The map. The world keeps one reference of the map; setting a map numbers its states,
    // re-allocates the vote table, recomputes the electoral-vote statistics and resets the poll
    // history.
    void SetStateMap(CStateMap* map);
    CStateMap* GetStateMap(bool addRef = false) const;
    int32_t GetStateCount() const;
    CState* GetState(int32_t index) const;
    classState* GetClassState(int32_t index) const;
    CState* FindStateById(int32_t id) const;
    CScenario* GetScenario() const { return m_scenario; }

    // Issues and traits.
    CIssue* FindIssue(const char* name) const;          // a trait wins over an issue
    CIssue* GetIssueByIndex(int32_t index) const;       // issues first, then traits
    int32_t GetIssueCount() const;                      // issues + traits
    CIssue* GetRandomIssue() const;
    // Every party importance of every issue and trait becomes 1 + a seeded draw 0..9; the
    // per-state values are refilled from them.
    void RandomizeIssueImportance();

    // Players.
    classPlayer* CreatePlayer(int32_t side, int32_t controller);   // 0 and 1 only
    classPlayer* CreatePlayer(int32_t side, const classCandidateFromFile* candidate, CCandidateConfig* candidateConfig,
                              const classCandidateFromFile* runningMate, CCandidateConfig* runningMateConfig,
                              int32_t controller);
    void DeletePlayer(int32_t side);
    classPlayer* GetPlayer(int32_t side) const;
    classCandidate* GetPlayerCandidate(int32_t side) const;
    classCandidate* GetActiveCandidate() const;
    classCandidate* GetInactiveCandidate() const;
    classPlayer* FindPlayerOfCandidate(const classCandidate* candidate) const;
    classPlayer* FindPlayerByParty(int32_t party, int32_t* sideOut) const;   // side 2 when none
    classCandidate* FindPlayerCandidateBySide(int32_t party) const;
    bool IsOtherSide(int32_t party) const;
    bool PlayerOneLeadsElection() const;
    uint32_t GetActivePlayer() const { return m_activePlayer; }
    void SetActivePlayer(uint32_t side) { m_activePlayer = side & 1; }

    // Map objects and activists.
    int32_t GetMapObjectGraphicKind(int32_t type) const;
    static int32_t GetActivistIconType(int32_t kind, int32_t side);
    static int32_t FindActivistRowByIconType(int32_t iconType);
    static const char* GetActivistConfigFile(int32_t row);
    static void GetActivistTintSlots(int32_t row, int32_t& first, int32_t& second);

    // Operatives and forum slots.
    OperativeRecord* AddOperative(int32_t side, int32_t state, bool neighbour);
    OperativeRecord* FindRunningMateRecord(uint32_t key) const;
    // Drops the record of the key; false when there is none.
    bool RemoveOperative(uint32_t key);
    static uint32_t MakeOperativeKey(int32_t side, uint8_t flag, int32_t startState);
    const std::vector<OperativeRecord*>& GetOperatives() const { return m_operatives; }
    int32_t AddForumSlot(const char* forumName, const char* secondText, int32_t owner);
    ForumSlot* GetForumSlot(int32_t index);
    size_t GetForumSlotCount() const { return m_forumSlots.size(); }

    // Modes and clock.
    uint32_t GetMapMode() const { return m_mapMode; }
    void SetMapModeValue(uint32_t mode) { m_mapMode = mode; }
    // Stores the map mode and has the presenter show it; what the presenter returns (0 without
    // one, or when the main screen is missing or hidden).
    int32_t SetMapMode(uint32_t mode);
    int32_t GetActionMode() const { return m_actionMode; }
    // Stores the mode alone (no window closed or opened).
    void SetActionModeValue(int32_t mode) { m_actionMode = mode; }
    uint32_t GetNetworkRole() const { return m_networkRole; }
    void SetNetworkRole(uint32_t role) { m_networkRole = role; }
    uint32_t GetCurrentWeek() const { return m_currentWeek; }
    void SetCurrentWeek(uint32_t week) { m_currentWeek = week; }
    uint32_t GetLastWeek() const { return m_lastWeek; }
    void SetLastWeek(uint32_t week) { m_lastWeek = week; }
    float GetWeekFraction() const { return m_weekFraction; }
    void SetWeekFraction(float f) { m_weekFraction = f; }
    bool IsElectionRunning() const { return m_electionRunning != 0; }
    void SetElectionRunning(bool on) { m_electionRunning = on ? 1 : 0; }

    // Action modes.
    // Makes the mode the action mode, has the presenter close every action window that does not
    // belong to it and asks it for the mode's window: 2 ad, 3 speech, 4 fund-raiser, 5 candidate
    // details, 7 headquarters, 10 and 11 political capital, 12 special interests, 13 exit poll,
    // 14 title menu, 15 news, 16 assets, 17 running-mate set-up, 18 election results, 19 end-game
    // summary; 1 (interview) opens nothing, and any other mode returns to the main screen.
    // Main thread only.
    void SetActionMode(int32_t mode);

    // The world-setup record (2024 bytes, little-endian fields).
    uint8_t* GetWorldSetup() { return m_worldSetup.data(); }
    const uint8_t* GetWorldSetup() const { return m_worldSetup.data(); }
    uint32_t GetSetupValue(size_t offset) const;
    void SetSetupValue(size_t offset, uint32_t value);
    float GetStartingFundsFactor() const;
    uint32_t GetDifficulty() const { return ClampDifficulty(GetSetupValue(WorldSetupLayout::kDifficulty)); }

    // Polls.
    // The side whose candidate stands for the Left party: 1 when player 0's party is not Left.
    int32_t GetLeftPartySide() const;
    // Exchanges a triple between side order and party order (PartyTriple.h): the two first
    // values swap when the Left party is side 1; the third stays. Its own inverse.
    PartyTriple SwapSideAndPartyOrder(const PartyTriple& triple) const;
    // By party (Left share, Right share, undecided).
    PartyTriple GetPollHistory(int32_t week) const;    // -1: the current week
    void SetPollHistory(int32_t week, const PartyTriple& poll);
    void ResetPollHistory();
    PartyTriple ComputeNationalPoll();
    bool IsActiveShareBelow(int32_t share);
    bool IsActiveShareAbove(int32_t share);

    // Vote table.
    void AllocateStateVotes();
    void FreeStateVotes();
    bool HasVoteTable() const { return m_voteStateCount != 0; }
    int32_t GetStateSupport(int32_t state, int32_t side);
    void MarkVotesDirty() { m_votesDirty.store(1, std::memory_order_relaxed); }
    bool AreVotesDirty() const { return m_votesDirty.load(std::memory_order_relaxed) != 0; }
    void RecomputeStateVotes();
    // Draws every state's lean again from rand(); called right after the shared seeding.
    void RedrawStateLeans();

    // Election tallies and allegiance.
    void ResetElectionTallies();
    void RecordStateOutcome(int32_t state, int32_t outcome);
    int32_t GetStateOutcome(int32_t state) const;
    uint32_t GetDecidedStateCount() const { return m_decidedStates; }
    uint32_t GetVotingStateCount() const { return m_votingStates; }
    uint32_t GetTotalElectoralVotes() const { return m_totalElectoralVotes; }
    uint32_t GetUndecidedElectoralVotes() const { return m_undecidedElectoralVotes; }
    void ComputeElectoralVoteStats();
    uint32_t GetSmallestElectoralVotes() const { return m_smallestEV; }
    uint32_t GetLargestElectoralVotes() const { return m_largestEV; }
    uint32_t GetAverageElectoralVotes() const { return m_averageEV; }
    void AssignStateAllegiance();
    int32_t GetStateAllegiance(int32_t state) const;
    int32_t ToggleStateAllegiance(int32_t state);
    int32_t GetAllegianceElectoralVotes(int32_t side) const;

    // Replaces the map's issues and traits with the issue records in the bytes (the saved-game
    // records' reader); 0 for an empty buffer or without a map.
    int32_t LoadIssuesFromSyncData(const uint8_t* bytes, uint32_t length);

    classCandidate* GetFocusedCandidate() const { return m_focusedCandidate; }
    void SetFocusedCandidate(classCandidate* candidate) { m_focusedCandidate = candidate; }

    // Campaign life cycle (the parts that belong to the world itself).
    void ClearCampaign();
    void ResetCampaign();

    // Assets.
    // One row for every map icon added through a confirmed add-icon record, in the order they
    // came; the keyboard's token selection walks them. Changed on the main thread under the
    // world's write lock (the dispatcher takes it, the ad deletion runs under it) and read on the
    // main thread only: the computer opponent's thread never reads them. Emptied with the
    // campaign.
    // Adds the icon's row (the tick given, the current week); an icon that has a row already
    // (an add-icon record that overwrote it) keeps that row, and the result is false.
    bool AddAsset(int32_t iconId, int32_t creationTick);
    // The first row of the icon, null when none (valid until the list changes).
    const CAsset* FindAsset(int32_t iconId) const;
    // Removes the first row of the icon; false when there is none.
    bool RemoveAsset(int32_t iconId);
    const std::vector<CAsset>& GetAssets() const { return m_assets; }
    void ClearAssets();
    // A structure's icon goes: a cloud of dust where it stood (when the map shows it), its deletion
    // asked of the controller and its row removed; an icon that is not a structure stays.
    void DemolishStructureIcon(int32_t iconId);

    // World support: party names, the scenario's state map, the issue data a host sends, the
    // music that follows the standing.
    // Party 0..2 from the scenario (its PartyName, plural name and PartyImage); without a
    // scenario the "Common" text "DefaultParty<n>" for every one; "" (or null) for others.
    std::string GetPartyName(int32_t party) const;
    std::string GetPartyShortName(int32_t party) const;
    const char* GetPartyLogo(int32_t party) const;
    // Drops the scenario's per-campaign data, releases the state map and the scenario.
    void ClearScenario();
    // Replaces the state map by the scenario's "Map.xml" (none without a scenario); false when
    // no map was loaded.
    bool LoadStateMap();
    // LoadIssuesFromSyncData changes nothing unless every byte belongs to a complete issue
    // record and there are 1..kMaxSyncIssues of them; it returns the number of records taken.
    // The caller holds the world's write lock.
    static constexpr int32_t kMaxSyncIssues = 512;
    // The music the standing asks for at a week change: null to keep the track (resume it when
    // silent), else the track to play.
    enum class StandingMusic { Keep, Resume, Title, Election, Losing, Winning };
    StandingMusic ChooseStandingMusic(bool campaignRunning);
    static const char* GetStandingMusicName(StandingMusic music);
    // At each week change and when a game starts or ends: plays the track the standing asks
    // for through the game controller (or resumes the current one).
    void PlayMusicByStanding();
    // Opening camera move: once per world, the map camera flies from where it stands to the
    // state map's view centre; nothing until there is a map to fly over.
    void StartOpeningCameraMove();
    bool IsOpeningCameraMoveDone() const { return m_openingCameraMoveDone; }
    // The player's wish to skip election night's show: its camera flights and state tints end at
    // once. Each campaign starts (and ends) without it.
    void SetPresentationSkipped(bool on) { m_presentationSkipped = on; }
    bool IsPresentationSkipped() const { return m_presentationSkipped; }

    // Scenario lookups and game objects.
    // The scenario's endorsement (special interest) of that name; null without a scenario.
    CSpecialInterest* GetEndorsementDef(const char* name) const;
    // Empties the list and fills it with the scenario's endorsements; their number (0 without a
    // scenario or list).
    int32_t ListEndorsements(std::vector<CSpecialInterest*>* out) const;
    // True when one of the scenario's endorsements has no holder yet (holder -1).
    bool HasUnclaimedEndorsement() const;
    // The scenario's forum (television show) of that name, letter case ignored; null when none.
    CForum* FindForumDef(const char* name) const;
    // The scenario's two tables built from its forums' question files, keyed by the upper case
    // of forum and tag: the question under a key, the response under a key (null when absent),
    // and the keys of the main questions of an issue and a forum (either empty: any), in key
    // order; the count (0 without a scenario or list).
    CQuestion* FindForumEntryValue(const char* key) const;
    CResponse* FindForumEntry(const char* key) const;
    int32_t ListForumEntries(const char* issue, const char* forum, std::vector<std::string>* out) const;
    // One of the scenario's forums drawn with the engine's generator; null when it has none.
    CForum* GetRandomScenarioEntry() const;
    // The scenario's flag image, "US_Flag_50.png" without a scenario.
    const char* GetFlagImageName() const;
    // The average over the states from firstState (-1: all) to the last of the side's strength
    // comparison (ComputeStrengthComparison), each state weighted by its electoral votes;
    // zeros when those states hold no electoral votes.
    PartyTriple GetWeightedStateTriple(int32_t side, int32_t firstState);
    // The map's game objects: a list for kMapObjectTypes kinds and kMapObjectCapacity objects,
    // owned by the world; null until CreateObjectList. Object identifiers of -1 stand for none.
    CGameObjectManager* GetObjectList() const { return m_objectList.get(); }
    // Destroys the list (every object and template) and makes a new, empty one.
    void CreateObjectList();
    void DestroyObjectList();
    // The kind's template: the map display's figure of the appearance (material slots A and B
    // in the kind's party colour, -1: none); none when there is no appearance or map display.
    void SetObjectNode(int32_t kind, CCandidateConfig* source, int32_t slotA, int32_t slotB);
    // The map display's maker of such a figure (a node with one reference for the caller, or
    // null), installed while the display exists.
    using ObjectGraphicMaker = ISceneNode* (*)(int32_t kind, CCandidateConfig* source, int32_t slotA, int32_t slotB);
    static void SetObjectGraphicMaker(ObjectGraphicMaker maker);
    void ClearObjectNode(int32_t kind);
    // The map display's maker of every map-object type's template, installed while it exists
    // (the world makes no scene node of its own); SetupMapObjectTypes runs it once the types are
    // set. A type whose node cannot be made stays without one.
    using ObjectTypeGraphicsMaker = void (*)(classWorld& world);
    static void SetObjectTypeGraphicsMaker(ObjectTypeGraphicsMaker maker);
    void RemoveObject(int32_t id);
    // The object with a reference for the caller; null for -1 or an unknown identifier.
    CBXGameObject* GetObject(int32_t id) const;
    // A map object of the type, shown when visible or when a texture file is named (the texture
    // goes into material slot 2); an activist figure shown takes its party's colour in its tint
    // slots. In map-icon-only mode only types 40 and 41 are made. The identifier, or -1.
    int32_t CreateMapObject(const char* name, int32_t type, int32_t visible, const char* texture);

    // Campaign actions: ads, structures, speeches, fund-raisers, interview answers, activists,
    // map-object types, tallies, issue impact and map colours.
    struct IssueSummary {
        std::string issue;
        PartyTriple values;      // Left share, Right share, weight share (percent)
    };
    struct MapObjectType {
        int32_t owner = -1;      // the owning party (GetMapObjectGraphicKind)
        std::string model;       // the model or figure configuration it is drawn with
        bool figure = false;     // drawn as a figure of an appearance (model names its file)
        int32_t tintSlots[2] = {-1, -1};   // a figure's material slots in the party colour
    };
    static constexpr int32_t kMapObjectTypes = 73;
    static constexpr int32_t kMapObjectCapacity = 128;
    int32_t AddAd(const AdRecord& record, int32_t identifier);
    classAd* FindAd(int32_t identifier) const;
    bool DeleteAd(int32_t identifier);
    classAd* GetFirstAd() const;
    size_t GetAdCount() const;
    const char* GetAdName(int32_t type) const;
    void BuildStructureDefinitions();
    void ReleaseStructureDefinitions();
    CHeadquarters* GetStructureDef(int32_t type, bool addRef = false) const;
    int32_t GetStructureDefinitionLevel(int32_t type) const;
    int32_t GetNextLevelStructureCost(int32_t type) const;
    float GetStructureBaseAwareness(int32_t type) const;
    int32_t SetupMapObjectTypes();
    const MapObjectType* GetMapObjectType(int32_t type) const;
    // Adds into the two triples: by side with the projection flag, by party without it.
    void TallyElectionResults(PartyTriple& electoral, PartyTriple& popular, bool projection);
    int32_t ComputeFinalScore(int32_t side, bool projection, bool store);
    void ComputeIssueSummary(std::vector<IssueSummary>& out);
    bool ComputeSpeechEffect(CampaignPayload& record);
    bool CollectFundRaiser(FundRaisePayload& record);
    bool ApplyInterviewResponse(int32_t side, int32_t state, const char* responseName);
    CPoliticalActivist* HireActivist(int32_t state, int32_t kind, int32_t identifier);
    CPoliticalActivist* FindActivist(int32_t identifier) const;
    void DeleteActivist(int32_t identifier);
    void AddWorkingActivist(int32_t identifier);
    void RemoveWorkingActivist(int32_t identifier);
    int32_t ListActivistsOfOwner(int32_t owner, std::vector<CPoliticalActivist*>& out) const;
    const std::vector<CPoliticalActivist*>& GetHiredActivists() const;
    const std::vector<CPoliticalActivist*>& GetWorkingActivists() const;
    PartyTriple ComputeIssueImpact(int32_t state, const char* issue);
    PartyTriple ComputeStrengthComparison(int32_t state, int32_t side);
    void UpdateMapColors(int32_t lastState);
    bool GetPartyColor(int32_t party, std::array<float, 4>& out) const;
    bool WasCheatUsed() const;
    void SetCheatUsed(bool on);
    // Destroys every ad and activist (a campaign's end, a new campaign, a load).
    void ClearActionObjects();

    // Campaign flow: new campaign set-up, the week pass and the end of a campaign.
    // Starts a new campaign from a world-setup record (2024 bytes; a shorter record is padded
    // with zeros) or, while the controller's restored flag is set, finishes a loaded one.
    void StartNewGame(const std::vector<uint8_t>& setupRecord);
    // A loaded campaign's running mates and operatives (sent when sendsTokens is set), ads and
    // activists get their map icons again; nothing without a map.
    void RestoreLoadedIcons(bool sendsTokens);
    void EndCurrentGame();
    void RandomizeMap();
    // The states' population, wealth, electoral votes and shares back to the content's (a
    // shaken-up campaign changed them in place).
    void RestoreStatesAsRead();
    void ResetStatesForNewCampaign();
    void InitStateAllegianceByWinner();
    void ResetIssues(bool refill);
    // Makes the scenario current (one reference kept; null releases it) and loads its map
    // through the map loader when one is installed.
    void SetScenario(CScenario* scenario);
    // The week pass (awareness, structures, operatives, ads, decay, poll, players, votes or
    // the election); neither reads nor changes the current week.
    void ProcessWeek();
    // Adds the amount as awareness of the side to every state adjacent to the state; 0 when the
    // state does not exist, else the number of states reached.
    int32_t AddAwarenessToAdjacentStates(int32_t state, float amount, int32_t side);
    void Refresh();
    bool IsCampaignOver() const { return m_campaignOver; }
    void SetCampaignOver(bool on) { m_campaignOver = on; }
    // The world's candidate stage and set-up images (set by the set-up; shown by the screens).
    const std::string& GetSetupSceneImage() const { return m_setupSceneImage; }

    // Saved games.
    // Writes the campaign into the file (built in memory first, then written and flushed); 1 on
    // success, 0 when the file could not be created or written completely.
    int32_t SaveGame(const char* fileName);
    // Reads the whole file and checks every record before anything changes; only then is the
    // running game ended and the campaign replaced. 1 on success; 0 leaves the running game as
    // it was. A bare name is also looked for in the save folder.
    int32_t LoadGame(const char* fileName);
    // The saved game's bytes (header included); false when the stream failed.
    bool WriteSaveGame(std::ostream& out);
    // As LoadGame, from bytes in memory.
    bool LoadSaveGameBytes(const uint8_t* data, size_t size);
    // Reads and checks bytes without touching the world (null when they are not a valid
    // saved game); ApplySavedCampaign then makes the result the running campaign.
    std::unique_ptr<SavedCampaign> ParseSaveGame(const uint8_t* data, size_t size) const;
    void ApplySavedCampaign(SavedCampaign& saved);

private:
    int32_t ComputeSideTotal(CState* state, int32_t side, const std::vector<PartyTriple>& importances,
                             const PartyTriple& sums, const uint32_t voters[3], float traitFactors[2]);
    PartyTriple CandidateStrength(CState* state, int32_t side, const CIssue* issue, float traitFactor);
    float TraitFactor(int32_t side);
    void RecomputeLocked();

    std::string m_gameId;
    std::string m_gameName;
    std::string m_playerName;
    std::string m_mapName;
    CStateMap* m_stateMap = nullptr;     // one reference
    CScenario* m_scenario = nullptr;
    classPlayer* m_players[2] = {nullptr, nullptr};
    std::vector<OperativeRecord*> m_operatives;
    std::array<int32_t, kMaxStates> m_stateOutcomes;
    std::vector<int32_t> m_allegiance;
    uint32_t m_smallestEV = 0, m_largestEV = 0, m_averageEV = 0;
    std::vector<ForumSlot> m_forumSlots;
    uint32_t m_mapMode = 0;
    uint32_t m_networkRole = 0;
    int32_t m_actionMode = -1;
    // Opening camera move.
    bool m_openingCameraMoveDone = false;
    bool m_presentationSkipped = false;
    uint32_t m_activePlayer = 0;
    uint32_t m_currentWeek = 1;
    uint32_t m_lastWeek = 0;
    float m_weekFraction = 0.0f;
    uint32_t m_totalElectoralVotes = 0;
    uint32_t m_votingStates = 0;
    uint32_t m_decidedStates = 0;
    uint32_t m_undecidedElectoralVotes = 0;
    std::vector<std::array<int32_t, 2>> m_votes;     // one record per state
    uint32_t m_voteStateCount = 0;
    std::atomic<uint32_t> m_votesDirty{1};
    uint32_t m_electionRunning = 0;
    classCandidate* m_focusedCandidate = nullptr;
    std::vector<PartyTriple> m_pollHistory;
    std::array<uint8_t, kWorldSetupSize> m_worldSetup{};

    std::shared_mutex m_worldLock;
    std::recursive_mutex m_voteLock;      // the vote table and the states' dirty bytes

    // Campaign actions: the ads, activists, structure definitions and map-object types.
    struct ActionObjectsDeleter {
        void operator()(CampaignActionObjects* objects) const;
    };
    CampaignActionObjects& Actions() const;
    mutable std::unique_ptr<CampaignActionObjects, ActionObjectsDeleter> m_actions;

    // Assets.
    std::vector<CAsset> m_assets;

    // Scenario lookups and game objects.
    struct ObjectListDeleter {
        void operator()(CGameObjectManager* list) const;
    };
    std::unique_ptr<CGameObjectManager, ObjectListDeleter> m_objectList;

    // Campaign flow.
    bool m_campaignOver = false;
    std::string m_setupSceneImage;

    // Saved games: what a loaded file held for subsystems that keep no record here yet, written
    // back unchanged when the campaign is saved again.
    std::shared_ptr<SavedCampaignCarry> m_saveCarry;
};

// The one world of the process.
classWorld* GetWorld();
// Creates the world (once; a second call keeps the first world and returns false).
bool InitializeWorld();
void DeleteWorld();

// Scoped holds of the world's lock: shared for a reading thread, exclusive for a change.
class WorldReadLock {
public:
    WorldReadLock();
    ~WorldReadLock();
    WorldReadLock(const WorldReadLock&) = delete;
    WorldReadLock& operator=(const WorldReadLock&) = delete;
private:
    classWorld* m_world;
};
class WorldWriteLock {
public:
    WorldWriteLock();
    ~WorldWriteLock();
    WorldWriteLock(const WorldWriteLock&) = delete;
    WorldWriteLock& operator=(const WorldWriteLock&) = delete;
private:
    classWorld* m_world;
};

// The last week of a campaign length option: 21, 41, 81, 121 (41 for any other value).
uint32_t CampaignLengthToLastWeek(uint32_t option);
// A week of the nominal 41-week campaign in this campaign's weeks (0 without a world).
uint32_t ScaleCampaignWeek(uint32_t week);
// 1..8 for the activist object types 15..22, 0 otherwise.
int32_t TypeToActivistIndex(int32_t type);
// 1 plus each positive trait of the player raised to its weight (charisma's weight given); 1
// without a player. A negative trait counts as 0.
float SumTraitFactor(classPlayer* player, float charismaExponent);
// The word bucket 1..7 of a rating -100..100.
int32_t RatingBucket(float rating);
