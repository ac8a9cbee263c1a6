// Helpers of the text and process tests: debug-log capture and texts of the build's width.
#pragma once

#include <string>

#include "engine/foundation/BxChar.h"
#include "engine/foundation/StringUtils.h"
#include "support/TempDir.h"
#include "tests/engine/foundation/FoundationTestLog.h"

namespace bxtest {

// True when the captured log holds the text.
inline bool LogHas(const LogCapture& log, const std::string& text) { return log.Read().find(text) != std::string::npos; }

inline std::string U8(const BXCHAR* text) { return text ? ToUtf8(text) : std::string("(null)"); }
inline std::string U8(const BXString& text) { return ToUtf8(text.c_str()); }

inline BXString Bx(const std::string& utf8)
{
#if BX_WIDE
    return ToUtf16(utf8.c_str());
#else
    return utf8;
#endif
}

} // namespace bxtest
