// UTF-8 <-> UTF-16 transcoding of counted texts through the platform's code-page functions.
#include "engine/foundation/UtfConvert.h"

#include "platform/win32/CodePage.h"

#include <climits>

bool TranscodeUtf8ToUtf16(const char* text, size_t bytes, std::u16string& out)
{
    out.clear();
    if (bytes == 0) return true;
    if (!text || bytes > static_cast<size_t>(INT_MAX)) return false;
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(bytes), nullptr, 0);
    if (n <= 0) return false;
    out.resize(static_cast<size_t>(n));
    const int done = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(bytes),
                                         reinterpret_cast<LPWSTR>(out.data()), n);
    if (done <= 0) {
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(done));
    return true;
}

bool TranscodeUtf16ToUtf8(const char16_t* text, size_t units, std::string& out)
{
    out.clear();
    if (units == 0) return true;
    if (!text || units > static_cast<size_t>(INT_MAX)) return false;
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(units), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    out.resize(static_cast<size_t>(n));
    const int done = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(units), out.data(), n, nullptr, nullptr);
    if (done <= 0) {
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(done));
    return true;
}
