// upnp_test_gateway: runs the test gateway until SIGTERM or SIGINT, printing "READY ssdp=<port>
// http=<port>" once it listens and one line per request it was asked (to --log or stdout).
#include "tools/upnp-gateway/UpnpGateway.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Translates switches into the options and behaviour of one UpnpGateway and keeps it alive until a
// stop signal. Options go to the constructor, which opens the sockets and starts the threads,
// while the chosen mode is applied afterwards through Change and before the READY line. Requests
// come back through the recorder callback, which writes them to the log from the gateway's
// threads. The log and its mutex therefore have to outlive the gateway, and the inner block in
// main ensures that. Bad switches exit with 2, a log or socket failure with 1.
const char kUsage[] =
    "usage: upnp_test_gateway [--address A] [--ssdp-port N] [--http-port N] [--multicast [GROUP]]\n"
    "         [--mode normal|slow|garbage|never-close|keep-open|silent|error-725|refuse]\n"
    "         [--delay-ms N] [--location-host H] [--log FILE]\n"
    "  --address A        listen on A (default 127.0.0.1); with --multicast, join on A's interface\n"
    "  --multicast GROUP  answer searches sent to GROUP (default 239.255.255.250), port --ssdp-port\n"
    "  --mode             normal; slow (waits --delay-ms before each HTTP answer); garbage (no HTTP);\n"
    "                     never-close (answers without length, never closes); keep-open (with length);\n"
    "                     silent (accepts, never answers); error-725 (finite leases refused with 725);\n"
    "                     refuse (every mapping refused with 718)\n"
    "  --location-host H  the SSDP answer names H instead of A as the description's host\n"
    "  --log FILE         append one line per request: \"SSDP <text>\" or \"HTTP <text>\", with CR, LF,\n"
    "                     backslash and other control bytes escaped\n";

// One request on one line.
std::string Escape(const std::string& text)
{
    std::string out;
    // The byte must be unsigned: as a signed char, 0xe9 would be negative and print as ffffffe9
    // instead of \xe9.
    for (unsigned char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else if (c < 0x20 || c >= 0x7f) {
            // An escape takes five bytes with its terminator: backslash, x, two digits and the
            // null.
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02x", c);
            out += hex;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

// The test on the first character is needed because strtoul turns an empty string into 0, which
// would pass as "choose a free port". A number too large for strtoul comes back as its maximum and
// fails the range test. port changes only on success.
bool ParsePort(const char* text, unsigned short& port)
{
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (!*text || *end || v > 65535)
        return false;
    port = static_cast<unsigned short>(v);
    return true;
}

// Returns the exit code, so that main can report and leave in one statement.
int Usage(const char* why)
{
    std::fprintf(stderr, "upnp_test_gateway: %s\n%s", why, kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bxtools::UpnpGateway::Options options;
    // Replaces the default of 0 with the standard SSDP port; httpPort stays 0, a free port, unless
    // --http-port is given.
    options.ssdpPort = 1900;
    std::string mode = "normal", locationHost, logPath;
    int delayMs = 2000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--multicast") {
            // Tested before the check for a missing value because the group is optional. In
            // "--multicast --log f" the next word starts with a dash, so the default group is used
            // and --log is parsed as its own switch.
            options.multicastGroup = hasValue && argv[i + 1][0] != '-' ? argv[++i] : "239.255.255.250";
        } else if (!hasValue) {
            return Usage(("missing value or unknown switch: " + arg).c_str());
        } else if (arg == "--address") {
            options.address = argv[++i];
        } else if (arg == "--ssdp-port") {
            if (!ParsePort(argv[++i], options.ssdpPort))
                return Usage("bad --ssdp-port");
        } else if (arg == "--http-port") {
            if (!ParsePort(argv[++i], options.httpPort))
                return Usage("bad --http-port");
        } else if (arg == "--mode") {
            mode = argv[++i];
        } else if (arg == "--delay-ms") {
            delayMs = std::atoi(argv[++i]);
            if (delayMs < 0 || delayMs > 600000)
                return Usage("bad --delay-ms");
        } else if (arg == "--location-host") {
            locationHost = argv[++i];
        } else if (arg == "--log") {
            logPath = argv[++i];
        } else {
            return Usage(("unknown switch: " + arg).c_str());
        }
    }

    using Http = bxtools::UpnpGateway::Http;
    Http http = Http::Normal;
    // The modes error-725 and refuse are not Http values: they set these flags and leave http at
    // Normal, so the connection behaves as usual and only the answer to a mapping differs.
    bool permanentOnly = false, refuse = false;
    if (mode == "slow")
        http = Http::Slow;
    else if (mode == "garbage")
        http = Http::Garbage;
    else if (mode == "never-close")
        http = Http::KeepOpenNoLength;
    else if (mode == "keep-open")
        http = Http::KeepOpen;
    else if (mode == "silent")
        http = Http::Silent;
    else if (mode == "error-725")
        permanentOnly = true;
    else if (mode == "refuse")
        refuse = true;
    else if (mode != "normal")
        return Usage(("unknown mode: " + mode).c_str());

    FILE* log = stdout;
    // Append mode keeps the lines of earlier runs.
    if (!logPath.empty() && !(log = std::fopen(logPath.c_str(), "a"))) {
        std::fprintf(stderr, "upnp_test_gateway: cannot open %s: %s\n", logPath.c_str(), std::strerror(errno));
        return 1;
    }
    // The SSDP and HTTP threads both call the recorder, so the lock keeps their lines whole.
    // Flushing after each line lets another process follow the log while the gateway runs.
    std::mutex logMutex;
    options.recorder = [&](const char* kind, const std::string& request) {
        std::lock_guard<std::mutex> lock(logMutex);
        std::fprintf(log, "%s %s\n", kind, Escape(request).c_str());
        std::fflush(log);
    };

    // The gateway's threads inherit the blocked signals; this thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Has to come before the gateway is constructed, since threads take their signal mask from
    // their creator. A signal that arrives during startup stays pending, and sigwait then returns
    // at once.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    int status = 0;
    {
        // The block ends the gateway's life, and so joins its threads, before the log is closed
        // below; otherwise the recorder could write to a closed file.
        bxtools::UpnpGateway gateway(options);
        if (!gateway.Ok()) {
            std::fprintf(stderr, "upnp_test_gateway: %s\n", gateway.Error().c_str());
            status = 1;
        } else {
            // The threads are already running here with the standard behaviour. A client that
            // waits for READY meets the chosen mode, because the line is printed after this
            // change.
            gateway.Change([&](bxtools::UpnpGateway::Behaviour& b) {
                b.http = http;
                b.slowMs = delayMs;
                b.onlyPermanentLeases = permanentOnly;
                b.refuseMapping = refuse;
                // Only the host is fixed here; %PORT% stays in the text for the gateway to fill in
                // with its real HTTP port.
                if (!locationHost.empty())
                    b.ssdpAnswer = "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nST: upnp:rootdevice\r\n"
                                   "USN: uuid:test::upnp:rootdevice\r\nLOCATION: http://" + locationHost +
                                   ":%PORT%/rootDesc.xml\r\n\r\n";
            });
            std::printf("READY ssdp=%u http=%u\n", static_cast<unsigned>(gateway.SsdpPort()),
                        static_cast<unsigned>(gateway.HttpPort()));
            std::fflush(stdout);
            int got = 0;
            // Needs the signals blocked, as done above; which of the two arrived makes no
            // difference.
            sigwait(&stopSignals, &got);
        }
    }
    // Only a file opened here is closed; stdout is left alone.
    if (log != stdout)
        std::fclose(log);
    return status;
}
