// The program's start to the title menu, headless and offscreen (llvmpipe): process start to
// the first presented frame showing the menu, with Mesa's shader cache cold (an empty cache
// folder each run) and warm (a folder filled by an untimed run first), and to the first frame
// with all five milestone buttons enabled. The program closes itself at that point
// (BX_QUIT_AT_TITLE, checked at the menu's frame ticks), so each time includes its shut-down.
// A run that never reaches its mark ends at the frame limit instead and takes tens of seconds:
// a time far above the others means the menu or its milestones were not reached.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A private copy of content/ and a private home with the shader caches, made once and removed
// when the benchmark ends (each cold run leaves a cache behind).
struct Folder {
    Folder()
    {
        char pattern[] = "/tmp/bx-front-end-bench-XXXXXX";
        path = mkdtemp(pattern);
        fs::copy(fs::path(BX_SOURCE_DIR_TEXT) / "content", path / "install", fs::copy_options::recursive);
        fs::create_directories(path / "home");
        fs::create_directories(path / "runtime");
        fs::permissions(path / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    }
    ~Folder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

const fs::path& Root()
{
    static const Folder folder;
    return folder.path;
}

// Runs the program until the mark; false when it did not end normally.
bool RunTo(const char* mark, const fs::path& shaderCache)
{
    const fs::path root = Root();
    std::vector<std::string> environment = {
        "HOME=" + (root / "home").string(), "XDG_DOCUMENTS_DIR=" + (root / "home/Documents").string(),
        "XDG_CONFIG_HOME=" + (root / "home/config").string(), "XDG_DATA_HOME=" + (root / "home/data").string(),
        "XDG_RUNTIME_DIR=" + (root / "runtime").string(), "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
        "BX_MESSAGEBOX=stderr", std::string("BX_QUIT_AT_TITLE=") + mark,
        // Older and newer Mesa name the folder differently.
        "MESA_SHADER_CACHE_DIR=" + shaderCache.string(), "MESA_GLSL_CACHE_DIR=" + shaderCache.string(),
        // A limit on the frames in case the mark is never reached.
        "BX_QUIT_AFTER_FRAMES=3000"};
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = BX_BALLOTRIX_PATH;
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, (root / "install").c_str());
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void StartToTitleColdShaderCache(benchmark::State& state)
{
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path cache = Root() / ("cold-cache-" + std::to_string(run++));
        fs::remove_all(cache);
        state.ResumeTiming();
        if (!RunTo("shown", cache)) state.SkipWithError("the program did not end normally");
    }
}
BENCHMARK(StartToTitleColdShaderCache)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void StartToTitleWarmShaderCache(benchmark::State& state)
{
    const fs::path cache = Root() / "warm-cache";
    RunTo("shown", cache);   // fills the cache, untimed
    for (auto _ : state)
        if (!RunTo("shown", cache)) state.SkipWithError("the program did not end normally");
}
BENCHMARK(StartToTitleWarmShaderCache)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void StartToMilestoneButtons(benchmark::State& state)
{
    const fs::path cache = Root() / "warm-cache";
    RunTo("shown", cache);
    for (auto _ : state)
        if (!RunTo("buttons", cache)) state.SkipWithError("the program did not end normally");
}
BENCHMARK(StartToMilestoneButtons)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
