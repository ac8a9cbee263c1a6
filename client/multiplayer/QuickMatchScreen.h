// The quick-match screen in the overlay: a layout the module loads, whose mode buttons the
// library keeps as a group and whose find-match button it disables when pressed; every other
// action goes to the application's callback.
#pragma once

#include <cstdint>
#include <string>

// The application's callbacks (null removes one); the UTF-16 one wins when both are set.
using QuickMatchCallbackA = int32_t (*)(const char* control, int32_t event, int32_t value1, int32_t value2);
using QuickMatchCallbackW = int32_t (*)(const char16_t* control, int32_t event, int32_t value1, int32_t value2);
void SetQuickMatchCallbackA(QuickMatchCallbackA callback);
void SetQuickMatchCallbackW(QuickMatchCallbackW callback);

// Builds the screen on the first call in the process only (a failed build is not retried).
void InitializeQuickMatchScreen();
// Shows or hides the screen, and re-enables its find-match button.
void ShowQuickMatchScreen(bool show);
// The property setters of the screen's controls; they act only for the screen name
// "QuickMatchScreen" (any letter case) once the screen exists. Null texts are empty.
void SetQuickMatchControlText(const char16_t* screen, const char16_t* control, const char16_t* text);
void EnableQuickMatchControl(const char16_t* screen, const char16_t* control, int32_t enable);
void SetQuickMatchControlState(const char16_t* screen, const char16_t* control, int32_t state);

// The module's screen event handler (any thread); always 0.
int32_t QuickMatchScreenEvent(uint32_t screen, const char16_t* control, int32_t event, int32_t value1,
                              int32_t value2);

// The control number of a name (0 for names outside the table), matched without regard to case.
int QuickMatchControlNumber(const char16_t* control);
// State for tests: the screen handle (0 = none), the selected mode, and the layout path the last
// build asked for.
uint32_t QuickMatchScreenHandle();
int32_t QuickMatchSelectedMode();
std::string QuickMatchLayoutPath();
// Case-insensitive ordering of UTF-16 texts.
struct WStringLessNoCase {
    bool operator()(const std::u16string& a, const std::u16string& b) const;
};
