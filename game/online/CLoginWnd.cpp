// CLoginWnd: every service it needs comes through its hooks, so the same window logs in against
// the real bridge in the program and against recording hooks in the tests. The password field is
// masked, its text is handed on only to the hooks that need it and our copies are wiped.
#include "game/online/CLoginWnd.h"

#include <algorithm>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/ui/EntryField.h"
#include "game/online/CGamePasswordPrompt.h"
#include "game/online/LayoutControlsOnce.h"
#include "game/shell/GameStrings.h"

namespace {

// Shows one set of controls in several guises: m_mode picks the labels, the visible controls and
// what the buttons do. SetMode only stores the mode; RefreshTexts, run on each OnShow, applies it
// and refills both fields. Button clicks arrive in HandleEvent and go to Submit, Secondary, Back
// or SwitchToLocalPlay, which read the fields and drive the rest of the program through
// m_services. Login is shared by the two login modes and can itself switch the window to
// kPlayerName. g_login remembers the first window made so that other code can find it.
CLoginWnd* g_login = nullptr;
constexpr const char* kTable = "LoginWnd";
constexpr const char* kErrors = "Errors";

// Without string tables the key itself is shown, so a label is never null.
const char* Text(const char* key)
{
    StringTableManager* tables = GetStringTables();
    return tables ? tables->GetString(kTable, key) : key;
}

struct ModeTexts {
    const char* title;
    const char* description;
    const char* userLabel;
    const char* button;
    const char* createLabel;
    const char* createButton;
};

// Indexed directly by m_mode, so the rows must stay in the order of the Mode enum, and a new mode
// needs a row here.
const ModeTexts kModeTexts[CLoginWnd::kModeCount] = {
    {"LoginTitle", "LoginDescription", "UserNameLabel", "LoginBtn", "CreateLabel", "CreateBtn"},
    {"DefaultTitle", "DefaultDescription", "PlayerNameLabel", "ContinueBtn", "TidewellLabel", "YesBtn"},
    {"PasswordTitle", "EnterGamePasswordPrompt", "GameNameLabel", "ContinueBtn", "TidewellLabel", "YesBtn"},
    {"PasswordTitle", "CreateGamePasswordPrompt", "GameNameLabel", "ContinueBtn", "TidewellLabel", "YesBtn"},
    {"LoginTitle", "LoginDescription", "UserNameLabel", "LoginBtn", "CreateLabel", "CreateBtn"},
};

// Runs a hook, or answers a value-initialized result when it is not set: false, 0 or an empty
// string. Callers rely on this for their default path, for example an unset canJoinOnline reads as
// false and leads to joinLocal. Arguments are forwarded as references, which lets
// launchCredentials fill in user and password.
template <class F, class... A>
auto Call(const F& hook, A&&... args)
{
    using R = decltype(hook(std::forward<A>(args)...));
    if (!hook) return R();
    return hook(std::forward<A>(args)...);
}

bool IsWebAddress(const std::string& url)
{
    auto starts = [&](const char* prefix) {
        const std::string p(prefix);
        return url.size() > p.size() && std::equal(p.begin(), p.end(), url.begin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    };
    if (!starts("http://") && !starts("https://")) return false;
    // Only printable characters without blanks or quotes: the address goes to the opener as it is.
    return std::all_of(url.begin(), url.end(), [](char c) {
        // The cast keeps bytes above 0x7F from turning negative where char is signed; they then
        // fail the upper bound.
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7F && c != '"' && c != '\'' && c != '`' && c != '\\';
    });
}

} // namespace

void WipeText(std::string& text)
{
    // Writing through a volatile pointer keeps the compiler from dropping the zeroing as dead
    // stores. It must come before clear(), which only sets the length to 0 and makes the loop's
    // bound useless.
    volatile char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}

CLoginWnd* FindLoginWnd() { return g_login; }

LoginServices& CLoginWnd::ProgramServices()
{
    static LoginServices services;
    return services;
}

CLoginWnd::CLoginWnd(MWin* parent, LoginServices services) : classEditFieldWin(parent), m_services(std::move(services))
{
    SetName("LoginWnd");
    SetLayoutName("screens\\QuorvaneLoginWnd.kvpack");
    static const char* const kNames[kControlCount] = {
        "Quorvane_Login_Title", "Quorvane_Login_Discription_Title", "Quorvane_Login_Create_Title",
        "Quorvane_Login_Discription_Button", "Quorvane_Login_User_Title", "Quorvane_Login_User_Value",
        "Quorvane_Login_Password_Title", "Quorvane_Login_Password_Value", "Quorvane_Login_Password_Value_Back",
        "Quorvane_Login_Login_Button", "Quorvane_Login_Back_Button", "Quorvane_Login_Lan_Button"};
    // The position in kNames becomes the control's number, so the names must follow the order of
    // the Control enum; HandleEvent and each GetControl call depend on it.
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kNames[i], i);
    SetUsesLayout(1);
    // A second window does not replace the first, and it is not registered later when the first
    // one goes.
    if (!g_login) g_login = this;
}

CLoginWnd::~CLoginWnd()
{
    if (g_login == this) g_login = nullptr;
}

void CLoginWnd::Initialize()
{
    if (IsInitialized()) return;
    // The base class is initialized only after the layout's controls have been made; on failure
    // the method leaves before that step.
    if (!MakeLayoutControlsOnce(*this, kControlCount)) return;
    classEditFieldWin::Initialize();
}

void CLoginWnd::ReceiveMessageData(CMessageData* data)
{
    // The expected password stays out of the window: the host or the service checks it.
    if (auto* prompt = dynamic_cast<CGamePasswordPrompt*>(data))
        SetPrivateGame(prompt->GetHostAddress(), prompt->GetGameName());
    classEditFieldWin::ReceiveMessageData(data);
}

// Sets what holds for the window's whole life: masking, the length limits and the LAN button's
// text, which is the same in every mode and is therefore not touched by RefreshTexts.
void CLoginWnd::OnFirstShow()
{
    classEditFieldWin::OnFirstShow();
    if (auto* field = dynamic_cast<EntryField*>(GetControl(kPasswordField))) {
        field->SetPassword(1);
        field->SetMaxLength(kPasswordLimit);
        field->SetFixedLength(1);
    }
    if (auto* field = dynamic_cast<EntryField*>(GetControl(kUserField))) {
        field->SetMaxLength(kUserLimit);
        field->SetFixedLength(1);
    }
    SetControlText(kLanButton, Text("LANBtn"));
}

void CLoginWnd::OnShow() { RefreshTexts(); }

void CLoginWnd::SetMode(int32_t mode)
{
    // Keeps m_mode a valid index into kModeTexts. A caller changing the mode of a window already
    // on screen must call RefreshTexts afterwards.
    if (mode < 0 || mode >= kModeCount) return;
    m_mode = mode;
}

void CLoginWnd::SetPrivateGame(const std::string& host, const std::string& name)
{
    m_host = host;
    m_gameName = name;
}

std::string CLoginWnd::FieldText(int32_t control)
{
    const char* text = GetEntryText(control);
    return text ? text : "";
}

void CLoginWnd::ClearPasswordField() { SetEntryText(kPasswordField, "", kPasswordLimit); }

// Both entry fields are overwritten from the hooks or the stored game name, so anything typed
// before the call is lost.
void CLoginWnd::RefreshTexts()
{
    const ModeTexts& t = kModeTexts[m_mode];
    SetControlText(kTitle, Text(t.title));
    SetControlText(kDescription, Text(t.description));
    SetControlText(kUserLabel, Text(t.userLabel));
    SetControlText(kPasswordLabel, Text("PasswordLabel"));
    SetControlText(kLoginButton, Text(t.button));
    SetControlText(kCreateLabel, Text(t.createLabel));
    SetControlText(kCreateButton, Text(t.createButton));
    SetControlText(kBackButton, Text("BackBtn"));

    const bool createShown = m_mode == kOnline || m_mode == kPlayerName || m_mode == kBridgeLogin;
    // The second argument works as a hide flag: 1 hides and 0 shows, as the createShown lines
    // below confirm by passing 0 when the group is shown. The back button is thus hidden only in
    // kHostPrivate.
    SetControlVisible(kBackButton, m_mode == kHostPrivate ? 1 : 0, 0);
    // Network play without the service is offered where a login is asked, when the program was
    // started for it; without it the local lobby would be out of the player's reach.
    const bool lanOffered = (m_mode == kOnline || m_mode == kBridgeLogin) && Call(m_services.localNetworkOffered);
    SetControlVisible(kLanButton, lanOffered ? 0 : 1, 0);
    SetControlVisible(kCreateLabel, createShown ? 0 : 1, 0);
    SetControlVisible(kCreateButton, createShown ? 0 : 1, 0);
    if (MWin* group = GetCreateGroup()) {
        if (createShown)
            group->Show();
        else
            group->Hide(0);
    }
    if (MWin* back = GetControl(kPasswordBack)) back->SetLatched(m_mode != kPlayerName ? 1 : 0);
    SetControlDisabled(kPasswordField, m_mode == kPlayerName ? 1 : 0, 1);

    // Both start empty, so a mode that sets only one of them blanks the other field; kPlayerName,
    // for instance, always clears the password field.
    std::string user, password;
    switch (m_mode) {
    case kOnline:
    case kBridgeLogin:
        // Credentials given at launch win over the remembered login. A hook may have written part
        // of its answer before failing, so both texts are emptied before the next source is tried
        // and again if that fails too.
        if (!Call(m_services.launchCredentials, user, password)) {
            WipeText(password);
            user.clear();
            if (!Call(m_services.rememberedLogin, user, password)) {
                WipeText(password);
                user.clear();
            }
        }
        break;
    case kPlayerName:
        user = Call(m_services.playerName);
        break;
    case kJoinPrivate:
        user = m_gameName;
        break;
    case kHostPrivate:
        user = Call(m_services.setupGameName);
        password = Call(m_services.gamePassword);
        break;
    default:
        break;
    }
    SetEntryText(kUserField, user.c_str(), kUserLimit);
    if (password.size() > static_cast<size_t>(kPasswordLimit)) password.resize(kPasswordLimit);
    SetEntryText(kPasswordField, password.c_str(), kPasswordLimit);
    WipeText(password);
    // The game's name is already filled in, so the password is all the player has to type.
    if (m_mode == kJoinPrivate)
        if (MWin* field = GetControl(kPasswordField)) MWin::SetFocus(field);
}

void CLoginWnd::Box(const char* title, const char* text) { Call(m_services.messageBox, kErrors, title, text); }

// Answers 1 only after the bridge accepted the login and its player name was passed on. The checks
// run in order: empty fields, a required update, then the bridge. The credentials are stored
// before the bridge is looked for, so they are kept even when there is none; the window then turns
// into the player name mode and the answer is 0.
int32_t CLoginWnd::Login(const std::string& user, const std::string& password)
{
    if (user.empty()) {
        Box("InvalidName", "NoUserName");
        return 0;
    }
    if (password.empty()) {
        Box("NoPasswordCaption", "NoPassword");
        return 0;
    }
    if (Call(m_services.updateRequired)) {
        Hide(1);
        return 0;
    }
    Call(m_services.storeLaunchCredentials, user, password);
    if (!Call(m_services.hasBridge)) {
        SetMode(kPlayerName);
        RefreshTexts();
        return 0;
    }
    if (!Call(m_services.bridgeLogin, user, password)) {
        Box("TidewellLoginFailedCaption", "TidewellLoginFailed");
        return 0;
    }
    Call(m_services.setPlayerName, Call(m_services.bridgePlayerName));
    return 1;
}

// Reads both fields first, so later hiding the window or clearing the password field does not
// affect the values in use. The case is chosen once: if Login switches m_mode to kPlayerName, its
// 0 ends the current case and the player has to submit again.
void CLoginWnd::Submit()
{
    const std::string user = FieldText(kUserField);
    std::string password = FieldText(kPasswordField);
    switch (m_mode) {
    case kOnline:
        if (Call(m_services.iconOnlyMode)) {
            Hide(1);
            Call(m_services.queuePopup, kTitleMenuKind, 0);
            Box("IconOnlyModeCaption", "IconOnlyMode");
            break;
        }
        if (Login(user, password)) {
            std::string name = Call(m_services.bridgePlayerName);
            // The name is cut at 100 bytes, so a 120-byte name keeps its first 100.
            if (name.size() > kSetupNameLimit) name.resize(kSetupNameLimit);
            Call(m_services.setSetupPlayerName, name);
            Call(m_services.setOnline, true);
            Call(m_services.hideGameWindows);
            Call(m_services.queuePopup, kLobbyKind, 0);
        }
        break;
    case kPlayerName:
        if (user.empty()) {
            Box("InvalidName", "NoPlayerName");
            break;
        }
        Call(m_services.setPlayerName, user);
        Call(m_services.hideGameWindows);
        Call(m_services.returnToLobby);
        Call(m_services.setOnline, false);
        Hide(1);
        break;
    case kJoinPrivate:
        // The password is checked where the game is: by the service online, by the host's
        // engine on a local network. Nothing here compares it.
        Hide(1);
        if (Call(m_services.canJoinOnline))
            Call(m_services.joinOnline, password);
        else
            Call(m_services.joinLocal, m_host, password);
        ClearPasswordField();
        break;
    case kHostPrivate:
        // Stored ahead of the branches below, so the password is set before any of them opens the
        // game room.
        Call(m_services.setGamePassword, password);
        if (!Call(m_services.online)) {
            Call(m_services.openGameRoom);
            Call(m_services.hideGameWindows);
            break;
        }
        if (!Call(m_services.hasBridge)) {
            Call(m_services.hideGameWindows);
            break;
        }
        if (Call(m_services.bridgeHosting)) Call(m_services.cancelHostedGame);
        Call(m_services.applyHostOverride);
        // bridgeHosting is asked again after the cancel: a game still hosted, or a network mode
        // other than 3, queues the title menu instead of hosting. Only a failed hostOnlineGame
        // leaves without reaching openGameRoom below.
        if (Call(m_services.bridgeHosting) || Call(m_services.networkMode) != 3) {
            Call(m_services.queuePopup, kTitleMenuKind, 0);
        } else if (Call(m_services.hostOnlineGame)) {
            Call(m_services.clearGameRoom);
        } else {
            Call(m_services.returnToLobby);
            Box("NoServersTitle", "NoServersMsg");
            Call(m_services.hideGameWindows);
            break;
        }
        Call(m_services.openGameRoom);
        Call(m_services.hideGameWindows);
        break;
    case kBridgeLogin:
        if (Login(user, password)) {
            Hide(1);
            Call(m_services.queuePopup, kAfterBridgeLoginKind, 0);
        }
        break;
    default:
        break;
    }
    // Each case leaves by break so that this wipe is reached; a return inside the switch would
    // skip it.
    WipeText(password);
}

void CLoginWnd::Back()
{
    // Cancelling a join just closes the dialog, without hiding the other game windows or queuing
    // the title menu.
    if (m_mode == kJoinPrivate) {
        ClearPasswordField();
        Hide(1);
        return;
    }
    Call(m_services.hideGameWindows);
    Call(m_services.queuePopup, kTitleMenuKind, 0);
}

// In the login modes this opens the account page, and in kPlayerName it goes back to the online
// login; the two password modes do nothing here. An unset createAccountUrl gives an empty text,
// which fails the address test and ends in the message box.
void CLoginWnd::Secondary()
{
    if (m_mode == kOnline || m_mode == kBridgeLogin) {
        // The player is told when nothing opens: no usable page is set, or no browser took it.
        const std::string url = Call(m_services.createAccountUrl);
        if (!IsWebAddress(url)) TimeStampedLogLine("Online: the create-account page is not a web address: %s", url.c_str());
        if (!IsWebAddress(url) || !Call(m_services.openUrl, url)) Box("CreateAccountFailedCaption", "CreateAccountFailed");
        return;
    }
    if (m_mode == kPlayerName) {
        SetMode(kOnline);
        RefreshTexts();
    }
}

void CLoginWnd::SwitchToLocalPlay()
{
    // RefreshTexts is deliberately not run in between, since it would overwrite the user field:
    // Submit takes what stands there as the player name.
    SetMode(kPlayerName);
    Submit();
}

int32_t CLoginWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    if (MWinMsg::CodeOf(codeWord) == MWinMsg::ButtonClicked) {
        // The low 16 bits carry the control number given in the constructor. Clicks on other
        // controls fall through to the base class.
        switch (codeWord & 0xFFFF) {
        case kCreateButton: Secondary(); return 1;
        case kLoginButton: Submit(); return 1;
        case kBackButton: Back(); return 1;
        case kLanButton: SwitchToLocalPlay(); return 1;
        default: break;
        }
    }
    return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
}
