// FormFilePost: one easy transfer with a MIME form, run to its end on the caller's thread.
#include "platform/http/FormFilePost.h"

#include <curl/curl.h>

#include "platform/http/WinHttpHandles.h"
#include "platform/win32/Errors.h"

namespace {

// What the write callback needs: the caller's string, which it does not own, and the cap on its
// total length.
struct Collected {
    std::string* reply;
    size_t limit;
};

// libcurl calls this for each chunk of the body, possibly many times per reply.
size_t CollectReply(char* data, size_t size, size_t count, void* user)
{
    auto* collected = static_cast<Collected*>(user);
    const size_t bytes = size * count;
    // Checked before appending, so the reply never grows past the limit. Returning fewer bytes
    // than were offered makes libcurl end the transfer with a write error; what arrived earlier
    // stays in *reply.
    if (collected->reply->size() + bytes > collected->limit)
        return 0;
    collected->reply->append(data, bytes);
    return bytes;
}

} // namespace

BOOL BxHttpPostFormFile(const FormFilePost& post, std::string* reply, std::string* error)
{
    reply->clear();
    error->clear();
    bxhttp::GlobalCurlInit();
    CURL* easy = curl_easy_init();
    if (!easy) {
        *error = curl_easy_strerror(CURLE_FAILED_INIT);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    char errors[CURL_ERROR_SIZE] = {};
    Collected collected{reply, post.maxReplyBytes};
    curl_mime* form = curl_mime_init(easy);
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, post.field.c_str());
    // A file that can't be read is reported here. The code is kept and replaces the transfer's
    // result below, so nothing is sent without its file.
    const CURLcode fileSet = curl_mime_filedata(part, post.filePath.c_str());
    curl_easy_setopt(easy, CURLOPT_URL, post.url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, CollectReply);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &collected);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errors);
    // Keeps libcurl from using signals for timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string ca = bxhttp::CaFile();
    if (!ca.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
    // An empty string, unlike leaving the option unset, also turns off proxies named in
    // environment variables.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(post.connectTimeoutMs));
    // Together with the next option: below 1 byte per second for stallSeconds ends the transfer.
    // There is no limit on total time, so a slow upload that keeps moving may finish.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(post.stallSeconds));
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, form);
    const CURLcode result = fileSet == CURLE_OK ? curl_easy_perform(easy) : fileSet;
    // The buffer is filled only by a transfer, so a file error falls back to libcurl's general
    // text. It is copied before the handle is freed.
    if (result != CURLE_OK)
        *error = errors[0] ? errors : curl_easy_strerror(result);
    curl_mime_free(form);
    curl_easy_cleanup(easy);
    if (result == CURLE_OK)
        return TRUE;
    // Set after the cleanup calls, so that nothing they do can replace the caller's last error.
    SetLastError(bxhttp::WinHttpErrorFromCurl(result, false));
    return FALSE;
}
