// A small libcurl client for tests that speak HTTPS to a test server, certificates verified.
#pragma once

#include <string>
#include <vector>

typedef void CURL;

namespace bxtest {

struct HttpsRequest {
    std::string url;
    std::string method = "POST";           // POST, GET, HEAD or PUT
    std::string body;
    std::vector<std::string> headers;      // "Name: value" lines
    std::string caFile;                    // the CA to trust; empty trusts the system's store
    long timeoutMs = 15000;                // whole exchange
    std::string user, password;            // Basic credentials when the server asks; none when empty
    long long maxBodyBytes = 0;            // refuse longer replies (0: no limit)
    std::vector<std::string> resolve;      // "host:port:address" entries that bypass name look-up
};

struct HttpsReply {
    int curlCode = -1;                     // CURLcode; 0 when the exchange worked
    long status = 0;                       // HTTP status; 0 when none arrived
    std::string body;
    std::string headers;                   // every header line received
    std::string error;                     // libcurl's words for a failure

    bool ok() const { return curlCode == 0; }
};

// One connection kept alive across exchanges (the way the library's transport is used), with
// TLS peer and host verification always on.
class HttpsClient {
public:
    HttpsClient();
    ~HttpsClient();
    HttpsClient(const HttpsClient&) = delete;
    HttpsClient& operator=(const HttpsClient&) = delete;

    HttpsReply perform(const HttpsRequest& request);

private:
    CURL* m_easy;
};

// One exchange on a connection of its own.
HttpsReply httpsExchange(const HttpsRequest& request);

} // namespace bxtest
