// The game program's start: process start to the first presented frame (the program ends
// after it, so the time includes its shut-down), and one empty frame of the running program.
//
// Measured on the 8-core build machine (offscreen llvmpipe, others building at the same time,
// load 20-27): StartToFirstPresent 2.27-2.41 s a run, single runs 1.4-2.1 s; EmptyFrame 17.6 ms.
// Where a start's time goes (strace time stamps of the log): loading the program's libraries
// 0.13 s and their relocations 0.14 s; the start-up system check 0.57 s, nearly all of it the
// first GL context of its display survey (Mesa loads LLVM here, which the device would load
// otherwise); the device 0.68 s, most of it the kernel zero-filling the 4x multisampled back
// buffer's pages; the draw manager's set-up after the device 0.27 s. The shell's own steps
// (preferences, command line, string tables, resource folders) take under 0.1 s together.
// Again with every screen made at start (Debug, load 22-31): StartToFirstPresent 5.0-5.35 s a
// run, EmptyFrame 12.2 ms. Log time stamps of one run: system check 0.36 s, device 0.6 s, data
// files and map list 0.4 s, then 1.2-1.4 s building the creator's backdrop and drawing the stock
// candidates' missing portraits (llvmpipe compiling the shader programs they use), the screens
// 0.55 s, the first frame 0.2 s and the shut-down 0.75 s. The 2 s aim needs the backdrop and the
// portraits made when first shown rather than at start.
// Later (Release, load 38-41): StartToFirstPresent 5.2 s a run, 3.3 s of it the program's own
// processor time (cpu_s). The stock portraits are already drawn only when a screen asks for one
// (none at start). The set is still built at start (about 1.1 s of a traced run, mostly llvmpipe
// compiling the scene and candidate effects, about 0.3 s each), although the first presented
// frame comes before the title menu is first shown; the screens attach the set's graph when they
// are made, so a later build has to keep the graph and load only its models on first sight.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/CDrawManager.h"
#include "game/shell/CBXDrawManager.h"
#include "game/shell/CBXShellDrawManagerHost.h"
#include "platform/win32/Windows.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A private copy of content/ and a private home, made once and removed when the benchmark
// program ends (also after a failed run or a copy that broke off).
class BenchRoot {
public:
    BenchRoot()
    {
        char pattern[] = "/tmp/bx-program-bench-XXXXXX";
        if (!mkdtemp(pattern)) throw fs::filesystem_error("no temporary folder", std::error_code(errno, std::generic_category()));
        path_ = pattern;
        try {
            fs::copy(fs::path(BX_SOURCE_DIR_TEXT) / "content", path_ / "install", fs::copy_options::recursive);
            fs::create_directories(path_ / "home");
            fs::create_directories(path_ / "runtime");
            fs::permissions(path_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        } catch (...) {
            Remove();
            throw;
        }
    }
    ~BenchRoot() { Remove(); }
    BenchRoot(const BenchRoot&) = delete;
    BenchRoot& operator=(const BenchRoot&) = delete;

    const fs::path& Path() const { return path_; }

private:
    void Remove()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }

    fs::path path_;
};

const fs::path& Root()
{
    static const BenchRoot root;
    return root.Path();
}

void StartToFirstPresent(benchmark::State& state)
{
    const fs::path root = Root();
    std::vector<std::string> environment = {
        "HOME=" + (root / "home").string(), "XDG_DOCUMENTS_DIR=" + (root / "home/Documents").string(),
        "XDG_CONFIG_HOME=" + (root / "home/config").string(), "XDG_DATA_HOME=" + (root / "home/data").string(),
        "XDG_RUNTIME_DIR=" + (root / "runtime").string(), "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
        "BX_MESSAGEBOX=stderr", "BX_QUIT_AFTER_FRAMES=1"};
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = BX_BALLOTRIX_PATH;
    char* argv[] = {program.data(), nullptr};
    double cpuSeconds = 0;
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, (root / "install").c_str());
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage used{};
        wait4(pid, &status, 0, &used);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) state.SkipWithError("the program did not end normally");
        // The machine is shared: the program's own processor time says more than the wall clock.
        cpuSeconds += static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                      static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    }
    state.counters["cpu_s"] = benchmark::Counter(cpuSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(StartToFirstPresent)->Unit(benchmark::kMillisecond)->Iterations(5);

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

void EmptyFrame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "BxFrameBench";
    RegisterClassExA(&wc);
    HWND window = CreateWindowExA(0, "BxFrameBench", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr,
                                  nullptr, nullptr);
    int32_t windowed = 1, multisample = 4;
    if (FAILED(CreateDrawManager(window, 1024, 768, &windowed, &multisample, 0, 0, 0))) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        SetGameRootNode();
        GetDrawManager()->ExecuteTaskPass();
        benchmark::DoNotOptimize(GetDrawManager()->RenderFrame());
    }
    CDrawManager* manager = GetDrawManager();
    SetDrawManager(nullptr);
    delete manager;
    DestroyWindow(window);
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond);

} // namespace
