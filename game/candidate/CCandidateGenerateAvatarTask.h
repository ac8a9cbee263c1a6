// The render-thread task that captures what a candidate view shows into the four avatar
// textures (Icon, Min, Mid, Max), each filled from the same rectangle of the drawn picture.
#pragma once

#include <cstdint>

#include "engine/render/CDrawManagerTask.h"
#include "platform/win32/WinTypes.h"

class CDrawManager;
class CRenderTargetSurfaceWrapper;
class CScene;
class CTextureWrapper;
class IGFXSurface;

class CCandidateGenerateAvatarTask : public CDrawManagerTask {
public:
    // The scene is not held: its owner keeps it alive until the task has run.
    CCandidateGenerateAvatarTask(CTextureWrapper* min, CTextureWrapper* mid, CTextureWrapper* max,
                                 CTextureWrapper* icon, CRenderTargetSurfaceWrapper* surface, CScene* scene,
                                 int32_t left, int32_t top, int32_t right, int32_t bottom);
    ~CCandidateGenerateAvatarTask() override;

    const char* GetName() override { return "CandidateGenerateAvatarTask"; }
    void Execute() override;

    CCandidateGenerateAvatarTask(const CCandidateGenerateAvatarTask&) = delete;
    CCandidateGenerateAvatarTask& operator=(const CCandidateGenerateAvatarTask&) = delete;

private:
    void DrawAsOnScreen(CDrawManager* manager, IGFXSurface* surface);

    enum { kMin, kMid, kMax, kIcon, kTextureCount };
    CTextureWrapper* m_textures[kTextureCount] = {};   // one reference each, or null
    CRenderTargetSurfaceWrapper* m_surface = nullptr;  // one reference
    CScene* m_scene = nullptr;
    RECT m_source{};
};
