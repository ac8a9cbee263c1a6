// The game program as a player starts it, headless (offscreen video, a copy of content/, a
// private home): a fixed number of frames and a normal end, the data-version mode, a second
// instance, a quit by SIGTERM, full screen, a saved window size larger than the display (on an X
// server of the test's own), the adapter option, the map editor's start, and the way to the
// title menu.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

class ProgramRun : public testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(bxtest::contentDir(), root_ / "install", fs::copy_options::recursive);
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "runtime");
        fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    }

    fs::path UserFolder() const { return root_ / "home" / "Documents" / "My Games" / "Ballotrix"; }
    std::string Log() const { return bxtest::readFile(UserFolder() / "debug.err"); }

    // Starts the program in the installation copy; answers its process id.
    pid_t Start(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment = {})
    {
        std::vector<std::string> environment = {
            "HOME=" + (root_ / "home").string(),
            "XDG_DOCUMENTS_DIR=" + (root_ / "home" / "Documents").string(),
            "XDG_CONFIG_HOME=" + (root_ / "home" / "config").string(),
            "XDG_DATA_HOME=" + (root_ / "home" / "data").string(),
            "XDG_RUNTIME_DIR=" + (root_ / "runtime").string(),
            "SDL_VIDEODRIVER=offscreen",
            "SDL_AUDIODRIVER=dummy",
            "BX_MESSAGEBOX=stderr",
        };
        if (const char* lsan = std::getenv("LSAN_OPTIONS")) environment.push_back(std::string("LSAN_OPTIONS=") + lsan);
        if (const char* asan = std::getenv("ASAN_OPTIONS")) environment.push_back(std::string("ASAN_OPTIONS=") + asan);
        // A variable given again replaces the one above (the video driver of a test's own display).
        for (const std::string& extra : extraEnvironment) {
            const std::string key = extra.substr(0, extra.find('=') + 1);
            std::erase_if(environment, [&](const std::string& e) { return e.compare(0, key.size(), key) == 0; });
        }
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<char*> envp;
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = BX_BALLOTRIX_PATH;
        std::vector<std::string> args = {program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, (root_ / "install").c_str());
        const std::string errors = (root_ / ("stderr" + std::to_string(runs_++))).string();
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string output = (root_ / "stdout").string();
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        pid_t pid = -1;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        lastErrors_ = errors;
        return pid;
    }

    // Waits for the process (at most the given seconds, then kills it); its exit code, or -1.
    // The bound only catches a program that never ends: a sanitizer build on a loaded machine
    // takes a minute or more to start and end the game.
    static int Wait(pid_t pid, int seconds = 400)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int Run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {})
    {
        return Wait(Start(arguments, environment));
    }

    // The log's lines that report a graphics resource, a model or the device still held when its
    // owner ended.
    static std::string LeakLines(const std::string& log)
    {
        std::string found;
        size_t begin = 0;
        while (begin < log.size()) {
            size_t end = log.find('\n', begin);
            if (end == std::string::npos) end = log.size();
            const std::string line = log.substr(begin, end - begin);
            if (line.find("leaked resource") != std::string::npos || line.find("Leaked") != std::string::npos ||
                line.find("not cleared") != std::string::npos)
                found += line + '\n';
            begin = end + 1;
        }
        return found;
    }

    bxtest::TempDir root_;
    int runs_ = 0;
    std::string lastErrors_;
};

TEST_F(ProgramRun, AFixedNumberOfFramesEndsNormally)
{
    ASSERT_EQ(Run({}, {"BX_QUIT_AFTER_FRAMES=5"}), 0);
    const std::string log = Log();
    const size_t entering = log.find("Entering WinMain");
    ASSERT_NE(entering, std::string::npos) << log;
    EXPECT_NE(log.find("Shell initialization complete", entering), std::string::npos);
    EXPECT_NE(log.find("***** Initializing Game *****", entering), std::string::npos);
    // The game's services start in order, and every shipped data file loads.
    const size_t sound = log.find("Initializing sound card.", entering);
    ASSERT_NE(sound, std::string::npos);
    EXPECT_NE(log.find("Create setup screens.", sound), std::string::npos);
    EXPECT_EQ(log.find("LoadXMLData Error"), std::string::npos);
    EXPECT_EQ(log.find("Could not set resource manager base directory"), std::string::npos);
    EXPECT_NE(log.find("WM_CLOSE message received.", entering), std::string::npos);
    EXPECT_NE(log.find("Main Shell terminating normally", entering), std::string::npos);
    EXPECT_EQ(bxtest::readFile(lastErrors_).find("] "), std::string::npos) << "a box was shown";
    // A fresh player gets a window of the desktop's size.
    EXPECT_NE(log.find("windowed mode"), std::string::npos);
    // The title screen's set and figures are let go before the device and the caches end.
    EXPECT_EQ(LeakLines(log), "");
}

TEST_F(ProgramRun, AStartWithoutTheIntroMovieReachesTheTitleMenuAndItsFrameTicks)
{
    // The installation has no intro movie: the start goes on to the title menu, whose first frame
    // tick on screen closes the program (no frame limit: only the title menu ends this run).
    ASSERT_FALSE(fs::exists(root_ / "install" / "Movies" / "BX2012_Intro.bik"));
    ASSERT_EQ(Run({"-W"}, {"BX_QUIT_AT_TITLE=shown"}), 0) << Log();
    const std::string log = Log();
    // The intro was tried first.
    const size_t intro = log.find("Popup Manager Update: Unhiding FullScreenBink");
    ASSERT_NE(intro, std::string::npos) << log;
    const size_t closing = log.find("WM_CLOSE message received.", intro);
    ASSERT_NE(closing, std::string::npos) << log;
    EXPECT_NE(log.find("Main Shell terminating normally", closing), std::string::npos);
}

TEST_F(ProgramRun, TheHashWordWritesTheDataVersionAndNothingElse)
{
    ASSERT_EQ(Run({"/hash"}), 0);
    EXPECT_EQ(bxtest::readFile(root_ / "install" / "hash.txt"), "_T(\"vSROZASJbkDSKHAcYn8P8oLto0tEwtWlzQSQrQFI\")\n");
    EXPECT_NE(bxtest::readFile(root_ / "stdout").find("Outputting data has to hash.txt"), std::string::npos);
    EXPECT_EQ(Log().find("Entering WinMain"), std::string::npos);
    // A path through a folder named "hashes" is no request for it.
    fs::remove(root_ / "install" / "hash.txt");
    ASSERT_EQ(Run({"/tmp/hashes/x", "-W"}, {"BX_QUIT_AFTER_FRAMES=2"}), 0);
    EXPECT_FALSE(fs::exists(root_ / "install" / "hash.txt"));
}

TEST_F(ProgramRun, AnArgumentWithBlanksStaysOneWord)
{
    // A candidate file in a folder with a blank, named on the command line as a launcher passes it
    // (one argument): it is imported whole into the player's candidates, and the program ends.
    const fs::path file = root_.write("my files/Jane Doe.candidatexml", "<Candidate/>");
    ASSERT_EQ(Run({"-W", file.string()}), 0) << Log();
    EXPECT_NE(Log().find("ParseCommandLine:-W \"" + file.string() + "\""), std::string::npos) << Log();
    EXPECT_NE(bxtest::readFile(lastErrors_).find("successfully imported"), std::string::npos) << bxtest::readFile(lastErrors_);
    EXPECT_EQ(bxtest::readFile(UserFolder() / "Candidates" / "Jane Doe.candidatexml"), "<Candidate/>");
}

TEST_F(ProgramRun, ASecondInstanceEndsAtOnceAndSigtermClosesTheFirst)
{
    const pid_t first = Start({"-W"});
    ASSERT_GT(first, 0);
    // Until the first is up, or has ended without getting there (bounded only against a hang).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(400);
    int status = 0;
    bool ended = false;
    while (Log().find("Set update timer.") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        if (waitpid(first, &status, WNOHANG) == first) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended && Log().find("Set update timer.") == std::string::npos) Wait(first, 0);
    ASSERT_FALSE(ended) << "the first instance ended before it was up:\n" << Log();
    ASSERT_NE(Log().find("Set update timer."), std::string::npos) << Log();
    EXPECT_EQ(Run({}), 0);
    kill(first, SIGTERM);
    EXPECT_EQ(Wait(first), 0);
    EXPECT_NE(Log().find("Main Shell terminating normally"), std::string::npos);
}

TEST_F(ProgramRun, WithTheRenderThreadTheGameStillStartsAndEnds)
{
    ASSERT_EQ(Run({"-GFXTHREAD", "-W"}, {"BX_QUIT_AFTER_FRAMES=3"}), 0);
    const std::string log = Log();
    EXPECT_NE(log.find("***** Initializing Game *****"), std::string::npos);
    EXPECT_NE(log.find("Set update timer."), std::string::npos);
    EXPECT_NE(log.find("Main Shell terminating normally"), std::string::npos);
    EXPECT_EQ(LeakLines(log), "");
}

TEST_F(ProgramRun, TheMapEditorOptionShowsTheEditorInsteadOfTheTitleMenu)
{
    for (const char* thread : {"-W", "-GFXTHREAD"}) {
        SCOPED_TRACE(thread);
        std::error_code ignored;
        fs::remove(UserFolder() / "debug.err", ignored);
        ASSERT_EQ(Run({"-MAPEDITOR", thread, "-W"}, {"BX_QUIT_AFTER_FRAMES=5"}), 0);
        const std::string log = Log();
        EXPECT_NE(log.find("Map editor started."), std::string::npos) << log;
        EXPECT_EQ(log.find("could not be made"), std::string::npos);
        EXPECT_NE(log.find("Main Shell terminating normally"), std::string::npos);
    }
}

TEST_F(ProgramRun, FullScreenFromThePreferences)
{
    fs::create_directories(UserFolder());
    std::ofstream(UserFolder() / "Prefs.ini") << "[Video]\nFullscreen=1\nDisplayWidth=1024\nDisplayHeight=768\n";
    ASSERT_EQ(Run({}, {"BX_QUIT_AFTER_FRAMES=3"}), 0);
    EXPECT_NE(Log().find("Main Shell terminating normally"), std::string::npos);
    EXPECT_EQ(Log().find("windowed mode"), std::string::npos);
}

// An X server of the test's own with a screen of the given size, on a display number it picks
// itself; stopped with the object.
class PrivateXServer {
public:
    explicit PrivateXServer(const std::string& screen)
    {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen + "x24",
                                         "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        // The server writes its display number once it accepts connections.
        char number[16] = {};
        ssize_t got = 0;
        while (pid_ > 0 && got < ssize_t(sizeof number - 1)) {
            const ssize_t n = read(fds[0], number + got, sizeof number - 1 - size_t(got));
            if (n <= 0 || number[got + n - 1] == '\n') {
                got += n > 0 ? n : 0;
                break;
            }
            got += n;
        }
        close(fds[0]);
        if (got > 0) display_ = ":" + std::string(number, size_t(got) - (number[got - 1] == '\n' ? 1 : 0));
    }
    ~PrivateXServer()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    // ":N", empty when the server did not start.
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

TEST_F(ProgramRun, AWindowSizeLargerThanTheDisplayFitsTheDisplayAndStaysInThePreferences)
{
    PrivateXServer x("1280x800");
    ASSERT_FALSE(x.Display().empty()) << "no X server (Xvfb) started";
    fs::create_directories(UserFolder());
    const std::string prefs = "[Video]\nFullscreen=0\nDisplayWidth=1600\nDisplayHeight=900\n";
    std::ofstream(UserFolder() / "Prefs.ini") << prefs;
    ASSERT_EQ(Run({}, {"BX_QUIT_AFTER_FRAMES=3", "SDL_VIDEODRIVER=x11", "DISPLAY=" + x.Display()}), 0) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("The window size 1600x900 is larger than the display (1280x800)"), std::string::npos) << log;
    EXPECT_NE(log.find("Shell initialization complete"), std::string::npos) << log;
    EXPECT_NE(log.find("Main Shell terminating normally"), std::string::npos);
    const std::string kept = bxtest::readFile(UserFolder() / "Prefs.ini");
    EXPECT_NE(kept.find("DisplayWidth=1600"), std::string::npos) << kept;
    EXPECT_NE(kept.find("DisplayHeight=900"), std::string::npos) << kept;
}

// The offscreen video's display (1024x768) is made up: the window keeps the size asked for.
TEST_F(ProgramRun, AWindowOnTheOffscreenDisplayKeepsItsSize)
{
    fs::create_directories(UserFolder());
    std::ofstream(UserFolder() / "Prefs.ini") << "[Video]\nFullscreen=0\nDisplayWidth=1280\nDisplayHeight=720\n";
    ASSERT_EQ(Run({}, {"BX_QUIT_AFTER_FRAMES=3"}), 0) << Log();
    const std::string log = Log();
    EXPECT_EQ(log.find("is larger than the display"), std::string::npos) << log;
    EXPECT_NE(log.find("Shell initialization complete"), std::string::npos) << log;
}

TEST_F(ProgramRun, AnAdapterIndexPastTheLastMonitorStartsOnThePrimary)
{
    // The headless display has one monitor: index 0 is it, 3 lies past the last one (windowed
    // and full screen alike).
    struct Case {
        const char* adapter;
        bool fullScreen;
    };
    for (const Case& c : {Case{"0", false}, Case{"3", true}}) {
        SCOPED_TRACE(std::string(c.adapter) + (c.fullScreen ? " full screen" : " windowed"));
        std::error_code ignored;
        fs::remove(UserFolder() / "debug.err", ignored);
        std::vector<std::string> arguments = {"-ADAPTERID", c.adapter};
        if (!c.fullScreen) arguments.push_back("-W");
        else {
            fs::create_directories(UserFolder());
            std::ofstream(UserFolder() / "Prefs.ini") << "[Video]\nFullscreen=1\nDisplayWidth=1024\nDisplayHeight=768\n";
        }
        ASSERT_EQ(Run(arguments, {"BX_QUIT_AFTER_FRAMES=2"}), 0) << Log();
        const std::string log = Log();
        EXPECT_NE(log.find(std::string("ParseCommandLine:-ADAPTERID ") + c.adapter), std::string::npos) << log;
        EXPECT_NE(log.find(c.fullScreen ? "(full screen mode)" : "(windowed mode)"), std::string::npos) << log;
        EXPECT_EQ(log.find("InitializeDirect3D Failed"), std::string::npos) << log;
        EXPECT_EQ(bxtest::readFile(lastErrors_).find("Failed to initialize display"), std::string::npos);
        EXPECT_NE(log.find("Main Shell terminating normally"), std::string::npos);
    }
}

TEST_F(ProgramRun, WithoutTheMarkerFileTheProgramSaysWhereItIs)
{
    fs::remove(root_ / "install" / "binkw32.dll");
    // A start that fails says so in its status too, and why.
    ASSERT_EQ(Run({}, {"BX_QUIT_AFTER_FRAMES=2"}), 2);
    EXPECT_NE(bxtest::readFile(lastErrors_).find("[Error] Incorrect working directory"), std::string::npos);
    EXPECT_NE(bxtest::readFile(lastErrors_).find("The game could not start: the program does not run from its installation folder."),
              std::string::npos)
        << bxtest::readFile(lastErrors_);
}

} // namespace
