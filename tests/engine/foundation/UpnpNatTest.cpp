// UPnP port mapping against the loopback test gateway: discovery, description, SOAP request,
// lease fall-back, and gateways that answer wrongly, slowly or never.
#include "engine/foundation/UPNPNAT.h"
#include "tests/engine/foundation/UpnpTestGateway.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using bxtest::UpnpTestGateway;

// Gives each test its own gateway and client. The member order matters: gateway is constructed
// first, so Winsock is started and both loopback ports are known before nat exists, and nat is
// destroyed while the gateway is still running.
class UpnpNatTest : public ::testing::Test {
protected:
    // Sends the search to the gateway's own UDP port on loopback instead of the multicast group,
    // so no real router is involved. Tests may call gateway.Change before or after this, because
    // the gateway reads its behaviour afresh for every request. A failed assertion here leaves
    // Start but not the calling test.
    void Start(int tries = 1)
    {
        ASSERT_TRUE(nat.init(tries, 100));
        nat.set_discovery_target("127.0.0.1", gateway.SsdpPort());
        nat.set_io_timeout(300);
    }
    // Has no trailing slash, because the expected URLs are built by appending paths such as
    // "/ctl/IPConn" to it.
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(gateway.HttpPort()); }

    UpnpTestGateway gateway;
    UPNPNAT nat;
};

TEST(UpnpUrls, ParseUrl)
{
    // The accepted cases fix three rules: the path keeps its leading slash, a missing port means
    // 80, and a colon counts as a port separator only before the first slash, so "/a:b" stays a
    // path. The refused ones lack the scheme, the slash after the host or the host itself, or have
    // a port that is not a number or exceeds 65535.
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        unsigned short port;
        const char* path;
    } cases[] = {
        {"http://192.168.1.1:5000/", true, "192.168.1.1", 5000, "/"},
        {"http://192.168.1.1:5000/rootDesc.xml", true, "192.168.1.1", 5000, "/rootDesc.xml"},
        {"http://10.0.0.138/desc/igd.xml", true, "10.0.0.138", 80, "/desc/igd.xml"},
        {"http://10.0.0.138/a:b", true, "10.0.0.138", 80, "/a:b"},
        {"192.168.1.1:5000/", false, "", 0, ""},
        {"http://192.168.1.1:5000", false, "", 0, ""},
        {"http://192.168.1.1", false, "", 0, ""},
        {"http://192.168.1.1:99999/", false, "", 0, ""},
        {"http://192.168.1.1:x/", false, "", 0, ""},
        {"http://:80/", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        std::string host, path;
        unsigned short port = 0;
        EXPECT_EQ(UPNPNAT::ParseUrl(c.url, host, port, path), c.ok) << c.url;
        // The outputs are compared only on success; the test makes no promise about what they hold
        // after a refusal.
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.url;
            EXPECT_EQ(port, c.port) << c.url;
            EXPECT_EQ(path, c.path) << c.url;
        }
    }
}

TEST(UpnpUrls, OnlyTheAnsweringLocalGatewayIsFollowed)
{
    struct Case {
        const char* urlHost;
        const char* source;
        bool ok;
    } cases[] = {
        {"192.168.1.1", "192.168.1.1", true}, {"10.1.2.3", "10.1.2.3", true},     {"172.16.0.1", "172.16.0.1", true},
        {"172.31.9.9", "172.31.9.9", true},   {"169.254.3.4", "169.254.3.4", true}, {"127.0.0.1", "127.0.0.1", true},
        {"172.32.0.1", "172.32.0.1", false},  {"8.8.8.8", "8.8.8.8", false},       {"192.168.1.2", "192.168.1.1", false},
        {"evil.example", "192.168.1.1", false}, {"", "192.168.1.1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UPNPNAT::IsAcceptableAnswerSource(c.urlHost, c.source), c.ok) << c.urlHost << " from " << c.source;
    // A null source must be answered with false, not dereferenced.
    EXPECT_FALSE(UPNPNAT::IsAcceptableAnswerSource("192.168.1.1", nullptr));
}

TEST_F(UpnpNatTest, DiscoversTheGatewayAndAddsAMapping)
{
    Start();
    ASSERT_TRUE(nat.discovery()) << nat.get_last_error();
    EXPECT_EQ(nat.get_status(), UPNPNAT::STATUS_FOUND);
    EXPECT_STREQ(nat.get_last_error(), "");
    // The gateway stores a search before it answers, so the list is complete once discovery
    // returns. Start allows one try, hence exactly one datagram.
    const auto searches = gateway.SsdpRequests();
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0], "M-SEARCH * HTTP/1.1\r\nST:UPnP:rootdevice\r\nMX: 3\r\nMan:\"ssdp:discover\"\r\n"
                           "HOST: 239.255.255.250:1900\r\n\r\n");
    // The lines add up to 21 + 20 + 7 + 21 + 28 bytes plus 2 for the blank line. The gateway
    // records the received length, so a terminating zero sent along would make this 100.
    EXPECT_EQ(searches[0].size(), 99u);
    EXPECT_EQ(nat.get_describe_url(), gateway.DescriptionUrl());
    EXPECT_EQ(nat.get_base_url(), Base());
    EXPECT_EQ(nat.get_control_url(), Base() + "/ctl/IPConn");
    EXPECT_EQ(nat.get_service_type(), "urn:schemas-upnp-org:service:WANIPConnection:1");
    EXPECT_EQ(nat.get_service_describe_url(), Base() + "/WANIPCn.xml");
    // Discovery costs one GET. The service description URL is worked out but not fetched.
    ASSERT_EQ(gateway.HttpRequests().size(), 1u);
    EXPECT_EQ(gateway.HttpRequests()[0],
              "GET /rootDesc.xml HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(gateway.HttpPort()) + "\r\n\r\n");

    // The external and internal ports differ on purpose: if the client swapped them, the body
    // checks below would fail.
    ASSERT_TRUE(nat.add_port_mapping("Description", "192.168.1.20", 3074, 3075, "UDP")) << nat.get_last_error();
    EXPECT_EQ(nat.get_status(), UPNPNAT::STATUS_ADDED_PORT_MAPPING);
    EXPECT_EQ(nat.get_granted_lease(), 14400u);
    // This is a snapshot taken under the gateway's lock, so the reference to its second element
    // stays valid. Element 0 is the GET from discovery and element 1 the POST.
    const auto requests = gateway.HttpRequests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string& post = requests[1];
    // rfind with position 0 can match only at the start, so this checks the request line and the
    // first headers as a prefix, in this exact order.
    EXPECT_EQ(post.rfind("POST /ctl/IPConn HTTP/1.1\r\nHOST: 127.0.0.1:" + std::to_string(gateway.HttpPort()) +
                             "\r\nSOAPACTION:\"urn:schemas-upnp-org:service:WANIPConnection:1#AddPortMapping\"\r\n",
                         0),
              0u)
        << post;
    // The 4 skips the blank line's separator, so body is the index of the first body byte and size
    // minus body is the length the header must announce. The space before the line end is part of
    // the expected text.
    const size_t body = post.find("\r\n\r\n") + 4;
    EXPECT_NE(post.find("Content-Length: " + std::to_string(post.size() - body) + " \r\n"), std::string::npos);
    for (const char* part : {"<NewRemoteHost></NewRemoteHost>\r\n<NewExternalPort>3074</NewExternalPort>\r\n",
                             "<NewProtocol>UDP</NewProtocol>\r\n<NewInternalPort>3075</NewInternalPort>\r\n",
                             "<NewInternalClient>192.168.1.20</NewInternalClient>\r\n<NewEnabled>1</NewEnabled>\r\n",
                             "<NewPortMappingDescription>Description</NewPortMappingDescription>\r\n",
                             "<NewLeaseDuration>14400</NewLeaseDuration>\r\n</u:AddPortMapping>\r\n"})
        EXPECT_NE(post.find(part), std::string::npos) << part;

    // A copy carries the router it found.
    UPNPNAT copy(nat);
    EXPECT_EQ(copy.get_control_url(), nat.get_control_url());
    EXPECT_EQ(copy.get_status(), UPNPNAT::STATUS_ADDED_PORT_MAPPING);
    UPNPNAT assigned;
    // Assignment is checked apart from copy construction, onto an object on which init was not
    // called.
    assigned = nat;
    EXPECT_EQ(assigned.get_service_type(), nat.get_service_type());
}

TEST_F(UpnpNatTest, PermanentOnlyGatewayGetsLeaseZero)
{
    // The gateway now answers a finite lease with error 725 and accepts only a lease of 0.
    gateway.Change([](auto& b) { b.onlyPermanentLeases = true; });
    Start();
    ASSERT_TRUE(nat.discovery());
    ASSERT_TRUE(nat.add_port_mapping("Description", "192.168.1.20", 3074, 3074, "TCP"));
    EXPECT_EQ(nat.get_granted_lease(), 0u);
    const auto requests = gateway.HttpRequests();
    // The three requests are the GET, the POST with 14400 that is refused, and the repeated POST
    // with 0. The granted lease must report the second attempt, not the first.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[1].find("<NewLeaseDuration>14400</NewLeaseDuration>"), std::string::npos);
    EXPECT_NE(requests[2].find("<NewLeaseDuration>0</NewLeaseDuration>"), std::string::npos);
}

TEST_F(UpnpNatTest, RefusedMappingFailsWithItsMessage)
{
    // Refusal uses error 718 whatever the lease, so a retry with lease 0 would show up as a third
    // request.
    gateway.Change([](auto& b) { b.refuseMapping = true; });
    Start();
    ASSERT_TRUE(nat.discovery());
    EXPECT_FALSE(nat.add_port_mapping("Description", "192.168.1.20", 3074, 3074, "UDP"));
    EXPECT_EQ(nat.get_status(), UPNPNAT::STATUS_FAILED);
    EXPECT_STREQ(nat.get_last_error(), "Fail to add port mapping (Description/UDP)\n");
    EXPECT_EQ(gateway.HttpRequests().size(), 2u);   // no lease fall-back for other errors
}

TEST_F(UpnpNatTest, RequestTextsAreCheckedAndEscaped)
{
    Start();
    ASSERT_TRUE(nat.discovery());
    EXPECT_FALSE(nat.add_port_mapping("D", "not an address", 1, 1, "UDP"));
    EXPECT_FALSE(nat.add_port_mapping("D", "192.168.1.2", 1, 1, "ICMP"));
    EXPECT_FALSE(nat.add_port_mapping("D", nullptr, 1, 1, "UDP"));
    // The count is still the single GET from discovery: a bad address, an unknown protocol and a
    // null client address are all turned down before anything is sent.
    EXPECT_EQ(gateway.HttpRequests().size(), 1u);
    // Covers the five XML special characters in one text. The ampersand must be escaped once only;
    // escaping it after the others would turn "&lt;" into "&amp;lt;".
    ASSERT_TRUE(nat.add_port_mapping("<b>&'\"", "192.168.1.2", 1, 1, "UDP"));
    EXPECT_NE(gateway.HttpRequests().back().find(
                  "<NewPortMappingDescription>&lt;b&gt;&amp;&apos;&quot;</NewPortMappingDescription>"),
              std::string::npos);
}

TEST_F(UpnpNatTest, DescriptionVariants)
{
    struct Case {
        std::string description;
        bool ok;
        std::string control;   // expected control URL ("" when it fails)
    };
    const std::string ppp = "urn:schemas-upnp-org:service:WANPPPConnection:1";
    const std::string base = "http://127.0.0.1:" + std::to_string(gateway.HttpPort());
    // A gateway device whose only child is a LAN device, so the search for a WAN connection has
    // nowhere to go.
    const std::string noWan =
        "<?xml version=\"1.0\"?><root><device><deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1"
        "</deviceType><deviceList><device><deviceType>urn:schemas-upnp-org:device:LANDevice:1</deviceType>"
        "</device></deviceList></device></root>";
    // Both the PPP and the IP connection service are accepted. An absolute control URL is taken as
    // it stands; a relative one is appended to the base unchanged, so a base ending in a slash
    // plus "/c" gives a double slash. Port 1 is not contacted, since these cases stop after
    // discovery.
    const Case cases[] = {
        {UpnpTestGateway::StandardDescription(ppp), true, base + "/ctl/IPConn"},
        {UpnpTestGateway::StandardDescription("urn:schemas-upnp-org:service:WANIPConnection:1",
                                              "http://127.0.0.1:1/abs", ""),
         true, "http://127.0.0.1:1/abs"},
        {UpnpTestGateway::StandardDescription("urn:schemas-upnp-org:service:WANIPConnection:1", "/c",
                                              base + "/"),
         true, base + "//c"},
        {noWan, false, ""},
        {UpnpTestGateway::StandardDescription("urn:schemas-upnp-org:service:Layer3Forwarding:1"), false, ""},
        {"<html>no device here</html>", false, ""},
    };
    for (const Case& c : cases) {
        gateway.Change([&](auto& b) { b.description = c.description; });
        // A new client for each case keeps a control URL found earlier from making a later case
        // pass.
        UPNPNAT n;
        ASSERT_TRUE(n.init(1, 100));
        n.set_discovery_target("127.0.0.1", gateway.SsdpPort());
        EXPECT_EQ(n.discovery(), c.ok) << c.description;
        if (c.ok) {
            EXPECT_EQ(n.get_control_url(), c.control);
        } else {
            EXPECT_STREQ(n.get_last_error(), "Fail to find an UPNP NAT.\n");   // the pass's own failure is replaced
        }
    }
}

TEST_F(UpnpNatTest, AnswersNamingAnotherHostAreIgnored)
{
    // The named host is a private address, but the datagram comes from 127.0.0.1. The mismatch
    // alone must rule the answer out, before any description is requested.
    gateway.Change([](auto& b) { b.ssdpAnswer = "HTTP/1.1 200 OK\r\nLOCATION: http://10.20.30.40:%PORT%/rootDesc.xml\r\n\r\n"; });
    Start();
    EXPECT_FALSE(nat.discovery());
    EXPECT_STREQ(nat.get_last_error(), "Fail to find an UPNP NAT.\n");
    EXPECT_EQ(nat.get_status(), UPNPNAT::STATUS_FAILED);
    EXPECT_TRUE(gateway.HttpRequests().empty());
}

TEST_F(UpnpNatTest, GarbageBeforeTheAnswerCostsOnePass)
{
    gateway.Change([](auto& b) { b.ssdpGarbageFirst = true; });
    // The gateway sends junk and then the real answer for every search, so the second try is there
    // for when the junk uses up the first.
    Start(2);
    EXPECT_TRUE(nat.discovery()) << nat.get_last_error();
}

TEST_F(UpnpNatTest, SilentGatewayFailsAfterItsPasses)
{
    gateway.Change([](auto& b) { b.ssdpSilent = true; });
    Start(1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(nat.discovery());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_STREQ(nat.get_last_error(), "Fail to find an UPNP NAT.\n");
    EXPECT_LT(took, std::chrono::seconds(20));   // bounded, not a timing check
}

TEST_F(UpnpNatTest, HttpFaultsNeverHang)
{
    // The first two modes deliver a full answer but leave the connection open, so the client must
    // find the end without a close. The other two give it nothing usable, and discovery must fail
    // rather than wait.
    struct Case {
        UpnpTestGateway::Http http;
        bool ok;
    } cases[] = {
        {UpnpTestGateway::Http::KeepOpen, true},          // the announced length ends the read
        {UpnpTestGateway::Http::KeepOpenNoLength, true},  // the read time-out ends it
        {UpnpTestGateway::Http::Garbage, false},
        {UpnpTestGateway::Http::Silent, false},
    };
    for (const Case& c : cases) {
        gateway.Change([&](auto& b) { b.http = c.http; });
        UPNPNAT n;
        ASSERT_TRUE(n.init(1, 100));
        n.set_discovery_target("127.0.0.1", gateway.SsdpPort());
        n.set_io_timeout(300);
        EXPECT_EQ(n.discovery(), c.ok) << static_cast<int>(c.http);
        // The mapping request is answered in the same mode as the description, so the POST path
        // has to cope with an open connection as well.
        if (c.ok) {
            EXPECT_TRUE(n.add_port_mapping("Description", "192.168.1.20", 5, 5, "UDP")) << static_cast<int>(c.http);
        }
    }
}

TEST(UpnpNat, NoGatewayAtAll)
{
    // Without the fixture no gateway has started Winsock for this test, so the client has to
    // manage without that help.
    UPNPNAT n;
    ASSERT_TRUE(n.init(1, 100));
    n.set_discovery_target("127.0.0.1", 9);   // the discard port: nobody answers
    EXPECT_FALSE(n.discovery());
    EXPECT_STREQ(n.get_last_error(), "Fail to find an UPNP NAT.\n");
}

} // namespace
