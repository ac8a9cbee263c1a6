// A small libcurl client for tests that speak HTTPS to a test server, certificates verified.
#include "support/HttpsClient.h"

#include <curl/curl.h>

#include <mutex>

namespace bxtest {

namespace {

// Sends one request at a time through a libcurl easy handle and gathers the answer in an
// HttpsReply. HttpsClient keeps its handle between calls to perform, while httpsExchange makes a
// new client for a single request. Both body and header bytes arrive through this callback, which
// appends them to the string it is given and returns the full byte count, since curl treats any
// other number as a failed write.
size_t appendTo(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

void initialiseCurlOnce()
{
    // curl's global set-up must come before any handle is made; call_once also makes clients
    // constructed on other threads wait for it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

HttpsClient::HttpsClient()
{
    initialiseCurlOnce();
    m_easy = curl_easy_init();
}

HttpsClient::~HttpsClient()
{
    if (m_easy)
        curl_easy_cleanup(m_easy);
}

HttpsReply HttpsClient::perform(const HttpsRequest& request)
{
    HttpsReply reply;
    if (!m_easy) {
        reply.error = "curl_easy_init failed";
        return reply;
    }
    CURL* easy = m_easy;
    // Drops the options of the previous call, such as its method or credentials, but keeps open
    // connections for reuse.
    curl_easy_reset(easy);
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    for (const std::string& line : request.headers)
        headers = curl_slist_append(headers, line.c_str());
    curl_slist* resolve = nullptr;
    for (const std::string& entry : request.resolve)
        resolve = curl_slist_append(resolve, entry.c_str());
    // Entries of the form host:port:address send a host name to the test server while the
    // certificate is still checked against that name.
    curl_easy_setopt(easy, CURLOPT_RESOLVE, resolve);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // With no file named, curl falls back to its default certificate authorities.
    if (!request.caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, request.caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendTo);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, appendTo);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &reply.headers);
    if (request.maxBodyBytes > 0)
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    if (!request.user.empty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(easy, CURLOPT_USERNAME, request.user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, request.password.c_str());
    }
    if (request.method == "POST" || request.method == "PUT") {
        // PUT is a POST with the method word replaced. curl does not copy the body, so the request
        // must live until the transfer ends; the explicit size lets bodies containing zero bytes
        // through whole.
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        if (request.method == "PUT")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
    } else if (request.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        // Any other method value goes out as a GET.
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    CURLcode code = curl_easy_perform(easy);
    reply.curlCode = static_cast<int>(code);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.status);
    // An HTTP error is not a curl failure: a 404 gives status 404 and leaves error untouched.
    // curl's detailed text is preferred, with the generic one for the code when it is empty.
    if (code != CURLE_OK)
        reply.error = errorText[0] ? errorText : curl_easy_strerror(code);
    // curl keeps pointers to these lists, so they are detached from the handle before being freed.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy, CURLOPT_RESOLVE, nullptr);
    curl_slist_free_all(headers);
    curl_slist_free_all(resolve);
    return reply;
}

HttpsReply httpsExchange(const HttpsRequest& request)
{
    HttpsClient client;
    return client.perform(request);
}

} // namespace bxtest
