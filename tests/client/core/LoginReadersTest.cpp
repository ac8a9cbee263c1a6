// The Login reply reader, the connection mode and the tournament records on their own: intervals,
// characters and hostile replies; switches and registry values; the tournament table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "client/core/ReplyElement.h"
#include "client/core/LoginReply.h"
#include "client/core/QPL_CLIENT.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"
#include "support/TempDir.h"

namespace {

// This program's registry lives in a folder of its own.
struct PrivateRegistry {
    // The folder lives as long as the object, so it must stay a member: a local in the constructor
    // would take the folder away before the first test wrote a registry value.
    bxtest::TempDir home;
    // The member is built before this body runs, so its path is ready here. The last argument, 1,
    // makes setenv replace a value inherited from the user's environment, which would otherwise
    // win.
    PrivateRegistry() { setenv("XDG_CONFIG_HOME", home.str().c_str(), 1); }
};
// Built during static initialization, before the test runner starts a test, so the registry calls
// below already find the private folder.
PrivateRegistry g_registry;

std::u16string W(const std::string& s) { return ToUtf16(s.c_str()); }

// Puts the fragment directly under the root, after a ResponseCode of 0, so a case has to spell out
// just the elements it is about.
std::u16string Reply(const std::string& inner)
{
    return W("<?xml version=\"1.0\" encoding=\"utf-8\"?><QPLLoginResponse><ResponseCode>0</ResponseCode>" + inner +
             "</QPLLoginResponse>");
}

TEST(LoginReply, IntervalsFromTheTitleConfiguration)
{
    // The configuration gives seconds and the reader answers milliseconds: 60 becomes 60000.
    // Missing, empty and negative values give 0, and digits before other characters count, so
    // "12abc" gives 12000. Too large a number stops at 4294967 seconds, because 4294967000 still
    // fits in 32 bits while 4294968000 would wrap round to a tiny interval.
    const struct {
        const char* configuration;
        uint32_t refresh, keepAlive;
    } cases[] = {
        {"<RefreshLoginFrequency>60</RefreshLoginFrequency><ConnectFrequency>0</ConnectFrequency>", 60000, 0},
        {"<RefreshLoginFrequency></RefreshLoginFrequency><ConnectFrequency>30</ConnectFrequency>", 0, 30000},
        {"<ConnectFrequency>1</ConnectFrequency>", 0, 1000},
        {"<RefreshLoginFrequency>-5</RefreshLoginFrequency>", 0, 0},
        {"<RefreshLoginFrequency>99999999999</RefreshLoginFrequency>", 4294967000u, 0},
        {"<RefreshLoginFrequency>4294968</RefreshLoginFrequency>", 4294967000u, 0},
        {"<RefreshLoginFrequency>12abc</RefreshLoginFrequency>", 12000, 0},
    };
    for (const auto& c : cases) {
        // Names the failing row in the output, since the checks below are shared by the whole
        // table.
        SCOPED_TRACE(c.configuration);
        const LoginReply read =
            ReadLoginReply(Reply(std::string("<TitleConfiguration>") + c.configuration + "</TitleConfiguration>"), 77);
        EXPECT_EQ(read.refreshMs, c.refresh);
        EXPECT_EQ(read.keepAliveMs, c.keepAlive);
    }
}

TEST(LoginReply, NewsUrlMaximumAndTexts)
{
    LoginReply read = ReadLoginReply(Reply("<TitleConfiguration><ConnectFrequency>5</ConnectFrequency></TitleConfiguration>"
                                           "<Email></Email><UserName>&lt;b&gt;Zed</UserName>"),
                                     77);
    EXPECT_TRUE(read.hasConfiguration);
    // The flags tell an element that was not sent from one that was, so a caller can keep its
    // earlier value instead of taking an empty one.
    EXPECT_FALSE(read.hasNewsURL);
    EXPECT_FALSE(read.hasMaximumPlayers);
    EXPECT_TRUE(read.email.empty());
    // Entities are decoded once, so the name arrives as markup characters; whoever displays it
    // gets a literal "<b>".
    EXPECT_EQ(read.userName, u"<b>Zed");
    read = ReadLoginReply(Reply("<TitleConfiguration><NewsRssURL>https://n.example/rss</NewsRssURL>"
                                "<MaximumPlayersPerAccount>8</MaximumPlayersPerAccount></TitleConfiguration>"),
                          77);
    EXPECT_EQ(read.newsURL, u"https://n.example/rss");
    EXPECT_EQ(read.maximumPlayers, 8);
    // An empty configuration element changes nothing.
    read = ReadLoginReply(Reply("<TitleConfiguration/>"), 77);
    EXPECT_FALSE(read.hasConfiguration);
}

TEST(LoginReply, CharactersAndTheActivePlayer)
{
    // The active player is the last one marked as default: with players 1 and 3 both marked, 3
    // wins. When none is marked the first character is taken, so 1 and 2 both unmarked give 1.
    const struct {
        const char* players;
        size_t count;
        int32_t active;
    } cases[] = {
        {"<Player><PlayerID>1</PlayerID><Default>false</Default></Player>"
         "<Player><PlayerID>2</PlayerID><Default>true</Default></Player>", 2, 2},
        {"<Player><PlayerID>1</PlayerID><Default>false</Default></Player>"
         "<Player><PlayerID>2</PlayerID><Default>false</Default></Player>", 2, 1},
        {"<Player><PlayerID>1</PlayerID><Default>true</Default></Player>"
         "<Player><PlayerID>2</PlayerID><Default>false</Default></Player>"
         "<Player><PlayerID>3</PlayerID><Default>true</Default></Player>", 3, 3},
        // A familiarity list's players are not characters.
        {"<Players><Player><PlayerID>4</PlayerID><Default>false</Default><FamiliarityPlayerList><Player>"
         "<PlayerID>9</PlayerID></Player></FamiliarityPlayerList></Player></Players>", 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.players);
        const LoginReply read = ReadLoginReply(Reply(c.players), 77);
        // An assertion and not an expectation, because the last check indexes element 0 and must
        // not run on an empty list.
        ASSERT_EQ(read.characters.size(), c.count);
        EXPECT_EQ(read.activePlayerID, c.active);
        // The title comes from the second argument of the reader; the fragments hold no title of
        // their own.
        EXPECT_EQ(read.characters[0]->TitleID, 77);
    }
}

TEST(LoginReply, HostileReplies)
{
    std::string many;
    // 10000 well-formed players go in and 4096 come out: the reader stops at a fixed count, so the
    // size of a reply cannot drive the memory used.
    for (int i = 0; i < 10000; ++i)
        many += "<Player><PlayerID>" + std::to_string(i + 1) + "</PlayerID></Player>";
    LoginReply read = ReadLoginReply(Reply(many), 77);
    EXPECT_EQ(read.characters.size(), 4096u);
    // Empty text, plain text, crossed tags and a well-formed reply without ResponseCode end alike,
    // with hasCode false. The last one shows that a token alone does not make a reply valid.
    for (const char* text : {"", "not xml", "<a><b></a>", "<QPLLoginResponse><Token>x</Token></QPLLoginResponse>"}) {
        read = ReadLoginReply(W(text), 77);
        EXPECT_FALSE(read.header.hasCode) << text;
    }
}

TEST(ConnectionMode, SwitchesAreWholeArgumentsInAnyCase)
{
    // A switch counts when the whole argument matches, whatever its case. In the fourth row
    // "natonly" appears inside a path and with extra characters before or after it, so the
    // registry's 3 stands. With two switches present, /DirectConnectOnly gives 1 although /natonly
    // comes first.
    const struct {
        std::vector<std::u16string> arguments;
        int32_t registry, mode;
    } cases[] = {
        {{u"game", u"/PEERPROXYONLY"}, 2, 4},
        {{u"game", u"/natonly", u"/DirectConnectOnly"}, 0, 1},
        {{u"game", u"/ServerProxyOnly"}, 1, 3},
        {{u"game", u"C:/games/natonly/x", u"/natonlyx", u"x/natonly"}, 3, 3},
        {{}, 2, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionModeFromArguments(c.arguments, c.registry), c.mode);
}

// Writes raw bytes under a type of the caller's choice, so a case can store a value of the wrong
// type. A failed assertion leaves just this helper; the calling test goes on.
void SetRegistryMode(const BYTE* data, DWORD size, DWORD type)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kLibraryRegistryKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"ConnectionMode", 0, type, data, size);
    RegCloseKey(key);
}

TEST(ConnectionMode, RegistryValueThenTheCommandLineThenTheKeptValue)
{
    // The table holds pointers to these two, so they must live as long as it does. 9 is no known
    // mode and gives 0. The string "3" takes 4 bytes with its terminator, the same size as a
    // DWORD, so the type alone tells it apart.
    const DWORD three = 3, nine = 9;
    const struct {
        const BYTE* data;
        DWORD size, type;
        std::vector<std::u16string> arguments;
        int32_t mode;
    } cases[] = {
        {reinterpret_cast<const BYTE*>(&three), 4, REG_DWORD, {u"game"}, 3},
        {reinterpret_cast<const BYTE*>(&three), 4, REG_DWORD, {u"game", u"/PeerProxyOnly"}, 4},
        {reinterpret_cast<const BYTE*>(&nine), 4, REG_DWORD, {u"game"}, 0},
        {reinterpret_cast<const BYTE*>(u"3"), 4, REG_SZ, {u"game"}, 0},
    };
    for (const auto& c : cases) {
        SetRegistryMode(c.data, c.size, c.type);
        // A new client for each case, because a client keeps the mode it has once worked out.
        QPL_CLIENT client;
        client.SetCommandLineArguments(c.arguments);
        EXPECT_EQ(client.GetConnectionMode(), c.mode);
        // Both sources change after the first read, and the second answer must still be the first
        // one.
        SetRegistryMode(reinterpret_cast<const BYTE*>(&three), 4, REG_DWORD);
        client.SetCommandLineArguments({u"/natonly"});
        EXPECT_EQ(client.GetConnectionMode(), c.mode);   // read once
    }
}

TEST(TournamentRecord, ParsedByItsTable)
{
    QPL_CLIENT client;
    const struct {
        const char* element;
        std::function<void(const TournamentDataRecord&)> check;
    } cases[] = {
        {"<Tournament><TournamentName></TournamentName></Tournament>",
         [](const TournamentDataRecord& r) {
             EXPECT_EQ(r.TournamentID, 11);
             EXPECT_EQ(r.TitleID, 22);
             // An empty element leaves the name that was there before parsing.
             EXPECT_EQ(r.TournamentName, u"kept");
             EXPECT_EQ(r.MaxWaitTime, 60);
             EXPECT_EQ(r.GetMatchUpdateFrequency, 30);   // none named: the record's default, never 0
         }},
        {"<Tournament><TournamentID>5</TournamentID><GetMatchUpdateFrequency>7</GetMatchUpdateFrequency>"
         "<Server><Address>10.0.0.5</Address></Server><Server><Address>10.0.0.6</Address><Port>7</Port></Server>"
         "</Tournament>",
         [](const TournamentDataRecord& r) {
             EXPECT_EQ(r.TournamentID, 5);
             EXPECT_EQ(r.GetMatchUpdateFrequency, 7);
             // The first Server element is taken. It has no Port, so the port becomes 6000; the 7
             // of the second server is not borrowed.
             EXPECT_EQ(r.ServerAddress, u"10.0.0.5");
             EXPECT_EQ(r.ServerPort, 6000);
         }},
        {"<Tournament><Server><Address>127.0.0.1</Address><Port>99</Port></Server><TournamentID>0</TournamentID>"
         "<GetMatchUpdateFrequency>0</GetMatchUpdateFrequency></Tournament>",
         [](const TournamentDataRecord& r) {
             EXPECT_EQ(r.TournamentID, 0);   // a 0 read is not kept
             // The loopback address is not taken, and its port 99 goes with it, so the old address
             // and port stay together as a pair.
             EXPECT_EQ(r.ServerAddress, u"old.example");
             EXPECT_EQ(r.ServerPort, 1234);
             EXPECT_EQ(r.GetMatchUpdateFrequency, 30);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        pug::xml_parser parser;
        ASSERT_TRUE(parser.parse(c.element));
        const pug::xml_node element = parser.document_element();
        IXMLPropertyBucket bucket;
        reply::FillBucket(element, bucket);
        TournamentDataRecord record;
        // Values set beforehand make "left alone" distinguishable from "cleared" in the checks.
        record.TournamentName = u"kept";
        record.ServerAddress = u"old.example";
        record.ServerPort = 1234;
        // 11 and 22 are the tournament and title IDs the record gets when the element names none,
        // as in the first case.
        client.ParseTournamentRecord(bucket, record, 11, 22, element);
        c.check(record);
    }
}

} // namespace
