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
// there. Needs root, iproute2 and nftables (NetworkLab::Available).
#pragma once

#include <atomic>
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
        m_ok = Build();
    }
    ~NatLab()
    {
        for (const std::string& name : m_namespaces) NetworkLab::Run("ip netns del " + name + " 2>/dev/null");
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

private:
    bool Add(const std::string& name)
    {
        if (!NetworkLab::Run("ip netns add " + name)) return false;
        m_namespaces.push_back(name);
        return NetworkLab::Run("ip -n " + name + " link set lo up");
    }
    // A veth from 'a' (named 'aName') to 'b' (named 'bName').
    static bool Link(const std::string& a, const std::string& aName, const std::string& b, const std::string& bName)
    {
        return NetworkLab::Run("ip link add " + aName + " netns " + a + " type veth peer name " + bName + " netns " + b);
    }
    bool Build()
    {
        using R = NetworkLab;
        const std::string net = m_prefix + "net", fac = FacilitatorNamespace();
        if (!Add(net) || !Add(fac)) return false;
        if (!R::Run("ip -n " + net + " link add br0 type bridge") || !R::Run("ip -n " + net + " link set br0 up"))
            return false;
        if (!Link(fac, "w0", net, "pf") || !R::Run("ip -n " + net + " link set pf master br0 up") ||
            !R::Run("ip -n " + fac + " addr add " + FACILITATOR_ADDRESS + "/24 dev w0") ||
            !R::Run("ip -n " + fac + " link set w0 up"))
            return false;
        for (unsigned i = 0; i < m_routers.size(); ++i) {
            const std::string router = RouterNamespace(i), port = "p" + std::to_string(i);
            const std::string lan = "10.78." + std::to_string(10 + i) + ".";
            if (!Add(router) || !Link(router, "w0", net, port) ||
                !R::Run("ip -n " + net + " link set " + port + " master br0 up") ||
                !R::Run("ip -n " + router + " addr add " + RouterWanAddress(i) + "/24 dev w0") ||
                !R::Run("ip -n " + router + " link set w0 up") ||
                !R::Run("ip -n " + router + " link add lbr type bridge") ||
                !R::Run("ip -n " + router + " addr add " + lan + "1/24 dev lbr") ||
                !R::Run("ip -n " + router + " link set lbr up") ||
                !R::Run("ip netns exec " + router + " sysctl -qw net.ipv4.ip_forward=1"))
                return false;
            for (unsigned j = 0; j < m_routers[i].hosts; ++j) {
                const std::string host = HostNamespace(i, j), hostPort = "l" + std::to_string(j);
                if (!Add(host) || !Link(host, "e0", router, hostPort) ||
                    !R::Run("ip -n " + router + " link set " + hostPort + " master lbr up") ||
                    !R::Run("ip -n " + host + " addr add " + HostAddress(i, j) + "/24 dev e0") ||
                    !R::Run("ip -n " + host + " link set e0 up") ||
                    !R::Run("ip -n " + host + " route add default via " + lan + "1"))
                    return false;
            }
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
            if (!R::Run("ip netns exec " + router + " nft '" + rules + "'")) return false;
        }
        return true;
    }

    std::vector<Router> m_routers;
    std::string m_prefix;
    std::vector<std::string> m_namespaces;
    bool m_ok = false;
};

} // namespace bx_test
