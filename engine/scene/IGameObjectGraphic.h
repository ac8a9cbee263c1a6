// The interface of a game-object graphic: the node that draws one map object through the shared
// batches of its look.
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"

class CTextureWrapper;
class ISkinnedModel;

// {7C2F5A31-9D4E-4B1A-8E63-2B0D5F91C4A7}
inline constexpr GUID IID_IGameObjectGraphic = {0x7c2f5a31, 0x9d4e, 0x4b1a, {0x8e, 0x63, 0x2b, 0x0d, 0x5f, 0x91, 0xc4, 0xa7}};

class IGameObjectGraphic : public ICoreUnknown {
public:
    // Every setter from here to SetDiffuseColor makes the graphic look its batches up again.
    virtual void SetColor(int32_t index, float r, float g, float b, float a) = 0;   // attribute ids 0 to 8
    // The texture of a material attribute id (null clears it); the graphic keeps its own
    // reference and releases the one it held.
    virtual void SetTexture(int32_t index, CTextureWrapper* texture) = 0;
    virtual void SetLightPosition0(float x, float y, float z) = 0;
    virtual void SetLightPosition1(float x, float y, float z) = 0;
    virtual void SetLightDiffuse0(float r, float g, float b) = 0;
    virtual void SetLightDiffuse1(float r, float g, float b) = 0;
    virtual void SetAmbientColor(float r, float g, float b, float a) = 0;
    virtual void SetDiffuseColor(float r, float g, float b, float a) = 0;
    // The offset of the outline copies at full zoom and at no zoom.
    virtual void SetOutlineWidths(float nearWidth, float farWidth) = 0;
    virtual bool IsReady() = 0;
    virtual void SetModelName(const char* name) = 0;
    virtual const char* GetModelName() = 0;
    virtual int32_t GetKind() = 0;
    virtual ISkinnedModel* GetModel() = 0;   // the main batch's model with a reference, or null
    // A float of the main batch's effect by name; true when the effect has it.
    virtual bool SetModelValue(const char* name, float value) = 0;
};
