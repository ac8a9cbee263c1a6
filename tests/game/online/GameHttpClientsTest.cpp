// The game's HTTP clients against the test service: FetchUrlText (any status's body, dead hosts,
// certificate checks, bounded replies) and InternetPoster's "Version" call over plain HTTP and
// HTTPS, with the not-connected answer for a refused connection.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "game/online/FetchUrlText.h"
#include "game/online/HTTPPoster.h"
#include "game/online/InternetPoster.h"
#include "platform/win32/Errors.h"
#include "support/WebService.h"

namespace {

// Drives the HTTP clients against a web service started on this machine, whose answers the tests
// script beforehand. A test sets the reply through control or fault, makes the request, then
// compares the result code and reply text. The fixture installs the service's own certificate
// authority in HttpPoster, a process-wide setting, so tests that change it rely on TearDown to
// empty it again. Scripting has to come before the request, because the request uses up the fault.
const char* kVersionCall =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><RpcRequest><RpcMethod>Version</RpcMethod></RpcRequest>";

// A loopback port nobody listens on (bound, then closed).
int ClosedPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero from the initialiser, so the system picks a free one; getsockname is
    // then needed to learn which.
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

class GameHttpClients : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.running()) << service.why();
        HttpPoster::SetCaFile(service.caFile().string());
        plainPort = service.control("social")["plain_port"].asInt();
        ASSERT_GT(plainPort, 0);
    }
    // The CA file is static in HttpPoster and outlives the fixture, so it is emptied here even
    // when a test replaced it midway.
    void TearDown() override { HttpPoster::SetCaFile(""); }

    bxtest::WebService service;
    int plainPort = 0;
};

TEST_F(GameHttpClients, FetchUrlTextGivesAnyStatussBodyAndDescribesFailures)
{
    service.control("social", Json::Value(Json::objectValue));
    Json::Value notFound;
    notFound["status"] = 404;
    // The fault serves one request: the first fetch gets the 404 body, and the same address
    // fetched again below gets the normal "-2".
    service.fault("social:poll", "status", notFound);
    std::string reply;
    FetchUrlText((service.origin() + "/bx2012/getdata.aspx?state=x").c_str(), &reply);
    EXPECT_NE(reply.find("404"), std::string::npos) << reply;

    FetchUrlText((service.origin() + "/bx2012/getdata.aspx?state=x").c_str(), &reply);
    EXPECT_EQ(reply, "-2");

    const auto start = std::chrono::steady_clock::now();
    FetchUrlText(("https://127.0.0.1:" + std::to_string(ClosedPort()) + "/me").c_str(), &reply);
    // Five seconds of slack on top of the client's own timeout, so a slow machine does not fail
    // the test while a hang still does.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(HttpPoster::kTimeoutMs + 5000));
    EXPECT_TRUE(reply.empty() || reply.rfind("HTTP error 12029", 0) == 0) << reply;

    // An endless body is cut at the bound, never gathered whole.
    HttpPoster::SetMaxReplyBytes(1 << 20);
    service.fault("social:poll", "endless");
    HttpPoster poster("", (service.origin() + "/bx2012/getdata.aspx?state=x").c_str(), "", "", true, false);
    // Posted directly, since FetchUrlText hands back no result code to compare. The bound is 1 <<
    // 20, or 1048576 bytes.
    EXPECT_EQ(poster.Post("", &reply), static_cast<uint32_t>(ERROR_WINHTTP_RESPONSE_DRAIN_OVERFLOW));
    // The bound is static too, and TearDown does not touch it, so it is put back here.
    HttpPoster::SetMaxReplyBytes(0);
}

TEST_F(GameHttpClients, FetchUrlTextChecksTheServersCertificate)
{
    std::string reply;
    HttpPoster::SetCaFile("");   // the system's store does not know the test authority
    FetchUrlText((service.origin() + "/bx2012/getdata.aspx?state=x").c_str(), &reply);
    // The body "-2" must be absent: a reply from an unverified server is not handed to the caller.
    EXPECT_EQ(reply.find("-2"), std::string::npos);
    EXPECT_NE(reply.find("certificate"), std::string::npos) << reply;

    bxtest::WebService other(bxtest::WebService::Certificate::OtherName);
    ASSERT_TRUE(other.running()) << other.why();
    // This server's own authority is installed, so an unknown issuer cannot be the reason for the
    // refusal that follows.
    HttpPoster::SetCaFile(other.caFile().string());
    FetchUrlText(("https://127.0.0.1:" + std::to_string(other.port()) + "/bx2012/getdata.aspx?state=x").c_str(), &reply);
    EXPECT_NE(reply.find("certificate"), std::string::npos) << reply;
}

TEST_F(GameHttpClients, InternetPosterAsksForTheVersionOverPlainHttpAndHttps)
{
    Json::Value version;
    version["version"] = "2.4.7.1200";
    service.control("social", version);
    struct Case {
        std::string url;
        INTERNET_PORT port;
        bool secure;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(plainPort) + "/bx2012/version.aspx", static_cast<INTERNET_PORT>(plainPort), false},
        {service.origin() + "/bx2012/version.aspx", static_cast<INTERNET_PORT>(service.port()), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        InternetPoster poster("Ballotrix", c.url.c_str());
        EXPECT_EQ(poster.GetPort(), c.port);
        EXPECT_EQ(poster.IsSecure(), c.secure);
        EXPECT_EQ(poster.GetPath(), "/bx2012/version.aspx");
        std::string reply;
        EXPECT_EQ(poster.Post(kVersionCall, &reply), 0u);
        EXPECT_EQ(reply, "Version=2.4.7.1200");
        EXPECT_EQ(poster.Post(kVersionCall, &reply), 0u) << "a second post on the same poster";
        EXPECT_EQ(reply, "Version=2.4.7.1200");
    }
    // The shell's name for it.
    HTTPPoster shellPoster("Ballotrix", cases[0].url.c_str());
    std::string reply;
    EXPECT_EQ(shellPoster.Post(kVersionCall, &reply), 0u);
    EXPECT_EQ(reply, "Version=2.4.7.1200");

    // Nothing is sent here. The constructor alone parses the address, and without a port in it the
    // scheme decides: 80 or 443.
    EXPECT_EQ(InternetPoster("Ballotrix", "http://data.example/bx2012/version.aspx").GetPort(), 80);
    EXPECT_EQ(InternetPoster("Ballotrix", "https://data.example/v").GetPort(), 443);
}

TEST_F(GameHttpClients, InternetPosterRefusedOrUntrustedNeverSucceeds)
{
    InternetPoster refused("Ballotrix", ("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/v").c_str());
    // Filled beforehand, so that an empty string afterwards proves Post cleared it on failure.
    std::string reply = "stale";
    EXPECT_EQ(refused.Post(kVersionCall, &reply), static_cast<uint32_t>(ERROR_NOT_CONNECTED));
    EXPECT_FALSE(refused.IsOpen());
    EXPECT_TRUE(reply.empty());

    HttpPoster::SetCaFile("");
    InternetPoster untrusted("Ballotrix", (service.origin() + "/bx2012/version.aspx").c_str());
    const uint32_t result = untrusted.Post(kVersionCall, &reply);
    EXPECT_NE(result, 0u);
    // A certificate failure must stay distinct from a refused connection, which callers see as
    // ERROR_NOT_CONNECTED.
    EXPECT_NE(result, static_cast<uint32_t>(ERROR_NOT_CONNECTED));
    EXPECT_TRUE(reply.empty());

    InternetPoster bad("Ballotrix", "not a url");
    // The constructor takes the malformed address without complaint; the error comes out at Post.
    EXPECT_EQ(bad.Post(kVersionCall, &reply), static_cast<uint32_t>(ERROR_INTERNET_INVALID_URL));
}

} // namespace
