// A short sprite animation on the campaign map, drawn by the map's animation manager.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d9/D3DXMath.h"
#include "platform/win32/WinTypes.h"

// Made by the map effect builders, advanced by one process each and drawn by CAnimManager;
// Destroy deletes it. Times are milliseconds.
class IAnim {
public:
    virtual HRESULT Load() = 0;
    virtual HRESULT Restore() = 0;
    virtual HRESULT Render() = 0;   // on the device thread, inside the manager's drawing
    virtual HRESULT ReleaseTextures() = 0;
    virtual HRESULT Update(uint32_t elapsedMs) = 0;
    virtual void Destroy() = 0;
    virtual bool IsFinished() = 0;
    virtual const char* GetName() = 0;
    virtual ~IAnim() = default;
    virtual HRESULT SetFrames(const std::vector<std::string>& files, uint32_t frameWidth, uint32_t frameHeight) = 0;
    virtual HRESULT SetPosition(const D3DXVECTOR3& position) = 0;
    virtual HRESULT SetScale(const D3DXVECTOR3& scale) = 0;
    virtual HRESULT SetAlpha(float alpha) = 0;
    virtual HRESULT SetFolder(const char* folder) = 0;
    virtual HRESULT SetHeightOffset(float offset) = 0;
};
