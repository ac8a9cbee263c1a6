// Shared pieces of the transport's tests.
#include "HttpPosterSupport.h"

#include <cstdlib>

#include "platform/http/HttpText.h"

namespace httptest {

// Builds what the transport tests send and serve: request documents, Base64 bodies and files
// registered with the test service through its control call. Clearing the proxy variables has to
// come before a process's first transport session, since the proxy choice then holds for the whole
// process.
void WithoutProxies()
{
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
}

std::u16string Wide(const std::string& utf8)
{
    return bxhttp::ToUtf16(utf8);
}

std::string Base64(const std::string& data)
{
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for fewer than two bytes.
    for (; i + 2 < data.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(data[i]) << 16) | (static_cast<unsigned char>(data[i + 1]) << 8)
                     | static_cast<unsigned char>(data[i + 2]);
        for (int k = 18; k >= 0; k -= 6)
            out += table[(v >> k) & 63];
    }
    if (i < data.size()) {
        // One or two bytes are left over, and '=' fills the group to four characters: "M" gives
        // "TQ==", "Ma" gives "TWE=".
        unsigned v = static_cast<unsigned char>(data[i]) << 16;
        if (i + 1 < data.size())
            v |= static_cast<unsigned char>(data[i + 1]) << 8;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < data.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string LoginDocument(const std::string& login, const std::string& password)
{
    const char* fields[][2] = {
        {"TidewellReactorVersion", "1.10.33"}, {"Demo", "false"}, {"ID", "app-1"}, {"TitleID", "42"},
        {"LoginID", nullptr}, {"Password", nullptr}, {"Client", "Ballotrix"}, {"SecurityMode", "0"},
        {"Version", "1.0"}, {"InstalledVersion", "1.0.3"}, {"AutoCreateDefaultPlayer", "true"},
        {"DirectConnectListenerPort", "0"},
    };
    std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<QPLLoginRequest "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xmlns:xsdi=\"http://www.w3.org/2001/XMLSchema\">\n";
    for (auto& f : fields) {
        std::string name = f[0];
        // A null value marks the two fields filled from the arguments. The login goes in as it is,
        // so it must already be valid XML text; the password sits in CDATA and must not contain
        // "]]>".
        std::string value = f[1] ? f[1] : name == "LoginID" ? login : "<![CDATA[" + password + "]]>";
        body += "\t<" + name + ">" + value + "</" + name + ">\n";
    }
    return body + "</QPLLoginRequest>\n";
}

std::string ServeFile(const bxtest::WebService& service, const std::string& data)
{
    Json::Value body;
    body["name"] = "data.bin";
    body["data_base64"] = Base64(data);
    return service.control("file", body)["url"].asString();
}

} // namespace httptest
