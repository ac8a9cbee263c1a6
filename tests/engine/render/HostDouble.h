// The shell as the draw manager sees it: settable values and a log of the handlers it ran.
#pragma once

#include <string>
#include <vector>

#include "engine/render/CDrawManager.h"
#include "engine/render/IDrawManagerHost.h"

namespace bxtest {

class HostDouble : public IDrawManagerHost {
public:
    HostDouble() { SetDrawManagerHost(this); }
    ~HostDouble() override
    {
        if (GetDrawManagerHost() == this) SetDrawManagerHost(nullptr);
    }

    // The offscreen display lists no mode of a real screen's size: no minimum.
    int32_t GetDefaultDisplayWidth() override { return 0; }
    int32_t GetDefaultDisplayHeight() override { return 0; }
    int32_t GetDisplayWidth() override { return displayWidth; }
    int32_t GetDisplayHeight() override { return displayHeight; }
    bool IsFullScreen() override { return false; }
    HWND GetWindow() override { return window; }
    int32_t GetFilteringSetting() override { return filtering; }
    int32_t GetMultisampleSwitch() override { return multisample; }
    int32_t GetWireframeSwitch() override { return wireframe; }
    int32_t RequiresVertexFormatCaps() override { return 1; }
    int32_t RequiresVertexShader11() override { return 1; }
    int32_t RequiresPixelShader20() override { return 1; }
    void GetMousePosition(int16_t* x, int16_t* y) override
    {
        *x = mouseX;
        *y = mouseY;
    }
    bool UsesDrawnCursor() override { return drawnCursor; }
    void SetScreenSize(int32_t width, int32_t height) override
    {
        screenWidth = width;
        screenHeight = height;
    }
    // The shell's handlers: the lost one tells the draw manager, the reset one validates the
    // device and stops there while it stays lost.
    void OnDeviceLost() override
    {
        calls.push_back("lost");
        if (CDrawManager* manager = GetDrawManager()) manager->OnDeviceLost();
    }
    void OnDeviceReset() override
    {
        calls.push_back("reset");
        CDrawManager* manager = GetDrawManager();
        if (!manager) return;
        lastValidate = manager->ValidateDevice();
        if (lastValidate != S_OK) return;
        calls.push_back("restored");
    }
    void DrawFrameRate() override { calls.push_back("overlay"); }

    HWND window = nullptr;
    int32_t displayWidth = 64, displayHeight = 48;
    int32_t filtering = 1, multisample = 0, wireframe = 0;
    int16_t mouseX = 0, mouseY = 0;
    bool drawnCursor = false;
    int32_t screenWidth = 0, screenHeight = 0;
    HRESULT lastValidate = S_OK;
    std::vector<std::string> calls;
};

} // namespace bxtest
