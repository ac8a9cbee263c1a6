// The tests' overlay module: its own controls, beside the functions the library binds. It
// records every call the library makes, answers configured values, and raises the windows'
// callbacks and the screens' events from a thread of its own.
#pragma once

#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

// Every recorded call so far, one line each ("SetText 3 \"Player Info...\" 2069 1"), joined by
// '\n'; the text stays valid until the next call of a control.
__attribute__((visibility("default"))) const char* RecordingOverlayCalls(void);
__attribute__((visibility("default"))) void RecordingOverlayClear(void);
// Answers: the screen size, the set-text height (-1 makes it fail), the get-property value and
// result, and the handle the next screen gets (0 fails the layout).
__attribute__((visibility("default"))) void RecordingOverlayConfigure(int32_t width, int32_t height,
                                                                      int32_t textHeight, int32_t propertyValue,
                                                                      int32_t propertyResult, uint32_t screen);
// Raises a window's callback (registered with add-callback) from the module's thread and waits
// for it; 0 when the window has none.
__attribute__((visibility("default"))) int32_t RecordingOverlayRaiseWindow(uint32_t window, uint32_t value);
// Raises the screen's event from the module's thread and waits; 0 when no screen handler exists.
__attribute__((visibility("default"))) int32_t RecordingOverlayRaiseScreen(uint32_t screen, const char16_t* control,
                                                                          int32_t event, int32_t value1,
                                                                          int32_t value2);
// The last rows handed to the list window, "title|body|extra|id|reserved" per line.
__attribute__((visibility("default"))) const char* RecordingOverlayRows(void);
// How many calls were recorded.
__attribute__((visibility("default"))) uint32_t RecordingOverlayCallCount(void);

#ifdef __cplusplus
}
#endif
