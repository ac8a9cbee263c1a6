// Shared pieces of the client object's tests.
#include "ClientTestSupport.h"

#include "client/core/CHttpPoster.h"
#include "engine/foundation/StringUtils.h"
#include "platform/pugxml/XmlParser.h"

namespace clienttest {

// Gives the client tests a configured client and ways to check what it sent. A test makes a client
// with MakeClient, lets it exchange with the service, then pulls the decoded requests out of the
// service's log with Bodies and inspects them with ElementNames or ElementText. The log is the
// only state the readers depend on, so they see just the exchanges made before the call.
std::u16string Wide(const std::string& utf8) { return ToUtf16(utf8.c_str()); }
std::string Narrow(const std::u16string& text) { return ToUtf8(text.c_str()); }

std::string DecodeBase64(const std::string& text)
{
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    int bits = 0, buffer = 0;
    for (char c : text) {
        const int v = value(c);
        // Padding and line breaks carry no bits and are skipped; bits left over at the end, fewer
        // than 8, are dropped.
        if (v < 0)
            continue;
        buffer = (buffer << 6) | v;
        bits += 6;
        // At most one byte is ready per character. For "TW", 19 and 22 give 1238 in 12 bits;
        // shifting by the 4 spare bits yields 77, "M".
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

std::unique_ptr<QPL_CLIENT> MakeClient(const bxtest::WebService& service, const bxtest::TempDir& dir)
{
    // Set on the class, not on one client, and before any exchange, so the HTTPS connection can be
    // verified against the test service's certificate.
    CHttpPoster::SetCaFile(service.caFile().string());
    auto client = std::make_unique<QPL_CLIENT>();
    ClientAppData& a = client->AppData();
    a.ApplicationID = u"BXTEST0001";
    a.ServiceURL = Wide(service.serviceUrl());
    a.ClientName = u"Ballotrix";
    a.Version = u"1.2.3";
    a.InstalledVersion = u"1.2.0";
    a.TitleID = 77;
    a.BuildNumber = 4321;
    a.DataFolder = Wide(dir.str());
    return client;
}

std::vector<std::string> Bodies(const bxtest::WebService& service, const std::string& operation)
{
    std::vector<std::string> out;
    for (const Json::Value& entry : service.requestLog())
        if (operation.empty() || entry["operation"].asString() == operation)
            out.push_back(DecodeBase64(entry["body_base64"].asString()));
    return out;
}

std::vector<std::string> Operations(const bxtest::WebService& service)
{
    std::vector<std::string> out;
    for (const Json::Value& entry : service.requestLog())
        out.push_back(entry["operation"].asString());
    return out;
}

std::vector<std::string> ElementNames(const std::string& body)
{
    pug::xml_parser parser;
    std::vector<std::string> out;
    if (!parser.parse(body))
        return out;
    for (pug::xml_node n = parser.document_element().first_child(); !n.empty(); n = n.next_sibling())
        if (n.is_element())
            out.push_back(n.name());
    return out;
}

std::string ElementText(const std::string& body, const std::string& name, bool* present)
{
    pug::xml_parser parser;
    pug::xml_node node;
    if (parser.parse(body))
        node = parser.document().first_element_by_name(name.c_str());
    // An element that is there but empty also returns "", so only this flag tells it from a
    // missing one. A body that fails to parse counts as missing.
    if (present)
        *present = !node.empty();
    return node.empty() || !node.child_value() ? std::string() : std::string(node.child_value());
}

} // namespace clienttest
