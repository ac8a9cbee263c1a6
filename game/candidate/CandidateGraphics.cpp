// Candidate figures and rendered pictures: the appearance's values handed to the figure in
// order, and the picture cache with its render and save tasks.
#include "game/candidate/CandidateGraphics.h"

#include <functional>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CReloadGraphicTask.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/IRenderer.h"
#include "engine/render/ResourceTasks.h"
#include "engine/scene/CSceneGraphic.h"
#include "engine/scene/SceneNodeUtility.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateMaterial.h"
#include "game/candidate/CandidateGraphicServices.h"

namespace {

// Builds candidate figures, lit scene graphics and rendered pictures. A figure comes from the
// registered creator services, is registered as a node, and is filled from the appearance through
// ICandidateGraphicSetup before it is initialised with the scene. A picture goes through
// RenderedPicture: the cache is asked by key first, otherwise a texture and a surface are obtained
// and the drawing is queued, with the save and the caller's task chained behind it. Off the device
// thread the surface is only described, and a task queued ahead of the drawing makes it.
constexpr int32_t kFormatA8R8G8B8 = 21;
constexpr int32_t kUsageRenderTarget = 3;   // the resource manager's render-target textures
// The index is the face number given to SetFaceTexture: 0 left eye, 1 right eye, 2 mouth.
constexpr int32_t kFaceParts[3] = {CCandidateConfig::kEyeLeft, CCandidateConfig::kEyeRight, CCandidateConfig::kMouth};

void InvalidParameters() { DebugMessage("WARNING: CreateCandidateGraphic - invalid parameters"); }

// The back buffer's multisampling (none without a device); on the device thread only.
void BackBufferMultisample(CDrawManager* manager, int32_t* type, uint32_t* quality)
{
    *type = 0;
    *quality = 0;
    // The zeros above stand when there is no manager, no renderer or the query fails. GetRenderer
    // hands over a reference, released below.
    if (IRenderer* renderer = manager ? manager->GetRenderer() : nullptr) {
        GFXPresentParameters present{};
        if (renderer->GetPresentationParameters(&present)) {
            *type = present.multiSampleType;
            *quality = present.multiSampleQuality;
        }
        renderer->Release();
    }
}

// Makes a described picture target on the device, with the back buffer's multisampling.
class CMakePictureTargetTask : public CDrawManagerTask {
public:
    // The task needs its own reference, because RenderedPicture releases the surface soon after
    // queueing, perhaps before Execute has run.
    explicit CMakePictureTargetTask(CRenderTargetSurfaceWrapper* target) : m_target(target) { m_target->AddRef(); }
    ~CMakePictureTargetTask() override { m_target->Release(); }
    void Execute() override
    {
        CDrawManager* manager = GetDrawManager();
        if (!manager) return;
        int32_t type = 0;
        uint32_t quality = 0;
        BackBufferMultisample(manager, &type, &quality);
        // Must come before Reload, so that the surface is made with these settings.
        m_target->SetMultiSample(type, quality);
        // A lost device makes it again on a later pass; any other failure leaves the picture
        // undrawn rather than retrying for ever.
        if (FAILED(m_target->Reload()) && manager->IsDeviceLost()) return;
        Complete();
    }

private:
    CRenderTargetSurfaceWrapper* m_target;
};

// The picture of a key: cached, or made and its drawing queued by makeTask.
CTextureWrapper* RenderedPicture(const std::string& key, int32_t width, int32_t height, const char* saveFile,
                                 CDrawManagerTask* whenDone,
                                 const std::function<CDrawManagerTask*(CTextureWrapper*, CRenderTargetSurfaceWrapper*)>& makeTask)
{
    // A cached picture ends the call here: makeTask is not run, nothing is drawn and saveFile is
    // not written.
    if (CTextureWrapper* cached = FindRegisteredPicture(key.c_str())) return cached;
    CResourceManager* resources = AcquireResourceManager();
    if (!resources) return nullptr;
    CTextureWrapper* texture = resources->GetUnmanagedTexture(key.c_str(), width, height, 1, kFormatA8R8G8B8,
                                                              kUsageRenderTarget, true, true);
    CDrawManager* manager = GetDrawManager();
    // The device is asked only on its own thread: elsewhere the target is described here, and it
    // (with the back buffer's multisampling) and a deferred texture are made by tasks queued
    // ahead of the drawing.
    CRenderTargetSurfaceWrapper* surface = nullptr;
    // No manager is treated like the device thread; the multisampling then stays 0, 0.
    if (!manager || manager->IsDeviceThread()) {
        int32_t msType = 0;
        uint32_t msQuality = 0;
        BackBufferMultisample(manager, &msType, &msQuality);
        surface = resources->GetRenderTargetSurface(key.c_str(), width, height, kFormatA8R8G8B8, msType, msQuality, true);
    } else if ((surface = new (std::nothrow) CRenderTargetSurfaceWrapper) != nullptr) {
        surface->SetThreadSafe(1);
        // This is the function's own reference, dropped by the Release near the end.
        surface->AddRef();
        surface->SetSource(key.c_str(), nullptr);
        surface->SetSize(width, height);
        surface->SetFormat(kFormatA8R8G8B8);
        if (auto* make = new (std::nothrow) CMakePictureTargetTask(surface)) {
            // Held across QueueTask, so that the final Release frees the task if the queue did not
            // keep it.
            make->AddRef();
            manager->QueueTask(make);
            make->Release();
        }
    }
    ReleaseResourceManager();
    // Marking the reload as pending claims it, so that a texture already waiting for one is not
    // queued again.
    if (manager && texture && !texture->IsLoaded() && texture->TryMarkReloadPending()) {
        if (auto* reload = new (std::nothrow) CReloadGraphicTask(texture)) {
            reload->AddRef();
            manager->QueueTask(reload);
            reload->Release();
        } else {
            // Without a task the claim is given back, or later callers would take the reload as
            // still under way.
            texture->ClearReloadPending();
        }
    }
    if (texture && surface && manager) {
        if (CDrawManagerTask* task = makeTask(texture, surface)) {
            // Follow-ups are added before the task is queued, since the render thread may start on
            // it at once; the save is added ahead of whenDone.
            if (saveFile && *saveFile) task->AddFollowUpTask(new CSaveTextureToFileTask(texture, saveFile));
            if (whenDone) task->AddFollowUpTask(whenDone);
            manager->QueueTask(task);
        }
    }
    if (surface) surface->Release();
    if (!texture) return nullptr;
    RegisterPicture(key.c_str(), texture);   // the registry's own reference
    return texture;
}

} // namespace

// The text becomes part of the picture key, so poses are cached apart. Values outside 1 to 3 all
// share the "CLOSEUP" key.
const char* CandidatePoseText(int32_t pose)
{
    switch (pose) {
    case 1: return "FULLBODY";
    case 2: return "HEADONLY";
    case 3: return "BODYONLY";
    default: return "CLOSEUP";
    }
}

const char* SceneObjectKindText(int32_t kind)
{
    static const char* const kTexts[] = {"AD_PAPER", "AD_RADIO", "AD_TV", "HQ1", "HQ2", "HQ3", "CO1",
                                         "CO2",      "CO3",      "OC1",   "OC2", "OC3", "INTERVIEW"};
    // Kinds start at 4, so kind 7 reads entry 3, "HQ1", and kind 16 reads entry 12, "INTERVIEW",
    // the last.
    return kind >= 4 && kind <= 16 ? kTexts[kind - 4] : "";
}

ISceneNode* CreateCandidateGraphic(CScene* scene, uint32_t mode)
{
    if (!scene) {
        InvalidParameters();
        return nullptr;
    }
    ICandidateCreatorServices* services = GetCandidateCreatorServices();
    ISceneNode* node = services ? services->CreateCandidateGraphicNode() : nullptr;
    if (!node) return nullptr;
    // The figure arrives with count 0; this is the caller's reference, taken before the node is
    // handed to anything else.
    node->AddRef();
    RegisterNode(node);
    ICandidateGraphicSetup* setup = nullptr;
    // The result is tested as true for success, unlike a COM HRESULT, where S_OK is 0. Success
    // also brings a reference to release.
    if (node->QueryInterface(IID_ICandidateGraphicSetup, reinterpret_cast<void**>(&setup))) {
        setup->SetMode(mode);
        setup->Release();
    }
    return node;
}

// The scene is only checked for null here; the node is returned without Initialize having been
// called on it.
ISceneNode* CreateCandidateSceneGraphic(CScene* scene, const char* modelName, const char* effectFile,
                                        const D3DXVECTOR3& lightPosition0, const D3DXVECTOR3& lightPosition1,
                                        const D3DXVECTOR3& ambient, const D3DXVECTOR3& diffuse)
{
    if (!scene) {
        InvalidParameters();
        return nullptr;
    }
    auto* graphic = new (std::nothrow) CSceneGraphic;
    if (!graphic) return nullptr;
    graphic->SetModelName(modelName);
    graphic->SetEffectFile(effectFile);
    graphic->SetLightDirection(0, 0, 0);
    graphic->SetLightAmbient(ambient.x, ambient.y, ambient.z, 1.0f);
    graphic->SetLightDiffuse(diffuse.x, diffuse.y, diffuse.z, 1.0f);
    graphic->SetLightPosition0(lightPosition0.x, lightPosition0.y, lightPosition0.z);
    graphic->SetLightPosition1(lightPosition1.x, lightPosition1.y, lightPosition1.z);
    // Goes through CSkinnedModelNode to pick the ISceneNode that belongs to that base.
    ISceneNode* node = static_cast<CSkinnedModelNode*>(graphic);
    node->AddRef();
    RegisterNode(node);
    return node;
}

ISceneNode* CreateCandidateGraphicFromConfig(CScene* scene, CCandidateConfig* config, bool alternativeLights)
{
    // A missing appearance returns null without the warning; a missing scene is reported by
    // CreateCandidateGraphic.
    if (!config) return nullptr;
    ISceneNode* node = CreateCandidateGraphic(scene, alternativeLights ? 1u : 0u);
    if (!node) return nullptr;
    ICandidateGraphicSetup* g = nullptr;
    if (node->QueryInterface(IID_ICandidateGraphicSetup, reinterpret_cast<void**>(&g))) {
        g->SetConfigPath(config->GetSourceFile().c_str());
        for (int32_t slot = 0; slot < CCandidateConfig::kMaterialCount; ++slot) {
            // Any kind other than kTexture is handed over as a colour.
            if (config->GetMaterialKind(slot) == CCandidateMaterial::kTexture) {
                CTextureWrapper* texture = config->GetMaterialTexture(slot);
                g->SetSlotTexture(slot, texture);
                // GetMaterialTexture returned a reference for this call; the figure keeps one of
                // its own.
                if (texture) texture->Release();
            } else {
                const uint32_t argb = config->GetMaterialColor(slot);
                // Appearance files write colours as RRGGBB: no alpha byte is an opaque colour
                // (taken as alpha 0, such a figure drew as good as invisible).
                const uint32_t alpha = argb >> 24 ? argb >> 24 : 0xff;
                // For example 0x00FF8000 becomes red 1.0, green 128/255 (about 0.5), blue 0 and
                // alpha 1.0, while 0x80FF8000 keeps an alpha of about 0.5.
                g->SetSlotColor(slot, static_cast<float>((argb >> 16) & 0xff) / 255.0f,
                                static_cast<float>((argb >> 8) & 0xff) / 255.0f, static_cast<float>(argb & 0xff) / 255.0f,
                                static_cast<float>(alpha) / 255.0f);
            }
        }
        for (int32_t part = 0; part < CCandidateConfig::kPartCount; ++part) {
            CCandidateElement* element = config->GetPartElement(part);
            // A part with nothing worn is skipped, along with the light, face and beard calls
            // further down the loop body.
            if (!element) continue;
            D3DXMATRIX yaw, pitch, roll, rotation;
            D3DXMatrixRotationY(&yaw, config->GetPartYaw(part));
            D3DXMatrixRotationX(&pitch, config->GetPartPitch(part));
            D3DXMatrixRotationZ(&roll, config->GetPartRoll(part));
            // D3DX matrices transform row vectors, so the left factor acts first: yaw, then pitch,
            // then roll.
            rotation = yaw * pitch * roll;
            g->SetPart(part, element->GetAttachmentPoint(), element->GetModelFileName(), config->GetPartSize(part),
                       config->GetPartGirth(part), config->GetPartHeight(part), config->GetPartLeftRight(part),
                       config->GetPartUpDown(part), config->GetPartInOut(part), config->GetPartFlipped(part), rotation);
            // Released only after SetPart, which was given name pointers obtained from the
            // element.
            element->Release();
            g->SetAmbient(0.1f, 0.1f, 0.1f, 1.0f);
            // The alternative lighting moves light 0 only; light 1 and both colours are the same
            // either way.
            if (alternativeLights)
                g->SetLightPosition(0, -10.0f, -100.0f, -50.0f);
            else
                g->SetLightPosition(0, -30.0f, 120.0f, -150.0f);
            g->SetLightPosition(1, 80.0f, 54.0f, 65.0f);
            g->SetLightColor(0, 1.0f, 1.0f, 1.0f, 1.0f);
            // Light colours may exceed 1: light 1 is three times as strong as light 0.
            g->SetLightColor(1, 3.0f, 3.0f, 3.0f, 1.0f);
            for (int32_t face = 0; face < 3; ++face) {
                const int32_t facePart = kFaceParts[face];
                // The element may be null; the texture then stays null, which tells the figure to
                // draw no picture for this face.
                CCandidateElement* faceElement = config->GetPartElement(facePart);
                CTextureWrapper* texture = nullptr;
                if (faceElement) {
                    // The face picture is the element's texture file in the thumbnail folder:
                    // "eye.png" gives "gfx\CandidateElements\Thumbnails\eye.png".
                    const std::string file =
                        std::string("gfx\\CandidateElements\\Thumbnails\\") + faceElement->GetTextureFileName();
                    if (CResourceManager* resources = AcquireResourceManager()) {
                        texture = resources->GetTexture(file.c_str(), true, true, true, -1);
                        ReleaseResourceManager();
                    }
                    faceElement->Release();
                }
                const float size = config->GetPartSize(facePart);
                // Size scales both directions: size 2, girth 0.5 and height 1.5 give scales of 1.0
                // and 3.0. The two offsets are passed on unscaled.
                g->SetFaceTexture(face, texture, size * config->GetPartGirth(facePart),
                                  size * config->GetPartHeight(facePart), config->GetPartLeftRight(facePart),
                                  config->GetPartUpDown(facePart));
                if (texture) texture->Release();
            }
            g->SetGenderValue(config->GetBearded());   // the beard flag
        }
        g->Release();
    }
    // Comes last, so that the figure already has its parts, materials and lights when it meets the
    // scene.
    node->Initialize(scene);
    return node;
}

CTextureWrapper* CreateCandidateImage(const char* name, int32_t width, int32_t height, CCandidateConfig* candidate,
                                      int32_t pose, const char* saveFile, CDrawManagerTask* whenDone)
{
    // The key holds name, pose and size but nothing of the appearance itself: a changed look under
    // the same name finds the old picture while that stays registered.
    const std::string key = MakePictureKey(name, CandidatePoseText(pose), width, height);
    // Capturing by reference works because RenderedPicture calls this before it returns and does
    // not store it.
    return RenderedPicture(key, width, height, saveFile, whenDone, [&](CTextureWrapper* t, CRenderTargetSurfaceWrapper* s) {
        ICandidateCreatorServices* services = GetCandidateCreatorServices();
        return services ? services->CreateThumbnailTask(t, s, candidate, pose) : nullptr;
    });
}

CTextureWrapper* CreateSceneObjectImage(const char* name, int32_t width, int32_t height, ISceneNode* node,
                                        CScene* scene, int32_t kind, const char* saveFile,
                                        CDrawManagerTask* whenDone)
{
    // Kinds outside 4 to 16 have an empty text, so with the same name and size they share one key.
    const std::string key = MakePictureKey(name, SceneObjectKindText(kind), width, height);
    return RenderedPicture(key, width, height, saveFile, whenDone, [&](CTextureWrapper* t, CRenderTargetSurfaceWrapper* s) {
        ICandidateCreatorServices* services = GetCandidateCreatorServices();
        // Without services there is no task, so neither the save nor whenDone is queued.
        return services ? services->CreateThumbnailTask(t, s, node, scene, kind) : nullptr;
    });
}
