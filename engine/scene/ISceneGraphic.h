// A skinned-model node lit by two point lights, with textures and draw switches tied to material
// attribute ids: the figures and props of the candidate scenes.
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"

class CTextureWrapper;

// {3C1F7A52-9B4E-4D1A-A6C2-5E8D0F2B7C61}
inline constexpr GUID IID_ISceneGraphic = {0x3c1f7a52, 0x9b4e, 0x4d1a, {0xa6, 0xc2, 0x5e, 0x8d, 0x0f, 0x2b, 0x7c, 0x61}};

class ISceneGraphic : public ICoreUnknown {
public:
    ~ISceneGraphic() override = default;
    virtual void SetLightPosition0(float x, float y, float z) = 0;
    virtual void SetLightPosition1(float x, float y, float z) = 0;
    virtual void SetLightDiffuse0(float r, float g, float b, float a) = 0;
    virtual void SetLightDiffuse1(float r, float g, float b, float a) = 0;
    // Materials with attribute id 1 (or 2) are drawn only while their switch is non-zero.
    virtual void SetDrawAttribute1(int32_t on) = 0;
    virtual void SetDrawAttribute2(int32_t on) = 0;
    // Each releases the texture it held and holds the new one (null clears it).
    virtual void SetAttribute4Texture(CTextureWrapper* texture) = 0;
    virtual void SetAttribute7Texture(CTextureWrapper* texture) = 0;
    virtual void SetAttribute3Texture(CTextureWrapper* texture) = 0;
    virtual void SetAttribute6Texture(CTextureWrapper* texture) = 0;
    virtual void SetAttribute8Texture(CTextureWrapper* texture) = 0;
};
