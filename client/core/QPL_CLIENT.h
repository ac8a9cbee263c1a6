// The client object: one per initialisation of the library. It holds the application's
// settings, the session, the logins, the current game and the user's players, the localized
// messages, the worker threads and the locks; every web-service operation is one member.
//
// Locks, in the order they may nest: the last-response lock, then the table's own lock. The
// state lock guards the connection GUID, the keep-alive interval, the queue state and the
// player id; the token lock the session token; the exchange-time lock the time since the last
// exchange. Callbacks are never called under a lock of the client.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "client/core/AccountDataRecord.h"
#include "client/core/AdditionalContentRecord.h"
#include "client/core/ChatRoomRecord.h"
#include "client/core/FriendRecord.h"
#include "client/core/MessageDataRecord.h"
#include "client/core/TeamDataRecord.h"
#include "client/core/TitleDataRecord.h"
#include "client/core/TournamentDataRecord.h"
#include "client/core/CQPL_GameData.h"
#include "client/core/CQPL_PlayerData.h"
#include "client/core/ExceptionDataRecord.h"
#include "client/core/KeptHttpSession.h"
#include "client/core/QPLClientSettings.h"
#include "client/core/QPLLoginCredentials.h"
#include "client/core/ResponseDataRecord.h"
#include "platform/pugxml/XmlParser.h"
#include "platform/win32/WinTypes.h"

struct AchievementRecord;
class CHttpPoster;
class CThread;
class FileDataRecord;
class FileRequestRecord;
class SavedGameDataRecord;
struct SavedGameListQuery;
struct UploadStateRecord;
class RequestDocument;
struct _QPL_PlayerDataExW;

// The interface version every request sends and the library reports.
inline constexpr const char16_t* kTidewellReactorVersion = u"1.10.33";
// Operation ids that are never filed: the session upkeep and generic requests.
constexpr uint32_t kOperationKeepAlive = 69;
constexpr uint32_t kOperationGeneric = 72;
constexpr uint32_t kOperationSession = 2;
// The keep-alive interval when the service names none (milliseconds).
constexpr uint32_t kDefaultKeepAliveMs = 300000;
constexpr uint32_t kDefaultFacilitatorPort = 6000;
// The quick-start poll interval until the service names one (milliseconds).
constexpr uint32_t kDefaultQuickStartPollMs = 3000;
// The local-machine key of the library's own settings (the connection mode).
inline constexpr const char16_t* kLibraryRegistryKey = u"Software\\Velmora\\Norvask";
// The registry key of the client's per-user values.
inline constexpr const char16_t* kClientRegistryKey = u"Software\\Velmora\\Settings";

// The application's settings as the client keeps them (filled by the initialisation).
using ClientAppData = QPLClientSettings;

// The location of an address, as the IP service answers it.
struct IPLocationRecord {
    std::u16string City;
    std::u16string CountryLong;
    std::u16string CountryShort;
    std::u16string IPAddress;
    std::u16string ISP;
    std::u16string Region;
    double Latitude = 0;
    double Longitude = 0;
};

// Frees the client's saved-game list (defined beside the saved-game operations).
void DeleteSavedGameList(std::vector<SavedGameDataRecord>* list);

class QPL_CLIENT {
public:
    enum ThreadSlot { kPollerSlot, kTokenRefreshSlot, kKeepAliveSlot, kAvatarSlot, kCleanerSlot, kSavedGameSlot, kSlotCount };
    // The session fields a request can carry, in the order an operation lists them.
    enum class SessionField { Demo, InstalledVersion, Version, TitleID, ID, Token, PlayerID, LoginID, Password, Client };

    QPL_CLIENT();
    // Ends the client's work (Close) when Destroy has not.
    ~QPL_CLIENT();
    // Ends the client's session, exchanges and threads (once). False when one of its threads
    // did not stop in time: that thread still runs on the client's fields.
    bool Close();
    // Closes the client and deletes it; a client whose thread did not stop in time is kept,
    // with that thread, to the process's end (logged), never deleted under the thread.
    static void Destroy(QPL_CLIENT* client);
    QPL_CLIENT(const QPL_CLIENT&) = delete;
    QPL_CLIENT& operator=(const QPL_CLIENT&) = delete;

    // --- Settings and logins (set by the initialisation before the client is shared).
    ClientAppData& AppData() { return m_appData; }
    const ClientAppData& AppData() const { return m_appData; }
    void SetOutputDebugXML(bool on) { m_debugXml.store(on); }
    bool OutputDebugXML() const { return m_debugXml.load(); }
    void SetServiceCredentials(const QPLLoginCredentials& credentials);
    void SetLogin(const std::u16string& loginID, const std::u16string& password);
    QPLLoginCredentials GetLogin() const;
    void SetCannotConnect(bool on) { m_cannotConnect.store(on); }

    // --- Session state.
    std::u16string GetToken() const;
    void SetToken(const std::u16string& token);
    std::u16string GetConnectionGUID() const;
    void SetConnectionGUID(const std::u16string& guid);
    uint32_t GetKeepAliveInterval() const;
    uint32_t GetTokenRefreshInterval() const { return m_tokenRefreshInterval.load(); }
    void SetTokenRefreshInterval(uint32_t ms) { m_tokenRefreshInterval.store(ms); }
    void ResetTimeSinceLastExchange();
    // Adds ms and answers the new total.
    uint32_t AddTimeSinceLastExchange(uint32_t ms);
    uint32_t GetTimeSinceLastExchange() const;
    int32_t GetPlayerID() const;
    void SetPlayerID(int32_t id);
    // The token, under its lock.
    void SetSessionToken(const std::u16string& token) { SetToken(token); }
    std::u16string GetNewsURL() const;
    int32_t GetMaximumPlayersPerAccount() const;
    std::u16string GetUserName() const;
    std::u16string GetAvatarImageURL() const;
    int32_t GetUserAccountID() const;
    uint32_t GetQuickStartPollInterval() const;
    void SetQuickStartPollInterval(uint32_t ms);
    // A copy of the current tournament record, and its replacement (under the state lock).
    TournamentDataRecord GetCurrentTournament() const;
    void SetCurrentTournament(const TournamentDataRecord& record);
    std::u16string GetAccountEmail() const;
    void SetAccountEmail(const std::u16string& email);

    // --- Queue state.
    void SetCurrentTournamentID(int32_t id);
    int32_t GetCurrentTournamentID() const;
    void SetQuickStartQueued(int32_t queued);
    int32_t IsQueued() const;

    // --- Records the operations fill (the caller serialises access, as the Parts say).
    CQPL_GameData& CurrentGame() { return m_currentGame; }
    CQPL_PlayerData& User() { return m_user; }
    std::vector<std::unique_ptr<CQPL_PlayerData>>& Characters() { return m_characters; }
    // The first character with that id, else the shared empty player record.
    CQPL_PlayerData& FindCharacterById(int32_t playerID);
    // Copies of the characters taken under the client-state lock (any thread may call it while
    // a login refills them).
    std::vector<CQPL_PlayerData> CopyCharacters() const;
    size_t GetCharacterCount() const;
    // The client's lists and records of the social operations (one thread at a time).
    const std::vector<FriendRecord>& FriendsList() const { return m_friends; }
    int32_t GetUpdateFriendsListFrequency() const { return m_friendsFrequency; }
    const std::vector<ChatRoomRecord>& ChatRoomList() const { return m_chatRooms; }
    int32_t GetUpdateChatRoomsListFrequency() const { return m_chatRoomsFrequency; }
    int32_t GetOnlineStatus() const { return m_onlineStatus; }
    const std::u16string& GetOnlineStatusMessage() const { return m_onlineStatusMessage; }
    const AccountDataRecord& UserAccount() const { return m_userAccount; }
    const TitleDataRecord& OwnTitle() const { return m_ownTitle; }
    TitleDataRecord& OwnTitle() { return m_ownTitle; }
    IPLocationRecord& IPLocation() { return m_ipLocation; }

    // --- Worker-thread slots. A new thread stops and deletes the one it replaces.
    void SetThreadSlot(ThreadSlot slot, CThread* thread);
    // Empties the slot and hands its thread to the caller (null when empty).
    CThread* TakeThreadSlot(ThreadSlot slot);
    bool HasThread(ThreadSlot slot) const;
    CThread* ThreadInSlot(ThreadSlot slot) const;
    // The slot's thread when it is the calling thread, else null.
    CThread* OwnThread(ThreadSlot slot) const;
    // Stops the thread with waiting and deletes it; a thread that does not end in time is
    // left alive (logged), never deleted under its feet, and the answer is false. Such a thread
    // still runs on this client: it is kept, asked again at Close, and a Close it outlives
    // answers false (Destroy then keeps the client to the process's end).
    bool StopAndDelete(CThread* thread);
    // Threads kept running after a stop that timed out.
    size_t StrayThreadCount() const;

    // --- Last responses.
    uint32_t GetLastOperationID() const;
    // Merges a record into the table's slot under the last-response lock and the table's lock,
    // and makes the id the last filed operation (ids 1 and 69 or more change nothing).
    void FileLastResponse(uint32_t operationID, const ResponseDataRecord& record);

    // --- The exchange.
    int sendRequest(const std::u16string& request, std::u16string& reply, const std::u16string& responseName,
                    uint32_t operationID, const std::u16string& url);
    // Code (-1 when missing or not XML), the localized text for it or else ResponseMessage, and
    // WebServer.
    void ParseResponseHeader(const std::u16string& reply, int32_t& code, std::u16string& message,
                             std::u16string& webServer) const;
    static int32_t ReadResponseCode(const std::u16string& reply);
    // Applies a game operation's reply (root element responseName) to the current game and its
    // players, keeping the user's character in step. -1 for a reply that is not XML or has no
    // ResponseCode (nothing changed); else the mapped code, the game updated even when not 0.
    int ReadGameResponse(const std::u16string& responseName, const std::u16string& reply);
    // "<data>\Norvask\<name>_<stamp>.xml" (or without the stamp).
    void BuildXmlDumpPath(const std::u16string& name, std::u16string& path, bool withTimeStamp) const;
    // With the debug-XML flag: writes the text, secrets redacted, to the dump file of the name.
    void DumpXml(const std::u16string& name, const std::u16string& text) const;
    // Stops every exchange in flight; later ones fail at once (the destructor's first step).
    void AbortExchanges();

    // --- Request documents.
    void AddSessionFields(RequestDocument& doc, std::initializer_list<SessionField> fields, const std::u16string& token);

    // --- Localized messages.
    void LoadLocalizedMessages();
    void ListLocalizedMessages(std::vector<std::u16string>& out) const;
    bool GetResponseMessageForCode(int32_t code, std::u16string& out) const;
    bool GetLocalizedMessage(const std::u16string& key, std::u16string& out, const char16_t* defaultText = nullptr) const;
    int GetResponseCodeText(int32_t code, std::u16string& out) const { return GetResponseMessageForCode(code, out) ? 1 : 0; }

    // --- Operations.
    int Generic(const std::u16string& requestName, const std::u16string& request, const std::u16string& responseName,
                std::u16string& reply);
    void StartKeepAlive();
    void Disconnect();
    int ConnectionKeepAlive();
    int LogError(uint32_t fileID, const std::u16string& dumpURL, const ExceptionDataRecord& record);
    int GetServerList(std::vector<std::u16string>& addresses, std::vector<uint32_t>& ports, uint32_t defaultPort);
    int SelectNATFacilitator(std::u16string& address, uint32_t* port, uint32_t needed);
    int CheckFacilitatorCapacity(const std::u16string& address, uint32_t port, uint32_t needed);
    void SetNATFacilitator(const std::u16string& address, uint32_t port);
    int ConnectToNATFacilitator(int flag);
    std::string GetNATFacilitatorAddress() const;
    uint32_t GetNATFacilitatorPort() const;
    int RefreshLogonToken();
    int LogoffPlayer();
    int IsLoggedIn() const;
    void ResetSession();
    // The whole login: the session is cleared, then filled from the reply (token, intervals,
    // characters, account id, avatar).
    int Login();
    // kSessionOnly is the exchange's re-login: token, intervals and account id are renewed, the
    // characters, the active player and the current game stay as they are.
    enum class LoginScope { kWhole, kSessionOnly };
    int Login(LoginScope scope);
    // Empties the session: token, characters, the current game's players, the active player.
    void ClearSession();
    // 0 every method, 1 direct only, 2 NAT punchthrough only, 3 server proxy only, 4 peer proxy
    // only; read once (registry, then the command line), kept afterwards.
    int32_t GetConnectionMode();
    // The arguments the connection mode searches instead of the process's own.
    void SetCommandLineArguments(const std::vector<std::u16string>& arguments);
    // Fills the record from one tournament element (defaults for its two ids).
    void ParseTournamentRecord(const IXMLPropertyBucket& bucket, TournamentDataRecord& record,
                               int32_t defaultTournamentID, int32_t defaultTitleID, pug::xml_node element);

    // --- Session threads. Each starter replaces a running thread of its kind.
    void StartTokenRefresh();
    void StartQuickStartPoller();
    void StartTournamentPoller();
    void StartAvatarDownload();
    // Operations of the avatar and match-queue areas the session threads call.
    void PrepareAvatarPaths();
    int DownloadAvatarImage();
    int GetQuickStartGame();
    int GetTournamentMatch();
    HANDLE AvatarEvent() const { return m_avatarEvent; }

    // --- Start-up, logins, accounts and the application information.
    // Once after construction: settings (unless they are the client's own) and credentials in,
    // the data folder's log and dump cleaner, the application information when asked for, the
    // keep-alive. 0 when that information could not be fetched, else 1.
    int StartUp(const QPLLoginCredentials& credentials, const QPLClientSettings& settings);
    // 0 logged in; 7 settings incomplete; -1 the login cannot be enciphered; else Login's error.
    int ClientLogin(const QPLLoginCredentials& login);
    // 0 a remembered login succeeded; 14 none did (or automatic login is off); -1 a session is
    // open, or the last remembered pair could not be deciphered.
    int AutoLogin(int32_t requested);
    int CheckUserName(const std::u16string& userName);
    int CreateAccount(const std::u16string& firstName, const std::u16string& lastName, const std::u16string& userName,
                      const std::u16string& email, const std::u16string& password);
    int GetApplicationInfo();
    // 1 when the service names a newer version than the installed one (*out at it), else 0
    // (*out at the installed version).
    int CheckForAppUpdate(bool ignoreRevision, bool refresh, const AppVersionRecord** out);
    void SetLoginRecord(const QPLLoginCredentials& login);
    // The installed version, which every request carries: changed by the program's thread and
    // read by the session threads, so both go through the state lock. replace: the record as
    // it stands (read from the registry); otherwise its set fields are taken.
    void SetInstalledVersion(const AppVersionRecord& record, bool replace);
    std::u16string GetInstalledVersionText() const;
    QPLLoginCredentials GetServiceCredentials() const;
    bool IsCannotConnect() const { return m_cannotConnect.load(); }

    // --- Account, friends and chat.
    struct SocialOperation;   // one operation's name, id, endpoint and reading rules
    int GetAccountProfile(int32_t accountID, AccountDataRecord& out);
    int GetAdditionalContent(std::vector<AdditionalContentRecord>& out);
    int GetFriendsList(int32_t friendState);
    int AddFriend(const char16_t* friendAccountName, int32_t friendAccountID, const char16_t* message);
    int RemoveFriend(const char16_t* friendAccountName, int32_t friendAccountID);
    int ApproveFriend(int32_t friendAccountID);
    int RejectFriend(int32_t friendAccountID);
    int GetChatRoomList();
    int PostChatMessageToChatRoom(MessageDataRecord& message, const std::u16string& chatRoomID, const char16_t* text,
                                  ChatRoomRecord& room);
    int PostChatMessageToAccount(MessageDataRecord& message, const std::u16string& recipient, const char16_t* text,
                                 ChatRoomRecord& room);
    int GetChatMessageData(const std::u16string& chatRoomID, MessageDataRecord& message, int32_t* frequency);
    int UpdateOnlineStatus(const char16_t* statusMessage, int32_t onlineStatusID, int32_t titleID, int64_t gameHashID);
    int GetIPLocation(IPLocationRecord& out);

    // --- Players, player connections and the lobby. The players lock guards the characters'
    // records, the current game and the game list against the connectivity threads; it is taken
    // before the state lock, never after it, and never across an exchange.
    std::recursive_mutex& PlayersLock() const { return m_playersLock; }
    // Look-ups answer the shared empty record when they find nothing.
    CQPL_PlayerData& FindCharacterByName(const std::u16string& name);
    CQPL_PlayerData& GetUserCharacter();
    CQPL_PlayerData& FindGamePlayer(int32_t playerID);
    CQPL_PlayerData& FindGamePlayerByName(const std::u16string& name);
    // carried (when given): the reply element record was read from; the records that exist then
    // take only what it carried.
    int AddUserToCurrentGame(const CQPL_PlayerData& record, pug::xml_node carried = pug::xml_node());
    int UpsertAIPlayer(CQPL_PlayerData& record, int add);
    CQPL_PlayerData& SetPlayerIsConnected(int32_t playerID, int32_t connected);
    CQPL_PlayerData& SetPlayerAddress(int32_t playerID, const std::u16string& address, int32_t port);
    CQPL_PlayerData& SetPlayerLocalAddress(int32_t playerID, const std::u16string& address, int32_t port);
    int GetGameDataAsXML(int32_t gameID, std::u16string& out);
    // Id 0 or the user's: the active character; another id: the game's player, else the player
    // the service answers for it. 1 when out holds a text.
    int GetPlayerDataAsXML(int32_t playerID, std::u16string& out);
    int UpdatePlayerDataFromXML(int32_t playerID, const std::u16string& xml);
    // fetched (when given, for a player id that is not 0) receives the player the service answered.
    int GetPlayerInfo(int32_t playerID, int32_t gameID, CQPL_PlayerData* fetched = nullptr);
    int SavePlayer(CQPL_PlayerData& record);
    int UpdatePlayerData(const _QPL_PlayerDataExW* data);
    // Connections of the current game's players (the connectivity threads call most of these).
    void ResetCurrentGame(int keep);
    void ConnectPlayers();
    void RemoveDisconnectedPlayers();
    int UpdateGamePlayerConnection(const CQPL_PlayerData& record);
    int SetPlayerConnectionData(int32_t playerID, const std::vector<PlayerConnectionData>& entries);
    int AnnouncePeerConnections(int32_t playerID, const std::u16string& address, int32_t port);
    int32_t IsGameStarted() const { return m_gameStarted.load(); }
    void SetGameStarted(int32_t started) { m_gameStarted.store(started); }
    // The direct-connect flag the game requests carry.
    void SetUserDirectConnectEnabled(int32_t on) { m_directConnect.store(on); }
    int32_t IsUserDirectConnectEnabled() const { return m_directConnect.load(); }
    uint32_t GetPlayerListFingerprint() const { return m_playerListFingerprint.load(); }
    void SetPlayerListFingerprint(uint32_t value) { m_playerListFingerprint.store(value); }
    // The lobby.
    int GetAvailableGames(uint32_t status);
    int GetGameInfo(uint32_t gameID, CQPL_GameData& out);
    // Copies of the last listing, taken under the players lock.
    std::vector<CQPL_GameData> CopyGameList() const;
    void SelectCharacterById(int32_t playerID);
    void SelectCharacterByName(const std::u16string& name);
    int CreateGame(CQPL_GameData& game);
    int JoinGame(uint32_t gameID, const std::u16string& password, uint32_t teamID, uint32_t entityID,
                 uint32_t championID);
    void KeepListedPlayers(const uint32_t* playerIDs, uint32_t count);
    // ReadGameResponse into any game record (the current game's form above uses this one).
    int ReadGameResponse(CQPL_GameData& game, const std::u16string& responseName, const std::u16string& reply);

    // --- Files on the service: downloads, protected addresses, uploads and saved games.
    // The download of the record's URL into its file or its memory block, filed under id 40.
    int DownloadFileFromURL(FileRequestRecord& record);
    // The deciphered address of a protected file; -1 when there is none or it cannot be deciphered.
    int GetProtectedURL(std::u16string& url, const std::u16string& file);
    int InitUpload(const FileDataRecord& file, UploadStateRecord& state);
    int CompleteUpload(FileDataRecord& file, const UploadStateRecord& state);
    int CancelFileUpload(const UploadStateRecord& state);
    // The login a transfer to url may present: the service credentials (or, with userLogin, the
    // user's own login) only to the service's own origin over https; none elsewhere.
    QPLLoginCredentials TransferCredentials(const std::u16string& url, bool userLogin) const;
    // The user-agent text of the client's transfers.
    const std::u16string& UserAgent() const { return m_appData.ApplicationName; }
    // Saved games: the list of the pages listed since page 1 (one thread at a time).
    int GetSavedGameList(uint32_t* countAfterPage, SavedGameListQuery& query);
    int LoadGame(uint32_t gameID, SavedGameDataRecord& out);
    int GetSavedGame(uint32_t gameID, SavedGameDataRecord& out);
    int SaveGame(uint32_t saveGameFileID, uint32_t imageFileID, bool isUpdated, SavedGameDataRecord& record);
    int DeleteSavedGame(uint32_t gameID);
    // 1 when the save's upload started, 0 while the previous one still runs.
    int StartSaveGameUpload(const std::u16string& name, const std::u16string& description,
                            const std::vector<FileDataRecord>& files, int quiet);
    std::vector<SavedGameDataRecord>& SavedGames();

    // --- Crash reports. Each report uploads on a worker of its own that takes the record over;
    // the client keeps its workers, deletes the finished ones when a new report starts and stops
    // the rest when it ends. 1 when the worker started, 0 for a record without report data.
    int StartCrashReportUpload(std::unique_ptr<ExceptionDataRecord> record);
    // Workers kept (running or finished and not yet deleted).
    size_t CrashReportWorkerCount() const;
    // Waits (bounded by timeoutMs) until every kept worker has ended; true when all have.
    bool WaitForCrashReportWorkers(uint32_t timeoutMs) const;
    // The avatar picture: its folder (the per-user data folder's, made on first use), its file and the bytes the last download loaded (read
    // them after the avatar event is signalled).
    const std::u16string& GetAvatarFolder() const { return m_avatarFolder; }
    const std::u16string& GetAvatarImagePath() const { return m_avatarPath; }
    const std::vector<unsigned char>& GetAvatarImage() const { return m_avatarBytes; }

    // --- Matchmaking: the quick-start queue and tournaments. The poller changes the current game
    // and the user's character under the players lock; callbacks run with no lock held.
    using QueueLengthCallback = void (*)(uint32_t players);
    using GameDataUpdatedCallback = void (*)(uint32_t operationID);
    // A null callback leaves the one set before (a set callback cannot be removed).
    void SetMatchmakingCallback(QueueLengthCallback callback);
    void SetTournamentMatchCallback(QueueLengthCallback callback);
    void SetGameDataUpdatedCallback(GameDataUpdatedCallback callback);
    void InvokeGameDataUpdatedCallback(uint32_t operationID);
    // The overlay's matchmaking window shows the queue when the application set no callback.
    void ShowMatchmakingStatus(uint32_t players);
    // 0; 8 when the poller cannot be made; 14 before a login (no character to queue).
    int StartQuickStart(uint32_t entityID, uint32_t teamID, uint32_t matchType, uint32_t championID);
    int RemoveFromQuickGameQueue();

    // --- Tournaments: the queries, entry and match polling, favor points and results. Lists
    // belong to the caller (one thread at a time); the current tournament is kept under the state
    // lock, the character and the current game under the players lock.
    // Empties the list, then appends the listed tournaments (id 0 dropped), each completed by its
    // own GetTournamentData when fetchDetails is not 0.
    int GetTournamentList(std::vector<TournamentDataRecord>& list, int32_t fetchDetails);
    int GetTournamentData(uint32_t tournamentID, TournamentDataRecord& record);
    int GetTournamentTeamList(std::vector<TeamDataRecord>& list, uint32_t tournamentID);
    int GetTournamentTeamEntitiesList(std::vector<EntityDataRecord>& list, uint32_t tournamentID, uint32_t teamID);
    // Fills the record and takes it into the current game (and the character when it is the user's).
    int GetTournamentPlayer(uint32_t tournamentID, uint32_t playerID, CQPL_PlayerData& record);
    // Appends a page of rows; rows already in the list stay.
    int GetTournamentPlayerRankings(uint32_t tournamentID, uint32_t offset, uint32_t rows,
                                    std::vector<CQPL_PlayerData>& list);
    // The exchange's error; 8 when the poller cannot be made; 14 before a login.
    int JoinTournament(uint32_t tournamentID, uint32_t entityID, uint32_t teamID);
    int RemoveFromTournamentQueue();
    // 3 without either array or with a count of 0 (the results emptied all the same); refused
    // items are listed in results, the call still answering 0.
    int SaveSpecialtyItem(const uint32_t* favorPoints, std::vector<ResponseDataRecord>& results,
                          const uint32_t* itemIDs, uint32_t count);
    int UpdateEntityGoalPoints(uint32_t entityID, uint32_t transactionType, uint32_t favorPoints);
    // Posts the current game's results; the text becomes the current tournament's data whatever
    // the outcome.
    int PostCompletedTournamentGame(const std::u16string& tournamentData);
    // Changes the current tournament in place under the state lock (no callbacks, no exchanges).
    template <class Change>
    void UpdateCurrentTournament(Change change)
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        change(m_currentTournament);
        m_currentTournamentID = m_currentTournament.TournamentID;
    }

    // --- A game in play: state requests, readiness and kicks, rematches, results and
    // achievements. The current game and the characters are read and changed under the players
    // lock, never across an exchange; start, cancel and kick are the host's (the service checks
    // them again). Lists and texts of the achievement readings belong to the caller.
    int UpdateGame();
    // Sets the started flag and announces the start for host and guest; a guest sends nothing (0).
    int StartGame();
    // -1 for a guest (nothing changes); the host's game is reset whatever the exchange gave.
    int CancelGame();
    // Leaves a queue the user waits in, then the game, then resets it.
    int QuitGame();
    // Sends QuitGame only; the current game stays as it is.
    int SendQuitGame();
    // 41 when the user already hosts (nothing sent); 6 for a reply with neither form.
    int ReplaceHost();
    int OnMatchReady();
    // The raw client error; -1 when the user does not host; the own id quits the game.
    int KickPlayer(uint32_t playerID, uint32_t action);
    int RequestRematch(const uint32_t* playerIDs, uint32_t count);
    int JoinRematch(const uint32_t* playerIDs, uint32_t gameID, const std::u16string& password, uint32_t count,
                    uint32_t teamID, uint32_t entityID, uint32_t championID);
    // completed: PostCompletedGame, else PostIncompleteGame. Players without a VictoryStatusID
    // get 3 (their team won) or 1 when a winning team is set, and keep it.
    int PostGameResults(int completed);
    // 3 for an empty list (nothing sent).
    int PostPlayerAchievements(const std::vector<AchievementRecord>& list);
    // Append to list; records already there stay.
    int GetPlayerAchievements(std::vector<AchievementRecord>& list, uint32_t playerID);
    int GetAllAchievements(std::vector<AchievementRecord>& list);
    // The reply's Achievements element as text; the text stays as it was when the reply has none.
    int GetPlayerAchievementsAsXML(std::u16string& text, uint32_t playerID);
    int GetAllAchievementsAsXML(std::u16string& text);

private:
    void ReportQueueLength(QueueLengthCallback callback, uint32_t players);
    std::atomic<QueueLengthCallback> m_matchmakingCallback{nullptr};
    std::atomic<QueueLengthCallback> m_tournamentMatchCallback{nullptr};
    std::atomic<GameDataUpdatedCallback> m_gameDataUpdated{nullptr};

public:
    // --- What the connection manager raises on its client thread (its own block).
    // The game's player-data callback with 71, else the library's default handler.
    void RaisePlayerDataUpdated() { ReportPlayerDataUpdated(); }

    // --- The connection manager's settings of the application (its own block).
    // The most players a game of the application holds (10 unless the application says).
    int32_t GetApplicationMaximumPlayers() const { return m_applicationMaximumPlayers.load(); }
    void SetApplicationMaximumPlayers(int32_t players) { m_applicationMaximumPlayers.store(players > 0 ? players : 10); }

private:
    std::atomic<int32_t> m_applicationMaximumPlayers{10};

private:
    void WriteRegistryGUID(const std::u16string& guid);
    // Both false when a thread was left running.
    bool StopAllSlots();
    bool StopCrashReportWorkers();
    bool m_closed = false;
    void StartSessionThread(ThreadSlot slot, unsigned (*proc)(void*), const char* name);
    // The shared sequence of the social operations: request, exchange, header; 0 with the parsed
    // reply in parser when its data may be read.
    int SocialExchange(const SocialOperation& operation, RequestDocument& doc, pug::xml_parser& parser,
                       pug::xml_node& response);
    int PostChatMessage(const char16_t* element, MessageDataRecord& message, const std::u16string& target,
                        const char16_t* text, ChatRoomRecord& room);
    void RegisterPoster(CHttpPoster* poster);
    void UnregisterPoster(CHttpPoster* poster);

    ClientAppData m_appData;
    QPLLoginCredentials m_login;             // the user's login (LoginID, Password)
    QPLLoginCredentials m_overlayLogin;
    QPLLoginCredentials m_serviceCredentials;   // presented when the web server asks
    mutable std::mutex m_loginLock;

    CQPL_GameData m_currentGame;
    CQPL_PlayerData m_user;
    std::vector<std::unique_ptr<CQPL_PlayerData>> m_characters;

    mutable std::mutex m_stateLock;
    std::u16string m_connectionGUID;
    uint32_t m_keepAliveInterval = 0;
    int32_t m_playerID = 0;
    int32_t m_currentTournamentID = 0;
    int32_t m_quickStartQueued = 0;
    std::u16string m_accountEmail;
    std::string m_natAddress;
    uint32_t m_natPort = 0;
    std::u16string m_newsURL;
    int32_t m_maximumPlayers = 3;
    std::u16string m_userName;
    std::u16string m_avatarURL;
    int32_t m_userAccountID = 0;
    uint32_t m_quickStartPollMs = kDefaultQuickStartPollMs;
    TournamentDataRecord m_currentTournament;
    std::atomic<int32_t> m_connectionMode{-1};
    std::vector<std::u16string> m_arguments;
    bool m_argumentsGiven = false;

    AccountDataRecord m_userAccount;
    TitleDataRecord m_ownTitle;
    std::vector<FriendRecord> m_friends;
    int32_t m_friendsFrequency = 0;
    std::vector<ChatRoomRecord> m_chatRooms;
    int32_t m_chatRoomsFrequency = 0;
    int32_t m_onlineStatus = 0;
    std::u16string m_onlineStatusMessage;
    IPLocationRecord m_ipLocation;

    mutable std::mutex m_tokenLock;
    std::u16string m_token;

    mutable std::mutex m_exchangeTimeLock;
    uint32_t m_timeSinceLastExchange = 0;
    std::atomic<uint32_t> m_tokenRefreshInterval{0};

    mutable std::mutex m_lastResponseLock;
    uint32_t m_lastOperationID = kOperationKeepAlive;

    std::map<int32_t, std::u16string> m_responseMessages;
    std::map<std::u16string, std::u16string> m_errorMessages;
    mutable std::mutex m_messagesLock;      // the two maps (filled once, read by any thread)

    std::atomic<bool> m_debugXml{false};
    std::atomic<bool> m_cannotConnect{false};

    mutable std::mutex m_slotLock;
    CThread* m_slots[kSlotCount] = {};
    std::vector<CThread*> m_strays;         // under m_slotLock: stopped in vain, still running

    mutable std::mutex m_crashWorkerLock;
    std::vector<CThread*> m_crashWorkers;

    std::mutex m_posterLock;
    std::set<CHttpPoster*> m_posters;
    KeptHttpSession m_keptSession;          // the service exchanges' kept-alive connection
    std::atomic<bool> m_aborting{false};
    std::atomic<unsigned long> m_closingThread{0};

    // Players and the lobby.
    mutable std::recursive_mutex m_playersLock;
    std::vector<CQPL_GameData> m_gameList;
    std::atomic<int32_t> m_gameStarted{0};
    std::atomic<uint32_t> m_playerListFingerprint{0};
    std::atomic<int32_t> m_directConnect{0};
    // Files a local refusal the way the exchange files a reply; answers the error.
    int FileLocalFailure(uint32_t operationID, const char16_t* operationName, const char16_t* key,
                         const char16_t* defaultText, int error);
    void ReportPlayerDataUpdated();

    HANDLE m_avatarEvent = nullptr;
    // Saved games (the records are kept behind a pointer so this header needs not know them).
    std::u16string m_avatarFolder;
    std::u16string m_avatarPath;
    std::vector<unsigned char> m_avatarBytes;
    std::unique_ptr<std::vector<SavedGameDataRecord>, void (*)(std::vector<SavedGameDataRecord>*)> m_savedGames{
        nullptr, &DeleteSavedGameList};
};

// The library's client (null when none); set by the initialisation and QPLUninitializeClient.
QPL_CLIENT* GetQPLClient();
void SetQPLClient(QPL_CLIENT* client);

// The connection mode a switch among the arguments names (whole arguments, any letter case),
// else registryMode.
int32_t ConnectionModeFromArguments(const std::vector<std::u16string>& arguments, int32_t registryMode);

// The session threads' procedures; each receives the client and returns 0.
unsigned KeepAliveThreadProc(void* client);
unsigned TokenRefreshThreadProc(void* client);
unsigned QuickStartPollThreadProc(void* client);
unsigned TournamentMatchPollThreadProc(void* client);
unsigned AvatarDownloadThreadProc(void* client);
