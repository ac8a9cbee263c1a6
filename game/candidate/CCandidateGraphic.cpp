// The candidate figure: placement values, the part tree hung from bones and anchors, bounds,
// the head turn and bob spring, batch requests and swaps, drawing with outlines, and picking.
#include "game/candidate/CCandidateGraphic.h"
#include "game/candidate/CCandidateGenerateThumbnailTask.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/IGFXMesh.h"
#include "engine/render/IGFXMeshContainer.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/render/IRenderer.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CFrameHierarchyWrapper.h"
#include "engine/scene/CModelBatch.h"
#include "engine/scene/CScene.h"
#include "engine/scene/ISkinnedModel.h"
#include "engine/scene/ModelBatchFactory.h"
#include "game/candidate/CCandidateBatch.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
// Bounds for values that may come from players' files. The lower scale limit keeps PartScaling
// invertible: size times girth is never below 0.01 * 0.01 = 0.0001, so ScaleInverses has no zero
// to divide by.
constexpr float kMinScale = 0.01f;
constexpr float kMaxScale = 100.0f;
constexpr float kMaxOffset = 10000.0f;

// Shared by all figures and read without any figure's own lock, hence atomic. Switching outlines
// only affects whether outline instances are added at draw time; the outline batches are requested
// and awaited either way.
std::atomic<bool> g_outlines{true};
std::atomic<bool> g_bobbing{true};

// Releases one reference and clears the caller's pointer, so a second Drop of the same variable
// does nothing. Null is accepted, which lets callers drop optional references without a test.
template <class T>
void Drop(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// A single NaN or infinity in a matrix would spread to every child part multiplied by it, so
// matrices from bones, inverses and callers pass through here before they are stored or drawn.
bool Finite(const D3DXMATRIX& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.m[r][c])) return false;
    return true;
}

// Scale factors from players' files: a zero would make the parent-scale inverse singular.
float SafeScale(float v)
{
    // A value that is not a number becomes 1, no scaling, rather than a limit. Otherwise the value
    // is clamped: 0 gives 0.01, 250 gives 100, and a negative one also gives 0.01, so mirroring is
    // possible only through the flipped flag.
    if (!std::isfinite(v)) return 1.0f;
    return std::clamp(v, kMinScale, kMaxScale);
}

float SafeOffset(float v)
{
    if (!std::isfinite(v)) return 0.0f;
    return std::clamp(v, -kMaxOffset, kMaxOffset);
}

// Brings an angle into the range from 0 up to 2 pi. fmod keeps the sign of its argument, so a
// negative remainder needs one more turn added: -0.5 becomes about 5.783. LookAtLocked compares
// its limits against this range.
float Wrap(float angle)
{
    angle = std::fmod(angle, kTwoPi);
    if (angle < 0) angle += kTwoPi;
    return angle;
}

D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

// Paired parts share one attachment point name, and the side is added here to find the bone. For
// example "Ear" on kEarLeft is searched as "Ear_Left", while other parts use the name unchanged.
std::string BoneName(int32_t part, const std::string& point)
{
    if (part == CCandidateGraphic::kEarLeft || part == CCandidateGraphic::kEyeLeft || part == CCandidateGraphic::kEyeBrowLeft)
        return point + "_Left";
    if (part == CCandidateGraphic::kEarRight || part == CCandidateGraphic::kEyeRight ||
        part == CCandidateGraphic::kEyeBrowRight)
        return point + "_Right";
    return point;
}

} // namespace

// Turns a two or three letter code into a point on the box: the first letter picks the height, the
// rest the place around it. With a box from (-2,0,-1) to (2,6,1), "TFR" gives (-2,6,-1) and "MC"
// gives (0,3,0). A false return also serves callers as the test that a name is a bone and not an
// anchor; out is then untouched.
bool CandidateAnchorPoint(const std::string& code, const CBoundBox& box, D3DXVECTOR3* out)
{
    if (code.size() < 2 || code.size() > 3) return false;
    // An empty box has no usable corners, so it counts as a point at the origin. The code is still
    // recognised, which BoundsWalk needs when it asks before any part has been added.
    const D3DXVECTOR3 lo = box.IsEmpty() ? D3DXVECTOR3(0, 0, 0) : box.GetMin();
    const D3DXVECTOR3 hi = box.IsEmpty() ? D3DXVECTOR3(0, 0, 0) : box.GetMax();
    const D3DXVECTOR3 mid = (lo + hi) * 0.5f;
    float y = 0;
    switch (code[0]) {
    // The base height is zero, not the box's minimum, so a figure whose bounds dip below its
    // origin does not pull these anchors down with it.
    case 'B': y = 0; break;
    case 'M': y = mid.y; break;
    case 'T': y = hi.y; break;
    default: return false;
    }
    const std::string rest = code.substr(1);
    struct Place {
        const char* text;
        int x;   // -1 min, 0 centre, 1 max, 2 zero
        int z;   // -1 min, 1 max, 2 zero
    };
    static const Place kPlaces[] = {{"F", 0, -1}, {"FR", -1, -1}, {"FL", 1, -1}, {"R", -1, 2}, {"L", 1, 2},
                                    {"BR", -1, 1}, {"B", 0, 1},  {"BL", 1, 1},   {"C", 2, 2}};
    for (const Place& p : kPlaces) {
        // The whole remainder must match, so "F" does not accept "FR" and the order of the table
        // does not matter.
        if (rest != p.text) continue;
        out->x = p.x == -1 ? lo.x : p.x == 1 ? hi.x : p.x == 0 ? mid.x : 0.0f;
        out->y = y;
        out->z = p.z == -1 ? lo.z : p.z == 1 ? hi.z : 0.0f;
        return true;
    }
    return false;
}

void SetCandidateOutlines(int32_t on)
{
    g_outlines.store(on != 0);
    DebugMessage(on ? "Candidate Outlines: ON" : "Candidate Outlines: OFF");
}
bool IsCandidateOutlinesOn() { return g_outlines.load(); }

void SetCandidateBobbling(int32_t on)
{
    g_bobbing.store(on != 0);
    DebugMessage(on ? "Candidate Animated Bobbling: ON" : "Candidate Animated Bobbling: OFF");
}
bool IsCandidateBobblingOn() { return g_bobbing.load(); }

CCandidateRenderHierarchy::~CCandidateRenderHierarchy()
{
    // Each node owns its children, so deleting the root frees the whole tree. A node must
    // therefore have exactly one parent, and linked nodes must not be deleted one by one.
    for (unsigned i = 0; i < GetNumChildren(); ++i) delete GetChild(i);
}

CCandidateGraphic::PartState::PartState()
{
    D3DXMatrixIdentity(&rotation);
    D3DXMatrixIdentity(&attachment);
    D3DXMatrixIdentity(&parentScaleInverse);
}

CCandidateGraphic::CCandidateGraphic()
{
    for (D3DXVECTOR4& c : m_materialColors) c = D3DXVECTOR4(1, 1, 1, 1);
    D3DXMatrixIdentity(&m_headTurn);
    SetName("CandidateGraphic");
}

CCandidateGraphic::~CCandidateGraphic()
{
    // The figure holds one reference to each current and pending batch and to each texture it was
    // given. The part tree goes with m_root.
    for (PartState& p : m_parts) {
        Drop(p.batch);
        Drop(p.outline);
        Drop(p.pending);
        Drop(p.pendingOutline);
    }
    for (CTextureWrapper*& t : m_materialTextures) Drop(t);
    for (CTextureWrapper*& t : m_faceTextures) Drop(t);
}

bool CCandidateGraphic::QueryInterface(REFIID id, void** out)
{
    if (!out) return false;
    if (id == IID_ICandidateGraphic) {
        *out = static_cast<ICandidateGraphic*>(this);
    } else if (id == IID_ICandidateGraphicSetup) {
        *out = static_cast<ICandidateGraphicSetup*>(this);
    } else {
        // The base class answers for its own interfaces and this path returns its result directly,
        // so the AddRef below applies only to the two interfaces handled here.
        return CSceneNode::QueryInterface(id, out);
    }
    AddRef();
    return true;
}

// ---- settings ---------------------------------------------------------------------------------

void CCandidateGraphic::Rebuild()
{
    // Only raises flags: Update later rebuilds the tree, then the bounds, then the anchor layout,
    // in that order. IsReady is false until all three are done. Callers hold the lock.
    m_treeBuilt = false;
    m_needsBounds = true;
    m_needsLayout = true;
}

void CCandidateGraphic::AllDirty()
{
    // The look (textures, colours, lights, face placement) is baked into the batches, so a change
    // of it means asking for new ones for every part. Drawn rejects a dirty part, so it is not
    // drawn until the next Update clears the flag. Callers hold the lock.
    for (PartState& p : m_parts) p.dirty = true;
}

void CCandidateGraphic::SetInGame(int32_t on)
{
    Lock lock(m_lock);
    // Read when a dirty part's batch is requested, to choose the effect file. It marks nothing
    // dirty, so batches already requested keep their effect until something else makes their part
    // dirty.
    m_inGame = on != 0;
}

void CCandidateGraphic::SetPartModel(int32_t part, const char* fileName)
{
    if (!ValidPart(part)) return;
    Lock lock(m_lock);
    m_parts[part].modelFile = fileName ? fileName : "";
    // A new file needs a new batch as well as a new tree, since the model may have other bones. An
    // empty name makes the next Update release the part's batches.
    m_parts[part].dirty = true;
    Rebuild();
}

void CCandidateGraphic::SetPartAttachmentPoint(int32_t part, const char* name)
{
    if (!ValidPart(part)) return;
    Lock lock(m_lock);
    m_parts[part].attachmentPoint = name ? name : "";
    Rebuild();
}

void CCandidateGraphic::SetMaterialTexture(int32_t slot, CTextureWrapper* texture)
{
    if (slot < 0 || slot >= kMaterialCount) return;
    Lock lock(m_lock);
    // The new reference is taken before the old one is dropped: if the same texture is set again,
    // dropping first could destroy it while it is still needed. Null simply clears the slot.
    if (texture) texture->AddRef();
    Drop(m_materialTextures[slot]);
    m_materialTextures[slot] = texture;
    AllDirty();
}

void CCandidateGraphic::SetMaterialColor(int32_t slot, float r, float g, float b, float a)
{
    if (slot < 0 || slot >= kMaterialCount) return;
    Lock lock(m_lock);
    m_materialColors[slot] = D3DXVECTOR4(r, g, b, a);
    // A plain colour replaces the slot's texture. The reverse does not hold: SetMaterialTexture
    // leaves the stored colour as it was.
    Drop(m_materialTextures[slot]);
    AllDirty();
}

// Shared by the six placement setters; the member pointer names the value to change and 'scale'
// chooses which clamp applies. Placement goes into matrices and not into the batch, so the part is
// not marked dirty and its batch is kept.
void CCandidateGraphic::SetPlacement(int32_t part, float PartState::*field, float value, bool scale)
{
    if (!ValidPart(part)) return;
    Lock lock(m_lock);
    m_parts[part].*field = scale ? SafeScale(value) : SafeOffset(value);
}

void CCandidateGraphic::SetPartSize(int32_t part, float value)
{
    SetPlacement(part, &PartState::size, value, true);
    Lock lock(m_lock);
    if (ValidPart(part) && !IsTexturePart(part)) Rebuild();
}
void CCandidateGraphic::SetPartGirth(int32_t part, float value)
{
    SetPlacement(part, &PartState::girth, value, true);
    Lock lock(m_lock);
    if (ValidPart(part)) Rebuild();
}
void CCandidateGraphic::SetPartHeight(int32_t part, float value)
{
    SetPlacement(part, &PartState::height, value, true);
    Lock lock(m_lock);
    if (ValidPart(part)) Rebuild();
}
void CCandidateGraphic::SetPartLeftRight(int32_t part, float value)
{
    SetPlacement(part, &PartState::leftRight, value, false);
    Lock lock(m_lock);
    if (ValidPart(part)) Rebuild();
}
void CCandidateGraphic::SetPartUpDown(int32_t part, float value)
{
    SetPlacement(part, &PartState::upDown, value, false);
    Lock lock(m_lock);
    if (ValidPart(part)) Rebuild();
}
void CCandidateGraphic::SetPartInOut(int32_t part, float value)
{
    SetPlacement(part, &PartState::inOut, value, false);
    Lock lock(m_lock);
    if (ValidPart(part)) Rebuild();
}

void CCandidateGraphic::SetPartFlipped(int32_t part, int32_t flipped)
{
    if (!ValidPart(part)) return;
    Lock lock(m_lock);
    m_parts[part].flipped = flipped;
    Rebuild();
    // The flips of the eye and mouth slots are part of every batch's look, not of a matrix, so
    // changing one means new batches. For a part with a model, the flip is a negative x scale in
    // PartScaling and the tree work is enough.
    if (IsTexturePart(part)) AllDirty();
}

void CCandidateGraphic::SetPartRotation(int32_t part, const D3DXMATRIX* rotation)
{
    if (!ValidPart(part) || !rotation) return;
    Lock lock(m_lock);
    // The rotation is read afresh each time a part is placed, so no rebuild is asked for. A matrix
    // with a non-finite element is replaced by the identity so that it can't spoil the part and
    // its children.
    m_parts[part].rotation = Finite(*rotation) ? *rotation : Identity();
}

int32_t CCandidateGraphic::GetPartRotation(int32_t part, D3DXMATRIX* out)
{
    if (!ValidPart(part) || !out) return 0;
    Lock lock(m_lock);
    *out = m_parts[part].rotation;
    return 1;
}

void CCandidateGraphic::SetFaceTexture(int32_t face, CTextureWrapper* texture)
{
    Lock lock(m_lock);
    if (texture) texture->AddRef();
    // The index is used unchecked here; the public overload with scales and offsets limits it to 0
    // to 2 before calling. The reference order is the same as in SetMaterialTexture.
    Drop(m_faceTextures[face]);
    m_faceTextures[face] = texture;
    AllDirty();
}

void CCandidateGraphic::SetFaceVector(D3DXVECTOR2& slot, float x, float y)
{
    Lock lock(m_lock);
    slot = D3DXVECTOR2(x, y);
    AllDirty();
}

void CCandidateGraphic::SetBearded(int32_t bearded)
{
    Lock lock(m_lock);
    m_bearded = bearded;
    AllDirty();
}

void CCandidateGraphic::SetLightPos0(float x, float y, float z)
{
    Lock lock(m_lock);
    m_lightPos0 = D3DXVECTOR3(x, y, z);
    AllDirty();
}
void CCandidateGraphic::SetLightPos1(float x, float y, float z)
{
    Lock lock(m_lock);
    m_lightPos1 = D3DXVECTOR3(x, y, z);
    AllDirty();
}
void CCandidateGraphic::SetLightDiffuse0(float r, float g, float b)
{
    Lock lock(m_lock);
    m_lightDiffuse0 = D3DXVECTOR3(r, g, b);
    AllDirty();
}
void CCandidateGraphic::SetLightDiffuse1(float r, float g, float b)
{
    Lock lock(m_lock);
    m_lightDiffuse1 = D3DXVECTOR3(r, g, b);
    AllDirty();
}
void CCandidateGraphic::SetAmbientColor(float r, float g, float b, float a)
{
    Lock lock(m_lock);
    m_ambient = D3DXVECTOR4(r, g, b, a);
    AllDirty();
}
void CCandidateGraphic::SetDiffuseColor(float r, float g, float b, float a)
{
    Lock lock(m_lock);
    m_diffuse = D3DXVECTOR4(r, g, b, a);
    AllDirty();
}

void CCandidateGraphic::AddBobPushLocked(float x, float z)
{
    if (!std::isfinite(x) || !std::isfinite(z)) return;
    // Pushes add to the acceleration, so several between two updates combine. Update uses the sum
    // for one step and then overwrites it with the spring's own force, which makes a push a single
    // kick and not a lasting pull.
    m_bobAcceleration.x += x;
    m_bobAcceleration.z += z;
    m_bobMoving = std::fabs(x) > 0.001f || std::fabs(z) > 0.001f;
}

void CCandidateGraphic::AddBobPush(float x, float z)
{
    Lock lock(m_lock);
    AddBobPushLocked(x, z);
}

void CCandidateGraphic::AddBobPushIfBobbing(float x, float z)
{
    // Unlike AddBobPush, this ignores the push altogether while bobbing is switched off, so
    // nothing builds up to be released when it is switched on again.
    if (!IsCandidateBobblingOn() || !std::isfinite(x) || !std::isfinite(z)) return;
    Lock lock(m_lock);
    m_bobAcceleration.x += x;
    m_bobAcceleration.z += z;
    m_bobMoving = x * x + z * z > 0.001f;
}

namespace {
bool FiniteVector(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

void CCandidateGraphic::SetBobDamping(const D3DXVECTOR3& value)
{
    Lock lock(m_lock);
    // A non-finite vector is ignored as a whole and the previous setting stays. The same holds for
    // the stiffness and the range.
    if (FiniteVector(value)) m_bobDamping = value;
}
void CCandidateGraphic::SetBobStiffness(const D3DXVECTOR3& value)
{
    Lock lock(m_lock);
    if (FiniteVector(value)) m_bobStiffness = value;
}
void CCandidateGraphic::SetBobRange(const D3DXVECTOR3& value)
{
    Lock lock(m_lock);
    if (FiniteVector(value)) m_bobRange = value;
}
void CCandidateGraphic::GetBobPosition(D3DXVECTOR3* out)
{
    Lock lock(m_lock);
    if (out) *out = m_bobPosition;
}
void CCandidateGraphic::GetBobVelocity(D3DXVECTOR3* out)
{
    Lock lock(m_lock);
    if (out) *out = m_bobVelocity;
}
void CCandidateGraphic::GetBobAcceleration(D3DXVECTOR3* out)
{
    Lock lock(m_lock);
    if (out) *out = m_bobAcceleration;
}
void CCandidateGraphic::SetBobPosition(const D3DXVECTOR3& value)
{
    Lock lock(m_lock);
    if (!FiniteVector(value)) return;
    m_bobPosition = value;
    // Update advances the spring only while m_bobMoving is set, so placing the head away from rest
    // must set it. The test is on the squared length: 0.0001 corresponds to a distance of 0.01.
    m_bobMoving = D3DXVec3LengthSq(&value) > 0.0001f;
}
void CCandidateGraphic::SetBobVelocity(const D3DXVECTOR3& value)
{
    Lock lock(m_lock);
    if (!FiniteVector(value)) return;
    m_bobVelocity = value;
    m_bobMoving = D3DXVec3LengthSq(&value) > 0.0001f;
}
void CCandidateGraphic::SetBobAcceleration(const D3DXVECTOR3& value)
{
    Lock lock(m_lock);
    if (!FiniteVector(value)) return;
    m_bobAcceleration = value;
    m_bobMoving = D3DXVec3LengthSq(&value) > 0.0001f;
}

void CCandidateGraphic::SetOutlineWidthRange(float fullZoom, float noZoom)
{
    Lock lock(m_lock);
    m_outlineFullZoom = std::isfinite(fullZoom) ? fullZoom : 0.0f;
    m_outlineNoZoom = std::isfinite(noZoom) ? noZoom : 0.0f;
}

void CCandidateGraphic::SetLookAtCamera(int32_t on)
{
    Lock lock(m_lock);
    m_lookAtCamera = on != 0;
    // Turning the option off gives a null target, which sets both target angles to zero. The head
    // then turns back to the front over the next updates instead of jumping.
    if (!on) LookAtLocked(nullptr, 0);
}

void CCandidateGraphic::SetSourceName(const char* name)
{
    Lock lock(m_lock);
    m_sourceName = name ? name : "";
}
void CCandidateGraphic::SetLimitHeadTurn(int32_t on)
{
    Lock lock(m_lock);
    m_limitHeadTurn = on != 0;
}
void CCandidateGraphic::SetHeadTurnSpeed(float radiansPerSecond)
{
    Lock lock(m_lock);
    if (std::isfinite(radiansPerSecond)) m_headTurnSpeed = radiansPerSecond;
}
void CCandidateGraphic::SetShowBody(int32_t on)
{
    Lock lock(m_lock);
    m_showBody = on != 0;
}
void CCandidateGraphic::SetShowHead(int32_t on)
{
    Lock lock(m_lock);
    m_showHead = on != 0;
}

// ---- the appearance builder's calls -------------------------------------------------------------

void CCandidateGraphic::SetPart(int32_t part, const char* attachmentPoint, const char* fileName, float size, float girth,
                                float height, float leftRight, float upDown, float inOut, int32_t flipped,
                                const D3DXMATRIX& rotation)
{
    if (!ValidPart(part)) return;
    // Held across all the setters so that the render thread never sees a half-changed part. Each
    // setter takes the same lock again, so the lock has to be one that its owner may re-enter.
    Lock lock(m_lock);
    const bool texturePart = IsTexturePart(part);
    // The eye and mouth slots only steer the face pictures: no model of their own.
    if (!texturePart) SetPartModel(part, fileName);
    SetPartAttachmentPoint(part, attachmentPoint);
    SetPartSize(part, size);
    SetPartGirth(part, girth);
    SetPartHeight(part, height);
    SetPartLeftRight(part, leftRight);
    SetPartUpDown(part, upDown);
    SetPartInOut(part, inOut);
    SetPartFlipped(part, flipped);
    SetPartRotation(part, &rotation);
}

void CCandidateGraphic::SetLightPosition(int32_t light, float x, float y, float z)
{
    if (light == 0) SetLightPos0(x, y, z);
    if (light == 1) SetLightPos1(x, y, z);
}

void CCandidateGraphic::SetLightColor(int32_t light, float r, float g, float b, float)
{
    if (light == 0) SetLightDiffuse0(r, g, b);
    if (light == 1) SetLightDiffuse1(r, g, b);
}

void CCandidateGraphic::SetFaceTexture(int32_t face, CTextureWrapper* texture, float scaleX, float scaleY,
                                       float offsetX, float offsetY)
{
    // The index also addresses the scale and offset arrays, so it is checked before anything is
    // stored. The lock keeps the picture and its placement together for RequestBatches.
    if (face < 0 || face > 2) return;
    Lock lock(m_lock);
    SetFaceTexture(face, texture);
    SetFaceVector(m_faceScales[face], scaleX, scaleY);
    SetFaceVector(m_faceOffsets[face], offsetX, offsetY);
}

// ---- geometry -----------------------------------------------------------------------------------

D3DXMATRIX CCandidateGraphic::PartScaling(int32_t part) const
{
    // Size scales all axes, girth only x and z, height only y, and a flip mirrors x. With size 2,
    // girth 0.5, height 1.5 and flipped set, the factors are (-1, 3, 1).
    const PartState& p = m_parts[part];
    const float f = p.flipped ? -1.0f : 1.0f;
    D3DXMATRIX s;
    D3DXMatrixScaling(&s, p.girth * p.size * f, p.height * p.size, p.girth * p.size);
    return s;
}

// With D3DX row vectors the leftmost matrix acts first, so a point is scaled, rotated, given the
// head turn if asked, offset, turned by m and finally moved by m's position. The offsets come
// after the scaling, so a larger part is not pushed further from its attachment point.
D3DXMATRIX CCandidateGraphic::LocalTransform(int32_t part, const D3DXMATRIX& m, bool scale, bool head) const
{
    const PartState& p = m_parts[part];
    D3DXMATRIX r = m;
    // The position is taken out here and added back at the end.
    r._41 = r._42 = r._43 = 0;
    D3DXMATRIX l = Translation(p.leftRight, p.upDown, p.inOut) * r;
    if (head && part == kHead) l = m_headTurn * l;
    l = p.rotation * l;
    if (scale) l = PartScaling(part) * l;
    l._41 += m._41;
    l._42 += m._42;
    l._43 += m._43;
    return l;
}

D3DXMATRIX CCandidateGraphic::GetPartLocalTransform(int32_t part, const D3DXMATRIX& m, bool scale, bool head)
{
    if (!ValidPart(part)) return m;
    Lock lock(m_lock);
    return LocalTransform(part, m, scale, head);
}

// Turns the bob displacement into a lean, at most 45 degrees at the edge of the range. With a
// range of 2 and a position of 1 in x, the roll is -(pi/4) * 0.5, or -22.5 degrees. A range near
// zero gives no lean, which avoids the division.
D3DXMATRIX CCandidateGraphic::HeadTilt() const
{
    if (!IsCandidateBobblingOn()) return Identity();
    const float roll = std::fabs(m_bobRange.x) > 0.0001f ? -(kPi / 4) * (m_bobPosition.x / m_bobRange.x) : 0.0f;
    const float pitch = std::fabs(m_bobRange.z) > 0.0001f ? (kPi / 4) * (m_bobPosition.z / m_bobRange.z) : 0.0f;
    D3DXMATRIX x, z;
    D3DXMatrixRotationX(&x, pitch);
    D3DXMatrixRotationZ(&z, roll);
    return x * z;
}

D3DXMATRIX CCandidateGraphic::GetHeadTiltMatrix()
{
    Lock lock(m_lock);
    return HeadTilt();
}

void CCandidateGraphic::HeadTransform(int32_t part, D3DXMATRIX& local) const
{
    if (part != kHead || !IsCandidateBobblingOn() || !m_bobMoving) return;
    // Multiplied on the left, so the lean and the bob happen in the head model's own space before
    // its scale and rotation. The bob distance therefore grows with the head's size.
    local = HeadTilt() * Translation(m_bobPosition.x, m_bobPosition.y, m_bobPosition.z) * local;
}

// The tree, the bounds and the layout all wait for this to be false. Working them out while a
// model is still on its way would only mean doing them again when it is swapped in.
bool CCandidateGraphic::AnyPendingWithModel() const
{
    for (int32_t i = 0; i < kPartCount; ++i)
        if (!IsTexturePart(i) && !m_parts[i].modelFile.empty() && m_parts[i].pending) return true;
    return false;
}

// Returns the root frame with a reference the caller must release, or null if any link from batch
// to loaded hierarchy is absent. The model and hierarchy references taken on the way are dropped
// here.
IGFXTransformFrame* CCandidateGraphic::LoadedRoot(int32_t part) const
{
    CModelBatch* batch = m_parts[part].batch;
    ISkinnedModel* model = batch ? batch->GetModel() : nullptr;
    CFrameHierarchyWrapper* hierarchy = model ? model->GetFrameHierarchy() : nullptr;
    IGFXTransformFrame* root = hierarchy && hierarchy->IsLoaded() ? hierarchy->GetRootFrame() : nullptr;
    Drop(hierarchy);
    Drop(model);
    return root;
}

bool CCandidateGraphic::PartModelLoaded(int32_t part) const
{
    IGFXTransformFrame* root = LoadedRoot(part);
    const bool loaded = root != nullptr;
    Drop(root);
    return loaded;
}

// Decides each part's parent, then allocates all nodes, then links them. The old tree is replaced
// only after every allocation has worked, so a false return leaves it in place, and Update tries
// again next time.
bool CCandidateGraphic::BuildPartTree()
{
    Lock lock(m_lock);
    if (AnyPendingWithModel()) return false;
    // Without a body to hang from, whatever else loaded hangs from the root; a body still loading is waited for.
    const PartState& body = m_parts[kBody];
    if (body.batch ? !PartModelLoaded(kBody) : body.pending != nullptr) return false;

    int32_t parent[kPartCount];
    bool hasNode[kPartCount] = {};
    hasNode[kBody] = true;
    parent[kBody] = -1;
    for (int32_t p = 1; p < kPartCount; ++p) {
        parent[p] = kBody;
        // A part with no attachment point gets no node. It is then neither measured nor drawn,
        // even if its model is loaded.
        if (m_parts[p].attachmentPoint.empty()) continue;
        hasNode[p] = true;
        const std::string bone = BoneName(p, m_parts[p].attachmentPoint);
        // The first loaded model that has the bone becomes the parent, and the body is tried first
        // because it is part 0. An anchor code such as "TF" normally matches no bone, so that part
        // stays on the body and LayOutAnchors sets its position.
        for (int32_t q = 0; q < kPartCount; ++q) {
            if (q == p) continue;
            IGFXTransformFrame* root = LoadedRoot(q);
            IGFXTransformFrame* frame = root ? root->FindFrame(bone.c_str()) : nullptr;
            Drop(root);
            if (!frame) continue;
            D3DXMATRIX m;
            frame->GetTransform(&m);
            frame->Release();
            // The bone's transform is copied, so the attachment does not follow later changes of
            // the frame until the tree is rebuilt.
            m_parts[p].attachment = Finite(m) ? m : Identity();
            parent[p] = q;
            break;
        }
    }
    // A part whose owner has no node, or a loop of parts hanging from each other, hangs from the body.
    for (int32_t p = 1; p < kPartCount; ++p) {
        if (!hasNode[p]) continue;
        if (!hasNode[parent[p]]) parent[p] = kBody;
        int32_t steps = 0;
        // Counts the steps up to the body. A proper chain visits each part at most once, so more
        // than kPartCount steps proves a loop: if 3 hangs from 5 and 5 from 3, the walk never
        // reaches 0. Part 3 is moved to the body first, and then 5 ends properly through 3.
        for (int32_t up = parent[p]; up > 0 && steps <= kPartCount; up = parent[up]) ++steps;
        if (steps > kPartCount) parent[p] = kBody;
    }
    CCandidateRenderHierarchy* nodes[kPartCount] = {};
    for (int32_t p = 0; p < kPartCount; ++p) {
        if (!hasNode[p]) continue;
        nodes[p] = new (std::nothrow) CCandidateRenderHierarchy(p);
        if (!nodes[p]) {
            EchoDebugMessage("Could not allocate hierarchy class instance");
            for (CCandidateRenderHierarchy*& n : nodes) {
                // Nothing linked yet: each is deleted on its own.
                delete n;
                n = nullptr;
            }
            return false;
        }
    }
    // From here the nodes belong to their parents and only the body's node is kept directly. Each
    // parent was given a node above, so the lookup can't be null.
    for (int32_t p = 1; p < kPartCount; ++p)
        if (nodes[p]) nodes[parent[p]]->AddChild(nodes[p]);
    m_root.reset(nodes[kBody]);
    // The body is the root and nothing above it places or scales it. Its rotation is reset as
    // well, so a rotation set on the body lasts only until the next rebuild.
    m_parts[kBody].attachment = Identity();
    m_parts[kBody].parentScaleInverse = Identity();
    m_parts[kBody].rotation = Identity();
    return true;
}

// Adds the part's transformed box corners to up to three boxes: 'total' takes everything,
// 'unanchored' leaves out parts placed by anchor code, and 'stance' keeps only the unanchored body
// and head. Returns false if any box is still being worked out, in which case the sums are
// incomplete.
bool CCandidateGraphic::BoundsWalk(const CCandidateRenderHierarchy* node, const D3DXMATRIX& m, CBoundBox& total,
                                   CBoundBox& unanchored, CBoundBox& stance) const
{
    bool whole = true;
    const int32_t a = node->GetPart();
    D3DXMATRIX next = m;
    if (a >= 0 && a < kPartCount && !IsTexturePart(a)) {
        next = m_parts[a].parentScaleInverse * m_parts[a].attachment * m;
        CModelBatch* batch = m_parts[a].batch;
        ISkinnedModel* model = batch && PartModelLoaded(a) ? batch->GetModel() : nullptr;
        if (model) {
            CBoundBox box;
            model->GetBoundingBox(&box);
            HRESULT calc = S_OK;
            // Calculation is asked for only when the model has no box yet. A later attempt finds
            // the stored box and skips it.
            if (box.IsEmpty() && SUCCEEDED(calc = model->CalcBoundingBox())) model->GetBoundingBox(&box);
            model->Release();
            // The render thread works the part's box out: the figure's bounds wait for it.
            if (calc == kBoxPending) whole = false;
            if (!box.IsEmpty()) {
                const D3DXMATRIX local = LocalTransform(a, next, true, true);
                D3DXVECTOR3 corners[8];
                box.GetCorners(corners);
                D3DXVECTOR3 unused;
                // Only the return value matters here: it tells an anchor code from a bone name.
                // The point itself is discarded.
                const bool anchored = CandidateAnchorPoint(m_parts[a].attachmentPoint, total, &unused);
                for (const D3DXVECTOR3& c : corners) {
                    D3DXVECTOR3 p;
                    D3DXVec3TransformCoord(&p, &c, &local);
                    if (!FiniteVector(p)) continue;
                    total.AddPoint(p);
                    if (!anchored) unanchored.AddPoint(p);
                    if (!anchored && (a == kBody || a == kHead)) stance.AddPoint(p);
                }
            }
        }
    }
    for (unsigned i = 0; i < node->GetNumChildren(); ++i)
        whole = BoundsWalk(const_cast<CCandidateRenderHierarchy*>(node)->GetChild(i), next, total, unanchored, stance) && whole;
    return whole;
}

bool CCandidateGraphic::ComputeBounds()
{
    Lock lock(m_lock);
    if (AnyPendingWithModel()) return false;
    CBoundBox total, unanchored, stance;
    // On a false result the members keep their previous values, as the new boxes are copied only
    // after a complete walk.
    if (m_root && !BoundsWalk(m_root.get(), Identity(), total, unanchored, stance)) return false;
    // Anchors are laid out on the figure without the anchored parts: with them, each layout would
    // move a prop further out of the bounds its last place widened. Of the figure, its body and
    // head only: a hat's brim or a nose reaching past the chest would stand a podium or a
    // briefcase apart from the figure, plain to see from the side.
    m_figureBounds = stance.IsEmpty() ? unanchored : stance;
    SetLocalBounds(&total);
    return true;
}

bool CCandidateGraphic::LayOutAnchors()
{
    Lock lock(m_lock);
    if (AnyPendingWithModel()) return false;
    for (int32_t p = 0; p < kPartCount; ++p) {
        if (IsTexturePart(p)) continue;
        D3DXVECTOR3 point;
        // Parts attached to a bone are recognised by their name not being a code and keep the
        // transform BuildPartTree took from the frame. For the others only the translation is
        // replaced.
        if (!CandidateAnchorPoint(m_parts[p].attachmentPoint, m_figureBounds, &point)) continue;
        m_parts[p].attachment._41 = point.x;
        m_parts[p].attachment._42 = point.y;
        m_parts[p].attachment._43 = point.z;
    }
    return true;
}

// Gives each part the inverse of its parent's scaling, so a child keeps its own size and
// handedness. With a head of size 2 the nose gets 0.5, and 0.5 * 2 leaves it at its own scale. The
// nose's attachment is multiplied in after the inverse, so its position does follow the larger
// head.
void CCandidateGraphic::ScaleInverses(CCandidateRenderHierarchy* node, const D3DXMATRIX& inverse)
{
    const int32_t a = node->GetPart();
    if (a < 0 || a >= kPartCount) return;
    m_parts[a].parentScaleInverse = inverse;
    D3DXMATRIX scaling = PartScaling(a), childInverse;
    // D3DXMatrixInverse returns null for a singular matrix. The identity then lets the child
    // inherit the parent's scale instead of receiving unusable numbers.
    if (!D3DXMatrixInverse(&childInverse, nullptr, &scaling) || !Finite(childInverse)) childInverse = Identity();
    for (unsigned i = 0; i < node->GetNumChildren(); ++i) ScaleInverses(node->GetChild(i), childInverse);
}

void CCandidateGraphic::ComputeParentScaleInverses()
{
    Lock lock(m_lock);
    if (m_root) ScaleInverses(m_root.get(), Identity());
}

// Searches below 'node' only and never reports the node itself, so callers handle the root
// separately. 'parent' is written only when the part is found.
const CCandidateRenderHierarchy* CCandidateGraphic::FindNode(const CCandidateRenderHierarchy* node, int32_t part,
                                                             const CCandidateRenderHierarchy** parent) const
{
    if (!node) return nullptr;
    auto* n = const_cast<CCandidateRenderHierarchy*>(node);
    for (unsigned i = 0; i < n->GetNumChildren(); ++i) {
        const CCandidateRenderHierarchy* child = n->GetChild(i);
        if (child->GetPart() == part) {
            if (parent) *parent = node;
            return child;
        }
        if (const CCandidateRenderHierarchy* found = FindNode(child, part, parent)) return found;
    }
    return nullptr;
}

int32_t CCandidateGraphic::GetTreeParent(int32_t part)
{
    Lock lock(m_lock);
    const CCandidateRenderHierarchy* parent = nullptr;
    // The body has no parent and a part without a node is not found; both give -1. HasTreeNode
    // tells the two apart.
    return FindNode(m_root.get(), part, &parent) && parent ? parent->GetPart() : -1;
}

bool CCandidateGraphic::HasTreeNode(int32_t part)
{
    Lock lock(m_lock);
    if (!m_root) return false;
    return m_root->GetPart() == part || FindNode(m_root.get(), part, nullptr) != nullptr;
}

// The caller receives a reference and must release it. It is taken under the lock because Update
// may swap the batch out and release it at any later moment.
CModelBatch* CCandidateGraphic::GetBatch(int32_t part)
{
    if (!ValidPart(part)) return nullptr;
    Lock lock(m_lock);
    CModelBatch* b = m_parts[part].batch;
    if (b) b->AddRef();
    return b;
}

CModelBatch* CCandidateGraphic::GetOutlineBatch(int32_t part)
{
    if (!ValidPart(part)) return nullptr;
    Lock lock(m_lock);
    CModelBatch* b = m_parts[part].outline;
    if (b) b->AddRef();
    return b;
}

bool CCandidateGraphic::HasPendingBatch(int32_t part)
{
    Lock lock(m_lock);
    return ValidPart(part) && m_parts[part].pending != nullptr;
}

bool CCandidateGraphic::IsPartDirty(int32_t part)
{
    Lock lock(m_lock);
    return ValidPart(part) && m_parts[part].dirty;
}

std::string CCandidateGraphic::GetPartModel(int32_t part)
{
    Lock lock(m_lock);
    return ValidPart(part) ? m_parts[part].modelFile : std::string();
}

std::string CCandidateGraphic::GetPartAttachmentPoint(int32_t part)
{
    Lock lock(m_lock);
    return ValidPart(part) ? m_parts[part].attachmentPoint : std::string();
}

void CCandidateGraphic::GetPartPlacement(int32_t part, float out[6])
{
    Lock lock(m_lock);
    // For an invalid part the array is left as it was, so the caller should set it beforehand.
    if (!ValidPart(part)) return;
    const PartState& p = m_parts[part];
    const float values[6] = {p.size, p.girth, p.height, p.leftRight, p.upDown, p.inOut};
    std::copy(values, values + 6, out);
}

D3DXVECTOR4 CCandidateGraphic::GetMaterialColor(int32_t slot)
{
    Lock lock(m_lock);
    return slot >= 0 && slot < kMaterialCount ? m_materialColors[slot] : D3DXVECTOR4(0, 0, 0, 0);
}

CTextureWrapper* CCandidateGraphic::GetMaterialTexture(int32_t slot)
{
    Lock lock(m_lock);
    // No reference is added, unlike GetBatch. The pointer is good only while the figure keeps the
    // texture, and the caller must not release it.
    return slot >= 0 && slot < kMaterialCount ? m_materialTextures[slot] : nullptr;
}

CTextureWrapper* CCandidateGraphic::GetFaceTexture(int32_t face)
{
    Lock lock(m_lock);
    return face >= 0 && face < 3 ? m_faceTextures[face] : nullptr;
}

D3DXVECTOR2 CCandidateGraphic::GetFaceScale(int32_t face)
{
    Lock lock(m_lock);
    return face >= 0 && face < 3 ? m_faceScales[face] : D3DXVECTOR2(0, 0);
}

D3DXVECTOR2 CCandidateGraphic::GetFaceOffset(int32_t face)
{
    Lock lock(m_lock);
    return face >= 0 && face < 3 ? m_faceOffsets[face] : D3DXVECTOR2(0, 0);
}

int32_t CCandidateGraphic::IsBearded()
{
    Lock lock(m_lock);
    return m_bearded;
}

D3DXVECTOR3 CCandidateGraphic::GetLightPos(int32_t light)
{
    Lock lock(m_lock);
    // Any index other than 0 gives the second light.
    return light == 0 ? m_lightPos0 : m_lightPos1;
}

D3DXVECTOR3 CCandidateGraphic::GetLightDiffuse(int32_t light)
{
    Lock lock(m_lock);
    return light == 0 ? m_lightDiffuse0 : m_lightDiffuse1;
}

D3DXVECTOR4 CCandidateGraphic::GetAmbientColor()
{
    Lock lock(m_lock);
    return m_ambient;
}

// ---- update -------------------------------------------------------------------------------------

void CCandidateGraphic::RequestBatches(std::vector<CModelBatch*>& released)
{
    // Works in three stages: copy the look and note the dirty parts under the lock, find or create
    // batches without it, then store them under the lock again. References the figure gives up are
    // put in 'released', which Update releases at the end.
    struct Request {
        int32_t part;
        CandidateBatchLook main;
        CandidateBatchLook outline;
        std::string model;
    };
    std::vector<Request> requests;
    // Copies of the look: the lookups below run without the lock.
    D3DXVECTOR3 lights[4];
    D3DXVECTOR4 ambient, diffuse, colours[kMaterialCount];
    // Slots 0 to 7 hold the material textures and 8 to 10 the face pictures. Each gets an extra
    // reference, because a setter could drop the figure's own one while the lookups run unlocked.
    CTextureWrapper* textures[11] = {};
    const D3DXVECTOR3 zero3(0, 0, 0);
    const D3DXVECTOR4 zero4(0, 0, 0, 0), black(0, 0, 0, 1);
    {
        Lock lock(m_lock);
        lights[0] = m_lightPos0;
        lights[1] = m_lightPos1;
        lights[2] = m_lightDiffuse0;
        lights[3] = m_lightDiffuse1;
        ambient = m_ambient;
        diffuse = m_diffuse;
        for (int32_t i = 0; i < kMaterialCount; ++i) {
            colours[i] = m_materialColors[i];
            textures[i] = m_materialTextures[i];
        }
        for (int32_t i = 0; i < 3; ++i) textures[8 + i] = m_faceTextures[i];
        for (CTextureWrapper* t : textures)
            if (t) t->AddRef();
        const char* effect = m_inGame ? kInGameEffect : kEffect;
        for (int32_t p = 0; p < kPartCount; ++p) {
            PartState& part = m_parts[p];
            if (!part.dirty) continue;
            // Cleared before the lookup, not after it. If a setter marks the part again during the
            // unlocked stage, the flag is seen there and the outdated batch is thrown away.
            part.dirty = false;
            if (IsTexturePart(p)) continue;
            released.push_back(part.pending);
            released.push_back(part.pendingOutline);
            // An unfinished request is obsolete once the look has changed. The current batch
            // stays, so the figure keeps its old appearance until the new one is ready.
            part.pending = part.pendingOutline = nullptr;
            if (part.modelFile.empty()) {
                // Without a model name there is nothing to wait for, so the current batches go at
                // once.
                released.push_back(part.batch);
                released.push_back(part.outline);
                part.batch = part.outline = nullptr;
                continue;
            }
            Request r;
            r.part = p;
            r.model = std::string("gfx\\CandidateElements\\") + part.modelFile;
            CandidateBatchLook& look = r.main;
            look.batchId = 4;
            look.renderOrder = 3;
            look.effectFile = effect;
            // These pointers refer to this function's own copies, which outlive every request.
            // They must not point into the Request, since it is moved when the vector grows.
            look.ambient = &ambient;
            look.diffuse = &diffuse;
            for (int32_t i = 0; i < 4; ++i) look.lights[i] = &lights[i];
            for (int32_t i = 0; i < kMaterialCount; ++i) look.colours[i] = &colours[i];
            for (int32_t i = 0; i < 11; ++i) look.textures[i] = textures[i];
            for (int32_t i = 0; i < 3; ++i) {
                look.groupA[2 * i] = m_faceScales[i].x;
                look.groupA[2 * i + 1] = m_faceScales[i].y;
                look.groupB[2 * i] = m_faceOffsets[i].x;
                look.groupB[2 * i + 1] = m_faceOffsets[i].y;
            }
            look.flippedMouth = m_parts[kMouth].flipped != 0;
            look.flippedEyeLeft = m_parts[kEyeLeft].flipped != 0;
            look.flippedEyeRight = m_parts[kEyeRight].flipped != 0;
            look.beard = m_bearded != 0;
            CandidateBatchLook& outline = r.outline;
            outline.batchId = 5;
            outline.renderOrder = 4;
            outline.effectFile = kOutlineEffect;
            // The outline uses the same model with no light and black in every material slot. It
            // keeps the beard setting so that its shape matches the main batch.
            outline.ambient = outline.diffuse = &zero4;
            for (const D3DXVECTOR3*& l : outline.lights) l = &zero3;
            for (const D3DXVECTOR4*& c : outline.colours) c = &black;
            outline.groupA[0] = outline.groupA[1] = outline.groupA[2] = outline.groupA[3] = outline.groupA[4] =
                outline.groupA[5] = 1.0f;
            outline.beard = look.beard;
            requests.push_back(std::move(r));
        }
    }
    for (Request& r : requests) {
        // Set only now that the vector has stopped growing. A short string keeps its characters
        // inside the object, so a pointer taken before a move could be left dangling.
        r.main.modelName = r.model.c_str();
        r.outline.modelName = r.model.c_str();
        CModelBatch* main = FindOrCreateModelBatch(m_scene, r.main);
        CModelBatch* outline = main ? FindOrCreateModelBatch(m_scene, r.outline) : nullptr;
        Lock lock(m_lock);
        PartState& part = m_parts[r.part];
        // The main batch may be null if it could not be made. It is then stored as null and, with
        // no earlier batch, IsReady stays false.
        if (part.dirty || part.modelFile.empty()) {
            // Changed again meanwhile: the next update asks anew.
            released.push_back(main);
            released.push_back(outline);
            continue;
        }
        part.pending = main;
        part.pendingOutline = outline;
    }
    for (CTextureWrapper* t : textures)
        if (t) t->Release();
}

HRESULT CCandidateGraphic::Update(float dt)
{
    std::vector<CModelBatch*> released;
    {
        Lock lock(m_lock);
        if (!std::isfinite(dt) || dt < 0) dt = 0;
        // Limits one update to 0.02 seconds so a long pause can't throw the spring or swing the
        // head in one jump. At 2 radians per second, an update of 0.1 seconds turns the head 0.04
        // and not 0.2.
        dt = std::min(dt, 0.02f);
        // The head turn.
        const float step = m_headTurnSpeed * dt;
        if (m_yawTurning) {
            // Within one step of the target the angle is set exactly, otherwise it would swing
            // back and forth around it. Arriving also gives the bob a small sideways push.
            if (std::fabs(m_yaw - m_targetYaw) < step) {
                m_yaw = m_targetYaw;
                m_yawTurning = false;
                AddBobPushLocked(0.3f, 0.0f);
            } else {
                m_yaw += m_targetYaw > m_yaw ? step : -step;
            }
        }
        if (m_pitchTurning) {
            if (std::fabs(m_pitch - m_targetPitch) < step) {
                m_pitch = m_targetPitch;
                m_pitchTurning = false;
            } else {
                m_pitch += m_targetPitch > m_pitch ? step : -step;
            }
        }
        D3DXMatrixRotationYawPitchRoll(&m_headTurn, m_yaw, m_pitch, 0.0f);
        // The bob spring.
        if (m_bobMoving && dt > 0.0001f) {
            // The three components of a D3DXVECTOR3 are consecutive floats, so each vector is
            // treated as an array and one loop serves all axes.
            float* pos = &m_bobPosition.x;
            float* vel = &m_bobVelocity.x;
            float* acc = &m_bobAcceleration.x;
            const float* range = &m_bobRange.x;
            const float* stiffness = &m_bobStiffness.x;
            const float* damping = &m_bobDamping.x;
            for (int i = 0; i < 3; ++i) {
                // The acceleration used is the one left by the previous update plus any pushes
                // since. The new one, computed below from damping and stiffness, takes effect only
                // next time.
                vel[i] += acc[i] * dt;
                pos[i] += vel[i];
                // Holds the displacement within the range on either side: with a range of 2, -2.5
                // becomes -2. The absolute value allows a negative range to be set.
                if (std::fabs(pos[i]) > std::fabs(range[i])) pos[i] = std::copysign(std::fabs(range[i]), pos[i]);
                acc[i] = -damping[i] * vel[i] - stiffness[i] * pos[i];
                if (!std::isfinite(pos[i]) || !std::isfinite(vel[i]) || !std::isfinite(acc[i]))
                    pos[i] = vel[i] = acc[i] = 0;
            }
            // Both must be small: at the turning point of a swing the velocity is near zero while
            // the spring still pulls. Resetting the three vectors then leaves no remainder to
            // start from.
            if (D3DXVec3LengthSq(&m_bobVelocity) < 0.00001f && D3DXVec3LengthSq(&m_bobAcceleration) < 0.00001f) {
                m_bobMoving = false;
                m_bobPosition = m_bobVelocity = m_bobAcceleration = D3DXVECTOR3(0, 0, 0);
            }
        }
    }
    RequestBatches(released);
    {
        Lock lock(m_lock);
        for (int32_t p = 0; p < kPartCount; ++p) {
            PartState& part = m_parts[p];
            if (!part.pending || !part.pending->IsReady()) continue;
            // The main batch and its outline are swapped together, so a new shape is never drawn
            // with the outline of the old one.
            if (part.pendingOutline && !part.pendingOutline->IsReady()) continue;
            // A new model may bring other bones and bounds; a new look of the same model does not.
            ISkinnedModel* oldModel = part.batch ? part.batch->GetModel() : nullptr;
            ISkinnedModel* newModel = part.pending->GetModel();
            if (!oldModel || oldModel != newModel) Rebuild();
            Drop(oldModel);
            Drop(newModel);
            released.push_back(part.batch);
            released.push_back(part.outline);
            part.batch = part.pending;
            part.outline = part.pendingOutline;
            part.pending = part.pendingOutline = nullptr;
        }
        // Each step depends on the one before: bounds need the tree, and anchors need the bounds.
        // A step that returns false leaves its flag set and holds back the later ones until
        // another update.
        if (!m_treeBuilt && BuildPartTree()) m_treeBuilt = true;
        if (m_needsBounds && m_treeBuilt && ComputeBounds()) m_needsBounds = false;
        if (m_needsLayout && !m_needsBounds && m_treeBuilt && LayOutAnchors()) {
            m_needsLayout = false;
            if (m_root) ScaleInverses(m_root.get(), Identity());
        }
    }
    // Out of the draw's reach now: the render thread can no longer be drawing them through this figure.
    for (CModelBatch* b : released)
        if (b) b->Release();
    return CSceneNode::Update(dt);
}

bool CCandidateGraphic::IsReady()
{
    Lock lock(m_lock);
    // Stricter than what drawing needs: the figure may already appear with old batches while this
    // is false. Every part with a model must have its newest main and outline batch ready, even
    // when outlines are switched off.
    if (!m_treeBuilt || m_needsBounds || m_needsLayout) return false;
    for (int32_t p = 0; p < kPartCount; ++p) {
        const PartState& part = m_parts[p];
        if (part.dirty) return false;
        if (IsTexturePart(p) || part.modelFile.empty()) continue;
        if (part.pending || !part.batch || !part.batch->IsReady()) return false;
        if (!part.outline || !part.outline->IsReady()) return false;
    }
    return true;
}

HRESULT CCandidateGraphic::Initialize(CScene* scene)
{
    // The scene must be stored first because the update passes it on to the batch lookup. An
    // update of zero time requests the batches right away without moving the head or the bob.
    m_scene = scene;
    Update(0);
    return CSceneNode::Initialize(scene);
}

// ---- head turn ------------------------------------------------------------------------------------

void CCandidateGraphic::LookAtLocked(const D3DXVECTOR3* target, int32_t frame)
{
    // Starts from looking straight ahead, so a null or unusable target leaves both angles at zero.
    // Callers hold the lock.
    m_targetYaw = 0;
    m_targetPitch = 0;
    if (target && FiniteVector(*target)) {
        D3DXMATRIX base;
        if (frame == 1) {
            // For frame 1 the base is the world matrix now set in the render state, so this is
            // meant for use during drawing. Other values ask the node for its own world transform.
            CRenderStateManager* states = GetRenderStateManager();
            base = states ? *states->GetWorld() : Identity();
        } else {
            GetWorldTransform(&base);
        }
        const D3DXMATRIX face = m_parts[kNose].attachment * m_parts[kHead].attachment * base;
        D3DXMATRIX inverse;
        D3DXVECTOR3 d;
        if (D3DXMatrixInverse(&inverse, nullptr, &face) && Finite(inverse)) {
            // The inverse brings the target into the face's space, where the direction gives the
            // angles directly. The face looks along -z: a target at (0,0,-1) gives atan2 = pi,
            // plus pi is a full turn, which wraps to 0.
            D3DXVec3TransformCoord(&d, target, &inverse);
            const float length = D3DXVec3Length(&d);
            if (std::isfinite(length) && length > 1e-6f) {
                d /= length;
                m_targetYaw = Wrap(std::atan2(d.x, d.z) + kPi);
                m_targetPitch = Wrap(std::asin(std::clamp(d.y, -1.0f, 1.0f)));
                // Angles run from 0 to 2 pi, so "near the front" lies at both ends. The yaw limit
                // is 9 degrees to either side (below 9 or above 351), and the pitch limit 81
                // degrees up or down (up to 81 or from 279).
                const bool yawOk = m_targetYaw < 0.1570797f || m_targetYaw > 6.126106f;
                const bool pitchOk = !(m_targetPitch > 1.4137167f && m_targetPitch < 4.8694687f);
                if (m_limitHeadTurn && !(yawOk && pitchOk)) {
                    // Outside the limits the head faces front instead of stopping at the edge, and
                    // the bob is pushed away from the target.
                    m_targetYaw = m_targetPitch = 0;
                    AddBobPushLocked(-0.5f * d.x, -0.5f * d.z);
                }
            }
        }
    }
    // Moves the current angle by a full turn when it and the target lie in different halves of the
    // circle, so the head takes the short way. From 10 to 350 degrees, 10 becomes 370 and the head
    // turns back by 20 instead of forward by 340. The picture does not change, as both angles mean
    // the same.
    const auto shorten = [](float target, float& current) {
        if (target > kPi && current < kPi) current += kTwoPi;
        else if (target < kPi && current > kPi) current -= kTwoPi;
    };
    shorten(m_targetYaw, m_yaw);
    shorten(m_targetPitch, m_pitch);
    m_yawTurning = std::fabs(m_targetYaw - m_yaw) > 0.0001f;
    m_pitchTurning = std::fabs(m_targetPitch - m_pitch) > 0.0001f;
}

void CCandidateGraphic::LookAt(const D3DXVECTOR3* target, int32_t frame)
{
    Lock lock(m_lock);
    LookAtLocked(target, frame);
}

void CCandidateGraphic::GetFacePosition(D3DXVECTOR3* out)
{
    if (!out) return;
    Lock lock(m_lock);
    D3DXMATRIX world;
    GetWorldTransform(&world);
    // The position is that of the nose's attachment through the head's. Part offsets, the head
    // turn and the bob are left out, so the point stays steady while the head moves.
    const D3DXMATRIX face = m_parts[kNose].attachment * m_parts[kHead].attachment * world;
    *out = D3DXVECTOR3(face._41, face._42, face._43);
}

// ---- drawing and picking --------------------------------------------------------------------------

bool CCandidateGraphic::Drawn(int32_t b) const
{
    // Hiding the body hides the body and the prop; hiding the head leaves only the body. The index
    // is tested before m_parts is read, and a dirty part is left out until its new batch has been
    // requested.
    return (m_showBody || (b != kBody && b != kProp)) && (m_showHead || b == kBody) && b >= 0 && b < kPartCount &&
           !m_parts[b].dirty;
}

void CCandidateGraphic::WalkWorlds(const CCandidateRenderHierarchy* node, const D3DXMATRIX& base, D3DXMATRIX* worlds,
                                   bool* drawn) const
{
    const int32_t b = node->GetPart();
    // A part that is not drawn passes 'base' on unchanged, so its children are placed as if they
    // hung from its parent.
    D3DXMATRIX world = base;
    if (Drawn(b)) {
        D3DXMATRIX local = LocalTransform(b, Identity(), true, true);
        HeadTransform(b, local);
        // Reading from the left: the part's own shape, then the parent's scale undone, then the
        // attachment, then the parent's world. The inverse must come before the attachment, or the
        // attachment point would no longer follow the parent's size.
        world = local * m_parts[b].parentScaleInverse * m_parts[b].attachment * base;
        worlds[b] = world;
        drawn[b] = Finite(world);
    }
    for (unsigned i = 0; i < node->GetNumChildren(); ++i)
        WalkWorlds(const_cast<CCandidateRenderHierarchy*>(node)->GetChild(i), world, worlds, drawn);
}

void CCandidateGraphic::GetPartWorlds(const D3DXMATRIX& base, D3DXMATRIX worlds[kPartCount], bool drawn[kPartCount])
{
    Lock lock(m_lock);
    for (int32_t i = 0; i < kPartCount; ++i) {
        // Parts that are not placed come back as zero matrices with drawn false; callers should go
        // by the flag.
        std::memset(&worlds[i], 0, sizeof(D3DXMATRIX));
        drawn[i] = false;
    }
    if (m_treeBuilt && m_root) WalkWorlds(m_root.get(), base, worlds, drawn);
}

bool CCandidateGraphic::GetPartBounds(int32_t part, const D3DXMATRIX& base, CBoundBox* out)
{
    if (!ValidPart(part) || !out) return false;
    Lock lock(m_lock);
    D3DXMATRIX worlds[kPartCount];
    bool drawn[kPartCount] = {};
    if (!m_treeBuilt || !m_root) return false;
    WalkWorlds(m_root.get(), base, worlds, drawn);
    CModelBatch* batch = m_parts[part].batch;
    // The worlds array is filled only for parts that were placed, so the flag must be tested
    // before the matrix is used.
    ISkinnedModel* model = drawn[part] && batch ? batch->GetModel() : nullptr;
    if (!model) return false;
    CBoundBox box;
    model->GetBoundingBox(&box);
    model->Release();
    if (box.IsEmpty()) return false;
    D3DXVECTOR3 corners[8];
    box.GetCorners(corners);
    CBoundBox placed;
    for (const D3DXVECTOR3& c : corners) {
        D3DXVECTOR3 p;
        D3DXVec3TransformCoord(&p, &c, &worlds[part]);
        placed.AddPoint(p);
    }
    *out = placed;
    return true;
}

void CCandidateGraphic::DrawPartTree(const CCandidateRenderHierarchy* node, const D3DXMATRIX& base, float w,
                                     const D3DXMATRIX& viewRotation)
{
    D3DXMATRIX worlds[kPartCount];
    bool drawn[kPartCount] = {};
    WalkWorlds(node, base, worlds, drawn);
    // A width near zero would stack all the outline copies on the same spot, so the outline is
    // skipped.
    const bool outlines = IsCandidateOutlinesOn() && w > 0.0001f;
    for (int32_t b = 0; b < kPartCount; ++b) {
        if (!drawn[b]) continue;
        PartState& part = m_parts[b];
        if (part.batch) part.batch->AddInstance(&worlds[b], 1.0f);
        if (!outlines || !part.outline) continue;
        // Adds nine copies on a 3 by 3 grid with offsets of -w, 0 and w. The offsets are made in
        // the camera's plane and turned into world space, so the outline has the same width from
        // every viewing direction.
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j) {
                D3DXVECTOR3 shift(static_cast<float>(i) * w, static_cast<float>(j) * w, 0), turned;
                D3DXVec3TransformNormal(&turned, &shift, &viewRotation);
                D3DXMATRIX moved = worlds[b];
                moved._41 += turned.x;
                moved._42 += turned.y;
                moved._43 += turned.z;
                if (Finite(moved)) part.outline->AddInstance(&moved, 1.0f);
            }
    }
}

HRESULT CCandidateGraphic::PushTransform(CScene* scene)
{
    // The push comes first because LookAtLocked with frame 1 reads the world matrix from the
    // render state.
    const HRESULT hr = PushTransformToStack(scene);
    Lock lock(m_lock);
    if (m_lookAtCamera) {
        if (CCamera* camera = scene ? scene->GetRenderCamera() : nullptr) {
            D3DXVECTOR3 eye;
            camera->GetEye(&eye);
            eye.y -= 10.0f;
            LookAtLocked(&eye, 1);
        }
    }
    return hr;
}

HRESULT CCandidateGraphic::Render(CScene* scene)
{
    CRenderStateManager* states = GetRenderStateManager();
    if (!states) return E_FAIL;
    float w = 0;
    Lock lock(m_lock);
    // Drawn on the render thread: the render camera, not the one the game's thread moves.
    if (CCamera* camera = scene ? scene->GetRenderCamera() : nullptr) {
        const float zoom = std::clamp(camera->GetZoomFraction(), 0.0f, 1.0f);
        // The width runs in a straight line between the two settings. With 0.1 at full zoom, 0.5
        // at no zoom and a zoom of 0.25, it is 0.1 + 0.4 * 0.75 = 0.4. Without a camera it stays 0
        // and no outline is drawn.
        w = m_outlineFullZoom + (m_outlineNoZoom - m_outlineFullZoom) * (1.0f - zoom);
    }
    m_lastOutlineWidth = w;
    if (m_treeBuilt && m_root) {
        D3DXMATRIX rotation = *states->GetViewInverse();
        // Only directions are turned by this matrix, so the camera's position is removed.
        rotation._41 = rotation._42 = rotation._43 = 0;
        DrawPartTree(m_root.get(), *states->GetWorld(), w, rotation);
    }
    return CSceneNode::Render(scene);
}

namespace {

struct MeshHit {
    bool hit = false;
    float distance = 0;
};

// The ray against a mesh (or one of its subsets) placed by 'placement', distance in world units.
MeshHit HitMesh(IRenderer* renderer, IGFXMesh* mesh, int32_t subset, const D3DXMATRIX& placement,
                const D3DXVECTOR3& origin, const D3DXVECTOR3& direction)
{
    MeshHit result;
    D3DXMATRIX inverse;
    // The ray is taken into the mesh's space, which is cheaper than transforming the mesh. A
    // placement that can't be inverted counts as a miss.
    if (!D3DXMatrixInverse(&inverse, nullptr, &placement) || !Finite(inverse)) return result;
    D3DXVECTOR3 o, d;
    D3DXVec3TransformCoord(&o, &origin, &inverse);
    D3DXVec3TransformNormal(&d, &direction, &inverse);
    if (D3DXVec3LengthSq(&d) <= 0) return result;
    D3DXVec3Normalize(&d, &d);
    BOOL hit = FALSE;
    float t = 0;
    const HRESULT hr = subset < 0 ? renderer->IntersectMesh(mesh, &o, &d, &hit, nullptr, nullptr, nullptr, &t, nullptr, nullptr)
                                  : renderer->IntersectMeshSubset(mesh, static_cast<uint32_t>(subset), &o, &d, &hit,
                                                                  nullptr, nullptr, nullptr, &t, nullptr, nullptr);
    if (FAILED(hr) || !hit) return result;
    // t is measured in the mesh's own units, and these differ from part to part. The hit point is
    // taken back to the world and measured there: at a scale of 2, a local distance of 3 becomes
    // 6. Without this the sorting in PickPart would compare unlike values.
    const D3DXVECTOR3 local = o + d * t;
    D3DXVECTOR3 world;
    D3DXVec3TransformCoord(&world, &local, &placement);
    const D3DXVECTOR3 between = world - origin;
    result.hit = true;
    result.distance = D3DXVec3Length(&between);
    return result;
}

struct PlacedMesh {
    IGFXMesh* mesh;                // one reference each
    IGFXMeshContainer* container;
    D3DXMATRIX placement;
};

// Every mesh of the frame tree with its placement under 'world'.
void CollectMeshes(IGFXTransformFrame* frame, const D3DXMATRIX& world, std::vector<PlacedMesh>& out)
{
    // Siblings are handled by the loop and children by recursion, so the depth of calls follows
    // the depth of the tree. A null frame ends the walk at once.
    for (IGFXTransformFrame* f = frame; f; f = f->GetSibling(false)) {
        if (IGFXMeshContainer* container = f->GetMeshContainer()) {
            if (IGFXMesh* mesh = container->GetMesh()) {
                D3DXMATRIX combined;
                f->GetCombinedTransform(&combined);
                // Both references pass to the list, and PickPart releases them. A container
                // without a mesh is released here instead.
                out.push_back({mesh, container, combined * world});
            } else {
                container->Release();
            }
        }
        CollectMeshes(f->GetFirstChild(false), world, out);
    }
}

// The mesh's subset of the material name (its index in the model's material list), or -1.
int32_t SubsetOf(IGFXMeshContainer* container, const char* material)
{
    // The list ends at the first null name. The fixed limit ends the search even if a null never
    // comes.
    for (uint32_t i = 0; i < 4096; ++i) {
        const char* name = container->GetMaterialName(i);
        if (!name) return -1;
        if (std::strcmp(name, material) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

} // namespace

int32_t CCandidateGraphic::PickPart(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction)
{
    if (!FiniteVector(origin) || !FiniteVector(direction)) return kNoPart;
    CDrawManager* manager = GetDrawManager();
    IRenderer* renderer = manager ? manager->GetRenderer() : nullptr;
    if (!renderer) return kNoPart;
    Lock lock(m_lock);
    D3DXMATRIX base;
    GetWorldTransform(&base);
    // Picking follows the tree, whatever is shown: only parts waiting for new batches are skipped.
    const bool showBody = m_showBody, showHead = m_showHead;
    // Drawn reads these flags, so they are set for the walk and put back directly afterwards. The
    // lock is held throughout, so a draw on another thread can't see the temporary values.
    m_showBody = m_showHead = true;
    D3DXMATRIX worlds[kPartCount];
    bool placed[kPartCount] = {};
    if (m_treeBuilt && m_root) WalkWorlds(m_root.get(), base, worlds, placed);
    m_showBody = showBody;
    m_showHead = showHead;
    std::vector<std::pair<float, int32_t>> hits;
    for (int32_t b = 0; b < kPartCount; ++b) {
        if (!placed[b]) continue;
        IGFXTransformFrame* root = LoadedRoot(b);
        if (!root) continue;
        std::vector<PlacedMesh> meshes;
        CollectMeshes(root, worlds[b], meshes);
        // The collected meshes and containers hold their own references, so the root frame is no
        // longer needed.
        root->Release();
        bool found = false;
        for (PlacedMesh& pm : meshes) {
            // Only the first mesh hit counts for a part. The loop still goes through the rest,
            // because their references have to be released.
            if (!found) {
                const MeshHit h = HitMesh(renderer, pm.mesh, -1, pm.placement, origin, direction);
                if (h.hit) {
                    found = true;
                    int32_t part = b;
                    float distance = h.distance;
                    const auto hitsSubset = [&](const char* material) {
                        const int32_t subset = SubsetOf(pm.container, material);
                        return subset < 0 ? MeshHit{}
                                          : HitMesh(renderer, pm.mesh, subset, pm.placement, origin, direction);
                    };
                    // The beard's geometry is in the model even when it is not shown. If the ray
                    // meets it on a beardless figure, the search for eyes and mouth is skipped and
                    // the hit stays with the head.
                    const bool hiddenBeard = !m_bearded && hitsSubset("BEARD").hit;
                    if (b == kHead && !hiddenBeard) {
                        static const char* const kFaces[3] = {"EYE_LEFT", "EYE_RIGHT", "MOUTH"};
                        for (int32_t face = 0; face < 3; ++face) {
                            const MeshHit hit = hitsSubset(kFaces[face]);
                            // The eye or mouth must be the nearest surface of the mesh; one on the
                            // far side of the head lies further away than the first hit and is
                            // ignored.
                            if (hit.hit && hit.distance <= h.distance) {
                                // Relies on the left eye, right eye and mouth having consecutive
                                // part numbers in the order of kFaces.
                                part = kEyeLeft + face;
                                distance = hit.distance;
                                break;
                            }
                        }
                    }
                    hits.emplace_back(distance, part);
                }
            }
            pm.mesh->Release();
            pm.container->Release();
        }
    }
    renderer->Release();
    if (hits.empty()) return kNoPart;
    // The nearest hit wins. The sort is stable, so of two equal distances the part with the lower
    // number is chosen.
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return hits.front().second;
}

// ---- the creator's services -----------------------------------------------------------------------

namespace {

class CandidateCreatorServices : public ICandidateCreatorServices {
public:
    ISceneNode* CreateCandidateGraphicNode() override { return new (std::nothrow) CCandidateGraphic; }
    CDrawManagerTask* CreateThumbnailTask(CTextureWrapper* texture, CRenderTargetSurfaceWrapper* surface,
                                          CCandidateConfig* config, int32_t pose) override
    {
        // A failed allocation gives null, which the caller must expect. The overload below does
        // the same for a node in the caller's own scene.
        return new (std::nothrow)
            CCandidateGenerateThumbnailTask(texture, surface, config, static_cast<uint32_t>(pose));
    }
    CDrawManagerTask* CreateThumbnailTask(CTextureWrapper* texture, CRenderTargetSurfaceWrapper* surface,
                                          ISceneNode* node, CScene* scene, int32_t kind) override
    {
        return new (std::nothrow)
            CCandidateGenerateThumbnailTask(texture, surface, node, scene, static_cast<uint32_t>(kind));
    }
};

// Static storage, because registration hands out its address and nothing may delete it.
CandidateCreatorServices g_services;

} // namespace

void RegisterCandidateGraphicServices()
{
    SetCandidateBatchFactory(CreateCandidateBatchFromLook);
    SetCandidateCreatorServices(&g_services);
}

void UnregisterCandidateGraphicServices()
{
    // Services registered by someone else in the meantime are left in place. The batch factory, in
    // contrast, is cleared without a check.
    if (GetCandidateCreatorServices() == &g_services) SetCandidateCreatorServices(nullptr);
    SetCandidateBatchFactory(nullptr);
}
