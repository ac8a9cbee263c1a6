// The locale the program runs under: the user's for text, messages and dates, yet numbers always
// with a decimal point, as the data files, settings and peers write them ("usa" on Windows).
#pragma once

#include <clocale>

#include "engine/foundation/StringUtils.h"

inline void UseProgramLocale()
{
    GetCurrentLocaleName();   // the locale in force at start is recorded before it changes
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
}
