// The account operations a program uses before the user has an account: whether a user name is
// free, and creating an account.
#include "client/core/QPL_CLIENT.h"

#include "client/api/Norvask.h"
#include "client/core/ClientErrors.h"
#include "client/core/LibraryGlobals.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceReplies.h"
#include "engine/foundation/DebugLog.h"

namespace {

using SF = QPL_CLIENT::SessionField;

constexpr uint32_t kOperationCheckUserName = 57;
constexpr uint32_t kOperationCreateAccount = 58;
// A reply without ResponseCode (a proxy's or portal's page) confirms nothing.
constexpr int kNoResponseCode = 15;

void TextIfGiven(RequestDocument& doc, const char16_t* name, const std::u16string& value)
{
    if (!value.empty())
        doc.Text(name, value);
}

// Sends the account request and reads its answer; a refusal's message becomes the last error
// message, a failed exchange leaves it alone.
int AccountExchange(QPL_CLIENT& client, RequestDocument& doc, uint32_t operationID)
{
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    client.DumpXml(doc.RequestName(), request);
    const int sent = client.sendRequest(request, reply, doc.ResponseName(), operationID, u"");
    if (sent != 0)
        return sent;
    client.DumpXml(doc.ResponseName(), reply);
    const ReplyHeader header = ReadReplyHeader(reply);
    if (!header.hasCode)
        return kNoResponseCode;
    const int result = MapServerResponseCode(header.code);
    if (result != 0 && !header.message.empty()) {
        TimeStampedLogLine(u"\n%s\n", header.message.c_str());
        SetLastErrorMessage(header.message);
    }
    return result;
}

} // namespace

int QPL_CLIENT::CheckUserName(const std::u16string& userName)
{
    const std::u16string token = GetToken();
    RequestDocument doc(u"CheckUserName");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::ID, SF::Version, SF::InstalledVersion, SF::Token}, token);
    TextIfGiven(doc, u"UserName", userName);
    return AccountExchange(*this, doc, kOperationCheckUserName);
}

int QPL_CLIENT::CreateAccount(const std::u16string& firstName, const std::u16string& lastName,
                              const std::u16string& userName, const std::u16string& email,
                              const std::u16string& password)
{
    const std::u16string token = GetToken();
    RequestDocument doc(u"CreateAccount");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::ID, SF::Version, SF::InstalledVersion, SF::Token}, token);
    TextIfGiven(doc, u"FirstName", firstName);
    TextIfGiven(doc, u"LastName", lastName);
    TextIfGiven(doc, u"UserName", userName);
    TextIfGiven(doc, u"Email", email);
    if (!password.empty())
        doc.Cdata(u"Password", password);
    // Nothing about the computer is sent.
    doc.Group(u"OSInfo");
    return AccountExchange(*this, doc, kOperationCreateAccount);
}
