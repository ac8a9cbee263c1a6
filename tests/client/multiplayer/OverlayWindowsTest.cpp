// The overlay's status windows against the tests' recording module (held by this program, so
// bound without loading): creation records and places, texts with and without a client, the
// connection list's rows, the player data window, achievements and the windows' callbacks.
#include "OverlayFixture.h"
#include "client/core/AchievementRecord.h"
#include "client/api/OverlayBinding.h"
#include "client/core/PlayerConnectionData.h"
#include "client/api/ConnectionListRows.h"
#include "client/multiplayer/GameConnectivity.h"
#include "client/multiplayer/OverlayTexts.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <set>

using namespace overlaytest;

namespace {

// The program's threads, by their kernel ids.
std::set<pid_t> Threads()
{
    // Linux lists the threads of a process as directories named by their ids. Entries that start
    // with a dot are skipped, as they are not threads.
    std::set<pid_t> ids;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ids.insert(static_cast<pid_t>(std::atoi(entry->d_name)));
        closedir(tasks);
    }
    return ids;
}

// Whether the thread is asleep (blocked on a lock or a wait), from its kernel state.
bool Asleep(pid_t id)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(id) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The thread's name stands in parentheses and may itself hold spaces or parentheses, so the
    // last ')' is searched for. In "12 (a) b) S 1" the state is two places after it, the S. If the
    // thread is gone, the line is empty and the answer is false.
    const size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S';
}

// Waits (bounded) until the thread sleeps.
bool WaitAsleep(pid_t id)
{
    // 2000 tries of 5 ms, about 10 seconds. Any interruptible sleep counts, so the caller must
    // know what the thread can be waiting for.
    for (int i = 0; i < 2000; ++i) {
        if (Asleep(id)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Gives the handle as the log writes it. Take it while the window exists; after destruction the
// handle is 0.
std::string H(OverlayWindow w)
{
    return std::to_string(OverlayWindowHandle(w));
}

// The connected value also tells the kind of link: the list test shows 2 as plain, 3 as NAT and 4
// as proxied.
PlayerConnectionData Link(int32_t id, uint32_t connected, int32_t pending = 0, int32_t natFailed = 0)
{
    PlayerConnectionData c;
    c.PlayerID = id;
    c.IsConnected = connected;
    c.IsPending = pending;
    c.NATFailed = natFailed;
    return c;
}

using OverlayWindows = OverlayFixture;

} // namespace

TEST_F(OverlayWindows, StartUpWithoutAClientMakesTheSixWindowsInOrderAndPlacesThem)
{
    CreateOverlayStatusWindows();
    const std::string c = H(OverlayWindow::Connection), l = H(OverlayWindow::ConnectionList),
                      n = H(OverlayWindow::Notice), m = H(OverlayWindow::Message),
                      q = H(OverlayWindow::Matchmaking), p = H(OverlayWindow::PlayerData);
    // The places follow from the 1280 by 720 screen and text height 20. Right-hand windows leave 2
    // pixels: 1280 - 200 - 2 = 1078 and 1280 - 400 - 2 = 878. The bottom one stands at 720 - 20 -
    // 2 = 698. Centred ones stand at (1280 - 400) / 2 = 440 and (720 - 20) / 2 = 350.
    const std::vector<std::string> expected = {
        "CreateWindow " + c + " 36 0 0 200 200 0 0 0 0",
        "AddCallBack " + c + " 0",
        "SetText " + c + " \"Player Info...\" 2069 1",
        "MoveWindow " + c + " 1078 698",
        "CreateListWindow " + l + " 36 300 10 400 500 0 1 0 0",
        "AddCallBack " + l + " 0",
        "SetText " + l + " (null) 2069 1",
        "MoveWindow " + l + " 440 350",
        "CreateWindow " + n + " 36 300 10 400 400 0 1 0 1",
        "SetText " + n + " \"\" 2069 1",
        "MoveWindow " + n + " 440 350",
        "CreateWindow " + m + " 36 300 10 400 400 0 0 -5000 0",
        "SetText " + m + " \"\" 2069 1",
        "MoveWindow " + m + " 440 350",
        "CreateWindow " + q + " 36 0 0 200 200 0 0 0 0",
        "SetText " + q + " \"Match Making Info\" 2069 1",
        "MoveWindow " + q + " 1078 2",
        "CreateWindow " + p + " 36 0 0 400 400 1 1 0 1",
        "MoveWindow " + p + " 878 2",
    };
    // The whole log is compared, so an extra call or another order fails as well as a missing one.
    EXPECT_EQ(Calls(), expected);

    // A second creation changes nothing; destruction goes in the same order and a later
    // start-up makes all six anew.
    RecordingOverlayClear();
    CreateOverlayStatusWindows();
    EXPECT_TRUE(Calls().empty());
    DestroyOverlayWindows();
    EXPECT_EQ(CallsStarting("DestroyWindow"),
              (std::vector<std::string>{"DestroyWindow " + c, "DestroyWindow " + l, "DestroyWindow " + n,
                                        "DestroyWindow " + m, "DestroyWindow " + q, "DestroyWindow " + p}));
    // The handles fall back to 0, which is what allows the next start-up to create the windows
    // again.
    EXPECT_EQ(OverlayWindowHandle(OverlayWindow::Notice), 0u);
    RecordingOverlayClear();
    CreateOverlayStatusWindows();
    // The prefix does not match CreateListWindow, so the six windows are counted as five plus one.
    EXPECT_EQ(CallsStarting("CreateWindow").size(), 5u);
    EXPECT_EQ(CallsStarting("CreateListWindow").size(), 1u);
    for (int w = 0; w < static_cast<int>(OverlayWindow::Count); ++w)
        EXPECT_NE(OverlayWindowHandle(static_cast<OverlayWindow>(w)), 0u);
}

TEST_F(OverlayWindows, WindowsMadeWithAClientAreLocalizedAndAFailedTextHeightIsUsedAsItIs)
{
    MakeClient(Message("ConnectionInfo", "Spieler...") + Message("Matchmaking", "Suche..."));
    // A text height of -1 stands for a failed measurement. The connection window still computes
    // with it: 720 + 1 - 2 = 719.
    RecordingOverlayConfigure(1280, 720, -1, 0, 0, 900);
    CreateConnectionWindow();
    CreateMatchmakingWindow();
    const std::string c = H(OverlayWindow::Connection), q = H(OverlayWindow::Matchmaking);
    EXPECT_EQ(CallsStarting("SetText"), (std::vector<std::string>{"SetText " + c + " \"Spieler...\" 2069 1",
                                                                  "SetText " + q + " \"Suche...\" 2069 1"}));
    EXPECT_EQ(CallsStarting("MoveWindow " + c), (std::vector<std::string>{"MoveWindow " + c + " 1078 719"}));

    // A notice whose text cannot be measured stays where it is but is shown.
    CreateNoticeWindow();
    // Clears the creation calls, so the log below shows that the notice gets its text and is shown
    // without a MoveWindow.
    RecordingOverlayClear();
    ShowOverlayNotice(u"Hello");
    const std::string n = H(OverlayWindow::Notice);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetText " + n + " \"Hello\" 2069 1", "ShowWindow " + n + " 1"}));
}

TEST_F(OverlayWindows, NoticeAndMessageWindowsArePlacedAndShown)
{
    ShowOverlayNotice(u"nobody home");   // before the window exists: nothing
    EXPECT_TRUE(Calls().empty());
    CreateOverlayStatusWindows();
    // Changed after the windows were made, so the moves below come from showing them. The notice
    // is centred both ways: (1000 - 400) / 2 = 300 and (600 - 40) / 2 = 280. The message window
    // shares the 300 but stays at height 10.
    RecordingOverlayConfigure(1000, 600, 40, 0, 0, 900);
    RecordingOverlayClear();
    ShowOverlayNotice(u"Saved.");
    // A null text is shown as an empty one.
    ShowOverlayMessageWindow(nullptr);
    // Sets the text alone: no ShowWindow follows for this window in the expected log.
    SetMatchmakingText(u"queued");
    const std::string n = H(OverlayWindow::Notice), m = H(OverlayWindow::Message), q = H(OverlayWindow::Matchmaking);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "SetText " + n + " \"Saved.\" 2069 1", "MoveWindow " + n + " 300 280",
                           "ShowWindow " + n + " 1", "SetText " + m + " \"\" 2069 1", "MoveWindow " + m + " 300 10",
                           "ShowWindow " + m + " 1", "SetText " + q + " \"queued\" 2069 1"}));
}

TEST_F(OverlayWindows, QueueMessagesAndTheirTranslations)
{
    // 0 and 1 players share this sentence; the counted one begins at 2.
    const std::string single = "You are currently the only player waiting for a match.  Please wait...";
    const std::string builtin = "There are currently 2 players waiting for a match.  Please wait...";
    struct Case {
        std::string messages;
        uint32_t players;
        std::string text;
    } cases[] = {
        {"", 0, single},
        {"", 1, single},
        {"", 2, builtin},
        {Message("PlayersInQueue", "%ld Spieler warten."), 7, "7 Spieler warten."},
        {Message("PlayersInQueue", "%s Spieler %n"), 2, builtin},    // refused: the built-in text
        {Message("PlayersInQueue", "keine Zahl"), 3, "keine Zahl"},  // too few conversions: built-in
    };
    // A translation without a place for the number is not used, so the expected text of this last
    // case is the built-in sentence with 3 filled in.
    cases[5].text = "There are currently 3 players waiting for a match.  Please wait...";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.players);
        // Each case starts with no client and no windows, so neither a translation nor a window is
        // carried over from the one before.
        client.reset();
        SetQPLClient(nullptr);
        DestroyOverlayWindows();
        MakeClient(c.messages);
        RecordingOverlayClear();
        // The window does not exist yet, and this call makes it. Creation sets a title first,
        // which is why the last SetText is the one compared.
        ShowMatchmakingQueueMessage(c.players);
        const std::string q = H(OverlayWindow::Matchmaking);
        EXPECT_EQ(CallsStarting("SetText " + q).back(), "SetText " + q + " \"" + c.text + "\" 2069 1");
        EXPECT_EQ(CallsStarting("ShowWindow"), (std::vector<std::string>{"ShowWindow " + q + " 1"}));

        // The client's own queue report shows the same text in the same window.
        RecordingOverlayClear();
        client->ShowMatchmakingStatus(c.players);
        // The window exists now, so the log holds exactly the new text and the show, with no
        // creation in between.
        EXPECT_EQ(Calls(), (std::vector<std::string>{"SetText " + q + " \"" + c.text + "\" 2069 1",
                                                     "ShowWindow " + q + " 1"}));
    }
}

TEST_F(OverlayWindows, ConnectionListRowsNameEachPlayersConnections)
{
    MakeClient();
    CQPL_PlayerData dave = Player(14, u"Dave");
    // An AI player needs no link data: Dave appears as connected in the others' rows, and his own
    // row lists everybody else.
    dave.AIPlayer = 1;
    CQPL_PlayerData eve = Player(15, u"Eve");
    // With this at 0 and no link data, Eve's row lists the others as connected, where Carol's says
    // she has not connected to anyone yet.
    eve.IsConnected = 0;
    AddPlayers({Player(11, u"Alice", 3, 1), Player(12, u"Bob"), Player(13, u"Carol", 1, 2), dave, eve});
    // Alice's links cover proxied, NAT and pending. Bob's cover a plain link, a failed one and one
    // with nothing set, which is shown as waiting.
    client->SetPlayerConnectionData(11, {Link(12, 4), Link(13, 3), Link(15, 0, 1)});
    client->SetPlayerConnectionData(12, {Link(11, 2), Link(13, 0, 0, 1), Link(15, 0)});
    CreateOverlayStatusWindows();
    RecordingOverlayClear();

    QPLDefaultPlayerDataUpdatedCallback();
    const std::string l = H(OverlayWindow::ConnectionList);
    // A row is heading, details, an empty field, the player id and 0. The percentage is wins over
    // games, rounded down: Alice has 3 of 4, 75%, and Carol 1 of 3, 33%. Without games it is 0%,
    // with no division by zero.
    EXPECT_EQ(Rows(), "Alice (4 Games / 75% Won)|Attempting to connect to: Eve\\nConnected to: Bob (Proxied), "
                      "Carol (NAT), Dave\\n\\n||11|0\n"
                      "Bob (0 Games / 0% Won)|Connected to: Alice, Dave\\nFailed to connect to: Carol\\n"
                      "Waiting to connect to: Eve\\n\\n||12|0\n"
                      "Carol (3 Games / 33% Won)|This player has not connected to anyone yet.\\n||13|0\n"
                      "Dave (0 Games / 0% Won)|Connected to: Alice, Bob, Carol, Eve||14|0\n"
                      "Eve (0 Games / 0% Won)|Connected to: Alice, Bob, Carol, Dave||15|0\n");
    // The fingerprint hashes the ids in list order with nothing between them, here 11 to 15.
    EXPECT_EQ(client->GetPlayerListFingerprint(), WStringHash(u"1112131415"));

    // The changed list was asked for on the worker, which rebuilds the rows when it is done; the
    // same list again asks nothing.
    WaitForPlayerInfo();
    // One rebuild came from the callback itself and one from the worker when it finished; the 5 is
    // the number of rows.
    EXPECT_EQ(CallsStarting("SetListData " + l + " 5").size(), 2u);
    QPLDefaultPlayerDataUpdatedCallback();
    // The fingerprint matches, so no worker is started, yet the rows are still rebuilt once, which
    // makes three.
    EXPECT_FALSE(PlayerInfoRequestsPending());
    EXPECT_EQ(CallsStarting("SetListData " + l + " 5").size(), 3u);
}

TEST_F(OverlayWindows, ConnectionListTextsComeFromTheLanguageFile)
{
    MakeClient(Message("ConnectedMessage", "Verbunden mit:") + Message("ConnectionWindow_Completed", "Spiele") +
               Message("ConnectionWindow_Won", "gewonnen"));
    AddPlayers({Player(1, u"A", 1, 0), Player(2, u"B")});
    // Taken after AddPlayers, so it refers to the game's own entry. Setting the field to 0 makes
    // the row list the other player, and the translated heading appears without any link data.
    CQPL_PlayerData& a = client->CurrentGame().GetPlayerDataByID(1, 0);
    a.IsConnected = 0;
    CreateConnectionListWindow();
    QPLDefaultPlayerDataUpdatedCallback();
    WaitForPlayerInfo();
    // The translation is used exactly as written: it has no space at its end, so the name follows
    // the colon directly. Just the first row is compared.
    EXPECT_EQ(Rows().substr(0, Rows().find('\n')), "A (1 Spiele / 100% gewonnen)|Verbunden mit:B||1|0");
}

TEST_F(OverlayWindows, WithoutAWindowOrPlayersTheRowsGoNowhere)
{
    QPLDefaultPlayerDataUpdatedCallback();   // no client
    MakeClient();
    QPLDefaultPlayerDataUpdatedCallback();   // no players
    AddPlayers({Player(5, u"Solo")});
    QPLDefaultPlayerDataUpdatedCallback();   // no list window
    WaitForPlayerInfo();
    EXPECT_TRUE(CallsStarting("SetListData").empty());
    // The fingerprint is stored even though no window could take the rows, so having no window
    // does not stop the list from being noticed.
    EXPECT_EQ(client->GetPlayerListFingerprint(), WStringHash(u"5"));
}

TEST_F(OverlayWindows, ChoosingARowShowsThePlayersDataLineByLine)
{
    MakeClient();
    CQPL_PlayerData alice = Player(11, u"Alice", 3, 1);
    // Familiarity is averaged when both sides have a value: Alice has 40 for Bob and Bob 61 for
    // Alice, so both texts show 101 / 2 = 50. Carol has none for Alice, so Alice's 30 stands alone
    // and is not halved.
    alice.AddOrUpdateFamiliarity(12, u"Bob", 40);
    alice.AddOrUpdateFamiliarity(13, u"Carol", 30);
    alice.AddOrUpdateNote(1, 11, u"plays fast", u"", 0, 0);
    CQPL_PlayerData bob = Player(12, u"Bob");
    bob.GamesStarted = 4;
    // Completion is completed over started games: 3 of 4 gives Bob's 75%. Alice has neither count
    // set and shows 0%.
    bob.GamesCompleted = 3;
    bob.AddOrUpdateFamiliarity(11, u"Alice", 61);
    AddPlayers({alice, bob, Player(13, u"Carol")});
    CreateOverlayStatusWindows();
    RecordingOverlayClear();

    const uint32_t list = OverlayWindowHandle(OverlayWindow::ConnectionList);
    // The number raised with a row is the player's id, not its place in the list.
    ASSERT_EQ(RecordingOverlayRaiseWindow(list, 11), 1);
    ASSERT_EQ(RecordingOverlayRaiseWindow(list, 12), 1);
    const std::string p = H(OverlayWindow::PlayerData);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "SetText " + p +
                               " \"Player Information For\\nAlice\\n\\nGames Played\\n4 Games Started\\n"
                               "0% Games Completed\\n75 % Games Won\\n\\nFamiliarity With Other Players In Game:\\n"
                               "Bob: 50%\\nCarol: 30%\\n\\nMy Notes About Alice:\\n+ plays fast\\n\" 2069 1",
                           "ShowWindow " + p + " 1",
                           "SetText " + p +
                               " \"Player Information For\\nBob\\n\\nGames Played\\n0 Games Started\\n"
                               "75% Games Completed\\n0% Games Won\\n\\nFamiliarity With Other Players In Game:\\n"
                               "Alice: 50%\\n\\n\" 2069 1",
                           "ShowWindow " + p + " 1"}));

    // Row 0 and ids the game does not hold show nothing.
    RecordingOverlayClear();
    RecordingOverlayRaiseWindow(list, 0);
    RecordingOverlayRaiseWindow(list, 777);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(OverlayWindows, ANotesTitleWithTheWrongConversionsFallsBackToTheBuiltInOne)
{
    // The notes title is filled with the player's name, so a translation with an extra %d does not
    // fit and is refused as a whole.
    MakeClient(Message("PlayerDataWindow_NotesTitle", "Notizen %d %s:") +
               Message("PlayerDataWindow_Title", "Info %s"));
    // The name holds a conversion of its own, which shows that inserted text is not formatted a
    // second time.
    CQPL_PlayerData a = Player(3, u"Ann%s");
    a.AddOrUpdateNote(1, 3, u"x", u"", 0, 0);
    AddPlayers({a});
    ShowPlayerDataWindow(3);
    const std::string p = H(OverlayWindow::PlayerData);
    const std::vector<std::string> texts = CallsStarting("SetText " + p);
    // Showing the data makes the window if needed, and that creation sets no title, so a single
    // SetText is expected.
    ASSERT_EQ(texts.size(), 1u);
    // A plain title is never a format; the name is inserted literally.
    EXPECT_NE(texts[0].find("\"Info %s\\nAnn%s\\n"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("\\nMy Notes About Ann%s:\\n+ x\\n\""), std::string::npos) << texts[0];
}

TEST_F(OverlayWindows, ClickingTheConnectionWindowOpensTheList)
{
    // Just the clicked window exists, so the click has to create the list window before it can
    // show it.
    CreateConnectionWindow();
    RecordingOverlayClear();
    ASSERT_EQ(RecordingOverlayRaiseWindow(OverlayWindowHandle(OverlayWindow::Connection), 5), 1);
    const std::string l = H(OverlayWindow::ConnectionList);
    EXPECT_EQ(CallsStarting("CreateListWindow").size(), 1u);
    EXPECT_EQ(CallsStarting("ShowWindow"), (std::vector<std::string>{"ShowWindow " + l + " 1"}));
}

TEST_F(OverlayWindows, PostedAchievementsAreShownOneByOne)
{
    // The second record keeps its defaults, to show that empty names and image addresses are still
    // passed on.
    std::vector<AchievementRecord> posted(2);
    posted[0].AchievementName = u"First Win";
    posted[0].AchievementImageURL = u"https://img/1.png";
    ShowPostedAchievements(posted, 9);
    // The second argument, 9, reaches the module unchanged with each record, and the order of the
    // list is kept.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ShowAchievement \"First Win\" \"https://img/1.png\" 9",
                                                 "ShowAchievement \"\" \"\" 9"}));
}

TEST_F(OverlayWindows, EveryNameIsBoundInOrder)
{
    // Reads the table as a plain array of pointers. That holds while the struct contains nothing
    // but function pointers, in the same order as OverlayFunctionName and as many as
    // kOverlayFunctionCount.
    const void* const* entries = reinterpret_cast<const void* const*>(&GetOverlayFunctions());
    for (int i = 0; i < kOverlayFunctionCount; ++i) {
        SCOPED_TRACE(OverlayFunctionName(i));
        EXPECT_NE(entries[i], nullptr);
        EXPECT_EQ(FindOverlayFunction(OverlayFunctionName(i)), entries[i]);
    }
    // Unknown and null names answer null, so a caller can test the result before using it.
    EXPECT_EQ(FindOverlayFunction("QPLNoSuchFunction"), nullptr);
    EXPECT_EQ(FindOverlayFunction(nullptr), nullptr);
}

// The client's callbacks run on their own threads: a player list that arrives while the windows'
// teardown waits for the worker must neither start a second worker nor call the first one back —
// the stop then waited for ever (a guest's program hung at its close).
TEST_F(OverlayWindows, AListArrivingWhileTheWorkerStopsLeavesTheStopToEnd)
{
    MakeClient();
    AddPlayers({Player(1, u"A"), Player(2, u"B")});
    CreateConnectionListWindow();
    // While this thread holds the players, the worker's rebuild of the rows waits for them.
    std::unique_lock<std::recursive_mutex> players(client->PlayersLock());
    // A sanitizer starts a thread of its own at the program's first thread creation: let that
    // happen before the threads are counted.
    std::thread([] {}).join();
    // The threads already running; any id not in this set later belongs to one started after this
    // point.
    const std::set<pid_t> before = Threads();
    // The service cannot be reached, so the worker soon gets to rebuilding the rows and blocks on
    // the players' lock held here.
    RequestPlayerInfo({1, 2}, 0);
    pid_t worker = 0;
    // The worker may start a little later, so new ids are looked for during at most about 10
    // seconds.
    for (int i = 0; i < 2000 && !worker; ++i) {
        for (pid_t id : Threads())
            if (!before.count(id)) worker = id;
        if (!worker) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(worker, 0) << "no worker started";
    // Asleep is taken to mean blocked on the players. The stop has to find a busy worker,
    // otherwise it would end before the late list arrives.
    ASSERT_TRUE(WaitAsleep(worker)) << "the worker never reached the players";

    // 0 means that the stopping thread has not yet told its id.
    std::atomic<pid_t> stopperId{0};
    std::promise<void> stopped;
    std::future<void> done = stopped.get_future();
    // The stop runs on a thread of its own because it waits for the worker, which waits for the
    // lock this thread holds. Called here, it would block for ever.
    std::thread stopper([&] {
        stopperId = static_cast<pid_t>(gettid());
        StopPlayerInfoRequests();
        stopped.set_value();
    });
    for (int i = 0; i < 2000 && !stopperId; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The second list must come after the stop has begun to wait; a sleeping stopper is the sign
    // of that.
    ASSERT_TRUE(WaitAsleep(stopperId)) << "the stop did not wait for the busy worker";
    // The moment under test: this request must neither start another worker nor give the stopping
    // one more work.
    RequestPlayerInfo({1, 2}, 0);   // the list, from the client's thread, while the stop waits
    // Lets the worker finish its rebuild, so nothing but the late request could still keep the
    // stop waiting.
    players.unlock();
    // A limited wait turns a hang into a failed test instead of a program that does not end.
    const bool ended = done.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (!ended) {
        // Destroying a std::thread that is still joinable ends the program, so the stuck thread is
        // detached before the failure is reported.
        stopper.detach();
        FAIL() << "the stop waits for a worker the late list called back";
    }
    // Joined before the threads are counted, since the stopper is also missing from the first set.
    stopper.join();
    EXPECT_FALSE(PlayerInfoRequestsPending());
    const std::set<pid_t> after = Threads();
    // Compares ids instead of totals, so an old thread that ended cannot hide a new one that is
    // still running.
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [&](pid_t id) { return !before.count(id); }), 0)
        << "a worker outlived the stop";
}
