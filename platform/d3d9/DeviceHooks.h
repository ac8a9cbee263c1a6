// Hooks for tests and tools: conditions a real display would produce, forced on demand.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

namespace bx::d3d9 {

// The environment variable BX_QUIT_AFTER_FRAMES=N makes the Nth successful Present of the
// process queue an SDL quit event (the window layer turns it into WM_CLOSE): a headless run of
// a fixed number of frames.

// The device behaves as after a full-screen focus loss: TestCooperativeLevel reports
// D3DERR_DEVICELOST once, then D3DERR_DEVICENOTRESET until Reset succeeds; Present reports
// D3DERR_DEVICELOST; draws do nothing.
void SimulateDeviceLoss(IDirect3DDevice9* device);

// Gives up the device's GL context on the calling thread, so that another thread may use the
// device next (a thread that ends does this by itself).
void ReleaseDeviceThread(IDirect3DDevice9* device);

// CreateDevice fails with D3DERR_NOTAVAILABLE for a multisample type above maxType, as a driver
// that cannot make such a back buffer does (a negative maxType fails every creation);
// kNoDeviceCreationSampleLimit, the default, lifts the limit.
inline constexpr int kNoDeviceCreationSampleLimit = 0x7FFFFFFF;
void SetDeviceCreationSampleLimit(int maxType);

// While on, devices created from then on report vertex and pixel shader 2.0, as an older card
// does (a device keeps what it reported at its creation).
void SimulateShaderModel2(bool on);

// Draw calls of every device of the process that reached the GL driver (the four draw
// operations; draws skipped as empty or lost are not counted).
uint64_t GetDrawCallCount();

} // namespace bx::d3d9
