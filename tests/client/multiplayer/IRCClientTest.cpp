// The chat client on its own: received lines and their display forms, the channel records and
// user lists, outgoing commands as a loopback peer reads them, settings and the chat log.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/core/TextUtils.h"
#include "client/multiplayer/CQPL_IRCClient.h"
#include "engine/foundation/StringUtils.h"
#include "tests/client/multiplayer/IrcCapture.h"
#include "tests/support/TempDir.h"

using irctest::Captured;

namespace {

// Exercises the chat client in two ways. Without a socket, tests hand it single lines or raw bytes
// and check the rewritten line, the channel and the user lists. Over loopback TCP, LoopbackPeer
// plays the server and the bytes the client sends are compared exactly; ConnectedClient joins the
// two and takes the registration off the stream first, so later reads start at the next command.
// Listener output is collected in Captured<N>, and tests use different numbers and clear it before
// use, which keeps their results apart.
std::string U8(const std::u16string& s)
{
    return ToUtf8(s.c_str());
}

// A loopback peer the client connects to: reads what the client sends.
class LoopbackPeer {
public:
    // The zeroed address leaves the port at 0, so the kernel picks a free one and getsockname must
    // run after bind to learn it. Listening starts here, which lets a client's connect complete in
    // the backlog before Accept is called; the tests connect and accept on one thread and depend
    // on that.
    LoopbackPeer()
    {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&at), sizeof at);
        listen(m_listen, 4);
        socklen_t size = sizeof at;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&at), &size);
        m_port = ntohs(at.sin_port);
    }
    ~LoopbackPeer()
    {
        if (m_peer >= 0)
            close(m_peer);
        close(m_listen);
    }
    uint16_t Port() const { return m_port; }
    // Gives up after five seconds rather than hang the test. A second call overwrites m_peer, so
    // the earlier connection has to be closed with CloseConnection first, as the reconnect test
    // does.
    bool Accept()
    {
        pollfd wait{m_listen, POLLIN, 0};
        if (poll(&wait, 1, 5000) != 1)
            return false;
        m_peer = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        return m_peer >= 0;
    }
    // Everything that arrives within the wait (stops early once 'until' is seen).
    std::string Read(const std::string& until = "", int ms = 2000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            // With an empty 'until' this never stops the loop, and Read lasts its full time while
            // the connection stays open. Tests use that to show that nothing was sent, as in
            // Read("", 200). Bytes that arrive together with the match are returned too, so an
            // unexpected extra command makes the comparison fail.
            if (!until.empty() && m_got.find(until) != std::string::npos)
                break;
            pollfd wait{m_peer, POLLIN, 0};
            // Waiting in 20 ms slices lets the loop come back to check the deadline while the peer
            // is silent.
            if (poll(&wait, 1, 20) != 1)
                continue;
            char chunk[4096];
            const ssize_t n = recv(m_peer, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            m_got.append(chunk, static_cast<size_t>(n));
        }
        // The swap empties m_got, so each call returns just the bytes that came since the previous
        // one.
        std::string got;
        got.swap(m_got);
        return got;
    }
    // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE and
    // end the whole test program.
    void Write(const std::string& bytes) { send(m_peer, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void CloseConnection()
    {
        close(m_peer);
        // Marks the descriptor as gone, so the destructor doesn't close a number that may since
        // belong to another socket. The listener stays open, and the client can connect again on
        // the same port.
        m_peer = -1;
    }

private:
    int m_listen = -1;
    int m_peer = -1;
    uint16_t m_port = 0;
    std::string m_got;
};

// A client connected to a loopback peer, the registration already read.
struct ConnectedClient {
    // Declared before client, so the peer is listening before the client exists and is destroyed
    // after it.
    LoopbackPeer peer;
    CQPL_IRCClient client;
    std::string registration;

    // Start comes before Accept because the backlog holds the connection. The read stops at the
    // NICK line, the last of the registration. If no connection arrives, registration stays empty.
    explicit ConnectedClient(const char16_t* channel = u"#chat")
    {
        client.SetServerAndChannel(u"127.0.0.1", channel);
        client.SetServerPort(peer.Port());
        client.Start();
        if (peer.Accept())
            registration = peer.Read("NICK Guest\r\n");
    }
};

// One row of the line table: the text given to HandleLine, its expected return value (1 when the
// line is to be shown), then what it must leave in the line and in the channel.
struct LineCase {
    const char16_t* received;
    int shown;
    const char16_t* display;
    const char16_t* channel;
};

} // namespace

TEST(IRCClientLines, ReceivedLinesBecomeTheirDisplayForms)
{
    CQPL_IRCClient client;
    client.AddChannel(u"#chat");
    const LineCase cases[] = {
        {u":bob!b@host PRIVMSG #chat :hi all\r\n", 1, u"[bob]: hi all\n\r", u"#chat"},
        {u":bob!b@host PRIVMSG Guest :hi all", 1, u"-->[bob]: hi all\n\r", u""},
        {u":bob!b@host PRIVMSG #chat :\x01" u"ACTION waves\x01", 1, u"* bob waves\x01\n\r", u"#chat"},
        // Words that are commands elsewhere stay a user's text.
        {u":bob!b@host PRIVMSG #chat :PING PONG VERSION CLIENTINFO ERROR nospoof /notice x", 1,
         u"[bob]: PING PONG VERSION CLIENTINFO ERROR nospoof /notice x\n\r", u"#chat"},
        {u":bob!b@host PRIVMSG #chat :", 1, u"[bob]: \n\r", u"#chat"},
        {u"ERROR :Closing Link: Guest (Killed)", 1, u"ERROR :Closing Link: Guest (Killed)\n\r", u""},
        {u":irc.test.local 332 Guest #chat :Today's topic", 1, u"#chat :Today's topic\n\r", u"#chat"},
        {u":irc.test.local 375 Guest :- message of the day", 0, u"", u""},
        {u":irc.test.local 372 Guest :- hello", 0, u"", u""},
        {u":irc.test.local NOTICE Guest :*** Looking up your hostname", 0, u"", u""},
        {u":bob!b@host NOTICE #chat :a notice", 0, u"", u""},
        {u":irc.test.local PONG irc.test.local :tok", 0, u"", u""},
        {u":bob!b@host JOIN #elsewhere", 0, u"", u""},
        {u":bob!b@host TOPIC #chat :new", 0, u"", u""},
        {u":bob!b@host QUIT :bye", 0, u"", u""},
        {u"", 0, u"", u""},
        {u":", 0, u"", u""},
        {u":prefix-only", 0, u"", u""},
        {u"   ", 0, u"", u""},
        {u"@tag=1", 0, u"", u""},
        {u":irc.test.local 432 ", 0, u"", u""},
        {u":irc.test.local 332", 1, u"irc.test.local 332\n\r", u""},   // no channel: shown as it came
        {u":irc.test.local 353 Guest =", 0, u"", u""},
        {u":irc.test.local 366", 0, u"", u""},
        {u":bob!b@h PRIVMSG", 0, u"", u""},
        {u":bob!b@h MODE #chat +oooo", 0, u"", u""},
        {u":bob!b@h NICK", 0, u"", u""},
        {u"@tag=1 :bob!b@h PRIVMSG #chat :tagged", 1, u"[bob]: tagged\n\r", u"#chat"},
        {u"PRIVMSG #chat :no prefix", 1, u"PRIVMSG #chat :no prefix\n\r", u""},
    };
    for (const LineCase& c : cases) {
        // The channel starts as "stale" so that a row expecting an empty channel proves HandleLine
        // cleared it. HandleLine rewrites both strings in place, hence the fresh copies for each
        // row.
        std::u16string line = c.received, channel = u"stale";
        EXPECT_EQ(client.HandleLine(line, channel), c.shown) << U8(c.received);
        EXPECT_EQ(U8(line), U8(c.display)) << U8(c.received);
        EXPECT_EQ(U8(channel), U8(c.channel)) << U8(c.received);
    }
}

TEST(IRCClientLines, JoinsPartsQuitsNicksAndModesFollowTheUserLists)
{
    CQPL_IRCClient client;
    CQPL_IRCChannel* chat = client.AddChannel(u"#chat");
    client.AddChannel(u"#other");
    std::u16string line, channel;
    // Refills line on each call, since HandleLine overwrites it; the checks after a call read the
    // display text and channel from the captured variables.
    auto handle = [&](const char16_t* text) {
        line = text;
        return client.HandleLine(line, channel);
    };
    auto users = [&](const char16_t* name) {
        std::vector<std::u16string> out;
        client.GetChannelUsers(name, out);
        std::string joined;
        for (const auto& u : out)
            joined += (joined.empty() ? "" : ",") + U8(u);
        return joined;
    };

    // Two NAMES replies before the end form one list; "+" then "@" names before letters.
    EXPECT_EQ(handle(u":irc.test.local 353 Guest = #chat :@alice +bob carol"), 0);
    EXPECT_EQ(handle(u":irc.test.local 353 Guest = #chat :dave"), 0);
    EXPECT_EQ(users(u"#chat"), "+bob,@alice,carol,dave");
    EXPECT_EQ(handle(u":irc.test.local 366 Guest #chat :End of NAMES list"), 0);
    // The end reply closes the listing. The second 353 above came before it and added dave to the
    // list, while the next 353 comes after it and starts a new one.
    EXPECT_EQ(chat->namesInProgress, 0);
    // A new listing replaces the list.
    handle(u":irc.test.local 353 Guest @ #chat :zed Guest");
    // The "@" standing alone before #chat is the reply's channel symbol, not an operator mark, so
    // neither name gets a prefix.
    EXPECT_EQ(users(u"#chat"), "Guest,zed");
    handle(u":irc.test.local 366 Guest #chat :End");
    handle(u":irc.test.local 353 Guest = #other :erin @frank");
    // A NAMES reply for an unknown channel makes its record.
    handle(u":irc.test.local 353 Guest = #fresh :gina");
    EXPECT_EQ(users(u"#fresh"), "gina");

    EXPECT_EQ(handle(u":Carol!c@h JOIN #chat"), 1);
    EXPECT_EQ(U8(line), "Carol has joined #chat\n\r");
    EXPECT_EQ(U8(channel), "#chat");
    EXPECT_EQ(handle(u":carol!c@h JOIN :#chat"), 1);   // listed already, without regard to case
    // The repeated join was shown again but added nothing, and the list keeps the first spelling,
    // "Carol". The PART below finds that entry as "CAROL".
    EXPECT_EQ(users(u"#chat"), "Carol,Guest,zed");
    EXPECT_EQ(handle(u":CAROL!c@h PART #chat :later"), 1);
    EXPECT_EQ(U8(line), "CAROL has left #chat\n\r");
    EXPECT_EQ(users(u"#chat"), "Guest,zed");
    // A part from a channel without a record is still shown.
    EXPECT_EQ(handle(u":zed!z@h PART #unknown"), 1);
    EXPECT_EQ(U8(line), "zed has left #unknown\n\r");

    // MODE +o and -o, also several letters in one line.
    EXPECT_EQ(handle(u":alice!a@h MODE #chat +o zed"), 0);
    EXPECT_EQ(users(u"#chat"), "@zed,Guest");
    // Letters take their parameters in order: -o goes with zed and +v with Guest. Losing operator
    // status removes zed's "@", and the list shows no mark for the voice given to Guest.
    handle(u":alice!a@h MODE #chat -o+v zed Guest");
    EXPECT_EQ(users(u"#chat"), "Guest,zed");
    // Here o takes Guest and l takes 10, so the limit must not be read as a user name.
    handle(u":irc.test.local MODE #chat +ol Guest 10");
    EXPECT_EQ(users(u"#chat"), "@Guest,zed");
    handle(u":alice!a@h MODE #chat +k secret");
    EXPECT_EQ(users(u"#chat"), "@Guest,zed");

    // NICK in both forms renames in every list; the client's own rename changes its nick.
    EXPECT_EQ(handle(u":frank!f@h NICK :franklin"), 0);
    EXPECT_EQ(users(u"#other"), "@franklin,erin");
    handle(u":erin!e@h NICK erika");
    EXPECT_EQ(users(u"#other"), "@franklin,erika");
    // The sender is the client itself, so both its own nick and its list entry change, and the
    // entry keeps its "@".
    handle(u":Guest!g@h NICK :Guesty");
    EXPECT_EQ(U8(client.GetNick()), "Guesty");
    EXPECT_EQ(users(u"#chat"), "@Guesty,zed");

    // QUIT leaves no list holding the user; KICK takes the kicked user out.
    handle(u":erika!e@h QUIT :gone");
    EXPECT_EQ(users(u"#other"), "@franklin");
    handle(u":alice!a@h KICK #chat zed :behave");
    EXPECT_EQ(users(u"#chat"), "@Guesty");
}

// A number at the end is raised with its carry, as in Guest9 to Guest10 and ab99 to ab100. The
// other names get "_1" instead: one without a number, one of digits only, the short G7, and one
// whose eleven digits exceed a 32-bit integer.
TEST(IRCClientLines, NickRetriesCountUp)
{
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"Guest", "Guest_1"}, {u"Guest_1", "Guest_2"}, {u"Guest9", "Guest10"}, {u"G7", "G7_1"},
        {u"123", "123_1"}, {u"ab99", "ab100"}, {u"x12345678901", "x12345678901_1"},
    };
    for (const auto& [from, to] : cases) {
        // A new client for each row, so one row's retry can't affect the next.
        CQPL_IRCClient client;
        client.SetUserInfo(from, u"Full", nullptr, nullptr);
        std::u16string line = u":irc.test.local 433 * " + std::u16string(from) + u" :Nickname already in use", ch;
        EXPECT_EQ(client.HandleLine(line, ch), 0);
        EXPECT_EQ(U8(client.GetNick()), to) << U8(from);
    }
}

TEST(IRCClientLines, ChunksAreJoinedIntoLinesAndBadInputIsCapped)
{
    CQPL_IRCClient client;
    client.AddChannel(u"#chat");
    client.AddMessageListener(irctest::OnMessage<1>);
    client.AddChannelMessageListener(irctest::OnChannelMessage<1>);
    auto& seen = Captured<1>();
    seen.Clear();

    const std::string stream = ":bob!b@h PRIVMSG #chat :first\r\n:bob!b@h PRIVMSG #chat :sec";
    client.ProcessReceivedText(stream.data(), stream.size());
    EXPECT_EQ(seen.lines.size(), 1u);
    const std::string rest = "ond \xc3\xa9\r\n\n\r\n";
    client.ProcessReceivedText(rest.data(), rest.size());
    ASSERT_EQ(seen.lines.size(), 2u);
    EXPECT_EQ(seen.lines[1], u"[bob]: second \u00e9\n\r");
    EXPECT_TRUE(seen.HasChannelLine(u"#chat", u"[bob]: first\n\r"));

    // Invalid UTF-8 and NUL bytes: decoded with replacement characters, never a crash.
    const std::string binary("\xff\xfe:bob!b@h PRIVMSG #chat :a\x00" "b\xc3\r\n", 33);
    // The length 33 counts the literal's closing NUL as well as its 32 bytes, so one NUL remains
    // in front of the next input. That input is still read as bob's message, because NUL bytes
    // drop out of the text.
    client.ProcessReceivedText(binary.data(), binary.size());
    ASSERT_EQ(seen.lines.size(), 2u);   // the prefix is broken: not a user's line any more
    const char bad[] = ":bob!b@h PRIVMSG #chat :a\x00" "b\xc3\xed\xa0\x80\r\n";
    client.ProcessReceivedText(bad, sizeof bad - 1);
    ASSERT_EQ(seen.lines.size(), 3u);
    // The NUL between a and b is gone. The lone C3 gives one replacement character, and ED A0 80,
    // an encoded surrogate that UTF-8 forbids, gives one for each byte: four in all.
    EXPECT_EQ(seen.lines[2], u"[bob]: ab\ufffd\ufffd\ufffd\ufffd\n\r");

    // A line past the cap is dropped whole, across chunks, and the next line is handled.
    std::string huge = ":bob!b@h NICK :" + std::string(10000, 'n');
    // The line is 10015 bytes long, passed as 3000 and 7015 with no line end. The "\r\n" that
    // opens the next input ends it, so the client has to remember across calls that it is
    // discarding; otherwise the tail would be handled as a line of its own.
    client.ProcessReceivedText(huge.data(), 3000);
    client.ProcessReceivedText(huge.data() + 3000, huge.size() - 3000);
    const std::string after = "\r\n:bob!b@h PRIVMSG #chat :after\r\n";
    client.ProcessReceivedText(after.data(), after.size());
    ASSERT_EQ(seen.lines.size(), 4u);
    EXPECT_EQ(seen.lines[3], u"[bob]: after\n\r");
    // A null pointer with a length and a pointer with length zero must both simply return.
    client.ProcessReceivedText(nullptr, 5);
    client.ProcessReceivedText("x", 0);
}

TEST(IRCClientLines, ThousandsOfNamesAndManyChannelsStayCapped)
{
    CQPL_IRCClient client;
    std::string names;
    // Offers 15000 different names, user0 to user14999, with no end reply between them, so they
    // all go to one list until the cap stops it. The list must still be in order when full.
    for (int line = 0; line < 300; ++line) {
        names = ":irc 353 Guest = #big :";
        for (int i = 0; i < 50; ++i)
            names += "user" + std::to_string(line * 50 + i) + " ";
        names += "\r\n";
        client.ProcessReceivedText(names.data(), names.size());
    }
    std::vector<std::u16string> users;
    ASSERT_TRUE(client.GetChannelUsers(u"#big", users));
    EXPECT_EQ(users.size(), CQPL_IRCChannel::kMaxUsers);
    EXPECT_TRUE(std::is_sorted(users.begin(), users.end(), WStringLessNoCase));

    // Each topic reply for an unknown channel makes a record, so 400 replies on top of #big run
    // into the channel cap. The "#" signs in the topic text must not be taken for channel names.
    std::string many;
    for (int i = 0; i < 400; ++i)
        many += ":irc 332 Guest #c" + std::to_string(i) + " :topic ### #\r\n";
    client.ProcessReceivedText(many.data(), many.size());
    EXPECT_EQ(client.GetChannelNames().size(), CQPL_IRCClient::kMaxChannels);
}

TEST(IRCClientChannels, RecordsHandOutChangedListsToBothListenerKinds)
{
    CQPL_IRCClient client;
    client.SetChannel(u"#chat");
    client.AddUserListListener(irctest::OnUsers<2>);
    client.AddChannelUserListListener(irctest::OnChannelUsers<2>);
    client.AddChannelUserListListener(irctest::OnChannelUsers<2>);   // once only
    auto& seen = Captured<2>();
    seen.Clear();
    EXPECT_EQ(client.NotifyUserLists(), 0);   // no records

    CQPL_IRCChannel* chat = client.AddChannel(u"#chat");
    CQPL_IRCChannel* other = client.AddChannel(u"#OTHER");
    // Adding a name that differs only in case returns the existing record, so pointers handed out
    // earlier still refer to the channel's one record.
    EXPECT_EQ(client.AddChannel(u"#other"), other);
    EXPECT_EQ(client.FindChannel(u"#Chat"), chat);
    chat->AddNames({u"@alice", u"+bob", u"carol"});
    chat->AddNames({u"dave"});
    other->AddUser(u"erin");
    EXPECT_EQ(client.NotifyUserLists(), 1);
    std::vector<std::u16string> list;
    // The empty name selects what the one-channel listener received, which is the list of the
    // channel set with SetChannel.
    ASSERT_TRUE(seen.LatestList(u"", list));
    EXPECT_EQ(list, (std::vector<std::u16string>{u"+bob", u"@alice", u"carol", u"dave"}));
    ASSERT_TRUE(seen.LatestList(u"#chat", list));
    EXPECT_EQ(list.size(), 4u);
    ASSERT_TRUE(seen.LatestList(u"#OTHER", list));
    EXPECT_EQ(list, std::vector<std::u16string>{u"erin"});
    // One list for #chat and one for #OTHER. Had the second registration of the same listener
    // counted, there would be four.
    EXPECT_EQ(seen.channelLists.size(), 2u);

    // Unchanged lists are not handed out again.
    EXPECT_EQ(client.NotifyUserLists(), 0);
    EXPECT_EQ(seen.lists.size(), 1u);

    // An emptied list is handed out too.
    EXPECT_EQ(other->RemoveUser(u"ERIN"), 1);
    EXPECT_EQ(other->RemoveUser(u"erin"), 0);
    EXPECT_EQ(client.NotifyUserLists(), 1);
    ASSERT_TRUE(seen.LatestList(u"#OTHER", list));
    EXPECT_TRUE(list.empty());

    // With only the one-channel listener, another channel's change stays flagged.
    CQPL_IRCClient single;
    single.SetChannel(u"#a");
    single.AddUserListListener(irctest::OnUsers<3>);
    single.AddChannel(u"#a");
    CQPL_IRCChannel* b = single.AddChannel(u"#b");
    b->AddUser(u"x");
    // #a is the set channel but has no change, and nobody listens for #b. Nothing is handed out,
    // so #b keeps its flag rather than losing the change unseen.
    EXPECT_EQ(single.NotifyUserLists(), 0);
    EXPECT_EQ(b->usersChanged, 1);
}

TEST(IRCClientSettings, UserInfoChannelsAndServer)
{
    CQPL_IRCClient client;
    EXPECT_EQ(U8(client.GetNick()), "Guest");
    EXPECT_EQ(U8(client.GetServerHost()), U8(kDefaultIRCServerHost));
    client.SetUserInfo(u"big bob", nullptr, u"bob@example.com", u"pw");
    // A space would end the nick in an IRC command, so it becomes an underscore.
    EXPECT_EQ(U8(client.GetNick()), "big_bob");
    // With no full name given, the part of the mail address before the "@" is used.
    EXPECT_EQ(U8(client.GetRealName()), "bob");
    EXPECT_EQ(U8(client.GetPassword()), "pw");
    // Null is not treated alike for every argument: a null nick keeps the old one, while a null
    // password clears it.
    client.SetUserInfo(nullptr, u"", u"", nullptr);   // nick kept, user name kept
    EXPECT_EQ(U8(client.GetNick()), "big_bob");
    EXPECT_EQ(U8(client.GetRealName()), "bob");
    EXPECT_EQ(U8(client.GetPassword()), "");
    CQPL_IRCClient fresh;
    fresh.SetUserInfo(u"n", nullptr, nullptr, nullptr);
    EXPECT_EQ(U8(fresh.GetRealName()), "anonymous");
    fresh.SetUserInfo(u"n", u"Full Name", u"plain", nullptr);
    EXPECT_EQ(U8(fresh.GetRealName()), "Full Name");

    client.SetServerPort(7000);
    client.SetServerAndChannel(u"", u"#room key words");
    EXPECT_EQ(U8(client.GetServerHost()), U8(kDefaultIRCServerHost));
    // Setting the server also puts the port back to 6667, so a different port has to be set after
    // this call, as ConnectedClient does.
    EXPECT_EQ(client.GetServerPort(), 6667u);
    // The text is split at the first space: "#room" is the channel and all that follows, "key
    // words", is the key.
    EXPECT_EQ(U8(client.GetChannel()), "#room");
    EXPECT_EQ(U8(client.GetChannelKey()), "key words");
    client.SetServerAndChannel(u"irc.example.org", nullptr);
    EXPECT_EQ(U8(client.GetServerHost()), "irc.example.org");
    EXPECT_EQ(U8(client.GetChannel()), "");

    // Not started: switching only sets the channel; joining and parting keep the records.
    SwitchIRCChannel(&client, u"#next", u"bye");
    EXPECT_EQ(U8(client.GetChannel()), "#next");
    EXPECT_TRUE(client.GetChannelNames().empty());
    // The last argument says whether the channel becomes the current one. #one is only recorded,
    // while #two takes over, and the key written after its name wins over the second argument.
    client.JoinChannel(u"#one", nullptr, 0);
    client.JoinChannel(u"#two pass", u"ignored", 1);
    EXPECT_EQ(U8(client.GetChannel()), "#two");
    EXPECT_EQ(U8(client.GetChannelKey()), "pass");
    client.JoinChannel(u"#three", nullptr, 0);
    client.JoinChannel(u"", nullptr, 1);
    client.PartChannel(u"#TWO", nullptr);
    // Parting the current channel, found without regard to case, makes the first remaining record
    // current. Once the last record is parted, the channel is empty.
    EXPECT_EQ(U8(client.GetChannel()), "#one");
    EXPECT_EQ(client.GetChannelNames(), (std::vector<std::u16string>{u"#one", u"#three"}));
    client.PartChannel(u"#three", nullptr);
    client.PartChannel(u"#one", nullptr);
    EXPECT_EQ(U8(client.GetChannel()), "");
    // Start refuses without a channel.
    client.Start();
    EXPECT_EQ(client.IsStarted(), 0);
}

TEST(IRCClientOutgoing, CommandsAsTheServerReadsThem)
{
    bxtest::TempDir dir;
    ConnectedClient c;
    CQPL_IRCClient& client = c.client;
    ASSERT_EQ(client.IsConnected(), 1);
    // Registration at once, IRC line ends on the wire.
    EXPECT_EQ(c.registration, "USER Guest velmora 127.0.0.1 :Guest\r\nNICK Guest\r\n");
    client.OpenLog((dir.path() / "chat.log").u16string().c_str());
    client.AddChannelMessageListener(irctest::OnChannelMessage<4>);
    client.AddMessageListener(irctest::OnMessage<4>);
    auto& seen = Captured<4>();
    seen.Clear();

    // One typed text with its expected return value and wire bytes. A null channel means the
    // current one, and a null echo means that the listeners must receive nothing.
    struct Case {
        const char16_t* typed;
        const char16_t* channel;
        int result;
        const char* wire;
        const char16_t* echo;
    };
    const Case cases[] = {
        {u"hi all", nullptr, 1, "PRIVMSG #chat :hi all\r\n", u"[Guest]: hi all\n\r"},
        {u"to another", u"#side", 1, "PRIVMSG #side :to another\r\n", u"[Guest]: to another\n\r"},
        {u"/me waves", nullptr, 1, "PRIVMSG #chat :\x01" "ACTION waves \x01\r\n", u"* Guest waves\n\r"},
        {u"/msg bob psst there", nullptr, 1, "PRIVMSG bob :psst there\r\n", nullptr},
        {u"/MSG bob", nullptr, 1, "PRIVMSG bob :bob\r\n", nullptr},
        {u"/ignore bob", nullptr, 1, "IGNORE bob\r\n", nullptr},
        {u"/join #elsewhere", nullptr, 0, "", nullptr},
        {u"/quit", nullptr, 0, "", nullptr},
        {u"/pass s3cret", nullptr, 1, "PASS s3cret\r\n", nullptr},
        // Line breaks in a text never start a further command.
        {u"hi\r\nQUIT :bye\n", nullptr, 1, "PRIVMSG #chat :hiQUIT :bye\r\n", u"[Guest]: hi\r\nQUIT :bye\n\n\r"},
        {u"hi", u"#x\r\nQUIT", 1, "PRIVMSG #xQUIT :hi\r\n", u"[Guest]: hi\n\r"},
    };
    for (const Case& k : cases) {
        seen.Clear();
        EXPECT_EQ(client.SendUserText(k.typed, k.channel, 1), k.result) << U8(k.typed);
        const std::string wire = k.wire;
        // For a refused command the search text is empty, so the read waits out its 100 ms to show
        // silence. Otherwise it returns as soon as the line is there.
        EXPECT_EQ(c.peer.Read(wire, wire.empty() ? 100 : 2000), wire) << U8(k.typed);
        if (k.echo) {
            ASSERT_EQ(seen.lines.size(), 1u) << U8(k.typed);
            EXPECT_EQ(seen.lines[0], k.echo);
            EXPECT_EQ(seen.channelLines[0].first, k.channel ? k.channel : u"#chat");
        } else {
            EXPECT_TRUE(seen.lines.empty()) << U8(k.typed);
        }
    }
    // The /pass command above both sent the password and stored it in the client.
    EXPECT_EQ(U8(client.GetPassword()), "s3cret");
    // Without the line end: the text alone, the echo without "\n\r".
    seen.Clear();
    EXPECT_EQ(client.SendUserText(u"part", nullptr, 0), 1);
    EXPECT_EQ(c.peer.Read("part"), "PRIVMSG #chat :part");
    EXPECT_EQ(seen.lines.at(0), u"[Guest]: part");
    c.peer.Write("\r\n");

    // Unrestricted: every word goes out; a word alone carries the typed text.
    client.SetRestrictCommands(0);
    EXPECT_EQ(client.SendUserText(u"/who", nullptr, 1), 1);
    EXPECT_EQ(c.peer.Read("\r\n"), "WHO /who\r\n");
    // An allowed list replaces the supported one.
    client.SetRestrictCommands(1);
    // Null and empty entries in the list must be tolerated, and "ME" must match the typed "/me".
    // /ignore, accepted earlier, is refused now because it isn't listed.
    const char16_t* onlyMe[] = {u"ME", nullptr, u""};
    client.SetAllowedCommands(onlyMe, 3);
    EXPECT_EQ(client.SendUserText(u"/ignore bob", nullptr, 1), 0);
    EXPECT_EQ(client.SendUserText(u"/me nods", nullptr, 1), 1);
    EXPECT_EQ(c.peer.Read("\r\n"), "PRIVMSG #chat :\x01" "ACTION nods \x01\r\n");

    // Nick changes while connected are sent.
    client.SetUserInfo(u"New Nick", nullptr, nullptr, nullptr);
    EXPECT_EQ(c.peer.Read("\r\n"), "NICK New_Nick\r\n");

    // The log: header, the lines sent, the password masked.
    const std::string log = bxtest::readFile(dir.path() / "chat.log");
    // Searching backwards from position 0 can match only at the start, so this checks that the log
    // opens with the header. The searches below also show that logged lines end in "\n" alone,
    // unlike those on the wire.
    EXPECT_EQ(log.rfind("log file for server 127.0.0.1 [Timestamp: ", 0), 0u) << log;
    EXPECT_NE(log.find("PRIVMSG #chat :hi all\n"), std::string::npos);
    EXPECT_NE(log.find("PASS ********\n"), std::string::npos);
    EXPECT_EQ(log.find("s3cret"), std::string::npos);
    EXPECT_NE(log.find("NICK New_Nick\n"), std::string::npos);
}

TEST(IRCClientOutgoing, RepliesToTheServer)
{
    ConnectedClient c(u"#chat key");
    CQPL_IRCClient& client = c.client;
    // Stores the password that the 512 reply needs further down. The nick is null and stays as it
    // was, yet NICK goes out again because the client is connected, so it is read away here.
    client.SetUserInfo(nullptr, u"Guest", nullptr, u"pw");
    EXPECT_EQ(c.peer.Read("\r\n"), "NICK Guest\r\n");
    // Hands server text straight to the client instead of through the socket, so there is no
    // arrival to wait for. The answers still travel over the real connection.
    auto feed = [&](const std::string& text) { client.ProcessReceivedText(text.data(), text.size()); };

    feed("PING :irc.test.local\r\n");
    EXPECT_EQ(c.peer.Read("\r\n"), "PONG :irc.test.local\r\n");
    feed(":irc.test.local PING :token-42\r\n");
    EXPECT_EQ(c.peer.Read("\r\n"), "PONG :token-42\r\n");
    // CTCP requests get NOTICE answers with 0x01 framing; other words in a text get nothing.
    feed(":bob!b@h PRIVMSG Guest :\x01VERSION\x01\r\n");
    EXPECT_EQ(c.peer.Read("\r\n"), "NOTICE bob :\x01VERSION VelmoraGameIRC chat.velmora.net\x01\r\n");
    // The literal is split after \x01 because C is a hexadecimal digit and would otherwise become
    // part of the escape. VERSION needs no split, as V isn't one.
    feed(":bob!b@h PRIVMSG Guest :\x01" "CLIENTINFO\x01\r\n");
    EXPECT_EQ(c.peer.Read("\r\n"), "NOTICE bob :\x01" "CLIENTINFO * ACTION ME PASS IGNORE MSG\x01\r\n");
    feed(":bob!b@h PRIVMSG #chat :say VERSION and PING :x\r\n");
    feed(":bob!b@h NOTICE Guest :type /notice ABC nospoof\r\n");
    // Neither line may draw an answer: request words inside ordinary text aren't requests, and a
    // nospoof notice from a user doesn't count as the server's.
    EXPECT_EQ(c.peer.Read("", 200), "");
    // The server's nospoof notice is answered with its plain word only.
    feed(":irc.test.local NOTICE Guest :please type /notice 1A2B3C nospoof now\r\n");
    EXPECT_EQ(c.peer.Read("\r\n"), "NOTICE 1A2B3C nospoof\r\n");
    feed(":irc.test.local NOTICE Guest :type /notice QUIT\x01:x nospoof\r\n");
    EXPECT_EQ(c.peer.Read("", 200), "");
    // Nick in use, the end of the message of the day joins with the key, 512 sends PASS.
    feed(":irc.test.local 433 * Guest :Nickname already in use\r\n");
    EXPECT_EQ(c.peer.Read("\r\n"), "NICK Guest_1\r\n");
    feed(":irc.test.local 376 Guest_1 :End of MOTD command\r\n");
    EXPECT_EQ(c.peer.Read("\r\n"), "JOIN #chat key\r\n");
    feed(":irc.test.local 512 Guest_1 :Authorisation required\r\n");
    EXPECT_EQ(c.peer.Read("\r\n"), "PASS pw\r\n");
    // 422 (no message of the day) joins too.
    feed(":irc.test.local 422 Guest_1 :MOTD file is missing\r\n");
    EXPECT_EQ(c.peer.Read("\r\n"), "JOIN #chat key\r\n");
    EXPECT_EQ(client.IsRegistrationPending(), 0);
}

TEST(IRCClientOutgoing, JoinPartAndSwitchWhileConnected)
{
    ConnectedClient c;
    CQPL_IRCClient& client = c.client;
    client.JoinChannel(u"#a", nullptr, 0);
    EXPECT_EQ(c.peer.Read("\r\n"), "JOIN #a\r\n");
    client.JoinChannel(u"#b secret", nullptr, 0);
    EXPECT_EQ(c.peer.Read("\r\n"), "JOIN #b secret\r\n");
    client.PartChannel(u"#a", u"see you");
    EXPECT_EQ(c.peer.Read("\r\n"), "PART #a :see you\r\n");
    client.JoinChannel(u"#chat", nullptr, 1);
    // Takes the JOIN of #chat off the stream, so the next comparison starts with the PART.
    c.peer.Read("\r\n");
    SwitchIRCChannel(&client, u"#next", nullptr);
    EXPECT_EQ(c.peer.Read("JOIN #next\r\n"), "PART #chat\r\nJOIN #next\r\n");
    EXPECT_EQ(U8(client.GetChannel()), "#next");

    // The peer goes away: the step notices, sends are dropped, CheckConnection connects again.
    c.peer.CloseConnection();
    // The close reaches the client at some later moment, so one ProcessIncoming call could run too
    // early; the step is repeated until the client sees it.
    ASSERT_TRUE(irctest::WaitUntil([&] {
        client.ProcessIncoming();
        return client.IsConnected() == 0;
    }));
    EXPECT_EQ(client.SendUserText(u"lost", nullptr, 1), 1);   // built, but nothing to send on
    client.CheckConnection();
    ASSERT_TRUE(c.peer.Accept());
    // The stream starts directly with the registration, which shows that "lost" was dropped and
    // not kept for the new connection.
    EXPECT_EQ(c.peer.Read("NICK Guest\r\n"), "USER Guest velmora 127.0.0.1 :Guest\r\nNICK Guest\r\n");
    EXPECT_EQ(client.IsConnected(), 1);
    EXPECT_TRUE(client.GetChannelNames().empty());
}

TEST(IRCClientOutgoing, AFailedConnectLeavesTheClientStartedAndUnconnected)
{
    uint16_t closedPort;
    {
        LoopbackPeer gone;
        closedPort = gone.Port();
    }
    CQPL_IRCClient client;
    client.SetServerAndChannel(u"127.0.0.1", u"#chat");
    client.SetServerPort(closedPort);
    client.Start();
    // Started and connected are separate states: a failed connect leaves the client started, and
    // Disconnect is what ends that.
    EXPECT_EQ(client.IsStarted(), 1);
    EXPECT_EQ(client.IsConnected(), 0);
    EXPECT_EQ(client.SendUserText(u"/me waits", nullptr, 1), 1);
    client.Disconnect();
    EXPECT_EQ(client.IsStarted(), 0);
}
