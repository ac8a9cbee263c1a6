// The client library's formatting rule over the engine's formatters.
#include "client/core/ClientFormat.h"

#include <cstdio>

#include "engine/foundation/WideFormat.h"

namespace {

// Results up to this many characters, terminator included, reuse a per-thread working buffer.
constexpr size_t kSmallResult = 2500;

template <class Text>
int AssignUpToZero(Text& out, const Text& formatted)
{
    const size_t zero = formatted.find(typename Text::value_type(0));
    out.assign(formatted, 0, zero);
    return static_cast<int>(formatted.size()) + 1;
}

} // namespace

int FormatWStringV(std::u16string& out, const char16_t* format, va_list args)
{
    if (!format) return 0;
    thread_local std::u16string scratch;
    const int n = FormatWideToWide(scratch, format, args);
    if (n < 0) return 0;
    int result = 0;
    if (scratch.size() >= kSmallResult && scratch.find(u'\0') == std::u16string::npos) {
        // A long result moves into out instead of being copied.
        result = static_cast<int>(scratch.size()) + 1;
        out.swap(scratch);
    } else {
        result = AssignUpToZero(out, scratch);
    }
    // A long result leaves no large block behind on the thread (growth may overshoot a short
    // one's size, hence the margin).
    if (scratch.capacity() > 4 * kSmallResult) std::u16string().swap(scratch);
    return result;
}

int FormatWString(std::u16string& out, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = FormatWStringV(out, format, args);
    va_end(args);
    return n;
}

int FormatUtf8String(std::string& out, const char* format, ...)
{
    if (!format) return 0;
    std::string formatted;
    va_list args;
    va_start(args, format);
    const int n = FormatNarrowToString(formatted, format, args);
    va_end(args);
    // FormatNarrowToString answers 0 both for an empty text and for a failed count.
    if (n == 0) {
        va_start(args, format);
        const int counted = std::vsnprintf(nullptr, 0, format, args);
        va_end(args);
        if (counted < 0) return 0;
    }
    return AssignUpToZero(out, formatted);
}
