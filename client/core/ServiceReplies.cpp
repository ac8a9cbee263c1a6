// Reply readers of the exchange and the session upkeep operations.
#include "client/core/ServiceReplies.h"

#include <cstring>

#include "client/core/CHttpPoster.h"
#include "client/core/RecordXml.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/XmlNodeText.h"

// Turns raw reply text into the document that the text-taking readers below work on. The size test
// comes before the conversion, so an empty or oversized reply costs neither a UTF-8 copy nor a
// parse. The limit is compared with the number of UTF-16 units. The document stays in the caller's
// parser, which is why each reader keeps its parser as a local until the texts are copied out.
bool ParseReplyDocument(const std::u16string& reply, pug::xml_parser& parser)
{
    if (reply.empty() || reply.size() > CHttpPoster::GetMaxReplyBytes())
        return false;
    return static_cast<bool>(parser.parse(ToUtf8(reply.c_str())));
}

// Walks the text once with i: blanks, sign, digits, blanks, and then i must stand at the end. "
// -12 " gives -12, while "12x" stops at index 2 of 3 and is refused. code is written only on
// success, so a caller's default survives a refusal.
bool ParseResponseCodeText(const std::u16string& text, int32_t& code)
{
    size_t i = 0;
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (i < text.size() && blank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int64_t value = 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        value = value * 10 + (text[i++] - u'0');
        // Ten digits are enough for 2147483647, and the cap keeps the 64-bit value from
        // overflowing on a long run. Leading zeros count too, so eleven digits are refused even
        // when the number is small.
        if (++digits > 10)
            return false;
    }
    while (i < text.size() && blank(text[i]))
        ++i;
    if (digits == 0 || i != text.size())
        return false;
    // The sign is applied before the range test because the ranges differ by one: 2147483648 is
    // refused but -2147483648 is accepted.
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    code = static_cast<int32_t>(value);
    return true;
}

ReplyHeader ReadReplyHeader(pug::xml_node document)
{
    ReplyHeader header;
    std::u16string text;
    // hasCode separates two cases that both leave -1 in code: the text "-1" sets it, a missing or
    // unreadable code does not. The message and server name are read either way.
    if (GetChildElementText(document, u"ResponseCode", text) && ParseResponseCodeText(text, header.code))
        header.hasCode = true;
    else
        header.code = -1;
    GetChildElementText(document, u"ResponseMessage", header.message);
    GetChildElementText(document, u"WebServer", header.webServer);
    return header;
}

namespace {

// The first element of that name: the node itself or below it, in document order.
pug::xml_node FindFirst(pug::xml_node node, const char* name)
{
    if (node.is_element() && std::strcmp(node.name(), name) == 0)
        return node;
    return node.first_element_by_name(name);
}

} // namespace

ReplyHeader ReadReplyHeader(const std::u16string& reply)
{
    pug::xml_parser parser;
    if (!ParseReplyDocument(reply, parser))
        return ReplyHeader();
    return ReadReplyHeader(parser.document());
}

KeepAliveReply ReadKeepAliveReply(const std::u16string& reply)
{
    KeepAliveReply out;
    pug::xml_parser parser;
    if (!ParseReplyDocument(reply, parser))
        return out;
    const pug::xml_node document = parser.document();
    out.header = ReadReplyHeader(document);
    GetChildElementText(document, u"ID", out.id);
    std::u16string frequency;
    if (GetChildElementText(document, u"ConnectFrequency", frequency)) {
        out.hasFrequency = true;
        // Seconds; below 0 counts as 0, and the milliseconds stay within 32 bits.
        const int64_t seconds = records::ParseLong(frequency);
        // The limit is 4294967295 / 1000 = 4294967 seconds. A frequency of 90 gives 90000 ms, -5
        // gives 0, and 5000000 is cut to 4294967000. The product is formed in 64 bits and narrowed
        // only after the clamp.
        const int64_t limit = UINT32_MAX / 1000;
        out.frequencyMs = static_cast<uint32_t>((seconds < 0 ? 0 : seconds > limit ? limit : seconds) * 1000);
    }
    return out;
}

TokenReply ReadTokenReply(const std::u16string& reply)
{
    TokenReply out;
    pug::xml_parser parser;
    if (!ParseReplyDocument(reply, parser))
        return out;
    const pug::xml_node document = parser.document();
    out.header = ReadReplyHeader(document);
    GetChildElementText(document, u"Token", out.token);
    return out;
}

ServerListReply ReadServerListReply(const std::u16string& reply, uint32_t defaultPort)
{
    ServerListReply out;
    pug::xml_parser parser;
    if (!ParseReplyDocument(reply, parser))
        return out;
    const pug::xml_node document = parser.document();
    out.header = ReadReplyHeader(document);
    const pug::xml_node response = FindFirst(document, "QPLGetServerListResponse");
    if (response.empty())
        return out;
    const pug::xml_node servers = response.child("Servers");
    for (pug::xml_node server = servers.first_child(); !server.empty(); server = server.next_sibling()) {
        if (!server.is_element() || std::strcmp(server.name(), "Server") != 0)
            continue;
        // Counts accepted addresses, so skipped entries do not use up the limit.
        if (out.addresses.size() >= kMaxListedServers)
            break;
        std::u16string address, portText;
        if (!GetChildElementText(server, u"Address", address) && server.has_attribute("Address"))
            address = ToUtf16(server.attribute("Address").value());
        uint32_t port = defaultPort;
        // A child element wins over the attribute. The attribute is assigned inside the condition,
        // so an empty one counts as missing and the default port stays.
        if (GetChildElementText(server, u"Port", portText) || (server.has_attribute("Port") &&
                                                               !(portText = ToUtf16(server.attribute("Port").value())).empty())) {
            const int32_t value = records::ParseLong(portText);
            port = value > 0 && value <= 65535 ? static_cast<uint32_t>(value) : defaultPort;
        }
        // Skipping before both pushes keeps addresses and ports the same length, with equal
        // indexes belonging together.
        if (address.empty() || address == u"127.0.0.1")
            continue;
        out.addresses.push_back(address);
        out.ports.push_back(port);
    }
    return out;
}
