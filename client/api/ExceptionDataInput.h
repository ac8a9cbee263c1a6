// The reading of a program's crash-report structure into the library's record.
#pragma once

#include <memory>

#include "client/api/Norvask.h"
#include "client/core/ExceptionDataRecord.h"

// A new record from the structure: pointer texts read to their terminator, inline arrays at
// most to their length (an unterminated array ends there), UTF-8 converted in the A form, the
// report bytes copied. Null for a null structure, a null ReportData with a size, or a size
// above QPL_MAX_CRASH_REPORT_BYTES.
std::unique_ptr<ExceptionDataRecord> ReadExceptionData(const _QPL_ExceptionDataExA* data);
std::unique_ptr<ExceptionDataRecord> ReadExceptionData(const _QPL_ExceptionDataExW* data);
