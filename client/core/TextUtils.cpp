// Token replacement, XML entities, case-blind ordering and path trimming.
#include "client/core/TextUtils.h"

#include <iterator>

namespace {

struct Entity {
    char16_t character;
    std::u16string_view text;
};

constexpr Entity kEntities[] = {
    {u'<', u"&lt;"}, {u'>', u"&gt;"}, {u'"', u"&quot;"}, {u'&', u"&amp;"}, {u'\'', u"&apos;"},
};

char16_t FoldCase(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

} // namespace

void ReplaceAllTokens(std::u16string& text, const TokenMap& tokens)
{
    for (const auto& [key, value] : tokens) {
        if (key.empty()) continue;
        size_t at = text.find(key);
        while (at != std::u16string::npos) {
            text.replace(at, key.size(), value);
            at = text.find(key, at + value.size());
        }
    }
}

int ContainsXmlEntities(const std::u16string& text)
{
    for (const Entity& e : kEntities)
        if (text.find(e.text) != std::u16string::npos) return 1;
    return 0;
}

void EscapeXmlText(const std::u16string& text, std::u16string& out)
{
    out.clear();
    out.reserve(text.size());
    for (char16_t c : text) {
        bool replaced = false;
        for (const Entity& e : kEntities) {
            if (c == e.character) {
                out.append(e.text);
                replaced = true;
                break;
            }
        }
        if (!replaced) out.push_back(c);
    }
}

void UnescapeXmlText(const std::u16string& text, std::u16string& out)
{
    out.clear();
    out.reserve(text.size());
    const std::u16string_view view(text);
    for (size_t i = 0; i < view.size();) {
        bool replaced = false;
        if (view[i] == u'&') {
            for (const Entity& e : kEntities) {
                if (view.substr(i, e.text.size()) == e.text) {
                    out.push_back(e.character);
                    i += e.text.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out.push_back(view[i++]);
    }
}

int CompareNoCase(const std::u16string& first, const std::u16string& second)
{
    const size_t n = first.size() < second.size() ? first.size() : second.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t a = FoldCase(first[i]);
        const char16_t b = FoldCase(second[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    if (first.size() == second.size()) return 0;
    return first.size() < second.size() ? -1 : 1;
}

bool WStringLessNoCase(const std::u16string& first, const std::u16string& second)
{
    return CompareNoCase(first, second) < 0;
}

int RemoveTrailingSlash(std::u16string& path)
{
    if (path.empty() || (path.back() != u'\\' && path.back() != u'/')) return 0;
    path.pop_back();
    return 1;
}
