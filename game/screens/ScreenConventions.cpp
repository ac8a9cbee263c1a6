// The screens' shared texts, error boxes, options and name ordering.
#include "game/screens/ScreenConventions.h"

#include <algorithm>
#include <cctype>

#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringTableManager.h"
#include "game/shell/GameStrings.h"
#include "game/shell/Preferences.h"

namespace {
// Static storage, so ScreenText can hand it out as a pointer that stays valid; callers get this
// instead of null.
const char kNotFound[] = "String Not Found";
const char kGameOptions[] = "GameOptions";
} // namespace

const char* ScreenText(const char* table, const char* key)
{
    StringTableManager* tables = GetStringTables();
    if (!tables) return kNotFound;
    const char* text = tables->GetString(table, key);
    return text ? text : kNotFound;
}

int32_t ReadGameOption(const char* option, int32_t defaultValue)
{
    PrefsFile* prefs = GetPreferences();
    return prefs ? prefs->ReadInt(kGameOptions, option, defaultValue) : defaultValue;
}

// Exactly 1 counts as on; a missing option reads as 0, and any other number is off too.
bool IsTutorialOn(const char* option) { return ReadGameOption(option, 0) == 1; }

bool CaseInsensitiveLess(const std::string& a, const std::string& b)
{
    // Names differing only in case are less in neither direction, so an ordered map treats them as
    // one key; "ab" sorts before "ABC" as the shorter prefix.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // std::tolower is undefined for negative values other than EOF, which a signed char above
        // 127 would give.
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}
