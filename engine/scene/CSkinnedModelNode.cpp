// The skinned-model node: set-up steps, technique choice, palette skinning and bone attachments.
#include "engine/scene/CSkinnedModelNode.h"

#include <algorithm>
#include <new>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/IGFXAnimationController.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXMesh.h"
#include "engine/render/IGFXTexture.h"
#include "engine/render/IGFXMeshBuffer.h"
#include "engine/render/IGFXMeshContainer.h"
#include "engine/render/IGFXSkinInfo.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CFrameHierarchyWrapper.h"
#include "engine/scene/CScene.h"
#include "engine/scene/CSkinnedModelNodeTasks.h"
#include "engine/scene/CXFileMaterial.h"
#include "engine/scene/IAnimationManager.h"
#include "engine/scene/ISkinnedModel.h"
#include "engine/scene/ISkinnedModelWorkingPalette.h"
#include "platform/d3d9/D3DXSkin.h"

namespace {
// Draws a skinned model as a scene node and passes bone attachments on to an attachment set.
// Initialize fetches the effect and model and queues set-up tasks; InitEffectParameters and
// InitRootFrame then fill in the handles, hierarchy and box, and SelectTechnique joins the two.
// Render draws the model once hierarchy and effect are loaded, going by range, then material, then
// frame. m_lock guards this state and is recursive, since locked methods call one another. The
// names below stand in the order of the Parameter values that index m_parameters.
const char* const kParameterNames[CSkinnedModelNode::kParameterCount] = {
    "World", "View", "WorldViewProj", "LightDir", "LightDiffuse", "LightAmbient", "CurrentBoneCount",
    "texDiffuse", "texNormal", "texSpecular", "matPalette", "fNearPlane", "fFarPlane", "EyePos"};

// Index = skinned * 8 + diffuse * 4 + specular * 2 + normal.
const char* const kTechniqueNames[CSkinnedModelNode::kTechniqueCount] = {
    "NonSkinning20", "NonSkinningNormal20", "NonSkinningSpecular20", "NonSkinningSpecularAndNormal20",
    "NonSkinningDiffuse20", "NonSkinningDiffuseAndNormal20", "NonSkinningDiffuseAndSpecular20",
    "NonSkinningDiffuseAndSpecularAndNormal20", "Skinning20", "SkinningNormal20", "SkinningSpecular20",
    "SkinningSpecularAndNormal20", "SkinningDiffuse20", "SkinningDiffuseAndNormal20", "SkinningDiffuseAndSpecular20",
    "SkinningDiffuseAndSpecularAndNormal20"};

// Clears the pointer as well as releasing it, so a second call on the same member does nothing.
template <typename T>
void ReleaseIf(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

// Uses up the caller's reference whether or not a manager takes the task, so the caller must not
// touch the task afterwards.
template <typename T>
void QueueNew(T* task)
{
    CDrawManager* manager = GetDrawManager();
    if (manager) manager->QueueTask(task);
    task->Release();
}

// Gives null when the object is no CTextureWrapper or its texture is not there yet. A texture that
// is returned carries a reference, which BindTextures releases.
IGFXTexture* TextureOf(ICoreUnknown* object)
{
    auto* wrapper = object ? dynamic_cast<CTextureWrapper*>(object) : nullptr;
    return wrapper ? wrapper->GetTexture(true) : nullptr;
}
} // namespace

CSkinnedModelNode::CSkinnedModelNode() = default;

CSkinnedModelNode::~CSkinnedModelNode()
{
    ReleaseEffectHandles();
    ReleaseIf(m_effect);
    ReleaseIf(m_model);
    ReleaseIf(m_attachments);
    ReleaseIf(m_hierarchy);
    ReleaseIf(m_controller);
}

void CSkinnedModelNode::ReleaseEffectHandles()
{
    for (IGFXEffectParameter*& p : m_parameters) ReleaseIf(p);
    // m_technique holds no reference and points at one of the m_techniques entries, so it is
    // cleared before they are released.
    m_technique = nullptr;
    for (IGFXEffectTechnique*& t : m_techniques) ReleaseIf(t);
    m_techniqueName = nullptr;
}

// Each map adds its bit to the table index: skinned with diffuse and normal maps is 8 + 4 + 1 =
// 13, "SkinningDiffuseAndNormal20".
const char* CSkinnedModelNode::TechniqueName(bool skinned, bool diffuse, bool specular, bool normal)
{
    return kTechniqueNames[(skinned ? 8 : 0) + (diffuse ? 4 : 0) + (specular ? 2 : 0) + (normal ? 1 : 0)];
}

bool CSkinnedModelNode::QueryInterface(REFIID id, void** out)
{
    // Only this interface is answered here; any other id, with its null check on out, is left to
    // the base class.
    if (id == IID_ISkinnedModelNode) {
        if (!out) return false;
        AddRef();
        *out = static_cast<ISkinnedModelNode*>(this);
        return true;
    }
    return CSceneNode::QueryInterface(id, out);
}

HRESULT CSkinnedModelNode::Update(float elapsed)
{
    RecursiveLockGuard guard(&m_lock);
    // The time is only gathered here and spent by Render, so three updates of 0.016 before one
    // draw advance the animation by 0.048.
    m_pendingTime += elapsed;
    m_animationTime += elapsed;
    return CSceneNode::Update(elapsed);
}

HRESULT CSkinnedModelNode::PushTransform(CScene* scene)
{
    // The camera's values go to the effect before Render begins a pass. Each parameter is tested
    // because it is null until InitEffectParameters has run, and may stay null if the effect lacks
    // that name.
    if (CCamera* camera = scene ? scene->GetRenderCamera() : nullptr) {
        D3DXVECTOR3 eye;
        camera->GetEye(&eye);
        const D3DXVECTOR4 eye4(eye.x, eye.y, eye.z, 1);
        if (Param(kEyePos)) Param(kEyePos)->SetVector(&eye4);
        if (Param(kNearPlane)) Param(kNearPlane)->SetFloat(camera->GetNearPlane());
        if (Param(kFarPlane)) Param(kFarPlane)->SetFloat(camera->GetFarPlane());
    }
    return CSceneNode::PushTransform(scene);
}

HRESULT CSkinnedModelNode::PopTransform(CScene* scene)
{
    CSceneNode::PopTransform(scene);
    return S_OK;
}

HRESULT CSkinnedModelNode::Initialize(CScene* scene)
{
    CResourceManager* resources = AcquireResourceManager();
    // An effect or model the node already has is kept, so a second call does not fetch them again.
    // The queued tasks rely on these members, which is why each is fetched before its task is
    // queued.
    if (!m_effect && resources) m_effect = resources->GetEffect(m_effectFile.c_str(), true, true);
    auto* effectTask = new (std::nothrow) CSkinnedModelNodeInitEffectTask(this);
    // This is the one allocation whose failure ends the set-up; if either of the later tasks
    // cannot be made, it is skipped.
    if (!effectTask) {
        DebugMessage("ERROR: SkinnedModelNode::Initialize failed to allocate init effect task - out of memory");
        if (resources) ReleaseResourceManager();
        return E_OUTOFMEMORY;
    }
    // This is the reference that QueueNew gives up once the manager has the task.
    effectTask->AddRef();
    QueueNew(effectTask);
    if (!m_model && resources) {
        if (IAnimationManager* animation = resources->GetAnimationManager()) {
            // A model already known under this name is shared; otherwise one is created, with the
            // name serving as the file name too.
            m_model = animation->FindSkinnedModel(m_modelName.c_str());
            if (!m_model) animation->CreateSkinnedModel(m_modelName.c_str(), m_modelName.c_str(), &m_model);
            animation->Release();
        }
    }
    if (resources) ReleaseResourceManager();
    // Cleared before the root-frame task is queued, since InitRootFrame sets these from the loaded
    // hierarchy and a later reset would undo its work.
    m_useDiffuse = m_useSpecular = m_useNormal = 0;
    if (auto* rootTask = new (std::nothrow) CSkinnedModelNodeInitRootFrameTask(this)) {
        rootTask->AddRef();
        QueueNew(rootTask);
    }
    if (!m_controller) {
        if (auto* controllerTask = new (std::nothrow) CSkinnedModelNodeInitAnimControllerTask(this)) {
            controllerTask->AddRef();
            QueueNew(controllerTask);
        }
    }
    return CSceneNode::Initialize(scene);
}

HRESULT CSkinnedModelNode::InitEffectParameters()
{
    RecursiveLockGuard guard(&m_lock);
    // E_FAIL means the effect is missing or still loading and the call can be repeated. A loaded
    // wrapper that yields no effect object returns S_OK with the handles untouched.
    if (!m_effect || !m_effect->IsLoaded()) return E_FAIL;
    IGFXEffect* effect = m_effect->GetEffect(true);
    if (!effect) return S_OK;
    // The old handles go first, so running the set-up again does not leak their references.
    ReleaseEffectHandles();
    for (int i = 0; i < kParameterCount; ++i) m_parameters[i] = effect->GetParameterByName(kParameterNames[i]);
    for (int i = 0; i < kTechniqueCount; ++i) m_techniques[i] = effect->GetTechniqueByName(kTechniqueNames[i]);
    effect->Release();
    // The effect and the hierarchy may become ready in either order. Both set-up steps therefore
    // choose the technique, and the later one finds everything it needs.
    SelectTechnique();
    return S_OK;
}

HRESULT CSkinnedModelNode::InitRootFrame()
{
    RecursiveLockGuard guard(&m_lock);
    if (!m_model) return E_FAIL;
    CFrameHierarchyWrapper* hierarchy = m_model->GetFrameHierarchy();
    // As with the effect, E_FAIL stands for not ready yet; the reference just taken is dropped so
    // that repeated attempts do not pile up counts.
    if (!hierarchy || !hierarchy->IsLoaded()) {
        ReleaseIf(hierarchy);
        return E_FAIL;
    }
    ReleaseIf(m_hierarchy);
    // The reference from GetFrameHierarchy passes to the member, so there is no further AddRef.
    m_hierarchy = hierarchy;
    CBoundBox box;
    m_model->GetBoundingBox(&box);
    SetLocalBounds(&box);
    // SetLocalBounds supplies this node's own box, and UpdateBounds then merges it with the
    // children's into the subtree box.
    UpdateBounds();
    m_useDiffuse = m_hierarchy->HasTextures();
    m_useSpecular = m_hierarchy->HasSpecularMaps();
    m_useNormal = m_hierarchy->HasNormalMaps();
    SelectTechnique();
    return S_OK;
}

void CSkinnedModelNode::SelectTechnique()
{
    m_technique = nullptr;
    m_techniqueName = nullptr;
    if (!m_hierarchy) return;
    // A map counts only if it is both switched on and present in the hierarchy. A skinned model
    // with textures and normal maps but m_useNormal at 0 gives 8 + 4 = 12, "SkinningDiffuse20".
    const int index = (m_hierarchy->HasSkin() ? 8 : 0) + (m_useDiffuse && m_hierarchy->HasTextures() ? 4 : 0) +
                      (m_useSpecular && m_hierarchy->HasSpecularMaps() ? 2 : 0) +
                      (m_useNormal && m_hierarchy->HasNormalMaps() ? 1 : 0);
    m_techniqueName = kTechniqueNames[index];
    // No reference of its own: the effect's technique objects are shared by every node of the
    // effect, and only the render thread changes their counts.
    m_technique = m_techniques[index];
}

HRESULT CSkinnedModelNode::Render(CScene* scene)
{
    RecursiveLockGuard guard(&m_lock);
    CRenderStateManager* states = GetRenderStateManager();
    // Until everything is loaded the model itself is skipped without an error, while the
    // attachments below are still rendered.
    if (m_hierarchy && m_hierarchy->IsLoaded() && states && m_effect && m_effect->IsLoaded()) {
        if (m_controller) {
            // The order matters: advancing the controller changes the frames, and
            // UpdateFrameMatrices then renews the combined matrices that the world transform and
            // the bone palette are read from. Zeroing the pending time keeps it from being spent
            // twice.
            m_controller->AdvanceTime(m_pendingTime);
            m_pendingTime = 0;
            m_hierarchy->UpdateFrameMatrices(nullptr);
        }
        if (Param(kLightDir)) Param(kLightDir)->SetVector(&m_lightDirection);
        if (Param(kLightDiffuse)) Param(kLightDiffuse)->SetVector(&m_lightDiffuse);
        if (Param(kLightAmbient)) Param(kLightAmbient)->SetVector(&m_lightAmbient);
        // One local copy serves the begin and end calls alike. While it is null, BeginMaterial
        // fails for every material and nothing is drawn.
        IGFXEffectTechnique* technique = m_technique;
        BeginTechnique(technique);
        const uint32_t slots = m_hierarchy->GetMaxBoneCombinations();
        std::vector<uint32_t> attributes;
        for (uint32_t m = 0; m < slots; ++m) {
            // Each mesh numbers its ranges alone: range m of one mesh may hold another material
            // than range m of the next, so every material found at this slot begins its own pass.
            attributes.clear();
            // Collects the different materials found at this slot. If three meshes hold materials
            // 2, 5 and 2 in range m, the list is 2, 5, and the first pass draws two of the meshes.
            for (IGFXTransformFrame* frame : m_hierarchy->GetRenderFrames()) {
                IGFXMeshContainer* container = frame ? frame->GetMeshContainer() : nullptr;
                while (container) {
                    uint32_t attributeId = 0;
                    if (MaterialOfRange(container, m, &attributeId) &&
                        std::find(attributes.begin(), attributes.end(), attributeId) == attributes.end())
                        attributes.push_back(attributeId);
                    IGFXMeshContainer* next = container->GetNextMeshContainer();
                    container->Release();
                    container = next;
                }
            }
            for (const uint32_t attributeId : attributes) {
                if (FAILED(BeginMaterial(attributeId, technique))) continue;
                // Tells DrawFrameSubset to pass over ranges of other materials, which get a pass
                // of their own. It goes back to kAnyAttribute below, so that a call outside this
                // loop is not filtered.
                m_drawnAttribute = attributeId;
                for (IGFXTransformFrame* frame : m_hierarchy->GetRenderFrames()) {
                    if (!frame) continue;
                    // The push has to come before the three matrices are read, since they are
                    // taken from the state manager's current world. The matching pop keeps one
                    // frame's transform from reaching the next.
                    states->PushWorld(frame->GetCombinedTransformPointer(), 1);
                    if (Param(kWorld)) Param(kWorld)->SetMatrix(states->GetWorld());
                    if (Param(kWorldViewProj)) Param(kWorldViewProj)->SetMatrix(states->GetWorldViewProjection());
                    if (Param(kView)) Param(kView)->SetMatrix(states->GetView());
                    DrawFrameSubset(scene, technique, frame, m);
                    states->PopWorld(1);
                }
                m_drawnAttribute = kAnyAttribute;
                if (FAILED(EndMaterial(attributeId, technique)))
                    DebugMessage("SkinnedModelNode::Render: Could not end model material");
            }
        }
        EndTechnique(technique);
    }
    if (!scene) return E_FAIL;
    // The attachments come after EndTechnique, so they are rendered outside this model's
    // technique, and after the frame matrices have been renewed.
    if (m_attachments) m_attachments->Render(scene);
    return S_OK;
}

bool CSkinnedModelNode::MaterialOfRange(IGFXMeshContainer* container, uint32_t m, uint32_t* attributeId)
{
    if (container->GetRangeCount() <= m) return false;
    // A skinned mesh numbers its subsets by bone combination; the material is the combination's.
    IGFXSkinInfo* skin = container->GetSkinInfo();
    IGFXMeshBuffer* combinations = skin ? container->GetBoneCombinationBuffer() : nullptr;
    // Only the presence of skin info matters here, so its reference is dropped at once.
    ReleaseIf(skin);
    if (combinations) {
        // Entry m is read only if the buffer holds m + 1 entries; for m = 2 there must be three.
        if (combinations->GetBufferSize() < (m + 1) * sizeof(D3DXBONECOMBINATION)) return false;
        *attributeId = (static_cast<const D3DXBONECOMBINATION*>(combinations->GetBufferPointer()) + m)->AttribId;
        return true;
    }
    // Reached by meshes without skin info and by skinned ones that have no combination buffer.
    const GFXAttributeRange* range = container->GetAttributeRange(m);
    if (!range) return false;
    *attributeId = range->attribId;
    return true;
}

void CSkinnedModelNode::BindTextures(IGFXMeshContainer* container, uint32_t attributeId)
{
    struct Binding {
        int use;
        Parameter parameter;
        ICoreUnknown* object;
    };
    // The channel numbers do not follow the order of the slots: 3 is diffuse, 1 is normal and 2 is
    // specular.
    const Binding bindings[] = {{m_useDiffuse, kTexDiffuse, container->GetChannelObject3(attributeId, false)},
                                {m_useNormal, kTexNormal, container->GetChannelObject1(attributeId, false)},
                                {m_useSpecular, kTexSpecular, container->GetChannelObject2(attributeId, false)}};
    for (const Binding& b : bindings) {
        if (!b.use || !Param(b.parameter)) continue;
        if (IGFXTexture* texture = TextureOf(b.object)) {
            Param(b.parameter)->SetTexture(texture);
            texture->Release();
        } else if (b.object && b.parameter == kTexDiffuse) {
            // The material's picture is still loading: not the picture the last material left bound.
            CDrawManager* manager = GetDrawManager();
            if (IGFXTexture* neutral = manager ? manager->GetNeutralTexture() : nullptr)
                Param(b.parameter)->SetTexture(neutral);
        }
    }
}

HRESULT CSkinnedModelNode::DrawFrameSubset(CScene* scene, IGFXEffectTechnique* technique, IGFXTransformFrame* frame,
                                           uint32_t m)
{
    CDrawManager* manager = GetDrawManager();
    if (!scene || !technique || !frame || !manager) return E_FAIL;
    IGFXMeshContainer* container = frame->GetMeshContainer();
    while (container) {
        uint32_t attributeId = 0;
        // Must agree with the way Render gathered the materials, so both ask MaterialOfRange; a
        // mesh with fewer than m + 1 ranges is passed over.
        const bool drawn = MaterialOfRange(container, m, &attributeId) &&
                           (m_drawnAttribute == kAnyAttribute || m_drawnAttribute == attributeId);
        if (drawn) {
            IGFXSkinInfo* skin = container->GetSkinInfo();
            IGFXMeshBuffer* combinations = container->GetBoneCombinationBuffer();
            if (skin && combinations && combinations->GetBufferSize() >= (m + 1) * sizeof(D3DXBONECOMBINATION)) {
                const auto* entry = static_cast<const D3DXBONECOMBINATION*>(combinations->GetBufferPointer()) + m;
                ISkinnedModelWorkingPalette* palette = m_model ? m_model->GetWorkingPalette() : nullptr;
                const uint32_t size = container->GetPaletteSize();
                // The model's palette is working space that each subset overwrites, so it is
                // filled, handed to the effect and drawn from before the next container. If it has
                // too few matrices for this mesh, the subset is not drawn.
                if (palette && palette->GetSize() >= size) {
                    for (uint32_t i = 0; i < size; ++i) {
                        const DWORD bone = entry->BoneId ? entry->BoneId[i] : UINT32_MAX;
                        // UINT32_MAX marks a palette slot that this combination does not use.
                        if (bone == UINT32_MAX) continue;
                        const D3DXMATRIX* combined = container->GetBoneMatrixPointer(bone);
                        if (!combined) continue;
                        D3DXMATRIX offset;
                        container->GetBoneOffset(&offset, bone);
                        // Direct3D multiplies row vectors from the left, so the offset acts first,
                        // taking a vertex from mesh space into the bone's space, and the combined
                        // matrix then puts it where the bone is now.
                        D3DXMatrixMultiply(palette->GetMatrix(i), &offset, combined);
                    }
                    if (Param(kMatPalette)) Param(kMatPalette)->SetMatrixArray(palette->GetMatrices(), size);
                    BindTextures(container, entry->AttribId);
                    // The effect receives one less than the influence count: a mesh with up to 4
                    // influences per vertex sets 3.
                    if (Param(kCurrentBoneCount))
                        Param(kCurrentBoneCount)->SetInt(static_cast<INT>(container->GetMaxVertexInfluences()) - 1);
                    if (IGFXMesh* mesh = container->GetSkinnedMesh()) {
                        // The pass is already active, so parameters set since BeginPass, including
                        // the matrices from Render, reach the device only through CommitChanges.
                        technique->CommitChanges();
                        manager->DrawSubset(mesh, m);
                        scene->AddPolyCount(static_cast<int32_t>(entry->FaceCount));
                        mesh->Release();
                    }
                }
                ReleaseIf(palette);
            } else if (!skin) {
                if (const GFXAttributeRange* range = container->GetAttributeRange(m)) {
                    BindTextures(container, range->attribId);
                    if (IGFXMesh* mesh = container->GetMesh()) {
                        technique->CommitChanges();
                        manager->DrawSubset(mesh, m);
                        scene->AddPolyCount(static_cast<int32_t>(range->faceCount));
                        mesh->Release();
                    }
                }
            }
            ReleaseIf(skin);
        }
        // The next container is fetched before this one is released, because the link is read from
        // the current one.
        IGFXMeshContainer* next = container->GetNextMeshContainer();
        container->Release();
        container = next;
    }
    return S_OK;
}

// The material number is not used: every material runs pass 0, and its textures are bound later by
// DrawFrameSubset.
HRESULT CSkinnedModelNode::BeginMaterial(uint32_t, IGFXEffectTechnique* technique)
{
    if (!technique) return E_INVALIDARG;
    IGFXEffectPass* pass = technique->GetPass(0, false);
    return pass ? pass->BeginPass() : E_FAIL;
}

HRESULT CSkinnedModelNode::EndMaterial(uint32_t, IGFXEffectTechnique* technique)
{
    if (!technique) return E_INVALIDARG;
    IGFXEffectPass* pass = technique->GetPass(0, false);
    return pass ? pass->EndPass() : E_FAIL;
}

HRESULT CSkinnedModelNode::BeginTechnique(IGFXEffectTechnique* technique)
{
    return technique ? technique->Begin(0) : E_FAIL;
}

HRESULT CSkinnedModelNode::EndTechnique(IGFXEffectTechnique* technique)
{
    return technique ? technique->End() : E_FAIL;
}

// The name is taken from the model's file, so Initialize can find it again. Passing null drops the
// model but keeps the name. The hierarchy being drawn stays in place until InitRootFrame runs.
void CSkinnedModelNode::SetModel(ISkinnedModel* model)
{
    RecursiveLockGuard guard(&m_lock);
    ReleaseIf(m_model);
    if (!model) return;
    m_modelName = model->GetFileName();
    model->AddRef();
    m_model = model;
}

ISkinnedModel* CSkinnedModelNode::GetModel()
{
    RecursiveLockGuard guard(&m_lock);
    // The caller owns the returned reference, as with GetFrameHierarchy and GetAttachmentSet.
    if (m_model) m_model->AddRef();
    return m_model;
}

CFrameHierarchyWrapper* CSkinnedModelNode::GetFrameHierarchy()
{
    RecursiveLockGuard guard(&m_lock);
    if (m_hierarchy) m_hierarchy->AddRef();
    return m_hierarchy;
}

// These four report what the hierarchy contains, not what the use flags switch on, and answer 0
// until InitRootFrame has stored one.
int CSkinnedModelNode::IsSkinned() { return m_hierarchy ? m_hierarchy->HasSkin() : 0; }
int CSkinnedModelNode::HasDiffuseMap() { return m_hierarchy ? m_hierarchy->HasTextures() : 0; }
int CSkinnedModelNode::HasSpecularMap() { return m_hierarchy ? m_hierarchy->HasSpecularMaps() : 0; }
int CSkinnedModelNode::HasNormalMap() { return m_hierarchy ? m_hierarchy->HasNormalMaps() : 0; }

// The frame found carries a reference that the caller must release; null covers a null name, a
// hierarchy not yet loaded and an unknown frame.
IGFXTransformFrame* CSkinnedModelNode::FindHierarchyFrame(const char* name)
{
    RecursiveLockGuard guard(&m_lock);
    if (!name || !m_hierarchy || !m_hierarchy->IsLoaded()) return nullptr;
    return m_hierarchy->FindFrame(name);
}

HRESULT CSkinnedModelNode::ScaleFrame(const char* frameName, const D3DXVECTOR3* scale)
{
    RecursiveLockGuard guard(&m_lock);
    if (!frameName) return E_INVALIDARG;
    if (!scale) return E_INVALIDARG;
    IGFXTransformFrame* frame = FindHierarchyFrame(frameName);
    if (!frame) return E_FAIL;
    D3DXMATRIX transform, scaling;
    frame->GetTransform(&transform);
    D3DXMatrixScaling(&scaling, scale->x, scale->y, scale->z);
    // Scaling comes after the frame's transform, so it also stretches the translation: an x of 10
    // scaled by 2 becomes 20. Repeated calls multiply, and the combined matrices stay as they are
    // until the next UpdateFrameMatrices.
    D3DXMatrixMultiply(&transform, &transform, &scaling);
    frame->SetTransform(&transform);
    frame->Release();
    return S_OK;
}

HRESULT CSkinnedModelNode::ScaleFrameAndUpdate(const char* frameName, float sx, float sy, float sz)
{
    RecursiveLockGuard guard(&m_lock);
    if (!frameName) return E_INVALIDARG;
    IGFXTransformFrame* frame = FindHierarchyFrame(frameName);
    if (!frame) return E_FAIL;
    D3DXMATRIX transform, scaling;
    frame->GetTransform(&transform);
    D3DXMatrixScaling(&scaling, sx, sy, sz);
    // Here scaling comes before the transform, unlike in ScaleFrame, so the translation keeps its
    // length: an x of 10 stays 10.
    D3DXMatrixMultiply(&transform, &scaling, &transform);
    frame->SetTransform(&transform);
    frame->Release();
    // Renews the combined matrices at once, so the new scale shows even if no controller makes
    // Render do it.
    m_hierarchy->UpdateFrameMatrices(nullptr);
    return S_OK;
}

// ---- bone attachments ---------------------------------------------------------------------------

HRESULT CSkinnedModelNode::AttachNode(IGFXTransformFrame* frame, ISceneNode* node, float ox, float oy, float oz,
                                      float yaw, float pitch, float roll)
{
    RecursiveLockGuard guard(&m_lock);
    if (!frame || !node) return E_INVALIDARG;
    // Without an attachment set nothing is attached, so S_OK alone does not prove that the node
    // hangs on the frame.
    if (!m_attachments) return S_OK;
    return m_attachments->AttachNode(frame, node, ox, oy, oz, yaw, pitch, roll) ? S_OK : E_FAIL;
}

HRESULT CSkinnedModelNode::AttachNode(const char* name, ISceneNode* node, float ox, float oy, float oz, float yaw,
                                      float pitch, float roll)
{
    RecursiveLockGuard guard(&m_lock);
    IGFXTransformFrame* frame = FindHierarchyFrame(name);
    if (!frame) return E_FAIL;
    // The frame's reference is held across the call and dropped afterwards, whatever the result;
    // the other overloads that take a name work the same way.
    const HRESULT hr = AttachNode(frame, node, ox, oy, oz, yaw, pitch, roll);
    frame->Release();
    return hr;
}

HRESULT CSkinnedModelNode::AttachNodeDefault(IGFXTransformFrame* frame, ISceneNode* node)
{
    // The three ones are the values that GetAttachmentOffset later reads through the set's
    // GetScale; the angles are zero.
    return AttachNode(frame, node, 1, 1, 1, 0, 0, 0);
}

HRESULT CSkinnedModelNode::AttachNodeDefault(const char* name, ISceneNode* node)
{
    return AttachNode(name, node, 1, 1, 1, 0, 0, 0);
}

ISceneNode* CSkinnedModelNode::GetAttachedNode(IGFXTransformFrame* frame)
{
    RecursiveLockGuard guard(&m_lock);
    return frame && m_attachments ? m_attachments->GetAttachedNode(frame) : nullptr;
}

ISceneNode* CSkinnedModelNode::GetAttachedNode(const char* name)
{
    RecursiveLockGuard guard(&m_lock);
    IGFXTransformFrame* frame = FindHierarchyFrame(name);
    if (!frame) return nullptr;
    ISceneNode* node = GetAttachedNode(frame);
    frame->Release();
    return node;
}

void CSkinnedModelNode::GetAttachmentOffset(IGFXTransformFrame* frame, float* x, float* y, float* z)
{
    RecursiveLockGuard guard(&m_lock);
    // The outputs are left untouched for a null frame or a missing set, so callers should give
    // them values beforehand.
    if (frame && m_attachments) m_attachments->GetScale(frame, x, y, z);
}

void CSkinnedModelNode::GetAttachmentOffset(const char* name, float* x, float* y, float* z)
{
    RecursiveLockGuard guard(&m_lock);
    if (IGFXTransformFrame* frame = FindHierarchyFrame(name)) {
        GetAttachmentOffset(frame, x, y, z);
        frame->Release();
    }
}

void CSkinnedModelNode::GetAttachmentRotation(IGFXTransformFrame* frame, float* yaw, float* pitch, float* roll)
{
    RecursiveLockGuard guard(&m_lock);
    if (frame && m_attachments) m_attachments->GetRotation(frame, yaw, pitch, roll);
}

void CSkinnedModelNode::GetAttachmentRotation(const char* name, float* yaw, float* pitch, float* roll)
{
    RecursiveLockGuard guard(&m_lock);
    if (IGFXTransformFrame* frame = FindHierarchyFrame(name)) {
        GetAttachmentRotation(frame, yaw, pitch, roll);
        frame->Release();
    }
}

HRESULT CSkinnedModelNode::DetachNode(IGFXTransformFrame* frame)
{
    RecursiveLockGuard guard(&m_lock);
    if (!frame) return E_INVALIDARG;
    // No attachment set is a failure here, whereas AttachNode answers S_OK in that case.
    return m_attachments ? m_attachments->Detach(frame) : E_FAIL;
}

HRESULT CSkinnedModelNode::DetachNode(const char* name)
{
    RecursiveLockGuard guard(&m_lock);
    IGFXTransformFrame* frame = FindHierarchyFrame(name);
    if (!frame) return E_FAIL;
    const HRESULT hr = DetachNode(frame);
    frame->Release();
    return hr;
}

HRESULT CSkinnedModelNode::DetachAllNodes()
{
    RecursiveLockGuard guard(&m_lock);
    return m_attachments ? m_attachments->DetachAll() : E_FAIL;
}

void CSkinnedModelNode::SetAttachmentSet(IBoneNodeAttachmentSet* set)
{
    RecursiveLockGuard guard(&m_lock);
    // The new set is referenced before the old one is released, so setting the same set again
    // cannot destroy it. Null just removes the set.
    if (set) set->AddRef();
    ReleaseIf(m_attachments);
    m_attachments = set;
}

IBoneNodeAttachmentSet* CSkinnedModelNode::GetAttachmentSet()
{
    RecursiveLockGuard guard(&m_lock);
    if (m_attachments) m_attachments->AddRef();
    return m_attachments;
}
