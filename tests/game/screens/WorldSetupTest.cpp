// The world setup screen from its shipped pack with the shipped scenarios: the record after each
// arrow, slider and switch, the pictures and value texts, the information box, the scenario
// choice and its fall-back, Create and Back in single player and as a host, and hostile values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/ui/EntryField.h"
#include "engine/ui/CSimpleComboBox.h"
#include "engine/ui/classEFFrame.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CLoadingWnd.h"
#include "game/screens/CWorldSetupWnd.h"
#include "game/screens/SetupSceneLink.h"
#include "game/shell/GameMessages.h"
#include "game/shell/GameSetupExchange.h"
#include "support/TempDir.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/game/screens/FrontEndFixture.h"
#include "tests/game/shell/WindowStandIns.h"
#include "tests/support/TestPaths.h"

extern int g_publishedSettings;

using namespace bxtest;
namespace L = WorldSetupLayout;

namespace {

// Stands in for the network: it reports a connection and keeps what the game sends, so tests can
// count the blocks. The remaining calls do nothing.
class RecordingEngine : public CMultiplayerEngine {
public:
    BOOL IsConnectedToServer(BOOL) override { return connected; }
    BOOL SendGameData(const void* data, uint32_t length, int, BOOL, int) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // Copies the bytes, because the buffer belongs to the caller and may be gone when the test
        // looks.
        sent.emplace_back(bytes, bytes + length);
        return TRUE;
    }
    void Shutdown() override {}
    void ProcessPackets() override {}
    BOOL SendEngineMessage(uint8_t, int32_t) override { return TRUE; }
    void DisconnectAll(BOOL) override {}
    void RequestShutdown(BOOL, BOOL) override {}
    BOOL connected = TRUE;
    std::vector<std::vector<uint8_t>> sent;
};

// Records the kind and option of each popup asked for and opens none, so a test can check where
// the screen leads without the next screen existing.
class RecordingPresenter : public ICampaignPresenter {
public:
    void AddTickerMessage(const std::string&) override {}
    void AddNewsItem(CNewsItem*) override {}
    // A request without an option is recorded with option -1.
    void QueuePopup(int32_t kind, CMessageData* payload) override { QueuePopupWithOption(kind, -1, payload); }
    void QueuePopupWithOption(int32_t kind, int32_t option, CMessageData*) override { kinds.push_back({kind, option}); }
    std::vector<std::pair<int32_t, int32_t>> kinds;
};

// The last camera name asked for. It is global because the hook that writes it captures nothing.
std::string g_camera;

// Sets up a world, a game on the recording engine and the screen with its shipped pack.
// Preferences live in a temporary folder, so a test sees just the values it writes itself.
class WorldSetupTest : public FrontEndFixture {
protected:
    void SetUp() override
    {
        FrontEndFixture::SetUp();
        windowstandins::Reset();
        g_publishedSettings = 0;
        LoadTable("WorldSetupScreen.str");
        LoadTable("StatDescriptionText.str");
        contenttest::UseFolders(contentDir().string(), user.str());
        contenttest::Folders().languageData = (contentDir() / "Data" / "English").string() + "/";
        prefs = std::make_unique<PrefsFile>((user.path() / "Prefs.ini").string().c_str(), false);
        contenttest::SetPreferences(prefs.get());
        // The presenter, the preferences and the engine are members of the fixture handed out as
        // raw pointers, so TearDown has to withdraw them before the fixture is destroyed.
        SetCampaignPresenter(&presenter);
        GetSetupSceneLink().setCamera = [](const char* name, float) { g_camera = name; };
        InitializeWorld();
        CreateGame();
        GetGame()->Init(nullptr, &engine);
        // Created last, when the world, game, preferences and string tables it draws on are in
        // place. It is not open yet: a test can still write preferences or settings before calling
        // Open.
        screen = new CWorldSetupWnd(root_);
        UsePack(screen, "WorldSetupWnd");
    }
    void TearDown() override
    {
        FrontEndFixture::TearDown();   // the screen goes with the window tree
        GetGame()->Shutdown();
        DestroyGame();
        // The world drops its scenario before it is deleted, and the game has gone before either,
        // so nothing is left using the world when it disappears.
        GetWorld()->SetScenario(nullptr);
        DeleteWorld();
        // Assigning an empty link removes the camera hook set in SetUp.
        GetSetupSceneLink() = SetupSceneLink{};
        SetCampaignPresenter(nullptr);
        contenttest::SetPreferences(nullptr);
    }
    uint8_t* Record() { return GetWorld()->GetWorldSetup(); }
    uint32_t Value(size_t offset) { return GetWorld()->GetSetupValue(offset); }
    std::string Text(int index) { return screen->GetControl(index)->GetText(); }
    std::string Picture(int index)
    {
        // A missing control, or one that is not a frame, gives an empty name, so a comparison
        // fails with a message instead of crashing.
        auto* frame = dynamic_cast<classEFFrame*>(screen->GetControl(index));
        return frame ? frame->GetPictureName() : "";
    }
    std::string Entry(int index)
    {
        // A null text is turned into an empty string, because building a std::string from null is
        // undefined.
        const char* text = screen->GetEntryText(index);
        return text ? text : "";
    }
    // As the popup table opens it: the layout first, then shown once ready.
    void Open()
    {
        screen->LoadLayout();
        // A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_TRUE(screen->IsReady());
        screen->Show();
        ASSERT_TRUE(Shown(screen));
    }
    // Delivers a click straight to the screen's handler, with no mouse or focus involved. The
    // index is the control's position in the screen's own list.
    void Press(int index) { screen->HandleEvent(screen, MWinMsg::Word(MWinMsg::ButtonClicked, index), 0, 0); }
    std::string Stat(const char* name, uint32_t value)
    {
        // The key is the name followed by the value, so GameSpeed with 1 looks up "GameSpeed1".
        // The base class must be named because the Text(int) above hides its two-argument version.
        return FrontEndFixture::Text("StatDescriptionText", (std::string(name) + std::to_string(value)).c_str());
    }

    TempDir user;
    std::unique_ptr<PrefsFile> prefs;
    RecordingEngine engine;
    RecordingPresenter presenter;
    CWorldSetupWnd* screen = nullptr;
};

// The rows build on each other: every row lists the whole record after its press, starting from
// the previous row. An accepted arrow changes one value by one, sends the record once and switches
// the information box; a refused arrow does none of these.
TEST_F(WorldSetupTest, TheRecordAfterEachStep)
{
    GetGame()->SetMultiplayer(1, 1);   // the sends are recorded by the engine
    // Starts difficulty at its highest value, so the first press to the right is refused.
    GetWorld()->SetSetupValue(L::kDifficulty, 9);
    Open();
    // Anything sent while opening is dropped, so the counts below come from the presses alone.
    engine.sent.clear();
    struct Step {
        int press;
        uint32_t length, speed, funds, difficulty, population;
        bool sent;
        const char* information;   // key of the information title after the step
    };
    // For example, the fourth row takes difficulty from 9 to 8, sends once and shows the
    // difficulty title. The third was refused at 9, so the title of the length setting from the
    // row before stayed.
    const Step steps[] = {
        {CWorldSetupWnd::kDomesticLeft, 0, 0, 0, 9, 0, false, "DifficultyTitle"},   // 0 - 1 refused
        {CWorldSetupWnd::kDomesticRight, 1, 0, 0, 9, 0, true, "GameLengthTitle"},
        {CWorldSetupWnd::kDifficultyRight, 1, 0, 0, 9, 0, false, "GameLengthTitle"},   // 9 + 1 refused
        {CWorldSetupWnd::kDifficultyLeft, 1, 0, 0, 8, 0, true, "DifficultyTitle"},
        {CWorldSetupWnd::kSpeedRight, 1, 1, 0, 8, 0, true, "SpeedTitle"},
        {CWorldSetupWnd::kEconomyRight, 1, 1, 1, 8, 0, true, "StartingFundsTitle"},
        {CWorldSetupWnd::kEconomyLeft, 1, 1, 0, 8, 0, true, "StartingFundsTitle"},
        {CWorldSetupWnd::kEconomyLeft, 1, 1, 0, 8, 0, false, "StartingFundsTitle"},
        {CWorldSetupWnd::kRandomPopulation, 1, 1, 0, 8, 1, false, "StartingFundsTitle"},   // toggles, sends nothing
        {CWorldSetupWnd::kRandomPopulation, 1, 1, 0, 8, 0, false, "StartingFundsTitle"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.press);
        // Taken anew for each row, so the check is for one further send and not for a running
        // total.
        const size_t before = engine.sent.size();
        Press(s.press);
        EXPECT_EQ(Value(L::kCampaignLength), s.length);
        EXPECT_EQ(Value(L::kGameSpeed), s.speed);
        EXPECT_EQ(Value(L::kStartingFunds), s.funds);
        EXPECT_EQ(Value(L::kDifficulty), s.difficulty);
        EXPECT_EQ(Value(L::kRandomizePopulation), s.population);
        EXPECT_EQ(screen->IsControlChecked(CWorldSetupWnd::kRandomPopulation), static_cast<int32_t>(s.population));
        EXPECT_EQ(engine.sent.size(), before + (s.sent ? 1 : 0));
        EXPECT_EQ(Text(CWorldSetupWnd::kInformationContentTitle), FrontEndFixture::Text("WorldSetupScreen", s.information));
        // Sliders, pictures and value texts follow the record.
        EXPECT_EQ(screen->GetControlPosition(CWorldSetupWnd::kDomesticSlider), static_cast<int32_t>(s.length));
        EXPECT_EQ(screen->GetControlPosition(CWorldSetupWnd::kDifficultySlider), static_cast<int32_t>(s.difficulty));
        // Difficulty pictures are numbered from 1 and the record from 0, so value 8 shows
        // Difficulty_9.png. The funds pictures use the value as it is.
        EXPECT_EQ(Picture(CWorldSetupWnd::kDifficultyPicture), "gfx/screens/Difficulty_" + std::to_string(s.difficulty + 1) + ".png");
        EXPECT_EQ(Picture(CWorldSetupWnd::kEconomyPicture), "gfx/screens/StartingFunds" + std::to_string(s.funds) + ".png");
        EXPECT_EQ(Text(CWorldSetupWnd::kDomesticValue), Stat("CampaignLength", s.length));
        EXPECT_EQ(Text(CWorldSetupWnd::kSpeedValue), Stat("GameSpeed", s.speed));
    }
    // A slider moved by the player sends, as an accepted arrow does.
    const size_t before = engine.sent.size();
    // The slider is placed first and the event delivered by hand afterwards; the screen then takes
    // the 3 from the slider into the record.
    screen->SetControlPosition(CWorldSetupWnd::kSpeedSlider, 3);
    screen->HandleEvent(screen, MWinMsg::Word(0x8301, CWorldSetupWnd::kSpeedSlider), 0, 0);
    EXPECT_EQ(Value(L::kGameSpeed), 3u);
    EXPECT_EQ(Picture(CWorldSetupWnd::kSpeedPicture), "gfx/screens/Speed3.png");
    EXPECT_EQ(engine.sent.size(), before + 1);
    EXPECT_EQ(Text(CWorldSetupWnd::kInformationValue), FrontEndFixture::Text("WorldSetupScreen", "GameSpeedDescriptionGeneral"));
}

// Settings are clamped as signed numbers: 42 comes down to 9 for difficulty and 3 for length,
// while 0xFFFFFFFF and 0x80000000 count as negative and become 0. The 5 is valid for difficulty
// but still too high for length.
TEST_F(WorldSetupTest, HostileValuesAreBroughtIntoRange)
{
    struct Case {
        uint32_t raw;
        uint32_t difficulty, length;
    };
    for (const Case& c : {Case{42, 9, 3}, Case{0xFFFFFFFFu, 0, 0}, Case{0x80000000u, 0, 0}, Case{5, 5, 3}}) {
        SCOPED_TRACE(c.raw);
        GetWorld()->SetSetupValue(L::kDifficulty, c.raw);
        GetWorld()->SetSetupValue(L::kCampaignLength, c.raw);
        // The first case is already in the record when the screen opens, so opening has to cope
        // with it as well. Later cases go through RefreshSettings alone.
        if (!screen->IsInitialized()) Open();
        screen->RefreshSettings();
        EXPECT_EQ(Value(L::kDifficulty), c.difficulty);
        EXPECT_EQ(Value(L::kCampaignLength), c.length);
        EXPECT_EQ(Picture(CWorldSetupWnd::kDifficultyPicture), "gfx/screens/Difficulty_" + std::to_string(c.difficulty + 1) + ".png");
    }
    // Asked directly with values past either end, PictureOf still has to return a name, since
    // callers use the result as a string.
    for (uint32_t raw : {10u, 0xFFFFFFFFu})
        EXPECT_NE(CWorldSetupWnd::PictureOf(CWorldSetupWnd::kDifficulty, raw), nullptr);
    // Names without a terminator are read only as far as their field.
    uint8_t record[L::kSize];
    // Filling the whole record with a letter leaves no terminator anywhere, so a read that looked
    // for one would run on into the next fields.
    std::memset(record, 'x', sizeof record);
    EXPECT_EQ(ReadRecordText(record, L::kGameName, L::kGameNameSize).size(), L::kGameNameSize);
    // Of the 150 characters 99 are kept, which leaves a place for the terminator inside the field.
    WriteRecordText(record, L::kGameName, L::kGameNameSize, std::string(150, 'n').c_str());
    EXPECT_EQ(ReadRecordText(record, L::kGameName, L::kGameNameSize), std::string(99, 'n'));
    EXPECT_EQ(record[L::kScenarioName], 'x');   // the next field untouched
}

TEST_F(WorldSetupTest, ScenarioChoiceAndItsFallBack)
{
    struct Case {
        const char* last;
        const char* chosen;
    };
    // A null choice means that the first scenario in the list is expected, because the remembered
    // name matches none.
    for (const Case& c : {Case{"Whistle-Stop Tour", "Whistle-Stop Tour"}, Case{"No Such Race", nullptr}}) {
        SCOPED_TRACE(c.last);
        // Written before the new screen is opened, since the remembered scenario is looked up
        // while it opens.
        prefs->WriteString("SetupOptions", "LastScenario", c.last);
        screen->Hide(1);
        // Taken out of the tree before deletion, so the root keeps no pointer to a deleted child.
        // The fixture's pointer then moves to the new screen, which TearDown removes with the
        // tree.
        root_->RemoveChild(screen);
        delete screen;
        screen = new CWorldSetupWnd(root_);
        UsePack(screen, "WorldSetupWnd");
        Open();
        ASSERT_GE(screen->GetScenarios().size(), 2u);
        const std::string expected = c.chosen ? c.chosen : screen->GetScenarios().front()->scenarioName;
        ASSERT_NE(screen->GetChosenScenario(), nullptr);
        EXPECT_EQ(screen->GetChosenScenario()->scenarioName, expected);
        EXPECT_EQ(ReadRecordText(Record(), L::kScenarioName, L::kScenarioNameField), expected);
        EXPECT_EQ(Text(CWorldSetupWnd::kScenarioName), expected);
        EXPECT_EQ(ReadRecordText(Record(), L::kScenarioLogo, L::kScenarioLogoSize),
                  "gfx/Logos/" + screen->GetChosenScenario()->scenarioImage);
        // The list to choose from stays closed until the player asks for it.
        EXPECT_FALSE(Shown(screen->GetControl(CWorldSetupWnd::kScenarioCombo)));
    }
    EXPECT_EQ(g_camera, "Cam_WorldSetup");
    // A peer's record names a scenario: chosen on screen; off screen it also becomes the world's.
    screen->SelectScenario("Whistle-Stop Tour");
    EXPECT_EQ(screen->GetChosenScenario()->scenarioName, "Whistle-Stop Tour");
    EXPECT_EQ(GetWorld()->GetScenario(), nullptr);
    // Hidden from here on, so the same call now also sets the world's scenario, which was still
    // null a moment ago.
    screen->Hide(1);
    screen->SelectScenario("Nothing by this name");
    EXPECT_EQ(screen->GetChosenScenario(), screen->GetScenarios().front());
    EXPECT_EQ(GetWorld()->GetScenario(), screen->GetScenarios().front());
}

// A guest takes the host's block from the network: the screen selects the block's scenario
// (the first when the name, unterminated or unknown, names none) and shows its settings in range.
TEST_F(WorldSetupTest, AHostsBlockReachesTheGuestsScreen)
{
    // Connects the arrival of a block to the screen. The hook captures nothing and finds the
    // screen by itself when it is called.
    SetWorldSetupReceivedHook([] { FindWorldSetupWnd()->ShowReceivedRecord(); });
    // The second argument is 0 for a guest, where the host's tests pass 1.
    GetGame()->SetMultiplayer(1, 0);
    Open();
    struct Case {
        std::string name;   // filled to the field's end when longer than it
        uint32_t difficulty, shownDifficulty, speed;
        const char* chosen;   // null: the first scenario
    };
    // The middle row overfills the name field so that it holds no terminator; the difficulties 42
    // and 0xFFFFFFFF must be shown as 9 and 0.
    const Case cases[] = {
        {"Whistle-Stop Tour", 4, 4, 2, "Whistle-Stop Tour"},
        {std::string(L::kScenarioNameField + 40, 'x'), 42, 9, 7, nullptr},
        {"Nothing by this name", 0xFFFFFFFFu, 0, 0xFFFFFFFFu, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 30));
        GameMessage message;
        ASSERT_TRUE(MakeGameMessage(GAMEMSG_WORLDSETUP, message));
        auto& block = std::get<WorldSetupPayload>(message.payload).block;
        // Copies the characters without a terminator and never more than the field holds. A short
        // name therefore relies on the zero that a fresh block has after it.
        std::memcpy(block.data() + L::kScenarioName, c.name.data(), std::min(c.name.size(), L::kScenarioNameSize));
        std::memcpy(block.data() + L::kDifficulty, &c.difficulty, 4);
        std::memcpy(block.data() + L::kGameSpeed, &c.speed, 4);
        // The message goes through its network form, so the path from received bytes to the screen
        // is covered and not just the last step.
        const std::vector<uint8_t> bytes = WriteGameMessage(message);
        engine.sent.clear();
        ASSERT_TRUE(GetGame()->ReceiveNetworkGameMessage(bytes.data(), bytes.size(), true));
        const CScenario* chosen = screen->GetChosenScenario();
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->scenarioName, c.chosen ? std::string(c.chosen) : screen->GetScenarios().front()->scenarioName);
        EXPECT_EQ(Text(CWorldSetupWnd::kScenarioName), chosen->scenarioName);
        EXPECT_EQ(Value(L::kDifficulty), c.shownDifficulty);
        EXPECT_EQ(Picture(CWorldSetupWnd::kDifficultyPicture),
                  "gfx/screens/Difficulty_" + std::to_string(c.shownDifficulty + 1) + ".png");
        // Speed is checked against its highest value, 4, and the picture below must agree with
        // whatever value was stored.
        EXPECT_LE(Value(L::kGameSpeed), 4u);
        EXPECT_EQ(Picture(CWorldSetupWnd::kSpeedPicture), "gfx/screens/Speed" + std::to_string(Value(L::kGameSpeed)) + ".png");
        EXPECT_TRUE(engine.sent.empty());   // a guest never echoes the host's block
    }
    SetWorldSetupReceivedHook(nullptr);
}

// Further down the road the game's own call opens the loading screen: ShowLoadingScreen queues
// kind 39 with both candidates, the popup table shows the screen with them, and the game's hide
// at the start of play closes it.
TEST_F(WorldSetupTest, TheGameOpensTheLoadingScreenWithBothCandidates)
{
    LoadTable("GameSetupWnd.str");
    auto* loading = new CLoadingWnd(root_);
    UsePack(loading, "LoadingWnd");
    // Tells the popup table how to open this kind: it hands back the window and lets the screen
    // take the candidates from the request's data.
    KindOpeners()[CLoadingWnd::kPopupKind] = [loading](const PopupRequest& request, MWin** shown) {
        *shown = loading;
        return loading->ShowFor(request.data);
    };
    // Replaces the recording presenter for this test, passing requests on to the real popup
    // manager so that the screen truly opens. A request without an option goes in with 0.
    struct ToPopups : ICampaignPresenter {
        explicit ToPopups(CBXPopupManager& p) : popups(p) {}
        void AddTickerMessage(const std::string&) override {}
        void AddNewsItem(CNewsItem*) override {}
        void QueuePopup(int32_t kind, CMessageData* payload) override { popups.QueueRequest(kind, payload, 0); }
        void QueuePopupWithOption(int32_t kind, int32_t option, CMessageData* payload) override
        {
            popups.QueueRequest(kind, payload, option);
        }
        CBXPopupManager& popups;
    } forward(popups);
    SetCampaignPresenter(&forward);
    auto* own = new classCandidateFromFile;
    auto* rival = new classCandidateFromFile;
    // The test keeps one reference to each candidate, so they outlive the screen and the count at
    // the end can show whether the others were given back.
    own->AddRef();
    rival->AddRef();
    own->SetLastName("Finch");
    own->SetPoliticalParty(0);
    rival->SetLastName("Harcastle");
    rival->SetPoliticalParty(1);
    // This queues the request; the update that follows works through the queue and brings up the
    // screen.
    EXPECT_TRUE(GetGame()->ShowLoadingScreen(own, rival));
    popups.Update();
    EXPECT_TRUE(Shown(loading));
    EXPECT_EQ(loading->GetFirstCandidate(), own);
    EXPECT_EQ(loading->GetSecondCandidate(), rival);
    // The first banner carries the rival's name, although the rival is the second candidate.
    EXPECT_EQ(std::string(loading->GetControl(CLoadingWnd::kBannerTitle1)->GetText()), "Harcastle");
    loading->Hide(1);   // play begins
    // The manager needs an update after the hide to move off the closed screen; the screen must
    // not be its current window any more when it is deleted below.
    popups.Update();
    EXPECT_NE(popups.GetCurrent(), loading);
    root_->RemoveChild(loading);
    delete loading;
    EXPECT_EQ(own->GetRefCount(), 1);   // the request and the screen let them go
    own->Release();
    rival->Release();
    // The forwarding presenter is a local of this test, so the fixture's own is put back before it
    // goes out of scope.
    SetCampaignPresenter(&presenter);
}

TEST_F(WorldSetupTest, CreateInSinglePlayerAndAsAHost)
{
    // Stored before opening, because the screen fills its name field and the record from it.
    prefs->WriteString("SetupOptions", "PlayerName", "Pat");
    Open();
    EXPECT_EQ(Entry(CWorldSetupWnd::kPlayerNameValue), "Pat");
    EXPECT_EQ(ReadRecordText(Record(), L::kPlayerName, L::kPlayerNameSize), "Pat");
    EXPECT_EQ(Text(CWorldSetupWnd::kInformationContentTitle), FrontEndFixture::Text("WorldSetupScreen", "DifficultyTitle"));
    // Names longer than their fields are cut to 99 characters.
    auto* player = dynamic_cast<EntryField*>(screen->GetControl(CWorldSetupWnd::kPlayerNameValue));
    ASSERT_NE(player, nullptr);
    // Raises the field's own limit so that all 150 characters reach Create, where the cut is made.
    player->SetMaxLength(200);
    player->SetText(std::string(150, 'p').c_str());
    screen->SetEntryText(CWorldSetupWnd::kGameNameValue, "Spring Race", 0);
    // Set to the wrong player on purpose, to show that Create puts it back to 0.
    GetWorld()->SetActivePlayer(1);
    Press(CWorldSetupWnd::kCreate);
    EXPECT_FALSE(Shown(screen));
    EXPECT_EQ(ReadRecordText(Record(), L::kPlayerName, L::kPlayerNameSize), std::string(99, 'p'));
    EXPECT_EQ(ReadRecordText(Record(), L::kGameName, L::kGameNameSize), "Spring Race");
    // The preference holds the shortened name too, so the next opening shows what the record had.
    EXPECT_EQ(prefs->ReadString("SetupOptions", "PlayerName", ""), std::string(99, 'p'));
    EXPECT_EQ(prefs->ReadString("SetupOptions", "GameName", ""), "Spring Race");
    EXPECT_EQ(GetWorld()->GetActivePlayer(), 0u);
    EXPECT_EQ(GetWorld()->GetScenario(), screen->GetChosenScenario());
    ASSERT_EQ(presenter.kinds.size(), 1u);
    EXPECT_EQ(presenter.kinds[0].first, 11);   // the candidate setup
    EXPECT_EQ(g_publishedSettings, 0);

    // A connected host publishes and opens the game room.
    presenter.kinds.clear();
    // The game room has to exist for the host's way forward to lead there.
    windowstandins::g_windows.room.exists = true;
    GetGame()->SetMultiplayer(1, 1);
    GetGame()->SetNetworkMode(3);
    Open();
    // In multiplayer the speed slider is visible and the difficulty slider is hidden, so the
    // information box opens on speed.
    EXPECT_EQ(Text(CWorldSetupWnd::kInformationContentTitle), FrontEndFixture::Text("WorldSetupScreen", "SpeedTitle"));
    EXPECT_TRUE(Shown(screen->GetControl(CWorldSetupWnd::kSpeedSlider)));
    EXPECT_FALSE(Shown(screen->GetControl(CWorldSetupWnd::kDifficultySlider)));
    // Cleared after opening, so the single block counted below comes from pressing Create.
    engine.sent.clear();
    Press(CWorldSetupWnd::kCreate);
    EXPECT_EQ(g_publishedSettings, 1);
    ASSERT_EQ(presenter.kinds.size(), 1u);
    EXPECT_EQ(presenter.kinds[0].first, 6);   // the game room
    EXPECT_EQ(engine.sent.size(), 1u);        // the record went to the peer
}

// Back stores the player's name and hides the screen in both modes. In single player it then asks
// for popup kind 0, the title menu; in multiplayer for kind 4, the lobby.
TEST_F(WorldSetupTest, BackToTheTitleMenuOrTheLobby)
{
    struct Case {
        bool multiplayer;
        int32_t kind;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 4}}) {
        SCOPED_TRACE(c.kind);
        presenter.kinds.clear();
        GetGame()->SetMultiplayer(c.multiplayer ? 1 : 0, 1);
        Open();
        screen->SetEntryText(CWorldSetupWnd::kPlayerNameValue, "Robin", 0);
        Press(CWorldSetupWnd::kBack);
        EXPECT_FALSE(Shown(screen));
        EXPECT_EQ(prefs->ReadString("SetupOptions", "PlayerName", ""), "Robin");
        if (c.kind == 4) {
            EXPECT_TRUE(presenter.kinds.empty() || presenter.kinds[0].first == 4);   // only when a lobby exists
        } else {
            ASSERT_EQ(presenter.kinds.size(), 1u);
            EXPECT_EQ(presenter.kinds[0].first, 0);
        }
    }
    // StoreNameAndHide off screen writes nothing.
    prefs->WriteString("SetupOptions", "PlayerName", "Kept");
    // The last pass above left the screen hidden, so this entry must not replace the stored name.
    screen->SetEntryText(CWorldSetupWnd::kPlayerNameValue, "Ignored", 0);
    screen->StoreNameAndHide();
    EXPECT_EQ(prefs->ReadString("SetupOptions", "PlayerName", ""), "Kept");
}

// A content file by the game's path ("gfx/Logos/x.png"), matched without regard to letter case.
bool Shipped(const std::string& gamePath)
{
    // Walks down from the content folder one path part at a time, taking at each level the entry
    // whose name matches. For "gfx/Logos/x.png" that is gfx, then Logos, then x.png, and the first
    // part without a match ends the search.
    std::filesystem::path at = contentDir();
    size_t from = 0;
    while (from <= gamePath.size()) {
        const size_t slash = gamePath.find('/', from);
        // Without a further slash the part runs to the end of the path. An empty path or a closing
        // slash gives an empty part, which matches no entry, so the answer is false.
        const std::string part = gamePath.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        bool found = false;
        // Iterating over something that is not a folder would throw, so a path leading through a
        // file ends as not found.
        if (std::filesystem::is_directory(at)) {
            for (const auto& entry : std::filesystem::directory_iterator(at)) {
                const std::string name = entry.path().filename().string();
                // The lengths are compared first because std::equal reads as many characters from
                // the part as the entry's name has.
                if (name.size() == part.size() &&
                    std::equal(name.begin(), name.end(), part.begin(),
                               [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
                    // Continues with the spelling found on disk, so the next level opens even
                    // where file names are case-sensitive.
                    at = entry.path();
                    found = true;
                    break;
                }
            }
        }
        if (!found) return false;
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    // The last match may be a folder, which does not count as a shipped file.
    return std::filesystem::is_regular_file(at);
}

// Goes through every value a setting can take and every scenario with its party images, so a file
// left out of the content is found here and not when a player reaches it.
TEST_F(WorldSetupTest, EveryControlPictureAndLogoTheScreenNamesIsShipped)
{
    Open();
    for (int i = 0; i < CWorldSetupWnd::kControlCount; ++i) EXPECT_NE(screen->GetControl(i), nullptr) << i;
    // Each setting is paired with its highest value, and the loop below includes it: 3 for length
    // means the four pictures 0 to 3.
    const std::pair<CWorldSetupWnd::Setting, uint32_t> settings[] = {
        {CWorldSetupWnd::kLength, 3}, {CWorldSetupWnd::kSpeed, 4}, {CWorldSetupWnd::kFunds, 3},
        {CWorldSetupWnd::kDifficulty, 9}};
    for (const auto& [setting, last] : settings)
        for (uint32_t v = 0; v <= last; ++v) EXPECT_TRUE(Shipped(CWorldSetupWnd::PictureOf(setting, v))) << v;
    ASSERT_FALSE(screen->GetScenarios().empty());
    for (CScenario* scenario : screen->GetScenarios()) {
        EXPECT_TRUE(Shipped("gfx/Logos/" + scenario->scenarioImage)) << scenario->scenarioImage;
        for (int32_t party = 0; party < CScenario::kParties; ++party)
            EXPECT_TRUE(Shipped(std::string("gfx/Logos/") + scenario->GetPartyImage(party))) << party;
    }
}

}   // namespace
