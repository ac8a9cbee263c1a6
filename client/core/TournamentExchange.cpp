// The exchange every tournament operation shares.
#include "client/core/TournamentExchange.h"

#include <string>

#include "client/core/ClientErrors.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceReplies.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

// Sends a request document and turns the reply into one result code, with BeginRequest supplying
// the leading fields of the document. A failed serialization gives -1 and a transport error is
// returned unchanged, both before any parsing. The reply's nodes live in the caller's parser,
// which must therefore outlast their use.
int ExchangeTournamentRequest(QPL_CLIENT& client, RequestDocument& doc, uint32_t operationID, pug::xml_parser& parser,
                              bool* succeeded)
{
    if (succeeded)
        *succeeded = false;
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    client.DumpXml(doc.RequestName(), request);
    const int sent = client.sendRequest(request, reply, doc.ResponseName(), operationID, u"");
    if (sent != 0)
        return sent;
    // Set before the reply is parsed, so a reply without a code returns 15 with *succeeded true;
    // the result still has to be checked.
    if (succeeded)
        *succeeded = true;
    if (!ParseReplyDocument(reply, parser))
        return kTournamentNoResponseCode;
    client.DumpXml(doc.ResponseName(), reply);
    const ReplyHeader header = ReadReplyHeader(parser.document());
    if (!header.hasCode)
        return kTournamentNoResponseCode;
    const int result = MapServerResponseCode(header.code);
    // The message is passed as an argument to "%s", so a percent sign in it is printed and not
    // read as a format.
    if (result != 0 && !header.message.empty())
        TimeStampedDebugMessage("\n%s\n", ToUtf8(header.message.c_str()).c_str());
    return result;
}

namespace tournaments {

void BeginRequest(QPL_CLIENT& client, RequestDocument& doc, const std::u16string& token)
{
    using SF = QPL_CLIENT::SessionField;
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    client.AddSessionFields(doc, {SF::Demo, SF::ID, SF::Version, SF::InstalledVersion, SF::Token}, token);
}

} // namespace tournaments
