// Crash-report structures read with every array bounded by its own length.
#include "client/api/ExceptionDataInput.h"

#include <new>

#include "client/core/TextConversion.h"

namespace {

// Null and empty texts skip the converter. A failed conversion clears the output, so the record
// gets an empty text and not part of one.
std::u16string Text(const char* text)
{
    std::u16string out;
    if (text && *text && !Utf8CStringToWString(text, out))
        out.clear();
    return out;
}

std::u16string Text(const char16_t* text)
{
    return text && *text ? std::u16string(text) : std::u16string();
}

// N comes from the array's type, so the scan cannot leave the field. A char[4] holding "abcd" with
// no terminator gives length 4, and the explicit length spares the converter from looking for one.
template <size_t N>
std::u16string Array(const char (&chars)[N])
{
    size_t length = 0;
    while (length < N && chars[length])
        ++length;
    std::u16string out;
    if (length && !Utf8ToWString(chars, length, out))
        out.clear();
    return out;
}

template <size_t N>
std::u16string Array(const char16_t (&chars)[N])
{
    size_t length = 0;
    while (length < N && chars[length])
        ++length;
    return std::u16string(chars, length);
}

// One body serves both forms because their fields share names; the Text and Array overloads choose
// between converting UTF-8 and copying 16-bit text.
template <class S>
std::unique_ptr<ExceptionDataRecord> Read(const S* data)
{
    if (!data)
        return nullptr;
    const uint32_t size = data->ReportDataSize;
    // A null ReportData is accepted with size 0 and gives an empty report. The upper limit is
    // checked before anything is allocated or copied.
    if ((!data->ReportData && size != 0) || size > QPL_MAX_CRASH_REPORT_BYTES)
        return nullptr;
    std::unique_ptr<ExceptionDataRecord> record(new (std::nothrow) ExceptionDataRecord);
    if (!record)
        return nullptr;
    record->BuildNumber = data->BuildNumber;
    record->ExceptionMessage = Text(data->ExceptionMessage);
    record->ExceptionType = Array(data->ExceptionType);
    record->Misc = Text(data->Misc);
    record->ModuleName = Text(data->ModuleName);
    record->OS = Array(data->OS);
    record->SubExceptionMessage = Text(data->SubExceptionMessage);
    record->SubExceptionType = Array(data->SubExceptionType);
    record->UserEmail = Array(data->UserEmail);
    record->UserMessage = Text(data->UserMessage);
    record->Version = Array(data->Version);
    record->FileName = Array(data->FileName);
    record->CreateDate = Array(data->CreateDate);
    // If memory runs out while the report bytes are copied, the caller gets null, as for a
    // rejected structure, and the unique_ptr frees the partly filled record.
    try {
        const auto* bytes = static_cast<const unsigned char*>(data->ReportData);
        record->ReportData.assign(bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return record;
}

} // namespace

std::unique_ptr<ExceptionDataRecord> ReadExceptionData(const _QPL_ExceptionDataExA* data)
{
    return Read(data);
}

std::unique_ptr<ExceptionDataRecord> ReadExceptionData(const _QPL_ExceptionDataExW* data)
{
    return Read(data);
}
