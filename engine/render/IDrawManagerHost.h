// What the draw manager reads of and asks of the application shell that owns it.
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

// The game's shell implements it; the draw manager keeps a pointer without a reference. Every
// operation may be called from the drawing thread.
class IDrawManagerHost {
public:
    virtual ~IDrawManagerHost() = default;

    // The renderer's minimum full-screen size.
    virtual int32_t GetDefaultDisplayWidth() = 0;
    virtual int32_t GetDefaultDisplayHeight() = 0;
    // The bounds of the cursor position.
    virtual int32_t GetDisplayWidth() = 0;
    virtual int32_t GetDisplayHeight() = 0;
    virtual bool IsFullScreen() = 0;
    virtual HWND GetWindow() = 0;
    // 1: linear texture filtering, 0: point.
    virtual int32_t GetFilteringSetting() = 0;
    // 1 exactly when the multisample setting is above 0.
    virtual int32_t GetMultisampleSwitch() = 0;
    // Fill mode wireframe while on.
    virtual int32_t GetWireframeSwitch() = 0;
    // The device requirements of the strict device choice: the vertex-format capability bit,
    // vertex shader 1.1, pixel shader 2.0.
    virtual int32_t RequiresVertexFormatCaps() = 0;
    virtual int32_t RequiresVertexShader11() = 0;
    virtual int32_t RequiresPixelShader20() = 0;
    // The last mouse position in client coordinates.
    virtual void GetMousePosition(int16_t* x, int16_t* y) = 0;
    // True when the device (hardware) cursor is in use.
    virtual bool UsesDrawnCursor() = 0;
    // Told the screen size once the device exists.
    virtual void SetScreenSize(int32_t width, int32_t height) = 0;
    // Run in this order on the drawing thread when the game's frame finds the device lost.
    virtual void OnDeviceLost() = 0;
    virtual void OnDeviceReset() = 0;
    // Draws the overlay between the root node and the end of the scene.
    virtual void DrawFrameRate() = 0;
};
