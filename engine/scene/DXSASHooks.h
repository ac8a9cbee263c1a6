// What the renderer's DXSAS manager calls on live engines and textures (after a device reset,
// at shut-down), as interfaces without a key function.
#pragma once

#include "platform/win32/WinTypes.h"

// The operations the manager calls on live objects, as interfaces without a key function: the
// manager's lists need nothing of the classes beyond these declarations.
class IDXSASEngineHooks {
public:
    // With deferred set the clear goes through a task; without it happens at once.
    virtual HRESULT Clear(bool deferred) = 0;
    // The viewport size becomes the draw manager's screen size (after a device reset).
    virtual HRESULT UpdateScreenSize() = 0;

protected:
    ~IDXSASEngineHooks() = default;
};

class IDXSASTextureHooks {
public:
    // Binds the texture to its effect parameter again (after a device reset).
    virtual HRESULT Apply() = 0;

protected:
    ~IDXSASTextureHooks() = default;
};
