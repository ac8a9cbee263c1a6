// What the candidate pictures need of the candidate creator, which registers it: the candidate
// figure node with the setters its builder calls, and the task that renders a picture.
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"
#include "platform/d3d9/D3DXMath.h"

class CCandidateConfig;
class CDrawManagerTask;
class CRenderTargetSurfaceWrapper;
class CScene;
class CTextureWrapper;
class ISceneNode;

// {4A7E2C91-0D63-4B8F-9E15-7F3A6C2D8B40}
inline constexpr GUID IID_ICandidateGraphicSetup = {0x4a7e2c91, 0x0d63, 0x4b8f, {0x9e, 0x15, 0x7f, 0x3a, 0x6c, 0x2d, 0x8b, 0x40}};

// The candidate figure as its builder fills it from an appearance. Textures are held with a
// reference of the figure's own; colours are red, green, blue, alpha 0..1.
class ICandidateGraphicSetup : public ICoreUnknown {
public:
    virtual void SetMode(uint32_t mode) = 0;
    virtual void SetConfigPath(const char* path) = 0;
    virtual void SetSlotTexture(int32_t slot, CTextureWrapper* texture) = 0;
    virtual void SetSlotColor(int32_t slot, float r, float g, float b, float a) = 0;
    virtual void SetPart(int32_t part, const char* attachmentPoint, const char* fileName, float size, float girth,
                         float height, float leftRight, float upDown, float inOut, int32_t flipped,
                         const D3DXMATRIX& rotation) = 0;
    virtual void SetAmbient(float r, float g, float b, float a) = 0;
    virtual void SetLightPosition(int32_t light, float x, float y, float z) = 0;
    virtual void SetLightColor(int32_t light, float r, float g, float b, float a) = 0;
    // Face picture 0..2 (the eyes and the mouth); null texture: none.
    virtual void SetFaceTexture(int32_t face, CTextureWrapper* texture, float scaleX, float scaleY, float offsetX,
                                float offsetY) = 0;
    virtual void SetGenderValue(int32_t value) = 0;
};

class ICandidateCreatorServices {
public:
    virtual ~ICandidateCreatorServices() = default;
    // A new candidate figure (count 0), or null when memory runs out.
    virtual ISceneNode* CreateCandidateGraphicNode() = 0;
    // Tasks (count 0) that render a candidate in a pose, or a node of a scene, into the surface
    // and copy the result into the texture; null when they cannot be made.
    virtual CDrawManagerTask* CreateThumbnailTask(CTextureWrapper* texture, CRenderTargetSurfaceWrapper* surface,
                                                  CCandidateConfig* candidate, int32_t pose) = 0;
    virtual CDrawManagerTask* CreateThumbnailTask(CTextureWrapper* texture, CRenderTargetSurfaceWrapper* surface,
                                                  ISceneNode* node, CScene* scene, int32_t kind) = 0;
};

// Not owned; null until the candidate creator registers.
void SetCandidateCreatorServices(ICandidateCreatorServices* services);
ICandidateCreatorServices* GetCandidateCreatorServices();
