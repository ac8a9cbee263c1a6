// UTF-16 <-> UTF-8 strings, buffers and arrays over the foundation's conversion cores.
#include "client/core/TextConversion.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/foundation/StringUtils.h"

namespace {

size_t UnitLength(const char16_t* text)
{
    size_t n = 0;
    if (text) while (text[n]) ++n;
    return n;
}

// The units of text within length (0: all), stopping at a terminator.
size_t CopyLength(const char16_t* text, size_t length)
{
    if (length == 0) return UnitLength(text);
    size_t n = 0;
    while (n < length && text[n]) ++n;
    return n;
}

bool FitsUnsigned(size_t n) { return n <= std::numeric_limits<unsigned>::max(); }

template <class Unit>
int FreeArray(Unit*** array, int count)
{
    if (!array || !*array || count <= 0) return 0;
    for (int i = 0; i < count; ++i) {
        std::free((*array)[i]);
        (*array)[i] = nullptr;
    }
    std::free(*array);
    *array = nullptr;
    return 1;
}

template <class Out, class In, class Convert>
int ConvertArray(const In* const* in, Out*** outArray, int count, Convert convert)
{
    if (!in || !outArray || count <= 0) return 0;
    auto** array = static_cast<Out**>(std::calloc(static_cast<size_t>(count), sizeof(Out*)));
    *outArray = array;
    if (!array) return 0;
    for (int i = 0; i < count; ++i)
        if (in[i]) array[i] = convert(in[i]);
    return 1;
}

} // namespace

void AssignWideCStringAsUtf8(std::string& out, const char16_t* text)
{
    if (!text || !*text) {
        out.clear();
        return;
    }
    WideToUtf8String(text, 0, out);
}

void AssignUtf8CString(std::u16string& out, const char* text)
{
    if (!text || !*text) {
        out.clear();
        return;
    }
    Utf8ToWString(text, std::strlen(text), out);
}

int WStringToUtf8String(const std::u16string& in, std::string& out)
{
    out.clear();
    if (in.empty()) return 1;
    std::string converted;
    if (!WideToUtf8String(in.c_str(), static_cast<int>(in.size()), converted)) return 0;
    out.assign(converted.c_str());   // up to the first zero
    return 1;
}

int Utf8CStringToWString(const char* text, std::u16string& out)
{
    if (!text || !*text) {
        out.clear();
        return 1;
    }
    return Utf8ToWString(text, std::strlen(text), out);
}

int Utf8ToWString(const char* text, size_t bytes, std::u16string& out)
{
    if (!text || bytes == 0 || !*text) {
        out.clear();
        return 1;
    }
    std::u16string converted;
    if (!Utf8ToWideString(std::string(text, bytes), converted)) return 0;
    out.assign(converted.c_str());   // up to the first zero
    return 1;
}

char16_t* DuplicateWideString(const char16_t* text, size_t length)
{
    return CopyWStringToWideOut(text, length, nullptr);
}

char* DuplicateNarrowString(const char* text)
{
    if (!text) return nullptr;
    const size_t n = std::strlen(text);
    char* buffer = static_cast<char*>(std::calloc(n + 1, 1));
    if (buffer) std::memcpy(buffer, text, n);
    return buffer;
}

char16_t* CopyWStringToWideOut(const char16_t* text, size_t length, int* outLength)
{
    if (!text) return nullptr;
    const size_t copy = CopyLength(text, length);
    const size_t capacity = (length == 0 ? copy : length) + 1;
    auto* buffer = static_cast<char16_t*>(std::calloc(capacity, sizeof(char16_t)));
    if (!buffer) return nullptr;
    std::memcpy(buffer, text, copy * sizeof(char16_t));
    if (outLength) *outLength = static_cast<int>(copy);
    return buffer;
}

char16_t* WStringToNewWideBuffer(const std::u16string& text, int* outLength)
{
    if (text.empty()) return nullptr;
    auto* buffer = static_cast<char16_t*>(std::calloc(text.size() + 1, sizeof(char16_t)));
    if (!buffer) return nullptr;
    std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
    if (outLength) *outLength = static_cast<int>(text.size());
    return buffer;
}

char* CopyWStringToUtf8Out(const char16_t* text, size_t length, int* outLength)
{
    if (!text) return nullptr;
    const size_t units = CopyLength(text, length);
    if (!FitsUnsigned(units)) return nullptr;
    char* buffer = nullptr;
    if (!ConvertWideToUtf8(text, static_cast<unsigned>(units), &buffer, outLength) && !buffer)
        buffer = static_cast<char*>(std::calloc(units + 1, 1));   // the caller still gets a text
    return buffer;
}

char* WStringToNewUtf8Buffer(const std::u16string& text, int* outLength)
{
    if (text.empty() || !FitsUnsigned(text.size())) return nullptr;
    char* buffer = nullptr;
    if (!ConvertWideToUtf8(text.c_str(), static_cast<unsigned>(text.size()), &buffer, outLength) && !buffer)
        buffer = static_cast<char*>(std::calloc(text.size() + 1, 1));
    return buffer;
}

char16_t* Utf8ToNewWideBuffer(const char* text, size_t bytes)
{
    if (!text) return nullptr;
    if (bytes == 0) bytes = std::strlen(text);
    if (!FitsUnsigned(bytes)) return nullptr;
    char16_t* buffer = nullptr;
    if (!ConvertUtf8ToWide(text, static_cast<unsigned>(bytes), &buffer, nullptr) && !buffer)
        buffer = static_cast<char16_t*>(std::calloc(bytes + 1, sizeof(char16_t)));
    return buffer;
}

int WStringVectorToWideArray(const std::vector<std::u16string>& in, char16_t*** outArray, int* outCount)
{
    if (!outArray || !outCount) return 0;
    *outArray = nullptr;
    *outCount = 0;
    if (in.empty() || in.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return 0;
    auto** array = static_cast<char16_t**>(std::calloc(in.size(), sizeof(char16_t*)));
    if (!array) return 0;
    for (size_t i = 0; i < in.size(); ++i) array[i] = DuplicateWideString(in[i].c_str(), 0);
    *outArray = array;
    *outCount = static_cast<int>(in.size());
    return 1;
}

int Utf8ArrayToWideArray(const char* const* in, char16_t*** outArray, int count)
{
    return ConvertArray(in, outArray, count, [](const char* text) {
        char16_t* buffer = nullptr;
        const size_t bytes = std::strlen(text);
        if (FitsUnsigned(bytes)) ConvertUtf8ToWide(text, static_cast<unsigned>(bytes), &buffer, nullptr);
        return buffer;
    });
}

int WideArrayToUtf8Array(const char16_t* const* in, char*** outArray, int count)
{
    return ConvertArray(in, outArray, count, [](const char16_t* text) {
        char* buffer = nullptr;
        const size_t units = UnitLength(text);
        if (FitsUnsigned(units)) ConvertWideToUtf8(text, static_cast<unsigned>(units), &buffer, nullptr);
        return buffer;
    });
}

int FreeStringArray(char16_t*** array, int count) { return FreeArray(array, count); }
int FreeStringArray(char*** array, int count) { return FreeArray(array, count); }

int Utf8ArrayToWStringVector(const char* const* in, int count, std::vector<std::u16string>& out)
{
    if (!in || count <= 0) return 0;
    out.reserve(out.size() + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::u16string text;
        Utf8CStringToWString(in[i], text);
        out.push_back(std::move(text));
    }
    return 1;
}

int WideArrayToWStringVector(std::vector<std::u16string>& out, const char16_t* const* in, int count)
{
    if (!in || count <= 0) return 0;
    out.reserve(out.size() + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(in[i] ? std::u16string(in[i]) : std::u16string());
    return 1;
}
