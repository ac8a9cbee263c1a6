// The WinHTTP layer without a server: URL cracking, the libcurl error table, the user's proxy
// settings from the environment, handle checks, and the connection check on a closed port.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/http/WinHttp.h"
#include "platform/http/WinHttpHandles.h"
#include "platform/http/WinInet.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Memory.h"

namespace {

// Outcome of one URL crack, copied out of the buffers local to Crack so that a test can compare it
// after they are gone. After a failure the strings stay empty and port and scheme stay zero; ok
// and error are then the fields to look at.
struct Cracked {
    BOOL ok;
    DWORD error;
    std::u16string host, path, extra;
    INTERNET_PORT port;
    INTERNET_SCHEME scheme;
};

// Runs WinHttpCrackUrl with buffers for host and path. Without askExtra there is no buffer for the
// query and fragment, so they stay attached to the path; with it they are split off into extra.
Cracked Crack(const std::u16string& url, bool askExtra = false)
{
    char16_t host[1024], path[1024], extra[1024];
    // Zeroed so that the parts not asked for, such as user name and password, have a null pointer
    // and zero length and are skipped.
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    // Lengths count characters, not bytes, and include room for the terminator.
    parts.dwHostNameLength = 1024;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 1024;
    if (askExtra) {
        parts.lpszExtraInfo = extra;
        parts.dwExtraInfoLength = 1024;
    }
    Cracked c{};
    // Cleared first, so that an error read after a failed call cannot be left over from an earlier
    // one.
    SetLastError(0);
    // A URL length of 0 means that the string ends at its terminator.
    c.ok = WinHttpCrackUrl(url.c_str(), 0, 0, &parts);
    c.error = GetLastError();
    if (c.ok) {
        c.host = host;
        c.path = path;
        if (askExtra)
            c.extra = extra;
        c.port = parts.nPort;
        c.scheme = parts.nScheme;
    }
    return c;
}

// A loopback port with nothing listening (bound, then closed).
int ClosedPort()
{
    // The port in the zeroed address is 0, so bind lets the system choose a free one and
    // getsockname is needed to learn which. As listen is never called, a connection to it is
    // refused. The result is in host byte order.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

// Widens each byte to one UTF-16 unit, which is correct for ASCII only; here it carries the digits
// of a port number.
std::u16string Wide(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

} // namespace

// The table fixes the defaults and trimming: a missing port becomes 443 or 80 by scheme, a missing
// path is empty rather than "/", user and password are dropped, IPv6 brackets are removed, and the
// host keeps its letter case although the scheme is matched without regard to it.
TEST(WinHttpCrackUrl, HostPathQueryAndTheUrlsOwnPort)
{
    struct Case {
        const char16_t* url;
        const char16_t* host;
        const char16_t* path;
        INTERNET_PORT port;
        INTERNET_SCHEME scheme;
    } cases[] = {
        {u"https://127.0.0.1:8443/production/2011-11-09/service.ashx?app=1", u"127.0.0.1",
         u"/production/2011-11-09/service.ashx?app=1", 8443, INTERNET_SCHEME_HTTPS},
        {u"https://example.net/a", u"example.net", u"/a", 443, INTERNET_SCHEME_HTTPS},
        {u"http://example.net", u"example.net", u"", 80, INTERNET_SCHEME_HTTP},
        {u"HTTP://user:pw@Example.net:8080/x#frag", u"Example.net", u"/x#frag", 8080, INTERNET_SCHEME_HTTP},
        {u"https://[::1]:9000/v6", u"::1", u"/v6", 9000, INTERNET_SCHEME_HTTPS},
    };
    for (const Case& c : cases) {
        Cracked got = Crack(c.url);
        ASSERT_TRUE(got.ok) << std::string(c.url, c.url + std::char_traits<char16_t>::length(c.url));
        EXPECT_EQ(got.host, c.host);
        EXPECT_EQ(got.path, c.path);
        EXPECT_EQ(got.port, c.port);
        EXPECT_EQ(got.scheme, c.scheme);
    }
    Cracked apart = Crack(u"https://h/p?q=1", true);
    EXPECT_EQ(apart.path, u"/p");
    EXPECT_EQ(apart.extra, u"?q=1");
}

// A scheme that is missing or is not HTTP or HTTPS has its own error; a fault after a good scheme
// gives the invalid URL error. Port 99999 belongs to the second group because a port ends at
// 65535.
TEST(WinHttpCrackUrl, BadUrlsAndShortBuffers)
{
    struct Case {
        const char16_t* url;
        DWORD error;
    } cases[] = {
        {u"ftp://example.net/", ERROR_WINHTTP_UNRECOGNIZED_SCHEME},
        {u"example.net/path", ERROR_WINHTTP_UNRECOGNIZED_SCHEME},
        {u"https://", ERROR_WINHTTP_INVALID_URL},
        {u"https://host:99999/", ERROR_WINHTTP_INVALID_URL},
        {u"https://host:12ab/", ERROR_WINHTTP_INVALID_URL},
        {u"https://ho st/", ERROR_WINHTTP_INVALID_URL},
        {u"https://[::1/", ERROR_WINHTTP_INVALID_URL},
    };
    for (const Case& c : cases) {
        Cracked got = Crack(c.url);
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(got.error, c.error);
    }
    // "example.net" has 11 characters and needs 12 with its terminator, so four are too few. The
    // failed call must write the needed 12 back into the length field, which tells a caller how
    // much to allocate for a second try.
    char16_t host[4];
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = 4;
    EXPECT_FALSE(WinHttpCrackUrl(u"https://example.net/", 0, 0, &parts));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(parts.dwHostNameLength, 12u);
}

// Several libcurl codes share one Windows code: send, receive, empty reply and partial file all
// become 12030. The Windows side is written as plain numbers, so the table does not depend on the
// constants in the headers.
TEST(WinHttpErrors, EveryLibcurlFailureHasItsWindowsMeaning)
{
    struct Case {
        CURLcode code;
        DWORD error;
    } cases[] = {
        {CURLE_OK, 0},
        {CURLE_OPERATION_TIMEDOUT, 12002},
        {CURLE_COULDNT_RESOLVE_HOST, 12007},
        {CURLE_COULDNT_RESOLVE_PROXY, 12007},
        {CURLE_COULDNT_CONNECT, 12029},
        {CURLE_RECV_ERROR, 12030},
        {CURLE_SEND_ERROR, 12030},
        {CURLE_GOT_NOTHING, 12030},
        {CURLE_PARTIAL_FILE, 12030},
        {CURLE_PEER_FAILED_VERIFICATION, 12175},
        {CURLE_SSL_CONNECT_ERROR, 12175},
        {CURLE_SSL_CACERT_BADFILE, 12175},
        {CURLE_WEIRD_SERVER_REPLY, 12152},
        {CURLE_FILESIZE_EXCEEDED, 12184},
        {CURLE_TOO_MANY_REDIRECTS, 12156},
        {CURLE_OUT_OF_MEMORY, 8},
        {CURLE_ABORTED_BY_CALLBACK, 12017},
        {CURLE_LOGIN_DENIED, 12015},
        {CURLE_SSL_CLIENTCERT, 12044},
        {CURLE_URL_MALFORMAT, 12005},
        {CURLE_UNSUPPORTED_PROTOCOL, 12006},
        {CURLE_FAILED_INIT, 12004},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bxhttp::WinHttpErrorFromCurl(c.code, false), c.error) << curl_easy_strerror(c.code);
    // The second argument changes the answer for this code: 12006 when false, as in the table, but
    // 12156 when true, the same value as for too many redirects.
    EXPECT_EQ(bxhttp::WinHttpErrorFromCurl(CURLE_UNSUPPORTED_PROTOCOL, true), 12156u);
}

// Three rewrites are checked: the two proxies are joined as scheme=proxy pairs with a semicolon,
// the trailing slash of the first is dropped, and the comma and space in the bypass list become
// one semicolon.
TEST(WinHttpProxy, TheUsersSettingsComeFromTheEnvironment)
{
    setenv("https_proxy", "http://proxy.test:3128/", 1);
    setenv("http_proxy", "proxy.test:8080", 1);
    setenv("no_proxy", "localhost, .internal.test", 1);
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    ASSERT_TRUE(WinHttpGetIEProxyConfigForCurrentUser(&config));
    // ASSERT rather than EXPECT, because building a string from a null pointer below would be
    // undefined.
    ASSERT_NE(config.lpszProxy, nullptr);
    ASSERT_NE(config.lpszProxyBypass, nullptr);
    EXPECT_EQ(std::u16string(config.lpszProxy), u"https=http://proxy.test:3128;http=proxy.test:8080");
    EXPECT_EQ(std::u16string(config.lpszProxyBypass), u"localhost;.internal.test");
    EXPECT_FALSE(config.fAutoDetect);
    // The caller owns both returned strings and has to free them with GlobalFree.
    GlobalFree(config.lpszProxy);
    GlobalFree(config.lpszProxyBypass);

    unsetenv("https_proxy");
    unsetenv("http_proxy");
    unsetenv("no_proxy");
    // The upper-case spellings are removed too, so that a proxy set on the machine running the
    // test cannot show up in the empty case.
    unsetenv("HTTPS_PROXY");
    unsetenv("HTTP_PROXY");
    unsetenv("NO_PROXY");
    // config still holds the two freed pointers, so the call has to overwrite them with null and
    // not merely leave them alone.
    ASSERT_TRUE(WinHttpGetIEProxyConfigForCurrentUser(&config));
    EXPECT_EQ(config.lpszProxy, nullptr);
    EXPECT_EQ(config.lpszProxyBypass, nullptr);
}

TEST(WinHttpHandles, KindsAndStatesAreChecked)
{
    HINTERNET session = WinHttpOpen(u"test", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr, 0);
    ASSERT_NE(session, nullptr);
    // The session is a live handle of the wrong kind, so the error concerns its type and not its
    // validity.
    EXPECT_EQ(WinHttpOpenRequest(session, u"GET", u"/", nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE));
    // Connecting and opening a request only build handles, so nothing has to listen on port 1.
    HINTERNET connect = WinHttpConnect(session, u"127.0.0.1", 1, 0);
    ASSERT_NE(connect, nullptr);
    HINTERNET request = WinHttpOpenRequest(connect, u"GET", u"/", nullptr, nullptr, nullptr, WINHTTP_FLAG_SECURE);
    ASSERT_NE(request, nullptr);
    DWORD available = 0;
    // The request has the right kind but was never sent, so both reading calls fail on its state.
    EXPECT_FALSE(WinHttpQueryDataAvailable(request, &available));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_INCORRECT_HANDLE_STATE));
    EXPECT_FALSE(WinHttpReceiveResponse(request, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_INCORRECT_HANDLE_STATE));
    EXPECT_FALSE(WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_SERVER, WINHTTP_AUTH_SCHEME_PASSPORT, u"u", u"p", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Length -1 means the header text is null-terminated. A line without a colon is reported as a
    // bad header, not as a failed connection.
    EXPECT_FALSE(WinHttpSendRequest(request, u"no colon here", static_cast<DWORD>(-1), nullptr, 0, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_INVALID_HEADER));
    EXPECT_TRUE(WinHttpCloseHandle(request));
    // A second close of the same handle has to be recognised and refused.
    EXPECT_FALSE(WinHttpCloseHandle(request));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // Zeroed options name neither a detection method nor a script address, so no proxy can be
    // found.
    WINHTTP_AUTOPROXY_OPTIONS options{};
    WINHTTP_PROXY_INFO info{};
    EXPECT_FALSE(WinHttpGetProxyForUrl(session, u"https://example.net/", &options, &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_AUTODETECTION_FAILED));
    // Closing the session first leaves the connection usable until it is closed itself.
    EXPECT_TRUE(WinHttpCloseHandle(session));
    EXPECT_TRUE(WinHttpCloseHandle(connect));
}

// Both failures surface in WinHttpSendRequest, since the earlier calls do not touch the network.
// The .invalid domain is reserved and never resolves, so port 443 plays no part in the second
// case.
TEST(WinHttpSend, ClosedPortAndUnknownHost)
{
    struct Case {
        std::u16string host;
        INTERNET_PORT port;
        DWORD error;
    } cases[] = {
        {u"127.0.0.1", static_cast<INTERNET_PORT>(ClosedPort()), ERROR_WINHTTP_CANNOT_CONNECT},
        {u"no-such-host.invalid", 443, ERROR_WINHTTP_NAME_NOT_RESOLVED},
    };
    for (const Case& c : cases) {
        HINTERNET session = WinHttpOpen(u"test", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr, 0);
        // The limits, in milliseconds, cover resolving, connecting, sending and receiving.
        ASSERT_TRUE(WinHttpSetTimeouts(session, 5000, 5000, 5000, 5000));
        HINTERNET connect = WinHttpConnect(session, c.host.c_str(), c.port, 0);
        HINTERNET request = WinHttpOpenRequest(connect, u"GET", u"/", nullptr, nullptr, nullptr, WINHTTP_FLAG_SECURE);
        EXPECT_FALSE(WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0));
        // Read before the handles are closed, as those calls may change the last error.
        EXPECT_EQ(GetLastError(), c.error);
        WinHttpCloseHandle(request);
        WinHttpCloseHandle(connect);
        WinHttpCloseHandle(session);
    }
}

TEST(InternetCheckConnection, ClosedPortFailsWithinTheTimeout)
{
    // Set before the first check so that it applies to the calls below.
    BxHttpSetConnectionCheckTimeout(3000);
    std::u16string url = u"https://127.0.0.1:" + Wide(std::to_string(ClosedPort())) + u"/";
    EXPECT_FALSE(InternetCheckConnectionW(url.c_str(), FLAG_ICC_FORCE_CONNECTION, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT));
    // A null URL is a parameter error and must not end in a connection attempt.
    EXPECT_FALSE(InternetCheckConnectionW(nullptr, FLAG_ICC_FORCE_CONNECTION, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // For a foreign scheme only the failure is fixed; the error code is left open.
    EXPECT_FALSE(InternetCheckConnectionW(u"gopher://x/", FLAG_ICC_FORCE_CONNECTION, 0));
}
