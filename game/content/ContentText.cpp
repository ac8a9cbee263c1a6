// Small text rules shared by the content readers.
#include "game/content/ContentText.h"

#include <cstdlib>

#include "platform/win32/PathResolver.h"

namespace content {

// Text helpers without shared state that give null input a defined result, so readers can pass
// attribute and element texts straight on.
bool SameName(const char* a, const char* b)
{
    // Two null names do not match either.
    if (!a || !b) return false;
    return bx::path::CompareNoCase(a, b) == 0;
}

int32_t LeadingInt(const char* text)
{
    if (!text) return 0;
    // "12abc" gives 12 and "abc" gives 0, so bad text cannot be told from a real zero.
    return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

std::string Upper(const char* text)
{
    std::string out = text ? text : "";
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

int32_t PartyFromText(const char* text)
{
    // The whole text must match: "1" gives 1, but "1 " gives -1.
    if (!text) return -1;
    if (SameName(text, "LEFT") || SameName(text, "0")) return 0;
    if (SameName(text, "RIGHT") || SameName(text, "1")) return 1;
    if (SameName(text, "INDY") || SameName(text, "2")) return 2;
    return -1;
}

std::string PipesToLineBreaks(const char* text)
{
    std::string out = text ? text : "";
    for (char& c : out)
        if (c == '|') c = '\n';
    return out;
}

std::string LineBreaksToPipes(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c == '\n') c = '|';
    return out;
}

} // namespace content
