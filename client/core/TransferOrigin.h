// The origin (scheme, host, port) of a transfer's URL, so that a login goes only to the
// service that asked for it and never to a host a reply happens to name.
#pragma once

#include <cstdint>
#include <string>

struct TransferOrigin {
    std::u16string scheme;   // lower case: "https", "http"
    std::u16string host;     // lower case, without brackets
    uint32_t port = 0;       // the scheme's default when the URL names none
    bool valid = false;
};

// The URL's origin; not valid for a URL without "scheme://host", with user information, or
// with a port that is not 1-65535.
TransferOrigin ParseTransferOrigin(const std::u16string& url);
// Both valid and equal; with requireHttps, also both https.
bool SameTransferOrigin(const std::u16string& a, const std::u16string& b, bool requireHttps);
