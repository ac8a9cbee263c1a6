// What every in-game screen shares: its texts by (table, key), its error boxes, its tutorial
// switches, and the case-blind ordering of control names.
#pragma once

#include <cstdint>
#include <string>

// The text of (table, key), "String Not Found" when there is none (or no tables yet).
const char* ScreenText(const char* table, const char* key);
// The shared message box with an OK button: the text ("Errors", reason) under the caption
// ("Errors", caption), queued right behind the popup that raised it.
void QueueScreenError(const char* reasonKey, const char* captionKey);
// Whether the tutorial option of section "GameOptions" (for example "ShowEndorsementTutorial")
// is 1; 0 without preferences.
bool IsTutorialOn(const char* option);
// An integer option of section "GameOptions" (the default without preferences).
int32_t ReadGameOption(const char* option, int32_t defaultValue);

// True when a sorts before b, letters compared without regard to case (the order of the
// window toolkit's control-name maps).
bool CaseInsensitiveLess(const std::string& a, const std::string& b);
