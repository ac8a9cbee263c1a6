// The private cupsd of the printing tests.
#include "tests/platform/print/PrivateCups.h"

#include "tests/support/TestPaths.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace bxtest {
namespace {

// Runs a real cupsd for the lifetime of an object and supplies the shell helpers that feed it and
// read its output. The constructor writes the configuration into its own folder, forks the daemon,
// sets CUPS_SERVER and polls the socket until a connection succeeds. Queues are then made through
// lpadmin, and waitForOutput polls lpstat and the output file. The shared state is pid_: positive
// while the daemon is held, -1 after stop, which turns freeze, thaw and a second stop into no-ops.
// A failed start ends in stop as well, so callers have to test running first.
int freeLoopbackPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    int port = 0;
    // Port 0 in the address lets the kernel choose a free port, and getsockname reads the choice
    // back. The socket is then closed so that cupsd can bind the port itself. On failure the
    // result stays 0.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Connecting proves that somebody is listening, which the mere presence of the socket file would
// not.
bool canConnect(const std::string& path)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A path longer than sun_path is cut and terminated instead of overrunning the field.
    snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", path.c_str());
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok;
}

std::string quote(const std::string& text)
{
    std::string out = "'";
    // Inside single quotes the shell has no escape, so a quote closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

// If the pipe cannot be opened the result is empty and *status is left untouched, which is why
// callers set it to -1 beforehand.
std::string run(const std::string& command, int* status)
{
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
    const int rc = ::pclose(pipe);
    // A command ended by a signal has no exit code and is reported as -1.
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

PdfPage RenderPdfPage(const std::string& pdf, int page)
{
    TempDir folder;
    const std::string prefix = (folder / "page").string(), number = std::to_string(page);
    run("pdftoppm -r 72 -f " + number + " -l " + number + " -singlefile " + quote(pdf) + " " + quote(prefix));
    const std::string ppm = readFile(prefix + ".ppm");
    // "P6\n<w> <h>\n255\n" then the pixels.
    PdfPage out;
    int depth = 0, used = 0;
    // A depth other than 255 is refused, because the loop below takes one byte a channel as a
    // value up to 255.
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &out.width, &out.height, &depth, &used) != 3 || depth != 255 ||
        out.width <= 0 || out.height <= 0)
        return {};
    const size_t start = size_t(used) + 1, count = size_t(out.width) * size_t(out.height);
    if (ppm.size() < start + count * 3) return {};
    out.pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(ppm.data() + start + 3 * i);
        // Packs the three bytes with red on top: 255, 128, 0 becomes 0xFF8000.
        out.pixels[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return out;
}

PrivateCups::PrivateCups()
{
    const std::string d = dir_.str();
    // The filters run as the daemon's unprivileged user: the folder must be reachable to it.
    ::chmod(d.c_str(), 0755);
    for (const char* sub : {"spool", "cache", "state", "tmp", "out"}) fs::create_directories(dir_ / sub);
    ::chmod((dir_ / "out").c_str(), 0777);
    ::chmod((dir_ / "tmp").c_str(), 01777);
    const int port = freeLoopbackPort();
    dir_.write("cupsd.conf", "Listen " + socket() + "\nListen 127.0.0.1:" + std::to_string(port) +
                                 "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    // FileDevice has to be on, as the queues print to file URIs. State and logs stay in the
    // private folder, while the programs and data come from the installed CUPS.
    dir_.write("cups-files.conf", "ServerRoot " + d + "\nRequestRoot " + d + "/spool\nCacheDir " + d +
                                      "/cache\nStateDir " + d + "/state\nTempDir " + d + "/tmp\nErrorLog " + d +
                                      "/error_log\nAccessLog " + d + "/access_log\nPageLog " + d +
                                      "/page_log\nFileDevice Yes\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n");
    const std::string conf = (dir_ / "cupsd.conf").string(), files = (dir_ / "cups-files.conf").string();
    // With -f the daemon stays in the foreground, so pid_ is the daemon itself and later signals
    // reach it. If exec fails, _exit leaves the child without running the test program's exit
    // handlers.
    pid_ = ::fork();
    if (pid_ == 0) {
        ::execlp("cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setenv("CUPS_SERVER", socket().c_str(), 1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        if (canConnect(socket())) return;
        // A child that has already ended, for example with 127 because there is no cupsd, cuts the
        // wait short instead of using up the ten seconds.
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop();
}

PrivateCups::~PrivateCups()
{
    stop();
}

void PrivateCups::stop()
{
    // Besides making a second call harmless this keeps -1 away from kill, where it would address
    // every process the user may signal. SIGCONT goes out first because a frozen daemon would not
    // act on SIGTERM, and waitpid would block.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void PrivateCups::freeze()
{
    // A stopped process keeps its listening socket, so clients are left waiting and not refused.
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void PrivateCups::thaw()
{
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

// options is put into the command unquoted, so that the shell splits "-o media=..." into separate
// arguments; the name and paths are quoted.
bool PrivateCups::addQueue(const std::string& name, const std::string& options)
{
    int status = -1;
    const std::string ppd = fixture("platform/print/data/TestPdfPrinter.ppd").string();
    run("lpadmin -p " + quote(name) + " -E -v " + quote("file://" + outputOf(name)) + " -P " + quote(ppd) + " " + options,
        &status);
    return status == 0;
}

bool PrivateCups::setDefault(const std::string& name)
{
    int status = -1;
    run("lpadmin -d " + quote(name), &status);
    return status == 0;
}

bool PrivateCups::waitForOutput(const std::string& name) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        const std::string pending = run("lpstat -o " + quote(name));
        // Job ids have the form name-number, so "Doc-" in the listing means a job of Doc is
        // pending. A non-empty file is required too, since an empty listing alone does not prove
        // that anything was printed.
        if (pending.find(name + "-") == std::string::npos && fs::exists(outputOf(name)) && fs::file_size(outputOf(name)) > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace bxtest
