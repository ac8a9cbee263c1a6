// Start-up, the explicit and the automatic login, the account operations, the application
// information and the update check against the HTTPS test service.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SessionFixture.h"
#include "client/api/Norvask.h"
#include "client/core/InternetConnection.h"
#include "client/core/LoginCallbackSlot.h"
#include "client/core/LoginCipher.h"
#include "engine/foundation/DebugLog.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"

using namespace clienttest;

// The connection test's stand-in: what it answers is set by the test.
static std::atomic<int32_t> g_connected{1};
// This definition satisfies the client code that asks whether there is a connection, so it must
// stay outside the unnamed namespace to be visible to the linker. Any value other than 0 counts as
// connected.
bool VerifyInternetConnected() { return g_connected.load() != 0; }

namespace {

// The values handed to the login callback, in order: 1 when a login succeeds, 0 when one is
// refused or a session ends. It is global and outlives a test, so set-up clears it.
std::vector<int32_t> g_callbacks;
void RecordLogin(int32_t loggedIn) { g_callbacks.push_back(loggedIn); }

// Produces the enciphered form that tests store in the registry or compare with it. Comparing
// works because EncryptString gives the same text for the same input.
std::u16string Cipher(const std::u16string& text)
{
    std::u16string out;
    EXPECT_TRUE(SUCCEEDED(EncryptString(text.c_str(), out)));
    return out;
}

// Creates the key when it is missing, then writes a string value. A failing ASSERT leaves only
// this helper, and the calling test carries on.
void SetValue(HKEY root, const char16_t* key, const char16_t* name, const std::u16string& text)
{
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
    // The size is in bytes and includes the terminating null: "1" takes (1 + 1) * 2 = 4 bytes.
    RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(k);
}

// Reads a string from the client's key under the current user. A missing key, a missing value and
// an empty value all come back as "".
std::u16string GetValue(const char16_t* name)
{
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kClientRegistryKey, 0, KEY_READ, &k) != ERROR_SUCCESS)
        return u"";
    char16_t buffer[600] = {};
    // The buffer starts zeroed and the last two bytes are withheld from the query, so 1198 of 1200
    // bytes can be filled. The result stays terminated even if the stored text has no null. Longer
    // text makes the query fail and reads as "".
    DWORD type = 0, size = sizeof(buffer) - 2;
    const LONG status = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(k);
    return status == ERROR_SUCCESS ? std::u16string(buffer) : u"";
}

// A file that cannot be opened gives an empty string and no error.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fixture for tests that begin before any login. It puts the state shared by the whole process,
// meaning the registry, callback, last error message and debug log, back to a known point around
// each test. Its helpers build credentials and describe application 77 to the service. Tests that
// need an account seed it themselves.
class StartUp : public SessionFixture {
protected:
    void SetUp() override
    {
        // Both trees go before the base set-up, so nothing remembered by an earlier test is found.
        // Remembered logins and the ledger switches live under the current user, the installed
        // application's values under the local machine.
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Velmora");
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Velmora");
        g_callbacks.clear();
        g_connected = 1;
        SetLoginCallback(RecordLogin);
        QPLSetLastErrorMessageW(nullptr);
        SessionFixture::SetUp();
    }
    void TearDown() override
    {
        SessionFixture::TearDown();
        // A client going away aborts its keep-alive exchange in flight: the service may record
        // that broken connection, and nothing else.
        const Json::Value problems = service.takeProblems();
        EXPECT_EQ(problems["violations"].size(), 0u) << problems.toStyledString();
        // Each recorded error has to be of this one kind, so a different connection failure still
        // fails the test.
        for (const Json::Value& error : problems["errors"])
            EXPECT_NE(error.asString().find("SSLEOFError"), std::string::npos) << error.asString();
        // The callback and the log path belong to the process, not to a client, so they would
        // otherwise carry over into the next test.
        SetLoginCallback(nullptr);
        SetDebugLogPath(static_cast<const char*>(nullptr));
    }
    // The text is given unenciphered. ClientLogin enciphers it before sending, which the login
    // test confirms by comparing the sent LoginID with Cipher().
    QPLLoginCredentials Plain(const std::u16string& id, const std::u16string& password)
    {
        QPLLoginCredentials c;
        c.Set(id, password, 0);
        return c;
    }
    QPLLoginCredentials AppCredentials() { return Plain(u"BXTEST0001", u"app-secret"); }
    // The two key names are joined by the client into SOFTWARE\Velmora\Tidewell\Ballotrix, the key
    // the registry tests write to. If the names change here, those tests must change as well.
    void SeedApplication(const Json::Value& versions)
    {
        Json::Value spec;
        spec["applications"]["77"]["NetworkRegistryKey"] = "Tidewell";
        spec["applications"]["77"]["RegistryKey"] = "Ballotrix";
        spec["applications"]["77"]["Versions"] = versions;
        service.control("seed", spec);
    }
    // Builds one version entry. For server, 0 is the test server and 1 the live one; for
    // production, 0 is beta and 1 production.
    static Json::Value Ver(int major, const std::string& minor, int revision, int server, int production)
    {
        Json::Value v;
        v["Major"] = major;
        v["Minor"] = minor;
        v["Revision"] = revision;
        v["ServerType"] = server;
        v["ProductionType"] = production;
        return v;
    }
};

TEST_F(StartUp, DataFolderLogCleanerApplicationInfoAndKeepAlive)
{
    const std::filesystem::path data = dir.path() / "data";
    std::filesystem::create_directories(data / "Norvask");
    // Each file checks one rule: the log must be started afresh, the old file in the folder must
    // go, the new one must stay, and the old file outside the folder must stay despite its age.
    std::ofstream(data / "Norvask.log") << "last run\n";
    std::ofstream(data / "Norvask" / "old.xml") << "<old/>";
    std::ofstream(data / "Norvask" / "today.xml") << "<today/>";
    std::ofstream(dir.path() / "outside.xml") << "<outside/>";
    // The extra 60 seconds keep the file's age from falling exactly on the two-day mark.
    const time_t twoDaysBack = time(nullptr) - 2 * 24 * 3600 - 60;
    const utimbuf times{twoDaysBack, twoDaysBack};
    utime((data / "Norvask" / "old.xml").c_str(), &times);
    utime((dir.path() / "outside.xml").c_str(), &times);
    client->AppData().DataFolder = Wide(data.string());
    // An explicit empty array, so the application is known to the service but has no versions.
    SeedApplication(Json::Value(Json::arrayValue));

    // Set to true first, so the false seen after start-up proves that StartUp resets it.
    client->SetCannotConnect(true);
    // StartUp returns 1 for success and 0 for failure, unlike the request methods, where 0 means
    // success.
    ASSERT_EQ(client->StartUp(AppCredentials(), client->AppData()), 1);
    EXPECT_FALSE(client->IsCannotConnect());
    // The login id is appended to the service address as a query parameter with the value 1.
    EXPECT_EQ(client->AppData().ServiceURL, Wide(service.serviceUrl()) + u"?BXTEST0001=1");
    EXPECT_EQ(client->GetServiceCredentials().LoginID, u"BXTEST0001");
    EXPECT_TRUE(client->HasThread(QPL_CLIENT::kKeepAliveSlot));
    // Only the first operation is compared, because the keep-alive thread is already running and
    // may add requests of its own.
    EXPECT_EQ(Operations(service).front(), "GetApplicationInfo");
    EXPECT_EQ(client->AppData().RegistryKey, u"SOFTWARE\\Velmora\\Tidewell\\Ballotrix");
    EXPECT_EQ(client->AppData().InfoReceived, 1);

    const std::string log = ReadFile(data / "Norvask.log");
    // The old line being gone shows that the log was replaced and not appended to.
    EXPECT_EQ(log.find("last run"), std::string::npos);
    EXPECT_NE(log.find("Initializing the QPL."), std::string::npos);
    EXPECT_NE(log.find("TidewellReactor version 1.10.33"), std::string::npos);
    EXPECT_NE(log.find("Initializing the QPL."), std::string::npos);

    // The cleaner works on its own thread, so the test polls for up to 500 * 10 ms = 5 seconds and
    // stops as soon as the file is gone.
    for (int i = 0; i < 500 && std::filesystem::exists(data / "Norvask" / "old.xml"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(std::filesystem::exists(data / "Norvask" / "old.xml"));
    EXPECT_TRUE(std::filesystem::exists(data / "Norvask" / "today.xml"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "outside.xml"));
}

TEST_F(StartUp, WithoutDataFolderOrCredentialsAndWhenTheInformationFails)
{
    client->AppData().DataFolder.clear();
    // Empty credentials do not fail start-up. It skips the application information but still
    // starts the keep-alive thread, and without a data folder there is neither a cleaner nor a
    // debug log.
    ASSERT_EQ(client->StartUp(Plain(u"", u""), client->AppData()), 1);
    const std::vector<std::string> sent = Operations(service);
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "GetApplicationInfo"), sent.end());
    EXPECT_FALSE(client->HasThread(QPL_CLIENT::kCleanerSlot));
    EXPECT_FALSE(IsDebugLogEnabled());
    EXPECT_TRUE(client->HasThread(QPL_CLIENT::kKeepAliveSlot));

    // A new client is used because the first has already been started.
    auto second = MakeClient(service, dir);
    second->AppData().DataFolder.clear();
    Json::Value refused;
    refused["code"] = 5002;
    refused["message"] = "No such title.";
    service.script("GetApplicationInfo", refused);
    // With credentials the information is requested, and a refusal makes the whole start-up return
    // 0.
    EXPECT_EQ(second->StartUp(AppCredentials(), second->AppData()), 0);
    EXPECT_EQ(second->AppData().InfoReceived, 0);
}

TEST_F(StartUp, ClientLoginRefusesIncompleteSettings)
{
    // Each row spoils a single setting through a function pointer. A title id of 0xFFFFFFFF is
    // refused just as 0 is.
    struct Case {
        void (*change)(QPLClientSettings&);
    } cases[] = {
        {[](QPLClientSettings& a) { a.ApplicationID.clear(); }},
        {[](QPLClientSettings& a) { a.ServiceURL.clear(); }},
        {[](QPLClientSettings& a) { a.ClientName.clear(); }},
        {[](QPLClientSettings& a) { a.Version.clear(); }},
        {[](QPLClientSettings& a) { a.TitleID = 0; }},
        {[](QPLClientSettings& a) { a.TitleID = 0xFFFFFFFFu; }},
    };
    for (const Case& c : cases) {
        // A new client per row keeps one row's damage out of the next, so each 7 has a single
        // cause.
        auto fresh = MakeClient(service, dir);
        c.change(fresh->AppData());
        EXPECT_EQ(fresh->ClientLogin(Plain(u"harriet", u"s3cret")), 7);
    }
    auto alternate = MakeClient(service, dir);
    // An alternate title id is enough when TitleID is 0.
    alternate->AppData().TitleID = 0;
    alternate->AppData().AlternateTitleID = 9;
    Seed();
    EXPECT_EQ(alternate->ClientLogin(Plain(u"harriet", u"s3cret")), 0);
    // Exactly one Login in the whole log also proves that the refused attempts above never reached
    // the service.
    EXPECT_TRUE(Bodies(service, "Login").size() == 1u);
}

TEST_F(StartUp, ClientLoginEnciphersRemembersAndKeepsTheSameSession)
{
    service.seedAccount("harriet", "s3cret");
    service.seedAccount("walt", "other");

    ASSERT_EQ(client->ClientLogin(Plain(u"harriet", u"s3cret")), 0);
    EXPECT_EQ(g_callbacks, std::vector<int32_t>{1});
    EXPECT_TRUE(client->HasThread(QPL_CLIENT::kTokenRefreshSlot));
    const std::vector<std::string> logins = Bodies(service, "Login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(ElementText(logins[0], "SecurityMode"), "1");
    // The cipher's text ends with a line break, which the service's reader does not keep.
    EXPECT_EQ(Wide(ElementText(logins[0], "LoginID")) + u"\r\n", Cipher(u"harriet"));
    // With an empty registry, a successful login stores both the name and the password, in
    // enciphered form.
    EXPECT_EQ(GetValue(u"UserName2"), Cipher(u"harriet"));
    EXPECT_EQ(GetValue(u"Password2"), Cipher(u"s3cret"));

    // The same login (its id in another letter case) keeps the session; the password must match exactly.
    EXPECT_EQ(client->ClientLogin(Plain(u"HARRIET", u"s3cret")), 0);
    EXPECT_EQ(Bodies(service, "Login").size(), 1u);
    // A differing password is treated as a new login: the open session is logged off first, then
    // the service refuses with 27. The user ends up without a session, and the callback reports a
    // single 0 for the whole sequence.
    EXPECT_EQ(client->ClientLogin(Plain(u"harriet", u"S3CRET")), 27);
    EXPECT_EQ(Bodies(service, "LogoffPlayer").size(), 1u);
    EXPECT_EQ(g_callbacks, (std::vector<int32_t>{1, 0}));

    // Another user: UserName2 still names harriet and Password2 stays hers.
    service.requestLog(true);
    // Harriet must log in again because the refused attempt ended her session. The log was just
    // emptied, so the list below covers these two logins only, with the logoff falling between
    // them.
    ASSERT_EQ(client->ClientLogin(Plain(u"harriet", u"s3cret")), 0);
    ASSERT_EQ(client->ClientLogin(Plain(u"walt", u"other")), 0);
    EXPECT_EQ(Operations(service), (std::vector<std::string>{"Login", "GetAccountProfile", "LogoffPlayer", "Login",
                                                              "GetAccountProfile"}));
    EXPECT_EQ(GetValue(u"UserName2"), Cipher(u"harriet"));
    EXPECT_EQ(GetValue(u"Password2"), Cipher(u"s3cret"));
}

TEST_F(StartUp, SameUserRemembersOnlyThePasswordAndAFailureWritesNothing)
{
    // Harriet is already the remembered user, so her next successful login may replace the stored
    // password. When another name is remembered, as in the test above, neither value is touched.
    SetValue(HKEY_CURRENT_USER, kClientRegistryKey, u"UserName2", Cipher(u"harriet"));
    SetValue(HKEY_CURRENT_USER, kClientRegistryKey, u"Password2", Cipher(u"older"));
    service.seedAccount("harriet", "s3cret");
    // The refusal reports 0 to the callback and leaves the older password in place, so the
    // password is stored only after the service has accepted it.
    EXPECT_EQ(client->ClientLogin(Plain(u"harriet", u"wrong")), 27);
    EXPECT_EQ(g_callbacks, std::vector<int32_t>{0});
    EXPECT_EQ(GetValue(u"Password2"), Cipher(u"older"));
    ASSERT_EQ(client->ClientLogin(Plain(u"harriet", u"s3cret")), 0);
    EXPECT_EQ(GetValue(u"Password2"), Cipher(u"s3cret"));
}

TEST_F(StartUp, AutoLoginTriesThePairsInOrder)
{
    service.seedAccount("harriet", "s3cret");
    client->AppData().AutoLogin = 0;
    // With automatic login off, the call returns 14 and sends nothing.
    EXPECT_EQ(client->AutoLogin(0), 14);
    EXPECT_TRUE(Operations(service).empty());
    // The argument 1 also holds for later calls, which is why AutoLogin(0) goes through the pairs
    // below.
    EXPECT_EQ(client->AutoLogin(1), 14);   // turned on; nothing remembered

    // First pair lacks its password; the second is not Base64; the third is refused; the fourth works.
    SetValue(HKEY_CURRENT_USER, kClientRegistryKey, u"UserNameOverlay2", Cipher(u"harriet"));
    SetValue(HKEY_CURRENT_USER, kClientRegistryKey, u"UserName2", u"not base64 at all!");
    SetValue(HKEY_CURRENT_USER, kClientRegistryKey, u"Password2", u"???");
    SetValue(HKEY_CURRENT_USER, kClientRegistryKey, u"UserNameOverlay", Cipher(u"harriet"));
    SetValue(HKEY_CURRENT_USER, kClientRegistryKey, u"PasswordOverlay", Cipher(u"wrong"));
    SetValue(HKEY_CURRENT_USER, kClientRegistryKey, u"UserName", Cipher(u"harriet"));
    SetValue(HKEY_CURRENT_USER, kClientRegistryKey, u"Password", Cipher(u"s3cret"));
    ASSERT_EQ(client->AutoLogin(0), 0);
    // Four pairs are looked at but only two are sent: the incomplete one and the undecipherable
    // one drop out locally. The callback likewise sees just the refusal and the success.
    EXPECT_EQ(Bodies(service, "Login").size(), 2u);
    EXPECT_EQ(g_callbacks, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(GetValue(u"PasswordOverlay"), Cipher(u"wrong"));   // a failed pair stays
    EXPECT_EQ(client->AutoLogin(0), -1);                           // a session is open
}

TEST_F(StartUp, AutoLoginResultsWhenNoPairWorks)
{
    service.seedAccount("harriet", "s3cret");
    client->AppData().AutoLogin = 1;
    SetValue(HKEY_CURRENT_USER, kClientRegistryKey, u"UserName2", Cipher(u"harriet"));
    SetValue(HKEY_CURRENT_USER, kClientRegistryKey, u"Password2", Cipher(u"wrong"));
    // A pair refused by the service gives 14, the same result as having no pair stored.
    EXPECT_EQ(client->AutoLogin(0), 14);
    SetValue(HKEY_CURRENT_USER, kClientRegistryKey, u"UserName", u"%%%%");
    SetValue(HKEY_CURRENT_USER, kClientRegistryKey, u"Password", u"%%%%");
    EXPECT_EQ(client->AutoLogin(0), -1);   // the last pair tried could not be deciphered
    EXPECT_EQ(GetValue(u"Password2"), Cipher(u"wrong"));
}

TEST_F(StartUp, CheckUserNameAndCreateAccount)
{
    service.seedAccount("harriet", "s3cret");
    EXPECT_EQ(client->CheckUserName(u"walt"), 0);
    // The account was seeded as "harriet", so the check ignores letter case. The service's
    // explanation becomes the last error message.
    EXPECT_EQ(client->CheckUserName(u"Harriet"), -1);
    EXPECT_EQ(std::u16string(QPLGetLastErrorMessageW()), u"The user name Harriet is taken.");
    EXPECT_EQ(client->CheckUserName(u""), -1);
    EXPECT_EQ(ElementNames(Bodies(service, "CheckUserName").back()),
              (std::vector<std::string>{"TidewellReactorVersion", "Version", "InstalledVersion"}));

    // The empty second argument sends no element, as the list below goes from FirstName straight
    // to UserName. The password contains characters with meaning in XML, and the login after it
    // shows they arrived unchanged.
    EXPECT_EQ(client->CreateAccount(u"Walt", u"", u"walt", u"walt@example.org", u"pa<ss&]]"), 0);
    const std::string body = Bodies(service, "CreateAccount").back();
    EXPECT_EQ(ElementNames(body), (std::vector<std::string>{"TidewellReactorVersion", "Version", "InstalledVersion",
                                                             "FirstName", "UserName", "Email", "Password", "OSInfo"}));
    EXPECT_EQ(client->ClientLogin(Plain(u"walt", u"pa<ss&]]")), 0);
    // The name walt now exists, so creating it again gives -1.
    EXPECT_EQ(client->CreateAccount(u"", u"", u"walt", u"w@example.org", u"x"), -1);

    // A reply without ResponseCode confirms nothing; a failed exchange leaves the message alone.
    QPLSetLastErrorMessageW(u"kept");
    Json::Value page;
    page["body"] = "<html>portal</html>";
    page["content_type"] = "text/html";
    service.script("CheckUserName", page);
    EXPECT_EQ(client->CheckUserName(u"nobody"), 15);
    // The lambda is called on the spot, only to build the options object inside the argument list.
    service.fault("CreateAccount", "status", [] { Json::Value o; o["status"] = 500; return o; }());
    EXPECT_NE(client->CreateAccount(u"", u"", u"zed", u"z@example.org", u"x"), 0);
    EXPECT_EQ(std::u16string(QPLGetLastErrorMessageW()), u"kept");
}

TEST_F(StartUp, ApplicationInfoWithoutTitleOrCodeAndFromTheRegistry)
{
    client->AppData().TitleID = 0;
    // Without a title the call stops with 7 before sending, yet the operation id is already 3, so
    // the id is set ahead of this check.
    EXPECT_EQ(client->GetApplicationInfo(), 7);
    EXPECT_TRUE(Operations(service).empty());
    EXPECT_EQ(client->GetLastOperationID(), 3u);
    client->AppData().TitleID = 77;

    Json::Value page;
    // The response element is the right one but carries no ResponseCode, which gives 15 and sets
    // InfoMissing.
    page["body"] = "<QPLGetApplicationInfoResponse><ApplicationData/></QPLGetApplicationInfoResponse>";
    service.script("GetApplicationInfo", page);
    client->AppData().InfoMissing = 0;
    EXPECT_EQ(client->GetApplicationInfo(), 15);
    EXPECT_EQ(client->AppData().InfoMissing, 1);

    const std::vector<std::string> bodies = Bodies(service, "GetApplicationInfo");
    // One body in total: the call without a title contributed none.
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(ElementNames(bodies[0]), (std::vector<std::string>{"TidewellReactorVersion", "Demo", "TitleID", "ServerType",
                                                                  "ProductionType", "GetAllVersions"}));

    const char16_t* key = u"SOFTWARE\\Velmora\\Tidewell\\Ballotrix";
    SetValue(HKEY_LOCAL_MACHINE, key, u"Version", u"1.2b.3");
    // Path names a different folder on purpose. The expected folder comes from EXE with its last
    // part removed, so C:\Games\App\run.exe gives C:\Games\App.
    SetValue(HKEY_LOCAL_MACHINE, key, u"Path", u"C:\\Elsewhere");
    SetValue(HKEY_LOCAL_MACHINE, key, u"EXE", u"C:\\Games\\App\\run.exe");
    Json::Value versions(Json::arrayValue);
    versions.append(Ver(1, "3", 0, 1, 1));
    versions.append(Ver(1, "4", 0, 0, 0));
    SeedApplication(versions);
    client->AppData().ApplicationFolder.clear();
    ASSERT_EQ(client->GetApplicationInfo(), 0);
    EXPECT_EQ(client->AppData().InstalledVersion, u"1.2b.3");
    EXPECT_EQ(client->AppData().InstalledVersionRecord.Letters[0], u'b');
    EXPECT_EQ(client->AppData().ApplicationFolder, u"C:\\Games\\App");
    // Version 1.4 is newer than 1.3, so the latest types come from its entry, 0 and 0, and not
    // from the 1 and 1 of the older one.
    EXPECT_EQ(client->AppData().LatestServerType, 0u);
    EXPECT_EQ(client->AppData().LatestProductionType, 0u);
    EXPECT_EQ(client->AppData().InfoMissing, 0);

    // A path with forward slashes is cut in the same way.
    SetValue(HKEY_LOCAL_MACHINE, key, u"EXE", u"/opt/games/app/run");
    client->AppData().ApplicationFolder.clear();
    // With this switch off, InstalledVersion keeps its value although the registry still holds
    // 1.2b.3. The folder is read regardless.
    client->AppData().ReadInstalledVersionFromRegistry = 0;
    client->AppData().InstalledVersion = u"kept";
    ASSERT_EQ(client->GetApplicationInfo(), 0);
    EXPECT_EQ(client->AppData().ApplicationFolder, u"/opt/games/app");
    EXPECT_EQ(client->AppData().InstalledVersion, u"kept");
}

TEST_F(StartUp, ApplicationInfoRefusesKeysThatAreNoNames)
{
    Json::Value spec;
    // Each of these would lead to a different key if joined into the registry path: one is a
    // parent reference, the other contains a separator. The call fails, and neither RegistryKey
    // nor InfoReceived changes.
    spec["applications"]["77"]["NetworkRegistryKey"] = "..";
    spec["applications"]["77"]["RegistryKey"] = "Other\\Key";
    service.control("seed", spec);
    const std::u16string before = client->AppData().RegistryKey;
    EXPECT_NE(client->GetApplicationInfo(), 0);
    EXPECT_EQ(client->AppData().RegistryKey, before);
    EXPECT_EQ(client->AppData().InfoReceived, 0);
}

TEST_F(StartUp, UpdateCandidatesByTheTestServerValuesAndTheBetaFlag)
{
    // One entry for each combination of server and production, each with a different minor number,
    // so the chosen text tells which entries were considered.
    Json::Value versions(Json::arrayValue);
    versions.append(Ver(1, "9", 0, 0, 0));    // test server, beta
    versions.append(Ver(1, "7", 0, 0, 1));    // test server, production
    versions.append(Ver(1, "6", 0, 1, 0));    // live server, beta
    versions.append(Ver(1, "2", 5, 1, 1));    // live server, production
    SeedApplication(versions);
    const char16_t* ledger = u"Software\\Velmora\\ModuleLedger\\Settings";

    // Minor numbers compare like decimal fractions, so 1.2 beats 1.15. For an installed 1.5.0 with
    // test versions allowed, the production entries 1.7 and 1.2.5 compete and 1.7 wins; a beta
    // install also considers the beta entries and gets 1.9. An installed 1.9.0 finds only 1.7 and
    // stays. TestServer without TestServerAllowedLast does not admit test entries.
    struct Case {
        const char16_t* installed;
        bool testServer, allowedLast;
        std::u16string expected;   // the candidate named, "" for no update
    } cases[] = {
        {u"1.15.9", false, false, u"1.2.5"},      // live production: 1.2 is newer than 1.15
        {u"1.5-beta.0", false, false, u"1.6.0"},  // beta: the newer live entry
        {u"1.5.0", true, false, u""},             // allowed-last absent: test versions excluded
        {u"1.5.0", true, true, u"1.7.0"},         // test allowed, production: newer of [0][1], [1][1]
        {u"1.5-beta.0", true, true, u"1.9.0"},    // test allowed, beta: newest of all
        {u"1.9.0", true, true, u""},
    };
    for (const Case& c : cases) {
        // The switches of the previous row must really be absent, since the rows also test what a
        // missing value means.
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Velmora\\ModuleLedger");
        if (c.testServer)
            SetValue(HKEY_CURRENT_USER, ledger, u"TestServer", u"1");
        if (c.allowedLast)
            SetValue(HKEY_CURRENT_USER, ledger, u"TestServerAllowedLast", u"1");
        AppVersionRecord installed;
        ParseVersionText(installed, c.installed);
        client->AppData().InstalledVersionRecord = installed;
        client->AppData().InstalledVersion = installed.Text;
        const AppVersionRecord* out = nullptr;
        // The first argument true lets the client reuse information it already has, and the second
        // decides whether revisions count.
        const int update = client->CheckForAppUpdate(true, false, &out);
        ASSERT_NE(out, nullptr);
        if (c.expected.empty()) {
            EXPECT_EQ(update, 0) << Narrow(c.installed);
            // Without an update, out points to the installed version's record inside the client,
            // so the pointer must not be used after the client is gone.
            EXPECT_EQ(out, &client->AppData().InstalledVersionRecord);
        } else {
            EXPECT_EQ(update, 1) << Narrow(c.installed);
            EXPECT_EQ(out->Text, c.expected);
        }
    }
    EXPECT_EQ(Bodies(service, "GetApplicationInfo").size(), 1u);   // fetched once, then kept

    // Revisions count only when asked: 1.2.5 against an installed 1.2.4.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Velmora\\ModuleLedger");
    ParseVersionText(client->AppData().InstalledVersionRecord, u"1.2.4");
    EXPECT_EQ(client->CheckForAppUpdate(true, false, nullptr), 0);
    // Passing false as the first argument fetches the information again, which raises the count
    // below to 2.
    EXPECT_EQ(client->CheckForAppUpdate(false, true, nullptr), 1);
    EXPECT_EQ(Bodies(service, "GetApplicationInfo").size(), 2u);

    g_connected = 0;
    const AppVersionRecord* untouched = nullptr;
    // Without a connection the result is 0 as well, but out is left alone. A caller can thus tell
    // this case from a completed check that found no update, where out is set.
    EXPECT_EQ(client->CheckForAppUpdate(false, false, &untouched), 0);
    EXPECT_EQ(untouched, nullptr);
}

} // namespace
