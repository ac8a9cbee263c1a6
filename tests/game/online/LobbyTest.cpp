// The lobby from its shipped packs and string tables: the bound controls, the online and
// network-play showings, rows from a listing (made on demand, named games only, the selection
// kept by address, other data in the warning colour, codes clamped), sorting by every column,
// the settings preview, chat lines, joining and its refusals, and a lobby server hosted on this
// machine with the game's engine listing its own row over loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/TextFormatter.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CSceneViewWindow.h"
#include "engine/ui/CSimpleComboBox.h"
#include "engine/ui/LayoutPacks.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/online/CGamePasswordPrompt.h"
#include "game/online/CJoinGameEntryWnd.h"
#include "game/online/CLobbyWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CScreensPresenter.h"
#include "game/shell/CJoinGameProcess.h"
#include "game/shell/GameControllerNetwork.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "platform/raknet/BitStream.h"
#include "platform/raknet/LightweightDatabaseCommon.h"
#include "platform/raknet/TableSerializer.h"
#include "tests/game/online/NamespaceLink.h"
#include "tests/game/screens/FrontEndFixture.h"
#include "tests/game/shell/WindowStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "platform/win32/Time.h"

using namespace bxtest;

namespace {

constexpr uint32_t kButton = 0x8020;
constexpr uint32_t kEnter = 0x802C;
uint32_t Word(uint32_t code, int32_t control) { return (code << 16) | static_cast<uint32_t>(control); }

struct Asked {
    std::string text, title;
    uint32_t buttons;
    int32_t first, second;
};

class TestLobby : public CLobbyWnd {
public:
    using CLobbyWnd::CLobbyWnd;
    CMultiplayerEngine* engine = nullptr;
    bool online = false;
    PrefsFile* prefs = nullptr;
    uint32_t now = 1000;
    std::vector<Asked> asked;
    using CLobbyWnd::HandleEvent;

protected:
    CMultiplayerEngine* Engine() override { return engine; }
    bool IsOnline() override { return online; }
    PrefsFile* Prefs() override { return prefs; }
    uint32_t Now() override { return now; }
    void Ask(const char* text, const char* title, uint32_t buttons, int32_t first, int32_t second) override
    {
        asked.push_back({text, title, buttons, first, second});
    }
};

JoinGameData Game(const char* name, const char* address, int32_t funds = 1, int32_t turns = 1, int32_t speed = 2)
{
    JoinGameData d;
    InitJoinGameData(d);
    std::strcpy(d.gameName, name);
    std::strcpy(d.ipAddress, address);
    std::strcpy(d.playerName, (std::string("host of ") + name).c_str());
    std::strcpy(d.party, "Party");
    std::strcpy(d.version, "1.0");
    std::strcpy(d.dataVersion, "data-1");
    std::strcpy(d.scenario, "Scenario");
    d.startingFunds = funds;
    d.numTurns = turns;
    d.gameSpeed = speed;
    return d;
}

std::vector<std::unique_ptr<CJoinGameDataHelper>> Rows(const std::vector<JoinGameData>& games)
{
    std::vector<std::unique_ptr<CJoinGameDataHelper>> rows;
    for (const JoinGameData& g : games) {
        rows.push_back(std::make_unique<CJoinGameDataHelper>(g));
        rows.back()->SetAddressText((std::string(g.ipAddress) + ":6112").c_str());
    }
    return rows;
}

class Lobby : public FrontEndFixture {
protected:
    void SetUp() override
    {
        FrontEndFixture::SetUp();
        RegisterLayoutPacks((contentDir() / "Screens").string().c_str(), false);
        for (const char* file : {"LobbyWnd.str", "Errors.str", "Common.str", "StatDescriptionText.str", "LoginWnd.str"})
            LoadTable(file);
        prefs_ = std::make_unique<PrefsFile>((dir_ / "Prefs.ini").string().c_str(), false);
        LobbyServices& s = GetLobbyServices();
        s = LobbyServices();
        s.resumeReactor = [this] { calls_.push_back("resume"); };
        s.pauseReactor = [this] { calls_.push_back("pause"); };
        s.refreshOnline = [this] { calls_.push_back("list"); };
        s.prepareOnline = [this] { calls_.push_back("prepare"); return std::string("OnlineName"); };
        s.sendOnlineChat = [this](const std::string& text) { calls_.push_back("chat:" + text); };
        s.preparePrivateJoin = [this](int32_t id, const std::string& host) {
            calls_.push_back("private:" + std::to_string(id) + "@" + host);
        };
        s.joinOnline = [this](int32_t id, const std::string& host) {
            calls_.push_back("join:" + std::to_string(id) + "@" + host);
        };
        s.joinHost = [this](const std::string& host, uint32_t port) {
            calls_.push_back("lan:" + host + ":" + std::to_string(port));
        };
        s.versionText = [] { return std::string("1.0"); };
        s.dataVersionText = [] { return std::string("data-1"); };
        s.dataUnmodified = [this] { return dataUnmodified_; };
        lobby_ = new TestLobby(root_);
        lobby_->prefs = prefs_.get();
        lobby_->LoadLayout();
        ASSERT_TRUE(lobby_->IsReady());
        ASSERT_NE(lobby_->GetGameList(), nullptr);
    }
    void TearDown() override
    {
        root_->DeleteAllChildren();
        GetLobbyServices() = LobbyServices();
        FrontEndFixture::TearDown();
    }
    std::vector<std::string> ListedNames() const
    {
        std::vector<std::string> names;
        for (CJoinGameEntryWnd* row : lobby_->GetListedRows()) names.emplace_back(row->GetData().gameName);
        return names;
    }
    std::string ControlText(MWin* window, int32_t index)
    {
        auto* w = dynamic_cast<classEditFieldWin*>(window);
        MWin* control = w ? w->GetControl(index) : nullptr;
        return control && control->GetText() ? control->GetText() : "";
    }
    // Shows the online lobby (no engine needed).
    void ShowOnline()
    {
        lobby_->online = true;
        lobby_->Show();
    }

    TempDir dir_;
    std::unique_ptr<PrefsFile> prefs_;
    TestLobby* lobby_ = nullptr;
    std::vector<std::string> calls_;
    bool dataUnmodified_ = true;
};

TEST_F(Lobby, BindsEveryControlOfBothPacksAndTheirPictures)
{
    for (int32_t i = 0; i < CLobbyWnd::kControlCount; ++i)
        EXPECT_NE(lobby_->GetControl(i), nullptr) << CLobbyWnd::kControlNames[i];
    EXPECT_NE(lobby_->GetServerCombo(), nullptr);
    EXPECT_EQ(ControlText(lobby_, CLobbyWnd::kJoinBtn), Text("LobbyWnd", "JoinGameButton"));
    EXPECT_EQ(ControlText(lobby_, CLobbyWnd::kSortFunds), Text("LobbyWnd", "StartingFundsButton"));
    CJoinGameEntryWnd row(lobby_->GetGameList());
    for (int32_t i = 0; i < CJoinGameEntryWnd::kControlCount; ++i)
        EXPECT_NE(row.GetControl(i), nullptr) << CJoinGameEntryWnd::kControlNames[i];
    EXPECT_EQ(row.GetWidth(), 840);
    EXPECT_EQ(row.GetHeight(), 30);
    // The pictures the preview names, and the fall-back of a row's scenario picture.
    namespace fs = std::filesystem;
    std::vector<std::string> pictures = {"GameLength_Short", "GameLength_Medium", "GameLength_Long", "GameLength_Epic"};
    for (int i = 0; i <= 4; ++i) pictures.push_back("Speed" + std::to_string(i));
    for (int i = 0; i <= 3; ++i) pictures.push_back("StartingFunds" + std::to_string(i));
    for (const std::string& name : pictures) EXPECT_TRUE(fs::exists(contentDir() / "Gfx" / "screens" / (name + ".png"))) << name;
    EXPECT_TRUE(fs::exists(contentDir() / "Gfx" / "Unknown.png"));
}

TEST_F(Lobby, OnlineShowingResumesTheListingAndLocksTheName)
{
    dataUnmodified_ = false;
    ShowOnline();
    EXPECT_TRUE(lobby_->IsShown());
    EXPECT_EQ(calls_, (std::vector<std::string>{"resume", "prepare"}));
    // The refresh button asks the service's listing, not the local network's table.
    lobby_->HandleEvent(nullptr, Word(kButton, CLobbyWnd::kRefreshBtn), 0, 0);
    EXPECT_EQ(calls_, (std::vector<std::string>{"resume", "prepare", "list"}));
    EXPECT_STREQ(lobby_->GetEntryText(CLobbyWnd::kPlayerName), "OnlineName");
    EXPECT_NE(lobby_->GetControl(CLobbyWnd::kPlayerName)->GetFlags() & MWinFlag::ReadOnly, 0u);
    EXPECT_EQ(ControlText(lobby_, CLobbyWnd::kServerAddress), Text("LoginWnd", "TidewellDriven"));
    EXPECT_TRUE(lobby_->GetControl(CLobbyWnd::kHostServerBtn)->IsHiddenInTree());
    EXPECT_TRUE(lobby_->GetControl(CLobbyWnd::kServerCombo)->IsHiddenInTree());
    EXPECT_FALSE(lobby_->IsHostingLANServer());
    // Modified data files are reported at the first showing only.
    ASSERT_EQ(lobby_->asked.size(), 1u);
    EXPECT_EQ(lobby_->asked[0].title, Text("Errors", "ModifiedDataCaption"));
    lobby_->Hide(1);
    lobby_->Show();
    EXPECT_EQ(lobby_->asked.size(), 1u);
}

TEST_F(Lobby, RowsAreMadeOnDemandForNamedGamesAndKeepTheSelection)
{
    ShowOnline();
    std::vector<JoinGameData> four;
    for (int i = 0; i < 4; ++i) four.push_back(Game(("G" + std::to_string(i)).c_str(), ("10.0.0." + std::to_string(i)).c_str()));
    lobby_->RefreshRows(Rows(four));
    ASSERT_EQ(lobby_->GetRowCount(), 4u);
    CJoinGameEntryWnd* picked = lobby_->GetListedRows()[2];
    lobby_->GetGameList()->SelectEntry(picked, 0);
    const std::string pickedAddress = picked->GetData().ipAddress;

    std::vector<JoinGameData> eleven;
    for (int i = 9; i >= 0; --i) eleven.push_back(Game(("G" + std::to_string(i)).c_str(), ("10.0.0." + std::to_string(i)).c_str()));
    eleven.push_back(Game("", "10.0.0.99"));   // unnamed: no row
    eleven[3].dataVersion[0] = 'X';            // other data: drawn in the warning colour
    eleven[4].gameSpeed = 7;                   // shown and sorted as 2
    std::memset(eleven[5].party, 'P', sizeof(eleven[5].party));   // no terminator in its field
    lobby_->RefreshRows(Rows(eleven));
    EXPECT_EQ(lobby_->GetRowCount(), 10u);
    EXPECT_EQ(lobby_->GetRowsInUse(), 10);
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"G0", "G1", "G2", "G3", "G4", "G5", "G6", "G7", "G8", "G9"}));
    auto* selected = dynamic_cast<CJoinGameEntryWnd*>(lobby_->GetGameList()->GetSelectedEntry());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetData().ipAddress, pickedAddress);
    for (CJoinGameEntryWnd* row : lobby_->GetListedRows()) {
        const std::string name = row->GetData().gameName;
        MWin* title = row->GetControl(CJoinGameEntryWnd::kGameName);
        EXPECT_EQ(title->GetTextColor(), name == "G6" ? CJoinGameEntryWnd::kOtherDataColor : row->GetNormalColor()) << name;
        EXPECT_EQ(ControlText(row, CJoinGameEntryWnd::kPing), "-");
        if (name == "G5") {
            EXPECT_EQ(row->GetData().gameSpeed, 2);
            EXPECT_EQ(ControlText(row, CJoinGameEntryWnd::kSpeed), "Normal");
        }
        if (name == "G4") EXPECT_EQ(ControlText(row, CJoinGameEntryWnd::kParty).size(), 259u);
    }
    // The ping reply of one address.
    lobby_->UpdatePing("10.0.0.3:6112", 1042);
    for (CJoinGameEntryWnd* row : lobby_->GetListedRows())
        EXPECT_EQ(ControlText(row, CJoinGameEntryWnd::kPing),
                  std::string(row->GetData().gameName) == "G3" ? "42 " + Text("Common", "PingUnits") : "-");
    // An empty listing empties the list and keeps the rows for later.
    lobby_->RefreshRows({});
    EXPECT_TRUE(ListedNames().empty());
    EXPECT_EQ(lobby_->GetRowCount(), 10u);
    lobby_->Hide(1);
    EXPECT_EQ(lobby_->GetRowCount(), 0u);
}

TEST_F(Lobby, SortsByEveryColumnWithRowsWithoutDataLast)
{
    ShowOnline();
    std::vector<JoinGameData> games = {Game("b", "10.0.0.1", 3, 0, 1), Game("c", "10.0.0.2", 0, 3, 4),
                                       Game("a", "10.0.0.3", 2, 2, 0)};
    std::strcpy(games[0].playerName, "zed");
    std::strcpy(games[1].playerName, "amy");
    std::strcpy(games[2].playerName, "kim");
    std::strcpy(games[0].party, "Red");
    std::strcpy(games[1].party, "Blue");
    std::strcpy(games[2].party, "Green");
    lobby_->RefreshRows(Rows(games));
    lobby_->UpdatePing("10.0.0.1:6112", 1300);
    lobby_->UpdatePing("10.0.0.3:6112", 1100);   // 10.0.0.2 never answers
    const struct { int32_t column; std::vector<std::string> order; } cases[] = {
        {0, {"c", "a", "b"}}, {1, {"a", "b", "c"}}, {2, {"c", "a", "b"}}, {3, {"c", "a", "b"}},
        {4, {"b", "a", "c"}}, {5, {"a", "b", "c"}}, {6, {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        lobby_->HandleEvent(nullptr, Word(kButton, CLobbyWnd::kSortPlayer + c.column), 0, 0);
        EXPECT_EQ(lobby_->GetSortColumn(), c.column);
        EXPECT_EQ(ListedNames(), c.order) << "column " << c.column;
    }
    // Rows without data follow rows with data whatever the column.
    CJoinGameEntryWnd empty(lobby_->GetGameList());
    for (int32_t column = 0; column <= 6; ++column) {
        EXPECT_GT(CJoinGameEntryWnd::Compare(&empty, lobby_->GetListedRows()[0], column), 0);
        EXPECT_LT(CJoinGameEntryWnd::Compare(lobby_->GetListedRows()[0], &empty, column), 0);
        EXPECT_EQ(CJoinGameEntryWnd::Compare(&empty, &empty, column), 0);
    }
}

TEST_F(Lobby, PreviewShowsTheSelectedRowsSettingsClampedAndClearsWithoutOne)
{
    ShowOnline();
    std::vector<JoinGameData> games = {Game("a", "10.0.0.1", 2, 9, 7)};
    std::strcpy(games[0].scenarioImage, "../../etc/passwd");
    lobby_->RefreshRows(Rows(games));
    lobby_->GetGameList()->SelectEntry(lobby_->GetListedRows()[0], 1);
    EXPECT_EQ(ControlText(lobby_, CLobbyWnd::kPreviewTitle1), "9");   // no text for code 9: the value
    EXPECT_EQ(ControlText(lobby_, CLobbyWnd::kPreviewTitle2), "Normal");
    EXPECT_EQ(ControlText(lobby_, CLobbyWnd::kPreviewTitle3), "Comfortable");
    EXPECT_EQ(ControlText(lobby_, CLobbyWnd::kPreviewTitle4), "Scenario");
    EXPECT_EQ(ControlText(lobby_->GetListedRows()[0], CJoinGameEntryWnd::kTurns), "41 " + Text("Common", "Turns"));
    lobby_->GetGameList()->ClearSelection();
    lobby_->HandleEvent(lobby_->GetGameList(), Word(0x8405, CLobbyWnd::kGameList), 0, 0);
    for (int32_t control : {CLobbyWnd::kPreviewTitle1, CLobbyWnd::kPreviewTitle2, CLobbyWnd::kPreviewTitle3,
                            CLobbyWnd::kPreviewTitle4})
        EXPECT_EQ(ControlText(lobby_, control), "");
}

TEST(LobbyTexts, ScenarioPicturesStayInsideTheLogoFolder)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Election2012.png", "gfx\\logos\\Election2012.png"}, {"gfx/Logos/Election2012.png", "gfx\\logos\\Election2012.png"},
        {"../secret.png", CLobbyWnd::kFallbackPicture},        {"/etc/passwd", CLobbyWnd::kFallbackPicture},
        {"gfx\\logos\\..\\..\\x.png", CLobbyWnd::kFallbackPicture}, {"C:\\x.png", CLobbyWnd::kFallbackPicture},
        {"", CLobbyWnd::kFallbackPicture},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(CLobbyWnd::ScenarioPicturePath(name), expected) << name;
}

TEST(LobbyTexts, ChatLinesInsertNamesAndTextLiterally)
{
    const struct { const char* name; const char* typed; const char* line; } cases[] = {
        {"Ann", "/me waves", "*Ann waves"}, {"Ann", "/ME waves", "*Ann waves"}, {"Ann", "hello", "[Ann]: hello"},
        {"%s%n", "100% sure %d", "[%s%n]: 100% sure %d"}, {"Ann", "/mewaves", "*Ann waves"},
        {"Ann", "/me  two", "*Ann  two"}, {"Ann", "/me", "*Ann "}, {"Ann", "/m", "[Ann]: /m"},
    };
    for (const auto& c : cases) EXPECT_EQ(CLobbyWnd::FormatLobbyChat(c.name, c.typed), c.line) << c.typed;
}

TEST_F(Lobby, OnlineChatGoesToTheChannelAsTyped)
{
    ShowOnline();
    calls_.clear();
    lobby_->SetEntryText(CLobbyWnd::kChatEntry, "/me hi %s", 255);
    lobby_->HandleEvent(nullptr, Word(kEnter, CLobbyWnd::kChatEntry), 0, 0);
    lobby_->HandleEvent(nullptr, Word(kButton, CLobbyWnd::kSendBtn), 0, 0);   // empty: nothing
    EXPECT_EQ(calls_, (std::vector<std::string>{"chat:/me hi %s"}));
    EXPECT_STREQ(lobby_->GetEntryText(CLobbyWnd::kChatEntry), "");
}

TEST_F(Lobby, JoiningRefusesOtherVersionsAndDataAndHandsPrivateGamesToThePasswordPrompt)
{
    CreateGame();
    ShowOnline();
    std::vector<JoinGameData> games = {Game("other version", "10.0.0.1"), Game("other data", "10.0.0.2"),
                                       Game("private", "10.0.0.3"), Game("public", "10.0.0.4")};
    std::strcpy(games[0].version, "0.9");
    std::strcpy(games[1].dataVersion, "data-0");
    games[2].isPrivate = 1;
    games[2].gameId = 77;
    std::strcpy(games[2].gamePassword, "leaked");
    games[3].gameId = 78;
    lobby_->RefreshRows(Rows(games));
    auto join = [&](const char* name) {
        for (CJoinGameEntryWnd* row : lobby_->GetListedRows())
            if (std::string(row->GetData().gameName) == name) lobby_->GetGameList()->SelectEntry(row, 0);
        lobby_->HandleEvent(nullptr, Word(kButton, CLobbyWnd::kJoinBtn), 0, 0);
    };
    calls_.clear();
    lobby_->asked.clear();
    join("other version");
    join("other data");
    ASSERT_EQ(lobby_->asked.size(), 2u);
    EXPECT_EQ(lobby_->asked[0].title, Text("Errors", "DifferentVersionCaption"));
    EXPECT_EQ(lobby_->asked[1].title, Text("Errors", "DifferentDataCaption"));
    EXPECT_TRUE(calls_.empty());

    join("private");
    EXPECT_EQ(calls_, (std::vector<std::string>{"private:77@10.0.0.3"}));
    ASSERT_EQ(popups.GetQueueLength(), 1u);
    const PopupRequest& request = popups.GetRequest(0);
    EXPECT_EQ(request.kind, 5);
    EXPECT_EQ(request.option, 2);
    const auto* prompt = dynamic_cast<const CGamePasswordPrompt*>(request.data);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->GetPassword(), "");   // a row's password is never trusted or passed on
    EXPECT_EQ(prompt->GetHostAddress(), "10.0.0.3");
    EXPECT_EQ(prompt->GetGameName(), "private");
    EXPECT_EQ(GetGame()->GetNetworkMode(), 2);

    calls_.clear();
    join("public");
    EXPECT_EQ(calls_, (std::vector<std::string>{"join:78@10.0.0.4"}));

    // Games whose host the service lists no address for, public or private: without the
    // library's facilitator a box says they cannot be joined, and nothing is joined, prompted
    // or changed; with it they are joined as any other.
    std::vector<JoinGameData> unaddressed = {Game("no host", ""), Game("no private host", "")};
    unaddressed[0].gameId = 79;
    unaddressed[1].gameId = 80;
    unaddressed[1].isPrivate = 1;
    lobby_->RefreshRows(Rows(unaddressed));
    GetGame()->SetNetworkMode(0);
    const size_t queued = popups.GetQueueLength();
    calls_.clear();
    lobby_->asked.clear();
    join("no host");
    join("no private host");
    ASSERT_EQ(lobby_->asked.size(), 2u);
    for (const Asked& box : lobby_->asked) {
        EXPECT_EQ(box.title, Text("Errors", "CannotJoinCaption"));
        EXPECT_EQ(box.text, Text("Errors", "NoHostAddress"));
    }
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(popups.GetQueueLength(), queued);
    EXPECT_EQ(GetGame()->GetNetworkMode(), 0);

    GetLobbyServices().reachesUnaddressedHosts = [] { return true; };
    lobby_->asked.clear();
    join("no host");
    join("no private host");
    EXPECT_TRUE(lobby_->asked.empty());
    EXPECT_EQ(calls_, (std::vector<std::string>{"join:79@", "private:80@"}));
    EXPECT_EQ(popups.GetQueueLength(), queued + 1);
    DestroyGame();
}

// On the local network a row clicked in the list and the join button clicked hand the row's host,
// and the port it was reached at, to the join (no port known: 0, the join's default).
TEST_F(Lobby, ANetworkPlayRowClickedAndJoinedHandsItsHostAndPortToTheJoin)
{
    CreateGame();
    lobby_->online = false;
    lobby_->Show();
    const struct {
        const char* address;
        const char* expected;
    } cases[] = {{"10.0.0.6:7010", "lan:10.0.0.6:7010"}, {"10.0.0.5", "lan:10.0.0.5:0"}};
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<CJoinGameDataHelper>> rows;
        rows.push_back(std::make_unique<CJoinGameDataHelper>(Game("first", "10.0.0.9")));
        rows.back()->SetAddressText("10.0.0.9:6112");
        rows.push_back(std::make_unique<CJoinGameDataHelper>(Game("picked", "10.0.0.1", 2, 3, 4)));
        rows.back()->SetAddressText(c.address);
        lobby_->RefreshRows(std::move(rows));
        CJoinGameEntryWnd* picked = nullptr;
        for (CJoinGameEntryWnd* row : lobby_->GetListedRows())
            if (std::string(row->GetData().gameName) == "picked") picked = row;
        ASSERT_NE(picked, nullptr);
        calls_.clear();
        Click(picked);
        ASSERT_EQ(lobby_->GetGameList()->GetSelectedEntry(), picked) << c.address;
        Click(lobby_->GetControl(CLobbyWnd::kJoinBtn));
        EXPECT_EQ(calls_, (std::vector<std::string>{c.expected}));
        EXPECT_EQ(GetGame()->GetNetworkMode(), 2);
    }
    lobby_->Hide(1);
    DestroyGame();
}

// A local row clicked and joined goes the whole way through the game controller: the join
// process connects the controller's engine to the host listening on loopback, the controller's
// connection handling hands the accepted connection to the lobby, and the lobby opens the game
// room as guest (popup 6, option 2) exactly once and closes.
TEST_F(Lobby, ALocalRowJoinedThroughTheControllerOpensTheRoomAsGuestOnce)
{
    // The controller's popups reach the fixture's popup manager through the program's presenter,
    // which passes them on while the main screen exists.
    CScreensPresenter presenter(&popups);
    popups.SetKindWindow(19, new classEditFieldWin(root_));   // the root deletes it
    SetCampaignPresenter(&presenter);
    windowstandins::Reset();
    windowstandins::g_windows.room.exists = true;
    CProcessManager manager;
    GetLobbyServices().joinHost = [&manager](const std::string& host, uint32_t port) {
        SmartPtr<CProcess> join(new CJoinGameProcess(host, port));
        manager.Attach(join);
    };

    CreateGame();
    ASSERT_TRUE(InitializeWorld());   // the program's world, made at its start
    CMultiplayerEngine engine;
    engine.SetName("BXMultiplayerEngine");
    engine.EnableNetworkThread(0);
    engine.SetPacketCallback(&OnMultiplayerPacket);
    GetGame()->Init(nullptr, &engine);
    lobby_->engine = &engine;
    lobby_->online = false;
    lobby_->Show();
    ASSERT_TRUE(Shown(lobby_));

    // The game's host listens on loopback, as a host's engine does once its room is open.
    CMultiplayerEngine host;
    host.EnableNetworkThread(0);
    MultiplayerStartupSettings listen;
    listen.role = MultiplayerStartupSettings::Server;
    listen.maximumConnections = 2;
    listen.ports.push_back(0);
    ASSERT_TRUE(host.Startup(&listen));
    const uint16_t hostPort = host.GetPeer()->GetBoundAddress(0).GetPort();
    ASSERT_NE(hostPort, 0);

    std::vector<std::unique_ptr<CJoinGameDataHelper>> rows;
    rows.push_back(std::make_unique<CJoinGameDataHelper>(Game("hosted", "127.0.0.1", 2, 3, 4)));
    rows.back()->SetAddressText(("127.0.0.1:" + std::to_string(hostPort)).c_str());
    lobby_->RefreshRows(std::move(rows));
    ASSERT_EQ(lobby_->GetListedRows().size(), 1u);
    popups.Clear(0);
    Click(lobby_->GetListedRows().front());
    Click(lobby_->GetControl(CLobbyWnd::kJoinBtn));
    EXPECT_EQ(manager.GetProcessCount(), 1u) << "the join process was not attached";

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto frame = [&] {
        manager.UpdateProcesses(16);
        GetGame()->PumpNetwork();
        lobby_->ProcessLANServer();
        host.ProcessPackets();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    while ((manager.GetProcessCount() != 0 || host.GetPeer()->NumberOfConnections() == 0) &&
           std::chrono::steady_clock::now() < deadline)
        frame();
    for (int i = 0; i < 20; ++i) frame();   // anything the connection still leads to
    EXPECT_EQ(manager.GetProcessCount(), 0u) << "the join never ended";
    EXPECT_EQ(host.GetPeer()->NumberOfConnections(), 1u);
    EXPECT_TRUE(engine.IsConnectedToServer(FALSE));
    EXPECT_EQ(engine.GetServerAddress().GetPort(), hostPort);

    size_t rooms = 0;
    for (size_t i = 0; i < popups.GetQueueLength(); ++i) {
        const PopupRequest& request = popups.GetRequest(static_cast<int32_t>(i));
        if (request.kind == 6) {
            ++rooms;
            EXPECT_EQ(request.option, 2);
        }
    }
    EXPECT_EQ(rooms, 1u) << testing::PrintToString(QueuedKinds());
    EXPECT_FALSE(Shown(lobby_));
    EXPECT_EQ(GetGame()->GetNetworkMode(), 2);
    EXPECT_FALSE(GetGame()->IsHost());
    ASSERT_NE(GetWorld(), nullptr);
    EXPECT_EQ(GetWorld()->GetActivePlayer(), 1u);
    EXPECT_TRUE(windowstandins::g_windows.boxes.empty());

    manager.RemoveAll(false);
    lobby_->engine = nullptr;
    GetGame()->Shutdown();
    engine.Shutdown(TRUE);
    host.Shutdown(TRUE);
    DestroyGame();
    DeleteWorld();
    SetCampaignPresenter(nullptr);
    popups.SetKindWindow(19, nullptr);
    windowstandins::Reset();
}

// A private game on the local network: the password prompt carries the port the host's row was
// reached at, so the join knocks where the host's engine listens.
TEST_F(Lobby, ALocalPrivateGamesPromptCarriesThePortTheHostsRowWasReachedAt)
{
    CreateGame();
    lobby_->online = false;
    JoinGameData game = Game("private", "10.0.0.3");
    game.isPrivate = 1;
    std::vector<std::unique_ptr<CJoinGameDataHelper>> rows;
    rows.push_back(std::make_unique<CJoinGameDataHelper>(game));
    rows.back()->SetAddressText("10.0.0.3:50321");
    lobby_->RefreshRows(std::move(rows));
    ASSERT_EQ(lobby_->GetListedRows().size(), 1u);
    lobby_->GetGameList()->SelectEntry(lobby_->GetListedRows().front(), 0);
    calls_.clear();
    lobby_->HandleEvent(nullptr, Word(kButton, CLobbyWnd::kJoinBtn), 0, 0);
    EXPECT_TRUE(calls_.empty());
    ASSERT_EQ(popups.GetQueueLength(), 1u);
    const auto* prompt = dynamic_cast<const CGamePasswordPrompt*>(popups.GetRequest(0).data);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->GetHostAddress(), "10.0.0.3:50321");
    EXPECT_EQ(prompt->GetGameName(), "private");
    DestroyGame();
}

// A lobby server hosted by this machine lists the lobby's own row through the game's engine.
TEST_F(Lobby, NetworkPlayHostsTheLobbyServerAndListsItsOwnRow)
{
    CMultiplayerEngine engine;
    engine.SetName("BXMultiplayerEngine");
    engine.EnableNetworkThread(0);
    lobby_->engine = &engine;
    lobby_->online = false;
    lobby_->Show();
    EXPECT_EQ(calls_.front(), "pause");
    EXPECT_TRUE(lobby_->IsHostingLANServer());
    EXPECT_TRUE(lobby_->GetLANFlag());
    EXPECT_FALSE(lobby_->GetControl(CLobbyWnd::kServerCombo)->IsHiddenInTree());
    const std::string local = engine.GetLocalAddress(0) ? engine.GetLocalAddress(0) : "";
    ASSERT_FALSE(local.empty());
    EXPECT_EQ(lobby_->GetServerAddress(), local);
    EXPECT_STREQ(lobby_->GetEntryText(CLobbyWnd::kServerAddress), local.c_str());
    EXPECT_EQ(prefs_->ReadString("SetupOptions", "LastServer", ""), local);
    EXPECT_EQ(prefs_->ReadInt("SetupOptions", "HostLANServer", 0), 1);
    ASSERT_EQ(lobby_->GetServerHistory().size(), 1u);

    // Connected, the lobby publishes its row; the server's table brings it back to the engine's
    // list, which the lobby reads on its tick (a row without a game name is listed by nobody).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool published = false;
    std::string listedPlayer;
    while (std::chrono::steady_clock::now() < deadline && listedPlayer.empty()) {
        lobby_->ProcessLANServer();
        engine.ProcessPackets();
        if (!published && engine.IsConnectedToServer(FALSE)) {
            lobby_->OnConnected();
            published = true;
        } else if (published) {
            engine.LockGameList();
            for (IMPGameDataStruct* row : engine.GetGameList())
                if (auto* helper = dynamic_cast<CJoinGameDataHelper*>(row)) listedPlayer = helper->GetData().playerName;
            engine.UnlockGameList();
            if (listedPlayer.empty()) engine.QueryDatabaseTable("BXGameDataTable", "", 0, nullptr, nullptr);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(published);
    EXPECT_EQ(listedPlayer, lobby_->GetPlayerName());
    lobby_->HandleEvent(nullptr, Word(0x8042, 0), 16, 0);
    EXPECT_EQ(lobby_->GetRowsInUse(), 0);
    // Clearing the LAN box stops the server after reconnecting to the default host ("localhost",
    // which becomes the first local address in the field and the settings).
    lobby_->HandleEvent(nullptr, Word(kButton, CLobbyWnd::kLanCheckbox), 0, 0);
    EXPECT_FALSE(lobby_->IsHostingLANServer());
    EXPECT_FALSE(lobby_->GetHostingFlag());
    EXPECT_FALSE(lobby_->GetLANFlag());
    EXPECT_EQ(lobby_->GetServerAddress(), local);
    EXPECT_EQ(prefs_->ReadString("SetupOptions", "LastServer", ""), local);
    EXPECT_EQ(prefs_->ReadInt("SetupOptions", "LANGame", 1), 0);
    // Ticking it again asks whether to host (1546 yes / 1547 no); yes hosts again.
    lobby_->asked.clear();
    lobby_->HandleEvent(nullptr, Word(kButton, CLobbyWnd::kLanCheckbox), 0, 0);
    ASSERT_EQ(lobby_->asked.size(), 1u);
    EXPECT_EQ(lobby_->asked[0].first, CLobbyWnd::kHostYes);
    EXPECT_EQ(lobby_->asked[0].second, CLobbyWnd::kHostNo);
    lobby_->HandleEvent(nullptr, Word(CMessageBox::kAnswerYes, 0), CLobbyWnd::kHostYes, CLobbyWnd::kHostNo);
    EXPECT_TRUE(lobby_->IsHostingLANServer());
    // The controller's shut-down question: yes stops the server.
    lobby_->PromptLANServerShutdown();
    EXPECT_EQ(lobby_->asked.back().first, CLobbyWnd::kShutdownYes);
    lobby_->HandleEvent(nullptr, Word(CMessageBox::kAnswerYes, 0), CLobbyWnd::kShutdownYes, CLobbyWnd::kShutdownNo);
    EXPECT_FALSE(lobby_->IsHostingLANServer());
    lobby_->Hide(1);
    lobby_->engine = nullptr;
    engine.Shutdown(TRUE);
}

// A listed game answers the lobby's ping request through the game's packet handling, and the
// reply shows in the row of that address as "<ms> <units>".
TEST_F(Lobby, ListedGamesAnswerPingsOverLoopback)
{
    CreateGame();
    CMultiplayerEngine lobbyEngine, gameEngine;
    for (CMultiplayerEngine* engine : {&lobbyEngine, &gameEngine}) {
        engine->EnableNetworkThread(0);
        engine->SetPacketCallback(&OnMultiplayerPacket);
        ASSERT_TRUE(engine->StartAsClient(nullptr, 0));
    }
    GetGame()->Init(nullptr, &lobbyEngine);
    lobby_->engine = &lobbyEngine;
    ShowOnline();
    const std::string address = "127.0.0.1:" + std::to_string(gameEngine.GetInternalAddress().GetPort());
    JoinGameData game = Game("pinged", "127.0.0.1");
    std::vector<std::unique_ptr<CJoinGameDataHelper>> rows;
    rows.push_back(std::make_unique<CJoinGameDataHelper>(game));
    rows.back()->SetAddressText(address.c_str());
    lobby_->now = GetTickCount();
    lobby_->RefreshRows(std::move(rows));
    CJoinGameEntryWnd* row = lobby_->GetListedRows().at(0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (row->GetPing() < 0 && std::chrono::steady_clock::now() < deadline) {
        gameEngine.ProcessPackets();
        lobbyEngine.ProcessPackets();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(row->GetPing(), 0);
    EXPECT_EQ(ControlText(row, CJoinGameEntryWnd::kPing),
              std::to_string(row->GetPing()) + " " + Text("Common", "PingUnits"));
    lobby_->engine = nullptr;
    GetGame()->Shutdown();
    lobbyEngine.Shutdown(TRUE);
    gameEngine.Shutdown(TRUE);
    DestroyGame();
}

// A lobby server's table reply, as the lobby server sends it, holding the named games.
std::vector<uint8_t> TableReply(const std::vector<JoinGameData>& games)
{
    DataStructures::Table table;
    CJoinGameDataHelper names;
    for (uint32_t c = 0; c < names.GetColumnCount(); ++c)
        table.AddColumn(names.GetColumnName(c), names.GetColumnType(c) == 0 ? DataStructures::Table::NUMERIC
                                                                            : DataStructures::Table::STRING);
    table.AddColumn(RakNet::SYSTEM_ADDRESS_COLUMN_NAME, DataStructures::Table::BINARY);
    unsigned id = 1;
    for (const JoinGameData& game : games) {
        CJoinGameDataHelper row(game);
        std::vector<DataStructures::Table::Cell> cells(names.GetColumnCount() + 1);
        for (uint32_t c = 0; c < names.GetColumnCount(); ++c) {
            if (names.GetColumnType(c) == 0)
                cells[c].Set(row.GetNumeric(c));
            else
                cells[c].Set(row.GetString(c));
        }
        const unsigned char address[6] = {127, 0, 0, static_cast<unsigned char>(id), 0xE0, 0x17};   // port 6112
        cells.back().Set(reinterpret_cast<const char*>(address), sizeof address);
        table.AddRow(id++, cells);
    }
    RakNet::BitStream out;
    out.Write(static_cast<uint8_t>(RakNet::ID_DATABASE_QUERY_REPLY));
    out.Write(static_cast<uint32_t>(0));
    out.Write(static_cast<uint32_t>(table.GetRowCount()));
    out.Write(static_cast<uint32_t>(0));
    out.Write(static_cast<uint32_t>(0));
    RakNet::TableSerializer::SerializeTable(&table, &out);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
}

// Hands a record to the controller as the main window does, to be freed there.
int32_t PostRecord(const std::vector<uint8_t>& bytes)
{
    void* copy = AllocateGameMessage(bytes.size());
    std::memcpy(copy, bytes.data(), bytes.size());
    return GetGame()->OnGameMessage(kGameMessageWindowMessage, 0, copy);
}

std::vector<uint8_t> GameListRecord(const std::vector<uint8_t>& reply)
{
    GameMessage message;
    EXPECT_TRUE(MakeGameMessage(GAMEMSG_LOBBY_GAMELIST, message));
    std::get<DataBlockPayload>(message.payload).data = reply;
    return WriteGameMessage(message);
}

// The controller's game-list record becomes the shown lobby's rows through the engine's reader of
// the lobby server's reply; a record whose length runs past its end, or a broken reply, changes
// nothing.
TEST_F(Lobby, TheGameListRecordBecomesRowsThroughTheTableReader)
{
    CreateGame();
    CMultiplayerEngine engine;
    GetGame()->Init(nullptr, &engine);
    ShowOnline();
    const std::vector<uint8_t> reply = TableReply({Game("Alpha", "x"), Game("Beta", "y"), Game("", "z")});
    PostRecord(GameListRecord(reply));
    std::vector<std::string> names = ListedNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta"}));   // the unnamed game is not listed
    ASSERT_EQ(lobby_->GetRowsInUse(), 2);
    for (CJoinGameEntryWnd* row : lobby_->GetListedRows())
        EXPECT_EQ(row->GetAddress().rfind("127.0.0.", 0), 0u) << row->GetAddress();

    std::vector<uint8_t> overlong = GameListRecord(TableReply({Game("Gamma", "x")}));
    overlong[8] = 0xFF;   // the length says more than the record holds
    overlong[9] = 0xFF;
    PostRecord(overlong);
    std::vector<uint8_t> broken = reply;
    broken.resize(broken.size() / 2);
    PostRecord(GameListRecord(broken));
    names = ListedNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta"}));

    // Hidden, the lobby takes no rows.
    lobby_->Hide(1);
    PostRecord(GameListRecord(TableReply({Game("Delta", "x")})));
    names = ListedNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Delta"), 0);
    GetGame()->Shutdown();
    DestroyGame();
}

// A server's pong (26), arriving as a packet from the network, enters the combo box's history
// once however often it answers.
TEST_F(Lobby, AServersPongEntersTheHistoryOnce)
{
    CreateGame();
    CMultiplayerEngine lobbyEngine, serverEngine;
    for (CMultiplayerEngine* engine : {&lobbyEngine, &serverEngine}) {
        engine->EnableNetworkThread(0);
        engine->SetPacketCallback(&OnMultiplayerPacket);
        ASSERT_TRUE(engine->StartAsClient(nullptr, 0));
    }
    GetGame()->Init(nullptr, &lobbyEngine);
    lobby_->engine = &lobbyEngine;
    ShowOnline();
    const size_t before = lobby_->GetServerHistory().size();
    const uint16_t port = serverEngine.GetInternalAddress().GetPort();
    const std::string address = "127.0.0.1";   // a server is remembered by its host
    auto entries = [&] {
        size_t n = 0;
        for (const auto& entry : lobby_->GetServerHistory()) n += entry.first == address;
        return n;
    };
    for (int ping = 0; ping < 2; ++ping) {
        const uint32_t seen = ping == 0 ? 0 : lobby_->GetServerHistory().back().second;
        ASSERT_TRUE(lobbyEngine.GetPeer()->Ping("127.0.0.1", port, false));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline &&
               (entries() == 0 || (ping == 1 && lobby_->GetServerHistory().back().second == seen))) {
            serverEngine.ProcessPackets();
            lobbyEngine.ProcessPackets();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(entries(), 1u);
    }
    EXPECT_EQ(lobby_->GetServerHistory().size(), before + 1);
    lobby_->engine = nullptr;
    GetGame()->Shutdown();
    lobbyEngine.Shutdown(TRUE);
    serverEngine.Shutdown(TRUE);
    DestroyGame();
}

// On the lobby server this lobby hosts: another client's change notice (105), relayed by the
// server, makes the controller query the game table again, and so does an available-games record
// (10) handed to the controller; both bring the table's rows back into the engine's list.
TEST_F(Lobby, ANoticeOfAChangedTableAndTheAvailableGamesRecordQueryTheTable)
{
    CreateGame();
    CMultiplayerEngine engine;
    engine.SetName("BXMultiplayerEngine");
    engine.EnableNetworkThread(0);
    engine.SetPacketCallback(&OnMultiplayerPacket);
    GetGame()->Init(nullptr, &engine);
    lobby_->engine = &engine;
    lobby_->online = false;
    lobby_->Show();
    ASSERT_TRUE(lobby_->IsHostingLANServer());
    auto pumpUntil = [&](auto done, CMultiplayerEngine* other) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            lobby_->ProcessLANServer();
            engine.ProcessPackets();
            if (other) other->ProcessPackets();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    };
    ASSERT_TRUE(pumpUntil([&] { return engine.IsConnectedToServer(FALSE) != FALSE; }, nullptr));
    lobby_->OnConnected();
    auto listed = [&] {
        engine.LockGameList();
        const bool any = engine.IsGameListUpdated() && !engine.GetGameList().empty();
        engine.UnlockGameList();
        return any;
    };
    ASSERT_TRUE(pumpUntil(listed, nullptr));   // the lobby's own query after publishing its row

    // Another client of the same server tells it the table changed; the server relays the notice.
    CMultiplayerEngine other;
    other.EnableNetworkThread(0);
    const RakNet::SystemAddress server = engine.GetServerAddress();
    ASSERT_TRUE(other.StartAsClient("127.0.0.1", server.GetPort()));
    ASSERT_TRUE(pumpUntil([&] { return other.IsConnectedToServer(FALSE) != FALSE; }, &other));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // past the notices' rate limit
    engine.ClearGameList();
    other.SendDatabaseUpdated(0);
    EXPECT_TRUE(pumpUntil(listed, &other)) << "the relayed notice queried nothing";

    // The available-games record: a count of one asks for the table once more.
    engine.ClearGameList();
    GameMessage message;
    ASSERT_TRUE(MakeGameMessage(GAMEMSG_LOBBY_AVAILABLEGAMES, message));
    std::get<NameListPayload>(message.payload).names = {"Alpha"};
    PostRecord(WriteGameMessage(message));
    EXPECT_TRUE(pumpUntil(listed, &other)) << "the record queried nothing";

    lobby_->Hide(1);
    lobby_->engine = nullptr;
    GetGame()->Shutdown();
    other.Shutdown(TRUE);
    engine.Shutdown(TRUE);
    DestroyGame();
}

// --- Two machines on one link ------------------------------------------------------------------
// Each lobby runs in its own process inside its own network namespace; the two namespaces share a
// virtual link (A 10.79.0.1, B 10.79.0.2). The parent makes the link, runs both and removes it.

constexpr const char* kLinkA = "10.79.0.1";

// Lobby chat lines (111) the game's engine received, as the packets' bytes.
std::vector<std::string>& ReceivedChat()
{
    static std::vector<std::string> lines;
    return lines;
}

int RecordingPacketCallback(const MultiplayerPacket* packet)
{
    if (packet && packet->data && packet->length > 0) {
        const uint8_t id = packet->data[0] == RakNet::ID_TIMESTAMP && packet->length > 9 ? packet->data[9] : packet->data[0];
        if (id == kPacketLobbyChat)
            ReceivedChat().emplace_back(reinterpret_cast<const char*>(packet->data), packet->length);
    }
    return OnMultiplayerPacket(packet);
}

bool Received(const std::string& text)
{
    for (const std::string& line : ReceivedChat())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// The role this process plays on the link, or empty in the parent.
std::string LinkRole()
{
    const char* role = std::getenv("BX_LOBBY_LINK_ROLE");
    return role ? role : "";
}

std::filesystem::path LinkFile(const char* name) { return std::filesystem::path(std::getenv("BX_LOBBY_LINK_DIR")) / name; }

class LobbyOnLink : public Lobby {
protected:
    void SetUp() override
    {
        if (LinkRole().empty()) GTEST_SKIP() << "runs on the link the parent makes";
        Lobby::SetUp();
        CreateGame();
        engine_.SetName("BXMultiplayerEngine");
        engine_.EnableNetworkThread(0);
        engine_.SetPacketCallback(&RecordingPacketCallback);
        GetGame()->Init(nullptr, &engine_);
        lobby_->engine = &engine_;
        lobby_->online = false;
    }
    void TearDown() override
    {
        if (LinkRole().empty()) return;
        lobby_->Hide(1);
        lobby_->engine = nullptr;
        GetGame()->Shutdown();
        engine_.Shutdown(TRUE);
        DestroyGame();
        Lobby::TearDown();
    }
    // Pumps the lobby, its server and the engine until 'done' or the bound.
    template <class Done>
    bool PumpUntil(Done done, int seconds = 30)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            lobby_->ProcessLANServer();
            engine_.ProcessPackets();
            lobby_->HandleEvent(nullptr, Word(0x8042, 0), 16, 0);   // the window's tick
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    // Shown in network play: the lobby hosts its server at this machine's address and joins it.
    void ShowAndConnect(const char* address)
    {
        lobby_->Show();
        ASSERT_TRUE(lobby_->IsHostingLANServer());
        EXPECT_EQ(lobby_->GetServerAddress(), address);
        ASSERT_TRUE(PumpUntil([&] { return engine_.IsConnectedToServer(FALSE) != FALSE; }));
        lobby_->OnConnected();
    }
    // The players of the lobby server's table as the engine last read it.
    std::vector<std::string> TablePlayers()
    {
        std::vector<std::string> players;
        const DataStructures::Table& table = engine_.GetTableCopy();
        const unsigned column = table.ColumnIndex("PlayerName");
        if (column == DataStructures::Table::COLUMN_NOT_FOUND) return players;
        for (const auto& [id, row] : table.GetRows())
            if (column < row.cells.size() && !row.cells[column].isEmpty) players.emplace_back(row.cells[column].c.c_str());
        std::sort(players.begin(), players.end());
        return players;
    }

    CMultiplayerEngine engine_;
};

// A hosts the lobby server B moves to, and receives what B says there.
TEST_F(LobbyOnLink, MachineA)
{
    if (LinkRole() != "A") GTEST_SKIP() << "machine A's part";
    prefs_->WriteString("SetupOptions", "PlayerName", "Annie");
    ShowAndConnect(kLinkA);
    std::ofstream(LinkFile("a-ready")).close();
    std::string connectLine, renameLine;
    ASSERT_TRUE(TextFormatter::Format(Text("LobbyWnd", "ConnectMsg"), {std::string("Bea")}, connectLine));
    ASSERT_TRUE(TextFormatter::Format(Text("LobbyWnd", "ChangePlayerNameMsg"), {std::string("Bea"), std::string("Beatrix")},
                                      renameLine));
    const std::string meLine = CLobbyWnd::FormatLobbyChat("Beatrix", "/me waves");
    EXPECT_EQ(meLine, "*Beatrix waves");
    EXPECT_TRUE(PumpUntil([&] { return Received(connectLine) && Received(renameLine) && Received(meLine); }, 60))
        << ReceivedChat().size() << " lines received";
    EXPECT_TRUE(Received(connectLine)) << connectLine;
    EXPECT_TRUE(Received(renameLine)) << renameLine;
    EXPECT_TRUE(Received(meLine)) << meLine;
    // The server stays until B has read the table.
    EXPECT_TRUE(PumpUntil([] { return std::filesystem::exists(LinkFile("b-done")); }, 60));
}

// B hosts its own server on showing, then moves to A's: its server stops, its engine joins A's
// table, and A receives its connect, rename and "/me" lines; a refresh lists both rows.
TEST_F(LobbyOnLink, MachineB)
{
    if (LinkRole() != "B") GTEST_SKIP() << "machine B's part";
    prefs_->WriteString("SetupOptions", "PlayerName", "Bea");
    ShowAndConnect("10.79.0.2");
    ASSERT_TRUE(PumpUntil([] { return std::filesystem::exists(LinkFile("a-ready")); }, 60));

    lobby_->SetEntryText(CLobbyWnd::kServerAddress, kLinkA, 64);
    lobby_->HandleEvent(nullptr, Word(kEnter, CLobbyWnd::kServerAddress), 0, 0);
    EXPECT_FALSE(lobby_->IsHostingLANServer());
    EXPECT_EQ(lobby_->GetServerAddress(), kLinkA);
    EXPECT_EQ(prefs_->ReadString("SetupOptions", "LastServer", ""), kLinkA);
    ASSERT_TRUE(PumpUntil([&] { return engine_.IsConnectedToServer(FALSE) != FALSE; }));
    EXPECT_EQ(engine_.GetServerAddress().ToString(false), std::string(kLinkA));
    lobby_->OnConnected();   // "ConnectMsg" with "Bea", and B's row on A's table

    lobby_->SetEntryText(CLobbyWnd::kPlayerName, "Beatrix", 64);
    lobby_->HandleEvent(nullptr, Word(kEnter, CLobbyWnd::kPlayerName), 0, 0);
    lobby_->SetEntryText(CLobbyWnd::kChatEntry, "/me waves", 255);
    lobby_->HandleEvent(nullptr, Word(kButton, CLobbyWnd::kSendBtn), 0, 0);

    lobby_->HandleEvent(nullptr, Word(kButton, CLobbyWnd::kRefreshBtn), 0, 0);   // the refresh queries A's table
    EXPECT_TRUE(PumpUntil([&] {
        if (TablePlayers() == std::vector<std::string>{"Annie", "Beatrix"}) return true;
        if (engine_.IsConnectedToServer(FALSE)) engine_.QueryDatabaseTable("BXGameDataTable", "", 0, nullptr, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return false;
    })) << testing::PrintToString(TablePlayers());
    // B's own lines come back from A's server too.
    EXPECT_TRUE(PumpUntil([] { return Received(CLobbyWnd::FormatLobbyChat("Beatrix", "/me waves")); }));
    std::ofstream(LinkFile("b-done")).close();
}

TEST(LobbyLink, TwoMachinesOnOneLinkShareALobbyServer)
{
    if (!LinkRole().empty()) GTEST_SKIP() << "the parent's part";
    const NamespaceLink link("bxlobby", kLinkA, "10.79.0.2");
    if (!link.ok()) GTEST_SKIP() << link.why();
    TempDir dir;
    auto start = [&](int machine, const std::string& role) {
        return link.Start(machine, {{"BX_LOBBY_LINK_ROLE", role}, {"BX_LOBBY_LINK_DIR", dir.str()}},
                          "LobbyOnLink.Machine" + role);
    };
    const pid_t machineA = start(0, "A"), machineB = start(1, "B");
    NamespaceLink::Finish(machineA, "machine A", std::chrono::seconds(150));
    NamespaceLink::Finish(machineB, "machine B", std::chrono::seconds(150));
}

}   // namespace
