// One game's players in a lab of NATs: the facilitator (also the UDP proxy coordinator) and two
// relay hosts on the lab's internet, a connection-manager driver per player in its home. Every
// process is stopped and every namespace removed when the object goes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/client/multiplayer/DriverProcess.h"
#include "tests/support/NatLab.h"
#include "tests/support/TempDir.h"
#include "tests/tools/relay-host/RelayHostProcess.h"

namespace mp_test {

struct LabPlayer {
    unsigned router = 0, host = 0;
    std::vector<std::string> switches;
};

class ConnectionLab {
public:
    static constexpr unsigned FACILITATOR_PORT = 6000;
    static constexpr const char* TITLE = "5";
    static constexpr const char* GAME = "9";

    explicit ConnectionLab(const std::vector<bx_test::NatLab::Router>& routers, unsigned relays = 2) : m_lab(routers)
    {
        if (!m_lab.Ok()) {
            m_why = "the namespaces were not built";
            return;
        }
        m_settings = m_dir.write("facilitator.ini", "[Setup]\nIsProxyCoordinator=1\n").string();
        if (!StartFacilitator()) {
            m_why = "the facilitator did not start";
            return;
        }
        const std::string names = std::string("[Setup]\nProxyCoordinatorIP=") + bx_test::NatLab::FACILITATOR_ADDRESS +
                                  "\nProxyCoordinatorPort=" + std::to_string(FACILITATOR_PORT) + "\n";
        for (unsigned i = 0; i < relays; ++i) {
            const std::string path = m_dir.write("relay" + std::to_string(i) + ".ini", names).string();
            m_relays.push_back(std::make_unique<relay_test::RelayHostProcess>(
                std::vector<std::string>{BX_RELAY_HOST, path, "--port", "0"}, m_lab.FacilitatorNamespace()));
            if (m_relays.back()->WaitLine("ProxyServer - Server login success.", 20000).empty()) {
                m_why = "a relay host did not log in to the coordinator";
                return;
            }
        }
        m_ok = true;
    }
    ~ConnectionLab()
    {
        m_players.clear();   // before the facilitator: each ends its session first
        m_relays.clear();
        m_gateways.clear();
        m_facilitator.reset();
    }
    ConnectionLab(const ConnectionLab&) = delete;
    ConnectionLab& operator=(const ConnectionLab&) = delete;

    bool Ok() const { return m_ok; }
    const std::string& Why() const { return m_why; }
    bx_test::NatLab& Lab() { return m_lab; }

    // A player of the game (the host is player 1) started in its home; the start is awaited.
    Child& Join(int playerID, const LabPlayer& where)
    {
        const std::string id = std::to_string(playerID);
        std::vector<std::string> args{"/usr/sbin/ip", "netns", "exec", m_lab.HostNamespace(where.router, where.host),
                                      BX_MANAGER_DRIVER, bx_test::NatLab::FACILITATOR_ADDRESS,
                                      std::to_string(FACILITATOR_PORT), id, TITLE, GAME};
        args.insert(args.end(), where.switches.begin(), where.switches.end());
        m_homes.push_back(std::make_unique<bxtest::TempDir>());
        std::vector<std::string> environment = Isolated(*m_homes.back());
        // Each player's debug log; BX_LAB_LOGS=folder keeps them there (to read a failed run).
        const char* logs = std::getenv("BX_LAB_LOGS");
        const std::string prefix = logs ? std::string(logs) + "/" + std::to_string(getpid()) + "-" +
                                              m_lab.HostNamespace(where.router, where.host) + "-p"
                                        : (m_dir.path() / "p").string();
        m_logs[playerID] = prefix + id + ".log";
        environment.push_back("BX_DRIVER_LOG=" + prefix);
        m_players.push_back(std::make_unique<Child>(args, environment));
        Child& player = *m_players.back();
        const std::string started = player.Ask("start 0", "STARTED", 20000);
        EXPECT_EQ(started.rfind("STARTED 1 ", 0), 0u) << "player " << id << ": " << started;
        return player;
    }

    // The lines of the player's debug log holding 'part'.
    std::vector<std::string> LogLines(int playerID, const std::string& part)
    {
        std::vector<std::string> found;
        std::ifstream in(m_logs[playerID]);
        for (std::string line; std::getline(in, line);)
            if (line.find(part) != std::string::npos) found.push_back(line);
        return found;
    }

    // The status of the player's entry for 'other' once the exchange has set it (2 direct,
    // 3 NAT punchthrough, 4 UDP proxy); 1 or 0 when it did not within the wait.
    static uint32_t SettledStatus(Child& player, int other, int ms = 15000)
    {
        uint32_t status = 0;
        for (int waited = 0; waited <= ms; waited += 100) {
            const std::string line = player.Ask("entry " + std::to_string(other), "ENTRY");
            status = line.size() > 6 ? static_cast<uint32_t>(std::atoi(line.c_str() + 6)) : 0;
            if (status >= 2) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return status;
    }

    // The test UPnP gateway on the LAN side of the router's namespace, answering searches for
    // the SSDP group; its requests go to the returned log file.
    std::string StartGateway(unsigned router)
    {
        const std::string log = (m_dir.path() / ("gateway" + std::to_string(router) + ".log")).string();
        const std::string address = "10.78." + std::to_string(10 + router) + ".1";
        m_gateways.push_back(std::make_unique<relay_test::RelayHostProcess>(
            std::vector<std::string>{BX_UPNP_GATEWAY, "--address", address, "--multicast", "--ssdp-port", "1900", "--log",
                                     log},
            m_lab.RouterNamespace(router)));
        return m_gateways.back()->WaitLine("READY ").empty() ? std::string() : log;
    }

    // Forwardings the relay hosts started (a player pair connected through the UDP proxy).
    size_t Forwardings()
    {
        size_t count = 0;
        for (auto& relay : m_relays) count += relay->CountLines("UDPForwarder - StartForwarding");
        return count;
    }

    bool StartFacilitator()
    {
        m_facilitator = std::make_unique<FacilitatorProcess>(std::vector<std::string>{"--settings", m_settings},
                                                             m_lab.FacilitatorNamespace(), FACILITATOR_PORT);
        return m_facilitator->ready;
    }
    // The facilitator goes without a word (its players see the connection lost).
    void KillFacilitator()
    {
        if (m_facilitator) m_facilitator->process->Kill();
    }

private:
    bx_test::NatLab m_lab;
    bxtest::TempDir m_dir;
    std::string m_settings;
    std::string m_why;
    std::unique_ptr<FacilitatorProcess> m_facilitator;
    std::vector<std::unique_ptr<relay_test::RelayHostProcess>> m_relays;
    std::vector<std::unique_ptr<relay_test::RelayHostProcess>> m_gateways;
    std::vector<std::unique_ptr<bxtest::TempDir>> m_homes;
    std::vector<std::unique_ptr<Child>> m_players;
    std::map<int, std::string> m_logs;
    bool m_ok = false;
};

} // namespace mp_test
