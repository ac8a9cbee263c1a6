// Challenge parsing: a scheme token opens each challenge; "name=value" pieces are its parameters.
#include "platform/http/AuthChallenge.h"

#include <cctype>

#include "platform/http/WinHttp.h"

namespace bxhttp {

namespace {

// Compares in lower case because scheme names are case-insensitive in HTTP. The cast to unsigned
// char is needed, since tolower is undefined for negative values. 0 means "not known" and leaves
// the caller's mask unchanged.
DWORD SchemeFlag(const std::string& token)
{
    std::string t;
    for (char c : token)
        t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "basic") return WINHTTP_AUTH_SCHEME_BASIC;
    if (t == "ntlm") return WINHTTP_AUTH_SCHEME_NTLM;
    if (t == "passport1.4") return WINHTTP_AUTH_SCHEME_PASSPORT;
    if (t == "digest") return WINHTTP_AUTH_SCHEME_DIGEST;
    if (t == "negotiate") return WINHTTP_AUTH_SCHEME_NEGOTIATE;
    return 0;
}

} // namespace

DWORD ParseAuthSchemes(const std::vector<std::string>& values, DWORD* first)
{
    DWORD supported = 0;
    DWORD firstFound = 0;
    for (const std::string& value : values) {
        size_t i = 0;
        while (i < value.size()) {
            size_t end = value.find(',', i);
            if (end == std::string::npos)
                end = value.size();
            // One comma-separated piece: skip blanks, take the token up to a blank or '='.
            size_t b = i;
            while (b < end && (value[b] == ' ' || value[b] == '\t'))
                ++b;
            size_t e = b;
            while (e < end && value[e] != ' ' && value[e] != '\t' && value[e] != '=')
                ++e;
            // Tells a parameter from a scheme. In Digest realm="x", nonce="y", Basic realm="z" the
            // first piece gives the token Digest, which ends at a blank; nonce ends at '=' and is
            // ignored; Basic ends at a blank again.
            const bool parameter = e < end && value[e] == '=';
            if (!parameter && e > b) {
                DWORD flag = SchemeFlag(value.substr(b, e - b));
                if (flag && !firstFound)
                    firstFound = flag;
                supported |= flag;
            }
            // Steps over the comma. For the last piece end is value.size(), so this passes the
            // size and ends the loop.
            i = end + 1;
        }
    }
    if (first)
        *first = firstFound;
    return supported;
}

} // namespace bxhttp
