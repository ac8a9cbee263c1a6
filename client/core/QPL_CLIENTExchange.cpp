// The web-service exchange of the client: one post per operation (and at most one resend after
// a re-login), the reply header, the last-response bookkeeping, request session fields and the
// debug dumps.
#include "client/core/QPL_CLIENT.h"

#include <fstream>
#include <memory>

#include "client/core/CHttpPoster.h"
#include "client/core/ClientErrors.h"
#include "client/core/ClientFormat.h"
#include "client/core/LastResponseTable.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceReplies.h"
#include "client/core/TextUtils.h"
#include "client/core/XmlRedaction.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/Debug.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Time.h"

namespace {

constexpr int kCannotConnect = 76;
constexpr int kEmptyReply = 11;
constexpr int kCancelled = 74;
constexpr int kInvalidSession = 14;
constexpr int kInvalidToken = 40;

// Set while this thread renews the session: the re-login's own requests (the account profile)
// never start another re-login.
thread_local bool t_renewing = false;

// The request with the text of its first Token element replaced (unchanged without one).
std::u16string WithToken(const std::u16string& request, const std::u16string& token)
{
    const size_t open = request.find(u"<Token>");
    if (open == std::u16string::npos || token.empty())
        return request;
    const size_t start = open + 7;
    const size_t end = request.find(u"</Token>", start);
    if (end == std::u16string::npos)
        return request;
    std::u16string escaped;
    EscapeXmlText(token, escaped);
    return request.substr(0, start) + escaped + request.substr(end);
}

// Operations the service may receive twice with the same outcome: reads, the session's own
// renewals and the keep-alive. Every other one (and any request not recognised) is never sent
// again by the transport when a kept connection drops after it went out.
bool RepeatableRequest(const std::u16string& request)
{
    static const char16_t* const kRepeatable[] = {
        u"QPLLoginRequest", u"QPLRefreshLogonTokenRequest", u"QPLConnectionKeepAliveRequest",
        u"QPLGetApplicationInfoRequest", u"QPLGetAvailableGamesRequest", u"QPLGetGameInfoRequest",
        u"QPLGetPlayerInfoRequest", u"QPLGetAchievementsRequest", u"QPLGetPlayerAchievementsRequest",
        u"QPLGetSavedGameListRequest", u"QPLGetSavedGameRequest", u"QPLGetServerListRequest",
        u"QPLGetTournamentListRequest", u"QPLGetTournamentDataRequest", u"QPLGetTournamentTeamListRequest",
        u"QPLGetTournamentTeamEntitiesListRequest", u"QPLGetTournamentPlayerRequest",
        u"QPLGetTournamentPlayerRankingsRequest", u"QPLGetAccountProfileRequest", u"QPLGetFriendsListRequest",
        u"QPLGetChatRoomListRequest", u"QPLGetAdditionalContentRequest", u"QPLGetIPLocationRequest",
        u"QPLCheckUserNameRequest", u"QPLGetProtectedURLRequest",
    };
    // The root element's name: the first tag that is not a declaration or a comment.
    size_t open = request.find(u'<');
    while (open != std::u16string::npos && open + 1 < request.size() &&
           (request[open + 1] == u'?' || request[open + 1] == u'!'))
        open = request.find(u'<', open + 1);
    if (open == std::u16string::npos)
        return false;
    const size_t end = request.find_first_of(u" \t\r\n/>", open + 1);
    const std::u16string root = request.substr(open + 1, end == std::u16string::npos ? end : end - open - 1);
    for (const char16_t* name : kRepeatable)
        if (root == name)
            return true;
    return false;
}

} // namespace

void QPL_CLIENT::RegisterPoster(CHttpPoster* poster)
{
    std::lock_guard<std::mutex> hold(m_posterLock);
    m_posters.insert(poster);
}

void QPL_CLIENT::UnregisterPoster(CHttpPoster* poster)
{
    std::lock_guard<std::mutex> hold(m_posterLock);
    m_posters.erase(poster);
}

void QPL_CLIENT::AbortExchanges()
{
    std::lock_guard<std::mutex> hold(m_posterLock);
    m_aborting.store(true);
    for (CHttpPoster* poster : m_posters)
        poster->Abort();
}

int QPL_CLIENT::sendRequest(const std::u16string& request, std::u16string& reply, const std::u16string& responseName,
                            uint32_t operationID, const std::u16string& url)
{
    reply.clear();
    if (m_cannotConnect.load()) {
        GetLocalizedMessage(u"CannotConnect", reply, u"Cannot connect to the server.");
        return kCannotConnect;
    }

    QPLLoginCredentials service;
    QPLLoginCredentials login;
    {
        std::lock_guard<std::mutex> hold(m_loginLock);
        service = m_serviceCredentials;
        login = m_login;
    }
    auto poster = std::make_unique<CHttpPoster>(m_appData.ApplicationID, url.empty() ? m_appData.ServiceURL : url,
                                                service.LoginID, service.Password);
    poster->UseKeptSession(&m_keptSession, RepeatableRequest(request));
    {
        // Once the client is going away only its destroying thread still sends (Disconnect).
        std::lock_guard<std::mutex> hold(m_posterLock);
        if (m_aborting.load() && GetCurrentThreadId() != m_closingThread.load()) {
            reply = u"The operation was cancelled: the client is shutting down.";
            return kCancelled;
        }
        m_posters.insert(poster.get());
    }
    struct Unregister {
        QPL_CLIENT* client;
        CHttpPoster* poster;
        ~Unregister() { client->UnregisterPoster(poster); }
    } unregister{this, poster.get()};

    // An empty reply is recorded too: left out, the slot would still report the previous
    // success to QPLGetLastResponseCode.
    auto emptyReply = [&]() {
        if (operationID < kOperationKeepAlive) {
            ResponseDataRecord record;
            record.OperationName = responseName;
            GetLocalizedMessage(u"EmptyReply", record.Message, u"The server's reply was empty.");
            record.Reply = record.Message;
            record.ClientError = kEmptyReply;
            record.OperationID = operationID;
            record.ResponseCode = -1;
            FileLastResponse(operationID, record);
        }
        return kEmptyReply;
    };
    int result = MapHttpLibraryError(poster->PostText(request, reply));
    if (reply.empty())
        return emptyReply();
    if (result != 0)
        TimeStampedDebugMessage("%s", ToUtf8(RedactXmlSecrets(reply).c_str()).c_str());

    int32_t code = -1;
    std::u16string message, webServer;
    ParseResponseHeader(reply, code, message, webServer);
    int serverError = MapServerResponseCode(code);

    if (serverError != 0 && operationID != kOperationSession && !t_renewing && !login.LoginID.empty() &&
        !login.Password.empty() && (serverError == kInvalidSession || serverError == kInvalidToken)) {
        int relogin;
        t_renewing = true;
        if (serverError == kInvalidSession) {
            // A re-login in the middle of a game renews the session only: the characters, the
            // active player and the game's players stay as the program sees them.
            relogin = Login(LoginScope::kSessionOnly);
        } else {
            OutputDebugStringA("Send request reported Invalid token: call refresh login");
            relogin = RefreshLogonToken();
        }
        t_renewing = false;
        result = relogin;
        if (relogin == 0) {
            // The same request once more, carrying the session's new token: the old one is
            // what the service refused.
            std::u16string again;
            result = MapHttpLibraryError(poster->PostText(WithToken(request, GetToken()), again));
            if (again.empty())
                return emptyReply();
            reply = again;
            code = -1;
            message.clear();
            webServer.clear();
            ParseResponseHeader(reply, code, message, webServer);
            serverError = MapServerResponseCode(code);
        }
    }

    if (operationID < kOperationKeepAlive) {
        ResponseDataRecord record;
        record.OperationName = responseName;
        record.Message = message.empty() ? reply : message;
        record.WebServer = webServer;
        // A failed post is described by its transport number, a post that worked by the server's.
        const bool transportFailed = result != 0 && code == -1;
        record.ClientError = transportFailed ? result : serverError;
        record.OperationID = operationID;
        record.ResponseCode = code;
        record.Reply = reply;
        FileLastResponse(operationID, record);
    }
    return result;
}

void QPL_CLIENT::ParseResponseHeader(const std::u16string& reply, int32_t& code, std::u16string& message,
                                     std::u16string& webServer) const
{
    const ReplyHeader header = ReadReplyHeader(reply);
    code = header.code;
    if (!GetResponseMessageForCode(code, message))
        message = header.message;
    webServer = header.webServer;
}

int32_t QPL_CLIENT::ReadResponseCode(const std::u16string& reply)
{
    return ReadReplyHeader(reply).code;
}

void QPL_CLIENT::BuildXmlDumpPath(const std::u16string& name, std::u16string& path, bool withTimeStamp) const
{
    if (!withTimeStamp) {
        FormatWString(path, u"%s\\Norvask\\%s.xml", m_appData.DataFolder.c_str(), name.c_str());
        return;
    }
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::u16string stamp;
    FormatWString(stamp, u"%04d-%02d-%02dT%02d-%02d-%02d-%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                  now.wSecond, now.wMilliseconds);
    FormatWString(path, u"%s\\Norvask\\%s_%s.xml", m_appData.DataFolder.c_str(), name.c_str(), stamp.c_str());
}

void QPL_CLIENT::DumpXml(const std::u16string& name, const std::u16string& text) const
{
    if (!OutputDebugXML() || m_appData.DataFolder.empty())
        return;
    std::u16string path;
    BuildXmlDumpPath(name, path, true);
    bx::path::CreateFolders(ToUtf8((m_appData.DataFolder + u"\\Norvask").c_str()).c_str());
    std::string resolved;
    bx::path::ResolveForCreate(ToUtf8(path.c_str()).c_str(), resolved);
    std::ofstream file(resolved, std::ios::binary | std::ios::trunc);
    if (!file) {
        TimeStampedDebugMessage("File %s failed to open", resolved.c_str());
        return;
    }
    file << ToUtf8(RedactXmlSecrets(text).c_str());
}

void QPL_CLIENT::AddSessionFields(RequestDocument& doc, std::initializer_list<SessionField> fields,
                                  const std::u16string& token)
{
    for (SessionField field : fields) {
        switch (field) {
        case SessionField::Demo: doc.Bool(u"Demo", m_appData.Demo != 0); break;
        case SessionField::InstalledVersion: doc.Text(u"InstalledVersion", GetInstalledVersionText()); break;
        case SessionField::Version: doc.Text(u"Version", m_appData.Version); break;
        case SessionField::TitleID: doc.Long(u"TitleID", static_cast<int32_t>(m_appData.TitleID)); break;
        case SessionField::ID: doc.Text(u"ID", GetConnectionGUID()); break;
        case SessionField::Token: doc.Text(u"Token", token); break;
        case SessionField::PlayerID: doc.Long(u"PlayerID", GetPlayerID()); break;
        case SessionField::LoginID: doc.Text(u"LoginID", GetLogin().LoginID); break;
        case SessionField::Password: doc.Cdata(u"Password", GetLogin().Password); break;
        case SessionField::Client: doc.Text(u"Client", m_appData.ClientName); break;
        }
    }
}

int QPL_CLIENT::Generic(const std::u16string& requestName, const std::u16string& request,
                        const std::u16string& responseName, std::u16string& reply)
{
    reply.clear();
    DumpXml(requestName, request);
    const int result = sendRequest(request, reply, responseName, kOperationGeneric, u"");
    DumpXml(responseName, reply);
    return result;
}
