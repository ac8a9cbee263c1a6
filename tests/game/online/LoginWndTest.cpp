// The login dialog built from its layout pack with the shipped tables: each mode's look, the
// fields' prefill, and every confirm path, with the services it calls recorded. Clicks and typing
// go through the window tree's input.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/EntryField.h"
#include "game/online/CGamePasswordPrompt.h"
#include "game/online/CLoginWnd.h"
#include "game/shell/GameStrings.h"
#include "support/TestPaths.h"
#include "tests/engine/ui/WindowTestSupport.h"

namespace {
// Runs a real login window against recorded services. A World holds what the services would
// answer, ServicesOf wraps it in callbacks, and the callbacks for actions append a line to
// World::calls, so a test can compare both the order and the arguments of what the window asked.
// The fixture builds the window anew for each test; Open puts it in a mode, Click and Type feed it
// input, and the checks then read the calls, World's fields and the controls. World is shared by
// reference, so a test may change an answer between two steps, but calls keeps growing until the
// test clears it.
StringTableManager* g_tables = nullptr;
}
// These two functions are defined by the test itself, so code linked here that asks for the string
// tables gets the fixture's, or null outside SetUp and TearDown.
StringTableManager* GetStringTables() { return g_tables; }
void SetStringTables(StringTableManager* manager) { g_tables = manager; }

namespace {

// What the window's services hold and what it asked of them.
struct World {
    // Empty means there is none: launch data needs both of its strings, a remembered login only
    // the user name.
    std::string launchUser, launchPassword, rememberedUser, rememberedPassword;
    // The defaults let a login succeed: no update is due, the bridge exists and the service
    // admits. A test therefore sets only what makes its case differ.
    bool updateRequired = false, bridge = true, serviceAdmits = true, iconOnly = false, online = false;
    bool canJoinOnline = false, hosting = false, hostSucceeds = true, lanOffered = false, browser = true;
    int32_t networkMode = 3;
    std::string accountName = "Service Name", prefName = "LocalName", setupGameName = "My Game", gamePassword;
    std::string accountUrl = "https://accounts.example.org/new";
    // Only actions are noted here. The setters for the player name, online state, game password
    // and launch credentials change World silently, so tests must check those through the fields.
    std::vector<std::string> calls;   // in order
};

// The callbacks refer to w and do not copy it, so the World must outlive the window that holds
// them. Assigning a new World to the same object is fine, since its address stays the same.
LoginServices ServicesOf(World& w)
{
    LoginServices s;
    // The callbacks below capture note by value because this local ends with the function; the
    // reference inside it still leads to the caller's World.
    auto note = [&w](std::string text) { w.calls.push_back(std::move(text)); };
    // When either string is missing this returns false and leaves u and p as they were, so a user
    // name without a password does not count as launch data.
    s.launchCredentials = [&w](std::string& u, std::string& p) {
        if (w.launchUser.empty() || w.launchPassword.empty()) return false;
        u = w.launchUser;
        p = w.launchPassword;
        return true;
    };
    s.storeLaunchCredentials = [&w](const std::string& u, const std::string& p) {
        w.launchUser = u;
        w.launchPassword = p;
    };
    // Unlike launch data, a remembered login counts with an empty password.
    s.rememberedLogin = [&w](std::string& u, std::string& p) {
        if (w.rememberedUser.empty()) return false;
        u = w.rememberedUser;
        p = w.rememberedPassword;
        return true;
    };
    s.updateRequired = [&w] { return w.updateRequired; };
    s.hasBridge = [&w] { return w.bridge; };
    // The password parameter is left unnamed and out of the note; the recorded line carries the
    // user name alone, for example "login bob".
    s.bridgeLogin = [&w, note](const std::string& u, const std::string&) {
        note("login " + u);
        return w.serviceAdmits;
    };
    s.bridgePlayerName = [&w] { return w.accountName; };
    s.playerName = [&w] { return w.prefName; };
    s.setPlayerName = [&w](const std::string& n) { w.prefName = n; };
    // Records the table and the string keys, not the translated text, so the expected calls do not
    // depend on the wording of the tables.
    s.messageBox = [note](const char* table, const char* title, const char* text) {
        note(std::string("box ") + table + " " + title + " " + text);
    };
    s.iconOnlyMode = [&w] { return w.iconOnly; };
    s.localNetworkOffered = [&w] { return w.lanOffered; };
    // Both numbers go into the line in order, so kind 4 with option 0 reads "popup 4 0".
    s.queuePopup = [note](int32_t kind, int32_t option) { note("popup " + std::to_string(kind) + " " + std::to_string(option)); };
    s.hideGameWindows = [note] { note("hide all"); };
    s.online = [&w] { return w.online; };
    s.setOnline = [&w](bool on) { w.online = on; };
    s.setSetupPlayerName = [note](const std::string& n) { note("setup name " + n); };
    s.returnToLobby = [note] { note("lobby"); };
    s.canJoinOnline = [&w] { return w.canJoinOnline; };
    s.joinOnline = [note](const std::string& p) { note("join online " + p); };
    s.joinLocal = [note](const std::string& h, const std::string& p) { note("join local " + h + " " + p); };
    s.setupGameName = [&w] { return w.setupGameName; };
    s.gamePassword = [&w] { return w.gamePassword; };
    s.setGamePassword = [&w](const std::string& p) { w.gamePassword = p; };
    s.bridgeHosting = [&w] { return w.hosting; };
    // Clears hosting before noting, so a later bridgeHosting in the same confirm answers false.
    s.cancelHostedGame = [&w, note] {
        w.hosting = false;
        note("cancel");
    };
    s.applyHostOverride = [note] { note("override"); };
    s.networkMode = [&w] { return w.networkMode; };
    // The attempt is noted before its result is returned, so a failed hosting still shows "host"
    // in the calls.
    s.hostOnlineGame = [&w, note] {
        note("host");
        return w.hostSucceeds;
    };
    s.clearGameRoom = [note] { note("clear room"); };
    s.openGameRoom = [note] { note("room"); };
    s.createAccountUrl = [&w] { return w.accountUrl; };
    // Noted even when no browser takes the address, which lets a test tell an address that was
    // refused beforehand from one that failed to open.
    s.openUrl = [&w, note](const std::string& u) {
        note("open " + u);
        return w.browser;
    };
    return s;
}

class LoginWndTest : public bxtest::WindowFixture {
protected:
    // The pack manager and the string tables are put in their global places before the window is
    // built. A failed ASSERT here ends SetUp, and googletest then skips the test body but still
    // runs TearDown.
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_TRUE(CreatePackManager(&packs, false));
        SetGlobalPackManager(packs);
        const auto english = bxtest::contentDir() / "Data" / "English";
        for (const char* table : {"LoginWnd.str", "Errors.str"})
            ASSERT_EQ(strings.LoadFile((english / table).string().c_str()), S_OK) << table;
        SetStringTables(&strings);
        login = new CLoginWnd(root_, ServicesOf(world));
        const std::string pack = (bxtest::contentDir() / "Screens" / "QuorvaneLoginWnd.kvpack").string();
        login->SetLayoutName(pack.c_str());
        login->LoadLayout();
        login->CreateControls();
        // Stops here, naming the pack's path, when the layout gave no records; otherwise each test
        // would fail later on missing controls.
        ASSERT_TRUE(login->HasRecords()) << pack;
    }
    // The table pointer is cleared because it points at a member of this fixture, which dies with
    // it. The pack manager stays in place until the base fixture has finished its own teardown.
    void TearDown() override
    {
        SetStringTables(nullptr);
        WindowFixture::TearDown();
        SetGlobalPackManager(nullptr);
    }

    // The window opened in a mode, as the popup manager does it.
    void Open(int32_t mode)
    {
        // Tests reopen a window that may still be showing, so it is hidden first; each Show then
        // starts from a hidden window with the mode already set.
        login->Hide(0);
        login->SetMode(mode);
        login->Show();
    }
    // Looks only at the window's own flag and ignores its parents; Visible is the one to use for
    // controls.
    bool Shown(MWin* w) { return w && !(w->GetFlags() & MWinFlag::Hidden); }
    // Walks from the control up to, but not including, the root, so a control counts as hidden
    // when a group around it or the whole login window is hidden, even if its own flag is clear.
    bool Visible(int32_t control)
    {
        for (MWin* w = login->GetControl(control); w && w != root_; w = w->GetParent())
            if (w->GetFlags() & MWinFlag::Hidden) return false;
        return true;
    }
    std::string Text(int32_t control) { return login->GetControl(control)->GetText(); }
    std::string Table(const char* table, const char* key) { return strings.GetString(table, key); }
    // Aims at the middle of the control's screen rectangle, so left 100 and right 180 give x 140.
    // The host's mouse position is set to the same point before the messages go out, so that both
    // agree. The full run of move, press, release and click is sent, as separate messages.
    void Click(int32_t control)
    {
        const RECT r = login->GetControl(control)->GetScreenRect();
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        host_.mouse = {x, y};
        Mouse(MWinMsg::MouseMove, x, y);
        Mouse(MWinMsg::LeftDown, x, y);
        Mouse(MWinMsg::LeftUp, x, y);
        Mouse(MWinMsg::LeftClick, x, y);
    }
    // Empties the field first, because opening a mode may have prefilled it and the typed
    // characters should be its whole content.
    void Type(int32_t control, const std::string& text)
    {
        login->SetEntryText(control, "", 0);
        Click(control);
        // Focus is set outright, so the characters below reach this control whatever the click did
        // with the focus.
        MWin::SetFocus(login->GetControl(control));
        // Keys go to the window holding the focus (every field answers typed characters).
        for (char c : text)
            MWin::RouteInputMessage(MWin::GetFocus(), MWinMsg::Word(MWinMsg::Character), static_cast<unsigned char>(c), 0);
    }
    std::vector<std::string> Calls() { return world.calls; }

    IKVPackManager* packs = nullptr;
    StringTableManager strings;
    World world;
    CLoginWnd* login = nullptr;
};

TEST_F(LoginWndTest, PackHoldsEveryControlAndThePasswordIsMasked)
{
    for (int32_t i = 0; i < CLoginWnd::kControlCount; ++i) EXPECT_NE(login->GetControl(i), nullptr) << i;
    EXPECT_NE(login->GetCreateGroup(), nullptr);
    // A key counts as missing when the lookup hands back the key itself, so each text only has to
    // differ from its key.
    for (const char* key : {"LoginTitle", "LoginDescription", "UserNameLabel", "PasswordLabel", "LoginBtn", "CreateLabel",
                            "CreateBtn", "DefaultTitle", "DefaultDescription", "PlayerNameLabel", "ContinueBtn",
                            "TidewellLabel", "YesBtn", "PasswordTitle", "EnterGamePasswordPrompt",
                            "CreateGamePasswordPrompt", "GameNameLabel", "BackBtn", "LANBtn"})
        EXPECT_NE(Table("LoginWnd", key), key) << key;
    for (const char* key : {"InvalidName", "NoUserName", "NoPasswordCaption", "NoPassword", "NoPlayerName", "WrongPassword",
                            "IconOnlyModeCaption", "IconOnlyMode", "TidewellLoginFailedCaption", "TidewellLoginFailed",
                            "NoServersTitle", "NoServersMsg"})
        EXPECT_NE(Table("Errors", key), key) << key;

    // Both halves are set, since launch data without a password would be passed over and leave
    // nothing to mask.
    world.launchUser = "alice";
    world.launchPassword = "s3cret!";
    Open(CLoginWnd::kOnline);
    // The cast gives access to MakeDisplayText, the text the field draws, as opposed to FieldText,
    // which returns the real content.
    auto* field = dynamic_cast<EntryField*>(login->GetControl(CLoginWnd::kPasswordField));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(login->FieldText(CLoginWnd::kPasswordField), "s3cret!");
    const std::string shown = field->MakeDisplayText();
    EXPECT_EQ(shown.find("s3cret"), std::string::npos) << shown;
    // "s3cret!" has seven characters and the drawn text must keep that length, one mark for each.
    EXPECT_EQ(shown.size(), 7u);
    EXPECT_FALSE(Visible(CLoginWnd::kLanButton));
    EXPECT_EQ(Text(CLoginWnd::kLanButton), Table("LoginWnd", "LANBtn"));
}

// The program makes the window with a layout name only; the popup manager's readiness check is
// all that sets it up before it shows, and a second check makes nothing twice.
TEST_F(LoginWndTest, TheProgramsWindowMakesItsControlsWhenAskedIfReady)
{
    // A second window beside the fixture's. CreateControls is deliberately not called on it, so
    // any controls found below came from IsReady.
    auto* made = new CLoginWnd(root_, ServicesOf(world));
    made->SetLayoutName((bxtest::contentDir() / "Screens" / "QuorvaneLoginWnd.kvpack").string().c_str());
    made->Hide(0);
    made->LoadLayout();
    // Called for its effect; the answer is not looked at.
    made->IsReady();
    for (int32_t i = 0; i < CLoginWnd::kControlCount; ++i) EXPECT_NE(made->GetControl(i), nullptr) << i;
    MWin* button = made->GetControl(CLoginWnd::kLoginButton);
    made->IsReady();
    // The same pointer as before shows that the second check kept the existing button instead of
    // making another.
    EXPECT_EQ(made->GetControl(CLoginWnd::kLoginButton), button);
    made->SetMode(CLoginWnd::kPlayerName);
    made->Show();
    EXPECT_EQ(made->GetControl(CLoginWnd::kLoginButton)->GetText(), Table("LoginWnd", "ContinueBtn"));
}

TEST_F(LoginWndTest, EachModeShowsItsTextsAndControls)
{
    // Each source gets a name of its own, so the user field shows which one a mode reads: the
    // player name in mode 1, the private game in mode 2, the game being set up in mode 3.
    world.prefName = "Lan Player";
    world.setupGameName = "Hosted Game";
    world.gamePassword = "pw";
    login->SetPrivateGame("10.0.0.7", "Private Game");
    // The string members up to createButton are keys in the LoginWnd table; user and password are
    // the literal field contents expected. latched is a flag on the password field's backing
    // control and is checked apart from the field's own disabled state.
    struct Row {
        int32_t mode;
        const char *title, *description, *userLabel, *button, *createLabel, *createButton;
        bool back, create, latched, fieldDisabled, passwordFocus;
        const char *user, *password;
    };
    // Modes 0 and 4 look the same. Mode 1 needs no password, so its field is disabled and the
    // backing unlatched. Mode 2 starts with the focus in the password field, and mode 3 is the one
    // without a Back button and the one that prefills a password.
    const Row rows[] = {
        {0, "LoginTitle", "LoginDescription", "UserNameLabel", "LoginBtn", "CreateLabel", "CreateBtn", true, true, true,
         false, false, "", ""},
        {1, "DefaultTitle", "DefaultDescription", "PlayerNameLabel", "ContinueBtn", "TidewellLabel", "YesBtn", true, true,
         false, true, false, "Lan Player", ""},
        {2, "PasswordTitle", "EnterGamePasswordPrompt", "GameNameLabel", "ContinueBtn", "TidewellLabel", "YesBtn", true,
         false, true, false, true, "Private Game", ""},
        {3, "PasswordTitle", "CreateGamePasswordPrompt", "GameNameLabel", "ContinueBtn", "TidewellLabel", "YesBtn", false,
         false, true, false, false, "Hosted Game", "pw"},
        {4, "LoginTitle", "LoginDescription", "UserNameLabel", "LoginBtn", "CreateLabel", "CreateBtn", true, true, true,
         false, false, "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        // Drops the focus left by the previous row; without this, the focus mode 2 gives the
        // password field could carry over into mode 3, which expects none.
        MWin::KillFocus();
        Open(r.mode);
        EXPECT_EQ(login->GetMode(), r.mode);
        EXPECT_EQ(Text(CLoginWnd::kTitle), Table("LoginWnd", r.title));
        EXPECT_EQ(Text(CLoginWnd::kDescription), Table("LoginWnd", r.description));
        EXPECT_EQ(Text(CLoginWnd::kUserLabel), Table("LoginWnd", r.userLabel));
        EXPECT_EQ(Text(CLoginWnd::kPasswordLabel), Table("LoginWnd", "PasswordLabel"));
        EXPECT_EQ(Text(CLoginWnd::kLoginButton), Table("LoginWnd", r.button));
        EXPECT_EQ(Text(CLoginWnd::kCreateLabel), Table("LoginWnd", r.createLabel));
        EXPECT_EQ(Text(CLoginWnd::kCreateButton), Table("LoginWnd", r.createButton));
        EXPECT_EQ(Text(CLoginWnd::kBackButton), Table("LoginWnd", "BackBtn"));
        EXPECT_EQ(Visible(CLoginWnd::kBackButton), r.back);
        EXPECT_EQ(Visible(CLoginWnd::kCreateButton), r.create);
        EXPECT_EQ(Visible(CLoginWnd::kCreateLabel), r.create);
        EXPECT_EQ((login->GetControl(CLoginWnd::kPasswordBack)->GetFlags() & MWinFlag::Latched) != 0, r.latched);
        EXPECT_EQ(login->GetControl(CLoginWnd::kPasswordField)->IsDisabled() != 0, r.fieldDisabled);
        EXPECT_EQ(MWin::GetFocus() == login->GetControl(CLoginWnd::kPasswordField), r.passwordFocus);
        EXPECT_EQ(login->FieldText(CLoginWnd::kUserField), r.user);
        EXPECT_EQ(login->FieldText(CLoginWnd::kPasswordField), r.password);
    }
    // A mode word of 5 or more leaves the mode in force.
    for (int32_t word : {5, 6, 1000, -1}) {
        login->SetMode(word);
        // Mode 4 is what the last row left behind; -1 is ignored just as the values above the
        // range are.
        EXPECT_EQ(login->GetMode(), 4) << word;
    }
}

TEST_F(LoginWndTest, LoginFieldsArePrefilledFromLaunchDataThenTheRememberedLogin)
{
    struct Case {
        const char *launchUser, *launchPassword, *rememberedUser, *rememberedPassword, *user, *password;
    };
    // User and password always come from the same source. In the second row the launch user is
    // dropped together with its missing password, giving "remembered" and "rpw", not "launch" with
    // "rpw".
    const Case cases[] = {
        {"launch", "lpw", "remembered", "rpw", "launch", "lpw"},
        {"launch", "", "remembered", "rpw", "remembered", "rpw"},   // launch data without its password
        {"", "", "remembered", "rpw", "remembered", "rpw"},
        {"", "", "", "", "", ""},
    };
    for (int32_t mode : {0, 4})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.launchUser) + "/" + c.rememberedUser + " mode " + std::to_string(mode));
            world.launchUser = c.launchUser;
            world.launchPassword = c.launchPassword;
            world.rememberedUser = c.rememberedUser;
            world.rememberedPassword = c.rememberedPassword;
            // The world is filled before this because the fields take their prefill when the
            // window opens.
            Open(mode);
            EXPECT_EQ(login->FieldText(CLoginWnd::kUserField), c.user);
            EXPECT_EQ(login->FieldText(CLoginWnd::kPasswordField), c.password);
        }
}

TEST_F(LoginWndTest, OnlineLoginThroughTheWindow)
{
    Open(CLoginWnd::kOnline);
    Type(CLoginWnd::kUserField, "bob");
    Type(CLoginWnd::kPasswordField, "hunter22");
    EXPECT_EQ(login->FieldText(CLoginWnd::kUserField), "bob");
    EXPECT_EQ(login->FieldText(CLoginWnd::kPasswordField), "hunter22");

    // Refused: a box, the preference left alone, the window stays.
    world.serviceAdmits = false;
    Click(CLoginWnd::kLoginButton);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"login bob", "box Errors TidewellLoginFailedCaption TidewellLoginFailed"}));
    EXPECT_EQ(world.prefName, "LocalName");
    // The typed credentials are kept as launch data even though the service refused them.
    EXPECT_EQ(world.launchUser, "bob");
    EXPECT_EQ(world.launchPassword, "hunter22");
    EXPECT_TRUE(Shown(login));
    EXPECT_FALSE(world.online);

    // Admitted: the service's name becomes the player name (cut to 100 in the world setup).
    world.calls.clear();
    // The window is still open with both fields filled, so the second click confirms the same
    // entry without retyping.
    world.serviceAdmits = true;
    // 150 characters exceed the setup's limit of 100: the setup name below is cut, while the
    // stored preference keeps all 150.
    world.accountName = std::string(150, 'n');
    Click(CLoginWnd::kLoginButton);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"login bob", "setup name " + std::string(100, 'n'), "hide all", "popup 4 0"}));
    EXPECT_EQ(world.prefName, std::string(150, 'n'));
    EXPECT_TRUE(world.online);
    for (const std::string& call : world.calls) EXPECT_EQ(call.find("hunter22"), std::string::npos) << call;
}

TEST_F(LoginWndTest, LoginRefusalsAndShortcuts)
{
    struct Case {
        const char* name;
        int32_t mode;
        const char *user, *password;
        bool update, bridge, iconOnly;
        std::vector<std::string> calls;
        bool stillShown;
        int32_t modeAfter;
    };
    // The empty-field checks come before the service is asked, so those rows hold no "login" line.
    // A due update closes the window without a call, and a missing bridge keeps it open but moves
    // it to mode 1. Icon-only mode queues the popup before the box. A login in mode 4 ends in
    // popup 41, with neither the setup name nor "hide all" that an admitted mode 0 login brings.
    const std::vector<Case> cases = {
        {"no user", 0, "", "pw", false, true, false, {"box Errors InvalidName NoUserName"}, true, 0},
        {"no password", 0, "u", "", false, true, false, {"box Errors NoPasswordCaption NoPassword"}, true, 0},
        {"update required", 0, "u", "pw", true, true, false, {}, false, 0},
        {"no bridge", 0, "u", "pw", false, false, false, {}, true, 1},
        {"icon only", 0, "u", "pw", false, true, true, {"popup 0 0", "box Errors IconOnlyModeCaption IconOnlyMode"}, false, 0},
        {"bridge login", 4, "u", "pw", false, true, false, {"login u", "popup 41 0"}, false, 4},
        {"bridge login refused", 4, "", "pw", false, true, false, {"box Errors InvalidName NoUserName"}, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the answers and the recorded calls in one go, so no row sees the one before.
        world = World{};
        world.updateRequired = c.update;
        world.bridge = c.bridge;
        world.iconOnly = c.iconOnly;
        Open(c.mode);
        // The fields are set directly and Submit is called without a click, since these rows are
        // about the decision and not the input path.
        login->SetEntryText(CLoginWnd::kUserField, c.user, 0);
        login->SetEntryText(CLoginWnd::kPasswordField, c.password, 0);
        login->Submit();
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(Shown(login), c.stillShown);
        EXPECT_EQ(login->GetMode(), c.modeAfter);
        // Only the admitted login in mode 4 changes the player name; the mode 0 rows all stop
        // before the service is asked.
        EXPECT_EQ(world.prefName, c.mode == 4 && c.stillShown == false ? "Service Name" : "LocalName");
    }
}

TEST_F(LoginWndTest, LocalPlayerName)
{
    Open(CLoginWnd::kPlayerName);
    // The field opens with the stored player name, so it has to be emptied to reach the refusal.
    login->SetEntryText(CLoginWnd::kUserField, "", 0);
    Click(CLoginWnd::kLoginButton);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"box Errors InvalidName NoPlayerName"}));
    EXPECT_TRUE(Shown(login));

    world.calls.clear();
    // Starts online so that the confirm's switch to offline can be seen.
    world.online = true;
    Type(CLoginWnd::kUserField, "Neighbour");
    Click(CLoginWnd::kLoginButton);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"hide all", "lobby"}));
    EXPECT_EQ(world.prefName, "Neighbour");
    EXPECT_FALSE(world.online);
    EXPECT_FALSE(Shown(login));

    // The network-play button shows on a login only when the program was started for network
    // play; clicked, it switches to this mode and confirms it.
    world.calls.clear();
    Open(CLoginWnd::kOnline);
    EXPECT_FALSE(Visible(CLoginWnd::kLanButton));
    world.lanOffered = true;
    // Even when network play is offered, these three modes keep the button hidden; it belongs to
    // the two login modes.
    for (int32_t mode : {CLoginWnd::kPlayerName, CLoginWnd::kJoinPrivate, CLoginWnd::kHostPrivate}) {
        Open(mode);
        EXPECT_FALSE(Visible(CLoginWnd::kLanButton)) << mode;
    }
    Open(CLoginWnd::kBridgeLogin);
    EXPECT_TRUE(Visible(CLoginWnd::kLanButton));
    Open(CLoginWnd::kOnline);
    ASSERT_TRUE(Visible(CLoginWnd::kLanButton));
    // The text typed as a login name is what the switch turns into the player name; no password is
    // needed and no "login" is recorded.
    login->SetEntryText(CLoginWnd::kUserField, "Other", 0);
    world.online = true;
    Click(CLoginWnd::kLanButton);
    EXPECT_EQ(login->GetMode(), CLoginWnd::kPlayerName);
    EXPECT_EQ(world.prefName, "Other");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"hide all", "lobby"}));
    EXPECT_FALSE(world.online);
}

// The lobby hands the private game as the popup's data: the join goes to that game's host, and
// the prompt's expected password never reaches the window.
TEST_F(LoginWndTest, ThePromptTheLobbyHandsOnNamesTheHostToJoin)
{
    // "expected" differs from what is typed below, so the recorded join shows which of the two was
    // sent.
    auto* prompt = new CGamePasswordPrompt("expected", "10.0.0.9", "Their Game");
    prompt->AddRef();
    login->ReceiveMessageData(prompt);   // takes the reference
    EXPECT_EQ(login->GetHostAddress(), "10.0.0.9");
    EXPECT_EQ(login->GetGameName(), "Their Game");
    world.canJoinOnline = false;
    world.calls.clear();
    Open(CLoginWnd::kJoinPrivate);
    Type(CLoginWnd::kPasswordField, "typed");
    Click(CLoginWnd::kLoginButton);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"join local 10.0.0.9 typed"}));
}

TEST_F(LoginWndTest, PrivateJoinHandsTheTypedPasswordToWhereTheGameIs)
{
    login->SetPrivateGame("192.168.1.20", "Closed Game");
    // The online join passes the password alone, while the local one also needs the host address
    // given to SetPrivateGame.
    for (bool online : {true, false}) {
        SCOPED_TRACE(online);
        world.calls.clear();
        world.canJoinOnline = online;
        Open(CLoginWnd::kJoinPrivate);
        Type(CLoginWnd::kPasswordField, "letmein");
        Click(CLoginWnd::kLoginButton);
        EXPECT_EQ(Calls(), (std::vector<std::string>{online ? "join online letmein" : "join local 192.168.1.20 letmein"}));
        EXPECT_FALSE(Shown(login));
        // Confirming empties the password field, so the typed password does not linger in the
        // closed window.
        EXPECT_EQ(login->FieldText(CLoginWnd::kPasswordField), "");
    }
    // An empty password is the game's to refuse, not the window's.
    world.calls.clear();
    Open(CLoginWnd::kJoinPrivate);
    login->Submit();
    // The trailing space is the recorder's separator followed by the empty password.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"join local 192.168.1.20 "}));

    // Back closes the prompt and nothing else.
    world.calls.clear();
    Open(CLoginWnd::kJoinPrivate);
    Type(CLoginWnd::kPasswordField, "typed");
    Click(CLoginWnd::kBackButton);
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(Shown(login));
    EXPECT_EQ(login->FieldText(CLoginWnd::kPasswordField), "");
}

TEST_F(LoginWndTest, HostingWithAPassword)
{
    struct Case {
        const char* name;
        bool online, bridge, hosting;
        int32_t networkMode;
        bool hostSucceeds;
        std::vector<std::string> calls;
    };
    // Hosting online takes both the online state and the bridge; the first two rows each lack one
    // and never reach "override". Network mode 3 goes on to "host", while mode 1 queues popup 0
    // and opens the room without it. When hosting fails, the player returns to the lobby with a
    // box and no room is opened. "hide all" comes last in every row.
    const std::vector<Case> cases = {
        {"local network", false, true, false, 3, true, {"room", "hide all"}},
        {"online without bridge", true, false, false, 3, true, {"hide all"}},
        {"online", true, true, false, 3, true, {"override", "host", "clear room", "room", "hide all"}},
        {"online, listed game cancelled first", true, true, true, 3, true,
         {"cancel", "override", "host", "clear room", "room", "hide all"}},
        {"other network mode", true, true, false, 1, true, {"override", "popup 0 0", "room", "hide all"}},
        {"no server", true, true, false, 3, false,
         {"override", "host", "lobby", "box Errors NoServersTitle NoServersMsg", "hide all"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world = World{};
        world.online = c.online;
        world.bridge = c.bridge;
        world.hosting = c.hosting;
        world.networkMode = c.networkMode;
        world.hostSucceeds = c.hostSucceeds;
        Open(CLoginWnd::kHostPrivate);
        EXPECT_FALSE(Visible(CLoginWnd::kBackButton));
        Type(CLoginWnd::kPasswordField, "roompw");
        Click(CLoginWnd::kLoginButton);
        EXPECT_EQ(Calls(), c.calls);
        // The password is stored whatever the outcome, even when no server could be had.
        EXPECT_EQ(world.gamePassword, "roompw");
    }
}

TEST_F(LoginWndTest, BackAndTheCreateAccountButton)
{
    Open(CLoginWnd::kOnline);
    Click(CLoginWnd::kBackButton);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"hide all", "popup 0 0"}));

    // Only a web address from the setting reaches the opener; when nothing opens (no such address,
    // or no browser took it) the player is told.
    const std::string told = "box Errors CreateAccountFailedCaption CreateAccountFailed";
    const struct {
        const char* url;
        bool browser;
        std::vector<std::string> calls;
    } cases[] = {
        {"https://accounts.example.org/new", true, {"open https://accounts.example.org/new"}},
        {"HTTP://accounts.example.org/", true, {"open HTTP://accounts.example.org/"}},
        {"https://accounts.example.org/new", false, {"open https://accounts.example.org/new", told}},
        {"file:///etc/passwd", true, {told}}, {"javascript:alert(1)", true, {told}},
        {"https://x.org/\" && rm -rf ~", true, {told}}, {"https://", true, {told}}, {"", true, {told}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url) + (c.browser ? "" : " without a browser"));
        world.calls.clear();
        world.accountUrl = c.url;
        world.browser = c.browser;
        // Collects the calls of both login modes, as the log is cleared once per row: the row
        // without a browser expects open, box, open, box.
        std::vector<std::string> expected;
        for (int32_t mode : {0, 4}) {
            Open(mode);
            Click(CLoginWnd::kCreateButton);
            expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        }
        EXPECT_EQ(Calls(), expected);
    }
    world.browser = true;
    // In the player-name mode it switches to the online login instead.
    world.calls.clear();
    Open(CLoginWnd::kPlayerName);
    Click(CLoginWnd::kCreateButton);
    EXPECT_EQ(login->GetMode(), CLoginWnd::kOnline);
    EXPECT_EQ(Text(CLoginWnd::kTitle), Table("LoginWnd", "LoginTitle"));
    // An empty log shows that the button only changed the mode here and did not try to open the
    // account address.
    EXPECT_TRUE(Calls().empty());
}

} // namespace
