// UPnP port mapping across a real link: the test gateway program answers in one network
// namespace, the client discovers it by multicast from another, joined by a veth pair.
#include "engine/foundation/UPNPNAT.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char kGatewayAddress[] = "10.231.7.1";
constexpr char kClientAddress[] = "10.231.7.2";
constexpr char kOtherAddress[] = "10.231.7.3";   // on the link, but held by nobody

// Runs a program (no shell) and waits for it; its exit status, or -1 when it could not run.
int Run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // posix_spawn, not fork: cheap even for a large (sanitized) test process.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    const int code = WEXITSTATUS(status);
    return code == 127 ? -1 : code;
}

// Two namespaces made for this run, "<prefix>-a" (the gateway's) and "<prefix>-b" (the
// client's), joined by a veth pair with multicast on and a route for the SSDP group in both.
// Removed (with the link) when the object goes.
class NamespacePair {
public:
    NamespacePair() : a_("bxupnp-" + std::to_string(getpid()) + "-a"), b_("bxupnp-" + std::to_string(getpid()) + "-b") {}
    ~NamespacePair()
    {
        if (madeA_)
            Run({"ip", "netns", "del", a_});
        if (madeB_)
            Run({"ip", "netns", "del", b_});
    }
    NamespacePair(const NamespacePair&) = delete;
    NamespacePair& operator=(const NamespacePair&) = delete;

    // "" when the lab stands, else why not.
    std::string Build()
    {
        if (geteuid() != 0)
            return "network namespaces need root";
        if (Run({"ip", "-V"}) != 0)
            return "the ip command (iproute2) is missing";
        madeA_ = Run({"ip", "netns", "add", a_}) == 0;
        madeB_ = madeA_ && Run({"ip", "netns", "add", b_}) == 0;
        if (!madeB_)
            return "ip netns add failed (no namespace support here?)";
        const std::vector<std::vector<std::string>> steps = {
            {"ip", "-n", a_, "link", "add", "veth0", "type", "veth", "peer", "name", "veth1", "netns", b_},
            {"ip", "-n", a_, "addr", "add", std::string(kGatewayAddress) + "/24", "dev", "veth0"},
            {"ip", "-n", b_, "addr", "add", std::string(kClientAddress) + "/24", "dev", "veth1"},
            {"ip", "-n", a_, "link", "set", "lo", "up"},
            {"ip", "-n", b_, "link", "set", "lo", "up"},
            {"ip", "-n", a_, "link", "set", "veth0", "multicast", "on", "up"},
            {"ip", "-n", b_, "link", "set", "veth1", "multicast", "on", "up"},
            {"ip", "-n", a_, "route", "add", "239.255.255.250/32", "dev", "veth0"},
            {"ip", "-n", b_, "route", "add", "239.255.255.250/32", "dev", "veth1"},
        };
        for (const auto& step : steps) {
            if (Run(step) != 0) {
                std::string text;
                for (const std::string& s : step)
                    text += s + " ";
                return "failed: " + text;
            }
        }
        return "";
    }

    const std::string& GatewaySide() const { return a_; }
    const std::string& ClientSide() const { return b_; }

private:
    std::string a_, b_;
    bool madeA_ = false, madeB_ = false;
};

// Runs work on a thread of its own that has entered the namespace; false when it could not enter.
bool InNamespace(const std::string& name, const std::function<void()>& work)
{
    bool entered = false;
    std::thread thread([&] {
        const int fd = open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        entered = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
        if (fd >= 0)
            close(fd);
        if (entered)
            work();
    });
    thread.join();
    return entered;
}

// The gateway program running in a namespace; stopped (SIGTERM, then SIGKILL) when the object goes.
class GatewayProcess {
public:
    GatewayProcess(const std::string& ns, const std::vector<std::string>& extra, const std::string& log)
    {
        std::vector<std::string> args = {BX_UPNP_GATEWAY_PROGRAM, "--address", kGatewayAddress, "--multicast",
                                         "--ssdp-port", "1900", "--log", log};
        args.insert(args.end(), extra.begin(), extra.end());
        // "ip netns exec" runs the program itself (same process id) inside the namespace.
        args.insert(args.begin(), {"ip", "netns", "exec", ns});
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        output_ = out[0];
    }
    ~GatewayProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            bool gone = false;
            for (int i = 0; i < 300 && !gone; ++i) {   // up to 3 s
                gone = waitpid(pid_, &status, WNOHANG) == pid_;
                if (!gone)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!gone) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
            // A clean stop also means no sanitizer found fault with the gateway.
            EXPECT_TRUE(gone && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the gateway did not stop cleanly";
        }
        if (output_ >= 0)
            close(output_);
    }
    GatewayProcess(const GatewayProcess&) = delete;
    GatewayProcess& operator=(const GatewayProcess&) = delete;

    // Waits (3 s at most) for the "READY ..." line; true when it came.
    bool WaitReady()
    {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (pid_ > 0 && output_ >= 0 && text.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd p{output_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buffer[256];
            const ssize_t got = read(output_, buffer, sizeof(buffer));
            if (got <= 0)
                break;
            text.append(buffer, static_cast<size_t>(got));
        }
        return text.rfind("READY ", 0) == 0;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
};

// What the client saw in the other namespace.
struct ClientResult {
    bool found = false;
    bool mapped = false;
    std::string describeUrl;
    std::string controlUrl;
    std::string error;
    unsigned int lease = 99999;
    std::chrono::milliseconds took{0};
};

// One HTTP exchange with a raw socket (the client library sends no DeletePortMapping): the
// gateway's whole answer, read until it closes or 2 s pass.
std::string HttpExchange(const std::string& url, const std::string& request)
{
    std::string host, path;
    unsigned short port = 0;
    if (!UPNPNAT::ParseUrl(url, host, port, path))
        return "";
    // The client library's socket layer: the system's socket headers clash with it.
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return "";
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        WSACleanup();
        return "";
    }
    const DWORD wait = 2000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof(wait));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = static_cast<ULONG>(inet_addr(host.c_str()));
    std::string answer;
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
        send(s, request.data(), static_cast<int>(request.size()), 0) == static_cast<int>(request.size())) {
        char buffer[4096];
        int got = 0;
        while ((got = recv(s, buffer, sizeof(buffer), 0)) > 0)
            answer.append(buffer, static_cast<size_t>(got));
    }
    closesocket(s);
    WSACleanup();
    return answer;
}

ClientResult RunClient(const std::string& ns, unsigned int ioTimeoutMs)
{
    ClientResult r;
    const bool entered = InNamespace(ns, [&] {
        const auto start = std::chrono::steady_clock::now();
        UPNPNAT nat;
        if (!nat.init(1, 100))
            return;
        nat.set_io_timeout(ioTimeoutMs);   // the search goes to the standard group and port
        r.found = nat.discovery();
        r.describeUrl = nat.get_describe_url();
        r.controlUrl = nat.get_control_url();
        if (r.found) {
            r.mapped = nat.add_port_mapping("Ballotrix", kClientAddress, 3074, 3074, "UDP");
            r.lease = nat.get_granted_lease();
        }
        r.error = nat.get_last_error();
        r.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    });
    EXPECT_TRUE(entered) << "could not enter " << ns;
    return r;
}

// Each logged request, as "SSDP <text>" or "HTTP <text>" with CR and LF written as \r and \n.
std::vector<std::string> LogLines(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    const std::string text = bxtest::readFile(path);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

size_t CountStarting(const std::vector<std::string>& lines, const std::string& start)
{
    size_t n = 0;
    for (const std::string& l : lines)
        n += l.rfind(start, 0) == 0;
    return n;
}

// One namespace pair serves every test of the suite; each test runs its own gateway processes.
class UpnpNamespaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        lab = std::make_unique<NamespacePair>();
        whyNot = lab->Build();
    }
    static void TearDownTestSuite() { lab.reset(); }

    void SetUp() override
    {
        if (!whyNot.empty())
            GTEST_SKIP() << "UPnP namespace test skipped: " << whyNot;
    }

    // Starts the gateway with the extra switches, runs the client once, stops the gateway.
    // `then`, when given, runs in the client's namespace while the gateway still runs.
    ClientResult Exchange(const std::vector<std::string>& extra, unsigned int ioTimeoutMs, std::vector<std::string>& log,
                          const std::function<void(const ClientResult&)>& then = {})
    {
        const auto logPath = temp / ("gateway-" + std::to_string(++runs) + ".log");
        ClientResult r;
        {
            GatewayProcess gateway(lab->GatewaySide(), extra, logPath.string());
            if (!gateway.WaitReady()) {
                ADD_FAILURE() << "the gateway program did not start";
                return r;
            }
            r = RunClient(lab->ClientSide(), ioTimeoutMs);
            if (then) {
                EXPECT_TRUE(InNamespace(lab->ClientSide(), [&] { then(r); }));
            }
        }
        log = LogLines(logPath);
        return r;
    }

    static std::unique_ptr<NamespacePair> lab;
    static std::string whyNot;
    bxtest::TempDir temp;
    int runs = 0;
};

std::unique_ptr<NamespacePair> UpnpNamespaceTest::lab;
std::string UpnpNamespaceTest::whyNot;

const std::string kSearchLine = "SSDP M-SEARCH * HTTP/1.1\\r\\nST:UPnP:rootdevice\\r\\nMX: 3\\r\\n"
                                "Man:\"ssdp:discover\"\\r\\nHOST: 239.255.255.250:1900\\r\\n\\r\\n";

TEST_F(UpnpNamespaceTest, DiscoversByMulticastAndMapsWithAFiniteLease)
{
    std::vector<std::string> log;
    std::string deleteAnswer;
    const ClientResult r = Exchange({}, 2000, log, [&](const ClientResult& found) {
        // The gateway also takes the removal of a mapping.
        const std::string body =
            "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
            "<u:DeletePortMapping xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\"><NewRemoteHost>"
            "</NewRemoteHost><NewExternalPort>3074</NewExternalPort><NewProtocol>UDP</NewProtocol>"
            "</u:DeletePortMapping></s:Body></s:Envelope>";
        deleteAnswer = HttpExchange(found.controlUrl, "POST /ctl/IPConn HTTP/1.1\r\nHOST: " + std::string(kGatewayAddress) +
                                             "\r\nSOAPACTION:\"urn:schemas-upnp-org:service:WANIPConnection:1"
                                             "#DeletePortMapping\"\r\nContent-Length: " +
                                             std::to_string(body.size()) + "\r\n\r\n" + body);
    });
    ASSERT_TRUE(r.found) << r.error;
    EXPECT_EQ(r.describeUrl.rfind(std::string("http://") + kGatewayAddress + ":", 0), 0u) << r.describeUrl;
    EXPECT_EQ(r.controlUrl.rfind(std::string("http://") + kGatewayAddress + ":", 0), 0u) << r.controlUrl;
    EXPECT_TRUE(r.mapped) << r.error;
    EXPECT_EQ(r.lease, 14400u);

    EXPECT_EQ(deleteAnswer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << deleteAnswer;
    EXPECT_NE(deleteAnswer.find("<u:DeletePortMappingResponse"), std::string::npos) << deleteAnswer;

    // The search reached the gateway only through the group; then the description, the request
    // and the removal.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], kSearchLine);
    EXPECT_EQ(log[1].rfind("HTTP GET /rootDesc.xml HTTP/1.1\\r\\nHost: " + std::string(kGatewayAddress) + ":", 0), 0u)
        << log[1];
    EXPECT_EQ(log[2].rfind("HTTP POST /ctl/IPConn HTTP/1.1\\r\\n", 0), 0u) << log[2];
    for (const std::string& part : std::vector<std::string>{"#AddPortMapping\"", "<NewExternalPort>3074</NewExternalPort>",
                                   "<NewProtocol>UDP</NewProtocol>",
                                   std::string("<NewInternalClient>") + kClientAddress + "</NewInternalClient>",
                                   "<NewPortMappingDescription>Ballotrix</NewPortMappingDescription>",
                                   "<NewLeaseDuration>14400</NewLeaseDuration>"})
        EXPECT_NE(log[2].find(part), std::string::npos) << part;
    EXPECT_NE(log[3].find("#DeletePortMapping\"\\r\\n"), std::string::npos) << log[3];
}

TEST_F(UpnpNamespaceTest, PermanentOnlyGatewayGetsLeaseZeroAfterError725)
{
    std::vector<std::string> log;
    const ClientResult r = Exchange({"--mode", "error-725"}, 2000, log);
    ASSERT_TRUE(r.found) << r.error;
    EXPECT_TRUE(r.mapped) << r.error;
    EXPECT_EQ(r.lease, 0u);
    ASSERT_EQ(CountStarting(log, "HTTP POST "), 2u);
    EXPECT_NE(log[2].find("<NewLeaseDuration>14400</NewLeaseDuration>"), std::string::npos);
    EXPECT_NE(log[3].find("<NewLeaseDuration>0</NewLeaseDuration>"), std::string::npos);
}

TEST_F(UpnpNamespaceTest, AnswerNamingAnotherHostIsNotFollowed)
{
    std::vector<std::string> log;
    const ClientResult r = Exchange({"--location-host", kOtherAddress}, 2000, log);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.error, "Fail to find an UPNP NAT.\n");
    EXPECT_EQ(CountStarting(log, "SSDP "), 1u);
    EXPECT_EQ(CountStarting(log, "HTTP "), 0u);
}

// A gateway that is slow, talks nonsense or never closes its connection costs the client at
// most its time-outs; the bound below only catches a hang.
TEST_F(UpnpNamespaceTest, FaultyGatewaysNeverHangTheClient)
{
    struct Case {
        std::vector<std::string> switches;
        unsigned int ioTimeoutMs;
        bool found;
        bool mapped;
    } cases[] = {
        {{"--mode", "slow", "--delay-ms", "200"}, 2000, true, true},    // slow, within the client's patience
        {{"--mode", "slow", "--delay-ms", "2500"}, 300, false, false},  // slower than the read time-out
        {{"--mode", "garbage"}, 300, false, false},
        {{"--mode", "never-close"}, 300, true, true},   // the read time-out ends each answer
        {{"--mode", "keep-open"}, 2000, true, true},    // the announced length ends each answer
        {{"--mode", "silent"}, 300, false, false},
    };
    for (const Case& c : cases) {
        const std::string name = c.switches[1] + (c.switches.size() > 2 ? " " + c.switches[3] : "");
        std::vector<std::string> log;
        const ClientResult r = Exchange(c.switches, c.ioTimeoutMs, log);
        EXPECT_EQ(r.found, c.found) << name << ": " << r.error;
        EXPECT_EQ(r.mapped, c.mapped) << name << ": " << r.error;
        EXPECT_LT(r.took, std::chrono::seconds(15)) << name;
        EXPECT_GE(CountStarting(log, "HTTP GET "), 1u) << name;
    }
}

} // namespace
