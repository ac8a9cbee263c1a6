// Origins of transfer URLs.
#include "client/core/TransferOrigin.h"

namespace {

// Maps only A to Z, independent of any locale; other characters pass unchanged and so must match
// exactly when origins are compared.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

} // namespace

// Every rejection returns with valid still false, but scheme and host may already be filled, so
// callers must test valid before using them.
TransferOrigin ParseTransferOrigin(const std::u16string& url)
{
    TransferOrigin out;
    const size_t colon = url.find(u"://");
    if (colon == std::u16string::npos || colon == 0)
        return out;
    for (size_t i = 0; i < colon; ++i)
        out.scheme += Lower(url[i]);
    // The authority ends at the first of these characters, or at the end of the text, so a colon
    // or "@" in a path or query has no effect on host and port.
    size_t end = url.find_first_of(u"/?#", colon + 3);
    if (end == std::u16string::npos)
        end = url.size();
    std::u16string authority = url.substr(colon + 3, end - colon - 3);
    if (authority.empty() || authority.find(u'@') != std::u16string::npos)
        return out;
    std::u16string portText;
    // A bracketed host can contain colons itself, so it is cut at its bracket before a port is
    // looked for.
    if (authority[0] == u'[') {
        const size_t close = authority.find(u']');
        if (close == std::u16string::npos)
            return out;
        out.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != u':')
                return out;
            portText = authority.substr(close + 2);
            if (portText.empty())
                return out;
        }
    } else {
        const size_t portColon = authority.rfind(u':');
        out.host = authority.substr(0, portColon);
        if (portColon != std::u16string::npos) {
            portText = authority.substr(portColon + 1);
            if (portText.empty())
                return out;
        }
    }
    if (out.host.empty())
        return out;
    for (char16_t& c : out.host)
        c = Lower(c);
    if (!portText.empty()) {
        uint32_t port = 0;
        for (char16_t c : portText) {
            // Testing the port before it is multiplied keeps it at 655359 or less, so a long run
            // of digits cannot wrap round to a valid number.
            if (c < u'0' || c > u'9' || port > 65535)
                return out;
            port = port * 10 + static_cast<uint32_t>(c - u'0');
        }
        if (port == 0 || port > 65535)
            return out;
        // A written default equals an omitted one: https with ":443" and https without a port both
        // give 443. Other schemes have no default here and need a written port.
        out.port = port;
    } else if (out.scheme == u"https") {
        out.port = 443;
    } else if (out.scheme == u"http") {
        out.port = 80;
    } else {
        return out;
    }
    out.valid = true;
    return out;
}

bool SameTransferOrigin(const std::u16string& a, const std::u16string& b, bool requireHttps)
{
    const TransferOrigin x = ParseTransferOrigin(a);
    const TransferOrigin y = ParseTransferOrigin(b);
    // Two URLs that do not parse never match, even when their texts are identical.
    if (!x.valid || !y.valid)
        return false;
    if (requireHttps && (x.scheme != u"https" || y.scheme != u"https"))
        return false;
    return x.scheme == y.scheme && x.host == y.host && x.port == y.port;
}
