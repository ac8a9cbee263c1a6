// The library's front door against the HTTPS test service: initialisation and shut-down, the
// settings exports, the application data and version exports, and the login exports.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "../core/ClientTestSupport.h"
#include "../core/HttpPosterSupport.h"
#include "client/api/Norvask.h"
#include "client/core/InternetConnection.h"
#include "client/core/LastResponseTable.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/ServiceEndpoints.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"

using namespace clienttest;

// The connection test's stand-in.
static std::atomic<int32_t> g_connected{1};
// Answers from g_connected, so a test can take the connection away by storing 0, as the update
// check test does near its end. SetUp stores 1 again, which keeps that change from reaching the
// next FrontDoor test.
bool VerifyInternetConnected() { return g_connected.load() != 0; }

namespace {

// Filled by RecordLogin and emptied in SetUp. There is no lock around it: this relies on the login
// callback running on the thread that called the login export, which LoginExports checks through
// g_callbackThread.
std::vector<int32_t> g_callbacks;
std::thread::id g_callbackThread;
void RecordLogin(int32_t loggedIn)
{
    g_callbacks.push_back(loggedIn);
    g_callbackThread = std::this_thread::get_id();
}

// The shut-down aborts a keep-alive exchange in flight, which the service records as a broken
// connection; anything else it recorded is a fault.
void ExpectOnlyAbortedExchanges(const bxtest::WebService& service)
{
    // Taking the problems also removes them from the service. LoginExports uses this to discard
    // the violations it causes on purpose before TearDown gets here.
    const Json::Value problems = service.takeProblems();
    EXPECT_EQ(problems["violations"].size(), 0u) << problems.toStyledString();
    for (const Json::Value& error : problems["errors"]) {
        const std::string text = error.asString();
        // The same abort can surface under different names: a TLS stream that ends without a
        // proper close, a reset connection, or a write to a connection the other side has already
        // closed.
        EXPECT_TRUE(text.find("SSLEOFError") != std::string::npos || text.find("ConnectionReset") != std::string::npos ||
                    text.find("BrokenPipe") != std::string::npos)
            << text;
    }
}

// Gives each test its own service, temporary folder and filled application data record. The
// client, the service settings and the registry are shared by the whole process, so SetUp resets
// the last two and TearDown shuts the client down. A test may therefore end with a live client,
// but must shut it down itself before it initialises a second time.
class FrontDoor : public ::testing::Test {
protected:
    void SetUp() override
    {
        httptest::WithoutProxies();
        ASSERT_TRUE(service.running()) << service.why();
        // What an earlier test left in the registry, such as a remembered login, would otherwise
        // carry over. The result is not looked at, because the key need not exist yet.
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Velmora");
        settings = DefaultServiceSettings();
        settings.host = "127.0.0.1";
        settings.port = service.port();
        settings.caFile = service.caFile().string();
        settings.credentialDomain = u"PLATFORM.EXAMPLE.ORG";
        // Must come before the test initialises the client, since initialisation may already talk
        // to the service. It also undoes the closed port that AServiceThatIsDownKeepsTheClient
        // sets.
        SetServiceSettings(settings);
        g_connected = 1;
        g_callbacks.clear();
        // Whatever is not assigned below stays zero or null, among it TestServer, Demo and
        // NATServer. The tests count on that, for example when they expect the ordinary service
        // URL.
        std::memset(&data, 0, sizeof(data));
        data.Size = sizeof(data);
        data.ApplicationName = "Ballotrix";
        data.ClientName = "Ballotrix";
        data.Version = "1.2.3";
        // The slash at the end is deliberate: the initialisation test expects the client to hold
        // the same path without it.
        dataFolder = dir.str() + "/data/";
        data.DataFolder = dataFolder.c_str();
        data.TitleID = 77;
        data.GameServerMode = 1;
        data.AutoCreateDefaultPlayer = 1;
        data.CheckGameVersions = 1;
        data.AllowAIPlayers = 1;
        data.GetApplicationInfoAtStart = 1;
        data.BuildNumber = 4321;
    }
    void TearDown() override
    {
        // The shut-down has to come before the problems are collected, because the aborted
        // exchange belongs to it. A client left behind would also make the next test's
        // initialisation return 0.
        QPLUninitializeClient();
        QPLSetLastError(0);
        ExpectOnlyAbortedExchanges(service);
    }
    // Returns a copy of the table's entry, so a later library call cannot change a record that is
    // already being compared.
    static ResponseDataRecord Slot(uint32_t id)
    {
        ResponseDataRecord out;
        GetLastResponseTable().Copy(id, out);
        return out;
    }
    static ResponseDataRecord Slot0() { return Slot(0); }

    bxtest::WebService service;
    bxtest::TempDir dir;
    ServiceSettings settings;
    // Owns the characters data.DataFolder points to. It is a member and not a local of SetUp so
    // that the pointer is still valid when the test body initialises the client.
    std::string dataFolder;
    _QPL_AppDataExA data;
};

TEST_F(FrontDoor, RefusalsLeaveNoClient)
{
    EXPECT_EQ(QPLInitializeClientExA("BXTEST0001", "", &data), 0);
    EXPECT_EQ(GetQPLClient(), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Slot0().OperationName, u"QPLInitializeClient");
    EXPECT_EQ(Slot0().ClientError, 24);
    EXPECT_EQ(QPLInitializeClientExW(u"BXTEST0001", u"secret", nullptr), 0);
    // A missing application data record gives client error 7. The reason is read from slot 0,
    // since no client exists that could be asked.
    EXPECT_EQ(Slot0().ClientError, 7);
    EXPECT_EQ(QPLInitializeClientBasicExA(nullptr, "secret", nullptr), 0);
    EXPECT_EQ(GetQPLClient(), nullptr);
    // The service has seen no operation at all, so the refusals are decided before anything is
    // sent.
    EXPECT_TRUE(Operations(service).empty());
}

TEST_F(FrontDoor, ExportsWithoutAClientAnswerZero)
{
    _QPL_AppDataA plain;
    // The garbage fill makes it visible that the plain export clears the record even when it
    // answers 0. A caller that ignores the result then finds null pointers and zeros, not
    // leftovers.
    std::memset(&plain, 0x5A, sizeof(plain));
    EXPECT_EQ(QPLGetAppDataA(&plain), 0);
    EXPECT_EQ(plain.ApplicationName, nullptr);
    EXPECT_EQ(plain.TitleID, 0u);
    _QPL_AppDataExW ex = {};
    ex.Size = sizeof(ex);
    EXPECT_EQ(QPLGetAppDataExW(&ex), 0);
    _QPL_GameOptionsExA options = {sizeof(options), 1, 1, 1};
    EXPECT_EQ(QPLInitializeGameOptionsExA(&options), 0);
    _QPL_AppVersionExW version = {};
    EXPECT_EQ(QPLGetLatestAppVersionExW(&version, 1, 1), 0);
    EXPECT_EQ(QPLGetInstalledAppVersionExW(&version), 0);
    EXPECT_EQ(QPLSetInstalledAppVersionExW(&version), 0);
    EXPECT_EQ(QPLIsAppUpdateRequired(0), 0);
    EXPECT_EQ(QPLRequestVersionInfoRefresh(), 0);
    // The 5 is there to be overwritten: a login without a client fails, yet leaves the last error
    // at 0. The return value is the only sign of failure here.
    QPLSetLastError(5);
    EXPECT_EQ(QPLClientLoginA("harriet", "s3cret"), 0);
    EXPECT_EQ(QPLGetLastError(), 0);
    char* nick = nullptr;
    EXPECT_EQ(QPLGetUserNickA(&nick, nullptr), 0);
    EXPECT_EQ(QPLClientLogout(), 0);
    EXPECT_EQ(QPLIsLoggedIn(), 0);
    EXPECT_EQ(QPLCheckUserNameA("walt"), 0);
    EXPECT_EQ(QPLClientAutoLogin(1), 0);
    EXPECT_EQ(QPLShowOverlayLoginDialog(nullptr, nullptr, 0), 0);
    EXPECT_EQ(QPLGetUpdateDialogResult(&version), 0);
    QPLUninitializeClient();   // without a client: nothing to do, no harm
}

TEST_F(FrontDoor, InitialisesOnceStartsWithTheServiceAndAgainAfterShutDown)
{
    Json::Value auth;
    // The login the service expects carries the domain, while the test passes the bare BXTEST0001.
    // The application information request is accepted only if the library has put credentialDomain
    // and a backslash in front.
    auth["user"] = "PLATFORM.EXAMPLE.ORG\\BXTEST0001";
    auth["password"] = "app-secret";
    auth["scopes"].append("service");
    service.control("auth", auth);

    ASSERT_EQ(QPLInitializeClientExA("BXTEST0001", "app-secret", &data), 1);
    QPL_CLIENT* client = GetQPLClient();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetServiceCredentials().LoginID, u"PLATFORM.EXAMPLE.ORG\\BXTEST0001");
    // The query part uses the login as it was given, without the domain that was added for the
    // credentials.
    EXPECT_EQ(client->AppData().ServiceURL, MainServiceURL(false, false) + u"?BXTEST0001=1");
    EXPECT_EQ(client->AppData().DataFolder, Wide(dir.str() + "/data"));
    EXPECT_EQ(client->AppData().BuildNumber, 4321u);
    // Already set when the initialise call returns, so the application information is fetched
    // during that call and not at some later time.
    EXPECT_EQ(client->AppData().InfoReceived, 1);
    const std::vector<std::string> sent = Operations(service);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "GetApplicationInfo"), sent.end());
    for (const Json::Value& entry : service.requestLog()) {
        // Only requests answered with 200 are looked at. With authentication switched on, a
        // request may first be turned away without credentials and then repeated with them.
        if (entry["operation"].asString() == "GetApplicationInfo" && entry["status"].asInt() == 200) {
            EXPECT_TRUE(entry["credentials"]["valid"].asBool());
        }
    }

    // A second initialisation while a client exists answers 0 and changes nothing: the pointer is
    // the same and the version stays 1.2.3, not 9.9.9. To apply new data, the caller has to shut
    // down first.
    _QPL_AppDataExA other = data;
    other.Version = "9.9.9";
    EXPECT_EQ(QPLInitializeClientExA("BXTEST0001", "app-secret", &other), 0);
    EXPECT_EQ(GetQPLClient(), client);
    EXPECT_EQ(client->AppData().Version, u"1.2.3");

    QPLUninitializeClient();
    EXPECT_EQ(GetQPLClient(), nullptr);
    // A login that already contains the domain is used as it is, so both spellings end in the same
    // credentials.
    ASSERT_EQ(QPLInitializeClientExA("PLATFORM.EXAMPLE.ORG\\BXTEST0001", "app-secret", &data), 1);
    EXPECT_EQ(GetQPLClient()->GetServiceCredentials().LoginID, u"PLATFORM.EXAMPLE.ORG\\BXTEST0001");
}

TEST_F(FrontDoor, SizesAndZeroRowsDecideTheSettings)
{
    // Cuts the record off just before GetApplicationInfoAtStart. The 0 and the 99 stored from
    // there on are not read, and the client ends with 1 and 0 in those fields. The four options
    // set to 0 are still taken from the record.
    data.Size = offsetof(_QPL_AppDataExA, GetApplicationInfoAtStart);
    data.GetApplicationInfoAtStart = 0;
    data.BuildNumber = 99;
    data.GameServerMode = data.AutoCreateDefaultPlayer = data.CheckGameVersions = data.AllowAIPlayers = 0;
    ASSERT_EQ(QPLInitializeClientExA("Get From Velmora", "unused", &data), 1);
    // This refers into the client itself, so it must not be used after the shut-down further down.
    // The later blocks fetch the settings afresh for that reason.
    const QPLClientSettings& a = GetQPLClient()->AppData();
    EXPECT_EQ(a.GetApplicationInfoAtStart, 1);
    EXPECT_EQ(a.BuildNumber, 0u);
    EXPECT_EQ(a.GameServerMode, 0u);
    EXPECT_EQ(a.AutoCreateDefaultPlayer, 0);
    EXPECT_EQ(a.CheckGameVersions, 0);
    EXPECT_EQ(a.AllowAIPlayers, 0);
    EXPECT_TRUE(GetQPLClient()->GetServiceCredentials().LoginID.empty());
    // This login name leaves the credentials empty, and no application information request goes
    // out even though GetApplicationInfoAtStart is 1.
    EXPECT_TRUE(Bodies(service, "GetApplicationInfo").empty());
    QPLUninitializeClient();

    _QPL_AppDataA plain = {};
    plain.ClientName = "Ballotrix";
    plain.TitleID = 77;
    QPLInitializeClientA("Get From Velmora", "unused", &plain);
    ASSERT_NE(GetQPLClient(), nullptr);
    EXPECT_EQ(GetQPLClient()->AppData().GameServerMode, 0u);
    EXPECT_EQ(GetQPLClient()->AppData().AllowAIPlayers, 0);
    EXPECT_EQ(GetQPLClient()->AppData().GetApplicationInfoAtStart, 1);
    QPLUninitializeClient();

    _QPL_BasicAppDataExW basic = {};
    basic.Size = sizeof(basic);
    basic.TestServer = 1;
    ASSERT_EQ(QPLInitializeClientBasicExW(u"Get From Velmora", u"unused", &basic), 1);
    // The basic record does not decide the game options. Although it is zeroed here,
    // AutoCreateDefaultPlayer ends as 1, while CheckGameVersions ends as 0. A zeroed full record
    // would give 0 for both.
    EXPECT_EQ(GetQPLClient()->AppData().AutoCreateDefaultPlayer, 1);
    EXPECT_EQ(GetQPLClient()->AppData().CheckGameVersions, 0);
}

TEST_F(FrontDoor, TestAndDemoChooseTheServiceAndADataFolderIsCut)
{
    // The first two members are what the application gives, the last two which service URL must
    // result. Test mode wins over demo: with both set to 1 the expected URL is the plain test one,
    // as test is true and demoURL false.
    struct Case {
        uint32_t testServer, demo;
        bool test, demoURL;
    } cases[] = {{0, 0, false, false}, {0, 1, false, true}, {1, 0, true, false}, {1, 1, true, false}};
    for (const Case& c : cases) {
        data.TestServer = c.testServer;
        data.Demo = c.demo;
        data.NATServer = "nat.example.org";
        data.NATServerPort = 7001;
        ASSERT_EQ(QPLInitializeClientExA("Get From Velmora", "unused", &data), 1);
        const QPLClientSettings& a = GetQPLClient()->AppData();
        EXPECT_EQ(a.ServiceURL, MainServiceURL(c.test, c.demoURL) + u"?Get%20From%20Velmora=1");
        // The record names a NAT server in every round, but it is kept only in test mode.
        // Otherwise the client's name is empty and its port 0.
        EXPECT_EQ(a.NATServer, c.test ? u"nat.example.org" : u"");
        EXPECT_EQ(a.NATServerPort, c.test ? 7001u : 0u);
        // Without this the next round's initialisation would answer 0 because a client already
        // exists.
        QPLUninitializeClient();
    }
    // The name alone has 300 characters, so the path is longer than the 260 at which the client
    // cuts it. It is shortened without an error: initialisation still answers 1.
    const std::string longFolder = dir.str() + "/" + std::string(300, 'f');
    data.DataFolder = longFolder.c_str();
    data.TestServer = 0;
    ASSERT_EQ(QPLInitializeClientExA("Get From Velmora", "unused", &data), 1);
    EXPECT_EQ(GetQPLClient()->AppData().DataFolder.size(), 260u);
}

TEST_F(FrontDoor, AServiceThatIsDownKeepsTheClient)
{
    ServiceSettings down = settings;
    down.port = 1;   // nothing listens there
    SetServiceSettings(down);
    EXPECT_EQ(QPLInitializeClientExA("BXTEST0001", "app-secret", &data), 0);
    // A result of 0 does not mean that there is no client. When the service cannot be reached the
    // client stays, so the second attempt answers 0 as well, and the caller still has something to
    // shut down.
    EXPECT_NE(GetQPLClient(), nullptr);
    EXPECT_EQ(QPLInitializeClientExA("BXTEST0001", "app-secret", &data), 0);
    EXPECT_NE(Slot(3).ClientError, 0);
}

TEST_F(FrontDoor, SettingsExportsInBothFormsLeaveTheSameState)
{
    data.TestServer = 1;
    ASSERT_EQ(QPLInitializeClientExA("Get From Velmora", "unused", &data), 1);
    const _QPL_GameConnectionSettingsExA a = {sizeof(a), 1, "nat.example.org", 7002, 12, 1};
    // The 0 is no failure: the settings are in place afterwards, as the checks below show. Callers
    // cannot tell from the result whether this export did anything.
    EXPECT_EQ(QPLInitializeGameConnectionSettingsExA(&a), 0);
    // A copy, unlike second below, which refers to the live settings. The name is then cleared in
    // the client, so only the wide call can have put it back.
    const QPLClientSettings first = GetQPLClient()->AppData();
    GetQPLClient()->AppData().NATServer.clear();
    const _QPL_GameConnectionSettingsExW w = {sizeof(w), 1, u"nat.example.org", 7002, 12, 1};
    EXPECT_EQ(QPLInitializeGameConnectionSettingsExW(&w), 0);
    const QPLClientSettings& second = GetQPLClient()->AppData();
    EXPECT_EQ(second.NATServer, first.NATServer);
    EXPECT_EQ(second.NATServerPort, 7002u);
    EXPECT_EQ(second.MinFacilitatorConnections, 12u);
    EXPECT_EQ(second.UseNATFacilitator, 1u);
    EXPECT_EQ(second.GameServerMode, 1u);
    const _QPL_GameOptionsExW options = {sizeof(options), 0, 0, 0};
    EXPECT_EQ(QPLInitializeGameOptionsExW(&options), 0);
    // Read through the same reference as before, so this sees the option change without fetching
    // the settings again.
    EXPECT_EQ(second.AutoCreateDefaultPlayer, 0);
    EXPECT_EQ(QPLInitializeGameOptionsExW(nullptr), 0);
}

TEST_F(FrontDoor, ApplicationDataGoesBackWithinTheCallersSize)
{
    ASSERT_EQ(QPLInitializeClientExA("Get From Velmora", "unused", &data), 1);
    _QPL_AppDataExA out = {};
    out.Size = offsetof(_QPL_AppDataExA, GetApplicationInfoAtStart);
    // The 7 and the 8 lie beyond the size given above and must survive the call. The library may
    // write only as far as the caller's Size reaches.
    out.GetApplicationInfoAtStart = 7;
    out.BuildNumber = 8;
    out.Demo = 5;
    ASSERT_EQ(QPLGetAppDataExA(&out), 1);
    EXPECT_STREQ(out.ClientName, "Ballotrix");
    EXPECT_STREQ(out.Version, "1.2.3");
    EXPECT_EQ(out.ServiceURL, nullptr);
    EXPECT_EQ(out.TitleID, 77u);
    // Demo keeps its 5 because the sized form leaves this field alone. The plain form below sets
    // it to 0 over the garbage fill.
    EXPECT_EQ(out.Demo, 5u);
    EXPECT_EQ(out.GetApplicationInfoAtStart, 7u);
    EXPECT_EQ(out.BuildNumber, 8u);
    // The strings in the record belong to the caller and go back through this export. The second
    // argument is 0 because the record itself lives on the stack; the update check below passes 1
    // for a record the library allocated.
    EXPECT_EQ(QPLFreeAppDataExA(&out, 0), 1);

    _QPL_AppDataW plain;
    std::memset(&plain, 0x5A, sizeof(plain));
    ASSERT_EQ(QPLGetAppDataW(&plain), 1);
    EXPECT_EQ(std::u16string(plain.ClientName), u"Ballotrix");
    EXPECT_EQ(plain.ServiceURL, nullptr);
    EXPECT_EQ(plain.Demo, 0u);
    EXPECT_EQ(plain.GameServerMode, 1u);
    EXPECT_EQ(QPLFreeAppDataW(&plain, 0), 1);

    _QPL_BasicAppDataExW basic = {};
    basic.Size = sizeof(basic);
    ASSERT_EQ(QPLGetBasicAppDataExW(&basic), 1);
    EXPECT_EQ(basic.BuildNumber, 4321u);
    QPLFreeAppDataExW(nullptr, 0);
    // Here the strings of the basic record are given back one at a time. The cast is needed
    // because the record holds them as pointers to const.
    for (const char16_t* text : {basic.ApplicationName, basic.ClientName, basic.Version, basic.ApplicationFolder,
                                 basic.DataFolder, basic.Company})
        QPLFreeStringW(const_cast<char16_t*>(text));
}

_QPL_AppVersionExA VersionA(uint32_t major, uint32_t minor, const char* letters, const char* suffix, uint32_t revision)
{
    _QPL_AppVersionExA v = {};
    v.Size = sizeof(v);
    v.Major = major;
    v.Minor = minor;
    // Copies at most the two characters the array holds and adds no terminator. A suffix of four
    // characters likewise fills its array completely, so code that reads these fields must stop at
    // the array's length.
    std::memcpy(v.Letters, letters, std::min<size_t>(2, std::strlen(letters)));
    std::memcpy(v.Suffix, suffix, std::min<size_t>(4, std::strlen(suffix)));
    v.Revision = revision;
    return v;
}

TEST_F(FrontDoor, ExportedComparisonsDifferFromTheLibrarysOrder)
{
    // A row with 0 for both results is possible and means that a is the later version, as with the
    // letters b against a. With ignore set the revision does not count: revisions 3 and 4 give
    // less when it is 0 and equal when it is 1.
    struct Case {
        _QPL_AppVersionExA a, b;
        uint32_t ignore;
        int32_t less, equal;
    } cases[] = {
        {VersionA(1, 2, "", "", 0), VersionA(1, 15, "", "", 0), 1, 1, 0},       // plain numbers: 2 < 15
        {VersionA(1, 2, "", "", 3), VersionA(1, 2, "", "", 4), 0, 1, 0},
        {VersionA(1, 2, "", "", 3), VersionA(1, 2, "", "", 4), 1, 0, 1},
        {VersionA(1, 2, "a", "", 0), VersionA(1, 2, "b", "", 0), 0, 1, 0},
        {VersionA(1, 2, "b", "", 0), VersionA(1, 2, "a", "", 0), 0, 0, 0},
        {VersionA(1, 2, "ab", "-x", 0), VersionA(1, 2, "ab", "-y", 0), 0, 0, 1},   // suffix alone: neither
        {VersionA(1, 2, "ab", "-y", 0), VersionA(1, 2, "ab", "-x", 0), 0, 0, 1},
        {VersionA(1, 2, "ab", "----", 0), VersionA(1, 2, "ab", "----", 1), 0, 1, 0},   // unterminated arrays
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAppVersionLessExA(&c.a, &c.b, c.ignore), c.less);
        EXPECT_EQ(AreAppVersionsEqualExA(&c.a, &c.b, c.ignore), c.equal);
    }
    EXPECT_EQ(IsAppVersionLessExA(nullptr, &cases[0].b, 0), 0);

    _QPL_AppVersionW x = {}, y = {};
    x.Major = y.Major = 1;
    x.Suffix[0] = u'-';
    y.Suffix[0] = u'+';
    // Different suffixes put neither version first, in whichever order they are passed, and the
    // two count as equal. The plain wide form thus follows the same rule as the sized form above.
    EXPECT_EQ(IsAppVersionLessW(&x, &y, 0), 0);
    EXPECT_EQ(IsAppVersionLessW(&y, &x, 0), 0);
    EXPECT_EQ(AreAppVersionsEqualW(&x, &y, 0), 1);
}

TEST_F(FrontDoor, InstalledAndLatestVersionsAndTheUpdateCheck)
{
    Json::Value spec;
    Json::Value v;
    v["Major"] = 1;
    // Given as text so that both zeros survive: the latest version's text below is 1.00.20,
    // although the minor number compares equal to the installed 0.
    v["Minor"] = "00";
    v["Revision"] = 20;
    v["ServerType"] = 1;
    v["ProductionType"] = 1;
    spec["applications"]["77"]["Versions"].append(v);
    // Seeded before the initialisation, which is when the client fetches the versions. The key 77
    // is the TitleID from SetUp.
    service.control("seed", spec);
    ASSERT_EQ(QPLInitializeClientExA("BXTEST0001", "app-secret", &data), 1);

    _QPL_AppVersionExA installed = VersionA(1, 0, "", "", 15);
    // Text and numbers disagree on purpose, 003 against revision 15. The client keeps the text as
    // the installed version and builds the comparable record from the numbers, so neither
    // overwrites the other.
    installed.Text = const_cast<char*>("1.00.003");
    ASSERT_EQ(QPLSetInstalledAppVersionExA(&installed), 1);
    const QPLClientSettings& a = GetQPLClient()->AppData();
    EXPECT_EQ(a.InstalledVersion, u"1.00.003");
    EXPECT_EQ(a.InstalledVersionRecord.MinorText, u"0");
    EXPECT_EQ(a.InstalledVersionRecord.RevisionText, u"15");
    EXPECT_EQ(a.ReadInstalledVersionFromRegistry, 0);
    EXPECT_FALSE(AppVersionRecord::IsLess(a.InstalledVersionRecord, a.Versions[1][1], true));   // minors equal
    EXPECT_FALSE(AppVersionRecord::IsLess(a.Versions[1][1], a.InstalledVersionRecord, true));

    _QPL_AppVersionExW latest = {};
    latest.Size = 1234;
    ASSERT_EQ(QPLGetLatestAppVersionExW(&latest, 0, 0), 1);
    EXPECT_EQ(std::u16string(latest.Text), u"1.00.20");
    // This export leaves Size as it found it, while the one for the installed version below fills
    // it in.
    EXPECT_EQ(latest.Size, 1234u);
    QPLFreeStringW(latest.Text);
    _QPL_AppVersionW slot00 = {};
    // The arguments 1 and 1 select a different entry from the seeded one, which 0 and 0 returned
    // above. The call still answers 1 for it, so the result does not tell whether a version is
    // known.
    ASSERT_EQ(QPLGetLatestAppVersionW(&slot00, 1, 1), 1);
    EXPECT_EQ(std::u16string(slot00.Text), u"");
    QPLFreeStringW(slot00.Text);
    _QPL_AppVersionExA back = {};
    ASSERT_EQ(QPLGetInstalledAppVersionExA(&back), 1);
    EXPECT_STREQ(back.Text, "1.00.003");
    EXPECT_EQ(back.Size, sizeof(back));
    EXPECT_EQ(back.Revision, 15u);
    EXPECT_EQ(QPLFreeAppVersionExA(&back, 0), 1);
    EXPECT_EQ(QPLGetInstalledAppVersionA(nullptr), 1);

    // 1.0.20 against 1.0.15: newer only with revisions.
    EXPECT_EQ(QPLIsAppUpdateRequired(1), 0);
    // The library allocates this record and hands it over through the pointer. It must go back
    // with 1 as the second argument, so that the record is freed along with its strings.
    _QPL_AppVersionExW* named = nullptr;
    EXPECT_EQ(QPLCheckForAppUpdateExW(0, 0, 1, &named), 1);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->Size, sizeof(_QPL_AppVersionExW));
    EXPECT_EQ(named->Revision, 20u);
    EXPECT_EQ(QPLFreeAppVersionExW(named, 1), 1);
    EXPECT_EQ(QPLCheckForAppUpdateExA(0, 0, 0, nullptr), 1);
    EXPECT_EQ(QPLIsAppUpdateRequiredDialog(0), 1);
    EXPECT_EQ(QPLRequestVersionInfoRefresh(), 1);
    g_connected = 0;
    // Without a connection the check answers 0 although a newer revision is known. A 0 therefore
    // does not prove that the installed version is current.
    EXPECT_EQ(QPLIsAppUpdateRequired(0), 0);

    // Null is accepted and answers 1. The version text set earlier stays as it was.
    EXPECT_EQ(QPLSetInstalledAppVersionExW(nullptr), 1);
    EXPECT_EQ(a.InstalledVersionRecord.ProductionFlag, 0u);
    EXPECT_EQ(a.InstalledVersion, u"1.00.003");
}

TEST_F(FrontDoor, LoginExports)
{
    service.seedAccount("harriet", "s3cret");
    ASSERT_EQ(QPLInitializeClientExA("BXTEST0001", "app-secret", &data), 1);
    QPLSetOnLoginCallback(RecordLogin);
    QPLSetOnLoginCallback(nullptr);   // keeps the callback
    // Passing true empties the log, so the checks that follow see only requests sent from here on.
    service.requestLog(true);

    EXPECT_EQ(QPLClientLoginA(nullptr, "s3cret"), 0);
    EXPECT_EQ(QPLGetLastError(), -1);
    // A login refused for its arguments is reported through the last error only: the callback does
    // not run and nothing is sent.
    EXPECT_TRUE(g_callbacks.empty());
    EXPECT_TRUE(Bodies(service, "Login").empty());

    EXPECT_EQ(QPLClientAutoLogin(0), 0);
    EXPECT_EQ(QPLGetLastError(), 14);

    ASSERT_EQ(QPLClientLoginA("harriet", "s3cret"), 1);
    // The entry is already there when the login export returns, so the callback runs inside the
    // call. A callback that blocks would hold up the login's caller.
    EXPECT_EQ(g_callbacks, std::vector<int32_t>{1});
    EXPECT_EQ(g_callbackThread, std::this_thread::get_id());
    EXPECT_EQ(QPLIsLoggedIn(), 1);
    char* nick = nullptr;
    int32_t length = -1;
    ASSERT_EQ(QPLGetUserNickA(&nick, &length), 1);
    EXPECT_STREQ(nick, "harriet");
    // The length leaves out the terminator: harriet has 7 characters.
    EXPECT_EQ(length, 7);
    QPLFreeStringA(nick);
    char16_t* email = nullptr;
    // The result is 1 even though no string comes back, so a caller has to check the pointer as
    // well before using it.
    EXPECT_EQ(QPLGetUserEmailW(&email, nullptr), 1);
    EXPECT_EQ(email, nullptr);   // the account has no e-mail address
    EXPECT_EQ(QPLGetUserNickW(nullptr, nullptr), 0);

    // A pointer that is neither null nor usable, so the check below proves that the failing call
    // itself set it to null. Callers can rely on that and need not clear it first.
    char16_t* reply = reinterpret_cast<char16_t*>(1);
    GetQPLClient()->SetCannotConnect(true);   // the exchange fails before anything is sent
    EXPECT_EQ(QPLGenericW(1, 2, u"QPLNoSuchRequest", u"QPLNoSuchResponse", u"<QPLNoSuchRequest/>", &reply), 0);
    EXPECT_EQ(reply, nullptr);
    EXPECT_EQ(QPLGetLastError(), 0);
    GetQPLClient()->SetCannotConnect(false);
    EXPECT_EQ(QPLGenericW(0, 0, u"QPLNoSuchRequest", u"QPLNoSuchResponse", u"", &reply), 0);   // nothing sent
    char* answer = nullptr;
    const char* keepAlive =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><QPLConnectionKeepAliveRequest "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsdi=\"http://www.w3.org/2001/XMLSchema\">"
        "<TidewellReactorVersion>1.10.33</TidewellReactorVersion><Demo>false</Demo><InstalledVersion>x</InstalledVersion>"
        "</QPLConnectionKeepAliveRequest>";
    EXPECT_EQ(QPLGenericA(0, 0, "QPLConnectionKeepAliveRequest", "QPLConnectionKeepAliveResponse", keepAlive, &answer), 1);
    ASSERT_NE(answer, nullptr);
    EXPECT_NE(std::string(answer).find("ResponseCode"), std::string::npos);
    QPLFreeStringA(answer);

    EXPECT_EQ(QPLCheckUserNameW(u"harriet"), 0);
    EXPECT_EQ(QPLGetLastError(), -1);
    EXPECT_NE(std::u16string(QPLGetLastErrorMessageW()), u"");
    EXPECT_EQ(QPLCreateAccountA("Walt", "Whit", "walt", "walt@example.org", "pw"), 1);
    EXPECT_EQ(QPLClientLogout(), 1);
    EXPECT_EQ(QPLIsLoggedIn(), 0);
    EXPECT_EQ(QPLClientAutoLogin(1), 1);   // the login remembered above
    // Logging in automatically while already logged in fails with -1. The call before it shows
    // that logging out does not forget the remembered login.
    EXPECT_EQ(QPLClientAutoLogin(1), 0);
    EXPECT_EQ(QPLGetLastError(), -1);
    EXPECT_EQ(QPLShowOverlayLoginDialog(nullptr, nullptr, 0), 0);
    EXPECT_EQ(QPLGetOverlayLoginDialogResult(&length), 0);
    // The hand-written request is no full one: its violations are expected.
    service.takeProblems();
}

TEST_F(FrontDoor, OddSizesReadNoFurtherThanTheyReach)
{
    data.Size = 4;   // only the Size itself
    ASSERT_EQ(QPLInitializeClientExA("Get From Velmora", "unused", &data), 1);
    const QPLClientSettings& a = GetQPLClient()->AppData();
    // The record does name a client and the title 77, but both lie beyond the four bytes. The
    // client gets an empty name and 0 for them, and 1 for GetApplicationInfoAtStart.
    EXPECT_TRUE(a.ClientName.empty());
    EXPECT_EQ(a.TitleID, 0u);
    EXPECT_EQ(a.GetApplicationInfoAtStart, 1);
    QPLUninitializeClient();
    data.Size = 0xFFFFFFFFu;   // past the structure: read as the whole structure
    ASSERT_EQ(QPLInitializeClientExA("Get From Velmora", "unused", &data), 1);
    EXPECT_EQ(GetQPLClient()->AppData().ClientName, u"Ballotrix");
    EXPECT_EQ(GetQPLClient()->AppData().BuildNumber, 4321u);
}

// What the application gave at initialisation reaches the requests that carry it, and the game
// options given later count from then on: whether computer players may fill a quick-start game
// (the queue request says so), and whether a game of another version may be joined (without the
// check the join is sent; with it the library refuses and sends nothing).
TEST_F(FrontDoor, SettingsReachTheRequestsThatCarryThem)
{
    auto player = [](const std::string& name) {
        Json::Value p;
        p["PlayerName"] = name;
        p["DefaultPlayer"] = true;
        Json::Value players(Json::arrayValue);
        players.append(p);
        return players;
    };
    service.seedAccount("harriet", "s3cret", player("Harriet"));
    // The game seeded below needs a host that exists at the service, so the second account is
    // created only to supply this player's ID.
    const int32_t host = service.seedAccount("osgood", "pw", player("Osgood"))["players"][0].asInt();
    Json::Value game;
    game["GameName"] = "Older";
    game["HostPlayerID"] = host;
    game["GameStateID"] = 1;
    game["MaxPlayers"] = 4;
    game["PlayerIDs"].append(host);
    // Differs from the 1.2.3 that SetUp gives as the application's version, which makes this game
    // one of another version.
    game["GameVersion"] = "0.9.0";
    game["InstalledVersion"] = "0.9.0";
    Json::Value seed;
    seed["games"].append(game);
    const uint32_t older = service.control("seed", seed)["games"][0].asUInt();

    data.AllowAIPlayers = 0;
    data.CheckGameVersions = 0;
    ASSERT_EQ(QPLInitializeClientExA("BXTEST0001", "app-secret", &data), 1);
    ASSERT_EQ(QPLClientLoginA("harriet", "s3cret"), 1);
    // Queues once, checks the AllowAIPlayers value in the request that was sent, and leaves the
    // queue so that the next call starts outside it. The scripted reply must be in place before
    // the call that triggers the request.
    auto queueOnce = [this](const char* expected) {
        Json::Value script;
        script["body"] = "<?xml version=\"1.0\" encoding=\"utf-8\"?><QPLGetQuickStartGameResponse><ResponseCode>5101"
                         "</ResponseCode><GetMatchUpdateFrequency>60</GetMatchUpdateFrequency>"
                         "<NumberOfPlayersInQueue>2</NumberOfPlayersInQueue></QPLGetQuickStartGameResponse>";
        service.script("GetQuickStartGame", script);
        service.requestLog(true);
        ASSERT_EQ(QPLQuickStartGame(0, 0), 1);
        std::vector<std::string> bodies;
        // The export returns before the request need have arrived, so this polls for up to 500
        // times 10 ms, about five seconds. The assignment sits in the condition so that bodies
        // holds the last look when the loop ends.
        for (int i = 0; i < 500 && (bodies = Bodies(service, "GetQuickStartGame")).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A failed assertion inside the lambda leaves only the lambda, and the rest of the test
        // still runs.
        ASSERT_FALSE(bodies.empty()) << "the queue request was never sent";
        EXPECT_EQ(ElementText(bodies[0], "AllowAIPlayers"), expected);
        EXPECT_EQ(QPLExitQuickStartQueue(), 1);
    };

    queueOnce("false");
    service.requestLog(true);
    EXPECT_EQ(QPLJoinGameA(older, nullptr, 0, 0), 1) << "without the version check the join goes out";
    EXPECT_EQ(Bodies(service, "JoinGame").size(), 1u);

    _QPL_GameOptionsExA options;
    std::memset(&options, 0, sizeof options);
    options.Size = sizeof options;
    options.AutoCreateDefaultPlayer = 1;
    options.CheckGameVersions = 1;
    options.AllowAIPlayers = 1;
    QPLInitializeGameOptionsExA(&options);
    queueOnce("true");
    service.requestLog(true);
    EXPECT_EQ(QPLJoinGameA(older, nullptr, 0, 0), 0) << "a game of another version is refused";
    EXPECT_TRUE(Bodies(service, "JoinGame").empty());
}

// Run by a second test entry with host options on the command line; skipped without them.
TEST_F(FrontDoor, OptionsOfTheHostProcessCommandLine)
{
    // The kernel separates the arguments with zero bytes. Reading through iterators into a
    // std::string keeps them, so the search covers every argument and not just the first.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (all.find("-QPLTEST") == std::string::npos)
        GTEST_SKIP() << "no host options given";
    // The record says the opposite of what is expected below: no test mode and another NAT server.
    // The checks thus show that the command line wins over the application data.
    data.TestServer = 0;
    data.NATServer = "nat.data.example.org";
    ASSERT_EQ(QPLInitializeClientExA("Get From Velmora", "unused", &data), 1);
    const QPLClientSettings& a = GetQPLClient()->AppData();
    EXPECT_EQ(a.TestServer, 1);
    EXPECT_EQ(a.ServiceURL, MainServiceURL(true, false) + u"?Get%20From%20Velmora=1");
    EXPECT_EQ(a.NATServer, u"nat.cmdline.example.org");
    EXPECT_EQ(a.NATServerPort, 7005u);
    EXPECT_EQ(a.OutputDebugXML, 1);
}

TEST(ClientSettings, CommandLineOptionsCountInTestModeOnly)
{
    // In the first row the line itself switches test mode on, so its NAT options count although
    // the record says 0. The second row has the options but no test mode, and they are dropped. In
    // the fourth, -QPLTEST stands inside quotes and is not taken as an option.
    struct Case {
        const char16_t* line;
        int32_t testServer;   // from the application data
        int32_t expectTest;
        std::u16string nat;
        uint32_t port;
        int32_t logXml;
    } cases[] = {
        {u"-QPLTEST -NATSERVER nat.example.org -NATSERVERPORT 7003", 0, 1, u"nat.example.org", 7003, 0},
        {u"/natserver other.example.org /NATSERVERPORT 7004", 0, 0, u"", 0, 0},
        {u"-natserver other.example.org -natserverport 7004 -logxml", 1, 1, u"other.example.org", 7004, 1},
        {u"\"-QPLTEST -bogus \"stray -NATSERVERPORT -5 unknown", 0, 0, u"", 0, 0},
        {u"", 0, 0, u"", 0, 0},
    };
    for (const Case& c : cases) {
        QPLClientSettings s;
        s.TestServer = c.testServer;
        s.SetCommandLine(c.line);
        s.ApplyCommandLineOptions();
        EXPECT_EQ(s.TestServer, c.expectTest) << Narrow(c.line);
        EXPECT_EQ(s.NATServer, c.nat) << Narrow(c.line);
        EXPECT_EQ(s.NATServerPort, c.port) << Narrow(c.line);
        EXPECT_EQ(s.OutputDebugXML, c.logXml) << Narrow(c.line);
        // Only the first row gets here, where the line turned test mode on. The service URL must
        // then change along with the flag, or the client would be in test mode with the wrong
        // address.
        if (c.expectTest && !c.testServer) {
            EXPECT_EQ(s.ServiceURL, MainServiceURL(true, false));
        }
    }
}

} // namespace
