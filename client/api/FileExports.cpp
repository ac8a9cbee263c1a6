// File exports: protected download addresses, downloads to a file or into memory, and the
// session token copied into the caller's buffer.
#include "client/api/Norvask.h"

#include <cstring>

#include "client/core/ExportConventions.h"
#include "client/core/FileRequestRecord.h"
#include "client/core/QPL_CLIENT.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

namespace {

// Returns 1 for success and 0 for failure, while the client's call reports success as 0. The
// `length` pointer is optional, `url` is not.
template <class C>
int32_t ProtectedURL(const std::u16string& file, C** url, uint32_t* length)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !url)
        return 0;
    std::u16string address;
    if (client->GetProtectedURL(address, file) != 0)
        return 0;
    // An empty address counts as success: the caller gets 1 and a null url, and `length` is not
    // written.
    if (address.empty()) {
        *url = nullptr;
        return 1;
    }
    int32_t written = 0;
    // TextResult produces the text in the caller's character type along with its length. The
    // length is passed on only after this succeeds.
    if (!TextResult(address, url, &written))
        return 0;
    if (length)
        *length = static_cast<uint32_t>(written);
    return 1;
}

// Shared end of the four download exports. The block is handed over only when both `block` and
// `length` are given; with just one of them the download still runs and returns 1, but neither is
// written.
int32_t Download(const _QPL_FileRequestExW& request, void** block, uint32_t* length)
{
    FileRequestRecord record;
    record.FromRequest(&request);
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    // The folder must stay below the limit, not reach it: were the limit 260, a folder of 259
    // characters would pass and one of 260 would be refused. The check precedes the download, so a
    // refused request starts no transfer.
    if (record.Folder.size() >= QPL_MAX_FOLDER_CHARS) {
        TimeStampedLogLine("QPL: download refused, its folder is %zu characters long", record.Folder.size());
        return 0;
    }
    if (client->DownloadFileFromURL(record) != 0)
        return 0;
    // Bytes nobody asks for go back to the pool with the record.
    if (block && length)
        *block = record.GetData(length);
    return 1;
}

// The other forms go through a temporary 16-bit extended copy.
int32_t DownloadFrom(const StructDesc& form, const void* request, void** block, uint32_t* length)
{
    if (!request)
        return 0;
    // Zeroed before it is filled, and released only after Download has returned, since the
    // request's texts are read through it during the call.
    _QPL_FileRequestExW wide{};
    InputToExW(form, request, kFileRequestExW, &wide);
    const int32_t result = Download(wide, block, length);
    ReleaseInputCopy(kFileRequestExW, &wide);
    return result;
}

} // namespace

QPL_API int32_t QPLGetProtectedURLA(const char* fileName, char** url, uint32_t* length)
{
    return ProtectedURL(TextArg(fileName), url, length);
}
QPL_API int32_t QPLGetProtectedURLW(const char16_t* fileName, char16_t** url, uint32_t* length)
{
    return ProtectedURL(TextArg(fileName), url, length);
}

QPL_API int32_t QPLRequestFileDownloadA(const _QPL_FileRequestA* request, void** block, uint32_t* length)
{
    return DownloadFrom(kFileRequestA, request, block, length);
}
QPL_API int32_t QPLRequestFileDownloadW(const _QPL_FileRequestW* request, void** block, uint32_t* length)
{
    return DownloadFrom(kFileRequestW, request, block, length);
}
QPL_API int32_t QPLRequestFileDownloadExA(const _QPL_FileRequestExA* request, void** block, uint32_t* length)
{
    // Needed here as well as in DownloadFrom, because the next statement already reads through the
    // pointer to copy the structure.
    if (!request)
        return 0;
    // The caller's Size is not consulted: every field is read.
    _QPL_FileRequestExA whole = *request;
    // The full size goes into a local copy, so the conversion takes in every field and the
    // caller's const structure stays unchanged.
    whole.Size = sizeof whole;
    return DownloadFrom(kFileRequestExA, &whole, block, length);
}
QPL_API int32_t QPLRequestFileDownloadExW(const _QPL_FileRequestExW* request, void** block, uint32_t* length)
{
    // The caller's Size is not consulted: every field is read.
    return request ? Download(*request, block, length) : 0;
}

// The caller's buffer must hold QPL_TOKEN_BUFFER_CHARS bytes, as no length is passed in. When 0 is
// returned the buffer has not been touched.
QPL_API int32_t QPLGetTokenA(char* buffer)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !buffer)
        return 0;
    const std::string token = ToUtf8(client->GetToken().c_str());
    // Measured after the conversion, because a character outside ASCII takes more than one byte in
    // UTF-8. The extra 1 is the terminator, which the copy below includes.
    if (token.size() + 1 > QPL_TOKEN_BUFFER_CHARS) {
        TimeStampedLogLine("QPL: the session token (%zu bytes) does not fit the token buffer", token.size());
        return 0;
    }
    std::memcpy(buffer, token.c_str(), token.size() + 1);
    return 1;
}

QPL_API int32_t QPLGetTokenW(char16_t* buffer)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !buffer)
        return 0;
    // Kept in a local so that the size check and the copy work on the same text.
    const std::u16string token = client->GetToken();
    if (token.size() + 1 > QPL_TOKEN_BUFFER_CHARS) {
        TimeStampedLogLine("QPL: the session token (%zu characters) does not fit the token buffer", token.size());
        return 0;
    }
    // memcpy counts bytes, hence the factor: a token of 10 characters copies 11 units, which is 22
    // bytes with the terminator.
    std::memcpy(buffer, token.c_str(), (token.size() + 1) * sizeof(char16_t));
    return 1;
}
