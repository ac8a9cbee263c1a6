// The game's draw manager: its own fixed frame states, the render thread it owns, and the factory
// the shell creates it with.
#pragma once

#include <cstdint>

#include "engine/render/CDrawManager.h"

class CBXDrawManager : public CDrawManager {
public:
    CBXDrawManager();
    // Stops and deletes the render thread first, then runs the shut-down sequence here.
    ~CBXDrawManager() override;

    // Stops and deletes the render thread (nothing without one); the device belongs to the
    // calling thread afterwards.
    void StopRenderThread();

    // The game's frame. While the device stays lost it only tries the shell's reset again (once
    // a pass, 10 ms apart) and draws nothing.
    HRESULT RenderFrame() override;
    // The two game input layouts "BX::Vertex 0" and "BX::Vertex 1" from the resource manager;
    // 1, or 0 (with both released) when one cannot be made.
    int InitializeInputLayouts();
    void ReleaseInputLayouts();
    // Effect includes are looked for in "gfx/fx/", then "gfx/fx/include/".
    ID3DXInclude* CreateEffectIncludeResolver() override;
    void DeleteEffectIncludeResolver(ID3DXInclude* resolver) override;
};

// Replaces any draw manager with a new CBXDrawManager and makes its device: on a render thread
// that is paused once the device exists (threaded), else here. 0, E_FAIL when the render thread
// did not report back within a minute, or the device creation's code (unthreaded).
HRESULT CreateDrawManager(HWND window, int32_t width, int32_t height, int32_t* windowed, int32_t* multisample,
                          int threaded, int softwareVertexProcessing, int32_t preferredAdapter);
