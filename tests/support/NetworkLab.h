// A network lab for tests that need real routing: three network namespaces made for one run
// (names prefixed with the process id and a counter, removed when the lab ends) — a LAN host
// behind a NAT router and a WAN host:
//   lan 10.77.1.2/24 --- 10.77.1.1 router 10.77.2.1 (masquerading) --- 10.77.2.2/24 wan
// Needs root, iproute2 and nftables; Available() says why not otherwise.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace bx_test {

class NetworkLab {
public:
    enum Host { Lan, Router, Wan };
    static constexpr const char* LAN_ADDRESS = "10.77.1.2";
    static constexpr const char* ROUTER_WAN_ADDRESS = "10.77.2.1";
    static constexpr const char* WAN_ADDRESS = "10.77.2.2";

    static bool Available(std::string& why)
    {
        if (geteuid() != 0) {
            why = "the network lab needs root";
            return false;
        }
        if (std::system("command -v ip >/dev/null 2>&1 && command -v nft >/dev/null 2>&1") != 0) {
            why = "the network lab needs iproute2 and nftables";
            return false;
        }
        return true;
    }

    NetworkLab()
    {
        static std::atomic<int> counter{0};
        m_prefix = "bx" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-";
        const std::string lan = Name(Lan), router = Name(Router), wan = Name(Wan);
        m_ok = Run("ip netns add " + lan) && Run("ip netns add " + router) && Run("ip netns add " + wan) &&
               Run("ip link add l0 netns " + lan + " type veth peer name r0 netns " + router) &&
               Run("ip link add w0 netns " + wan + " type veth peer name r1 netns " + router) &&
               Run("ip -n " + lan + " addr add 10.77.1.2/24 dev l0") && Run("ip -n " + lan + " link set l0 up") &&
               Run("ip -n " + lan + " link set lo up") &&
               Run("ip -n " + lan + " route add default via 10.77.1.1") &&
               Run("ip -n " + router + " addr add 10.77.1.1/24 dev r0") &&
               Run("ip -n " + router + " addr add 10.77.2.1/24 dev r1") &&
               Run("ip -n " + router + " link set r0 up") && Run("ip -n " + router + " link set r1 up") &&
               Run("ip -n " + router + " link set lo up") &&
               Run("ip -n " + wan + " addr add 10.77.2.2/24 dev w0") && Run("ip -n " + wan + " link set w0 up") &&
               Run("ip -n " + wan + " link set lo up") &&
               Run("ip netns exec " + router + " sysctl -qw net.ipv4.ip_forward=1") &&
               Run("ip netns exec " + router +
                   " nft 'add table ip bxnat; add chain ip bxnat post { type nat hook postrouting priority 100; }; "
                   "add rule ip bxnat post oifname \"r1\" masquerade'");
    }
    ~NetworkLab()
    {
        for (Host host : {Lan, Router, Wan}) Run("ip netns del " + Name(host) + " 2>/dev/null");
    }
    NetworkLab(const NetworkLab&) = delete;
    NetworkLab& operator=(const NetworkLab&) = delete;

    bool Ok() const { return m_ok; }
    std::string Name(Host host) const
    {
        return m_prefix + (host == Lan ? "lan" : host == Router ? "rtr" : "wan");
    }
    // Runs 'work' on a thread inside the host's namespace: sockets it opens belong there, and so
    // do threads it starts.
    bool RunIn(Host host, const std::function<void()>& work) const { return RunInNamespace(Name(host), work); }
    // The same for any namespace made with "ip netns add" (other labs build on this one).
    static bool RunInNamespace(const std::string& name, const std::function<void()>& work)
    {
        bool entered = false;
        std::thread inside([&] {
            const int ns = open(("/var/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
            if (ns < 0) return;
            entered = setns(ns, CLONE_NEWNET) == 0;
            close(ns);
            if (entered) work();
        });
        inside.join();
        return entered;
    }
    // Runs a shell command; true when it succeeded.
    static bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }
    // The router drops this share (percent) of what it forwards, drawn by the kernel.
    bool DropInRouter(unsigned percent) const
    {
        return Run("ip netns exec " + Name(Router) +
                   " nft 'add table inet bxloss; add chain inet bxloss passing { type filter hook forward priority 0; }; "
                   "add rule inet bxloss passing numgen random mod 100 < " +
                   std::to_string(percent) + " drop'");
    }

private:
    std::string m_prefix;
    bool m_ok = false;
};

} // namespace bx_test
