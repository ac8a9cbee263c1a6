// The character type of the foundation's width-dependent texts: 8-bit in the game's build,
// 16-bit (char16_t, UTF-16) in the client library's build (BX_WIDE_STRINGS=1).
#pragma once

#include <cstddef>
#include <string>

#if defined(BX_WIDE_STRINGS) && BX_WIDE_STRINGS
#define BX_WIDE 1
using BXCHAR = char16_t;
using BXString = std::u16string;
#define BX_TEXT_(s) u##s
#else
#define BX_WIDE 0
using BXCHAR = char;
using BXString = std::string;
#define BX_TEXT_(s) s
#endif

// BXTEXT("abc") is a literal of the build's character type; BXTEXT(__FILE__) works too.
#define BXTEXT(s) BX_TEXT_(s)

// Length of a zero-terminated text of either width (0 for null).
inline size_t BxStrLen(const char* s) { size_t n = 0; if (s) while (s[n]) ++n; return n; }
inline size_t BxStrLen(const char16_t* s) { size_t n = 0; if (s) while (s[n]) ++n; return n; }
