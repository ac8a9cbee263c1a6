// Avatar capture: the scene drawn once into the avatar surface, then stretched into each texture.
#include "game/candidate/CCandidateGenerateAvatarTask.h"

#include "engine/render/CDrawManager.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/IGFXSurface.h"
#include "engine/render/IRenderer.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "engine/scene/ISceneNodeBatch.h"

namespace {
constexpr uint32_t kLinearFilter = 4;
} // namespace

CCandidateGenerateAvatarTask::CCandidateGenerateAvatarTask(CTextureWrapper* min, CTextureWrapper* mid,
                                                           CTextureWrapper* max, CTextureWrapper* icon,
                                                           CRenderTargetSurfaceWrapper* surface, CScene* scene,
                                                           int32_t left, int32_t top, int32_t right, int32_t bottom)
    : m_textures{min, mid, max, icon}, m_surface(surface), m_scene(scene), m_source{left, top, right, bottom}
{
    for (CTextureWrapper* t : m_textures)
        if (t) t->AddRef();
    if (m_surface) m_surface->AddRef();
}

CCandidateGenerateAvatarTask::~CCandidateGenerateAvatarTask()
{
    if (m_surface) m_surface->Release();
    for (CTextureWrapper* t : m_textures)
        if (t) t->Release();
}

void CCandidateGenerateAvatarTask::Execute()
{
    if (!m_surface || !m_surface->IsLoaded() || !m_scene) return;
    CDrawManager* manager = GetDrawManager();
    IRenderer* renderer = manager ? manager->GetRenderer() : nullptr;
    if (!renderer) return;
    IGFXSurface* surface = m_surface->GetSurface(true);
    if (!surface) {
        renderer->Release();
        return;
    }
    IGFXSurface* previous = nullptr;
    renderer->GetRenderTarget(0, &previous);
    renderer->SetRenderTarget(0, surface);
    if (CCamera* camera = m_scene->GetCamera()) camera->CopyToRenderCopy();
    m_scene->RenderWithBatches();
    renderer->SetRenderTarget(0, previous);
    if (previous) previous->Release();
    for (int index : {kIcon, kMin, kMid, kMax}) {
        CTextureWrapper* texture = m_textures[index];
        IGFXSurface* level = nullptr;
        if (!texture || FAILED(texture->GetSurfaceLevel(0, &level)) || !level) continue;
        manager->StretchRect(surface, &m_source, level, nullptr, kLinearFilter);
        level->Release();
    }
    surface->Release();
    renderer->Release();
    Complete();
}
