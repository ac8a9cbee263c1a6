// nat-facilitator: the NAT facilitator of the client library's online games. Prints
// "READY port=<port> guid=<guid>" once it listens; stops on SIGTERM or SIGINT.
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "NatFacilitator.h"
#include "client/multiplayer/CMultiplayerEngineLibrary.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringUtils.h"

namespace {

// Runs the facilitator as a command-line process. Options are read first, then signals, logging
// and the optional settings file are set up, because the facilitator starts only after them. The
// main thread then pumps it until a signal handler sets g_stop. The exit code is 0 after a normal
// stop or the help text, 1 if the engine did not start and 2 for bad arguments or a missing
// settings file.
const char kUsage[] =
    "usage: nat-facilitator [--port N] [--max-connections N] [--version TEXT] [--settings FILE]\n"
    "                       [--log FILE] [--quiet]\n"
    "  --port N             the UDP port (default 6000; 0 lets the system choose, printed)\n"
    "  --max-connections N  players at once (default 500); the version ping's answer counts\n"
    "                       what is left\n"
    "  --version TEXT       the library version a version ping must carry (default 1.10.33)\n"
    "  --settings FILE      the library's settings file: IsProxyCoordinator=1 in [Setup] makes\n"
    "                       this host a UDP proxy coordinator too\n"
    "  --log FILE           also append the debug lines to FILE\n"
    "  --quiet              no debug lines on the standard output\n";

std::atomic<bool> g_stop{false};

// Only stores the flag; the shutdown itself runs in main, outside the signal handler.
void OnSignal(int) { g_stop.store(true); }

// Accepts a whole decimal number up to limit and leaves value unchanged otherwise. errno is
// cleared first because strtoul sets it on overflow but does not reset it. Empty text and trailing
// characters such as "60x" fail, and "-1" wraps to the largest unsigned long and fails the limit.
bool ParseNumber(const char* text, unsigned long limit, unsigned long& value)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (!*text || *end || errno || v > limit) return false;
    value = v;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string settingsPath, logPath, version = "1.10.33";
    unsigned long port = 6000, maximum = 500;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--port" || arg == "--max-connections" || arg == "--version" ||
                                arg == "--settings" || arg == "--log";
        // An option given last without its value falls through to the unknown-argument branch and
        // exits with 2.
        if (takesValue && i + 1 < argc) {
            const char* value = argv[++i];
            if (arg == "--log") {
                logPath = value;
            } else if (arg == "--settings") {
                settingsPath = value;
            } else if (arg == "--version") {
                version = value;
            } else if (!ParseNumber(value, 65535, arg == "--port" ? port : maximum) ||
                       (arg == "--max-connections" && maximum < 2)) {
                // The shared limit of 65535 lets the port fit its later cast to uint16_t. A
                // maximum of 0 or 1 is refused here too.
                std::fprintf(stderr, "nat-facilitator: bad value for %s: %s\n%s", arg.c_str(), value, kUsage);
                return 2;
            }
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "nat-facilitator: unknown argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    std::error_code error;
    // The error_code overload reports a failed lookup as false instead of throwing.
    if (!settingsPath.empty() && !std::filesystem::is_regular_file(settingsPath, error)) {
        std::fprintf(stderr, "nat-facilitator: no settings file %s\n", settingsPath.c_str());
        return 2;
    }

    // Installed before the start, so a signal arriving during startup is remembered and ends the
    // loop at its first check.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Writing to a closed pipe then returns an error instead of ending the process.
    signal(SIGPIPE, SIG_IGN);

    SetDebugLogPath(ToUtf16(logPath.c_str()).c_str());
    SetConsoleDebugEcho(!quiet);
    setvbuf(stdout, nullptr, _IOLBF, 0);

    std::unique_ptr<PrefsFile> settings;
    if (!settingsPath.empty()) {
        settings = std::make_unique<PrefsFile>(ToUtf16(settingsPath.c_str()).c_str(), false);
        SetLibrarySettingsFile(settings.get());
    }

    int result = 0;
    {
        // The inner block destroys the facilitator before the settings file is withdrawn below.
        NatFacilitator facilitator(ToUtf16(version.c_str()), static_cast<uint32_t>(maximum));
        if (!facilitator.Start(static_cast<uint16_t>(port))) {
            std::fprintf(stderr, "nat-facilitator: the engine did not start on port %lu\n", port);
            result = 1;
        } else {
            // Prints the bound port, since the option may have been 0.
            std::printf("READY port=%u guid=%s\n", static_cast<unsigned>(facilitator.GetPort()),
                        ToUtf8(facilitator.Engine().GetOwnGuidText().c_str()).c_str());
            std::fflush(stdout);
            while (!g_stop.load()) {
                facilitator.Pump();
                // Limits the polling; a signal is noticed at the next check, after at most one
                // pass and one sleep.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            facilitator.Stop();
            std::printf("STOPPED\n");
        }
    }
    // The library holds a plain pointer to settings, so it is cleared before the unique_ptr frees
    // the file on return.
    SetLibrarySettingsFile(nullptr);
    return result;
}
