// From a new client to logged in against the local HTTPS test service (start-up with the
// application information, then the automatic login), beside the same exchanges posted by the
// transport alone; the version text reader and the newest-slot choice per call.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "client/core/AppVersionRecord.h"
#include "client/core/CHttpPoster.h"
#include "client/core/LoginCipher.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/QPLClientSettings.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceEndpoints.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/Registry.h"
#include "support/TempDir.h"
#include "support/WebService.h"

namespace {

// The texts are UTF-16 because the client settings and CHttpPoster take them in that form. The
// three request texts are prepared once so that building them stays out of the timed loop.
struct Fixture {
    std::unique_ptr<bxtest::TempDir> home;
    std::unique_ptr<bxtest::WebService> service;
    std::u16string serviceURL;
    std::u16string infoRequest, loginRequest, profileRequest;
};

std::u16string Wide(const std::string& s) { return ToUtf16(s.c_str()); }

void SetUserValue(const char16_t* name, const std::u16string& text)
{
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kClientRegistryKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    // The size is in bytes and includes the terminating null: a text of 7 characters is stored as
    // (7 + 1) * 2 = 16 bytes.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
}

Fixture& Shared()
{
    // A set-up that returns early is still marked done, so it is not repeated; the benchmarks that
    // need the service test it themselves.
    static std::once_flag once;
    static Fixture f;
    std::call_once(once, [] {
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        // The remembered login lives in a registry of the benchmark's own.
        f.home = std::make_unique<bxtest::TempDir>();
        // Has to happen before the first registry call, which SetUserValue makes further down; the
        // final 1 replaces any value already set.
        setenv("XDG_CONFIG_HOME", f.home->str().c_str(), 1);
        f.service = std::make_unique<bxtest::WebService>();
        if (!f.service->running())
            return;
        ServiceSettings settings = DefaultServiceSettings();
        settings.host = "127.0.0.1";
        settings.port = f.service->port();
        settings.caFile = f.service->caFile().string();
        SetServiceSettings(settings);
        f.serviceURL = Wide(f.service->serviceUrl());

        Json::Value seed;
        Json::Value account;
        // Login and password must equal the plain texts encrypted below, or the automatic login
        // would be refused.
        account["login"] = "harriet";
        account["password"] = "s3cret";
        Json::Value player;
        player["PlayerName"] = "Harriet";
        player["DefaultPlayer"] = true;
        account["players"].append(player);
        seed["accounts"].append(account);
        Json::Value version;
        version["Major"] = 1;
        version["Minor"] = "2";
        version["Revision"] = 3;
        version["ServerType"] = 1;
        version["ProductionType"] = 1;
        // The key 77 is the title id that NewClient and both prepared requests use, so the
        // application information has a version to return.
        seed["applications"]["77"]["Versions"].append(version);
        f.service->control("seed", seed);

        std::u16string name, password;
        // The encrypted forms are used twice: stored as the remembered login, and placed in the
        // prepared login document.
        EncryptString(u"harriet", name);
        EncryptString(u"s3cret", password);
        // These two values are the remembered login that AutoLogin picks up in
        // BM_NewClientToLoggedIn.
        SetUserValue(u"UserName2", name);
        SetUserValue(u"Password2", password);

        // The same documents the client sends, for the transport alone.
        f.infoRequest = u"<?xml version=\"1.0\" encoding=\"utf-8\"?><QPLGetApplicationInfoRequest "
                        u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                        u"xmlns:xsdi=\"http://www.w3.org/2001/XMLSchema\"><TidewellReactorVersion>1.10.33"
                        u"</TidewellReactorVersion><Demo>false</Demo><TitleID>77</TitleID><ServerType>1</ServerType>"
                        u"<ProductionType>1</ProductionType><GetAllVersions>true</GetAllVersions>"
                        u"</QPLGetApplicationInfoRequest>";
        // The title, client name and versions repeat those in NewClient and must be changed
        // together with them, or the two benchmarks stop comparing like with like.
        RequestDocument login(u"Login");
        login.Text(u"TidewellReactorVersion", u"1.10.33");
        login.Bool(u"Demo", false);
        login.Long(u"TitleID", 77);
        login.Text(u"LoginID", name);
        // CDATA lets the encrypted text hold characters such as < and & without escaping.
        login.Cdata(u"Password", password);
        login.Text(u"Client", u"Ballotrix");
        login.Long(u"SecurityMode", 1);
        login.Text(u"Version", u"1.2.3");
        login.Text(u"InstalledVersion", u"1.2.0");
        login.Bool(u"AutoCreateDefaultPlayer", true);
        login.Long(u"DirectConnectListenerPort", 0);
        login.Serialize(f.loginRequest);
    });
    return f;
}

std::unique_ptr<QPL_CLIENT> NewClient(const Fixture& f)
{
    auto client = std::make_unique<QPL_CLIENT>();
    // A reference into the client, so the assignments below configure the client itself.
    QPLClientSettings& a = client->AppData();
    a.ApplicationID = u"BXBENCH001";
    a.ServiceURL = f.serviceURL;
    a.ClientName = u"Ballotrix";
    a.Version = u"1.2.3";
    a.InstalledVersion = u"1.2.0";
    a.TitleID = 77;
    // No login name is given to the client here; it comes from the values stored by Shared().
    a.AutoLogin = 1;
    return client;
}

// The whole path of a program's start: StartUp (application information, keep-alive), then
// AutoLogin with the remembered login (Login and the account profile). Destruction is not timed.
void BM_NewClientToLoggedIn(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.service || !f.service->running()) {
        state.SkipWithError("test service not running");
        return;
    }
    // Set up once, since credentials are input and not part of the start being measured. The
    // application id is the same as in NewClient.
    QPLLoginCredentials credentials;
    credentials.Set(u"BXBENCH001", u"app-secret", 0);
    for (auto _ : state) {
        auto client = NewClient(f);
        // The two calls report success differently: StartUp with 1, AutoLogin with 0. The login is
        // attempted only if the start-up succeeded.
        if (client->StartUp(credentials, client->AppData()) != 1 || client->AutoLogin(0) != 0) {
            state.SkipWithError("start-up or login failed");
            break;
        }
        // The client is destroyed before the log is emptied, so requests made while it shuts down
        // are cleared too. Emptying the log on each pass keeps it from growing with the iteration
        // count.
        state.PauseTiming();
        client.reset();
        f.service->requestLog(true);
        state.ResumeTiming();
    }
}
// Most of a network exchange is waiting, which CPU time would not show, so the wall clock is used.
BENCHMARK(BM_NewClientToLoggedIn)->Unit(benchmark::kMillisecond)->UseRealTime();

// The exchanges of that path alone: the application information and the Login posted by the
// transport (the account profile and keep-alive are alike in cost).
void BM_StartUpExchangesOnly(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.service || !f.service->running()) {
        state.SkipWithError("test service not running");
        return;
    }
    for (auto _ : state) {
        std::u16string reply;
        // Both posters are made anew on each pass, as the client is in the benchmark above, so
        // their construction and destruction are included in the time.
        CHttpPoster info(u"BXBENCH001", f.serviceURL, u"", u"");
        info.PostText(f.infoRequest, reply);
        CHttpPoster login(u"BXBENCH001", f.serviceURL, u"", u"");
        login.PostText(f.loginRequest, reply);
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_StartUpExchangesOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseVersionText(benchmark::State& state)
{
    const std::u16string text = u"1.12rc-beta.345";
    for (auto _ : state) {
        // A new record on each pass keeps the result of one parse from being the starting state of
        // the next.
        AppVersionRecord record;
        benchmark::DoNotOptimize(ParseVersionText(record, text));
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_ParseVersionText);

void BM_ComputeLatestVersion(benchmark::State& state)
{
    // Four slots are filled, two in each of the first two rows. Their middle parts 2, 15b, 150 and
    // 2a mix plain numbers with lettered ones, so the choice has to deal with both forms.
    QPLClientSettings settings;
    ParseVersionText(settings.Versions[0][0], u"1.2.0");
    ParseVersionText(settings.Versions[0][1], u"1.15b.7");
    ParseVersionText(settings.Versions[1][0], u"1.150.0");
    ParseVersionText(settings.Versions[1][1], u"1.2a.9");
    for (auto _ : state) {
        // Works on the same settings each time, so the timing is that of repeating the choice over
        // unchanged versions.
        settings.ComputeLatestVersion();
        benchmark::DoNotOptimize(settings.LatestServerType);
    }
}
BENCHMARK(BM_ComputeLatestVersion);

} // namespace
