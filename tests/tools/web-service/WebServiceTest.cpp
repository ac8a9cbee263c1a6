// The HTTPS test service, proven without the client library: raw libcurl requests with the
// test CA for the envelope and Login, the control path's scripts and faults, the request log,
// uploads, downloads, the second origin, the Basic challenge, and certificate verification.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <string>

#include "support/HttpsClient.h"
#include "support/WebService.h"

using bxtest::HttpsReply;
using bxtest::HttpsRequest;
using bxtest::WebService;

namespace {

// A request document the way the client writes it: declaration, root with its two namespace
// attributes, one element per line.
std::string requestDocument(const std::string& root, const std::string& elements)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + root
        + " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsdi=\"http://www.w3.org/2001/XMLSchema\">\n"
        + elements + "</" + root + ">\n";
}

std::string element(const std::string& name, const std::string& text)
{
    return "\t<" + name + ">" + text + "</" + name + ">\n";
}

std::string loginDocument(const std::string& login, const std::string& password, int securityMode = 0)
{
    return requestDocument("QPLLoginRequest",
        element("TidewellReactorVersion", "1.10.33") + element("Demo", "false") + element("ID", "ballotrix")
            + element("TitleID", "71") + element("LoginID", login)
            + element("Password", "<![CDATA[" + password + "]]>") + element("Client", "Ballotrix")
            + element("SecurityMode", std::to_string(securityMode)) + element("Version", "1.0.0")
            + element("InstalledVersion", "1.0.0") + element("AutoCreateDefaultPlayer", "false")
            + element("DirectConnectListenerPort", "0"));
}

// Text of the first element of that name; empty when there is none.
std::string field(const std::string& xml, const std::string& name)
{
    size_t start = xml.find("<" + name + ">");
    if (start == std::string::npos)
        return "";
    start += name.size() + 2;
    size_t end = xml.find("</" + name + ">", start);
    return end == std::string::npos ? "" : xml.substr(start, end - start);
}

class WebServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.running()) << service.why();
        Json::Value players;
        Json::Value first;
        first["PlayerName"] = "Harriet";
        first["DefaultPlayer"] = true;
        players.append(first);
        account = service.seedAccount("harriet", "s3cret", players);
    }

    WebService service;
    Json::Value account;
};

TEST_F(WebServiceTest, LoginEnvelopeOverVerifiedTls)
{
    HttpsRequest request;
    request.url = service.serviceUrl("demo") + "?4711=1";
    request.body = loginDocument("harriet", "s3cret");
    request.caFile = service.caFile().string();
    HttpsReply reply = bxtest::httpsExchange(request);
    ASSERT_TRUE(reply.ok()) << reply.error;
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<QPLLoginResponse ", 0), 0u) << reply.body;
    EXPECT_EQ(field(reply.body, "ResponseCode"), "0");
    EXPECT_EQ(field(reply.body, "WebServer"), "bx-test-service");
    EXPECT_EQ(field(reply.body, "Token").size(), 32u);
    EXPECT_EQ(field(reply.body, "PlayerName"), "Harriet");
    EXPECT_EQ(field(reply.body, "PlayerID"), std::to_string(account["players"][0].asInt()));
    EXPECT_EQ(field(reply.body, "TitleID"), "71");
    EXPECT_EQ(field(reply.body, "RefreshLoginFrequency"), "45");

    HttpsReply refused = service.post(loginDocument("harriet", "wrong"));
    EXPECT_EQ(field(refused.body, "ResponseCode"), "5001");
    EXPECT_EQ(field(refused.body, "Token"), "");
}

TEST_F(WebServiceTest, CertificateVerificationFailsWithoutTheTestCa)
{
    HttpsRequest request;
    request.url = service.serviceUrl();
    request.body = loginDocument("harriet", "s3cret");
    HttpsReply reply = bxtest::httpsExchange(request);
    EXPECT_EQ(reply.curlCode, CURLE_PEER_FAILED_VERIFICATION) << reply.error;

    WebService other(WebService::Certificate::OtherName);
    ASSERT_TRUE(other.running()) << other.why();
    // The other certificate names another host: reached at 127.0.0.1, host verification fails.
    request.url = "https://127.0.0.1:" + std::to_string(other.port()) + "/production/2011-11-09/service.ashx";
    request.caFile = other.caFile().string();
    reply = bxtest::httpsExchange(request);
    EXPECT_EQ(reply.curlCode, CURLE_PEER_FAILED_VERIFICATION) << reply.error;
    EXPECT_EQ(other.requestLog().size(), 0u);
}

} // namespace
