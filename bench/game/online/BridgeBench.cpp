// The bridge against the HTTPS test service on loopback with 500 listed games: login to the first
// listing turned into lobby rows, the library's listing alone, and the rows of the 500 games.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "game/campaign/GameSetupData.h"
#include "game/online/CBXTidewellReactor.h"
#include "support/TempDir.h"
#include "support/WebService.h"

namespace {

// Measures the bridge in a second process, because the service's address has to be in the
// environment before the client library loads. The first benchmark to call TheService makes the
// parent seed the service and run the same program with the same arguments. In the child that call
// only installs the row callback, and the benchmarks then log in, list and parse. They share one
// reactor, which the login benchmark destroys and makes again on each iteration.
constexpr int kGames = 500;

// This program's own arguments, to run it again.
std::vector<std::string> OwnArguments()
{
    // Linux gives the arguments here as one block, each ended by a zero byte.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    // For "a\0b\0" the first pass takes "a" and moves to 2, and the second takes "b" and moves to
    // 4, which ends the loop. If the last zero byte is absent, substr stops at the end of the text
    // and the position jumps there. Empty arguments are kept.
    for (size_t at = 0; at < all.size();) {
        const size_t end = all.find('\0', at);
        args.push_back(all.substr(at, end - at));
        at = end == std::string::npos ? all.size() : end + 1;
    }
    return args;
}

// The service with one account and 500 open games. The library reads the service's address from
// its environment when it loads, so this process starts and seeds the service, then runs the
// benchmarks again in a child that has the address, and ends with the child's status.
struct Service {
    bxtest::TempDir home;
    std::unique_ptr<bxtest::WebService> service;
    size_t rows = 0;

    Service()
    {
        // RunInChild does not return, so the lines after it run only in the child, where the
        // variable is set. Without that variable the child would start children of its own.
        if (!std::getenv("BX_BENCH_SERVICE_CHILD")) RunInChild();
        // The callback holds this pointer, so the object must stay where it is. TheService keeps
        // it in a function-local static for that reason.
        CBXTidewellReactor::Services().deliverGameRows = [this](std::vector<std::unique_ptr<CJoinGameDataHelper>> r) {
            rows = r.size();
        };
    }

    void RunInChild()
    {
        setenv("HOME", home.str().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home.str() + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home.str() + "/.local/share").c_str(), 1);
        // A client that honours these variables could otherwise send the loopback requests to a
        // proxy.
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        service = std::make_unique<bxtest::WebService>();
        Json::Value player;
        player["PlayerName"] = "Harriet";
        player["DefaultPlayer"] = true;
        Json::Value players(Json::arrayValue);
        players.append(player);
        service->seedAccount("hattie", "s3cret", players);
        players[0]["PlayerName"] = "Osgood";
        // The games are hosted by a second account, not by the one that logs in. The id of its
        // player comes from the service's reply and is used in every game below.
        const int host = service->seedAccount("osgood", "pw", players)["players"][0].asInt();

        std::vector<uint8_t> setup(WorldSetupLayout::kSize, 0);
        CandidateSetupBlock block;
        block.candidateName = "Whitlock";
        block.partyName = "Federalist";
        WriteCandidateSetupBlock(setup.data(), 0, block);
        GameSpecificDataContext context;
        context.version = "1.00.003";
        // The setup document is written once, and all 500 games carry the same text.
        const std::string document = GameSpecificData::Write(setup, context);
        Json::Value seed;
        for (int i = 0; i < kGames; ++i) {
            Json::Value game;
            game["GameName"] = "Game " + std::to_string(i);
            game["HostPlayerID"] = host;
            game["HostPlayerName"] = "Osgood";
            game["PlayerIDs"].append(host);
            game["GameStateID"] = 1;
            game["MaxPlayers"] = 2;
            game["GameVersion"] = "1.00.003";
            game["GameData"] = document;
            seed["games"].append(game);
        }
        service->control("seed", seed);
        setenv("NORVASK_SERVICE_HOST", "127.0.0.1", 1);
        setenv("NORVASK_SERVICE_PORT", std::to_string(service->port()).c_str(), 1);
        setenv("NORVASK_CA_FILE", service->caFile().c_str(), 1);
        setenv("BX_BENCH_SERVICE_CHILD", "1", 1);
        const std::vector<std::string> args = OwnArguments();
        // Output still buffered in the parent would otherwise appear after the child's, since the
        // parent would not write it until its own exit.
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            std::vector<char*> argv;
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            // execv needs a null pointer after the last argument. The other pointers refer to the
            // strings in args, which must stay unchanged until the call.
            argv.push_back(nullptr);
            execv("/proc/self/exe", argv.data());
            // Reached only if execv fails. _exit leaves without running the exit handlers or
            // flushing the buffers copied from the parent.
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // std::exit does not destroy an object whose constructor is still running, so the service
        // is ended here explicitly, after the child has finished with it.
        service.reset();
        // A child ended by a signal has no exit status, and the parent then reports 1.
        std::exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }
};

Service& TheService()
{
    static Service service;
    return service;
}

// Uses the first account seeded above. Returns null when the login fails, and callers must check
// for that.
CTidewellReactor* LoggedIn()
{
    CTidewellReactor* bridge = GetTidewellReactor();
    bridge->SetCredentials("hattie", "s3cret");
    return bridge->Login() ? bridge : nullptr;
}

void BM_LoginToFirstRows(benchmark::State& state)
{
    Service& service = TheService();
    for (auto _ : state) {
        // Dropping the reactor makes every iteration pay for a new one and a full login.
        DestroyTidewellReactor();
        CTidewellReactor* bridge = LoggedIn();
        if (!bridge) {
            state.SkipWithError("login failed");
            break;
        }
        _QPL_GameDataExA* list = nullptr;
        const int32_t count = bridge->ListGames(&list);
        // A negative count from ListGames is passed on as 0 rather than wrapping to a huge
        // unsigned number.
        bridge->OnGameListReceived(list, count > 0 ? static_cast<uint32_t>(count) : 0);
    }
    state.counters["rows"] = static_cast<double>(service.rows);
}
BENCHMARK(BM_LoginToFirstRows)->Unit(benchmark::kMillisecond);

void BM_LibraryListingAlone(benchmark::State& state)
{
    TheService();
    // Reuses a reactor left by an earlier benchmark and logs in only when there is none, so this
    // also works when run alone through a filter.
    if (!FindTidewellReactor() && !LoggedIn()) {
        state.SkipWithError("login failed");
        return;
    }
    uint32_t count = 0;
    for (auto _ : state) {
        _QPL_GameDataExA* list = nullptr;
        QPLGetAvailableGamesListExA(&list, &count);
        // Freeing the list is inside the loop and so is part of the measured time.
        QPLFreeGameDataListExA(list, count, 1);
    }
    state.counters["games"] = count;
}
BENCHMARK(BM_LibraryListingAlone)->Unit(benchmark::kMillisecond);

void BM_ParseGameList500(benchmark::State& state)
{
    TheService();
    if (!FindTidewellReactor() && !LoggedIn()) {
        state.SkipWithError("login failed");
        return;
    }
    _QPL_GameDataExA* list = nullptr;
    uint32_t count = 0;
    // The listing is fetched once before the loop, so no network time enters the parse figure. The
    // same list is read on every iteration and freed after the last.
    QPLGetAvailableGamesListExA(&list, &count);
    size_t rows = 0;
    for (auto _ : state) {
        // A new vector for each iteration means that destroying the 500 helpers is measured along
        // with making them.
        std::vector<std::unique_ptr<CJoinGameDataHelper>> made;
        GameSpecificData::ParseGameList(list, count, made);
        rows = made.size();
    }
    QPLFreeGameDataListExA(list, count, 1);
    state.counters["games"] = count;
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ParseGameList500)->Unit(benchmark::kMillisecond);

} // namespace
