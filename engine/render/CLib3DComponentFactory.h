// The factory of the renderer implementation the draw manager asks for; it keeps the reference
// it hands out until the draw manager's shut-down releases it.
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

class IAnimationCore;
class IRenderer;

class CLib3DComponentFactory {
public:
    static constexpr int32_t kDirect3D9Renderer = 1;

    CLib3DComponentFactory() = default;
    // Releases what is still held, with a warning for each.
    ~CLib3DComponentFactory();

    // Kind 1 makes the Direct3D 9 renderer for the window; any other kind is E_FAIL.
    HRESULT CreateRenderer(int32_t kind, HWND window);
    IRenderer* GetRenderer();            // one reference added, or null
    // Makes nothing: 0 for kind 0, E_FAIL otherwise.
    HRESULT CreateAnimationCore(int32_t kind);
    IAnimationCore* GetAnimationCore();  // one reference added, or null (always null here)
    // Release the slot's object; references left over are reported as a leak.
    void ReleaseRenderer();
    void ReleaseAnimationCore();

    CLib3DComponentFactory(const CLib3DComponentFactory&) = delete;
    CLib3DComponentFactory& operator=(const CLib3DComponentFactory&) = delete;

private:
    IRenderer* m_renderer = nullptr;             // one reference
    IAnimationCore* m_animationCore = nullptr;   // one reference
};
