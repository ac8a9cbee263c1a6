// The player's preferences file, as the shell opened it at start-up.
#include "game/shell/Preferences.h"

namespace {

PrefsFile* g_prefs = nullptr;

} // namespace

PrefsFile* GetPreferences() { return g_prefs; }
void SetPreferences(PrefsFile* prefs) { g_prefs = prefs; }
