// Avatar capture: the scene drawn once into the avatar surface, then stretched into each texture.
#include "game/candidate/CCandidateGenerateAvatarTask.h"

#include <algorithm>

#include "engine/render/CDrawManager.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/IGFXSurface.h"
#include "engine/render/IRenderer.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "engine/scene/ISceneNodeBatch.h"

namespace {
// Captures an avatar picture by drawing the scene once into an off-screen surface and stretching
// one rectangle of it into each texture that was supplied. Execute saves the render target and the
// viewport, draws through DrawAsOnScreen, puts both back and only then copies. Complete is called
// only at the end, so an early return leaves the task uncompleted.
constexpr uint32_t kLinearFilter = 4;
} // namespace

CCandidateGenerateAvatarTask::CCandidateGenerateAvatarTask(CTextureWrapper* min, CTextureWrapper* mid,
                                                           CTextureWrapper* max, CTextureWrapper* icon,
                                                           CRenderTargetSurfaceWrapper* surface, CScene* scene,
                                                           int32_t left, int32_t top, int32_t right, int32_t bottom)
    : m_textures{min, mid, max, icon}, m_surface(surface), m_scene(scene), m_source{left, top, right, bottom}
{
    // Any of the four textures may be null; the references let the caller drop its own before the
    // task runs.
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

// The rectangle is a part of the screen, so the scene is drawn where its view window shows it
// (the camera's viewport), not stretched over the whole surface; beside that window the picture
// is the scene's clear colour rather than an earlier capture.
void CCandidateGenerateAvatarTask::DrawAsOnScreen(CDrawManager* manager, IGFXSurface* surface)
{
    float clear[4] = {0, 0, 0, 0};
    m_scene->GetClearColor(clear);
    // Cleared before the camera's viewport is set, because a Direct3D 9 clear reaches only the
    // current viewport.
    manager->Clear(clear[0], clear[1], clear[2], clear[3], 1.0f, 0, true, false, false);
    GFXSurfaceDesc desc{};
    CCamera* camera = m_scene->GetRenderCamera();
    if (camera && SUCCEEDED(surface->GetDesc(&desc))) {
        D3DVIEWPORT9 view{};
        camera->GetViewport(&view);
        // The corner is clamped first so that the unsigned subtractions below cannot wrap. On a
        // surface 1024 wide, a view at X 900 with width 300 is cut to 124; one at X 1100 ends with
        // width 0 and is not set at all.
        const DWORD x = std::min<DWORD>(view.X, desc.width), y = std::min<DWORD>(view.Y, desc.height);
        view.Width = std::min<DWORD>(view.Width, desc.width - x);
        view.Height = std::min<DWORD>(view.Height, desc.height - y);
        view.X = x;
        view.Y = y;
        if (view.Width && view.Height) manager->SetViewport(&view);
    }
    m_scene->RenderWithBatches();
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
    // This hands back a counted reference, which is released once the target has been restored.
    renderer->GetRenderTarget(0, &previous);
    D3DVIEWPORT9 saved{};
    const bool restore = SUCCEEDED(manager->GetViewport(&saved));
    renderer->SetRenderTarget(0, surface);
    // Refreshed before DrawAsOnScreen, which takes its viewport from the render camera.
    if (CCamera* camera = m_scene->GetCamera()) camera->CopyToRenderCopy();
    DrawAsOnScreen(manager, surface);
    // The target goes back before the viewport: in Direct3D 9, setting a render target resets the
    // viewport to the whole target and would overwrite the restored one.
    renderer->SetRenderTarget(0, previous);
    if (restore) manager->SetViewport(&saved);
    if (previous) previous->Release();
    for (int index : {kIcon, kMin, kMid, kMax}) {
        CTextureWrapper* texture = m_textures[index];
        IGFXSurface* level = nullptr;
        // A texture that is absent or gives no surface is skipped, and the others are still
        // filled.
        if (!texture || FAILED(texture->GetSurfaceLevel(0, &level)) || !level) continue;
        // With no destination rectangle the source fills the whole level, so a texture of other
        // proportions gets a stretched picture.
        manager->StretchRect(surface, &m_source, level, nullptr, kLinearFilter);
        level->Release();
    }
    surface->Release();
    renderer->Release();
    Complete();
}
