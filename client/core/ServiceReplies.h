// Readers of the web service's replies, apart from the exchange so that each can be tested and
// fuzzed on its own: the header every reply shares and the session upkeep replies. A reply
// that is not XML, is cut or is too large reads as "no ResponseCode".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pugxml/XmlParser.h"

// Parses a reply (UTF-16) into the parser; false for an empty, oversized or malformed text.
bool ParseReplyDocument(const std::u16string& reply, pug::xml_parser& parser);

// ResponseCode read strictly: optional blanks, an optional sign and decimal digits that fit in
// 32 bits, optional blanks. Anything else (junk after the digits, no digits, a value past 32
// bits) is not a code: false.
bool ParseResponseCodeText(const std::u16string& text, int32_t& code);

struct ReplyHeader {
    bool hasCode = false;
    int32_t code = -1;             // -1 when missing or unreadable
    std::u16string message;        // ResponseMessage
    std::u16string webServer;      // WebServer
};
ReplyHeader ReadReplyHeader(const std::u16string& reply);
// The header of a parsed reply (ResponseCode, ResponseMessage, WebServer anywhere in it).
ReplyHeader ReadReplyHeader(pug::xml_node document);

struct KeepAliveReply {
    ReplyHeader header;
    std::u16string id;                 // empty when missing or empty
    bool hasFrequency = false;
    uint32_t frequencyMs = 0;          // ConnectFrequency seconds * 1000, clamped to 0..4294967000
};
KeepAliveReply ReadKeepAliveReply(const std::u16string& reply);

struct TokenReply {
    ReplyHeader header;
    std::u16string token;              // empty when missing
};
TokenReply ReadTokenReply(const std::u16string& reply);

// At most this many servers are taken from one list.
constexpr size_t kMaxListedServers = 256;
struct ServerListReply {
    ReplyHeader header;
    std::vector<std::u16string> addresses;   // "127.0.0.1" and empty addresses skipped
    std::vector<uint32_t> ports;             // parallel; 0 or missing become the default port
};
ServerListReply ReadServerListReply(const std::u16string& reply, uint32_t defaultPort);
