// The chat exports against a private ngircd: two library clients in two processes beside a
// raw socket client, the forms of initialisation and their callbacks, the string table's join
// and part texts, start and stop around a server that goes away, the test hook, and every
// export doing nothing without a client. Callbacks run on the IRC thread and send from it.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/api/Norvask.h"
#include "client/core/QPL_CLIENT.h"
#include "engine/foundation/StringUtils.h"
#include "tests/client/multiplayer/IrcCapture.h"
#include "tests/client/multiplayer/IrcTestServer.h"
#include "tests/support/TempDir.h"

using irctest::IrcTestServer;
using irctest::RawIrcClient;
using irctest::WaitUntil;

extern char** environ;

namespace {

IrcTestServer* g_server = nullptr;
bxtest::TempDir* g_folder = nullptr;
// Set in the second process: the port of the first process's server.
const char* const kChildPortVariable = "BX_IRC_EXPORTS_CHILD_PORT";
uint16_t g_childPort = 0;

class ServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (const char* port = std::getenv(kChildPortVariable)) {
            g_childPort = static_cast<uint16_t>(std::atoi(port));
            return;
        }
        g_folder = new bxtest::TempDir;
        // The string table is read from the working folder when no online-services client runs.
        std::ofstream(g_folder->path() / "IRCMessages.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<StringTable><Table Name=\"IRCMsgs\">"
               "<JOIN>[USER] came into [CHANNEL]</JOIN><LEAVE>[USER] went out of [CHANNEL]</LEAVE>"
               "</Table></StringTable>\n";
        ASSERT_EQ(chdir(g_folder->str().c_str()), 0);
        g_server = new IrcTestServer(g_folder->path() / "server");
    }
    void TearDown() override
    {
        delete g_server;
        delete g_folder;
    }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

uint16_t Port()
{
    return g_childPort ? g_childPort : g_server->Port();
}

std::string ServerA()
{
    return "127.0.0.1:" + std::to_string(Port());
}

std::u16string ServerW()
{
    return ToUtf16(ServerA().c_str());
}

// What the A callbacks received (UTF-8), and the A lists released as the caller's.
struct CapturedA {
    std::mutex lock;
    std::vector<std::string> lines;
    std::vector<std::vector<std::string>> lists;
    std::atomic<int> freedLists{0};
    bool Has(const std::string& text)
    {
        std::lock_guard<std::mutex> hold(lock);
        for (const auto& l : lines)
            if (l == text)
                return true;
        return false;
    }
    std::vector<std::string> LatestList()
    {
        std::lock_guard<std::mutex> hold(lock);
        return lists.empty() ? std::vector<std::string>() : lists.back();
    }
    void Clear()
    {
        std::lock_guard<std::mutex> hold(lock);
        lines.clear();
        lists.clear();
    }
} g_a;

std::atomic<int> g_replyFromCallback{0};

void OnMessageA(const char* text)
{
    {
        std::lock_guard<std::mutex> hold(g_a.lock);
        g_a.lines.emplace_back(text);
    }
    // A callback may send: the lock is re-entrant and the send runs on the IRC thread.
    if (std::string(text) == "[rawop]: ping the callback\n\r")
        g_replyFromCallback = QPLSendIRCMessageA("answered from the callback", 1);
}

void OnUserListA(char** users, int32_t count)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i)
        names.emplace_back(users[i]);
    // The list is the caller's: released here, the pointer nulled.
    char** list = users;
    if (QPLFreeIRCUserListA(&list, count) == 1 && list == nullptr)
        ++g_a.freedLists;
    std::lock_guard<std::mutex> hold(g_a.lock);
    g_a.lists.push_back(names);
}

// The W channel forms own their list: released with the export.
template <int N>
void OnChannelUsersW(const char16_t* channel, char16_t** users, int32_t count)
{
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < count; ++i)
        names.emplace_back(users[i]);
    if (users && QPLFreeIRCUserListW(&users, count) != 1)
        names.emplace_back(u"(not released)");
    std::lock_guard<std::mutex> hold(irctest::Captured<N>().lock);
    irctest::Captured<N>().channelLists.emplace_back(channel, names);
}

// The second process: a library client through the W forms, nick bob.
int RunBob()
{
    auto& seen = irctest::Captured<31>();
    if (QPLInitializeMultiChannelIRCW(ServerW().c_str(), u"#lobby", u"", irctest::OnChannelMessage<31>,
                                      OnChannelUsersW<31>) != 1)
        return 10;
    QPLSetIRCUserInfoW(u"bob", u"Bob Builder", nullptr, nullptr);
    if (QPLStartIRC() != 1)
        return 11;
    if (!WaitUntil([&] {
            std::vector<std::u16string> list;
            return seen.LatestList(u"#lobby", list) &&
                   list == std::vector<std::u16string>{u"@rawop", u"alice", u"bob"};
        }, 20))
        return 12;
    if (QPLSendIRCMessageW(u"hi from bob \u00e9", 1) != 1)
        return 13;
    if (!WaitUntil([&] { return seen.HasChannelLine(u"#lobby", u"[alice]: hi bob\n\r"); }, 20))
        return 14;
    if (QPLSendIRCMessageToChannelW(u"/me waves", u"#lobby", 1) != 1)
        return 15;
    // Its own echo arrived on this thread before the send returned.
    if (!seen.HasChannelLine(u"#lobby", u"* bob waves\n\r"))
        return 16;
    QPLLeaveIRCChannelW(u"#lobby", u"bye");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QPLUninitializeIRC();
    return 0;
}

// Every test leaves no chat client behind, also when it fails half-way.
class IRCExportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (g_childPort)
            GTEST_SKIP() << "the second process runs only its own part";
    }
    void TearDown() override
    {
        QPLUninitializeIRC();
        SetQPLClient(nullptr);
    }
};

} // namespace

// The second process's part (run by TwoProcessesChatBesideARawClient).
TEST(IRCExportsSecondProcess, Bob)
{
    if (!g_childPort)
        GTEST_SKIP() << "run by the first process";
    EXPECT_EQ(RunBob(), 0);
}

TEST_F(IRCExportsTest, EveryExportDoesNothingWithoutAClient)
{
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(QPLStartIRC(), 0);
        EXPECT_EQ(QPLSendIRCMessageA("hi", 1), 0);
        EXPECT_EQ(QPLSendIRCMessageW(u"hi", 1), 0);
        EXPECT_EQ(QPLSendIRCMessageToChannelA("hi", "#a", 1), 0);
        EXPECT_EQ(QPLSendIRCMessageToChannelW(u"hi", u"#a", 1), 0);
        QPLSetIRCUserInfoA("n", "f", "u", "p");
        QPLSetIRCUserInfoW(u"n", nullptr, nullptr, nullptr);
        QPLSwitchIRCChannelA("#testxml", nullptr);
        QPLSwitchIRCChannelW(nullptr, nullptr);
        QPLJoinIRCChannelW(u"#b");
        QPLLeaveIRCChannelA("#b", "x");
        QPLLeaveIRCChannelW(nullptr, nullptr);
        QPLStopIRC();
        QPLUninitializeIRC();
        // The same after a client came and went.
        ASSERT_EQ(QPLInitializeIRCA("", "", "", nullptr, nullptr), 1);
        EXPECT_EQ(QPLStartIRC(), 0);   // no channel: cannot start
        QPLUninitializeIRC();
    }
    char** none = nullptr;
    EXPECT_EQ(QPLFreeIRCUserListA(&none, 3), 0);
}

TEST_F(IRCExportsTest, TwoProcessesChatBesideARawClient)
{
    ASSERT_NE(g_server->Port(), 0);
    RawIrcClient raw;
    ASSERT_TRUE(raw.Connect(g_server->Port(), "rawop"));
    raw.Send("JOIN #lobby");
    ASSERT_NE(raw.WaitFor(" 366 "), "");

    g_a.Clear();
    ASSERT_EQ(QPLInitializeIRCA(ServerA().c_str(), "#lobby", (g_folder->str() + "/alice.log").c_str(), OnMessageA,
                                OnUserListA), 1);
    QPLSetIRCUserInfoA("alice", "", "alice@example.com", "");
    ASSERT_EQ(QPLStartIRC(), 1);
    ASSERT_TRUE(WaitUntil([] { return g_a.LatestList() == std::vector<std::string>{"@rawop", "alice"}; }));
    EXPECT_GT(g_a.freedLists.load(), 0);

    // The second library client, in its own process (this program again, its second part).
    const std::string portText = std::to_string(g_server->Port());
    setenv(kChildPortVariable, portText.c_str(), 1);
    const char* argv[] = {"/proc/self/exe", "--gtest_filter=IRCExportsSecondProcess.Bob", nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ);
    unsetenv(kChildPortVariable);
    ASSERT_EQ(spawned, 0);

    ASSERT_TRUE(WaitUntil([] { return g_a.Has("bob came into #lobby\n\r"); }, 20));
    ASSERT_TRUE(WaitUntil([] { return g_a.Has("[bob]: hi from bob \xc3\xa9\n\r"); }, 20));
    EXPECT_EQ(QPLSendIRCMessageA("hi bob", 1), 1);
    EXPECT_TRUE(g_a.Has("[alice]: hi bob\n\r"));   // the local echo
    ASSERT_TRUE(WaitUntil([] { return g_a.Has("* bob waves \x01\n\r"); }, 20));
    ASSERT_TRUE(WaitUntil([] { return g_a.Has("bob went out of #lobby\n\r"); }, 20));
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the second process failed";
    EXPECT_EQ(g_a.LatestList(), (std::vector<std::string>{"@rawop", "alice"}));

    // What the raw client read from the library: whole texts, the action framed.
    EXPECT_NE(raw.WaitFor("PRIVMSG #lobby :hi from bob \xc3\xa9"), "");
    EXPECT_NE(raw.WaitFor("PRIVMSG #lobby :hi bob"), "");
    EXPECT_NE(raw.WaitFor("PRIVMSG #lobby :\x01" "ACTION waves \x01"), "");

    // A callback answers from the IRC thread.
    raw.Send("PRIVMSG #lobby :ping the callback");
    ASSERT_TRUE(WaitUntil([] { return g_replyFromCallback.load() == 1; }));
    EXPECT_NE(raw.WaitFor("PRIVMSG #lobby :answered from the callback"), "");

    // The one-channel form refuses JOIN typed by the user and sends IGNORE.
    EXPECT_EQ(QPLSendIRCMessageA("/join #other", 1), 0);
    EXPECT_EQ(QPLSendIRCMessageA("/ignore rawop", 1), 1);

    // A second initialisation only adds the other form's forwarding: every line reaches both.
    ASSERT_EQ(QPLInitializeMultiChannelIRCW(u"elsewhere", u"#ignored", u"", irctest::OnChannelMessage<30>,
                                            OnChannelUsersW<30>), 1);
    raw.Send("PRIVMSG #lobby :to both");
    ASSERT_TRUE(WaitUntil([] { return irctest::Captured<30>().HasChannelLine(u"#lobby", u"[rawop]: to both\n\r"); }));
    EXPECT_TRUE(WaitUntil([] { return g_a.Has("[rawop]: to both\n\r"); }));

    // Switching: the part and the join go out, the next text goes to the new channel; a text to
    // another channel leaves the current one alone.
    QPLSwitchIRCChannelA("#second", "moving on");
    EXPECT_NE(raw.WaitFor("PART #lobby :moving on"), "");
    raw.Send("JOIN #second");
    // The raw client's join and the library's text travel on two connections: the text reaches
    // the raw client only once the server has let it in.
    ASSERT_NE(raw.WaitFor(" 366 "), "");
    EXPECT_EQ(QPLSendIRCMessageToChannelW(u"over there", u"#lobby", 1), 1);
    EXPECT_EQ(QPLSendIRCMessageA("in second", 1), 1);
    EXPECT_NE(raw.WaitFor("PRIVMSG #second :in second"), "");

    // Stop and start again: connected anew, the channel joined again.
    QPLStopIRC();
    EXPECT_EQ(QPLSendIRCMessageA("while stopped", 1), 0);
    EXPECT_NE(raw.WaitFor("QUIT"), "");
    ASSERT_EQ(QPLStartIRC(), 1);
    EXPECT_NE(raw.WaitFor("alice!"), "");
    QPLUninitializeIRC();
    EXPECT_EQ(QPLSendIRCMessageA("gone", 1), 0);

    // The chat log: header, sent lines; no password was set, none is there.
    const std::string log = bxtest::readFile(g_folder->path() / "alice.log");
    EXPECT_EQ(log.rfind("log file for server 127.0.0.1 [Timestamp: ", 0), 0u);
    EXPECT_NE(log.find("PRIVMSG #lobby :hi bob\n"), std::string::npos);
}

TEST_F(IRCExportsTest, AStartThatCannotConnectReportsZeroAndTheNextStartConnects)
{
    ASSERT_NE(g_server->Port(), 0);
    auto& seen = irctest::Captured<32>();
    seen.Clear();
    const char16_t* allowed[] = {u"ME"};
    ASSERT_EQ(QPLInitializeIRCClientW(ServerW().c_str(), u"#restart key", nullptr, irctest::OnChannelMessage<32>,
                                      OnChannelUsersW<32>, 1, allowed, 1, nullptr, 0), 1);
    QPLSetIRCUserInfoW(u"dora", nullptr, nullptr, u"secret");
    ASSERT_EQ(QPLStartIRC(), 1);
    ASSERT_TRUE(WaitUntil([&] {
        std::vector<std::u16string> list;
        return seen.LatestList(u"#restart", list) && list == std::vector<std::u16string>{u"@dora"};
    }));
    EXPECT_EQ(QPLSendIRCMessageW(u"/msg dora hi", 1), 0);   // only ME is allowed
    EXPECT_EQ(QPLSendIRCMessageW(u"/me stays", 1), 1);

    g_server->Kill();
    EXPECT_TRUE(WaitUntil([] { return QPLSendIRCMessageW(u"anyone?", 1) == 0; }));
    EXPECT_EQ(QPLStartIRC(), 0);   // the server is away
    EXPECT_EQ(QPLStartIRC(), 0);
    ASSERT_TRUE(g_server->Restart());
    ASSERT_EQ(QPLStartIRC(), 1);
    seen.Clear();
    ASSERT_TRUE(WaitUntil([&] {
        std::vector<std::u16string> list;
        return seen.LatestList(u"#restart", list) && list == std::vector<std::u16string>{u"@dora"};
    }));
    QPLUninitializeIRC();
}

TEST_F(IRCExportsTest, TheTestHookSendsTheLocalizedMessagesAndAnEmptyNickTakesThePlayersName)
{
    ASSERT_NE(g_server->Port(), 0);
    RawIrcClient raw;
    ASSERT_TRUE(raw.Connect(g_server->Port(), "watcher"));
    raw.Send("JOIN #hook");
    ASSERT_NE(raw.WaitFor(" 366 "), "");

    auto online = std::make_unique<QPL_CLIENT>();
    auto player = std::make_unique<CQPL_PlayerData>();
    player->PlayerID = 77;
    player->PlayerName = u"Player77";
    online->Characters().push_back(std::move(player));
    online->SetPlayerID(77);
    SetQPLClient(online.get());

    auto& seen = irctest::Captured<33>();
    seen.Clear();
    ASSERT_EQ(QPLInitializeMultiChannelIRCW(ServerW().c_str(), u"#hook", (g_folder->path() / "hook.log").u16string().c_str(),
                                            irctest::OnChannelMessage<33>, OnChannelUsersW<33>), 1);
    QPLSetIRCUserInfoA("", nullptr, nullptr, nullptr);
    ASSERT_EQ(QPLStartIRC(), 1);
    EXPECT_NE(raw.WaitFor("Player77!"), "");
    ASSERT_TRUE(WaitUntil([&] {
        std::vector<std::u16string> list;
        return seen.LatestList(u"#hook", list) && list.size() == 2;
    }));
    QPLJoinIRCChannelW(u"#TestXML");
    EXPECT_NE(raw.WaitFor("PRIVMSG #hook :Localized responses:"), "");
    EXPECT_NE(raw.WaitFor("PRIVMSG #hook :Localized errors:"), "");
}
