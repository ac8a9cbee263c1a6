// How printing uses the device, which one thread holds at a time: the off-screen drawing of a
// page, the copies onto the page surface, its lock and the dialog-box mode run on the device
// thread, between two frames.
//
// The caller that holds the device (rendering unthreaded) runs the work at once. Any other
// caller queues it as a draw-manager task and waits for it, at most the time-out: the render
// thread runs it in its next task pass, before the next frame, so it never overlaps a frame.
// Work still queued when the time-out passes is withdrawn (the task then does nothing) and the
// call fails with E_FAIL; work already running is waited for to its end, so nothing it touches
// goes away under it.
//
// No step waits for a device that is gone: without a device, with the device lost, or with the
// render thread ended (or never started), the call fails at once and logs why, and work queued
// meanwhile is withdrawn as soon as that is seen. A paused render thread is waited for once: when
// a step gave up on it, the next steps fail at once while the pause lasts, so a whole print is
// held up by one time-out, not one per step.
#pragma once

#include "platform/win32/WinTypes.h"

#include <functional>

// Runs the work as described above; its result, or E_FAIL when it was withdrawn. Without a
// draw manager there is no device to share and the work runs at once.
HRESULT RunPrintDeviceWork(const char* name, const std::function<HRESULT()>& work);

// How long a caller waits for queued work (10 s unless set); at least 1 ms.
void SetPrintDeviceWorkTimeout(int milliseconds);
int GetPrintDeviceWorkTimeout();
