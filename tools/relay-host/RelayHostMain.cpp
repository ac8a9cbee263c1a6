// relay-host: the client library's multiplayer engine as a database server that serves as UDP
// proxy coordinator and/or proxy server by the "Setup" section of the settings file named on the
// command line. Prints "READY port=<port> guid=<guid>" once it listens; stops on SIGTERM or
// SIGINT.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "client/multiplayer/CMultiplayerEngineLibrary.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringUtils.h"

namespace {

// Turns the command line into settings for one CMultiplayerEngine, then drives that engine from a
// single thread. main checks the arguments, installs the signal handlers, sets up logging, hands
// over the settings file, and only then starts the engine. The loop that follows pumps packets
// until the flag raised by the signal handler is seen, after which the engine is shut down before
// the settings are withdrawn. The exit code is 2 for a bad command line, 1 when the engine does
// not start and 0 after a requested stop.
const char kUsage[] =
    "usage: relay-host SETTINGS [--port N] [--max-connections N] [--log FILE] [--quiet]\n"
    "  SETTINGS             the library's settings file; its [Setup] section says the roles:\n"
    "                       IsProxyCoordinator=1 makes this host a UDP proxy coordinator,\n"
    "                       ProxyCoordinatorIP/ProxyCoordinatorPort (and IP2/Port2 ... up to 99) name\n"
    "                       the coordinators this host serves as proxy server,\n"
    "                       ProxyCoordinatorPassword the password of both roles\n"
    "  --port N             the UDP port (default 6000; 0 lets the system choose)\n"
    "  --max-connections N  connections at once (default 500)\n"
    "  --log FILE           also append the debug lines to FILE\n"
    "  --quiet              no debug lines on the standard output\n";

std::atomic<bool> g_stop{false};

// Does nothing but store the flag, because little else is allowed inside a signal handler; the
// shutdown work is left to the loop in main.
void OnSignal(int) { g_stop.store(true); }

// Accepts text only if strtoul consumes it to the end, so "60x" fails at the x and an empty string
// fails on its first character. value is written on success only.
bool ParseNumber(const char* text, unsigned long limit, unsigned long& value)
{
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so a stale value would
    // reject a good number.
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (!*text || *end || errno || v > limit) return false;
    value = v;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string settingsPath;
    std::string logPath;
    unsigned long port = 6000;
    unsigned long maximum = 500;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A switch given last without its value skips this branch and ends up as an unknown
        // argument, since it begins with a dash.
        if ((arg == "--port" || arg == "--max-connections" || arg == "--log") && i + 1 < argc) {
            const char* value = argv[++i];
            if (arg == "--log") {
                logPath = value;
            } else if (!ParseNumber(value, arg == "--port" ? 65535 : 65535, arg == "--port" ? port : maximum) ||
                       (arg == "--max-connections" && maximum < 2)) {
                std::fprintf(stderr, "relay-host: bad value for %s: %s\n%s", arg.c_str(), value, kUsage);
                return 2;
            }
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (settingsPath.empty() && !arg.empty() && arg[0] != '-') {
            settingsPath = arg;
        } else {
            std::fprintf(stderr, "relay-host: unknown argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    if (settingsPath.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::error_code error;
    // The overload with an error_code reports an unreadable path as false instead of throwing.
    if (!std::filesystem::is_regular_file(settingsPath, error)) {
        std::fprintf(stderr, "relay-host: no settings file %s\n", settingsPath.c_str());
        return 2;
    }

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Writing to a closed pipe then returns an error instead of ending the process.
    signal(SIGPIPE, SIG_IGN);

    // The library's lines: to the standard output unless quiet, and to the log file when named.
    SetDebugLogPath(ToUtf16(logPath.c_str()).c_str());
    SetConsoleDebugEcho(!quiet);
    // Output to a pipe is fully buffered by default; line buffering lets a reader see each line as
    // it is finished.
    setvbuf(stdout, nullptr, _IOLBF, 0);

    PrefsFile settings(ToUtf16(settingsPath.c_str()).c_str(), false);
    // The library is given a pointer to this local object, so the pointer is reset to null on both
    // ways out below.
    SetLibrarySettingsFile(&settings);

    // Must be set before StartAsDatabaseServer, which is given only the connection limit.
    GetMultiplayerEngineSettings().databasePort = static_cast<uint32_t>(port);
    CMultiplayerEngine engine;
    engine.SetName(u"RelayHost");
    if (!engine.StartAsDatabaseServer(static_cast<uint32_t>(maximum))) {
        std::fprintf(stderr, "relay-host: the engine did not start on port %lu\n", port);
        SetLibrarySettingsFile(nullptr);
        return 1;
    }
    // Read back from the peer because port 0 leaves the choice to the system; the READY line has
    // to name the real port.
    const unsigned bound = engine.GetPeer()->GetBoundAddress(0).GetPort();
    std::printf("READY port=%u guid=%s\n", bound, ToUtf8(engine.GetOwnGuidText().c_str()).c_str());
    std::fflush(stdout);

    while (!g_stop.load()) {
        // Packets are handled on this thread, so a stop request is noticed after the current pass
        // and at most about 10 ms of sleep.
        engine.ProcessPackets();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Runs while the settings file is still registered; keep this order.
    engine.Shutdown(TRUE);
    SetLibrarySettingsFile(nullptr);
    std::printf("STOPPED\n");
    return 0;
}
