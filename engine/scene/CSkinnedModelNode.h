// The scene node of one skinned, animated model drawn through an effect with a matrix palette.
#pragma once

#include <string>

#include "engine/foundation/RecursiveLock.h"
#include "engine/scene/CSceneNode.h"
#include "engine/scene/ISkinnedModelNode.h"
#include "platform/d3d9/D3DXMath.h"

// Holds what one skinned model needs to be animated, lit and drawn: its effect handles, frame
// hierarchy, attachments and its own animation controller. Names, lights and map switches are
// stored as they are set, and the set-up steps use them later; InitAnimController, for one, needs
// a loaded hierarchy and then builds the controller from the model and animation file names. The
// play and stop methods key fades on that controller, in the time of the node's own clock. Two
// layers, primary and secondary, each keep a current track and the index last played. One
// recursive lock guards this shared state between the game's thread and the render thread.
class CEffectWrapper;
class IGFXAnimationController;
class IGFXAnimationSet;
class IGFXEffectParameter;
class IGFXEffectTechnique;
class IGFXMeshContainer;

class CSkinnedModelNode : public CSceneNode, public ISkinnedModelNode {
public:
    // Parameter handles, in lookup order.
    enum Parameter {
        // Each value is also the index of its handle in m_parameters, which Param reads. A new one
        // goes before kParameterCount, because that last entry sizes the array.
        kWorld, kView, kWorldViewProj, kLightDir, kLightDiffuse, kLightAmbient, kCurrentBoneCount, kTexDiffuse,
        kTexNormal, kTexSpecular, kMatPalette, kNearPlane, kFarPlane, kEyePos, kParameterCount
    };
    // The four yes-or-no arguments of TechniqueName give 2 * 2 * 2 * 2 = 16 permutations;
    // m_techniques has this many slots.
    static constexpr int kTechniqueCount = 16;

    CSkinnedModelNode();
    ~CSkinnedModelNode() override;

    // The technique name of a permutation (skinned or not, and the maps used).
    static const char* TechniqueName(bool skinned, bool diffuse, bool specular, bool normal);

    bool QueryInterface(REFIID id, void** out) override;
    // This and the two overrides below send a call through either base to the one counter in
    // CSceneNode, so a reference taken through one interface may be released through the other.
    LONG AddRef() override { return CSceneNode::AddRef(); }
    LONG Release() override { return CSceneNode::Release(); }
    LONG GetRefCount() override { return CSceneNode::GetRefCount(); }
    HRESULT Update(float elapsed) override;
    HRESULT PushTransform(CScene* scene) override;
    HRESULT Render(CScene* scene) override;
    HRESULT PopTransform(CScene* scene) override;
    HRESULT Initialize(CScene* scene) override;

    // Render-thread set-up steps, run by the set-up tasks until they succeed.
    virtual HRESULT InitEffectParameters();
    virtual HRESULT InitRootFrame();
    HRESULT InitAnimController();
    virtual HRESULT DrawFrameSubset(CScene* scene, IGFXEffectTechnique* technique, IGFXTransformFrame* frame,
                                    uint32_t material);
    virtual HRESULT BeginMaterial(uint32_t attributeId, IGFXEffectTechnique* technique);
    virtual HRESULT EndMaterial(uint32_t attributeId, IGFXEffectTechnique* technique);
    virtual HRESULT BeginTechnique(IGFXEffectTechnique* technique);
    virtual HRESULT EndTechnique(IGFXEffectTechnique* technique);

    // A null name is stored as an empty string, so the getters below do not return null.
    // InitAnimController reads the model and animation names while it builds the controller and
    // returns early once it has one, so a name set after that leaves the controller as it is.
    void SetModelName(const char* name) override { m_modelName = name ? name : ""; }
    void SetAnimationFile(const char* name) override { m_animationFile = name ? name : ""; }
    void SetEffectFile(const char* name) override { m_effectFile = name ? name : ""; }
    void SetModel(ISkinnedModel* model) override;
    // The pointer is into the node's own string and holds only until the name is next set; the
    // same goes for the two getters below.
    const char* GetModelName() override { return m_modelName.c_str(); }
    const char* GetAnimationFile() override { return m_animationFile.c_str(); }
    const char* GetEffectFile() override { return m_effectFile.c_str(); }
    ISkinnedModel* GetModel() override;
    // The direction is stored as given, without being normalised, and w is fixed at 1.
    void SetLightDirection(float x, float y, float z) override { m_lightDirection = D3DXVECTOR4(x, y, z, 1); }
    void SetLightAmbient(float r, float g, float b, float a) override { m_lightAmbient = D3DXVECTOR4(r, g, b, a); }
    void SetLightDiffuse(float r, float g, float b, float a) override { m_lightDiffuse = D3DXVECTOR4(r, g, b, a); }
    const D3DXVECTOR4& GetLightAmbient() const { return m_lightAmbient; }
    const D3DXVECTOR4& GetLightDiffuse() const { return m_lightDiffuse; }
    HRESULT ScaleFrame(const char* frameName, const D3DXVECTOR3* scale) override;
    HRESULT ScaleFrameAndUpdate(const char* frameName, float sx, float sy, float sz) override;
    HRESULT SetAnimationSpeed(float speed) override;
    HRESULT PlayAnimation(const char* name, float blendTime) override;
    HRESULT PlayAnimationIndex(int32_t index, float blendTime) override;
    HRESULT PlaySecondaryAnimation(const char* name, float blendTime) override;
    HRESULT PlaySecondaryAnimationIndex(int32_t index, float blendTime) override;
    HRESULT StopAnimation(float blendTime) override;
    HRESULT StopSecondaryAnimation(float blendTime) override;
    CFrameHierarchyWrapper* GetFrameHierarchy() override;
    int IsSkinned() override;
    int HasDiffuseMap() override;
    int HasSpecularMap() override;
    int HasNormalMap() override;
    HRESULT AttachNode(IGFXTransformFrame* frame, ISceneNode* node, float ox, float oy, float oz, float yaw,
                       float pitch, float roll) override;
    HRESULT AttachNode(const char* frame, ISceneNode* node, float ox, float oy, float oz, float yaw, float pitch,
                       float roll) override;
    HRESULT AttachNodeDefault(IGFXTransformFrame* frame, ISceneNode* node) override;
    HRESULT AttachNodeDefault(const char* frame, ISceneNode* node) override;
    ISceneNode* GetAttachedNode(IGFXTransformFrame* frame) override;
    ISceneNode* GetAttachedNode(const char* frame) override;
    void GetAttachmentOffset(IGFXTransformFrame* frame, float* x, float* y, float* z) override;
    void GetAttachmentOffset(const char* frame, float* x, float* y, float* z) override;
    void GetAttachmentRotation(IGFXTransformFrame* frame, float* yaw, float* pitch, float* roll) override;
    void GetAttachmentRotation(const char* frame, float* yaw, float* pitch, float* roll) override;
    HRESULT DetachNode(IGFXTransformFrame* frame) override;
    HRESULT DetachNode(const char* frame) override;
    HRESULT DetachAllNodes() override;
    void SetAttachmentSet(IBoneNodeAttachmentSet* set) override;
    IBoneNodeAttachmentSet* GetAttachmentSet() override;
    // The switch and the technique change under one hold of the lock, so a thread that holds it
    // cannot see the new switch beside the old technique. The specular and normal switches follow
    // the same rule.
    void SetUseDiffuseMap(int on) override
    {
        RecursiveLockGuard guard(&m_lock);
        m_useDiffuse = on;
        SelectTechnique();
    }
    int GetUseDiffuseMap() override { return m_useDiffuse; }
    void SetUseSpecularMap(int on) override
    {
        RecursiveLockGuard guard(&m_lock);
        m_useSpecular = on;
        SelectTechnique();
    }
    int GetUseSpecularMap() override { return m_useSpecular; }
    void SetUseNormalMap(int on) override
    {
        RecursiveLockGuard guard(&m_lock);
        m_useNormal = on;
        SelectTechnique();
    }
    int GetUseNormalMap() override { return m_useNormal; }
    float GetAnimationTime() override;
    void DescribeTracks(std::string* out) override;
    uint32_t GetTrackCount() override;
    uint32_t CountEnabledTracks() override;
    void DescribeAnimationSets(std::string* out) override;
    uint32_t GetAnimationSetCount() override;

    // The technique chosen last (null when none), its name, and the node's own clock; read them
    // while the render thread is not drawing the node.
    IGFXEffectTechnique* GetCurrentTechnique() { return m_technique; }
    const char* GetCurrentTechniqueName() const { return m_techniqueName; }
    // This is the clock that fades are keyed against; GetAnimationTime reads the controller's
    // clock instead.
    float GetNodeAnimationTime() const { return m_animationTime; }
    IGFXAnimationController* GetAnimationController();   // one reference

protected:
    void SelectTechnique();
    // Lends the node's own handle without adding a reference, so the caller must not release it.
    // The index is not checked: kParameterCount itself is out of range.
    IGFXEffectParameter* Param(Parameter p) const { return m_parameters[p]; }
    void BindTextures(IGFXMeshContainer* container, uint32_t attributeId);
    // The material attribute id of the container's range m; false when it has no such range.
    static bool MaterialOfRange(IGFXMeshContainer* container, uint32_t m, uint32_t* attributeId);
    IGFXTransformFrame* FindHierarchyFrame(const char* name);   // one reference
    // Takes no lock and does not test m_controller, so the caller must hold m_lock and have
    // checked that a controller exists.
    HRESULT CrossFade(bool secondary, IGFXAnimationSet* set, float blendTime);
    // Fades out the two tracks from first on: 0 for the primary layer, 2 for the secondary.
    HRESULT FadeOut(uint32_t first, float blendTime);
    void ReleaseEffectHandles();

    // The game's thread asks for animations, switches, frames and attachments while the render
    // thread sets the node up and draws it: both go through this lock.
    RecursiveLock m_lock;
    std::string m_modelName;
    std::string m_animationFile;
    std::string m_effectFile;
    float m_pendingTime = 0;
    CEffectWrapper* m_effect = nullptr;                   // one reference
    IBoneNodeAttachmentSet* m_attachments = nullptr;      // one reference
    CFrameHierarchyWrapper* m_hierarchy = nullptr;        // one reference
    ISkinnedModel* m_model = nullptr;                     // one reference
    // Time base of the events that CrossFade and FadeOut key; InitAnimController gives it a random
    // start.
    float m_animationTime = 0;
    // Either 0 or 1. It starts at 0, so the first primary play goes to track 1.
    int32_t m_primaryTrack = 0;
    // Index last asked for through PlayAnimationIndex, which refuses the same index again; -1 when
    // there is none or the last play was by name.
    int32_t m_primarySet = -1;
    // Either 2 or 3, so that the secondary layer does not touch the primary's tracks.
    int32_t m_secondaryTrack = 2;
    int32_t m_secondarySet = -1;
    int m_useDiffuse = 0;
    int m_useSpecular = 0;
    int m_useNormal = 0;
    // Stays 0 until InitAnimController has run, which makes the secondary plays return E_FAIL
    // before then.
    uint32_t m_trackCount = 0;
    // The controller's room for sets, which index plays are checked against, not the number
    // registered, which GetAnimationSetCount returns.
    uint32_t m_setCount = 0;
    IGFXEffectParameter* m_parameters[kParameterCount] = {};   // one reference each
    IGFXEffectTechnique* m_techniques[kTechniqueCount] = {};   // one reference each
    // Holds no reference of its own, so it is valid only while its entry in m_techniques is.
    IGFXEffectTechnique* m_technique = nullptr;                // one of m_techniques
    // While Render draws one material of a slot, the ranges of other materials wait for theirs.
    static constexpr uint32_t kAnyAttribute = UINT32_MAX;
    // The kAnyAttribute value means no material is singled out, so UINT32_MAX cannot serve as a
    // real attribute id.
    uint32_t m_drawnAttribute = kAnyAttribute;
    const char* m_techniqueName = nullptr;
    D3DXVECTOR4 m_lightDirection{0, -1, 0, 1};
    D3DXVECTOR4 m_lightDiffuse{0.5f, 0.5f, 0.5f, 1.0f};
    D3DXVECTOR4 m_lightAmbient{0.25f, 0.25f, 0.25f, 1.0f};
    // Null until InitAnimController succeeds in cloning one, so each use has to test it first.
    IGFXAnimationController* m_controller = nullptr;      // one reference
    // Name asked for before there was a controller; InitAnimController plays it and then clears
    // it.
    std::string m_pendingAnimation;
    std::string m_pendingSecondaryAnimation;
};
