// Stand-in for the login operation the exchange's re-login calls, until the login operations
// are built: one Login request with the client's login, the reply's Token kept.
#include "client/core/ClientErrors.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceReplies.h"

int QPL_CLIENT::Login()
{
    using SF = SessionField;
    RequestDocument doc(u"Login");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::ID, SF::TitleID, SF::Token, SF::LoginID, SF::Password, SF::Client}, GetToken());
    doc.Long(u"SecurityMode", 0);
    doc.Text(u"Version", AppData().Version);
    doc.Text(u"InstalledVersion", AppData().InstalledVersion);
    doc.Bool(u"AutoCreateDefaultPlayer", false);
    doc.Long(u"DirectConnectListenerPort", 0);
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    const int result = sendRequest(request, reply, doc.ResponseName(), kOperationSession, u"");
    if (result != 0)
        return result;
    const TokenReply read = ReadTokenReply(reply);
    const int mapped = read.header.hasCode ? MapServerResponseCode(read.header.code) : 15;
    if (mapped == 0 && !read.token.empty())
        SetToken(read.token);
    return mapped;
}
