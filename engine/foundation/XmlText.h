// Moving texts between the build's strings and the XML kit's UTF-8 texts.
#pragma once

#include <string>

#include "engine/foundation/BxChar.h"
#include "engine/foundation/StringUtils.h"

// The XML tree holds UTF-8 in both builds; the library's build converts at the boundary.
inline std::string XmlTextFrom(const BXCHAR* text)
{
#if BX_WIDE
    return text ? ToUtf8(text) : std::string();
#else
    return text ? std::string(text) : std::string();
#endif
}

inline std::string XmlTextFrom(const BXString& text) { return XmlTextFrom(text.c_str()); }

inline BXString BxTextFromXml(const char* text)
{
#if BX_WIDE
    return text ? ToUtf16(text) : BXString();
#else
    return text ? BXString(text) : BXString();
#endif
}

inline BXString BxTextFromXml(const std::string& text) { return BxTextFromXml(text.c_str()); }
