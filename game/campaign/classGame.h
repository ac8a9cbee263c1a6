// The game controller's campaign half: the running game's and the network game's state,
// starting and stopping the campaign clock and the computer opponent. One per process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "game/campaign/OpenInterviews.h"
#include "game/shell/DeferredGameMessages.h"
#include "platform/win32/WinTypes.h"

class CAIThread;
class CMultiplayerEngine;
struct FundRaisePayload;
struct SidePayload;
struct CampaignPayload;
// Game messages.
struct CandidateSetupBlock;
struct MAP_ICON_DATA;
using GameMessageIcon = MAP_ICON_DATA;
struct IconMovePayload;
struct MultiplayerPacket;
struct InterviewAttendPayload;
// Campaign flow.
class classCandidate;
class classCandidateFromFile;
struct ActivistPayload;
struct ElectionResultsPayload;
struct EndorsePayload;
struct HeadquartersPayload;
struct NewAdPayload;
struct HeadquartersDeletePayload;
struct CandidateInfoPayload;
struct InterviewResponsePayload;

// Threads: every operation runs on the main thread, except that the online-service bridge reads
// the lobby user names from its own thread; they are replaced and read under the lobby lock.
class classGame {
public:
    static constexpr size_t kMusicNameSize = 76;
    // Grace given to the computer opponent's thread to end once it was told to stop.
    static constexpr unsigned long kAIStopGraceMs = 1000;

    classGame();
    ~classGame();
    classGame(const classGame&) = delete;
    classGame& operator=(const classGame&) = delete;

    // Requests.
    void UnblockRequests() { m_requestBlock = 0; }
    void BlockRequests() { m_requestBlock = 1; }
    // The campaign is set up on this machine: the other player of the match (never the lobby
    // server) is told, and its requests may run from then on. False when it cannot be sent.
    bool SendPlayerReady();
    bool AreRequestsBlocked() const { return m_requestBlock != 0; }
    // The turn suspension is the request block: set from the controller's set-up, while a
    // campaign is set up and while a game is handed to the computer; the start of a campaign
    // clears it.
    void ClearTurnSuspension() { m_requestBlock = 0; }

    // The solo-restart mark is the lobby flag under the name its readers know: a game started while
    // it is set is played alone, and a host with it set fills and sends the opponent's block
    // itself. The game set-up window sets it when the other player has left; leaving a game clears
    // it (ending a network game's network part), and a new connection drops it without ending
    // anything.
    void SetSoloRestartMark(uint32_t mark) { m_lobbyFlag = static_cast<int32_t>(mark); }
    uint32_t GetSoloRestartMark() const { return static_cast<uint32_t>(m_lobbyFlag); }
    void ClearSoloRestartMark() { SetLobbyFlag(0); }

    // Clock state.
    void SetGameState(int32_t tick) { m_currentTick = tick; }
    int32_t GetGameState() const { return m_currentTick; }
    void SetWeekCounter(uint32_t n) { m_weekCounter = n; }
    uint32_t GetWeekCounter() const { return m_weekCounter; }
    int32_t GetNextAdId() const { return m_nextAdId; }
    void SetNextAdId(int32_t id) { m_nextAdId = id; }
    // Ads withdrawn, and structures pulled down, while their add-icon record was still on its
    // way: the icon is taken off again when it arrives. Identifiers start again with each
    // campaign, so its start forgets them.
    void ForgetWithdrawnIcons()
    {
        m_withdrawnAdsAwaitingIcon.clear();
        m_iconsOnTheWay.clear();
        m_withdrawnIconsAwaitingArrival.clear();
    }

    // Network game.
    uint8_t SetMultiplayer(int mp, int host);      // returns the host flag
    bool IsMultiplayer() const { return m_multiplayer != 0; }
    bool IsHost() const { return m_host != 0; }
    void SetNetworkMode(int32_t mode) { m_networkMode = mode; }
    int32_t GetNetworkMode() const { return m_networkMode; }
    bool IsLocalGameMode() const { return m_networkMode == 1; }
    bool IsOnlineGame() const { return m_networkMode == 2; }
    bool IsOnlineMode() const { return m_networkMode == 3; }
    void SetReturnWindow(void* window) { m_returnWindow = window; }
    bool HasReturnWindow() const { return m_returnWindow != nullptr; }
    int32_t GetPlayersConnected() const { return m_playersConnected; }
    void SetPlayersConnected(int32_t n) { m_playersConnected = n < 1 ? 1 : n; }
    void SetGamePassword(const char* password) { m_password = password ? password : ""; }
    bool HasGamePassword() const { return !m_password.empty(); }
    const std::string& GetGamePassword() const { return m_password; }
    void SetPlayerList(const std::vector<std::string>& names);
    std::vector<std::string> GetPlayerList();
    void SetCandidateInfoReceived(int32_t v) { m_candidateInfoReceived = v; }
    void SetOpponentInfoReceived(int32_t v) { m_opponentInfoReceived = v; }
    bool BothSetupsReceived() const { return m_candidateInfoReceived && m_opponentInfoReceived; }
    void SetLatencyEstimate(float ms) { m_latency = ms; }
    float GetLatencyEstimate() const { return m_latency; }

    // Weeks and moves.
    uint8_t GetWeekEndFlag(int32_t side) const { return (side == 0 || side == 1) ? m_weekEndFlags[side] : 0; }
    void SetWeekEndFlag(int32_t side, uint8_t on);
    bool IsComputerMoveUnderWay() const { return m_computerMoveUnderWay != 0; }
    bool IsLocalMoveUnderWay() const { return m_localMoveUnderWay != 0; }
    void SetComputerMoveUnderWay(bool on) { m_computerMoveUnderWay = on; }
    void SetLocalMoveUnderWay(bool on) { m_localMoveUnderWay = on; }
    uint8_t GetLeaderAtCheckpoint(int32_t i) const { return (i >= 0 && i < 4) ? m_leaderAtCheckpoints[i] : 0; }
    void SetLeaderAtCheckpoint(int32_t i, uint8_t side);

    // Music.
    const char* GetCurrentMusic() const { return m_music; }
    void SetCurrentMusicName(const char* name);

    // Campaign state.
    bool IsCampaignRunning() const { return m_campaignRunning != 0; }
    bool IsCampaignEnded() const { return m_campaignEnded != 0; }
    void SetCampaignEnded(bool on) { m_campaignEnded = on ? 1 : 0; }
    bool IsRestored() const { return m_restored != 0; }
    void SetRestored(bool on) { m_restored = on ? 1 : 0; }
    int32_t GetLobbyFlag() const { return m_lobbyFlag; }

    // Starts or stops the campaign: the clock, and the computer opponent's thread for the side
    // whose controller is 1 (single player only).
    void SetCampaignRunning(int on);
    // The opponent left a network game: the other side is handed to the computer.
    void ContinueAgainstComputer();
    // A player left a network game (only the player count here; the windows' part belongs to
    // the screens).
    void OnPlayerQuitCount();

    // World support: leaving a campaign, a player leaving, the lobby flag, the host's issue data.
    // The quit command: the campaign music stops, the campaign ends, a network game ends, the
    // clock stops, the computer opponent is stopped (bounded), the world leaves the campaign
    // and the main window is asked to close.
    void QuitFromCampaign();
    // Clearing the lobby flag after it was set ends a network game's flags and its engine; the
    // flag then becomes on.
    void SetLobbyFlag(int32_t on);
    // The box that tells the local player that the other player left a running campaign
    // (string table "Errors", title "PlayerQuit"); offersContinue: Yes/No with command 1535,
    // answered by ContinueAgainstComputer.
    struct PlayerQuitNotice {
        bool show = false;
        const char* title = "PlayerQuit";
        const char* text = nullptr;
        bool offersContinue = false;
        uint32_t command = 0;
    };
    // A player of a network game left: the count, and the notice the campaign screen shows
    // (nothing when the local side is the one that left).
    PlayerQuitNotice OnPlayerQuit(int32_t side);
    // GAMEMSG_GAMESYNCISSUEDATA as parsed (its length already matched the bytes received):
    // taken only from the host of a network game while no campaign runs; the world's issues
    // are replaced under the world's write lock (the caller must not hold it).
    bool ApplyGameSyncIssueData(const std::vector<uint8_t>& issueData, bool fromHost);

    // The computer opponent's thread, null when none runs.
    CAIThread* GetAIThread() const { return m_aiThread; }
    // Threads that did not end within the grace period; kept alive until exit.
    size_t GetAbandonedThreadCount() const { return m_abandonedThreads.size(); }

    // Preferences of section "GameOptions".
    bool IsShowNewsEnabled() const;
    bool IsShowHelpOnStartGame() const;

    // A received GAMEMSG_GAMESYNCISSUEDATA record (8: uint32 length, 12: issue data) is
    // accepted only from the host of a network game, while no campaign runs, and only when
    // the length fits the bytes received; dataLength receives the length.
    bool CheckIssueSyncRecord(const uint8_t* record, size_t received, bool fromHost, uint32_t& dataLength) const;
    // Checks the record and hands its issue data to the world.
    bool ApplyWorldData(const uint8_t* record, size_t received, bool fromHost);

    // ---- Game messages (the builders, the dispatcher and the receipt live with the shell) ----

    // Set-up: registers the controller as the game-message senders' route, with the main
    // window that receives window message 1524 and the multiplayer engine (null in single
    // player). Clears the ended mark and the deferred records of an earlier campaign.
    void Init(HWND mainWindow, CMultiplayerEngine* engine);
    // Unregisters the route (also done by the destructor of the shell's route object).
    void Shutdown();
    HWND GetMainWindowHandle() const { return m_mainWindow; }
    CMultiplayerEngine* GetMultiplayerEngine() const { return m_engine; }
    bool IsGameEnded() const { return m_campaignEnded != 0; }

    // Builders: each builds its request, validates it and hands it to the sender; false when
    // blocked, invalid or not sent.
    bool RequestFundRaiser(int32_t side, HANDLE event);
    bool RequestBuildCapital(int32_t side, HANDLE event);
    bool RequestEndWeek(int32_t side, HANDLE event);
    // Campaign actions: the deletions that ads and activists ask for themselves (an unpaid ad
    // with "KillAds", an instant activist, a fixer and its target); built like the requests above.
    bool RequestDeleteAd(int32_t adId);
    bool RequestDeleteActivist(int32_t identifier, uint8_t report);
    bool SendGameSync();
    // PINGPONG / PINGPONG_RESPONSE in a network game: the host folds an answer into the latency
    // estimate; a guest takes the host's estimate and answers with its own tick count.
    void HandlePing(int32_t identifier, uint32_t pingTick, uint32_t value);

    // Validators: they read the world and never change it; a refusal writes at most one line.
    bool ValidateFundRaiser(const FundRaisePayload& record) const;
    bool ValidateBuildCapital(const SidePayload& record) const;
    bool ValidateCampaign(const CampaignPayload& record) const;

    // Window messages 1524 (lParam a record from AllocateGameMessage; wParam 0: the dispatcher
    // frees it), 1531 and 1532. 1 handled, 0 not.
    int32_t OnGameMessage(uint32_t message, uintptr_t wParam, void* lParam);
    // A record of exactly `size` bytes received from the peer; fromHost says whether the
    // connection it came on is the host's. Checked, copied and dispatched; false when dropped.
    bool ReceiveNetworkGameMessage(const uint8_t* data, size_t size, bool fromHost);
    // The deferred map-icon records (drained once a frame once the icon manager exists).
    DeferredGameMessages& GetDeferredMessages() { return m_deferred; }
    // Once a frame on the main thread: hands the records that waited to the dispatcher again.
    size_t DispatchDeferredMessages();
    // Whether the side's week request is pending.
    bool IsWeekRequested(int32_t side) const { return (side == 0 || side == 1) && m_weekRequested[side]; }

    // Campaign flow: the election, the week change's news, sound cues, music, ticker lines and
    // news items.
    // After the last week: the deciding machine decides every state and sends
    // GAMEMSG_ELECTION_RESULTS; every machine starts the election music.
    void StartElection();
    // GAMEMSG_ELECTION_RESULTS on every machine: election night (false for a record that does
    // not fit the map).
    bool OnElectionResults(const ElectionResultsPayload& record);
    // A confirmed turn record moved the world into a new week (after the week pass): the
    // week's ticker line, the checkpoint news, the running-mate notice, the weekly newspaper.
    void OnWeekChanged(int32_t newWeek);
    void PostElectionUpdateNews();
    void PostElectionUpdateNewsForWeek(uint32_t week);
    bool IsRaceClose() const;
    void SetMapResultsPresentation(bool on);
    bool IsMapResultsPresentationOn() const { return m_resultsPresentation; }
    void PlayBoingSound();
    void PlayBoingSound2();
    void PlayErrorSound();
    void PlayGuitarChime();
    void PlayGuitarPluck(int32_t variant);
    void PlayGuitarStrum();
    void PlayCymbalCrash();
    void PlayCymbalHit();
    void PlayCymbalLite();
    void PlayCrowdCheer();
    void PlayCrowdBoo();
    void PlayGong();
    void PlayFundraiserSound();
    void PlayNewspaperSound();
    void PlayKeyClick();
    void PlayConstructionSound();
    void PlayUpgradeHQSound();
    void PlayAudienceHappy();
    void PlayAudienceNeutral();
    void PlayAudienceAngry();
    void PlayPointsSound(bool positive);
    void PlayGameplayIntro();
    void PlayMovementSound();
    void PlayActivistSound(int32_t activistType);
    void SetMusic(const char* name, bool play);
    void ResumeMusic();
    void PickAmbientMusic(bool stopFirst);
    void TickerAdCampaign(classCandidate* candidate, const NewAdPayload& record);
    void TickerFundRaiser(classCandidate* candidate, const FundRaisePayload& record);
    void TickerCampaignSpeech(classCandidate* candidate, const CampaignPayload& record);
    void TickerHeadquarters(classCandidate* candidate, const HeadquartersPayload& record);
    void NewsEndorsement(classCandidate* candidate, const EndorsePayload& record);
    void NewsInterview(classCandidate* candidate, const char* forumName);
    void NewsActivist(classCandidate* candidate, const ActivistPayload& record);

    // Game messages: set-up data, candidate exchange, unlocks, ladder, network set-up and the
    // remaining requests and validators.
    // Set-up as Init above, with the multiplayer engine made by the installed factory
    // (CreateMultiplayerEngine); the controller owns it, names it, routes its packets to
    // OnMultiplayerPacket and reads the ports; the setup options are loaded.
    void Init(HWND mainWindow);
    // One packet of the engine (see OnMultiplayerPacket); 0 for a null packet, else 1.
    int32_t HandleMultiplayerPacket(const MultiplayerPacket& packet);
    int32_t GetServerPort() const { return m_serverPort; }
    int32_t GetDatabasePort() const { return m_databasePort; }
    int32_t GetRemoteSystemSlot() const { return m_remoteSystemSlot; }
    // The world-setup block's options from section "SetupOptions" of the preferences; both
    // candidate blocks cleared, side 0's player name from "PlayerName".
    void LoadSetupOptions();
    // Copies the 2024-byte block into the world's; in a network game the host also sends it
    // (GAMEMSG_WORLDSETUP) with the candidate-file paths cleared.
    bool SetWorldSetupData(const uint8_t* block);
    // A side's choice: stored in its slot of the world-setup block and sent as
    // GAMEMSG_CANDIDATE / GAMEMSG_OPPONENT (the candidate-file path never travels).
    bool SetCandidateInfo(const CandidateSetupBlock& block);
    bool SetOpponentInfo(const CandidateSetupBlock& block);
    bool BroadcastLocalCandidate();
    // Sets a side's running mate into the campaign (only once per side; empty name: nothing).
    bool ApplyRunningMate(const char* name, int32_t side, int32_t state);
    void UnlockCandidate(const char* name);
    void UnlockPortrait(const char* name);
    int32_t GetOpponentLadderSlot() const;
    void AdvanceLadder();
    // The week length from the game speed, then the campaign starts from a copy of the block.
    bool StartGame();
    // Builders of the set-up and map records.
    bool SendStartGame();
    bool RequestReadyStatus(int32_t slot, uint8_t ready);
    bool SendSelectCandidateRequest();
    bool SendAddIcon(const GameMessageIcon& icon);
    bool RequestDeleteIcon(int32_t iconId);
    bool RequestDeleteHeadquarters(int32_t iconId, int32_t side, int32_t state);
    bool RequestMoveIcon(const IconMovePayload& record, HANDLE event);
    bool RequestCampaignSpeech(int32_t side, int32_t targetSide, int32_t forFlag, const char* issue, HANDLE event);
    bool SendInterviewSetup(const char* secondText, const char* forumName, int32_t state, int32_t side);
    bool RequestSubmitInterviewResponse(const char* response, int32_t side, int32_t question);
    // The stamina and money (thousands) a move of the icon to the target state costs: candidate
    // token 1 and 25, agent 1 and 5, activist 0 and 0; nothing into the icon's own state.
    static void ComputeMoveCost(const GameMessageIcon& icon, int32_t targetState, int32_t& stamina, int32_t& money);
    // The side whose token the icon is (by the party of its icon type), -1 for icons of no side.
    static int32_t GetIconOwnerSide(const GameMessageIcon& icon);
    bool ValidateMove(const IconMovePayload& record) const;
    bool ValidateAd(const NewAdPayload& record) const;
    bool ValidateHeadquarters(const HeadquartersPayload& record) const;
    bool CheckForumRequest(const InterviewAttendPayload& record) const;
    bool ValidateHireActivist(const ActivistPayload& record) const;
    bool ValidateEndorsement(const EndorsePayload& record) const;
    bool ValidateHeadquartersDelete(const HeadquartersDeletePayload& record) const;
    bool ValidateCandidateRecord(const CandidateInfoPayload& record) const;
    bool ValidateInterviewAnswer(const InterviewResponsePayload& record) const;
    // Each side's open interview as the deciding machine knows it: opened when the side takes a
    // free forum slot, moved on by each answer it accepts, closed by the side's end record.
    const OpenInterviews& GetOpenInterviews() const { return m_openInterviews; }
    // The first free activist identifier (type << 16) | ((state & 0xFF) << 8) | n from n = 100,
    // n wrapping within 0..255; -1 once all 256 are in use.
    static int32_t FindFreeActivistId(int32_t type, int32_t state);
    bool RequestNewAd(const NewAdPayload& record, HANDLE event);
    bool RequestHeadquarters(int32_t side, int32_t state, int32_t structureType, HANDLE event);
    bool RequestInterviewAttend(int32_t side, int32_t forumSlot, HANDLE event);
    bool RequestHireActivist(int32_t side, int32_t state, int32_t type, HANDLE event);
    bool SendActivistSetup(int32_t state, int32_t type, int32_t identifier);
    bool SendActivistAssign(int32_t identifier, int32_t party);
    bool RequestEndorsement(int32_t side, const char* name, HANDLE event);

    // ---- Controller: network connection, keyboard commands, campaign schedules ----
    // The multiplayer engine reported an established connection; nothing without an engine.
    void OnNetworkConnected();
    // A key of the main in-game screen; true when it ran a command. Once the campaign is over
    // only key 84 (chat) works.
    bool HandleGameKey(int32_t key);
    // Street activist of the kind in the state from the week (false on a guest of a network game).
    bool ScheduleActivistEvent(int32_t week, int32_t state, int32_t kind);
    // The street activists and the interview invitations of a new campaign.
    void ScheduleRandomActivists();
    void ScheduleInterviews();
    // Waiting for the game to start: the game-flow processes of an earlier start are killed,
    // ambient music is picked (the current music stops), the start-wait process is handed to the
    // process manager and the guitar chime plays.
    void StartGameWait();
    // One update of the multiplayer engine (the shell's tick).
    void PumpNetwork();
    // The host of a network game tells the peers that the side (0 or 1) was kicked; false when
    // not sent.
    bool KickPlayer(int32_t side);

    // Popup openers: each queues its popup request; false when the window it needs is missing.
    bool OpenWorldSetup();
    // The candidate set-up; while the ladder panel exists the ladder scenario becomes current
    // and the panel is prepared for a new run first.
    bool OpenCandidateSetup();
    bool OpenPopup3();
    bool ReturnToLobby();
    // The game room with the network mode as its option (only when the room exists).
    bool OpenGameSetup();
    bool OpenCandidateSetupWithData();
    // The candidate set-up in print-shop mode (5) when ensureScenario is set, else mode 0; with
    // the flag set and no scenario, "Campaign 2012" (else the first scenario) becomes current.
    bool OpenCandidateSetupForScenario(bool ensureScenario);
    bool OpenPopup15();
    bool ShowLoadingScreen(classCandidateFromFile* candidate, classCandidateFromFile* opponent);

private:
    // Applies one record of `size` bytes; the dispatcher's cases.
    // `deferred` comes back true when the record was put on a deferred list (the list owns it).
    int32_t DispatchRecord(uint8_t* record, size_t size, bool& deferred);
    void EndCampaignFromMessage();
    void StopAIThread();
    void StartAIThreadIfNeeded();
    // World support.
    bool AcceptsIssueSyncFrom(bool fromHost) const;

    int32_t m_currentTick = 0;
    uint8_t m_requestBlock = 1;
    uint8_t m_host = 0;
    uint8_t m_multiplayer = 0;
    uint32_t m_weekCounter = 0;
    int32_t m_playersConnected = 1;
    int32_t m_nextAdId = 0;
    uint16_t m_nextTravellingSerial = 0;   // the deciding machine's, for the vehicles' icon ids
    std::set<int32_t> m_withdrawnAdsAwaitingIcon;
    // The add-icon records this machine sent and has not seen come back (the newest few).
    struct IconOnTheWay {
        int32_t iconId, iconType, ownerId, stateIndex;
    };
    std::deque<IconOnTheWay> m_iconsOnTheWay;
    std::set<int32_t> m_withdrawnIconsAwaitingArrival;
    // The identifier of a sent icon of the kind, owner and state still on its way, -1 when none.
    int32_t FindIconOnTheWay(bool (*ofKind)(int32_t), int32_t ownerId, int32_t stateIndex) const;
    // The deciding machine's id for a move's vehicle of the kind: one no icon on the map or on
    // its way holds.
    int32_t ChooseTravellingIconId(int32_t kind);
    uint8_t m_weekEndFlags[2] = {0, 0};
    char m_music[kMusicNameSize] = {};
    uint8_t m_campaignRunning = 0;
    uint8_t m_restored = 0;
    uint8_t m_campaignEnded = 0;
    int32_t m_networkMode = 0;
    void* m_returnWindow = nullptr;
    std::string m_password;
    uint8_t m_leaderAtCheckpoints[4] = {0, 0, 0, 0};
    std::vector<std::string> m_lobbyUsers;
    float m_latency = 0.0f;
    int32_t m_candidateInfoReceived = 0;
    int32_t m_opponentInfoReceived = 0;
    int32_t m_lobbyFlag = 0;
    bool m_computerMoveUnderWay = false;
    bool m_localMoveUnderWay = false;

    HWND m_mainWindow = nullptr;
    CMultiplayerEngine* m_engine = nullptr;
    DeferredGameMessages m_deferred;
    bool m_weekRequested[2] = {false, false};
    uint32_t m_weekRequestToken[2] = {0, 0};

    CAIThread* m_aiThread = nullptr;
    // Game messages: the engine made by the factory, ports, the peer's slot.
    struct OwnedEngineDeleter {
        void operator()(CMultiplayerEngine* engine) const;
    };
    std::unique_ptr<CMultiplayerEngine, OwnedEngineDeleter> m_ownedEngine;
    int32_t m_serverPort = 6112;
    int32_t m_databasePort = 6000;
    int32_t m_remoteSystemSlot = -1;
    bool m_dispatchingPeerRecord = false;   // the record being dispatched came from the peer
    OpenInterviews m_openInterviews;
    // Campaign flow.
    bool m_resultsPresentation = false;
    std::vector<CAIThread*> m_abandonedThreads;   // never deleted while they may run
    std::mutex m_lobbyLock;
    // Token selection: the asset row the keyboard selected last.
    int32_t m_lastTokenRow = 0;
};

// The one game controller of the process.
classGame* GetGame();
// Creates the controller (once; a second call keeps the first and returns false).
bool CreateGame();
void DestroyGame();

// Name (defined with the local network's lobby server, engine/multiplayer) and key under which the
// multiplayer engine's lobby database keeps game data.
const char* GetGameDataTableName();
const char* GetGameDataTableKey();
