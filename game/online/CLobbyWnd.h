// The lobby (popup kind 4): the games on offer, from the online service or from a lobby server
// on the local network, with their settings and pings; sorting by column, chat, joining,
// creating a game, and hosting the local network's lobby server on this machine.
//
// Online the rows arrive from the bridge's listing; in network play the game's engine is a
// client of a lobby server's table "BXGameDataTable" and the lobby publishes its own row there.
// Rows come from other machines: every text is bounded, every code clamped before it picks a
// picture or a text, and a row's picture is only ever a name inside the game's picture folders.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/classEditFieldWin.h"

class CCustomListBox;
class CLoadTexturePack;
class CJoinGameDataHelper;
class CJoinGameEntryWnd;
class CMultiplayerEngine;
class CPopupManager;
class CSimpleComboBox;
class LANMultiplayerEngineHolder;
class PrefsFile;
struct JoinGameData;

// What the lobby asks of the online bridge and the program (filled by the program; an empty
// entry does nothing and answers empty or false).
struct LobbyServices {
    std::function<void()> resumeReactor;
    std::function<void()> pauseReactor;
    // The refresh button of the online lobby: the bridge lists the service's games at once.
    std::function<void()> refreshOnline;
    // Resets the bridge's game state and answers its player name.
    std::function<std::string()> prepareOnline;
    // The chat channel of the service, the text as typed.
    std::function<void(const std::string& text)> sendOnlineChat;
    // A private online game: the launch data takes game id and host address (the password is the
    // service's or the host's to check, never the row's).
    std::function<void(int32_t gameId, const std::string& hostAddress)> preparePrivateJoin;
    // A public online game joined through the bridge (an empty address: the facilitator's path).
    std::function<void(int32_t gameId, const std::string& hostAddress)> joinOnline;
    // Whether the library reaches a host through its NAT facilitator, so that a game the service
    // lists without a host address can still be joined.
    std::function<bool()> reachesUnaddressedHosts;
    // The shell's version and data version texts, and whether the data files are unmodified.
    std::function<std::string()> versionText;
    std::function<std::string()> dataVersionText;
    std::function<bool()> dataUnmodified;
    // A game on the local network joined at its host's address and port (0: the default port).
    std::function<void(const std::string& host, uint32_t port)> joinHost;
    // The game's preferences ("Prefs.ini").
    std::function<PrefsFile*()> preferences;
};
LobbyServices& GetLobbyServices();

class CLobbyWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kPlayerName, kServerAddress, kRefreshBtn, kServerCombo, kSortPlayer, kSortGame, kSortFunds, kSortParty,
        kSortTurns, kSortSpeed, kSortPing, kGameList, kPlayerBox, kChatBack, kChatEntry, kSendBtn, kJoinBtn,
        kCreateBtn, kBackBtn, kLanCheckbox, kHostServerBtn, kPreviewImage1, kPreviewTitle1, kPreviewImage2,
        kPreviewTitle2, kPreviewImage3, kPreviewTitle3, kPreviewImage4, kPreviewTitle4, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 4;
    static constexpr const char* kLayout = "screens\\JoinGameWnd.kvpack";
    static constexpr const char* kTable = "LobbyWnd";
    // Message-box results of the hosting question and of the controller's shut-down question.
    static constexpr int32_t kHostYes = 1546, kHostNo = 1547, kShutdownYes = 1548, kShutdownNo = 1549;
    static constexpr size_t kMaxChatLength = 255;

    explicit CLobbyWnd(MWin* parent);
    ~CLobbyWnd() override;

    // Its own layout and the rows' layout.
    void LoadLayout() override;
    int32_t IsReady() override;
    void Initialize() override;
    void Show() override;
    void OnShow() override;
    void OnHide() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // What the game controller and the shell call.
    bool IsShown() const;
    bool IsHostingLANServer() const;
    void ProcessLANServer();
    void StopLANServer();
    void PromptLANServerShutdown();
    // The engine's connection was accepted (the lobby server, or the host of a joined game).
    void OnConnected();
    // The online listing's rows replace the game list (the window takes them).
    void RefreshRows(std::vector<std::unique_ptr<CJoinGameDataHelper>> rows);
    // The rows of a list (network play reads the engine's under its lock).
    void RefreshRowsFrom(const std::vector<const JoinGameData*>& rows, const std::vector<std::string>& addresses);
    // A ping reply from a listed game's address.
    void UpdatePing(const char* address, uint32_t replyTime);
    // A lobby server answered a ping: its address enters the combo box's history once.
    void RememberServer(const char* address, uint32_t time);

    // Sorting (column 0..6).
    void SortBy(int32_t column);
    int32_t GetSortColumn() const { return m_sortColumn; }
    // The rows in list order, and how many are in use.
    std::vector<CJoinGameEntryWnd*> GetListedRows() const;
    size_t GetRowCount() const { return m_rows.size(); }
    int32_t GetRowsInUse() const { return m_rowsInUse; }
    CCustomListBox* GetGameList() const { return m_list; }
    CSimpleComboBox* GetServerCombo() const { return m_combo; }
    const std::string& GetPlayerName() const { return m_playerName; }
    const std::string& GetServerAddress() const { return m_serverAddress; }
    bool GetLANFlag() const { return m_lan != 0; }
    bool GetHostingFlag() const { return m_hosting != 0; }
    const std::vector<std::pair<std::string, uint32_t>>& GetServerHistory() const { return m_history; }

    // The chat line network play sends for a typed text ("/me" in any case, and one space after
    // it, becomes an action: "*<name> <rest>").
    static std::string FormatLobbyChat(const std::string& playerName, const std::string& text);
    // A row's scenario picture as a name inside the game's logo folder; the fall-back picture
    // for anything else (a path, "..", an empty name).
    static std::string ScenarioPicturePath(const char* name);
    static constexpr const char* kFallbackPicture = "gfx\\Unknown.png";
    // The default lobby server host: the setting "[Multiplayer] DefaultLobbyServer".
    static std::string DefaultLobbyServer(PrefsFile* prefs);

protected:
    // The program's parts (overridden by tests).
    virtual CMultiplayerEngine* Engine();
    virtual bool IsOnline();
    virtual CPopupManager* Popups();
    virtual PrefsFile* Prefs();
    virtual void Ask(const char* text, const char* title, uint32_t buttons, int32_t first, int32_t second);
    // The game's current time in milliseconds (ping request times).
    virtual uint32_t Now();

private:
    void BindControls();
    void ReadSettings();
    void WriteSettings();
    void ShowWorldSettings(CJoinGameEntryWnd* row);
    void ClearWorldSettings();
    void SendChat();
    void PlayerNameChanged();
    void PublishOwnRow(const char* playerName);
    void JoinSelected();
    void CreateGame();
    void ConnectToServer();
    void ConnectEngine(const std::string& address);
    void HostLANServer();
    void LANCheckboxChanged();
    void RefreshServerCombo();
    void RefreshFromEngine();
    void GameListChanged();
    void Refresh();
    void DeleteRows();
    std::string FirstLocalAddress();
    std::string Text(const char* key) const;
    void ShowError(const char* captionKey, const char* textKey);
    void CloseWindow();

    CCustomListBox* m_list = nullptr;
    CSimpleComboBox* m_combo = nullptr;
    std::vector<CJoinGameEntryWnd*> m_rows;   // owned
    int32_t m_rowsInUse = 0;
    std::unique_ptr<LANMultiplayerEngineHolder> m_lanServer;
    std::vector<std::pair<std::string, uint32_t>> m_history;
    std::string m_playerName;
    std::string m_serverAddress;
    int32_t m_lan = 0;
    int32_t m_hosting = 0;
    int32_t m_sortColumn = 0;
    int32_t m_ascending = 1;
    bool m_warnedAboutData = false;
    CLoadTexturePack* m_rowPackTask = nullptr;
};

// The lobby window when it exists, else null.
CLobbyWnd* FindLobbyWnd();
