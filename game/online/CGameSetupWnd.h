// The game room (popup kind 6): where the two players of a network or online game meet before it
// starts. The host sets the campaign's length, starting funds, speed and difficulty; each side
// shows its candidate, marks itself ready and chats; the host starts the game.
//
// The settings and both candidate blocks live in the world-setup record; what the other player
// sends arrives through the game's messages and reaches the setters here, so every setter
// brings its code into range before it picks a slider position, a text or a picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/ui/classEditFieldWin.h"

struct CandidateSetupBlock;

// A candidate found by its id: what the room shows of it.
struct GameRoomCandidate {
    std::string fullName;
    std::string portrait;
    std::string party;
};

// The room's row in a local network's lobby table. It never carries the password: a private
// game is checked by its host when the guest connects.
struct GameRoomRow {
    std::string playerName, candidateName, gameName, scenario, scenarioImage, party, address;
    int32_t gameSpeed = 0, numTurns = 0, startingFunds = 0;
    std::string version, dataVersion;
    bool isPrivate = false;
};

// What the room asks of the game controller, the online bridge and the shell (filled by the
// program; an empty hook does nothing and answers empty, zero or false).
struct GameRoomServices {
    std::function<uint8_t*()> worldSetup;   // the world-setup record (its fixed size), or null
    std::function<bool()> online;
    std::function<int32_t()> networkMode;
    std::function<bool()> multiplayer;
    std::function<void()> makeMultiplayerHost;
    // The bridge's game for two players; a listed game cancelled and created anew.
    std::function<void()> recreateOnlineGame;
    std::function<void(int32_t slot, int32_t ready)> requestReadyStatus;
    std::function<void(const CandidateSetupBlock& block)> sendOpponentInfo;
    std::function<void(const CandidateSetupBlock& block)> sendCandidateInfo;
    std::function<bool(const std::string& id, GameRoomCandidate& found)> findCandidate;
    // A portrait named by the other player as a path inside the game's portrait folders, or empty.
    std::function<std::string(const std::string& name)> resolvePortrait;
    std::function<int32_t()> stateCount;
    std::function<int32_t(int32_t below)> randomBelow;
    std::function<bool()> gameWindowsCreated;
    std::function<bool()> candidateSetupExists;
    std::function<void()> checkValidCandidates;
    std::function<void()> broadcastLocalCandidate;
    std::function<void()> loadSetupOptions;
    std::function<void()> moveSceneCamera;
    std::function<bool()> engineExists;
    std::function<void(const std::string& line)> sendLobbyChat;
    std::function<void(const char* name)> playSound;
    std::function<void()> guitarPluck;
    std::function<void(int32_t kind, int32_t option)> queuePopup;
    std::function<void(const std::string& title, const std::string& text)> messageBox;
    std::function<void()> kickOpponent;
    std::function<void()> openCandidateSetupForScenario;
    std::function<void()> openCandidateSetupWithData;
    std::function<void()> openWorldSetup;
    std::function<void()> returnToLobby;
    std::function<void(int32_t side)> ownPlayerQuits;
    // The other player has left this player's game: what this player starts next is played alone.
    std::function<void()> markSoloRestart;
    std::function<bool()> soloRestartMarked;
    // The room run alone is left: the next game is no longer marked.
    std::function<void()> clearSoloRestart;
    // A campaign runs: the world-setup record holds its options, seed and candidates.
    std::function<bool()> campaignRunning;
    // The network game of a guest whose host left is over: the controller plays alone from here
    // (not multiplayer, no network mode), its engine is shut down and the online service's game
    // is left.
    std::function<void()> endNetworkGame;
    // Processes of the start killed, music picked, the bridge told, the start's wait attached.
    std::function<void()> startGame;
    std::function<void(const uint8_t* record)> setWorldSetupData;
    std::function<void(const uint8_t* record)> buildGameSpecificData;
    std::function<bool()> databaseClient;
    std::function<void(const GameRoomRow& row)> writeLanRow;
    std::function<bool()> hasGamePassword;
    // A private game on a local network: the host's engine admits only a connection carrying the
    // game's password (on = false: any connection, as in public and online games).
    std::function<void(bool on)> guardHostedGame;
    std::function<std::string()> localAddress;
    std::function<std::string()> versionText;
    std::function<std::string()> dataVersionText;
};

// The online bridge's parts of the room's services, filled by the program's bridge (an object of
// the executable) so that the program's library needs no bridge to link.
struct GameRoomBridgeHooks {
    std::function<void(const uint8_t* record)> buildGameDocument;
    std::function<void()> relistGame;
};
GameRoomBridgeHooks& GetGameRoomBridgeHooks();

class CGameSetupWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kChatBox, kChatEntry, kHostReady, kHostPlayer, kHostCandidate, kHostPortrait, kHostParty, kHostDetails,
        kHostEdit, kHostTitle, kGuestReady, kGuestPlayer, kGuestCandidate, kGuestPortrait, kGuestParty, kGuestDetails,
        kGuestEdit, kGuestTitle,
        kLengthText, kLengthPicture, kLengthSlider, kLengthDown, kLengthUp,
        kSpeedText, kSpeedPicture, kSpeedSlider, kSpeedDown, kSpeedUp,
        kFundsText, kFundsPicture, kFundsSlider, kFundsDown, kFundsUp,
        kDifficultyText, kDifficultyPicture, kDifficultySlider, kDifficultyDown, kDifficultyUp,
        kScenarioName, kScenarioPicture, kBackBtn, kSendBtn, kStartBtn, kMoreBtn, kRating, kUseAi, kUseAiTitle,
        kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 6;
    static constexpr int32_t kCandidateDetailsKind = 28;
    static constexpr int32_t kWorldSetupKind = 1;
    static constexpr const char* kLayout = "screens\\GameSetupWnd.kvpack";
    static constexpr const char* kTable = "GameSetupWnd";
    static constexpr const char* kUnknownPortrait = "Gfx\\Candidate_Images\\UnknownPort.png";
    static constexpr size_t kChatEntryLimit = 255;
    // The chat box keeps this many of the latest bytes (whole lines).
    static constexpr size_t kChatKeep = 8192;

    explicit CGameSetupWnd(MWin* parent, GameRoomServices services = GameRoomServices());
    ~CGameSetupWnd() override;

    void SetServices(GameRoomServices services) { m_services = std::move(services); }
    const GameRoomServices& GetServices() const { return m_services; }

    void Initialize() override;
    void Show() override;
    void OnShow() override;
    void OnHide() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // What the game controller and the shell call.
    bool IsShown() const;
    using classEditFieldWin::Hide;
    // Closes the room.
    void Hide();
    void ClearGameRoom();
    // A side has left the game (the room shown or not); when it is the other player's, the next
    // game this player starts is a single player's.
    void ResetOnPlayerQuit(int32_t side);
    void PublishGameSettings();

    // The popup's opening: the candidates checked and shown, the local one sent, the mode set.
    void Open(bool host);
    // Opened as a popup for a network mode: the room is run from this side when it hosts (mode 3)
    // or when the other player has left and what starts next is played alone.
    void OpenForNetworkMode(int32_t networkMode);
    void SetHostMode(bool host);
    bool IsHostMode() const { return m_host; }

    // Each setter brings its code into range (campaign length 0-3: anything else is ignored;
    // speed 0-4 and funds 0-3 clamped; a difficulty outside 0-9 becomes 4, below 0 is 0).
    void SetCampaignLength(int32_t code);
    void SetStartingFunds(int32_t code);
    void SetGameSpeed(int32_t code);
    void SetDifficulty(int32_t code);
    void SetHostReady(int32_t flag);
    void SetGuestReady(int32_t flag);
    bool IsReady(int32_t side) const { return side == 0 ? m_ready[0] : side == 1 ? m_ready[1] : false; }
    void ShowHostCandidate();
    void ShowGuestCandidate();

    void AppendChat(const char* text);
    void SetChatText(const char* text);
    const std::string& GetChatText() const { return m_chat; }
    // The line the engine sends for a typed text ("/me" in any letter case, and one space after
    // it, makes an action: "*<name> <rest>").
    static std::string FormatChat(const std::string& playerName, const std::string& text);

    void UpdateButtons();
    bool CheckCandidates(bool showError);
    void StartGame();
    void Leave();
    void SendChat();

    // A part of the layout by its name (the containers, the scene view, the titles).
    MWin* FindNamed(const char* name) { return FindDescendant(name); }
    // The record's codes (0 without a record).
    int32_t Setting(size_t offset) const;

private:
    void BindTexts();
    void ShowCandidate(int32_t side);
    void StoreSetting(size_t offset, int32_t value);
    void RefreshSetting(int32_t which);
    void StepSetting(int32_t which, int32_t delta);
    void SlidersMoved();
    void OpponentSetup();
    void CloseWindow();
    std::string Text(const char* key) const;

    GameRoomServices m_services;
    bool m_host = true;
    bool m_firstOpening = true;
    bool m_alone = false;   // run from this side after the other player left: no network game behind it
    bool m_ready[2] = {false, false};
    bool m_refreshing = false;
    std::string m_chat;
};

// The game room when it exists, else null.
CGameSetupWnd* FindGameSetupWnd();
