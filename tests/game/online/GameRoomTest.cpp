// The game room built from its layout pack with the shipped tables, its services recorded:
// settings from the other player brought into range, host and guest modes, ready marks and the
// start button, chat, publishing, the candidate check, start, leave and kick. Clicks go through
// the window tree's input.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CKVPackManager.h"
#include "game/campaign/GameSetupData.h"
#include "game/online/CGameSetupWnd.h"
#include "support/TestPaths.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/GameStandIns.h"


namespace {

namespace L = WorldSetupLayout;

// What the room's services hold and what it asked of them.
struct Room {
    // The room reads and writes these bytes in place through the worldSetup service, so a test can
    // plant a value here and later see what the room stored.
    uint8_t record[L::kSize] = {};
    // The services read these flags when they are called, not when they are made, so a test can
    // change one between two steps without rebuilding the room.
    bool online = false, multiplayer = true, windows = true, setupExists = true, engine = true, dbClient = true;
    bool password = false, solo = false, campaign = false;
    // With 51 states the valid home states are 0 to 50. The value of random is handed back as it
    // stands, even outside that range.
    int32_t networkMode = 3, states = 51, random = 7;
    std::vector<std::string> candidates = {"HostCand", "GuestCand"};
    // Runs parallel to candidates: the party at an index belongs to the candidate at the same
    // index, so the two lists must keep equal lengths.
    std::vector<std::string> parties = {"0", "1"};
    // Requests in the order the room made them, as short texts. Tests clear this just before the
    // step they examine and then compare the list or search it.
    std::vector<std::string> calls;
    std::vector<CandidateSetupBlock> sentOpponent;
    std::vector<GameRoomRow> rows;
    std::vector<std::string> portraitsAsked;
};

// Builds services that answer from the given Room and write what they are asked to do into its
// calls. The lambdas hold a reference to that Room, so it must outlive the window that receives
// them. Queries such as online or stateCount leave no note, which is why the exact lists in the
// tests contain actions alone.
GameRoomServices ServicesOf(Room& r)
{
    GameRoomServices s;
    // Copied by value into the lambdas below. The copy still refers to the caller's Room, so it
    // stays valid after this function returns.
    auto note = [&r](std::string text) { r.calls.push_back(std::move(text)); };
    s.worldSetup = [&r]() -> uint8_t* { return r.record; };
    s.online = [&r] { return r.online; };
    s.networkMode = [&r] { return r.networkMode; };
    s.multiplayer = [&r] { return r.multiplayer; };
    s.makeMultiplayerHost = [note] { note("make host"); };
    s.recreateOnlineGame = [note] { note("recreate"); };
    s.requestReadyStatus = [note](int32_t slot, int32_t ready) {
        note("ready " + std::to_string(slot) + " " + std::to_string(ready));
    };
    s.sendOpponentInfo = [&r, note](const CandidateSetupBlock& b) {
        r.sentOpponent.push_back(b);
        note("opponent");
    };
    s.sendCandidateInfo = [note](const CandidateSetupBlock&) { note("candidate"); };
    // Compares the exact id and stops at the first match. For an unknown id it returns false and
    // leaves the output untouched. The full name gets " Full" added, so a test can tell a
    // looked-up name from the one stored in the record.
    s.findCandidate = [&r](const std::string& id, GameRoomCandidate& found) {
        for (size_t i = 0; i < r.candidates.size(); ++i) {
            if (r.candidates[i] != id) continue;
            found.fullName = id + " Full";
            found.portrait = "Gfx\\Candidate_Images\\" + id + ".png";
            found.party = r.parties[i];
            return true;
        }
        return false;
    };
    // Records the name it was asked for, then knows a single file. The empty answer for other
    // names stands for a picture that is not found.
    s.resolvePortrait = [&r](const std::string& name) {
        r.portraitsAsked.push_back(name);
        return name == "Known.png" ? std::string("Gfx\\Candidate_Images\\Known.png") : std::string();
    };
    s.stateCount = [&r] { return r.states; };
    // Ignores the limit it is given, so that a test can hand the room a draw outside the range and
    // see whether it is corrected.
    s.randomBelow = [&r](int32_t) { return r.random; };
    s.gameWindowsCreated = [&r] { return r.windows; };
    s.candidateSetupExists = [&r] { return r.setupExists; };
    s.checkValidCandidates = [note] { note("check"); };
    s.broadcastLocalCandidate = [note] { note("broadcast"); };
    s.engineExists = [&r] { return r.engine; };
    s.sendLobbyChat = [note](const std::string& line) { note("chat " + line); };
    s.playSound = [note](const char* name) { note(std::string("sound ") + name); };
    s.queuePopup = [note](int32_t kind, int32_t option) { note("popup " + std::to_string(kind) + " " + std::to_string(option)); };
    s.messageBox = [note](const std::string& title, const std::string& text) { note("box " + title + ": " + text); };
    s.kickOpponent = [note] { note("kick"); };
    s.openCandidateSetupForScenario = [note] { note("edit"); };
    s.openCandidateSetupWithData = [note] { note("edit with data"); };
    s.openWorldSetup = [note] { note("world setup"); };
    s.returnToLobby = [note] { note("lobby"); };
    s.ownPlayerQuits = [note](int32_t side) { note("quit " + std::to_string(side)); };
    // Changes the flag as well as noting the call, so the mark left by one opening of the room is
    // seen by the next through soloRestartMarked.
    s.markSoloRestart = [&r, note] {
        r.solo = true;
        note("solo");
    };
    s.soloRestartMarked = [&r] { return r.solo; };
    s.campaignRunning = [&r] { return r.campaign; };
    s.clearSoloRestart = [&r, note] {
        r.solo = false;
        note("clear solo");
    };
    s.endNetworkGame = [note] { note("end network game"); };
    s.startGame = [note] { note("start"); };
    s.setWorldSetupData = [note](const uint8_t*) { note("world setup data"); };
    s.buildGameSpecificData = [note](const uint8_t*) { note("document"); };
    s.databaseClient = [&r] { return r.dbClient; };
    // Keeps the whole row for checks of its fields, while the note records where the publishing
    // falls among the other calls.
    s.writeLanRow = [&r, note](const GameRoomRow& row) {
        r.rows.push_back(row);
        note("row");
    };
    s.hasGamePassword = [&r] { return r.password; };
    s.guardHostedGame = [note](bool on) { note(on ? "guard on" : "guard off"); };
    s.localAddress = [] { return std::string("192.168.1.5"); };
    s.versionText = [] { return std::string("1.0"); };
    s.dataVersionText = [] { return std::string("hash"); };
    return s;
}

// Builds the room from its real layout pack and string tables inside the base fixture's window
// tree, with the program around it replaced by world. Tests set world or the record, open the
// room, clear the calls, act, and then look at the calls, the record and the controls.
class GameRoomTest : public bxtest::WindowFixture {
protected:
    void SetUp() override
    {
        // The base fixture must come first, since the room is created below as a child of its
        // root_.
        WindowFixture::SetUp();
        ASSERT_TRUE(CreatePackManager(&packs, false));
        SetGlobalPackManager(packs);
        const auto english = bxtest::contentDir() / "Data" / "English";
        for (const char* table : {"GameSetupWnd.str", "Errors.str", "StatDescriptionText.str"})
            ASSERT_EQ(strings.LoadFile((english / table).string().c_str()), S_OK) << table;
        standins::g_strings = &strings;
        // Both blocks are filled before Initialize, so the room starts with two candidates that
        // findCandidate knows.
        SetBlock(0, "Host Player", "HostCand", "Democrat");
        SetBlock(1, "Guest Player", "GuestCand", "Republican");
        room = new CGameSetupWnd(root_, ServicesOf(world));
        const std::string pack = (bxtest::contentDir() / "Screens" / "GameSetupWnd.kvpack").string();
        room->SetLayoutName(pack.c_str());
        room->LoadLayout();
        room->CreateControls();
        ASSERT_TRUE(room->HasRecords()) << pack;
        room->Initialize();
    }
    void TearDown() override
    {
        standins::g_strings = nullptr;
        // The windows are torn down while the pack manager is still installed; it is removed from
        // the global afterwards.
        WindowFixture::TearDown();
        SetGlobalPackManager(nullptr);
    }
    // Changes four fields of one side and keeps the rest of its block. The default home state is a
    // valid one, so a test about a player without a home has to pass -1.
    void SetBlock(int32_t side, const char* player, const char* candidate, const char* party, int32_t home = 5)
    {
        CandidateSetupBlock b = ReadCandidateSetupBlock(world.record, side);
        b.playerName = player;
        b.candidateName = candidate;
        b.partyName = party;
        b.homeState = home;
        WriteCandidateSetupBlock(world.record, side, b);
    }
    CandidateSetupBlock Block(int32_t side) { return ReadCandidateSetupBlock(world.record, side); }
    // Reads a setting straight from the record, past the room's own getters. The copy avoids
    // reading an int through a byte pointer that may not be aligned.
    int32_t Code(size_t offset)
    {
        int32_t v;
        std::memcpy(&v, world.record + offset, sizeof v);
        return v;
    }
    // Hides the window through the base class first, so the room is shown anew even when the test
    // already had it open, then enters the requested mode directly.
    void Open(bool host)
    {
        room->classEditFieldWin::Hide(0);
        room->Show();
        room->Open(host);
    }
    // Like Open, but passes the network mode and leaves it to the room to decide whether it runs
    // as host.
    void OpenAsPopup(int32_t networkMode)
    {
        room->classEditFieldWin::Hide(0);
        room->Show();
        room->OpenForNetworkMode(networkMode);
    }
    std::string Text(int32_t control) { return room->GetControl(control)->GetText(); }
    std::string Table(const char* table, const char* key) { return strings.GetString(table, key); }
    // Asks for the key with the third argument set and takes null as missing, so an absent key can
    // be told from a present one.
    bool Has(const char* table, const char* key) { return strings.GetString(table, key, true) != nullptr; }
    bool Disabled(int32_t control) { return room->GetControl(control)->IsDisabled() != 0; }
    // A control counts as visible when neither it nor a parent below root_ carries the Hidden
    // flag. Checking the control alone would miss one whose container is hidden.
    bool Visible(int32_t control)
    {
        for (MWin* w = room->GetControl(control); w && w != root_; w = w->GetParent())
            if (w->GetFlags() & MWinFlag::Hidden) return false;
        return true;
    }
    // Sends a whole click to the centre of the control through the window tree, so a disabled,
    // hidden or covered control reacts as it would to a player. An edge pair of 100 and 140 gives
    // x = 120. The host's mouse position is set as well, for code that asks for it instead of
    // reading the message.
    void Click(int32_t control)
    {
        const RECT r = room->GetControl(control)->GetScreenRect();
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        host_.mouse = {x, y};
        Mouse(MWinMsg::MouseMove, x, y);
        Mouse(MWinMsg::LeftDown, x, y);
        Mouse(MWinMsg::LeftUp, x, y);
        Mouse(MWinMsg::LeftClick, x, y);
    }
    void Type(const std::string& text)
    {
        room->SetEntryText(CGameSetupWnd::kChatEntry, text.c_str(), CGameSetupWnd::kChatEntryLimit);
    }
    // Matches the whole text: "ready 1 1" is not found when the room sent "ready 1 0".
    bool Called(const std::string& call)
    {
        for (const std::string& c : world.calls)
            if (c == call) return true;
        return false;
    }

    IKVPackManager* packs = nullptr;
    StringTableManager strings;
    Room world;
    CGameSetupWnd* room = nullptr;
};

TEST_F(GameRoomTest, PackHoldsEveryControlAndTheTablesEveryKey)
{
    for (int32_t i = 0; i < CGameSetupWnd::kControlCount; ++i)
        EXPECT_NE(room->GetControl(i), nullptr) << CGameSetupWnd::kControlNames[i];
    for (const char* name : {"Game_Setting_Container_2", "Game_Setting_Container_5", "Game_Model_View", "Game_Screen_Title",
                             "Game_Player_Type_Title_3", "Game_Chat_Ttile", "Game_Setting_Name_Title_5"})
        EXPECT_NE(room->FindNamed(name), nullptr) << name;
    for (const char* key : {"Label1", "ScreenTitle", "GameSetupTitle", "HostTitle", "GuestTitle", "VersusTitle", "WorldTitle",
                            "TurnsTitle", "SpeedTitle", "StartingFundsTitle", "DifficultyTitle", "PlayerReadyTitle",
                            "PlayerManagerTitle", "PlayerCandidateTitle", "PlayerPartyTitle", "ChatTitle", "Edit", "Kick",
                            "BackBtn", "SendBtn", "ContinueBtn", "Loading", "Waiting", "MoreBtn", "Sorry", "PlayerKicked"})
        EXPECT_TRUE(Has("GameSetupWnd", key)) << key;
    for (const char* key : {"MissingCandidate", "SameParties", "Error"}) EXPECT_TRUE(Has("Errors", key)) << key;
    // The highest code is included, so GameSpeed is looked up from GameSpeed0 to GameSpeed4.
    // Together the four settings need 4 + 5 + 4 + 10 = 23 texts.
    for (const auto& [name, top] : {std::pair{"CampaignLength", 3}, {"GameSpeed", 4}, {"StartingFunds", 3}, {"Difficulty", 9}})
        for (int32_t i = 0; i <= top; ++i) {
            const std::string key = name + std::to_string(i);
            EXPECT_TRUE(Has("StatDescriptionText", key.c_str())) << key;
        }
    for (const char* sound : {"IncomingChatMsg_Hi.wav", "IncomingChatMsg_Lo.wav"})
        EXPECT_TRUE(std::filesystem::exists(bxtest::contentDir() / "Sfx" / sound)) << sound;
    EXPECT_TRUE(std::filesystem::exists(bxtest::contentDir() / "Gfx" / "Candidate_Images" / "UnknownPort.png"));
    // Bound: the AI box and the difficulty picture hidden, the titles from the table.
    EXPECT_FALSE(Visible(CGameSetupWnd::kUseAi));
    EXPECT_FALSE(Visible(CGameSetupWnd::kDifficultyPicture));
    // The control's name is looked up exactly as the pack spells it, so the spelling here has to
    // follow the pack.
    EXPECT_EQ(room->FindNamed("Game_Chat_Ttile")->GetText(), Table("GameSetupWnd", "ChatTitle"));
}

// The program makes the room with a layout name only; the popup manager's readiness check is all
// that sets it up before it shows.
TEST_F(GameRoomTest, TheProgramsRoomMakesItsControlsWhenAskedIfReady)
{
    auto* made = new CGameSetupWnd(root_, ServicesOf(world));
    made->SetLayoutName((bxtest::contentDir() / "Screens" / "GameSetupWnd.kvpack").string().c_str());
    static_cast<classEditFieldWin*>(made)->Hide(0);
    made->LoadLayout();
    // Called for its effect, not its answer. This test makes no call to CreateControls or
    // Initialize, so the controls and title checked below must come from the calls above.
    static_cast<classEditFieldWin*>(made)->IsReady();
    for (int32_t i = 0; i < CGameSetupWnd::kControlCount; ++i)
        EXPECT_NE(made->GetControl(i), nullptr) << CGameSetupWnd::kControlNames[i];
    EXPECT_EQ(made->FindNamed("Game_Chat_Ttile")->GetText(), Table("GameSetupWnd", "ChatTitle"));
}

TEST_F(GameRoomTest, SettersBringTheOtherPlayersCodesIntoRange)
{
    // One setter call: the code in the record beforehand, the code given, and the one expected
    // both in the record and on the slider.
    struct Case {
        const char* name;
        std::function<void(CGameSetupWnd&, int32_t)> set;
        size_t offset;
        int32_t before, given, stored, slider;
    };
    const auto length = [](CGameSetupWnd& w, int32_t v) { w.SetCampaignLength(v); };
    const auto speed = [](CGameSetupWnd& w, int32_t v) { w.SetGameSpeed(v); };
    const auto funds = [](CGameSetupWnd& w, int32_t v) { w.SetStartingFunds(v); };
    const auto difficulty = [](CGameSetupWnd& w, int32_t v) { w.SetDifficulty(v); };
    // The setters differ on purpose-built values: a campaign length out of range is ignored and
    // the old one stays, speed and funds go to the nearest end, and difficulty goes to 0 when
    // negative but to 4 when too high. So speed 99 becomes 4, the top of its range, while
    // difficulty 12 becomes 4 although 9 is allowed.
    const Case cases[] = {
        {"length 2", length, L::kCampaignLength, 1, 2, 2, CGameSetupWnd::kLengthSlider},
        {"length 5 ignored", length, L::kCampaignLength, 1, 5, 1, CGameSetupWnd::kLengthSlider},
        {"length -1 ignored", length, L::kCampaignLength, 1, -1, 1, CGameSetupWnd::kLengthSlider},
        {"length INT_MIN ignored", length, L::kCampaignLength, 3, INT_MIN, 3, CGameSetupWnd::kLengthSlider},
        {"speed 4", speed, L::kGameSpeed, 0, 4, 4, CGameSetupWnd::kSpeedSlider},
        {"speed 99", speed, L::kGameSpeed, 0, 99, 4, CGameSetupWnd::kSpeedSlider},
        {"speed -7", speed, L::kGameSpeed, 2, -7, 0, CGameSetupWnd::kSpeedSlider},
        {"funds INT_MAX", funds, L::kStartingFunds, 0, INT_MAX, 3, CGameSetupWnd::kFundsSlider},
        {"funds -1", funds, L::kStartingFunds, 2, -1, 0, CGameSetupWnd::kFundsSlider},
        {"difficulty 9", difficulty, L::kDifficulty, 0, 9, 9, CGameSetupWnd::kDifficultySlider},
        {"difficulty 12", difficulty, L::kDifficulty, 0, 12, 4, CGameSetupWnd::kDifficultySlider},
        {"difficulty INT_MIN", difficulty, L::kDifficulty, 5, INT_MIN, 0, CGameSetupWnd::kDifficultySlider},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memcpy(world.record + c.offset, &c.before, sizeof c.before);
        // The starting code was written behind the room's back; OnShow lets the room take it up
        // before the setter runs.
        room->OnShow();
        c.set(*room, c.given);
        EXPECT_EQ(Code(c.offset), c.stored);
        // The slider must agree with the record, also where the given code was ignored or
        // corrected.
        EXPECT_EQ(room->GetControlPosition(c.slider), c.stored);
    }
    // The text is the code's description.
    room->SetGameSpeed(2);
    EXPECT_EQ(Text(CGameSetupWnd::kSpeedText), Table("StatDescriptionText", "GameSpeed2"));
    // A difficulty found out of range when the room shows becomes the default.
    const int32_t hostile = 77;
    std::memcpy(world.record + L::kDifficulty, &hostile, sizeof hostile);
    Open(true);
    EXPECT_EQ(Code(L::kDifficulty), 4);
}

TEST_F(GameRoomTest, HostSetUpRunsAtTheFirstOpeningAndWhenTheModeChanges)
{
    Open(true);
    // The whole list is compared, so the order counts too: the candidates are checked and
    // broadcast, the game is listed and its data set, the guest's ready mark is cleared, and the
    // password guard comes last.
    EXPECT_EQ(world.calls, (std::vector<std::string>{"check", "broadcast", "row", "world setup data", "ready 1 0", "guard off"}));
    EXPECT_EQ(Text(CGameSetupWnd::kGuestEdit), Table("GameSetupWnd", "Kick"));
    EXPECT_TRUE(Visible(CGameSetupWnd::kStartBtn));
    EXPECT_TRUE(Visible(CGameSetupWnd::kMoreBtn));
    EXPECT_TRUE(Block(1).candidateName.empty()) << "the host's room is emptied for the next guest";
    // A home state of -1 means that none is chosen, the same state that later makes a guest draw
    // one at random.
    EXPECT_EQ(Block(1).homeState, -1);

    world.calls.clear();
    Open(true);   // unchanged: the set-up does not run again
    // The row, the setup data and the cleared ready mark are missing now, because they belong to
    // the set-up. The check, the broadcast and the guard still run at each opening.
    EXPECT_EQ(world.calls, (std::vector<std::string>{"check", "broadcast", "guard off"}));

    Open(false);
    EXPECT_FALSE(room->IsHostMode());
    EXPECT_FALSE(Visible(CGameSetupWnd::kStartBtn));
    EXPECT_FALSE(Visible(CGameSetupWnd::kMoreBtn));
    EXPECT_EQ(Text(CGameSetupWnd::kGuestEdit), Table("GameSetupWnd", "Edit"));
    // A guest sees the settings but cannot step them, and the host's ready box is not his to
    // press.
    EXPECT_TRUE(Disabled(CGameSetupWnd::kLengthUp));
    EXPECT_TRUE(Disabled(CGameSetupWnd::kHostReady));

    // Online on a host not yet multiplayer: made a host, the listed game made anew.
    world.calls.clear();
    world.multiplayer = false;
    world.online = true;
    // The room was in guest mode just before, so this opening changes the mode and runs the host's
    // set-up again, now with the online branch.
    Open(true);
    EXPECT_TRUE(Called("make host"));
    EXPECT_TRUE(Called("recreate"));
    EXPECT_TRUE(Called("document"));
}

TEST_F(GameRoomTest, OnlyAPrivateLocalGameHasItsHostCheckThePassword)
{
    struct Case {
        bool host, online, password;
        const char* guard;
    };
    // The guard goes on for one combination alone: hosting, not online, and with a password. The
    // other three rows each break one of these conditions.
    const Case cases[] = {{true, false, true, "guard on"},    {true, false, false, "guard off"},
                          {true, true, true, "guard off"},    {false, false, true, "guard off"}};
    for (const Case& c : cases) {
        world.online = c.online;
        world.password = c.password;
        world.calls.clear();
        Open(c.host);
        ASSERT_FALSE(world.calls.empty());
        // The guard is the last request of an opening, so the end of the list is looked at
        // whatever the set-up did before it.
        EXPECT_EQ(world.calls.back(), c.guard) << c.host << c.online << c.password;
    }
}

// A local network's host lists its game as its room opens: without the row no guest could find
// the game to join. Online the service lists it; a guest lists nothing.
TEST_F(GameRoomTest, ALocalHostsRoomListsItsGameAsItOpens)
{
    struct Case {
        bool host, online;
        size_t rows;
    };
    for (const Case& c : {Case{true, false, 1}, Case{true, true, 0}, Case{false, false, 0}}) {
        SCOPED_TRACE(std::to_string(c.host) + std::to_string(c.online));
        world.online = c.online;
        // A password is set for all three cases, so the one row that is written must come out
        // marked private.
        world.password = true;
        world.rows.clear();
        Open(c.host);
        ASSERT_EQ(world.rows.size(), c.rows);
        // The row is examined only where one is expected; the other cases have none to index.
        if (c.rows) {
            EXPECT_TRUE(world.rows[0].isPrivate);
            EXPECT_EQ(world.rows[0].playerName, "Host Player");
        }
    }
}

TEST_F(GameRoomTest, TheStartButtonWaitsForBothReadyMarks)
{
    Open(true);
    struct Step {
        bool windows;
        int32_t host, guest;
        const char* text;
        bool enabled;
    };
    // Missing game windows outweigh the ready marks: with both marks set the button still says
    // Loading. Once the windows exist, it takes both marks to move from Waiting to an enabled
    // button.
    const Step steps[] = {
        {false, 0, 0, "Loading", false}, {false, 1, 1, "Loading", false}, {true, 0, 0, "Waiting", false},
        {true, 1, 0, "Waiting", false},  {true, 0, 1, "Waiting", false},  {true, 1, 1, "ContinueBtn", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        world.windows = s.windows;
        room->SetHostReady(s.host);
        room->SetGuestReady(s.guest);
        // The setters store the marks; the button's text and state are checked after this call
        // brings them up to date.
        room->UpdateButtons();
        EXPECT_EQ(Text(CGameSetupWnd::kStartBtn), Table("GameSetupWnd", s.text));
        EXPECT_EQ(!Disabled(CGameSetupWnd::kStartBtn), s.enabled);
    }
    // The host's own box sends its mark, then shows it.
    room->SetHostReady(0);
    world.calls.clear();
    Click(CGameSetupWnd::kHostReady);
    // Slot 0 is the host and 1 the new state. The clicked mark goes to the other side as a request
    // and also shows here.
    EXPECT_TRUE(Called("ready 0 1"));
    EXPECT_TRUE(room->IsReady(0));
}

TEST_F(GameRoomTest, AGuestWithoutAHomeStateSendsARandomOneBeforeHisReadyMark)
{
    Open(false);
    struct Case {
        int32_t random, expected;
    };
    // The draw is brought into the states' range whatever it answers.
    for (const Case c : {Case{7, 7}, Case{77, 50}, Case{-3, 0}}) {
        // With 51 states the draw is held between 0 and 50: 7 stays 7, 77 becomes 50 and -3
        // becomes 0.
        SCOPED_TRACE(c.random);
        SetBlock(1, "Guest Player", "GuestCand", "Republican", -1);
        // The mark is taken back before each round, so that the click sets it again instead of
        // clearing it.
        room->SetGuestReady(0);
        world.calls.clear();
        world.sentOpponent.clear();
        world.random = c.random;
        Click(CGameSetupWnd::kGuestReady);
        ASSERT_EQ(world.sentOpponent.size(), 1u);
        EXPECT_EQ(world.sentOpponent[0].homeState, c.expected);
        // The order matters: the other side must hold the guest's home state before it learns that
        // he is ready.
        EXPECT_EQ(world.calls, (std::vector<std::string>{"opponent", "ready 1 1"}));
        EXPECT_TRUE(room->IsReady(1));
    }
    // A candidate this machine cannot find: the click is ignored.
    room->SetGuestReady(0);
    SetBlock(1, "Guest Player", "NoSuchCandidate", "Republican", -1);
    world.calls.clear();
    Click(CGameSetupWnd::kGuestReady);
    // Nothing at all may go out, neither the opponent's block nor the ready request, and the mark
    // stays off.
    EXPECT_TRUE(world.calls.empty());
    EXPECT_FALSE(room->IsReady(1));
}

TEST_F(GameRoomTest, ChatFormatsSendsAndKeepsTheBoxBounded)
{
    Open(true);
    struct Case {
        const char *typed, *sent;
    };
    // The command is recognised in either case, and alone it leaves the player's name followed by
    // a space. The line with percent signs must arrive unchanged, which it would not if it were
    // used as a format string.
    const Case cases[] = {
        {"hello", "chat [Host Player]: hello"},
        {"/ME waves", "chat *Host Player waves"},
        {"/me", "chat *Host Player "},
        {"100%s %n", "chat [Host Player]: 100%s %n"},
    };
    for (const Case& c : cases) {
        world.calls.clear();
        Type(c.typed);
        Click(CGameSetupWnd::kSendBtn);
        // One click gives exactly two requests, the line and then the sound, and the entry is
        // emptied for the next line.
        EXPECT_EQ(world.calls, (std::vector<std::string>{c.sent, "sound IncomingChatMsg_Hi"})) << c.typed;
        EXPECT_EQ(room->GetEntryText(CGameSetupWnd::kChatEntry), std::string());
    }
    // Hidden, the low sound; without an engine nothing is sent.
    world.engine = false;
    room->classEditFieldWin::Hide(0);
    world.calls.clear();
    Type("x");
    // Called directly, since a click cannot reach the button of a hidden room.
    room->SendChat();
    EXPECT_EQ(world.calls, (std::vector<std::string>{"sound IncomingChatMsg_Lo"}));

    // Lines from the other side: a line break added, old lines leave the top.
    room->SetChatText("first");
    room->AppendChat("second\n");
    // The first line lacked a break and gets one; the second brought its own and does not get
    // another.
    EXPECT_EQ(room->GetChatText(), "first\nsecond\n");
    const std::string flood(1000, 'x');
    // Forty lines of 1000 characters and a break make 40040 characters, enough to push the first
    // line out at the top.
    for (int i = 0; i < 40; ++i) room->AppendChat(flood.c_str());
    EXPECT_LE(room->GetChatText().size(), CGameSetupWnd::kChatKeep);
    EXPECT_EQ(room->GetChatText().back(), '\n');
    EXPECT_EQ(room->GetChatText().find("first"), std::string::npos);
    // A null line empties the box, and what was kept from the flood goes with it.
    room->AppendChat(nullptr);
    EXPECT_EQ(room->GetChatText(), "");
}

TEST_F(GameRoomTest, PublishingWritesTheRowWithoutAPassword)
{
    for (const bool password : {false, true}) {
        SCOPED_TRACE(password);
        world.password = password;
        world.rows.clear();
        // The room was not opened yet in this test; as SetUp leaves it, it already publishes as a
        // host.
        room->PublishGameSettings();
        ASSERT_EQ(world.rows.size(), 1u);
        const GameRoomRow& row = world.rows[0];
        // The row says whether a password exists, not what it is.
        EXPECT_EQ(row.isPrivate, password);
        EXPECT_EQ(row.playerName, "Host Player");
        EXPECT_EQ(row.candidateName, "HostCand");
        EXPECT_EQ(row.address, "192.168.1.5");
    }
    // Codes out of range never reach the row.
    const int32_t hostile = 1000;
    // Written straight into the record, past the setter that would have corrected it, so the
    // correction must happen while the row is built.
    std::memcpy(world.record + L::kGameSpeed, &hostile, sizeof hostile);
    world.rows.clear();
    room->PublishGameSettings();
    EXPECT_EQ(world.rows.at(0).gameSpeed, 4);
    // A guest publishes nothing.
    Open(false);
    // Cleared after the opening, because opening makes requests of its own that would hide the
    // result.
    world.calls.clear();
    room->PublishGameSettings();
    EXPECT_TRUE(world.calls.empty());
}

TEST_F(GameRoomTest, StartChecksBothCandidatesFirst)
{
    // Opening as host empties the guest's block, which is why both blocks are written again for
    // each case below.
    Open(true);
    struct Case {
        const char *host, *guest;
        std::vector<std::string> parties;
        std::string box;
    };
    const std::string error = Table("Errors", "Error");
    // The first two names are unknown to findCandidate, and "Lost%n" must appear in the message
    // letter by letter. In the third case both candidates are found but share party "1".
    const Case cases[] = {
        {"Gone", "GuestCand", {"0", "1"}, "box " + error + ": The candidate \"Gone\" cannot be found on this computer."},
        {"HostCand", "Lost%n", {"0", "1"}, "box " + error + ": The candidate \"Lost%n\" cannot be found on this computer."},
        {"HostCand", "GuestCand", {"1", "1"}, "box " + error + ": " + Table("Errors", "SameParties")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        SetBlock(0, "Host Player", c.host, "Democrat");
        SetBlock(1, "Guest Player", c.guest, "Republican");
        world.parties = c.parties;
        world.calls.clear();
        room->StartGame();
        // The message box is the sole request: after a failed check nothing is started, and the
        // room stays open for a correction.
        EXPECT_EQ(world.calls, (std::vector<std::string>{c.box}));
        EXPECT_TRUE(room->IsShown());
    }
    SetBlock(0, "Host Player", "HostCand", "Democrat");
    SetBlock(1, "Guest Player", "GuestCand", "Republican");
    world.parties = {"0", "1"};
    room->SetChatText("hi");
    world.calls.clear();
    // Both marks are needed before the click, since the start button is disabled until then.
    room->SetHostReady(1);
    room->SetGuestReady(1);
    room->UpdateButtons();
    Click(CGameSetupWnd::kStartBtn);
    EXPECT_TRUE(Called("start"));
    EXPECT_FALSE(room->IsShown());
    // The chat belongs to the room that just closed, so the next one starts with an empty box.
    EXPECT_EQ(room->GetChatText(), "");
}

TEST_F(GameRoomTest, ButtonsKickLeaveAndEdit)
{
    struct Case {
        const char* name;
        bool host, online;
        int32_t control;
        std::vector<std::string> calls;
        bool closes;
    };
    // The button beside the guest kicks for a host and edits for a guest. Leaving a local game
    // returns to the lobby at once, while leaving online only announces which side quits and the
    // room stays open. For the details popups the second number is the side: 0 for the host, 1 for
    // the guest.
    const Case cases[] = {
        {"host kicks", true, false, CGameSetupWnd::kGuestEdit, {"kick"}, false},
        {"host edits", true, false, CGameSetupWnd::kHostEdit, {"edit"}, true},
        {"host details", true, false, CGameSetupWnd::kHostDetails, {"popup 28 0"}, false},
        {"guest details", true, false, CGameSetupWnd::kGuestDetails, {"popup 28 1"}, false},
        {"host more", true, false, CGameSetupWnd::kMoreBtn, {"world setup"}, true},
        {"host leaves a LAN game", true, false, CGameSetupWnd::kBackBtn, {"lobby"}, true},
        {"host leaves online", true, true, CGameSetupWnd::kBackBtn, {"quit 0"}, false},
        {"guest leaves online", false, true, CGameSetupWnd::kBackBtn, {"quit 1"}, false},
        {"guest edits", false, false, CGameSetupWnd::kGuestEdit, {"edit with data"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.online = c.online;
        Open(c.host);
        // Puts the cases on equal ground by clearing the marks the previous one may have left,
        // then drops the requests made while opening.
        room->SetHostReady(0);
        room->SetGuestReady(0);
        room->UpdateButtons();
        world.calls.clear();
        Click(c.control);
        EXPECT_EQ(world.calls, c.calls);
        EXPECT_EQ(room->IsShown(), !c.closes);
    }
}

TEST_F(GameRoomTest, TheOtherPlayerLeavingMarksTheNextGameAsASinglePlayers)
{
    struct Case {
        const char* name;
        bool host;
        int32_t sideLeft;
        bool solo;
    };
    // The mark is made when the side that left is the other one: side 0 seen by a guest, or side 1
    // seen by a host. One's own leaving marks nothing.
    const Case cases[] = {
        {"a guest's host left", false, 0, true},
        {"a host's guest left", true, 1, true},
        {"the host itself left", true, 0, false},
        {"the guest itself left", false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.host);
        world.calls.clear();
        room->ResetOnPlayerQuit(c.sideLeft);
        // Looks at this case's calls rather than at world.solo, which an earlier case may already
        // have set.
        EXPECT_EQ(Called("solo"), c.solo);
    }
}

// The other player leaving a running campaign: the hidden room keeps the mark, and the record,
// the campaign's options, seed and both candidates, stays as the campaign has it.
TEST_F(GameRoomTest, TheOtherPlayerLeavingACampaignLeavesItsRecordAlone)
{
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "a host's guest left" : "a guest's host left");
        Open(host);
        // Filled after the opening, because a host's opening empties the guest's block. The two
        // sides get different numbers, 10 and 11, 20 and 21, so mixed-up sides would show in the
        // comparison as well.
        for (int32_t side = 0; side < 2; ++side) {
            CandidateSetupBlock block;
            block.playerName = side == 0 ? "Ann" : "Cy";
            block.candidateName = side == 0 ? "HostCand" : "GuestCand";
            block.homeState = 10 + side;
            block.runningMateState = 20 + side;
            block.party = side;
            WriteCandidateSetupBlock(world.record, side, block);
        }
        // A pattern that is not zero, so that a cleared or newly drawn seed would be noticed.
        std::memset(world.record + L::kSeed, 0x5A, 4);
        uint8_t before[L::kSize];
        std::memcpy(before, world.record, L::kSize);
        // During a campaign the room exists but is hidden, and the quit must be handled in that
        // state.
        room->classEditFieldWin::Hide(0);
        world.campaign = true;
        world.calls.clear();
        room->ResetOnPlayerQuit(host ? 1 : 0);
        EXPECT_TRUE(Called("solo"));
        // The candidate check and broadcast of candidate data belong to a room being set up;
        // neither may run while a campaign uses the record.
        EXPECT_FALSE(Called("check"));
        EXPECT_FALSE(Called("candidate"));
        // Compares the whole record byte by byte, so a change in a field this test does not name
        // is caught as well.
        EXPECT_EQ(std::memcmp(before, world.record, L::kSize), 0);
        // Reset for the second round, whose opening should again be that of an ordinary room.
        world.campaign = false;
    }
}

TEST_F(GameRoomTest, ARoomOpenedAfterTheOtherPlayerLeftIsRunFromThisSide)
{
    // A guest whose host left has no network game left: the set-up it chooses is a single player's.
    struct Case {
        const char* name;
        int32_t networkMode;
        bool solo, host, endsNetworkGame;
    };
    // Mode 3 opens as host and mode 2 as guest. With the solo mark both run as host, but only the
    // former guest has a network game to end first.
    const Case cases[] = {
        {"the host's room", 3, false, true, false},
        {"a guest's room", 2, false, false, false},
        {"a guest's room after its host left", 2, true, true, true},
        {"a host's room after its guest left", 3, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.networkMode = c.networkMode;
        world.solo = c.solo;
        world.calls.clear();
        OpenAsPopup(c.networkMode);
        EXPECT_EQ(room->IsHostMode(), c.host);
        EXPECT_EQ(Called("end network game"), c.endsNetworkGame);
    }

    // The guest's own room: the host leaves, and the room opened next lets this player start alone.
    world.networkMode = 2;
    world.solo = false;
    OpenAsPopup(2);
    ASSERT_FALSE(room->IsHostMode());
    // This sets world.solo through the markSoloRestart service, and the next opening reads it
    // back. With the same mode 2 the room now comes up in host mode.
    room->ResetOnPlayerQuit(0);
    OpenAsPopup(2);
    EXPECT_TRUE(room->IsHostMode());

    // Back from that room, online or not: no player of a network game leaves (there is none);
    // the lobby shows again and the next game is not marked.
    for (const bool online : {false, true}) {
        SCOPED_TRACE(online ? "online" : "local network");
        world.online = online;
        world.networkMode = 2;
        world.solo = true;
        OpenAsPopup(2);
        world.calls.clear();
        Click(CGameSetupWnd::kBackBtn);
        // The mark is cleared before the lobby opens, and no "quit" is sent even online, unlike
        // the ordinary way back from an online room.
        EXPECT_EQ(world.calls, (std::vector<std::string>{"clear solo", "lobby"}));
        EXPECT_FALSE(room->IsShown());
        EXPECT_FALSE(world.solo);
    }
}

TEST_F(GameRoomTest, AnUnknownCandidateShowsOnlyAPortraitOfOurOwnFolders)
{
    world.online = true;
    struct Case {
        const char* path;
        const char* asked;
        const char* shown;
    };
    // The path comes from the other player, so just the part after the last separator is looked
    // up, with either kind of slash. A path of ".." or an empty one leaves no file name, and then
    // nothing is asked. What cannot be resolved shows the unknown portrait.
    const Case cases[] = {
        {"..\\..\\Windows\\evil.png", "evil.png", CGameSetupWnd::kUnknownPortrait},
        {"/etc/passwd", "passwd", CGameSetupWnd::kUnknownPortrait},
        {"Known.png", "Known.png", "Gfx\\Candidate_Images\\Known.png"},
        {"..", nullptr, CGameSetupWnd::kUnknownPortrait},
        {"", nullptr, CGameSetupWnd::kUnknownPortrait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CandidateSetupBlock b = Block(1);
        // A name that findCandidate does not know, so the room has to fall back on the file named
        // in the block.
        b.candidateName = "Stranger";
        b.candidateFile = c.path;
        WriteCandidateSetupBlock(world.record, 1, b);
        world.portraitsAsked.clear();
        room->ShowGuestCandidate();
        // Compares what was asked for with the bare file name: "evil.png" without its folders, or
        // an empty list where no lookup may happen.
        EXPECT_EQ(world.portraitsAsked, c.asked ? std::vector<std::string>{c.asked} : std::vector<std::string>{});
        // The candidate's name stays blank for a stranger, while the player's own name still
        // shows.
        EXPECT_EQ(Text(CGameSetupWnd::kGuestCandidate), "");
        EXPECT_EQ(Text(CGameSetupWnd::kGuestPlayer), "Guest Player");
    }
    // Found: the candidate's own name and portrait.
    SetBlock(1, "Guest Player", "GuestCand", "Republican");
    room->ShowGuestCandidate();
    // The added " Full" proves the name came from findCandidate and not from the record.
    EXPECT_EQ(Text(CGameSetupWnd::kGuestCandidate), "GuestCand Full");
    EXPECT_EQ(Text(CGameSetupWnd::kGuestParty), "Republican");
}

TEST_F(GameRoomTest, SlidersAndStepButtonsStayInRangeAndPublish)
{
    Open(true);
    const int32_t top = 3;
    std::memcpy(world.record + L::kCampaignLength, &top, sizeof top);
    // Brings the room and its slider to the value just written, so the first click starts from the
    // top of the range.
    room->SetCampaignLength(3);
    world.calls.clear();
    Click(CGameSetupWnd::kLengthUp);
    // At 3 the step up has nowhere to go. The step down below gives 2, which is a real change and
    // so is published.
    EXPECT_EQ(Code(L::kCampaignLength), 3);
    EXPECT_FALSE(Called("row")) << "a step past the range changes and publishes nothing";
    Click(CGameSetupWnd::kLengthDown);
    EXPECT_EQ(Code(L::kCampaignLength), 2);
    EXPECT_TRUE(Called("row"));
    room->SetGameSpeed(0);
    Click(CGameSetupWnd::kSpeedDown);
    // The same at the lower end: at 0 a step down changes nothing, and the following step up gives
    // 1.
    EXPECT_EQ(Code(L::kGameSpeed), 0);
    Click(CGameSetupWnd::kSpeedUp);
    EXPECT_EQ(Code(L::kGameSpeed), 1);
}

}  // namespace
