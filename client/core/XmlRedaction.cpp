// Redaction of secret elements in XML texts written to dumps and logs.
#include "client/core/XmlRedaction.h"

namespace {

constexpr const char16_t* kSecretElements[] = {u"LoginID", u"Password", u"Token", u"GameToken", u"UploadToken"};
constexpr const char16_t* kRedacted = u"********";

} // namespace

std::u16string RedactXmlSecrets(const std::u16string& text)
{
    std::u16string out = text;
    for (const char16_t* name : kSecretElements) {
        const std::u16string open = u"<" + std::u16string(name);
        const std::u16string close = u"</" + std::u16string(name) + u">";
        size_t at = 0;
        while ((at = out.find(open, at)) != std::u16string::npos) {
            size_t after = at + open.size();
            // Only this element: the name must end here ("<Token>" or "<Token attr...>").
            if (after >= out.size() || (out[after] != u'>' && out[after] != u' ' && out[after] != u'\t' &&
                                        out[after] != u'\r' && out[after] != u'\n')) {
                at = after;
                continue;
            }
            const size_t tagEnd = out.find(u'>', after);
            if (tagEnd == std::u16string::npos)
                break;
            if (out[tagEnd - 1] == u'/') {   // an empty element holds nothing
                at = tagEnd + 1;
                continue;
            }
            const size_t contentStart = tagEnd + 1;
            const size_t contentEnd = out.find(close, contentStart);
            if (contentEnd == std::u16string::npos) {
                // A cut document: everything after the open tag goes.
                out.replace(contentStart, std::u16string::npos, kRedacted);
                break;
            }
            out.replace(contentStart, contentEnd - contentStart, kRedacted);
            at = contentStart + std::u16string(kRedacted).size() + close.size();
        }
    }
    return out;
}
