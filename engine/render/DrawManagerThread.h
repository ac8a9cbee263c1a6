// The render thread: its start record, its procedure and the global thread object.
#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdint>

class CThread;

// Handed to the render thread, which frees it (allocate it with new).
struct GfxThreadStart {
    HWND window;
    int32_t width;
    int32_t height;
    int32_t windowed;
    int32_t multisample;
};

// Initialises the global draw manager's device, then runs passes of the task queue and frames
// until stopped; gives the device up before every pause and at its end. Returns 0.
unsigned GfxThreadProc(void* startRecord);

// The render thread object (none when unthreaded); clearing it also forgets the last
// InitializeDevice result.
CThread* GetGfxThread();
void SetGfxThread(CThread* thread);
// The result of the render thread's InitializeDevice; kGfxInitPending before it ran.
inline constexpr HRESULT kGfxInitPending = static_cast<HRESULT>(0x8000000Au);
HRESULT GetGfxThreadInitResult();
