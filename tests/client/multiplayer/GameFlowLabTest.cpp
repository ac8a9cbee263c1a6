// The whole flow: two programs on libnorvask.so, each in a home of the NAT lab, log in to the
// HTTPS test service, one creates a game (the service names the lab's facilitator) and the other
// joins it; the connection manager connects them and each is handed the other. The service runs
// beside the test; a tunnel in the test process carries the homes' connections from the lab's
// internet to it, and each home resolves the service's name to the tunnel.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/WebService.h"
#include "tests/client/multiplayer/ConnectionLab.h"

using bx_test::NatLab;

namespace {

// Accepts TCP connections on the lab's facilitator address (a socket made inside that
// namespace) and joins each to the service on this machine's loopback.
class ServiceTunnel {
public:
    ServiceTunnel(const NatLab& lab, uint16_t port) : m_port(port)
    {
        lab.RunInFacilitator([&] {
            m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            inet_pton(AF_INET, NatLab::FACILITATOR_ADDRESS, &a.sin_addr);
            const int on = 1;
            setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            if (bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(m_listener, 16) != 0) {
                close(m_listener);
                m_listener = -1;
            }
        });
        if (m_listener >= 0) m_acceptor = std::thread([this] { Accept(); });
    }
    ~ServiceTunnel()
    {
        m_stop.store(true);
        if (m_acceptor.joinable()) m_acceptor.join();
        for (std::thread& pump : m_pumps) pump.join();
        if (m_listener >= 0) close(m_listener);
    }
    bool Ok() const { return m_listener >= 0; }

private:
    void Accept()
    {
        while (!m_stop.load()) {
            pollfd p{m_listener, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            const int inside = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (inside < 0) continue;
            const int outside = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(m_port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(outside, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                close(inside);
                close(outside);
                continue;
            }
            m_pumps.emplace_back([this, inside, outside] { Pump(inside, outside); });
        }
    }
    void Pump(int a, int b)
    {
        pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        char buffer[16384];
        bool open = true;
        while (open && !m_stop.load()) {
            if (poll(p, 2, 100) <= 0) continue;
            for (int i = 0; i < 2 && open; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = read(p[i].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    open = false;
                    break;
                }
                for (ssize_t sent = 0; sent < n && open;) {
                    const ssize_t w = write(p[1 - i].fd, buffer + sent, static_cast<size_t>(n - sent));
                    if (w <= 0) open = false;
                    else sent += w;
                }
            }
        }
        close(a);
        close(b);
    }

    uint16_t m_port;
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_pumps;   // the acceptor's own; joined after it
};

TEST(GameFlowLab, TwoLoggedInPlayersCreateJoinAndConnect)
{
    std::string why;
    if (!bx_test::NetworkLab::Available(why)) GTEST_SKIP() << why;
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    bxtest::WebService service(bxtest::WebService::Certificate::OtherName);
    ASSERT_TRUE(service.running()) << service.why();
    mp_test::ConnectionLab lab({{NatLab::PortRestricted, 1}, {NatLab::FullCone, 1}}, 0);
    ASSERT_TRUE(lab.Ok()) << lab.Why();
    ServiceTunnel tunnel(lab.Lab(), static_cast<uint16_t>(service.port()));
    ASSERT_TRUE(tunnel.Ok());
    // The service's host (the certificate's other name) for the programs of each home.
    for (unsigned router : {0u, 1u})
        ASSERT_TRUE(lab.Lab().NameInNamespace(lab.Lab().HostNamespace(router, 0), "other-name.invalid",
                                              NatLab::FACILITATOR_ADDRESS));

    Json::Value seed, server;
    server["Address"] = NatLab::FACILITATOR_ADDRESS;
    server["Port"] = static_cast<int>(mp_test::ConnectionLab::FACILITATOR_PORT);
    seed["servers"].append(server);
    service.control("seed", seed);
    const auto account = [&](const std::string& login, const std::string& name) {
        Json::Value player;
        player["PlayerName"] = name;
        player["DefaultPlayer"] = true;
        Json::Value players(Json::arrayValue);
        players.append(player);
        return service.seedAccount(login, "pw", players)["players"][0].asInt();
    };
    const int hostID = account("osgood", "Osgood"), guestID = account("hattie", "Harriet");

    bxtest::TempDir dir;
    const auto program = [&](int router, const std::string& login, std::vector<std::string> tail) {
        std::filesystem::create_directories(dir.path() / login);
        std::vector<std::string> args{"/usr/sbin/ip", "netns", "exec", lab.Lab().HostNamespace(router, 0),
                                      BX_GAME_FLOW_PROGRAM, NORVASK_LIBRARY, dir.str() + "/" + login, login, "pw"};
        args.insert(args.end(), tail.begin(), tail.end());
        std::vector<std::string> environment = mp_test::Isolated(dir);
        environment[0] += "/" + login;
        environment[1] += "/" + login;
        environment.push_back("NORVASK_SERVICE_HOST=other-name.invalid");
        environment.push_back("NORVASK_SERVICE_PORT=" + std::to_string(service.port()));
        environment.push_back("NORVASK_CA_FILE=" + service.caFile().string());
        return std::make_unique<mp_test::Child>(args, environment);
    };
    auto host = program(0, "osgood", {"host"});
    EXPECT_EQ(host->Next("PLAYER", 30000), "PLAYER " + std::to_string(hostID));
    const std::string created = host->Next("CREATED", 30000);
    ASSERT_EQ(created.rfind("CREATED ", 0), 0u) << host->Next("FAILED", 1);
    auto guest = program(1, "hattie", {"guest", created.substr(8)});
    EXPECT_EQ(guest->Next("PLAYER", 30000), "PLAYER " + std::to_string(guestID));
    EXPECT_EQ(guest->Next("JOINED", 30000), "JOINED " + created.substr(8)) << guest->Next("FAILED", 1);
    EXPECT_EQ(host->Next("NATCOMPLETE", 60000), "NATCOMPLETE " + std::to_string(guestID) + " 1");
    EXPECT_EQ(guest->Next("NATCOMPLETE", 60000), "NATCOMPLETE " + std::to_string(hostID) + " 1");
    // Each leaves the game and shuts the library down cleanly (the game's forks stay to the end).
    EXPECT_EQ(guest->Finish(), 0);
    EXPECT_EQ(host->Finish(), 0);
    std::string operations;
    for (const Json::Value& entry : service.requestLog()) operations += entry["operation"].asString() + " ";
    for (const char* op : {"GetServerList", "CreateGame", "JoinGame"})
        EXPECT_NE(operations.find(op), std::string::npos) << op << " in " << operations;
    const Json::Value problems = service.takeProblems();
    EXPECT_EQ(problems["violations"].size(), 0u) << problems.toStyledString();
}

} // namespace
