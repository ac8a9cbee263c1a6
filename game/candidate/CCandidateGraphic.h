// The three-dimensional candidate: a scene node that hangs up to fifteen part models from the
// bones of the models below them (or from anchors on the figure's bounds), draws each through a
// shared candidate batch and its outline batch, turns the head and bobs it on a spring.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/foundation/CHierarchical.h"
#include "engine/scene/CSceneNode.h"
#include "game/candidate/ICandidateGraphic.h"
#include "game/candidate/CandidateGraphicServices.h"
#include "platform/d3d9/D3DXMath.h"

class CCandidateBatch;
class CModelBatch;
class CRenderStateManager;
class IGFXTransformFrame;

// A node of the part tree: a part index (17: none) and its child nodes, deleted with it.
class CCandidateRenderHierarchy : public CHierarchical<CCandidateRenderHierarchy*> {
public:
    explicit CCandidateRenderHierarchy(int32_t part) : m_part(part) {}
    ~CCandidateRenderHierarchy() override;
    int32_t GetPart() const { return m_part; }

private:
    int32_t m_part;
};

// The point of the box one of the 27 anchor codes names ("BF" the front bottom centre: the
// centre x, y = 0, the minimum z); false for any other text (codes are exact: "bf" is none).
bool CandidateAnchorPoint(const std::string& code, const CBoundBox& box, D3DXVECTOR3* out);

// The program-wide switches every figure reads (the shell's display and game options).
void SetCandidateOutlines(int32_t on);
bool IsCandidateOutlinesOn();
void SetCandidateBobbling(int32_t on);
bool IsCandidateBobblingOn();

class CCandidateGraphic : public CSceneNode, public ICandidateGraphic, public ICandidateGraphicSetup {
public:
    static constexpr int32_t kPartCount = 15;
    static constexpr int32_t kMaterialCount = 8;
    static constexpr int32_t kNoPart = 17;
    enum Part : int32_t {
        kBody, kHead, kNose, kEarLeft, kEarRight, kEyeLeft, kEyeRight, kMouth, kGlasses, kHairStyle, kEyeBrowLeft,
        kEyeBrowRight, kFacialHair, kHat, kProp
    };
    static constexpr const char* kEffect = "gfx/fx/Candidate.fx";
    static constexpr const char* kInGameEffect = "gfx/fx/Candidate_InGame.fx";
    static constexpr const char* kOutlineEffect = "gfx/fx/CandidateOutline.fx";

    CCandidateGraphic();

    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CSceneNode::AddRef(); }
    LONG Release() override { return CSceneNode::Release(); }
    LONG GetRefCount() override { return CSceneNode::GetRefCount(); }

    // ---- scene node
    HRESULT Initialize(CScene* scene) override;
    HRESULT Update(float seconds) override;
    HRESULT PushTransform(CScene* scene) override;
    HRESULT PopTransform(CScene* scene) override { return PopTransformFromStack(scene); }
    HRESULT Render(CScene* scene) override;
    // New batches use the in-game effect from now on.
    void SetInGame(int32_t on);

    // ---- ICandidateGraphic
    void SetPartModel(int32_t part, const char* fileName) override;
    void SetPartAttachmentPoint(int32_t part, const char* name) override;
    void SetMaterialTexture(int32_t slot, CTextureWrapper* texture) override;
    void SetMaterialColor(int32_t slot, float r, float g, float b, float a) override;
    void SetPartSize(int32_t part, float value) override;
    void SetPartGirth(int32_t part, float value) override;
    void SetPartHeight(int32_t part, float value) override;
    void SetPartLeftRight(int32_t part, float value) override;
    void SetPartUpDown(int32_t part, float value) override;
    void SetPartInOut(int32_t part, float value) override;
    void SetPartFlipped(int32_t part, int32_t flipped) override;
    void SetPartRotation(int32_t part, const D3DXMATRIX* rotation) override;
    int32_t GetPartRotation(int32_t part, D3DXMATRIX* out) override;
    void SetEyeLeftTexture(CTextureWrapper* texture) override { SetFaceTexture(0, texture); }
    void SetEyeRightTexture(CTextureWrapper* texture) override { SetFaceTexture(1, texture); }
    void SetMouthTexture(CTextureWrapper* texture) override { SetFaceTexture(2, texture); }
    void SetEyeLeftTexOffset(float x, float y) override { SetFaceVector(m_faceOffsets[0], x, y); }
    void SetEyeRightTexOffset(float x, float y) override { SetFaceVector(m_faceOffsets[1], x, y); }
    void SetMouthTexOffset(float x, float y) override { SetFaceVector(m_faceOffsets[2], x, y); }
    void SetEyeLeftTexScale(float x, float y) override { SetFaceVector(m_faceScales[0], x, y); }
    void SetEyeRightTexScale(float x, float y) override { SetFaceVector(m_faceScales[1], x, y); }
    void SetMouthTexScale(float x, float y) override { SetFaceVector(m_faceScales[2], x, y); }
    void SetBearded(int32_t bearded) override;
    void SetLightPos0(float x, float y, float z) override;
    void SetLightPos1(float x, float y, float z) override;
    void SetLightDiffuse0(float r, float g, float b) override;
    void SetLightDiffuse1(float r, float g, float b) override;
    void SetAmbientColor(float r, float g, float b, float a) override;
    void SetDiffuseColor(float r, float g, float b, float a) override;
    void AddBobPush(float x, float z) override;
    void AddBobPushIfBobbing(float x, float z) override;
    void SetBobDamping(const D3DXVECTOR3& value) override;
    void SetBobStiffness(const D3DXVECTOR3& value) override;
    void SetBobRange(const D3DXVECTOR3& value) override;
    bool IsReady() override;
    int32_t PickPart(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) override;
    void SetOutlineWidthRange(float fullZoom, float noZoom) override;
    void GetBobPosition(D3DXVECTOR3* out) override;
    void GetBobVelocity(D3DXVECTOR3* out) override;
    void GetBobAcceleration(D3DXVECTOR3* out) override;
    void SetBobPosition(const D3DXVECTOR3& value) override;
    void SetBobVelocity(const D3DXVECTOR3& value) override;
    void SetBobAcceleration(const D3DXVECTOR3& value) override;
    void SetLookAtCamera(int32_t on) override;
    void LookAt(const D3DXVECTOR3* target, int32_t frame) override;
    void GetFacePosition(D3DXVECTOR3* out) override;
    void SetSourceName(const char* name) override;
    const char* GetSourceName() override { return m_sourceName.c_str(); }
    void SetLimitHeadTurn(int32_t on) override;
    void SetHeadTurnSpeed(float radiansPerSecond) override;
    void SetShowBody(int32_t on) override;
    void SetShowHead(int32_t on) override;

    // ---- ICandidateGraphicSetup (the appearance builder's calls)
    void SetMode(uint32_t mode) override { SetInGame(mode != 0 ? 1 : 0); }
    void SetConfigPath(const char* path) override { SetSourceName(path); }
    void SetSlotTexture(int32_t slot, CTextureWrapper* texture) override { SetMaterialTexture(slot, texture); }
    void SetSlotColor(int32_t slot, float r, float g, float b, float a) override { SetMaterialColor(slot, r, g, b, a); }
    void SetPart(int32_t part, const char* attachmentPoint, const char* fileName, float size, float girth, float height,
                 float leftRight, float upDown, float inOut, int32_t flipped, const D3DXMATRIX& rotation) override;
    void SetAmbient(float r, float g, float b, float a) override { SetAmbientColor(r, g, b, a); }
    void SetLightPosition(int32_t light, float x, float y, float z) override;
    void SetLightColor(int32_t light, float r, float g, float b, float a) override;
    void SetFaceTexture(int32_t face, CTextureWrapper* texture, float scaleX, float scaleY, float offsetX,
                        float offsetY) override;
    void SetGenderValue(int32_t value) override { SetBearded(value); }

    // ---- the figure's geometry (the caller holds no lock; each takes the graphic's)
    // Offsets, rotation, head turn and (with scale) the part's scaling in front of m's rotation,
    // then m's translation.
    D3DXMATRIX GetPartLocalTransform(int32_t part, const D3DXMATRIX& m, bool scale, bool head);
    // The head's tilt from the bob position (identity with bobbing off).
    D3DXMATRIX GetHeadTiltMatrix();
    bool BuildPartTree();
    bool ComputeBounds();
    bool LayOutAnchors();
    void ComputeParentScaleInverses();
    // The world matrix each drawn part gets under the given base (the figure's world), by part;
    // parts not drawn keep a zero matrix. Answers the drawn flags in 'drawn'.
    void GetPartWorlds(const D3DXMATRIX& base, D3DXMATRIX worlds[kPartCount], bool drawn[kPartCount]);

    // The part's model bounds where it is drawn under the base; false when it is not drawn.
    bool GetPartBounds(int32_t part, const D3DXMATRIX& base, CBoundBox* out);

    // Inspection for the figure's owners and tests.
    const D3DXMATRIX& GetAttachment(int32_t part) const { return m_parts[part].attachment; }
    const D3DXMATRIX& GetParentScaleInverse(int32_t part) const { return m_parts[part].parentScaleInverse; }
    // The part whose node the part hangs from (-1: the root or no node).
    int32_t GetTreeParent(int32_t part);
    bool HasTreeNode(int32_t part);
    CModelBatch* GetBatch(int32_t part);           // an added reference, or null
    CModelBatch* GetOutlineBatch(int32_t part);    // an added reference, or null
    bool HasPendingBatch(int32_t part);
    bool IsPartDirty(int32_t part);
    bool IsInGame() const { return m_inGame; }
    std::string GetPartModel(int32_t part);
    std::string GetPartAttachmentPoint(int32_t part);
    // Size, girth, height, left-right, up-down, in-out as the figure uses them.
    void GetPartPlacement(int32_t part, float out[6]);
    D3DXVECTOR4 GetMaterialColor(int32_t slot);
    CTextureWrapper* GetMaterialTexture(int32_t slot);   // no reference added
    CTextureWrapper* GetFaceTexture(int32_t face);       // no reference added
    D3DXVECTOR2 GetFaceScale(int32_t face);
    D3DXVECTOR2 GetFaceOffset(int32_t face);
    int32_t IsBearded();
    D3DXVECTOR3 GetLightPos(int32_t light);
    D3DXVECTOR3 GetLightDiffuse(int32_t light);
    D3DXVECTOR4 GetAmbientColor();
    float GetCurrentYaw() const { return m_yaw; }
    float GetCurrentPitch() const { return m_pitch; }
    float GetTargetYaw() const { return m_targetYaw; }
    float GetTargetPitch() const { return m_targetPitch; }
    bool IsYawTurning() const { return m_yawTurning; }
    bool IsPitchTurning() const { return m_pitchTurning; }
    bool IsBobMoving() const { return m_bobMoving; }
    D3DXVECTOR3 GetBobRange() const { return m_bobRange; }
    bool IsLookingAtCamera() const { return m_lookAtCamera; }
    // The outline width the last draw used.
    float GetLastOutlineWidth() const { return m_lastOutlineWidth; }

protected:
    ~CCandidateGraphic() override;

private:
    struct PartState {
        float size = 1, girth = 1, height = 1;
        float upDown = 0, leftRight = 0, inOut = 0;
        int32_t flipped = 0;
        std::string modelFile;
        std::string attachmentPoint;
        D3DXMATRIX rotation;
        D3DXMATRIX attachment;
        D3DXMATRIX parentScaleInverse;
        CModelBatch* batch = nullptr;            // one reference each
        CModelBatch* outline = nullptr;
        CModelBatch* pending = nullptr;
        CModelBatch* pendingOutline = nullptr;
        bool dirty = true;
        PartState();
    };
    using Lock = std::lock_guard<std::recursive_mutex>;

    static bool IsTexturePart(int32_t part) { return part >= kEyeLeft && part <= kMouth; }
    static bool ValidPart(int32_t part) { return part >= 0 && part < kPartCount; }
    void Rebuild();
    void AllDirty();
    void SetFaceTexture(int32_t face, CTextureWrapper* texture);
    void SetFaceVector(D3DXVECTOR2& slot, float x, float y);
    void SetPlacement(int32_t part, float PartState::*field, float value, bool scale);
    bool AnyPendingWithModel() const;
    // The part's model hierarchy when its batch and hierarchy are loaded (one reference), or null.
    IGFXTransformFrame* LoadedRoot(int32_t part) const;
    bool PartModelLoaded(int32_t part) const;
    D3DXMATRIX LocalTransform(int32_t part, const D3DXMATRIX& m, bool scale, bool head) const;
    D3DXMATRIX PartScaling(int32_t part) const;
    D3DXMATRIX HeadTilt() const;
    void HeadTransform(int32_t part, D3DXMATRIX& local) const;
    bool Drawn(int32_t part) const;
    void WalkWorlds(const CCandidateRenderHierarchy* node, const D3DXMATRIX& base, D3DXMATRIX* worlds, bool* drawn) const;
    void ScaleInverses(CCandidateRenderHierarchy* node, const D3DXMATRIX& inverse);
    // False while a part's box is still being worked out on the render thread.
    bool BoundsWalk(const CCandidateRenderHierarchy* node, const D3DXMATRIX& m, CBoundBox& total, CBoundBox& unanchored,
                    CBoundBox& stance) const;
    void DrawPartTree(const CCandidateRenderHierarchy* node, const D3DXMATRIX& base, float w, const D3DXMATRIX& viewRotation);
    void LookAtLocked(const D3DXVECTOR3* target, int32_t frame);
    void AddBobPushLocked(float x, float z);
    void RequestBatches(std::vector<CModelBatch*>& released);
    const CCandidateRenderHierarchy* FindNode(const CCandidateRenderHierarchy* node, int32_t part,
                                              const CCandidateRenderHierarchy** parent) const;

    mutable std::recursive_mutex m_lock;
    CScene* m_scene = nullptr;   // not held
    PartState m_parts[kPartCount];
    D3DXVECTOR4 m_materialColors[kMaterialCount];
    CTextureWrapper* m_materialTextures[kMaterialCount] = {};   // one reference each
    CTextureWrapper* m_faceTextures[3] = {};                    // eye left, eye right, mouth
    D3DXVECTOR2 m_faceScales[3] = {{1, 1}, {1, 1}, {1, 1}};
    D3DXVECTOR2 m_faceOffsets[3] = {{0, 0}, {0, 0}, {0, 0}};
    int32_t m_bearded = 0;
    D3DXVECTOR3 m_lightPos0{0, -1, 0};
    D3DXVECTOR3 m_lightPos1{1, -1, 1};
    D3DXVECTOR3 m_lightDiffuse0{1, 1, 1};
    D3DXVECTOR3 m_lightDiffuse1{1, 1, 1};
    D3DXVECTOR4 m_ambient{0.45f, 0.45f, 0.45f, 1};
    D3DXVECTOR4 m_diffuse{1, 1, 1, 1};
    D3DXVECTOR3 m_bobRange{0, 0, 0};
    D3DXVECTOR3 m_bobStiffness{1, 1, 1};
    D3DXVECTOR3 m_bobDamping{0.5f, 0.5f, 0.5f};
    D3DXVECTOR3 m_bobPosition{0, 0, 0};
    D3DXVECTOR3 m_bobVelocity{0, 0, 0};
    D3DXVECTOR3 m_bobAcceleration{0, 0, 0};
    bool m_bobMoving = false;
    D3DXMATRIX m_headTurn;
    float m_targetYaw = 0, m_targetPitch = 0, m_yaw = 0, m_pitch = 0;
    bool m_yawTurning = false, m_pitchTurning = false;
    bool m_limitHeadTurn = true;
    float m_headTurnSpeed = 1.0995574f;
    bool m_lookAtCamera = false;
    float m_outlineFullZoom = 0.2f, m_outlineNoZoom = 0.3f;
    float m_lastOutlineWidth = 0;
    std::unique_ptr<CCandidateRenderHierarchy> m_root;
    bool m_treeBuilt = false, m_needsBounds = true, m_needsLayout = true;
    CBoundBox m_figureBounds;
    std::string m_sourceName;
    bool m_showBody = true, m_showHead = true;
    bool m_inGame = false;
};

// The creator's side of the candidate pictures: makes the figures and registers the candidate
// batch factory and itself with the scene layer.
void RegisterCandidateGraphicServices();
void UnregisterCandidateGraphicServices();
