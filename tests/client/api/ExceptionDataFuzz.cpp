// Fuzz target: any bytes as a program's crash-report structure (both forms); the pointer texts
// are terminated parts of the input, the report bytes a part of it or null with any size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "client/api/ExceptionDataInput.h"

namespace {

template <class S, class CH>
void Read(const uint8_t* data, size_t size)
{
    S s;
    std::memset(&s, 0, sizeof(s));
    std::memcpy(&s, data, size < sizeof(s) ? size : sizeof(s));
    const uint8_t* rest = data + (size < sizeof(s) ? size : sizeof(s));
    const size_t restSize = size - static_cast<size_t>(rest - data);
    // Five texts cut from the rest, each terminated.
    std::vector<std::basic_string<CH>> texts(5);
    for (size_t i = 0; i < restSize / sizeof(CH); ++i) {
        CH c;
        std::memcpy(&c, rest + i * sizeof(CH), sizeof(CH));
        texts[i % 5].push_back(c);
    }
    const CH** slots[] = {&s.ExceptionMessage, &s.Misc, &s.ModuleName, &s.SubExceptionMessage, &s.UserMessage};
    for (size_t i = 0; i < 5; ++i)
        *slots[i] = (size > i && (data[i] & 1)) ? nullptr : texts[i].c_str();
    // The report bytes: the rest (its size capped to what exists), or none with the given size.
    if (size > 5 && (data[5] & 1)) {
        s.ReportData = rest;
        s.ReportDataSize = static_cast<uint32_t>(restSize);
    } else {
        s.ReportData = nullptr;
    }
    std::unique_ptr<ExceptionDataRecord> r = ReadExceptionData(&s);
    if (r && r->ReportData.size() != s.ReportDataSize) __builtin_trap();
    if (!s.ReportData && s.ReportDataSize != 0 && r) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] & 0x80)
        Read<_QPL_ExceptionDataExW, char16_t>(data + 1, size - 1);
    else
        Read<_QPL_ExceptionDataExA, char>(data + 1, size - 1);
    return 0;
}
