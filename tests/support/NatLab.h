// A network lab of NATs for one test: a facilitator on an "internet" (a bridge in its own
// namespace) and routers on it, each with hosts on its own LAN behind a NAT of a chosen kind.
// Every namespace is named with the process id and a counter and removed when the lab ends.
//
//   facilitator 10.78.0.10/24 ---+
//   router i    10.78.0.(20+i)  -+- bridge;  router i's LAN 10.78.(10+i).0/24, router .1,
//                                            host j at .(2+j), default route through the router
//
// Kinds: FullCone (every UDP port of the router's address forwarded to its first host, outgoing
// ports kept), PortRestricted (masquerade: ports kept, only answers of a contacted address and
// port come in), Symmetric (masquerade with a random port per destination). Like home routers,
// a router drops what is sent to itself from the internet, so unanswered packets leave no state
// there. Needs root, iproute2 and nftables (NetworkLab::Available). A lab whose process died
// before removing its namespaces is removed (half an hour on) by the next lab made on the machine.
#pragma once

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/NetworkLab.h"

namespace bx_test {

class NatLab {
public:
    enum Kind { FullCone, PortRestricted, Symmetric };
    struct Router {
        Kind kind;
        unsigned hosts;     // 1 to 8
    };
    static constexpr const char* FACILITATOR_ADDRESS = "10.78.0.10";

    static const char* KindName(Kind kind)
    {
        return kind == FullCone ? "full cone" : kind == PortRestricted ? "port-restricted" : "symmetric";
    }

    explicit NatLab(const std::vector<Router>& routers) : m_routers(routers)
    {
        static std::atomic<int> counter{0};
        m_prefix = "bxn" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-";
        RemoveLabsOfDeadProcesses();
        m_ok = Build();
    }
    ~NatLab()
    {
        std::vector<std::string> lines;
        std::error_code error;
        for (const std::string& name : m_namespaces) {
            lines.push_back("netns del " + name);
            std::filesystem::remove_all("/etc/netns/" + name, error);
        }
        Batch(lines, std::string(), true);
    }
    NatLab(const NatLab&) = delete;
    NatLab& operator=(const NatLab&) = delete;

    bool Ok() const { return m_ok; }
    std::string FacilitatorNamespace() const { return m_prefix + "fac"; }
    std::string RouterNamespace(unsigned router) const { return m_prefix + "r" + std::to_string(router); }
    std::string HostNamespace(unsigned router, unsigned host) const
    {
        return m_prefix + "h" + std::to_string(router) + "-" + std::to_string(host);
    }
    static std::string RouterWanAddress(unsigned router) { return "10.78.0." + std::to_string(20 + router); }
    static std::string HostAddress(unsigned router, unsigned host)
    {
        return "10.78." + std::to_string(10 + router) + "." + std::to_string(2 + host);
    }
    bool RunInFacilitator(const std::function<void()>& work) const
    {
        return NetworkLab::RunInNamespace(FacilitatorNamespace(), work);
    }
    bool RunInHost(unsigned router, unsigned host, const std::function<void()>& work) const
    {
        return NetworkLab::RunInNamespace(HostNamespace(router, host), work);
    }

    // Programs that "ip netns exec" runs in the namespace resolve the name to the address (the
    // namespace's own hosts file, removed with the lab).
    bool NameInNamespace(const std::string& ns, const std::string& name, const std::string& address) const
    {
        std::error_code error;
        std::filesystem::create_directories("/etc/netns/" + ns, error);
        std::ofstream hosts("/etc/netns/" + ns + "/hosts");
        hosts << "127.0.0.1 localhost\n" << address << " " << name << "\n";
        return !error && hosts.good();
    }

    // The routers drop what their homes send each other: those players never meet directly.
    bool DropBetween(unsigned first, unsigned second) const
    {
        const auto drop = [this](unsigned router, unsigned other) {
            return NetworkLab::Run("ip netns exec " + RouterNamespace(router) +
                                   " nft 'add chain ip bxnat between { type filter hook forward priority 0; }; "
                                   "add rule ip bxnat between ip daddr " + RouterWanAddress(other) + " drop'");
        };
        return drop(first, second) && drop(second, first);
    }

private:
    // Namespaces named "bxn<pid>-..." whose process is gone (killed mid-test).
    static void RemoveLabsOfDeadProcesses()
    {
        std::vector<std::string> lines;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/var/run/netns", error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("bxn", 0) != 0) continue;
            char* end = nullptr;
            const long pid = std::strtol(name.c_str() + 3, &end, 10);
            // Only old ones: a process of another PID namespace may share this folder.
            const auto age = std::filesystem::file_time_type::clock::now() - entry.last_write_time(error);
            if (pid > 0 && end && *end == '-' && !error && age > std::chrono::minutes(30) &&
                kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                lines.push_back("netns del " + name);
        }
        if (!lines.empty()) Batch(lines, std::string(), true);
        // Per-namespace files a test left for "ip netns exec" (its hosts file, say).
        for (const auto& entry : std::filesystem::directory_iterator("/etc/netns", error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("bxn", 0) == 0 && !std::filesystem::exists("/var/run/netns/" + name, error))
                std::filesystem::remove_all(entry.path(), error);
        }
    }
    // Runs 'lines' through one "ip -batch" (in namespace 'ns' when given): one process for many
    // commands keeps building a lab fast on a busy machine.
    static bool Batch(const std::vector<std::string>& lines, const std::string& ns = std::string(), bool force = false)
    {
        const std::string command =
            "ip " + (ns.empty() ? std::string() : "-n " + ns + " ") + (force ? "-force " : "") + "-batch - >/dev/null 2>&1";
        FILE* pipe = popen(command.c_str(), "w");
        if (!pipe) return false;
        for (const std::string& line : lines) std::fprintf(pipe, "%s\n", line.c_str());
        return pclose(pipe) == 0;
    }
    bool Build()
    {
        const std::string net = m_prefix + "net", fac = FacilitatorNamespace();
        m_namespaces = {net, fac};
        for (unsigned i = 0; i < m_routers.size(); ++i) {
            m_namespaces.push_back(RouterNamespace(i));
            for (unsigned j = 0; j < m_routers[i].hosts; ++j) m_namespaces.push_back(HostNamespace(i, j));
        }
        // The namespaces and the cables between them.
        std::vector<std::string> root;
        for (const std::string& name : m_namespaces) root.push_back("netns add " + name);
        root.push_back("link add w0 netns " + fac + " type veth peer name pf netns " + net);
        for (unsigned i = 0; i < m_routers.size(); ++i) {
            root.push_back("link add w0 netns " + RouterNamespace(i) + " type veth peer name p" + std::to_string(i) +
                           " netns " + net);
            for (unsigned j = 0; j < m_routers[i].hosts; ++j)
                root.push_back("link add e0 netns " + HostNamespace(i, j) + " type veth peer name l" +
                               std::to_string(j) + " netns " + RouterNamespace(i));
        }
        if (!Batch(root)) return false;
        // The internet: a bridge joining the facilitator and the routers.
        std::vector<std::string> hub = {"link set lo up", "link add br0 type bridge", "link set br0 up",
                                        "link set pf master br0 up"};
        for (unsigned i = 0; i < m_routers.size(); ++i) hub.push_back("link set p" + std::to_string(i) + " master br0 up");
        if (!Batch(hub, net)) return false;
        if (!Batch({"link set lo up", std::string("addr add ") + FACILITATOR_ADDRESS + "/24 dev w0", "link set w0 up"}, fac))
            return false;
        for (unsigned i = 0; i < m_routers.size(); ++i) {
            const std::string router = RouterNamespace(i), lan = "10.78." + std::to_string(10 + i) + ".";
            std::vector<std::string> lines = {"link set lo up", "addr add " + RouterWanAddress(i) + "/24 dev w0",
                                              "link set w0 up", "link add lbr type bridge",
                                              "addr add " + lan + "1/24 dev lbr", "link set lbr up"};
            for (unsigned j = 0; j < m_routers[i].hosts; ++j) {
                lines.push_back("link set l" + std::to_string(j) + " master lbr up");
                if (!Batch({"link set lo up", "addr add " + HostAddress(i, j) + "/24 dev e0", "link set e0 up",
                            "route add default via " + lan + "1"},
                           HostNamespace(i, j)))
                    return false;
            }
            if (!Batch(lines, router)) return false;
            std::string rules = "add table ip bxnat; "
                                "add chain ip bxnat pre { type nat hook prerouting priority -100; }; "
                                "add chain ip bxnat post { type nat hook postrouting priority 100; }; "
                                "add chain ip bxnat in { type filter hook input priority 0; }; "
                                "add rule ip bxnat in iifname \"w0\" drop; ";
            switch (m_routers[i].kind) {
            case FullCone:
                rules += "add rule ip bxnat post oifname \"w0\" snat to " + RouterWanAddress(i) + "; " +
                         "add rule ip bxnat pre iifname \"w0\" udp dport 1024-65535 dnat to " + HostAddress(i, 0) + "; ";
                break;
            case PortRestricted: rules += "add rule ip bxnat post oifname \"w0\" masquerade; "; break;
            case Symmetric: rules += "add rule ip bxnat post oifname \"w0\" masquerade random; "; break;
            }
            if (!NetworkLab::Run("ip netns exec " + router + " sh -c 'sysctl -qw net.ipv4.ip_forward=1 && nft \"$0\"' '" +
                                 rules + "'"))
                return false;
        }
        return true;
    }

    std::vector<Router> m_routers;
    std::string m_prefix;
    std::vector<std::string> m_namespaces;
    bool m_ok = false;
};

} // namespace bx_test
