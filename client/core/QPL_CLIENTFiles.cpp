// Files on the service: downloads of a URL, the addresses of protected files, and the three
// requests that frame a chunked upload (InitUpload, CompleteUpload, CancelFileUpload).
#include "client/core/QPL_CLIENT.h"

#include "client/core/CHttpPoster.h"
#include "client/core/ClientErrors.h"
#include "client/core/FileDataRecord.h"
#include "client/core/FileReplies.h"
#include "client/core/FileRequestRecord.h"
#include "client/core/LoginCipher.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceEndpoints.h"
#include "client/core/TransferOrigin.h"
#include "client/core/UploadStateRecord.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

namespace {

using SF = QPL_CLIENT::SessionField;

// Each number selects where an operation's last response is filed, so two operations sharing one
// would overwrite each other's result.
constexpr uint32_t kOperationDownload = 40;
constexpr uint32_t kOperationInitUpload = 60;
constexpr uint32_t kOperationCompleteUpload = 61;
constexpr uint32_t kOperationCancelUpload = 62;
constexpr uint32_t kOperationProtectedURL = 68;
// A reply without ResponseCode (a proxy's page, a cut reply) is no success.
constexpr int kNoResponseCode = 15;

// The mapped code of a reply that reached the builder; a refusal's message goes to the log.
int MapAndLog(const ReplyHeader& header)
{
    if (!header.hasCode)
        return kNoResponseCode;
    const int mapped = MapServerResponseCode(header.code);
    // Only a refusal is logged; the mapped code is returned whether or not there is a message.
    if (mapped != 0 && !header.message.empty())
        DebugMessage("\n%s\n", ToUtf8(header.message.c_str()).c_str());
    return mapped;
}

// The file's description as InitUpload and CompleteUpload carry it, under parent.
void AddFileFields(RequestDocument& doc, pug::xml_node parent, const FileDataRecord& file, int32_t accountID)
{
    doc.Long(u"FileID", static_cast<int32_t>(file.FileID), parent);
    doc.Text(u"FileName", file.FileName, parent);
    doc.Long(u"FileTypeID", static_cast<int32_t>(file.FileTypeID), parent);
    doc.Long(u"ServerID", 0, parent);
    doc.Long(u"AccountID", accountID, parent);
    doc.Long(u"Size", static_cast<int32_t>(file.Size), parent);
    doc.Cdata(u"MD5", file.MD5, parent);
    doc.Text(u"CreateDate", file.CreateDate, parent);
}

// The last element of a path: the service knows an upload by its file name, never by where the
// file lay on this machine.
std::u16string BareFileName(const std::u16string& path)
{
    // Accepts both separators. In C:\saves\a.sav the last one is at index 8, so the text from 9
    // on, a.sav, is returned. A path ending in a separator gives an empty name.
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Returns a login only when the URL has the same origin as the service address; any other URL gets
// an empty pair, so that the passwords are not handed to another host.
QPLLoginCredentials QPL_CLIENT::TransferCredentials(const std::u16string& url, bool userLogin) const
{
    QPLLoginCredentials out;
    if (!SameTransferOrigin(url, m_appData.ServiceURL, true))
        return out;
    // Both logins are copied under m_loginLock, as sendRequest does, so a name is not paired with
    // another login's password.
    std::lock_guard<std::mutex> hold(m_loginLock);
    return userLogin ? m_login : m_serviceCredentials;
}

// Uses its own poster instead of sendRequest, so it must register the poster and file the last
// response itself. The return value is the raw transport result; the mapped code goes only into
// the filed record.
int QPL_CLIENT::DownloadFileFromURL(FileRequestRecord& record)
{
    const QPLLoginCredentials credentials = TransferCredentials(record.URL, false);
    CHttpPoster poster(UserAgent(), record.URL, credentials.LoginID, credentials.Password);
    poster.SetProgressCallback(record.ProgressCallback);
    // Registration lets AbortExchanges reach a download that is still running.
    RegisterPoster(&poster);
    // Declared after the poster and therefore destroyed before it. In the other order
    // AbortExchanges could call Abort on a poster that no longer exists.
    struct Unregister {
        QPL_CLIENT* client;
        CHttpPoster* poster;
        ~Unregister() { client->UnregisterPoster(poster); }
    } unregister{this, &poster};

    std::u16string errorText;
    uint32_t result;
    std::u16string localPath;
    if (record.WritesToFile()) {
        localPath = record.Destination;
        result = poster.DownloadToFile(localPath, errorText);
    } else {
        void* block = nullptr;
        uint32_t length = 0;
        result = poster.DownloadToMemory(&block, &length, errorText);
        // Without a block the length is forced to 0, so the record never gets a size without data.
        record.AdoptData(block, block ? length : 0);
    }

    // The error text is the record's message; its reply names the file written when there is one.
    ResponseDataRecord filed;
    filed.OperationName = u"DownloadFileFromURL";
    filed.OperationID = kOperationDownload;
    filed.ClientError = MapHttpLibraryError(result);
    filed.ResponseCode = static_cast<int32_t>(result);
    // Without an error text the record keeps the message it was constructed with.
    if (!errorText.empty())
        filed.Message = errorText;
    filed.SetReply(localPath.empty() ? errorText : localPath);
    FileLastResponse(kOperationDownload, filed);
    return static_cast<int>(result);
}

// A result of 0 does not promise an address: when the reply has an empty URL element, url stays
// empty as well. Callers have to check both. A missing URL element, or one that cannot be
// deciphered, gives -1.
int QPL_CLIENT::GetProtectedURL(std::u16string& url, const std::u16string& file)
{
    url.clear();
    const std::u16string token = GetToken();
    RequestDocument doc(u"GetProtectedURL");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    // If the service refuses this token, sendRequest renews the session and replaces the text of
    // the Token element itself, so the request is not rebuilt here.
    AddSessionFields(doc, {SF::InstalledVersion, SF::Demo, SF::ID, SF::Token, SF::TitleID}, token);
    doc.Text(u"File", file);
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    // A fixed endpoint of the service, whatever address the client's own requests use.
    const int result = sendRequest(request, reply, doc.ResponseName(), kOperationProtectedURL,
                                   MainServiceURL(m_appData.TestServer != 0, false));
    // Zero means only that the exchange worked. sendRequest can return 0 for a reply in which the
    // service refuses, which is why the header is mapped separately below.
    if (result != 0)
        return result;
    DumpXml(doc.ResponseName(), reply);
    const ProtectedURLReply read = ReadProtectedURLReply(reply);
    const int mapped = MapAndLog(read.header);
    if (mapped != 0)
        return mapped;
    // An empty URL element: the service names no address for the file.
    if (read.hasURL && read.url.empty())
        return 0;
    std::u16string deciphered;
    if (read.url.empty() || DecryptString(read.url.c_str(), deciphered) != S_OK || deciphered.empty())
        return -1;
    url = deciphered;
    return 0;
}

// The state is written in the last step only, so every failure leaves the caller's state as it
// was.
int QPL_CLIENT::InitUpload(const FileDataRecord& file, UploadStateRecord& state)
{
    const std::u16string token = GetToken();
    RequestDocument doc(u"InitUpload");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::InstalledVersion, SF::Demo, SF::ID, SF::Token, SF::TitleID}, token);
    doc.Long(u"FileType", static_cast<int32_t>(file.FileTypeID));
    doc.Bool(u"NewFileOverwrite", file.OverwriteExisting != 0);
    doc.Long(u"PlayerID", GetPlayerID());
    // The name is shortened in a copy; the caller's record keeps its full path.
    FileDataRecord described = file;
    described.FileName = BareFileName(file.FileName);
    AddFileFields(doc, doc.Group(u"NCISFile"), described, GetUserAccountID());
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    // The empty address makes sendRequest use the client's configured service URL.
    const int result = sendRequest(request, reply, doc.ResponseName(), kOperationInitUpload, u"");
    if (result != 0)
        return result;
    DumpXml(doc.ResponseName(), reply);
    const InitUploadReply read = ReadInitUploadReply(reply);
    const int mapped = MapAndLog(read.header);
    if (mapped != 0)
        return mapped;
    // Checked after the response code, so that a refusal is reported with its own code and not as
    // a malformed reply.
    if (read.malformed) {
        DebugMessage("InitUpload: the reply's BufferSize or BytesReceived cannot be used.\n");
        return kNoResponseCode;
    }
    read.ApplyTo(state);
    return 0;
}

// The file is both input and output: after a success it holds the download address and possibly a
// new FileID. The state must carry the UploadToken of the upload being completed.
int QPL_CLIENT::CompleteUpload(FileDataRecord& file, const UploadStateRecord& state)
{
    const std::u16string token = GetToken();
    RequestDocument doc(u"CompleteUpload");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::InstalledVersion, SF::Demo, SF::ID, SF::Token, SF::TitleID}, token);
    doc.Long(u"FileType", static_cast<int32_t>(file.FileTypeID));
    // The node is kept because further fields join the shared ones in the same group.
    const pug::xml_node described = doc.Group(u"QPLFile");
    FileDataRecord named = file;
    named.FileName = BareFileName(file.FileName);
    AddFileFields(doc, described, named, GetUserAccountID());
    doc.Long(u"PlayerID", GetPlayerID(), described);
    doc.Text(u"Desc", file.Desc, described);
    doc.Bool(u"PublicAccess", file.AllowPublicAccess != 0, described);
    doc.Long(u"TitleID", static_cast<int32_t>(m_appData.TitleID), described);
    // Given no parent, unlike the fields before it, because it belongs to the request and not to
    // the file's description.
    doc.Text(u"UploadToken", state.UploadToken);
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    const int result = sendRequest(request, reply, doc.ResponseName(), kOperationCompleteUpload, u"");
    if (result != 0)
        return result;
    DumpXml(doc.ResponseName(), reply);
    const CompleteUploadReply read = ReadCompleteUploadReply(reply);
    const int mapped = MapAndLog(read.header);
    if (mapped != 0)
        return mapped;
    file.SetDownloadURL(read.downloadURL);
    // A missing or zero ID leaves the old one in place: a file with ID 12 stays 12. The download
    // address above is replaced in either case.
    if (read.hasFileID && read.fileID != 0)
        file.FileID = read.fileID;
    return 0;
}

// The upload is identified by its UploadToken alone; no file description is sent.
int QPL_CLIENT::CancelFileUpload(const UploadStateRecord& state)
{
    const std::u16string token = GetToken();
    RequestDocument doc(u"CancelFileUpload");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::InstalledVersion, SF::Demo, SF::ID, SF::Token}, token);
    doc.Text(u"UploadToken", state.UploadToken);
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    // Filed under the request's own name, as the service's log and the table have always shown it.
    const int result = sendRequest(request, reply, doc.RequestName(), kOperationCancelUpload, u"");
    if (result != 0)
        return result;
    DumpXml(doc.ResponseName(), reply);
    // Only the header matters here. A reply without a response code gives kNoResponseCode, so it
    // does not count as a successful cancel.
    return MapAndLog(ReadReplyHeader(reply));
}
