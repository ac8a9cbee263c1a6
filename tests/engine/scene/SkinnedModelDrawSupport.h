// What the skinned-model drawing tests share: the waving figure and the prop board with their
// pictures and the tinting model effect in a graphics folder, a scene looking at them along +z,
// back-buffer reads, and the figure's bone transforms worked out by hand.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/CRenderStateManager.h"
#include "engine/render/IGFXAnimationController.h"
#include "engine/render/IGFXAnimationSet.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "engine/scene/CSkinnedModelNode.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/engine/scene/GameMaterials.h"
#include "tests/support/TestPaths.h"

namespace bxtest {

constexpr const char* kWaver = "Gfx\\Models\\waver.x";
constexpr const char* kProps = "Gfx\\Models\\props.x";
constexpr const char* kModelEffect = "Gfx\\fx\\SkinnedModel.fx";

// Copies the models, their pictures and the effect into the graphics folder.
inline void CopySkinnedModelFixtures(const std::filesystem::path& gfx)
{
    namespace fs = std::filesystem;
    fs::create_directories(gfx / "Models");
    fs::create_directories(gfx / "fx");
    for (const char* name : {"waver.x", "props.x", "waver.png", "waver_N.png", "waver_S.png", "hand.png", "props.png"})
        fs::copy_file(fixture((std::string("engine/scene/fixtures/models/") + name).c_str()), gfx / "Models" / name,
                      fs::copy_options::overwrite_existing);
    fs::copy_file(fixture("engine/scene/fixtures/fx/SkinnedModel.fx"), gfx / "fx" / "SkinnedModel.fx",
                  fs::copy_options::overwrite_existing);
}

// The camera at (2.75, 2.25, -16) looking along +z, y up, over the whole back buffer.
inline void LookAtFigure(CCamera* camera, UINT width, UINT height)
{
    camera->SetViewport(D3DVIEWPORT9{0, 0, width, height, 1.0f, 1000.0f});
    camera->SetYUp(true);
    camera->SetPathMode(true);
    camera->SetPathPose(D3DXVECTOR3(2.75f, 2.25f, -16), D3DXVECTOR3(0, 0, 1));
    camera->Update(0.0f);
}

// Lets go of the buffers, layout and textures the last draw left bound: the device holds them,
// and they hold the device.
inline void UnbindDrawState(IDirect3DDevice9* device)
{
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    device->SetVertexDeclaration(nullptr);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    for (DWORD stage = 0; stage < 8; ++stage) device->SetTexture(stage, nullptr);
}

// The whole back buffer as 0xRRGGBB values, row by row (empty when it cannot be read).
inline std::vector<uint32_t> ReadBackBuffer(IDirect3DDevice9* device, UINT* width, UINT* height)
{
    std::vector<uint32_t> pixels;
    IDirect3DSurface9* target = nullptr;
    if (device->GetRenderTarget(0, &target) != D3D_OK) return pixels;
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) ==
            D3D_OK &&
        device->GetRenderTargetData(target, copy) == D3D_OK) {
        D3DLOCKED_RECT locked{};
        if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            pixels.resize(static_cast<size_t>(desc.Width) * desc.Height);
            for (UINT y = 0; y < desc.Height; ++y)
                for (UINT x = 0; x < desc.Width; ++x) {
                    uint32_t pixel = 0;
                    std::memcpy(&pixel, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                    pixels[static_cast<size_t>(y) * desc.Width + x] = pixel & 0x00FFFFFFu;
                }
            copy->UnlockRect();
        }
        *width = desc.Width;
        *height = desc.Height;
    }
    if (copy) copy->Release();
    target->Release();
    return pixels;
}

// A picture of the back buffer with lookups by position and by colour.
struct Frame {
    explicit Frame(IDirect3DDevice9* device) { pixels = ReadBackBuffer(device, &width, &height); }
    uint32_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || static_cast<UINT>(x) >= width || static_cast<UINT>(y) >= height) return 0;
        return pixels[static_cast<size_t>(y) * width + x];
    }
    // Whether a pixel within one of (x, y) matches the colour under the mask.
    bool Near(const D3DXVECTOR2& p, uint32_t colour, uint32_t mask = 0xFFFFFFu) const
    {
        const int cx = static_cast<int>(std::lround(p.x)), cy = static_cast<int>(std::lround(p.y));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((At(cx + dx, cy + dy) & mask) == colour) return true;
        return false;
    }
    // The centre of the pixels that match the colour under the mask, and how many there are.
    int Centroid(uint32_t colour, uint32_t mask, D3DXVECTOR2* centre) const
    {
        double sx = 0, sy = 0;
        int count = 0;
        for (UINT y = 0; y < height; ++y)
            for (UINT x = 0; x < width; ++x)
                if ((pixels[static_cast<size_t>(y) * width + x] & mask) == colour) {
                    sx += x;
                    sy += y;
                    ++count;
                }
        if (count) *centre = D3DXVECTOR2(static_cast<float>(sx / count), static_cast<float>(sy / count));
        return count;
    }
    std::vector<uint32_t> pixels;
    UINT width = 0, height = 0;
};

// Colours the tinting effect gives: red and green from the material's picture, blue the tint.
constexpr uint32_t kHandColour = 0xFF0000u;   // hand.png
constexpr uint32_t kBodyColour = 0x00FF00u;   // waver.png
constexpr uint32_t kColourMask = 0xFFFF00u;   // ignores the tint
constexpr uint32_t Tint(int technique) { return static_cast<uint32_t>(technique * 15); }   // k / 17 of 255

// The figure's frames by hand: the shoulder at (1, 2) turned by s degrees about z, the elbow two
// further along the upper arm turned by e, the hand two further along the forearm.
struct FigurePose {
    D3DXMATRIX shoulder, elbow, hand;
};
inline FigurePose PoseFigure(float shoulderDegrees, float elbowDegrees)
{
    D3DXMATRIX rotation, translation;
    FigurePose pose;
    D3DXMatrixRotationZ(&rotation, D3DXToRadian(shoulderDegrees));
    D3DXMatrixTranslation(&translation, 1, 2, 0);
    pose.shoulder = rotation * translation;
    D3DXMatrixRotationZ(&rotation, D3DXToRadian(elbowDegrees));
    D3DXMatrixTranslation(&translation, 2, 0, 0);
    pose.elbow = rotation * translation * pose.shoulder;
    pose.hand = translation * pose.elbow;
    return pose;
}
// The middle of the hand's square (0.75 along the hand from the wrist), in the world.
inline D3DXVECTOR3 HandCentre(const FigurePose& pose)
{
    D3DXVECTOR3 centre;
    const D3DXVECTOR3 local(0.75f, 0, 0);
    D3DXVec3TransformCoord(&centre, &local, &pose.hand);
    return centre;
}
// The Wave set's forearm: 0 degrees at its start, 60 half a second in, back to 0 at one second.
inline float WaveElbowDegrees(double t)
{
    t = std::fmod(t, 1.0);
    return static_cast<float>(t <= 0.5 ? 120.0 * t : 120.0 * (1.0 - t));
}

// The enabled track that plays the named set, or -1.
inline int TrackPlaying(CSkinnedModelNode* node, const char* name)
{
    IGFXAnimationController* controller = node->GetAnimationController();
    int found = -1;
    for (uint32_t track = 0; controller && track < controller->GetMaxNumTracks() && found < 0; ++track) {
        GFXTrackDesc desc{};
        IGFXAnimationSet* set = nullptr;
        controller->GetTrackDesc(track, &desc);
        if (desc.enable && SUCCEEDED(controller->GetTrackAnimationSet(track, &set)) && set) {
            if (std::string(set->GetName()) == name) found = static_cast<int>(track);
            set->Release();
        }
    }
    if (controller) controller->Release();
    return found;
}

} // namespace bxtest
