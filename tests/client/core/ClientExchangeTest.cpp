// The client's exchange and session operations against the HTTPS test service: requests as
// the service checks them, re-login and resend, the last-response table, dumps, keep-alive,
// token refresh and log-off, the server list and the facilitator choice.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <algorithm>
#include <atomic>

#include "ClientTestSupport.h"
#include "HttpPosterSupport.h"
#include "client/multiplayer/ConnectionCallbacks.h"
#include "client/api/Norvask.h"
#include "client/core/CHttpPoster.h"
#include "client/core/LastResponseTable.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceEndpoints.h"
#include "engine/foundation/CThread.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"

using namespace clienttest;

namespace {

// The registry outlives a client, so a GUID stored by one test would be picked up by the next. A
// missing key means there is nothing to forget, and a missing value is no error either.
void ForgetConnectionGUID()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kClientRegistryKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, u"ConnectionGUID");
        RegCloseKey(key);
    }
}

// Reads the stored GUID directly, without asking the client, so a test can tell what was saved
// from what is only held in memory. A missing key or value gives an empty string.
std::u16string RegistryGUID()
{
    HKEY key = nullptr;
    std::u16string out;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kClientRegistryKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return out;
    char16_t buffer[300] = {};
    // One character less than the buffer holds is offered. The buffer starts zeroed, so the text
    // is terminated even if the stored value has no terminator of its own.
    DWORD size = sizeof buffer - 2;
    DWORD type = 0;
    if (RegQueryValueExW(key, u"ConnectionGUID", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS)
        out = buffer;
    RegCloseKey(key);
    return out;
}

// Returns a copy of one operation's last response. The tests use id 24 for the server list, 2 for
// token refresh and log-off, and 0 for initialisation.
ResponseDataRecord Slot(uint32_t id)
{
    ResponseDataRecord r;
    GetLastResponseTable().Copy(id, r);
    return r;
}

// Gives each test a service, a folder and a client that is not logged in; tests that need a
// session call LogIn. What outlives a client, namely the stored GUID and the last-response table,
// is emptied before the client is made.
class ClientExchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        httptest::WithoutProxies();
        ASSERT_TRUE(service.running()) << service.why();
        ForgetConnectionGUID();
        GetLastResponseTable().ClearAll();
        client = MakeClient(service, dir);
    }

    // Seeds the account and opens a session.
    void LogIn()
    {
        Json::Value players(Json::arrayValue);
        Json::Value p;
        p["PlayerName"] = "Harriet";
        p["DefaultPlayer"] = true;
        players.append(p);
        service.seedAccount("harriet", "s3cret", players);
        // The client keeps these credentials, and the automatic login after an invalid session
        // depends on them.
        client->SetLogin(u"harriet", u"s3cret");
        ASSERT_EQ(client->Login(), 0);
        ASSERT_FALSE(client->GetToken().empty());
    }

    bxtest::WebService service;
    bxtest::TempDir dir;
    std::unique_ptr<QPL_CLIENT> client;
};

TEST_F(ClientExchange, FirstKeepAliveHasNoIdAndStoresTheServiceGuid)
{
    Json::Value seed;
    // The service counts in seconds and the client in milliseconds: 60 becomes the interval of
    // 60000 expected below.
    seed["title_configuration"]["ConnectFrequency"] = 60;
    service.control("seed", seed);
    client->StartKeepAlive();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The interval turns non-zero once the thread's first reply has been taken. The wait ends
    // after 10 seconds, so a keep-alive that never succeeds ends in failed checks and not in a
    // hang.
    while (client->GetKeepAliveInterval() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A second keep-alive, sent from the test itself, which can now carry the GUID received by the
    // first.
    EXPECT_EQ(client->ConnectionKeepAlive(), 0);
    const std::u16string guid = client->GetConnectionGUID();
    ASSERT_FALSE(guid.empty());
    EXPECT_EQ(RegistryGUID(), guid);
    EXPECT_EQ(client->GetKeepAliveInterval(), 60000u);

    const std::vector<std::string> bodies = Bodies(service, "ConnectionKeepAlive");
    // At least two, because the thread may send again on its own; hence only the first and the
    // last body are looked at.
    ASSERT_GE(bodies.size(), 2u);
    // The thread's first keep-alive went out before any GUID was known.
    const std::vector<std::string> first = ElementNames(bodies.front());
    EXPECT_EQ(first, (std::vector<std::string>{"TidewellReactorVersion", "Demo", "TitleID", "Version", "InstalledVersion",
                                               "PlayerID"}));
    EXPECT_EQ(ElementText(bodies.back(), "ID"), Narrow(guid));
    EXPECT_EQ(ElementText(bodies.back(), "Demo"), "false");
    EXPECT_EQ(ElementText(bodies.back(), "TitleID"), "77");

    // A new client reads the stored GUID and sends it from the first keep-alive on.
    client.reset();
    client = MakeClient(service, dir);
    client->StartKeepAlive();
    // Checked at once, without waiting for a reply, so StartKeepAlive must have loaded the stored
    // GUID before it returns.
    EXPECT_EQ(client->GetConnectionGUID(), guid);
}

TEST_F(ClientExchange, WithoutTrustInTheServiceNothingIsStored)
{
    CHttpPoster::SetCaFile("");   // the system's authorities only: the test CA is unknown
    // An unknown authority is reported as 78, for the keep-alive as for the refresh below.
    EXPECT_EQ(client->ConnectionKeepAlive(), 78);
    EXPECT_TRUE(client->GetConnectionGUID().empty());
    client->SetLogin(u"harriet", u"s3cret");
    EXPECT_EQ(client->RefreshLogonToken(), 78);
    EXPECT_TRUE(client->GetToken().empty());
    // The failed refresh is filed in its slot with the same code the caller got.
    EXPECT_EQ(Slot(2).ClientError, 78);
    // The CA file is a process-wide setting, so it is put back for whatever runs next.
    CHttpPoster::SetCaFile(service.caFile().string());
    // The TLS handshake fails before any request is written, so neither the password nor the
    // client's data reached the service.
    EXPECT_TRUE(Bodies(service).empty());
}

TEST_F(ClientExchange, AnOverlongStoredGuidIsIgnored)
{
    HKEY key = nullptr;
    // Created and not just opened, because the key may not exist yet.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kClientRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string longGuid(300, u'A');
    // The size is in bytes and includes the terminator: (300 + 1) * 2 = 602.
    RegSetValueExW(key, u"ConnectionGUID", 0, REG_SZ, reinterpret_cast<const BYTE*>(longGuid.c_str()),
                   static_cast<DWORD>((longGuid.size() + 1) * 2));
    RegCloseKey(key);
    client->AppData().ServiceURL.clear();   // no keep-alive reaches a service
    client->StartKeepAlive();
    EXPECT_TRUE(client->GetConnectionGUID().empty());
    // Removed here so that the overlong value does not stay in the registry after the test.
    ForgetConnectionGUID();
}

TEST_F(ClientExchange, KeepAliveFailuresLeaveGuidAndInterval)
{
    // This GUID and the interval of 45000 from the good keep-alive below are the baseline that
    // each failure has to leave as it is.
    client->SetConnectionGUID(u"GUID-1");
    Json::Value seed;
    seed["title_configuration"]["ConnectFrequency"] = 45;
    service.control("seed", seed);
    ASSERT_EQ(client->ConnectionKeepAlive(), 0);
    ASSERT_EQ(client->GetKeepAliveInterval(), 45000u);

    struct Case {
        const char* kind;
        Json::Value options;
    };
    Json::Value status500;
    status500["status"] = 500;
    Json::Value garbage;
    // The ID differs from GUID-1, so taking anything from this reply would show in the checks.
    garbage["body"] = "<QPLConnectionKeepAliveResponse><ResponseCode>0x</ResponseCode><ID>EVIL</ID>";
    const Case faults[] = {{"status", status500}, {"non_xml", Json::objectValue}, {"empty_200", Json::objectValue}};
    for (const Case& c : faults) {
        service.fault("ConnectionKeepAlive", c.kind, c.options);
        // The exact code differs with the kind of fault; what matters here is that each one is
        // reported and changes nothing.
        EXPECT_NE(client->ConnectionKeepAlive(), 0) << c.kind;
        EXPECT_EQ(client->GetConnectionGUID(), u"GUID-1") << c.kind;
        EXPECT_EQ(client->GetKeepAliveInterval(), 45000u) << c.kind;
    }
    // A reply slower than the transport's time-out.
    CHttpPoster::SetTimeoutMs(1000);
    Json::Value slow;
    // Three seconds against a time-out of one, which ends the exchange with 90.
    slow["seconds"] = 3;
    service.fault("ConnectionKeepAlive", "delay_headers", slow);
    EXPECT_EQ(client->ConnectionKeepAlive(), 90);
    // The time-out is shared by the whole process; the full value is restored before the next
    // exchange.
    CHttpPoster::SetTimeoutMs(30000);
    EXPECT_EQ(client->GetConnectionGUID(), u"GUID-1");
    EXPECT_EQ(client->GetKeepAliveInterval(), 45000u);
    // A code with junk is no code: nothing of the reply is taken.
    service.script("ConnectionKeepAlive", garbage);
    EXPECT_EQ(client->ConnectionKeepAlive(), 15);
    EXPECT_EQ(client->GetConnectionGUID(), u"GUID-1");
    // Without ConnectFrequency the interval stays; an empty ID keeps the GUID.
    Json::Value omit;
    // This reply is a success, unlike the ones before: it shows that missing and empty fields are
    // passed over one by one.
    omit["omit"].append("ConnectFrequency");
    omit["set"]["ID"] = "";
    service.script("ConnectionKeepAlive", omit);
    EXPECT_EQ(client->ConnectionKeepAlive(), 0);
    EXPECT_EQ(client->GetConnectionGUID(), u"GUID-1");
    EXPECT_EQ(client->GetKeepAliveInterval(), 45000u);
    // Negative and huge frequencies are clamped.
    Json::Value negative;
    // An absent frequency keeps the old interval, but a negative one does not: it sets 300
    // seconds, so the interval changes from 45000 to 300000.
    negative["set"]["ConnectFrequency"] = "-5";
    service.script("ConnectionKeepAlive", negative);
    client->ConnectionKeepAlive();
    EXPECT_EQ(client->GetKeepAliveInterval(), 300000u);
    Json::Value huge;
    huge["set"]["ConnectFrequency"] = "99999999999";
    service.script("ConnectionKeepAlive", huge);
    client->ConnectionKeepAlive();
    // The interval is a 32-bit count of milliseconds. 4294967 seconds is the largest whole number
    // that fits, as 4294967000 is below 4294967295 and one second more would overflow.
    EXPECT_EQ(client->GetKeepAliveInterval(), 4294967u * 1000u);
    // Keep-alives are never filed.
    EXPECT_EQ(client->GetLastOperationID(), 0u);
}

TEST_F(ClientExchange, InvalidSessionLogsInOnceAndResends)
{
    LogIn();
    // A token the service never issued, so the next request is answered with an invalid session.
    client->SetToken(u"0123456789abcdef0123456789abcdef");
    // Passing true empties the log, so the operations listed afterwards are only those that
    // follow.
    service.requestLog(true);
    std::vector<std::u16string> addresses;
    std::vector<uint32_t> ports;
    EXPECT_EQ(client->GetServerList(addresses, ports, 6000), 0);
    // The caller sees one successful call, although the service saw three: the refused request,
    // the login and the same request again.
    EXPECT_EQ(Operations(service), (std::vector<std::string>{"GetServerList", "Login", "GetServerList"}));
    // The slot holds the outcome of the resend, not the refusal that came first.
    const ResponseDataRecord slot = Slot(24);
    EXPECT_EQ(slot.ClientError, 0);
    EXPECT_EQ(slot.ResponseCode, 0);
    EXPECT_EQ(slot.OperationName, u"QPLGetServerListResponse");
    // The login in between does not stay behind as the last operation; the request the caller made
    // does.
    EXPECT_EQ(client->GetLastOperationID(), 24u);
}

TEST_F(ClientExchange, InvalidSessionWithoutPasswordTriggersNothing)
{
    // Without a password the client cannot log in again, so the invalid session has to be reported
    // and not repaired.
    client->SetLogin(u"harriet", u"");
    client->SetToken(u"stale");
    std::vector<std::u16string> addresses;
    std::vector<uint32_t> ports;
    std::u16string request, reply;
    // The request is built by hand to see what sendRequest itself returns, without the mapping
    // that GetServerList adds.
    RequestDocument doc(u"GetServerList");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    client->AddSessionFields(doc, {QPL_CLIENT::SessionField::Demo, QPL_CLIENT::SessionField::InstalledVersion,
                                   QPL_CLIENT::SessionField::ID, QPL_CLIENT::SessionField::Token,
                                   QPL_CLIENT::SessionField::TitleID},
                             client->GetToken());
    ASSERT_TRUE(doc.Serialize(request));
    // The result is 0 because a readable reply arrived. The refusal is found only in the slot, as
    // code 5004 and client error 14, so a caller has to look there or read the reply.
    EXPECT_EQ(client->sendRequest(request, reply, doc.ResponseName(), 24, u""), 0);
    EXPECT_EQ(Operations(service), (std::vector<std::string>{"GetServerList"}));
    EXPECT_EQ(Slot(24).ClientError, 14);
    EXPECT_EQ(Slot(24).ResponseCode, 5004);
    // The builder maps the code itself.
    EXPECT_EQ(client->GetServerList(addresses, ports, 6000), 14);
}

TEST_F(ClientExchange, ExpiredTokenIsRefreshedOnceAndResent)
{
    LogIn();
    const std::u16string before = client->GetToken();
    // The session is made to expire on the service while the client still holds its token.
    Json::Value expire;
    expire["login"] = "harriet";
    service.control("expire", expire);
    service.requestLog(true);
    std::vector<std::u16string> addresses;
    std::vector<uint32_t> ports;
    EXPECT_EQ(client->GetServerList(addresses, ports, 6000), 0);
    // An expired token leads to a refresh and not to a full login, and then to one resend.
    EXPECT_EQ(Operations(service), (std::vector<std::string>{"GetServerList", "RefreshLogonToken", "GetServerList"}));
    EXPECT_NE(client->GetToken(), before);
    // The refresh itself is never retried, and a refused refresh keeps the token.
    const std::u16string now = client->GetToken();
    Json::Value refused;
    // A refusal scripted for the refresh itself; the caller gets 40 for it.
    refused["code"] = 5003;
    service.script("RefreshLogonToken", refused);
    service.requestLog(true);
    EXPECT_EQ(client->RefreshLogonToken(), 40);
    // One entry only: a refused refresh starts neither another refresh nor a login.
    EXPECT_EQ(Operations(service), (std::vector<std::string>{"RefreshLogonToken"}));
    EXPECT_EQ(client->GetToken(), now);
}

TEST_F(ClientExchange, BookkeepingOfRepliesAndFailures)
{
    LogIn();
    // A reply without WebServer keeps the slot's earlier server name.
    std::vector<std::u16string> addresses;
    std::vector<uint32_t> ports;
    Json::Value named;
    // The first reply names the server, the second does not. The name from the first must still be
    // there after the second, although the rest of the slot is renewed.
    named["body"] = "<QPLGetServerListResponse><ResponseCode>0</ResponseCode><WebServer>web-7</WebServer>"
                    "</QPLGetServerListResponse>";
    service.script("GetServerList", named);
    client->GetServerList(addresses, ports, 6000);
    EXPECT_EQ(Slot(24).WebServer, u"web-7");
    Json::Value omitted;
    omitted["body"] = "<QPLGetServerListResponse><ResponseCode>0</ResponseCode></QPLGetServerListResponse>";
    service.script("GetServerList", omitted);
    client->GetServerList(addresses, ports, 6000);
    EXPECT_EQ(Slot(24).WebServer, u"web-7");
    // Without ResponseMessage or a localized text the message is the reply.
    EXPECT_EQ(Slot(24).Message, Slot(24).Reply);

    // Not XML: code -1, recorded.
    service.fault("GetServerList", "non_xml");
    EXPECT_EQ(client->GetServerList(addresses, ports, 6000), 15);
    // The caller gets 15, while the slot records -1 for both codes because no code could be read.
    EXPECT_EQ(Slot(24).ResponseCode, -1);
    EXPECT_EQ(Slot(24).ClientError, -1);

    // Empty: 11, recorded with its own message (so the last response is not the one before).
    service.fault("GetServerList", "empty_200");
    EXPECT_EQ(client->GetServerList(addresses, ports, 6000), 11);
    // Here the slot's client error equals the value returned, unlike the reply that was not XML.
    EXPECT_EQ(Slot(24).ClientError, 11);
    EXPECT_EQ(Slot(24).ResponseCode, -1);
    EXPECT_EQ(Slot(24).Message, u"The server's reply was empty.");
    EXPECT_EQ(Slot(24).Reply, Slot(24).Message);

    // An id of 69 changes neither the table nor the last id.
    client->ConnectionKeepAlive();
    // Still the server list, although a keep-alive was sent after it.
    EXPECT_EQ(client->GetLastOperationID(), 24u);

    // Cannot connect: nothing sent.
    service.requestLog(true);
    client->SetCannotConnect(true);
    // The flag is checked before anything is sent, so the call ends with 76 and the service's log
    // stays empty.
    EXPECT_EQ(client->GetServerList(addresses, ports, 6000), 76);
    EXPECT_TRUE(Operations(service).empty());
    client->SetCannotConnect(false);

    // An unresolvable host: 86 with the transport's text as the message.
    client->AppData().ServiceURL = u"https://no-such-host.invalid/production/2011-11-09/service.ashx";
    // The .invalid domain is reserved and does not resolve, so this failure needs no special
    // network.
    EXPECT_EQ(client->GetServerList(addresses, ports, 6000), 86);
    EXPECT_EQ(Slot(24).ClientError, 86);
    EXPECT_FALSE(Slot(24).Message.empty());
    EXPECT_EQ(Slot(24).Message, Slot(24).Reply);
    // The working address is put back, because the client still sends a Disconnect when it is
    // destroyed.
    client->AppData().ServiceURL = Wide(service.serviceUrl());
}

TEST_F(ClientExchange, AKnownCodeTakesTheMessageFileText)
{
    // The text stored for English is deliberately not English, so finding it in the slot proves
    // that it came from this file and not from the service's reply.
    dir.write("Messages/Norvask.xml",
              "<Messages><ResponseMessages Language=\"English\"><Response><Code>5004</Code>"
              "<Message>Bitte neu anmelden.</Message></Response></ResponseMessages></Messages>");
    client->AppData().RegistryKey = u"Software\\BxTest\\ExchangeApp";
    client->AppData().MessageFolder = Wide((dir.path() / "Messages").string());
    // Has to follow the two lines above, which say where the messages are to be found.
    client->LoadLocalizedMessages();
    std::vector<std::u16string> addresses;
    std::vector<uint32_t> ports;
    EXPECT_EQ(client->GetServerList(addresses, ports, 6000), 14);   // no session
    EXPECT_EQ(Slot(24).Message, u"Bitte neu anmelden.");
    EXPECT_EQ(Slot(24).ResponseCode, 5004);
}

TEST_F(ClientExchange, ServerListSkipsLoopbackAndDefaultsThePort)
{
    LogIn();
    Json::Value seed;
    Json::Value a, b, c;
    // Three servers, one for each rule: a loopback address that is dropped, one without a port,
    // and one that is complete and passes unchanged.
    a["Address"] = "127.0.0.1";
    a["Port"] = 7000;
    b["Address"] = "10.1.2.3";
    c["Address"] = "nat.example";
    c["Port"] = 6111;
    seed["servers"].append(a);
    seed["servers"].append(b);
    seed["servers"].append(c);
    service.control("seed", seed);
    std::vector<std::u16string> addresses;
    std::vector<uint32_t> ports;
    ASSERT_EQ(client->GetServerList(addresses, ports, 6001), 0);
    EXPECT_EQ(addresses, (std::vector<std::u16string>{u"10.1.2.3", u"nat.example"}));
    // Both lists skip the dropped server, so an address and its port still share an index.
    EXPECT_EQ(ports, (std::vector<uint32_t>{6001, 6111}));
}

TEST_F(ClientExchange, SelectingAFacilitator)
{
    // The fake network is shared by the tests, so it is replaced with a fresh one to clear counts
    // and settings left by others.
    FakeConnectivity& net = Connectivity();
    net = FakeConnectivity();
    std::u16string address;
    uint32_t port = 0;

    // No server listed: the default host from the settings; none qualifying: reported.
    net.count = 5;
    // The last argument is the smallest count that qualifies: 5 is enough for 3, so the default
    // host is chosen.
    EXPECT_EQ(client->SelectNATFacilitator(address, &port, 3), 1);
    EXPECT_EQ(address, GetServiceSettings().natFacilitatorHost);
    EXPECT_EQ(port, 6000u);
    // One is below the required 3: the result is 0, the address is emptied and the missing
    // facilitator is reported once.
    net.count = 1;
    EXPECT_EQ(client->SelectNATFacilitator(address, &port, 3), 0);
    EXPECT_TRUE(address.empty());
    EXPECT_EQ(net.noFacilitatorReports, 1);

    // From the list.
    LogIn();
    Json::Value seed;
    Json::Value s;
    s["Address"] = "10.9.9.9";
    s["Port"] = 6200;
    seed["servers"].append(s);
    service.control("seed", seed);
    net.count = 4;
    EXPECT_EQ(client->SelectNATFacilitator(address, &port, 3), 1);
    // With a session the service's list is available, and its server is taken in place of the
    // default host.
    EXPECT_EQ(address, u"10.9.9.9");
    EXPECT_EQ(port, 6200u);

    // Test-service mode: only the application's facilitator; the application's callback (set
    // through the export) replaces the report.
    static int callbacks = 0;
    // The callback is a plain function pointer, so the lambda cannot capture; it can reach the
    // counter only because that is static.
    QPLSetOnFacilitatorUnavailableCallback([] { ++callbacks; });
    client->AppData().TestServer = 1;
    client->AppData().NATServer = u"test-nat.example";
    client->AppData().NATServerPort = 6300;
    EXPECT_EQ(client->SelectNATFacilitator(address, &port, 3), 1);
    EXPECT_EQ(address, u"test-nat.example");
    // The fake notes what it was asked about, which shows that the application's host was tried
    // together with its own port.
    EXPECT_EQ(net.asked.back(), "test-nat.example:6300");
    client->AppData().NATServer.clear();
    // The listed server would still qualify, but this mode does not fall back to it: without an
    // application facilitator the choice fails.
    EXPECT_EQ(client->SelectNATFacilitator(address, &port, 3), 0);
    EXPECT_EQ(callbacks, 1);
    // Still the one report from before, because the callback was called in its place.
    EXPECT_EQ(net.noFacilitatorReports, 1);
    // Callbacks are kept outside the client, so this one is removed before later tests can trigger
    // it.
    ClearConnectionCallbacks();

    // Setting and connecting.
    EXPECT_EQ(client->ConnectToNATFacilitator(0), 0);
    client->SetNATFacilitator(u"10.9.9.9", 0);
    // A port of 0 stands for the default, 6000.
    EXPECT_EQ(net.facilitator, "10.9.9.9:6000");
    net.clientThreadResult = true;
    // While the engine is not running, the connection is made by starting a client thread; once it
    // runs, the engine makes it, as the next call shows.
    EXPECT_EQ(client->ConnectToNATFacilitator(1), 1);
    EXPECT_EQ(net.clientThreadStarts, 1);
    net.engineRunning = net.engineConnectResult = true;
    EXPECT_EQ(client->ConnectToNATFacilitator(1), 1);
    EXPECT_EQ(net.engineConnects, 1);
}

TEST_F(ClientExchange, LogErrorChildrenAndFallbacks)
{
    ExceptionDataRecord record;
    record.ExceptionMessage = u"Access violation";
    record.OS = u"Linux";
    record.UserMessage = u"It <crashed> & burned";
    // The record has no address of its own, so the account's is sent.
    client->SetAccountEmail(u"harriet@example.org");
    EXPECT_EQ(client->LogError(31, u"https://files.example/31", record), 0);
    std::vector<std::string> bodies = Bodies(service, "LogError");
    ASSERT_EQ(bodies.size(), 1u);
    // The record sets neither build number nor version, so both are filled in from the client.
    EXPECT_EQ(ElementText(bodies[0], "BuildNumber"), "4321");
    EXPECT_EQ(ElementText(bodies[0], "UserEmail"), "harriet@example.org");
    EXPECT_EQ(ElementText(bodies[0], "Version"), "1.2.3");
    // Characters that mean something in XML must arrive as text and not as elements.
    EXPECT_EQ(ElementText(bodies[0], "UserMessage"), "It <crashed> & burned");
    bool present = true;
    // The flag tells an absent element from an empty one, which the returned text alone would not.
    // The empty Misc field is left out of the request altogether.
    ElementText(bodies[0], "Misc", &present);
    EXPECT_FALSE(present);

    // Values in the record now go before the client's: 9 replaces 4321 and 2.0 replaces 1.2.3.
    record.BuildNumber = 9;
    record.UserEmail = u"own@example.org";
    record.Version = u"2.0";
    // With no account address left, the one sent can only come from the record.
    client->SetAccountEmail(u"");
    EXPECT_EQ(client->LogError(32, u"", record), 0);
    bodies = Bodies(service, "LogError");
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(ElementText(bodies[1], "BuildNumber"), "9");
    EXPECT_EQ(ElementText(bodies[1], "UserEmail"), "own@example.org");
    EXPECT_EQ(ElementText(bodies[1], "Version"), "2.0");
    ElementText(bodies[1], "ErrorDumpURL", &present);
    // An empty dump address leaves the element out, as an empty Misc does.
    EXPECT_FALSE(present);
}

TEST_F(ClientExchange, RefreshChecksAndToken)
{
    // Each case starts from a client that could refresh and spoils it with one change; the changes
    // are plain function pointers, so they capture nothing.
    struct Case {
        void (*change)(ClientAppData&, QPL_CLIENT&);
        int expected;
    };
    // Faulty application data gives 7 and missing credentials give 24. A title id of 0 is refused
    // on its own, but with an alternate id of 5 it passes, and the fourth case gets as far as the
    // empty login name.
    const Case cases[] = {
        {[](ClientAppData& a, QPL_CLIENT&) { a.ClientName.clear(); }, 7},
        {[](ClientAppData& a, QPL_CLIENT&) { a.TitleID = 0xFFFFFFFFu; }, 7},
        {[](ClientAppData& a, QPL_CLIENT&) { a.TitleID = 0; }, 7},
        {[](ClientAppData& a, QPL_CLIENT& c) { a.TitleID = 0; a.AlternateTitleID = 5; c.SetLogin(u"", u"x"); }, 24},
        {[](ClientAppData&, QPL_CLIENT& c) { c.SetLogin(u"harriet", u""); }, 24},
    };
    for (const Case& c : cases) {
        // A new client for each case, so that the changes do not add up.
        auto other = MakeClient(service, dir);
        other->SetLogin(u"harriet", u"s3cret");
        c.change(other->AppData(), *other);
        EXPECT_EQ(other->RefreshLogonToken(), c.expected);
        other->AppData().ServiceURL.clear();   // its Disconnect goes nowhere
    }
    // All five cases were stopped by the client's own checks, before a request was sent.
    EXPECT_TRUE(Bodies(service, "RefreshLogonToken").empty());

    LogIn();
    client->SetConnectionGUID(u"GUID-R");
    const std::u16string first = client->GetToken();
    EXPECT_EQ(client->RefreshLogonToken(), 0);
    EXPECT_NE(client->GetToken(), first);
    const std::vector<std::string> bodies = Bodies(service, "RefreshLogonToken");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(ElementNames(bodies[0]).size(), 11u);
    // The password is sent as CDATA, so its characters need no escaping.
    EXPECT_NE(bodies[0].find("<![CDATA[s3cret]]>"), std::string::npos);

    const std::u16string second = client->GetToken();
    Json::Value noToken;
    // A reply that succeeds but brings no token must not wipe the one in use.
    noToken["omit"].append("Token");
    service.script("RefreshLogonToken", noToken);
    EXPECT_EQ(client->RefreshLogonToken(), 0);
    EXPECT_EQ(client->GetToken(), second);
}

TEST_F(ClientExchange, LogoffResetsTheSessionOnlyOnSuccess)
{
    // No token: nothing sent, a running refresh thread keeps running.
    client->SetLogin(u"harriet", u"s3cret");
    CThread* refresher = new CThread(
        [](void* data) -> unsigned {
            // The thread function receives its own thread object, which it needs in order to see
            // the stop request. The loop has no other way to end.
            CThread* self = static_cast<CThread*>(data);
            while (!self->isStopEventSignaled(20)) {
            }
            return 0;
        },
        nullptr);
    // The test keeps no further hold on the thread: the slot takes it over, and HasThread tells
    // whether it is still there.
    client->SetThreadSlot(QPL_CLIENT::kTokenRefreshSlot, refresher);
    // Without a token there is no session to end, so this counts as success and touches nothing.
    EXPECT_EQ(client->LogoffPlayer(), 0);
    EXPECT_TRUE(Bodies(service, "LogoffPlayer").empty());
    EXPECT_TRUE(client->HasThread(QPL_CLIENT::kTokenRefreshSlot));

    LogIn();
    // A non-zero player id makes the reset to 0 visible below.
    client->SetPlayerID(5001);
    EXPECT_EQ(client->IsLoggedIn(), 1);
    // A dropped connection keeps the session.
    service.fault("LogoffPlayer", "close_before_reply");
    // (The service may have closed its side already: log-off reads no reply.)
    EXPECT_NE(client->LogoffPlayer(), 0);
    // The session and its refresh thread survive the failure, so the log-off can simply be tried
    // again.
    EXPECT_EQ(client->IsLoggedIn(), 1);
    EXPECT_TRUE(client->HasThread(QPL_CLIENT::kTokenRefreshSlot));

    // The fault applied to the first attempt only. This one succeeds and clears the token, the
    // player id and the refresh thread together.
    EXPECT_EQ(client->LogoffPlayer(), 0);
    EXPECT_EQ(client->IsLoggedIn(), 0);
    EXPECT_TRUE(client->GetToken().empty());
    EXPECT_EQ(client->GetPlayerID(), 0);
    EXPECT_FALSE(client->HasThread(QPL_CLIENT::kTokenRefreshSlot));
    // Filed under the request's name, where the server list is filed under its response's name,
    // since log-off reads no reply.
    EXPECT_EQ(Slot(2).OperationName, u"QPLLogoffPlayerRequest");
}

TEST(ClientSession, IsLoggedInTable)
{
    struct Case {
        const char16_t* login;
        const char16_t* password;
        const char16_t* token;
        int expected;
    };
    // Login name, password and token are all needed; each row after the first leaves out one of
    // them.
    const Case cases[] = {
        {u"h", u"p", u"t", 1}, {u"h", u"p", u"", 0}, {u"h", u"", u"t", 0}, {u"", u"p", u"t", 0},
    };
    for (const Case& c : cases) {
        QPL_CLIENT client;
        client.SetLogin(c.login, c.password);
        client.SetToken(c.token);
        EXPECT_EQ(client.IsLoggedIn(), c.expected);
    }
}

TEST(ClientSession, QueuedAndThreadSlots)
{
    QPL_CLIENT client;
    EXPECT_EQ(client.IsQueued(), 0);
    // A tournament or a queued quick start is enough on its own. Each is cleared before the other
    // is set, so the two are tested apart.
    client.SetCurrentTournamentID(12);
    EXPECT_EQ(client.IsQueued(), 1);
    client.SetCurrentTournamentID(0);
    client.SetQuickStartQueued(1);
    EXPECT_EQ(client.IsQueued(), 1);
    client.SetQuickStartQueued(0);
    EXPECT_EQ(client.IsQueued(), 0);

    // A new thread in a slot stops the old one.
    auto loop = [](void* data) -> unsigned {
        // The loops end only on a stop request, so the test can finish only if replaced and
        // remaining threads are both stopped.
        CThread* self = static_cast<CThread*>(data);
        while (!self->isStopEventSignaled(10)) {
        }
        return 0;
    };
    CThread* first = new CThread(loop, nullptr);
    client.SetThreadSlot(QPL_CLIENT::kPollerSlot, first);
    CThread* second = new CThread(loop, nullptr);
    client.SetThreadSlot(QPL_CLIENT::kPollerSlot, second);
    // The first thread is not touched again after it has been replaced, because the slot has
    // already dealt with it.
    EXPECT_EQ(client.ThreadInSlot(QPL_CLIENT::kPollerSlot), second);
    // Slot 0 of the table names the initialisation.
    EXPECT_EQ(Slot(0).OperationName, u"QPLInitializeClient");
    EXPECT_EQ(client.GetLastOperationID(), 0u);
}

TEST_F(ClientExchange, DumpsAreWrittenWithSecretsRedacted)
{
    LogIn();
    // Switched on after the login, so only the refresh is written: one request and one response,
    // the two files counted below.
    client->SetOutputDebugXML(true);
    EXPECT_EQ(client->RefreshLogonToken(), 0);
    std::vector<std::string> names;
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "Norvask")) {
        names.push_back(entry.path().filename().string());
        all += bxtest::readFile(entry.path());
    }
    ASSERT_EQ(names.size(), 2u);
    // A directory is listed in no fixed order. Sorted, the request comes before the response,
    // since "Req" is less than "Res".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names[0].rfind("QPLRefreshLogonTokenRequest_", 0), 0u) << names[0];
    EXPECT_EQ(names[1].rfind("QPLRefreshLogonTokenResponse_", 0), 0u) << names[1];
    EXPECT_EQ(all.find("s3cret"), std::string::npos);
    // The token now held is the new one, which the refresh reply carried.
    EXPECT_EQ(all.find(Narrow(client->GetToken())), std::string::npos);
    // The mask must be present too, which shows that the secrets were replaced and not that the
    // fields were missing.
    EXPECT_NE(all.find("********"), std::string::npos);

    // The generic request: the caller's text unchanged under id 72, filed nowhere.
    service.requestLog(true);
    // Written out in full because the body received has to equal it character for character.
    const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<QPLConnectionKeepAliveRequest "
                             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                             "xmlns:xsdi=\"http://www.w3.org/2001/XMLSchema\"><TidewellReactorVersion>1.10.33"
                             "</TidewellReactorVersion><Demo>false</Demo><TitleID>77</TitleID><PlayerID>0</PlayerID>"
                             "</QPLConnectionKeepAliveRequest>";
    std::u16string reply;
    // Kept for the comparison at the end: a generic request leaves the last operation as it was.
    const uint32_t last = client->GetLastOperationID();
    EXPECT_EQ(client->Generic(u"Mine", Wide(text), u"MineResponse", reply), 0);
    EXPECT_NE(reply.find(u"QPLConnectionKeepAliveResponse"), std::u16string::npos);
    EXPECT_EQ(Bodies(service), (std::vector<std::string>{text}));
    EXPECT_EQ(client->GetLastOperationID(), last);
}

TEST_F(ClientExchange, DestroyingEndsWithinABoundWhileTheServiceStalls)
{
    Json::Value stall;
    // Each stall lasts well beyond the 10 seconds allowed below, so waiting for either reply would
    // fail the test.
    stall["seconds"] = 25;
    stall["count"] = 5;
    service.fault("ConnectionKeepAlive", "delay_headers", stall);
    // Destroying the client sends a Disconnect, so that exchange is stalled as well as the
    // keep-alive already under way.
    service.fault("Disconnect", "delay_headers", stall);
    client->StartKeepAlive();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the keep-alive is in its exchange
    const auto start = std::chrono::steady_clock::now();
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    service.takeProblems();
}

} // namespace

