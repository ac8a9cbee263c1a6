// The front door's marshalling beside the internal calls: the application data out and freed
// beside copying the settings record, the installed version out beside reading the record; and
// a whole initialisation and shut-down against the local HTTPS test service.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "client/api/Norvask.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/ServiceEndpoints.h"
#include "support/TempDir.h"
#include "support/WebService.h"

namespace {

// Times the library's start, its getters and its shut-down through the exports, with plain copies
// of the client's records as the yardstick. Shared prepares the environment and one application
// data structure once; the getter benchmarks then hold an Initialised object around their loop,
// while the last benchmark starts and stops the library inside it. The structure does not own its
// texts: they are literals or the characters of dataFolder, so that string must not change once
// the pointer is taken. The folder is declared first and therefore outlives the service.
struct Fixture {
    std::unique_ptr<bxtest::TempDir> dir;
    std::unique_ptr<bxtest::WebService> service;
    std::string dataFolder;
    _QPL_AppDataExA data;
};

// Fills the fixture on the first call. The application data is written only once the service is
// running, because the lambda returns before that point otherwise.
Fixture& Shared()
{
    static std::once_flag once;
    static Fixture f;
    std::call_once(once, [] {
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        f.dir = std::make_unique<bxtest::TempDir>();
        // Moves the per-user configuration directory into the temporary folder, so the runs
        // neither read nor change the real one. It has to be set before the library is first
        // initialised.
        setenv("XDG_CONFIG_HOME", f.dir->str().c_str(), 1);
        f.service = std::make_unique<bxtest::WebService>();
        if (!f.service->running())
            return;
        ServiceSettings settings = DefaultServiceSettings();
        settings.host = "127.0.0.1";
        settings.port = f.service->port();
        settings.caFile = f.service->caFile().string();
        SetServiceSettings(settings);
        // Assigned before its c_str is stored below; a later assignment could move the characters
        // and leave the pointer dangling.
        f.dataFolder = f.dir->str() + "/data";
        // Leaves the fields that are not named below at 0 or null.
        std::memset(&f.data, 0, sizeof(f.data));
        f.data.Size = sizeof(f.data);
        f.data.ApplicationName = "Ballotrix";
        f.data.ClientName = "Ballotrix";
        f.data.Version = "1.2.3";
        f.data.ApplicationFolder = "/opt/ballotrix";
        f.data.Company = "Ballotrix Games";
        f.data.DataFolder = f.dataFolder.c_str();
        f.data.TitleID = 77;
        f.data.GameServerMode = 2;
        // One chained assignment that sets all three switches to 1.
        f.data.AutoCreateDefaultPlayer = f.data.CheckGameVersions = f.data.AllowAIPlayers = 1;
        f.data.GetApplicationInfoAtStart = 1;
    });
    return f;
}

// A client for the getters (no service needed: it starts without credentials).
struct Initialised {
    Initialised()
    {
        Fixture& f = Shared();
        ok = QPLInitializeClientExA("Get From Velmora", "unused", &f.data) == 1;
        // Gives the library a version record, so the version getter has a text and three numbers
        // to hand out. The cast only fits the literal to a non-const field; nothing may write
        // through it.
        _QPL_AppVersionExA installed = {};
        installed.Size = sizeof(installed);
        installed.Text = const_cast<char*>("1.2.3");
        installed.Major = 1;
        installed.Minor = 2;
        installed.Revision = 3;
        QPLSetInstalledAppVersionExA(&installed);
    }
    // Runs when the benchmark function returns, after the timed loop, so each call of a benchmark
    // works on a library it started itself.
    ~Initialised() { QPLUninitializeClient(); }
    bool ok = false;
};

void BM_GetAppDataExA(benchmark::State& state)
{
    Initialised library;
    for (auto _ : state) {
        _QPL_AppDataExA out = {};
        out.Size = sizeof(out);
        QPLGetAppDataExA(&out);
        // The 0 goes with a structure on the stack: its texts are given back, the structure is
        // not. The arrays handed out by exports are released with 1.
        QPLFreeAppDataExA(&out, 0);
    }
}
BENCHMARK(BM_GetAppDataExA);

void BM_CopySettingsRecord(benchmark::State& state)
{
    Initialised library;
    for (auto _ : state) {
        // Copied by value, so duplicating the record's texts and destroying them again is what
        // gets timed.
        QPLClientSettings copy = GetQPLClient()->AppData();
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopySettingsRecord);

void BM_GetInstalledAppVersionExA(benchmark::State& state)
{
    Initialised library;
    for (auto _ : state) {
        _QPL_AppVersionExA out = {};
        out.Size = sizeof(out);
        QPLGetInstalledAppVersionExA(&out);
        // Each iteration takes a new copy of the version text and returns it; without this call
        // the loop would pile up one text per pass.
        QPLFreeAppVersionExA(&out, 0);
    }
}
BENCHMARK(BM_GetInstalledAppVersionExA);

void BM_ReadInstalledVersionRecord(benchmark::State& state)
{
    Initialised library;
    for (auto _ : state) {
        AppVersionRecord copy = GetQPLClient()->AppData().InstalledVersionRecord;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_ReadInstalledVersionRecord);

// Uses no Initialised object, since a library started outside the loop would disturb the start and
// stop measured here.
void BM_InitializeAndUninitialize(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.service || !f.service->running()) {
        state.SkipWithError("test service not running");
        return;
    }
    for (auto _ : state) {
        if (QPLInitializeClientExA("BXBENCH001", "app-secret", &f.data) != 1) {
            state.SkipWithError("initialisation failed");
            break;
        }
        QPLUninitializeClient();
    }
    f.service->takeProblems();   // aborted keep-alive exchanges at shut-down
}
// Judged by wall-clock time, because much of a start over the network is waiting, which the
// thread's CPU time does not show.
BENCHMARK(BM_InitializeAndUninitialize)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
