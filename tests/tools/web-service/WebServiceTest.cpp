// The HTTPS test service, proven without the client library: raw libcurl requests with the
// test CA for the envelope and Login, the control path's scripts and faults, the request log,
// uploads, downloads, the second origin, the Basic challenge, and certificate verification.
#include <gtest/gtest.h>

// Sends hand-built requests to a local HTTPS service and checks both the replies and what the
// service recorded about them. Small helpers build the XML documents, pick fields out of replies
// and produce the ciphers and digests independently of the service. The fixture gives each test a
// running service with one seeded account; tests then script replies, arm faults or change
// settings through its control calls before sending. Results are read back from the request log
// and the list of problems, whose entries are checked by position, so the order of requests
// matters. The define must precede md5.h, because it makes the CryptoPP::Weak namespace used here
// available.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/base64.h>
#include <cryptopp/hex.h>
#include <cryptopp/md5.h>
#include <cryptopp/des.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>
#include <curl/curl.h>
#include <pugixml.hpp>

#include <sstream>

#include <string>
#include <vector>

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

// The text goes in without escaping, which lets loginDocument pass a CDATA section through; other
// callers must supply text that is already valid XML.
std::string element(const std::string& name, const std::string& text)
{
    return "\t<" + name + ">" + text + "</" + name + ">\n";
}

// The order of the elements matters, as the service records a violation when they come in another
// sequence. Under security mode 1 the login and password have to be given already enciphered.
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
    // Finds only a tag without attributes, so a root element with namespaces is not matched. An
    // empty result can mean a missing element or an empty one; where that difference counts, a
    // test searches the body for the tag itself.
    size_t start = xml.find("<" + name + ">");
    if (start == std::string::npos)
        return "";
    // Skips the name and its two angle brackets: for "Token" that is 5 + 2 = 7 characters.
    start += name.size() + 2;
    size_t end = xml.find("</" + name + ">", start);
    return end == std::string::npos ? "" : xml.substr(start, end - start);
}

std::string decodeBase64(const std::string& text)
{
    std::string out;
    // Passing true pumps the whole input through during construction, so 'out' is complete when
    // the statement ends. Each filter owns and deletes the one attached to it, which is why they
    // are created with new and never freed here.
    CryptoPP::StringSource(text, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(out)));
    return out;
}

// The client's remembered-login form: DES-CBC with PKCS #5 padding, Base64 in lines of 64
// characters ending in CR LF. Made here with Crypto++, apart from the service's openssl.
std::string encipherLikeTheClient(const std::string& text)
{
    std::string key = decodeBase64("pK47rTbNcWe=");
    std::string iv = decodeBase64("m3Q/8vRTjHs=");
    // The cipher is told to use 8 key bytes and reads an 8-byte initial vector through a bare
    // pointer, so both strings must hold at least that many.
    CryptoPP::CBC_Mode<CryptoPP::DES>::Encryption des(reinterpret_cast<const CryptoPP::byte*>(key.data()), 8,
                                                      reinterpret_cast<const CryptoPP::byte*>(iv.data()));
    std::string cipher;
    // The filter's default padding for CBC is the PKCS form. "harriet" has 7 bytes and gets one
    // byte of padding, "s3cret" has 6 and gets two, so each becomes a single 8-byte block.
    CryptoPP::StringSource(text, true, new CryptoPP::StreamTransformationFilter(des, new CryptoPP::StringSink(cipher)));
    std::string b64;
    // The encoder's own line breaks are switched off, because the loop below makes them at 64
    // characters with CR LF.
    CryptoPP::StringSource(cipher, true, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(b64), false));
    std::string lines;
    // The last line gets its CR LF even when it is short: an 8-byte cipher gives 12 characters and
    // so one line of 14 bytes.
    for (size_t i = 0; i < b64.size(); i += 64)
        lines += b64.substr(i, 64) + "\r\n";
    return lines;
}

// Gives one unbroken line, since the result is placed in a JSON string.
std::string base64Of(const std::string& bytes)
{
    std::string out;
    CryptoPP::StringSource(bytes, true, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(out), false));
    return out;
}

std::string md5Upper(const std::string& bytes)
{
    CryptoPP::Weak::MD5 md5;
    std::string out;
    // The final true asks the hex encoder for upper-case digits.
    CryptoPP::StringSource(bytes, true, new CryptoPP::HashFilter(md5, new CryptoPP::HexEncoder(new CryptoPP::StringSink(out), true)));
    return out;
}

// The path and query of an absolute URL the service handed out.
std::string pathOf(const std::string& url)
{
    size_t slash = url.find('/', url.find("://") + 3);
    return slash == std::string::npos ? "/" : url.substr(slash);
}

// GoogleTest builds a new fixture object for each test, so scripts, faults and log entries of one
// test do not reach the next. The exact log sizes checked below depend on that.
class WebServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can take a
        // running service for granted.
        ASSERT_TRUE(service.running()) << service.why();
        Json::Value players;
        Json::Value first;
        first["PlayerName"] = "Harriet";
        first["DefaultPlayer"] = true;
        players.append(first);
        // The returned document carries the player IDs the service assigned, which the login test
        // compares with the reply.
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
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(reply.body.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<QPLLoginResponse ", 0), 0u) << reply.body;
    EXPECT_EQ(field(reply.body, "ResponseCode"), "0");
    EXPECT_EQ(field(reply.body, "WebServer"), "bx-test-service");
    EXPECT_EQ(field(reply.body, "Token").size(), 32u);
    EXPECT_EQ(field(reply.body, "PlayerName"), "Harriet");
    EXPECT_EQ(field(reply.body, "PlayerID"), std::to_string(account["players"][0].asInt()));
    EXPECT_EQ(field(reply.body, "TitleID"), "71");
    EXPECT_EQ(field(reply.body, "RefreshLoginFrequency"), "45");

    HttpsReply refused = service.post(loginDocument("harriet", "wrong"));
    // The refusal is carried by the code inside the envelope, and the reply must give no token.
    EXPECT_EQ(field(refused.body, "ResponseCode"), "5001");
    EXPECT_EQ(field(refused.body, "Token"), "");
}

TEST_F(WebServiceTest, CertificateVerificationFailsWithoutTheTestCa)
{
    HttpsRequest request;
    request.url = service.serviceUrl();
    request.body = loginDocument("harriet", "s3cret");
    // No CA file is set, so the test certificate has to be rejected by the default trust store.
    HttpsReply reply = bxtest::httpsExchange(request);
    EXPECT_EQ(reply.curlCode, CURLE_PEER_FAILED_VERIFICATION) << reply.error;

    WebService other(WebService::Certificate::OtherName);
    ASSERT_TRUE(other.running()) << other.why();
    // The other certificate names another host: reached at 127.0.0.1, host verification fails.
    request.url = "https://127.0.0.1:" + std::to_string(other.port()) + "/production/2011-11-09/service.ashx";
    // The matching CA is supplied this time, which leaves the host name as the cause of the
    // failure.
    request.caFile = other.caFile().string();
    reply = bxtest::httpsExchange(request);
    EXPECT_EQ(reply.curlCode, CURLE_PEER_FAILED_VERIFICATION) << reply.error;
    // Verification fails during the TLS handshake, before any HTTP request is sent, so the log
    // must stay empty.
    EXPECT_EQ(other.requestLog().size(), 0u);
}

// The library writes its requests with pugixml; a Login written that way (its default layout,
// a real CDATA node, escaped text) meets the shape without a violation.
TEST_F(WebServiceTest, LoginWrittenByPugixmlMeetsItsShape)
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = document.append_child("QPLLoginRequest");
    root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    root.append_attribute("xmlns:xsdi") = "http://www.w3.org/2001/XMLSchema";
    // Appends in the order of the calls, and that order is part of the shape being checked. ID and
    // Version, which loginDocument sends, are left out here, and still no violation is expected.
    auto text = [&](const char* name, const char* value) { root.append_child(name).text() = value; };
    text("TidewellReactorVersion", "1.10.33");
    text("Demo", "true");
    text("TitleID", "-5");
    text("LoginID", "harriet");
    root.append_child("Password").append_child(pugi::node_cdata).set_value("s3cret");
    // Given as plain characters; pugixml escapes the ampersand and the angle brackets when it
    // saves the document.
    text("Client", "Ballot & <rix>");
    text("SecurityMode", "0");
    text("InstalledVersion", "1.0.0");
    text("AutoCreateDefaultPlayer", "false");
    text("DirectConnectListenerPort", "2350");
    std::ostringstream out;
    document.save(out, "\t", pugi::format_default, pugi::encoding_utf8);

    HttpsReply reply = service.post(out.str());
    ASSERT_TRUE(reply.ok()) << reply.error;
    EXPECT_EQ(field(reply.body, "ResponseCode"), "0") << reply.body;
    Json::Value problems = service.takeProblems();
    EXPECT_EQ(problems["violations"].size(), 0u) << problems.toStyledString();
    EXPECT_EQ(problems["errors"].size(), 0u) << problems.toStyledString();
}

TEST_F(WebServiceTest, EncipheredLoginIsDeciphered)
{
    // Both fields are enciphered with the local helper, so a successful login shows that two
    // separate implementations agree on the cipher, padding and line layout.
    HttpsReply reply = service.post(loginDocument(encipherLikeTheClient("harriet"), encipherLikeTheClient("s3cret"), 1));
    ASSERT_TRUE(reply.ok()) << reply.error;
    EXPECT_EQ(field(reply.body, "ResponseCode"), "0") << reply.body;
    // The plain texts under SecurityMode 1 cannot be deciphered: refused, and recorded.
    reply = service.post(loginDocument("harriet", "s3cret", 1));
    EXPECT_EQ(field(reply.body, "ResponseCode"), "5001");
    Json::Value problems = service.takeProblems();
    // Neither field can be deciphered, yet the request leaves one error entry, not one for each
    // field.
    ASSERT_EQ(problems["errors"].size(), 1u);
    EXPECT_NE(problems["errors"][0].asString().find("cannot be deciphered"), std::string::npos);
}

TEST_F(WebServiceTest, ShapeViolationsAndUnknownRootsAreRecordedWithTheDifference)
{
    std::string swapped = loginDocument("harriet", "s3cret");
    // The 18 is the length of the text being replaced: 6 for the opening tag, 5 for the word and 7
    // for the closing tag.
    swapped.replace(swapped.find("<Demo>false</Demo>"), 18, "<Demo>1</Demo>");
    // Client is removed before it is inserted again. In the other order this search would find the
    // new copy, which comes earlier in the document, and delete that one. The 28 counts the
    // leading tab and the newline.
    swapped.replace(swapped.find("\t<Client>Ballotrix</Client>\n"), 28, "");
    // A length of 0 makes this an insertion. The tab already in front of LoginID now indents
    // Client, and the added newline and tab give LoginID a line of its own.
    swapped.replace(swapped.find("<LoginID>"), 0, "<Client>Ballotrix</Client>\n\t");
    HttpsReply reply = service.post(swapped);
    // Violations are recorded but do not stop the request: the login is still answered with
    // success.
    EXPECT_EQ(field(reply.body, "ResponseCode"), "0");

    reply = service.post(requestDocument("QPLFrobnicateRequest", element("TidewellReactorVersion", "1.10.33")));
    EXPECT_EQ(field(reply.body, "ResponseCode"), "-1");

    Json::Value problems = service.takeProblems();
    std::vector<std::string> violations;
    for (const Json::Value& v : problems["violations"])
        violations.push_back(v.asString());
    // One entry is for the Demo value, two are for LoginID and Password, which now both follow
    // Client, and one shows the whole sequence received. The unknown root counts as an error, not
    // a violation.
    ASSERT_EQ(violations.size(), 4u) << ::testing::PrintToString(violations);
    EXPECT_NE(violations[0].find("'1' is not \"true\" or \"false\""), std::string::npos) << violations[0];
    EXPECT_NE(violations[1].find("LoginID comes after Client"), std::string::npos) << violations[1];
    EXPECT_NE(violations[2].find("Password comes after Client"), std::string::npos) << violations[2];
    EXPECT_NE(violations[3].find("got [TidewellReactorVersion, Demo, ID, TitleID, Client, LoginID"), std::string::npos)
        << violations[3];
    ASSERT_EQ(problems["errors"].size(), 1u);
    EXPECT_NE(problems["errors"][0].asString().find("unknown request root 'QPLFrobnicateRequest'"), std::string::npos);
}

TEST_F(WebServiceTest, ScriptedRepliesAndTheRequestLog)
{
    Json::Value expired;
    expired["code"] = 5003;
    expired["message"] = "Token expired";
    // Scripted replies are used in the order they were added, one for each Login. The first three
    // logins below take them and the fourth gets a normal answer.
    service.script("Login", expired);
    Json::Value omit;
    omit["omit"].append("Token");
    service.script("Login", omit);
    Json::Value raw;
    // The length is given because the text starts with a zero byte and would otherwise be taken as
    // empty. Base64 carries these six bytes through JSON unchanged.
    raw["body_base64"] = base64Of(std::string("\x00\x01<QPL", 6));
    service.script("Login", raw);

    HttpsReply reply = service.post(loginDocument("harriet", "s3cret"));
    EXPECT_EQ(field(reply.body, "ResponseCode"), "5003");
    EXPECT_EQ(field(reply.body, "ResponseMessage"), "Token expired");
    reply = service.post(loginDocument("harriet", "s3cret"));
    EXPECT_EQ(field(reply.body, "ResponseCode"), "0");
    // Searches for the tag itself, because 'field' would return the same empty text for an element
    // that is present but empty.
    EXPECT_EQ(reply.body.find("<Token>"), std::string::npos);
    EXPECT_NE(reply.body.find("<UserName>"), std::string::npos);
    reply = service.post(loginDocument("harriet", "s3cret"));
    EXPECT_EQ(reply.body, std::string("\x00\x01<QPL", 6));
    reply = service.post(loginDocument("harriet", "s3cret"));
    EXPECT_EQ(field(reply.body, "Token").size(), 32u);

    // The second origin names the same service by "localhost".
    HttpsRequest request;
    request.url = service.secondOrigin() + "/test/2011-11-09/service.ashx?4711=1";
    request.body = loginDocument("harriet", "s3cret");
    request.headers = {"Content-Type: text/xml; charset=utf-8", "X-Probe: 1"};
    request.caFile = service.caFile().string();
    reply = bxtest::httpsExchange(request);
    ASSERT_TRUE(reply.ok()) << reply.error;

    Json::Value log = service.requestLog();
    // Four posts to the first origin and one to the second; scripted replies are logged like
    // normal ones, so the request to inspect is at index 4.
    ASSERT_EQ(log.size(), 5u);
    const Json::Value& last = log[4];
    EXPECT_EQ(last["method"].asString(), "POST");
    EXPECT_EQ(last["path"].asString(), "/test/2011-11-09/service.ashx?4711=1");
    EXPECT_EQ(last["origin"].asString(), service.secondOrigin());
    EXPECT_EQ(last["operation"].asString(), "Login");
    EXPECT_EQ(last["status"].asInt(), 200);
    EXPECT_EQ(last["length"].asUInt(), request.body.size());
    EXPECT_EQ(decodeBase64(last["body_base64"].asString()), request.body);
    EXPECT_TRUE(last["credentials"].isNull());
    bool probe = false;
    // Headers are logged as pairs of name and value. The flag keeps a match once it is found,
    // whatever the position of the header.
    for (const Json::Value& header : last["headers"])
        probe = probe || (header[0].asString() == "X-Probe" && header[1].asString() == "1");
    EXPECT_TRUE(probe);
    // The small allowance lets the two times be equal without failing the comparison.
    EXPECT_GT(last["time"].asDouble(), log[0]["time"].asDouble() - 1e-6);
    EXPECT_EQ(log[0]["origin"].asString(), service.origin());
}

// One row of the table: the fault to arm, the limits given to the client and the outcome expected.
// The status stays 0 in rows whose exchange fails, because it is compared only when curl reports
// success.
struct FaultCase {
    const char* kind;
    const char* options;      // JSON object text
    long timeoutMs;
    long long maxBodyBytes;
    int curlCode;
    long status;              // checked when the exchange worked
    int count;                // requests the fault serves
};

TEST_F(WebServiceTest, FaultsReachTheClientAsTheirTransportFailures)
{
    // The limits are chosen to suit the faults. A 4 second delay is longer than the 1000 ms
    // timeout, while 64-byte pieces 5 ms apart finish well within 15 seconds. The huge reply has
    // to pass 8 << 20 = 8388608 bytes to be cut off.
    const FaultCase cases[] = {
        {"delay_headers", R"({"seconds": 4})", 1000, 0, CURLE_OPERATION_TIMEDOUT, 0, 1},
        {"trickle", R"({"chunk": 64, "interval": 0.005})", 15000, 0, CURLE_OK, 200, 1},
        // libcurl sends once more, on a new connection, when a reused one closes unanswered.
        {"close_before_reply", "{}", 15000, 0, CURLE_GOT_NOTHING, 0, 2},
        {"close_mid_reply", "{}", 15000, 0, CURLE_PARTIAL_FILE, 0, 1},
        {"false_length", R"({"extra": 10})", 15000, 0, CURLE_PARTIAL_FILE, 0, 1},
        {"status", R"({"status": 401})", 15000, 0, CURLE_OK, 401, 1},
        {"status", R"({"status": 404})", 15000, 0, CURLE_OK, 404, 1},
        {"status", R"({"status": 500})", 15000, 0, CURLE_OK, 500, 1},
        {"status", R"({"status": 503})", 15000, 0, CURLE_OK, 503, 1},
        {"empty_200", "{}", 15000, 0, CURLE_OK, 200, 1},
        {"non_xml", "{}", 15000, 0, CURLE_OK, 200, 1},
        {"binary", R"({"size": 3000})", 15000, 0, CURLE_OK, 200, 1},
        {"huge", "{}", 15000, 8 << 20, CURLE_FILESIZE_EXCEEDED, 0, 1},
    };
    bxtest::HttpsClient client;   // one kept-alive connection, as the library's transport has
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.options);
        Json::Value options;
        Json::Reader().parse(c.options, options);
        // Added after parsing, so rows whose options are "{}" also say how many requests the fault
        // serves.
        options["count"] = c.count;
        service.fault("Login", c.kind, options);
        HttpsRequest request;
        request.url = service.serviceUrl();
        request.body = loginDocument("harriet", "s3cret");
        request.caFile = service.caFile().string();
        request.timeoutMs = c.timeoutMs;
        request.maxBodyBytes = c.maxBodyBytes;
        HttpsReply reply = client.perform(request);
        // The transport result is compared in every row; the checks on status and body follow only
        // where a reply was expected.
        EXPECT_EQ(reply.curlCode, c.curlCode) << reply.error;
        if (c.curlCode == CURLE_OK) {
            EXPECT_EQ(reply.status, c.status);
            std::string kind = c.kind;
            if (kind == "status") {
                EXPECT_EQ(reply.body.rfind("<html>", 0), 0u) << reply.body;
            }
            if (c.status == 401) {
                EXPECT_NE(reply.headers.find("WWW-Authenticate: Basic realm="), std::string::npos) << reply.headers;
            }
            if (kind == "trickle") {
                EXPECT_EQ(field(reply.body, "ResponseCode"), "0");
            }
            if (kind == "empty_200") {
                EXPECT_EQ(reply.body, "");
            }
            if (kind == "non_xml") {
                EXPECT_EQ(reply.body.find('<'), std::string::npos);
            }
            if (kind == "binary") {
                EXPECT_EQ(reply.body.size(), 3000u);
            }
        }
        // The fault was used up: the next exchange is answered normally.
        request.timeoutMs = 15000;
        reply = client.perform(request);
        EXPECT_EQ(reply.curlCode, CURLE_OK) << reply.error;
        EXPECT_EQ(field(reply.body, "ResponseCode"), "0");
    }
}

TEST_F(WebServiceTest, UploadChunksAndDownloadsAtTheSecondOrigin)
{
    Json::Value origins;
    // From here on the service hands out its upload and download addresses at the second origin,
    // which the prefix checks on both URLs confirm.
    origins["second_origin_for"].append("upload");
    origins["second_origin_for"].append("files");
    service.control("origins", origins);
    std::string data;
    // Narrowing to char wraps modulo 256: 37 * 7 = 259 is stored as 3. As 7 is odd, the 250 bytes
    // all differ, so a chunk put in the wrong place would show in the final comparison.
    for (int i = 0; i < 250; ++i)
        data += static_cast<char>(i * 7);
    Json::Value spec;
    spec["name"] = "save.dat";
    spec["size"] = 250;
    // With a buffer of 100, the 250 bytes go out as chunks of 100, 100 and 50.
    spec["buffer_size"] = 100;
    Json::Value upload = service.control("upload", spec);
    std::string url = upload["url"].asString();
    ASSERT_EQ(url.rfind(service.secondOrigin() + "/upload/", 0), 0u) << url;

    bxtest::HttpsClient client;
    // The digest is a separate argument so that a wrong one can be sent with good data. The end of
    // the range is inclusive: first 200 and length 50 give "bytes 200-249/250".
    auto sendChunk = [&](size_t first, size_t length, const std::string& md5) {
        HttpsRequest request;
        request.url = url;
        request.body = data.substr(first, length);
        request.caFile = service.caFile().string();
        request.headers = {"Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(first + length - 1) + "/250",
                           "Method: NCISUpload", "Token: " + upload["token"].asString(), "MD5: " + md5,
                           "Content-Type: application/octet-stream"};
        HttpsReply reply = client.perform(request);
        // EXPECT is needed here, because a fatal assertion returns without a value and cannot be
        // used in a lambda that returns one.
        EXPECT_TRUE(reply.ok()) << reply.error;
        return field(reply.body, "Code");
    };
    EXPECT_EQ(sendChunk(0, 100, md5Upper(data.substr(0, 100))), "0");
    // Sends the second chunk with the digest of the first. The service answers 1 and records a
    // violation, and the same range is accepted when it is sent again with the right digest.
    EXPECT_EQ(sendChunk(100, 100, md5Upper(data.substr(0, 100))), "1");
    EXPECT_EQ(sendChunk(100, 100, md5Upper(data.substr(100, 100))), "0");
    EXPECT_EQ(sendChunk(200, 50, md5Upper(data.substr(200, 50))), "0");
    Json::Value problems = service.takeProblems();
    ASSERT_EQ(problems["violations"].size(), 1u);
    EXPECT_NE(problems["violations"][0].asString().find("the chunk's is"), std::string::npos);

    Json::Value which;
    which["upload_id"] = upload["upload_id"];
    // Completing the upload turns it into a download address, whose content must equal the
    // original bytes.
    Json::Value done = service.control("complete", which);
    ASSERT_EQ(done["url"].asString().rfind(service.secondOrigin() + "/files/", 0), 0u);
    HttpsRequest get;
    get.method = "GET";
    get.url = done["url"].asString();
    get.caFile = service.caFile().string();
    HttpsReply file = client.perform(get);
    ASSERT_TRUE(file.ok()) << file.error;
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, data);

    Json::Value log = service.requestLog();
    // Four chunk requests and one download. The control calls made in between are not in this log.
    ASSERT_EQ(log.size(), 5u);
    for (const Json::Value& entry : log)
        EXPECT_EQ(entry["origin"].asString(), service.secondOrigin());
    EXPECT_EQ(log[4]["operation"].asString(), "files");
}

TEST_F(WebServiceTest, BasicChallengeAndWhichRequestsCarriedCredentials)
{
    Json::Value file;
    file["name"] = "avatar.png";
    file["data_base64"] = base64Of("picture bytes");
    std::string url = service.control("file", file)["url"].asString();
    Json::Value auth;
    auth["user"] = "harriet";
    auth["password"] = "s3cret";
    // Limits the challenge to the file addresses, so logins go on without credentials.
    auth["scopes"].append("files");
    service.control("auth", auth);

    HttpsRequest get;
    get.method = "GET";
    get.url = url;
    get.caFile = service.caFile().string();
    HttpsReply reply = bxtest::httpsExchange(get);
    EXPECT_EQ(reply.status, 401);
    EXPECT_NE(reply.headers.find("WWW-Authenticate: Basic realm=\"bx-test-service\""), std::string::npos);
    get.user = "harriet";
    get.password = "wrong";
    EXPECT_EQ(bxtest::httpsExchange(get).status, 401);
    get.password = "s3cret";
    reply = bxtest::httpsExchange(get);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "picture bytes");
    // The service path is outside the armed scope: answered without credentials.
    EXPECT_EQ(field(service.post(loginDocument("harriet", "s3cret")).body, "ResponseCode"), "0");

    Json::Value log = service.requestLog();
    // Three downloads and one login. An exchange with credentials leaves a single entry, so the
    // client sends them at once and does not wait for a challenge.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_TRUE(log[0]["credentials"].isNull());
    EXPECT_EQ(log[1]["credentials"]["user"].asString(), "harriet");
    // The log notes whether the credentials were right, so a wrong password can be told apart from
    // none at all, which is logged as null.
    EXPECT_FALSE(log[1]["credentials"]["valid"].asBool());
    EXPECT_TRUE(log[2]["credentials"]["valid"].asBool());
    EXPECT_TRUE(log[3]["credentials"].isNull());
    // The user name is kept in the log, but no header value may contain the password as readable
    // text.
    for (const Json::Value& header : log[2]["headers"])
        EXPECT_EQ(header[1].asString().find("s3cret"), std::string::npos);
}

TEST_F(WebServiceTest, BadInputIsAnswered400AndTheServiceGoesOn)
{
    HttpsReply reply = service.post("this is not XML at all");
    EXPECT_EQ(reply.status, 400);
    // 17 << 20 is 17825792 bytes, which is over the service's limit. The service may answer before
    // the body has been sent in full, so the client can see either the 400 or a send error.
    reply = service.post(std::string(17 << 20, 'x'));
    EXPECT_TRUE(reply.status == 400 || reply.curlCode == CURLE_SEND_ERROR) << reply.error;
    // This input begins as XML but its elements are never closed, unlike the first case, which has
    // no markup at all.
    reply = service.post("<QPLLoginRequest><Demo>");
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(field(service.post(loginDocument("harriet", "s3cret")).body, "ResponseCode"), "0");
    Json::Value errors = service.takeProblems()["errors"];
    // One error for each bad body, in the order they were sent, so index 1 belongs to the
    // oversized one. The good login before this check adds none.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[1].asString().find("over the limit"), std::string::npos) << errors[1].asString();
}

} // namespace
