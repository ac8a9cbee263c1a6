// The renderer's registry of effect-script objects: one list per kind holding a reference to each
// object the factories made (engine/scene/DXSASFactories.h), so that objects nobody holds are freed
// every 30 frames, objects hear of device resets, and leaks are reported at shut-down.
#pragma once

#include <cstddef>

// Frees every listed object that only its list still holds (the device thread, between frames).
void CDXSASCollectGarbage();
// The device handlers: lost visits every engine and texture; reset refreshes every engine's
// screen size and binds every texture again.
void CDXSASOnDeviceLost();
void CDXSASOnDeviceReset();
// Clears every engine at once, releases every list's references and reports what others still
// hold (the draw manager's first shut-down callback).
void CDXSASReportLeaks();

// Objects listed in all kinds (for tests and diagnostics).
size_t GetDXSASObjectCount();
