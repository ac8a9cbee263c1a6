// The login dialog, one window in five modes chosen by the popup's option word: the online login,
// the player name of a local-network game, the password of a private game to join, the password
// of a game about to be hosted, and a login the online bridge asked for.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/ui/classEditFieldWin.h"
#include "game/online/LoginServices.h"

class CLoginWnd : public classEditFieldWin {
public:
    enum Control {
        kTitle, kDescription, kCreateLabel, kCreateButton, kUserLabel, kUserField, kPasswordLabel, kPasswordField,
        kPasswordBack, kLoginButton, kBackButton, kLanButton, kControlCount
    };
    enum Mode : int32_t { kOnline, kPlayerName, kJoinPrivate, kHostPrivate, kBridgeLogin, kModeCount };
    static constexpr int32_t kPopupKind = 5;
    static constexpr int32_t kTitleMenuKind = 0;
    static constexpr int32_t kLobbyKind = 4;
    static constexpr int32_t kAfterBridgeLoginKind = 41;
    static constexpr int32_t kUserLimit = 260;
    static constexpr int32_t kPasswordLimit = 40;
    static constexpr size_t kSetupNameLimit = 100;

    CLoginWnd(MWin* parent, LoginServices services);
    ~CLoginWnd() override;

    void Initialize() override;
    // The lobby's private game (a CGamePasswordPrompt) names the host and the game to join.
    void ReceiveMessageData(CMessageData* data) override;
    void OnFirstShow() override;
    void OnShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // The services the program's dialog is made with (filled by the program's online parts).
    static LoginServices& ProgramServices();
    void SetServices(LoginServices services) { m_services = std::move(services); }
    const LoginServices& GetServices() const { return m_services; }

    // Values of 5 and above leave the mode in force.
    void SetMode(int32_t mode);
    int32_t GetMode() const { return m_mode; }
    // The private game the player asked to join (mode 2): its host and name. The expected
    // password is the service's or the host's to check; it is kept only to be wiped.
    void SetPrivateGame(const std::string& host, const std::string& name);
    const std::string& GetHostAddress() const { return m_host; }
    const std::string& GetGameName() const { return m_gameName; }

    // The texts, visibility and field contents of the mode.
    void RefreshTexts();
    void Submit();
    // 1 when the service admitted the player.
    int32_t Login(const std::string& user, const std::string& password);
    void Back();
    void Secondary();
    void SwitchToLocalPlay();

    std::string FieldText(int32_t control);
    // The group of the secondary action's label and button.
    MWin* GetCreateGroup() { return FindDescendant("Quorvane_Login_Create_Container"); }

private:
    void Box(const char* title, const char* text);
    void ClearPasswordField();

    LoginServices m_services;
    int32_t m_mode = kOnline;
    std::string m_host;
    std::string m_gameName;
};

// The window when it exists (the first one made), else null.
CLoginWnd* FindLoginWnd();
// Overwrites a text's characters before it is dropped (passwords).
void WipeText(std::string& text);
