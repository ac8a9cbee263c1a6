// The chat client against a real IRC server (ngircd on loopback) beside a raw socket client:
// registration, keyed and plain joins, sorted NAMES lists, messages, actions, joins and parts,
// operator modes, nick changes and collisions, PING, ERROR and a server that goes away.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/multiplayer/CQPL_IRCClient.h"
#include "engine/foundation/StringUtils.h"
#include "tests/client/multiplayer/IrcCapture.h"
#include "tests/client/multiplayer/IrcTestServer.h"
#include "tests/support/TempDir.h"

using irctest::Captured;
using irctest::IrcTestServer;
using irctest::RawIrcClient;

namespace {

// One server for the whole program: stopping one takes seconds.
IrcTestServer* g_server = nullptr;
bxtest::TempDir* g_folder = nullptr;

class ServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_folder = new bxtest::TempDir;
        g_server = new IrcTestServer(g_folder->path() / "server");
    }
    void TearDown() override
    {
        delete g_server;
        delete g_folder;
    }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

template <int N>
std::unique_ptr<CQPL_IRCClient> MakeClient(const char16_t* nick, const char16_t* channel)
{
    auto client = std::make_unique<CQPL_IRCClient>();
    client->SetServerAndChannel(u"127.0.0.1", channel);
    client->SetServerPort(g_server->Port());
    client->SetUserInfo(nick, nullptr, nullptr, nullptr);
    client->AddChannelMessageListener(irctest::OnChannelMessage<N>);
    client->AddMessageListener(irctest::OnMessage<N>);
    client->AddChannelUserListListener(irctest::OnChannelUsers<N>);
    client->AddUserListListener(irctest::OnUsers<N>);
    Captured<N>().Clear();
    return client;
}

// Runs the processing steps of the clients until the condition holds (10 s at most).
template <typename Condition>
bool Pump(std::initializer_list<CQPL_IRCClient*> clients, Condition condition, int seconds = 10)
{
    return irctest::WaitUntil([&] {
        for (CQPL_IRCClient* c : clients) {
            c->ProcessIncoming();
            c->NotifyUserLists();
        }
        return condition();
    }, seconds);
}

std::vector<std::u16string> Users(CQPL_IRCClient& client, const char16_t* channel)
{
    std::vector<std::u16string> out;
    client.GetChannelUsers(channel, out);
    return out;
}

} // namespace

TEST(IRCServerTest, RegistersJoinsAndChatsBesideARawClient)
{
    ASSERT_NE(g_server->Port(), 0);
    RawIrcClient raw;
    ASSERT_TRUE(raw.Connect(g_server->Port(), "rawop"));
    raw.Send("JOIN #lobby");
    ASSERT_NE(raw.WaitFor(" 366 "), "");

    auto alice = MakeClient<10>(u"alice", u"#lobby");
    alice->Start();
    ASSERT_EQ(alice->IsConnected(), 1);
    auto& seenA = Captured<10>();
    // Registered by the command field (the server's name differs from the host connected to),
    // the channel joined at the end of the message of the day, the sorted list handed out.
    const std::vector<std::u16string> expected{u"@rawop", u"alice"};
    ASSERT_TRUE(Pump({alice.get()}, [&] {
        std::vector<std::u16string> list;
        return seenA.LatestList(u"#lobby", list) && list == expected;
    })) << "registration pending: " << alice->IsRegistrationPending();
    std::vector<std::u16string> single;
    ASSERT_TRUE(seenA.LatestList(u"", single));
    EXPECT_EQ(single, expected);
    EXPECT_EQ(alice->IsRegistrationPending(), 0);
    ASSERT_NE(raw.WaitFor("JOIN"), "");

    // Channel text, private text and an action from the raw client.
    raw.Send("PRIVMSG #lobby :hi all");
    raw.Send("PRIVMSG alice :psst");
    raw.Send("PRIVMSG #lobby :\x01" "ACTION waves\x01");
    ASSERT_TRUE(Pump({alice.get()}, [&] { return seenA.HasLine(u"* rawop waves\x01\n\r"); }));
    EXPECT_TRUE(seenA.HasChannelLine(u"#lobby", u"[rawop]: hi all\n\r"));
    EXPECT_TRUE(seenA.HasChannelLine(u"", u"-->[rawop]: psst\n\r"));

    // The library's text as the raw client reads it: the whole text arrives.
    EXPECT_EQ(alice->SendUserText(u"hello there, everyone", nullptr, 1), 1);
    EXPECT_NE(raw.WaitFor("PRIVMSG #lobby :hello there, everyone"), "");
    EXPECT_EQ(alice->SendUserText(u"/me smiles", nullptr, 1), 1);
    EXPECT_NE(raw.WaitFor("\x01" "ACTION smiles"), "");

    // A second library client joins a keyed channel and the lobby; alice sees the join and
    // part texts and follows the list through MODE and NICK.
    raw.Send("JOIN #locked");
    raw.Send("MODE #locked +k secret");
    ASSERT_NE(raw.WaitFor("MODE #locked +k"), "");
    auto bob = MakeClient<11>(u"bob", u"#locked secret");
    bob->Start();
    ASSERT_TRUE(Pump({bob.get()}, [&] { return Users(*bob, u"#locked").size() == 2; })) << "a keyed join was refused";
    EXPECT_NE(raw.WaitFor("bob!"), "");
    bob->JoinChannel(u"#lobby", nullptr, 0);
    ASSERT_TRUE(Pump({alice.get(), bob.get()}, [&] { return seenA.HasChannelLine(u"#lobby", u"bob has joined #lobby\n\r"); }));
    EXPECT_EQ(Users(*alice, u"#lobby"), (std::vector<std::u16string>{u"@rawop", u"alice", u"bob"}));
    raw.Send("MODE #lobby +o bob");
    ASSERT_TRUE(Pump({alice.get(), bob.get()}, [&] {
        return Users(*alice, u"#lobby") == std::vector<std::u16string>{u"@bob", u"@rawop", u"alice"};
    }));
    raw.Send("MODE #lobby -o bob");
    ASSERT_TRUE(Pump({alice.get(), bob.get()}, [&] {
        return Users(*alice, u"#lobby") == std::vector<std::u16string>{u"@rawop", u"alice", u"bob"};
    }));
    bob->SetUserInfo(u"bobby", nullptr, nullptr, nullptr);
    ASSERT_TRUE(Pump({alice.get(), bob.get()}, [&] {
        return Users(*alice, u"#lobby") == std::vector<std::u16string>{u"@rawop", u"alice", u"bobby"};
    }));
    bob->PartChannel(u"#lobby", u"bye");
    ASSERT_TRUE(Pump({alice.get(), bob.get()}, [&] { return seenA.HasChannelLine(u"#lobby", u"bobby has left #lobby\n\r"); }));
    EXPECT_EQ(Users(*alice, u"#lobby"), (std::vector<std::u16string>{u"@rawop", u"alice"}));

    // A user who quits leaves every list.
    RawIrcClient passer;
    ASSERT_TRUE(passer.Connect(g_server->Port(), "passer"));
    passer.Send("JOIN #lobby");
    ASSERT_TRUE(Pump({alice.get()}, [&] { return Users(*alice, u"#lobby").size() == 3; }));
    passer.Send("QUIT :gone");
    ASSERT_TRUE(Pump({alice.get()}, [&] { return Users(*alice, u"#lobby").size() == 2; }));

    // A nick in use gets the next free form.
    auto twin = MakeClient<12>(u"alice", u"#lobby");
    twin->Start();
    ASSERT_TRUE(Pump({alice.get(), twin.get()}, [&] { return Users(*alice, u"#lobby").size() == 3; }));
    EXPECT_EQ(ToUtf8(twin->GetNick().c_str()), "alice_1");

    // QUIT typed by the user (commands unrestricted): the server's ERROR line is shown.
    twin->SetRestrictCommands(0);
    EXPECT_EQ(twin->SendUserText(u"/quit :leaving", nullptr, 1), 1);
    ASSERT_TRUE(Pump({twin.get()}, [&] {
        std::lock_guard<std::mutex> hold(Captured<12>().lock);
        for (const auto& l : Captured<12>().lines)
            if (l.rfind(u"ERROR :", 0) == 0 && l.size() > 2 && l.substr(l.size() - 2) == u"\n\r")
                return true;
        return false;
    }));
    ASSERT_TRUE(Pump({twin.get()}, [&] { return twin->IsConnected() == 0; }));
}

TEST(IRCServerTest, AServerThatGoesAwayIsReconnectedByTheNextCheck)
{
    ASSERT_NE(g_server->Port(), 0);
    auto carol = MakeClient<13>(u"carol", u"#back");
    bxtest::TempDir logs;
    carol->OpenLog((logs.path() / "chat.log").u16string().c_str());
    carol->Start();
    auto& seen = Captured<13>();
    ASSERT_TRUE(Pump({carol.get()}, [&] {
        std::vector<std::u16string> list;
        return seen.LatestList(u"#back", list);
    }));
    // The server's PING (after 2 s of silence) is answered with its token; the line is not shown.
    ASSERT_TRUE(Pump({carol.get()}, [&] {
        return bxtest::readFile(logs.path() / "chat.log").find("\nPONG :") != std::string::npos;
    }));
    const std::string log = bxtest::readFile(logs.path() / "chat.log");
    const size_t ping = log.find("PING :");
    ASSERT_NE(ping, std::string::npos);
    const std::string token = log.substr(ping + 6, log.find('\n', ping) - ping - 6);
    EXPECT_NE(log.find("PONG :" + token + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.rfind("log file for server 127.0.0.1 [Timestamp: ", 0), 0u);
    EXPECT_NE(log.find("Connected to 127.0.0.1 on port "), std::string::npos);
    {
        std::lock_guard<std::mutex> hold(seen.lock);
        for (const auto& l : seen.lines)
            EXPECT_EQ(l.find(u"PING"), std::u16string::npos);
    }
    EXPECT_EQ(carol->IsConnected(), 1);
    g_server->Kill();
    ASSERT_TRUE(Pump({carol.get()}, [&] { return carol->IsConnected() == 0; }));
    EXPECT_EQ(carol->SendUserText(u"into the void", nullptr, 1), 1);
    // While the server is away the check fails and leaves the client unconnected.
    carol->CheckConnection();
    EXPECT_EQ(carol->IsConnected(), 0);
    ASSERT_TRUE(g_server->Restart());
    seen.Clear();
    carol->CheckConnection();
    ASSERT_EQ(carol->IsConnected(), 1);
    ASSERT_TRUE(Pump({carol.get()}, [&] {
        std::vector<std::u16string> list;
        return seen.LatestList(u"#back", list) && list == std::vector<std::u16string>{u"@carol"};
    }));
}
