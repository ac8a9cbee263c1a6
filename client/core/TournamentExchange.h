// The exchange every tournament operation shares: the request sent, the reply parsed and its
// ResponseCode mapped, a server error's message written to the log.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pugxml/XmlParser.h"

class QPL_CLIENT;
class RequestDocument;

// A reply that is not XML or has no ResponseCode: no answer of the service.
constexpr int kTournamentNoResponseCode = 15;

// The transport's error; 15 for a reply without ResponseCode; else the mapped code. On 0 the
// parser holds the reply; on a server error its ResponseMessage has been logged ("\n%s\n").
// succeeded, when given, tells whether the exchange itself worked (whatever the code).
int ExchangeTournamentRequest(QPL_CLIENT& client, RequestDocument& doc, uint32_t operationID, pug::xml_parser& parser,
                              bool* succeeded = nullptr);

namespace tournaments {

// The beginning most tournament requests share: the interface version, then Demo, ID, Version,
// InstalledVersion and Token.
void BeginRequest(QPL_CLIENT& client, RequestDocument& doc, const std::u16string& token);

} // namespace tournaments
