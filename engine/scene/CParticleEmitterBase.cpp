// Particle emitters: the ring of records, bursts over the emission window, the step of one
// particle and the draw of every live one through the particle effect file.
#include "engine/scene/CParticleEmitterBase.h"

#include <atomic>
#include <cmath>
#include <cstdio>

#include "engine/foundation/MersenneTwister.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/IGFXBuffer.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXInputLayout.h"
#include "engine/render/IGFXTexture.h"
#include "engine/render/IRenderer.h"
#include "engine/render/ResourceTasks.h"
#include "engine/scene/CParticleEffectManager.h"
#include "platform/d3d9/D3D9Interfaces.h"

namespace {

// Position three floats, texture coordinates two floats: 20 bytes.
struct ParticleVertex {
    // The corner position is relative to the particle's centre; SetRecordParameters supplies the
    // place, size and turn of each particle, so one quad serves the whole ring.
    float x, y, z;
    float u, v;
};
// The size is also the stride given to SetVertexBuffer, so a field added here without changing the
// element table would shift every vertex after the first.
static_assert(sizeof(ParticleVertex) == 20);

// The texture coordinates start at byte 12, after three 4-byte floats. Init passes an element
// count of 2, which leaves out the end marker, so a new element needs that count raised too.
constexpr GFXInputElement kParticleElements[] = {
    {GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0, 0, 1, 0},
    {GFXDU_TEXCOORD, 0, GFXEF_FLOAT2, 0, 12, 0, 1, 0},
    GFX_INPUT_ELEMENT_END,
};

constexpr const char* kEffectFile = "Gfx/fx/ParticleEffect_Test.fx";

// One running number per kind for the vertex buffers' names.
std::atomic<int32_t> g_bufferCounters[3];

// Init appends the running number of the kind, so the first billboard emitter names its buffer
// ParticleVertBuffer_BillboardQuad_0 and no two emitters ask for the same name.
const char* BufferPrefix(CParticleEmitterBase::Kind kind)
{
    switch (kind) {
    case CParticleEmitterBase::kDirectional: return "ParticleVertBuffer_DirectionalQuad_";
    case CParticleEmitterBase::kBillboard: return "ParticleVertBuffer_BillboardQuad_";
    default: return "ParticleVertBuffer_FreeRotatingQuad_";
    }
}

// The names must match the techniques in kEffectFile. When a lookup yields none, m_technique stays
// null and Render ends in E_FAIL without drawing.
const char* TechniqueName(CParticleEmitterBase::Kind kind, bool textured)
{
    switch (kind) {
    case CParticleEmitterBase::kDirectional:
        return textured ? "DrawParticle_Directional_Textured" : "DrawParticle_Directional";
    case CParticleEmitterBase::kBillboard: return textured ? "DrawParticle_Billboard_Textured" : "DrawParticle_Billboard";
    default: return textured ? "DrawParticle_Test_Textured" : "DrawParticle_Test";
    }
}

// These draws only decorate the screen: they come from the cosmetic generator, never from the
// sequence both machines of a match share. A 15-bit draw scaled to 0..1.
float Random01()
{
    return static_cast<float>(CosmeticMersenneTwister().RandomBelow(32768)) / 32767.0f;
}

// Any index other than 0 and 1 reads z. The pair lets Step run the same floor test over three
// axes, with the second overload giving write access.
float Axis(const D3DXVECTOR3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float& Axis(D3DXVECTOR3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Clearing the pointer makes a second call on the same slot do nothing, which ReleaseHandles
// relies on, as it runs both before a new lookup and at destruction.
template <class T>
void ReleaseSlot(T*& slot)
{
    if (slot) slot->Release();
    slot = nullptr;
}

} // namespace

// The technique and parameters came out of the effect, so they go before the reference to the
// effect itself.
CParticleEmitterBase::~CParticleEmitterBase()
{
    ReleaseHandles();
    ReleaseSlot(m_texture);
    ReleaseSlot(m_effect);
    ReleaseSlot(m_vertices);
    ReleaseSlot(m_layout);
}

void CParticleEmitterBase::ReleaseHandles()
{
    ReleaseSlot(m_worldViewProjection);
    ReleaseSlot(m_textureParameter);
    ReleaseSlot(m_alpha);
    ReleaseSlot(m_colour);
    ReleaseSlot(m_scale);
    ReleaseSlot(m_particlePosition);
    ReleaseSlot(m_rotation);
    ReleaseSlot(m_lengthDisplacement);
    ReleaseSlot(m_widthDisplacement);
    ReleaseSlot(m_billboard);
    ReleaseSlot(m_technique);
}

// Sizes the ring for the particles that can be alive at once: bursts per lifetime times particles
// per burst, plus a tenth to spare. With lifetime 2, interval 0.25 and bursts of 4 that is 8 * 4 *
// 1.1 = 35.2, so 35 records. A smaller ring would make Spawn overwrite particles that are still
// alive.
uint32_t CParticleEmitterBase::RingSize() const
{
    const uint32_t burst = m_settings.settings[kBurstCount];
    double size = burst;
    const float interval = Value(kEmitInterval);
    // An interval at or below 0 emits one burst per update (see Emit): the ring holds one burst.
    if (!Flag(kEmitOnce) && interval > 0.0f) size = Value(kLifetime) / interval * static_cast<float>(burst) * 1.1f;
    // Both limits come before the cast, because converting a negative, infinite or not-a-number
    // value to an unsigned integer is undefined.
    if (!(size >= 0.0)) size = 0.0;   // negative or not a number
    if (size > kMaxRingSize) size = kMaxRingSize;
    uint32_t ring = static_cast<uint32_t>(size);
    // Reached when few bursts fit a lifetime: lifetime 0.1, interval 1 and bursts of 1 give 0.11,
    // which the cast cuts to 0.
    if (ring == 0) ring = m_kind == kBillboard ? 10 : 1;   // never a ring of nothing to step through
    return ring;
}

// Copies the settings and repairs the ones the simulation cannot work with, sizes the ring, then
// asks for the drawing resources. It returns 1 even without a resource manager: the emitter then
// still simulates, and Render draws nothing while the layout or the buffer is missing. Called
// again, it keeps the layout, buffer and effect it already holds.
int32_t CParticleEmitterBase::Init(const ParticleEmitterSettings& settings, const D3DXVECTOR3& position)
{
    m_settings = settings;
    m_position = position;
    // Equal positions give the first billboard bursts no path to be spread along.
    m_previousPosition = position;
    // The timer starts full, so the first update inside the window passes the interval and emits
    // at once instead of waiting one interval.
    m_emitTimer = Value(kEmitInterval);
    m_emittedOnce = false;
    const float start = Value(kStartTime), duration = Value(kDuration);
    // For the billboard and free rotating kinds a duration of 0 is stored as a window end of 0,
    // which Update reads as endless. The directional kind has no such case: with duration 0 its
    // window ends where it starts, and it emits nothing.
    if (m_kind == kDirectional)
        m_windowEnd = start + duration;
    else
        m_windowEnd = duration == 0.0f ? 0.0f : start + duration;
    // Must come before RingSize, which reads the burst count, and before any Spawn, which does
    // nothing for a burst of 0.
    if (m_settings.settings[kBurstCount] == 0) m_settings.settings[kBurstCount] = 1;
    m_ring.assign(RingSize(), ParticleRecord{});
    m_next = 0;
    // Spawn picks a key by random index, so the list must hold at least one; opaque white is the
    // stand-by.
    if (m_settings.colorKeys.empty()) m_settings.colorKeys.push_back(ParticleColorKey{{1.0f, 1.0f, 1.0f, 1.0f}});
    const float lifetime = Value(kLifetime);
    // Growth is a constant rate over the lifetime: a width going from 1 to 3 in 2 seconds gains 1
    // per second. When the start and end sizes match, Step skips the growth altogether.
    m_grows = Value(kEndWidth) != Value(kStartWidth) || Value(kEndHeight) != Value(kStartHeight);
    if (m_grows) {
        m_widthRate = (Value(kEndWidth) - Value(kStartWidth)) / lifetime;
        m_heightRate = (Value(kEndHeight) - Value(kStartHeight)) / lifetime;
    }

    CResourceManager* resources = AcquireResourceManager();
    if (!resources) return 1;
    if (!m_layout) m_layout = resources->GetVertexDeclaration("ParticleInputLayout", kParticleElements, 2, true, true);
    if (!m_vertices) {
        char name[96];
        // The counter is atomic and indexed by kind, so the values of Kind must stay within 0 to
        // 2, the bounds of g_bufferCounters.
        std::snprintf(name, sizeof name, "%s%d", BufferPrefix(m_kind), g_bufferCounters[m_kind]++);
        m_bufferName = name;
        m_vertices = resources->GetVertexBuffer(name, sizeof(ParticleVertex) * 4, 0, 0, true, true);
        if (m_vertices) {
            m_vertices->SetElementCount(4);
            // A directional quad has all four corners at the origin, told apart by their texture
            // coordinates alone; its extent comes from the length and width displacements set for
            // each particle. The other kinds get a unit square around the centre, scaled by width
            // and height.
            const float h = m_kind == kDirectional ? 0.0f : 0.5f;
            const ParticleVertex quad[4] = {{-h, h, 0, 0, 0}, {h, h, 0, 1, 0}, {h, -h, 0, 1, 1}, {-h, -h, 0, 0, 1}};
            // The corners are written by a queued task, not here, so the buffer may still be
            // unfilled when Init returns.
            if (CDrawManager* manager = GetDrawManager())
                manager->QueueTask(
                    new CUpdateVertexBufferTask(quad, sizeof quad, nullptr, 4, m_vertices, GFXMAP_WRITE, true));
        }
    }
    if (!m_effect) m_effect = resources->GetEffect(kEffectFile, true, true);
    // An empty name leaves the texture of an earlier Init in place; a new name gives up the old
    // reference before the new one is stored.
    if (!m_settings.textureName.empty()) {
        ReleaseSlot(m_texture);
        m_texture = resources->GetTexture(m_settings.textureName.c_str(), true, true, true, -1);
    }
    ReleaseResourceManager();
    return 1;
}

void CParticleEmitterBase::Reset()
{
    // Runs on the device thread while the main thread may be updating.
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    // The age jumps straight to the start time, so a restarted emitter does not sit through its
    // start delay again, and the full timer makes it emit on the next update inside the window.
    m_age = Value(kStartTime);
    m_emitTimer = Value(kEmitInterval);
    // Assigning may move the records to new memory, which is why an update or a draw walking the
    // ring must not overlap with this.
    m_ring.assign(RingSize(), ParticleRecord{});
    m_next = 0;
}

// Only the billboard kind remembers where it came from, for Spawn to spread bursts along the path.
// A position of exactly the origin counts as not placed yet: the previous position is then set to
// the new one, so that the first placement leaves no streak of particles from the origin.
void CParticleEmitterBase::SetPosition(const D3DXVECTOR3& position)
{
    if (m_kind == kBillboard) {
        const bool atOrigin = m_position.x == 0.0f && m_position.y == 0.0f && m_position.z == 0.0f;
        m_previousPosition = atOrigin ? position : m_position;
    }
    m_position = position;
}

void CParticleEmitterBase::GetPosition(D3DXVECTOR3* out)
{
    if (out) *out = m_position;
}

void CParticleEmitterBase::GetBounds(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum)
{
    if (minimum) *minimum = m_boundsMin;
    if (maximum) *maximum = m_boundsMax;
}

// Steps the particles already in the ring, then emits new ones if the window is open, then decides
// whether the emitter is finished. The order matters: Spawn advances each newborn by its own share
// of time, so stepping the ring afterwards would move it twice.
void CParticleEmitterBase::Update(float seconds)
{
    // Counted afresh on each update: Step adds one for each particle it leaves alive, including
    // the newborn ones.
    m_liveCount = 0;
    m_age += seconds;
    for (ParticleRecord& particle : m_ring) Step(particle, seconds);
    const bool started = Value(kStartTime) <= m_age;
    const bool open = m_kind == kDirectional ? m_age < m_windowEnd : (m_windowEnd == 0.0f || m_age < m_windowEnd);
    // Emit-once allows a single call of Emit, not a single burst; one long update can still
    // release several bursts through it.
    if (started && open && (!Flag(kEmitOnce) || !m_emittedOnce)) {
        m_emitTimer += seconds;
        Emit();
        m_emittedOnce = true;
    }
    // The emitter ends by itself only after the window has closed and the last particle has died.
    // An endless window, with its end at 0, never gets here, so such an emitter lives until Stop.
    const bool windowOver = m_kind == kDirectional ? m_age > m_windowEnd : (m_windowEnd != 0.0f && m_age > m_windowEnd);
    if (m_liveCount == 0 && windowOver) m_alive = 0;
}

// Turns the gathered time into bursts and keeps the remainder for the next update. With interval
// 0.25 and the timer at 0.55, one burst goes out with 0.3 left and a second with 0.05 left; what
// is left is the time passed since that burst was due.
void CParticleEmitterBase::Emit()
{
    const float interval = Value(kEmitInterval);
    const float timerAtStart = m_emitTimer;
    // Written as a negation so that a not-a-number interval also lands here; in the loop below, an
    // interval of 0 or less would never bring the timer down to an end.
    if (!(interval > 0.0f)) {
        // No interval: one burst per update, born now.
        m_emitTimer = 0.0f;
        Spawn(timerAtStart);
        return;
    }
    while (m_emitTimer > interval) {
        m_emitTimer -= interval;
        Spawn(timerAtStart);
    }
}

// Fills burst slots from m_next on, overwriting the oldest records when the ring is full.
// m_emitTimer must already hold the time since this burst was due, as it sets both the birthplace
// and the first step.
void CParticleEmitterBase::Spawn(float timerAtStart)
{
    const uint32_t burst = m_settings.settings[kBurstCount];
    if (burst == 0 || m_ring.empty()) return;
    for (uint32_t i = 0; i < burst; ++i) {
        ParticleRecord p;
        p.position = m_position;
        // Places the burst where the emitter stood when it was due. With a timer of 0.5 at the
        // start and 0.25 left, the particle is born halfway between the previous and the current
        // position, so a fast emitter leaves an even trail, not clumps.
        if (m_kind == kBillboard && timerAtStart > 0.0f)
            p.position = m_position - (m_position - m_previousPosition) * (m_emitTimer / timerAtStart);
        // Drawn one after another: x, y, z.
        const float rx = Random01(), ry = Random01(), rz = Random01();
        // Each variation is a full width centred on the base value: a direction of 0 with
        // variation 2 ranges from -1 to 1. Normalizing afterwards means only the direction counts,
        // never its length.
        D3DXVECTOR3 direction(Value(kDirection) + (rx - 0.5f) * Value(kDirectionVariation),
                              Value(kDirection + 1) + (ry - 0.5f) * Value(kDirectionVariation + 1),
                              Value(kDirection + 2) + (rz - 0.5f) * Value(kDirectionVariation + 2));
        D3DXVec3Normalize(&direction, &direction);
        // Unlike the other variations this one only adds: speed 5 with variation 2 gives 5 to 7.
        const float speed = Random01() * Value(kSpeedVariation) + Value(kSpeed);
        p.velocity = direction * speed;
        p.life = Value(kLifetime) - m_emitTimer;
        p.opacity = Value(kOpacity);
        p.width = Value(kStartWidth);
        p.height = Value(kStartHeight);
        p.fadeOut = (Random01() - 0.5f) * Value(kFadeOutVariation) + Value(kFadeOut);
        // The angle and spin settings are triples in yaw, pitch, roll order; a billboard turns
        // only in the screen plane, so it uses just the third of each.
        if (m_kind == kBillboard) {
            p.roll = (Random01() - 0.5f) * Value(kAngleVariation + 2);
            p.rollSpeed = (Random01() - 0.5f) * Value(kSpinVariation + 2);
        } else if (m_kind == kFreeRotating) {
            p.yaw = (Random01() - 0.5f) * Value(kAngleVariation);
            p.pitch = (Random01() - 0.5f) * Value(kAngleVariation + 1);
            p.roll = (Random01() - 0.5f) * Value(kAngleVariation + 2);
            p.yawSpeed = (Random01() - 0.5f) * Value(kSpinVariation);
            p.pitchSpeed = (Random01() - 0.5f) * Value(kSpinVariation + 1);
            p.rollSpeed = (Random01() - 0.5f) * Value(kSpinVariation + 2);
        } else {
            // SetRecordParameters measures the direction of travel from here, so it has to be the
            // final birthplace.
            p.startPosition = p.position;
        }
        const auto keys = static_cast<unsigned long>(m_settings.colorKeys.size());
        p.colour = m_settings.colorKeys[CosmeticMersenneTwister().RandomBelow(keys)];
        ParticleRecord& slot = m_ring[m_next];
        if (slot.life > 0.0f && m_liveCount > 0) --m_liveCount;   // a live particle replaced: counted once
        slot = p;
        // Moves the newborn on by the time since its burst was due, so several bursts of one
        // update lie spread along their paths. Step also adds it to the live count, which balances
        // the decrement for a replaced one.
        Step(slot, m_emitTimer);
        m_next = (m_next + 1) % static_cast<uint32_t>(m_ring.size());
    }
}

// Advances one record by dt and counts it if it survives. A record whose life is used up returns
// early and keeps its old values until Spawn reuses the slot, so readers of the ring must test
// life first.
void CParticleEmitterBase::Step(ParticleRecord& p, float dt)
{
    p.life -= dt;
    if (!(p.life > 0.0f)) return;
    if (Flag(kGravityEnabled)) {
        const D3DXVECTOR3 gravity(Value(kGravity), Value(kGravity + 1), Value(kGravity + 2));
        if (Flag(kBounce)) {
            // The emitter's level is the floor the particles fall onto.
            for (int axis = 0; axis < 3; ++axis) {
                const float g = Axis(gravity, axis);
                // An axis without gravity has no floor. On the others gravity's sign tells which
                // side is below, so the bounce also works for upward or sideways gravity.
                if (g == 0.0f) continue;
                const float floor = Axis(m_position, axis);
                const float at = Axis(p.position, axis);
                if ((g < 0.0f && floor > at) || (g > 0.0f && floor < at)) {
                    // Three quarters of the speed survive a bounce: a fall at -4 becomes a rise at
                    // 3. Putting the particle back on the floor keeps the next step from finding
                    // it below and reversing it again.
                    Axis(p.velocity, axis) *= -0.75f;
                    Axis(p.position, axis) = floor;
                }
            }
        }
        // A long step is cut into ten so that the curve under gravity stays close to that of short
        // steps: 0.5 seconds becomes ten steps of 0.05. The floor is tested once, before all ten.
        if (dt > 0.25f) {
            const float h = dt / 10.0f;
            for (int i = 0; i < 10; ++i) {
                p.velocity += gravity * h;
                p.position += p.velocity * h;
            }
        } else {
            p.velocity += gravity * dt;
            p.position += p.velocity * dt;
        }
    } else {
        p.position += p.velocity * dt;
    }
    if (m_kind == kBillboard) {
        p.roll += dt * p.rollSpeed;
    } else if (m_kind == kFreeRotating) {
        p.yaw += dt * p.yawSpeed;
        p.pitch += dt * p.pitchSpeed;
        p.roll += dt * p.rollSpeed;
    }
    const float age = Value(kLifetime) - p.life;
    // Fade-in takes precedence where the two fades overlap. With fade-in 0.5, age 0.25 and full
    // opacity 1 the result is 0.5. Neither division meets a zero: fade-in exceeds an age of 0 or
    // more, and fade-out exceeds a life already known to be above 0.
    if (Value(kFadeIn) > age)
        p.opacity = age * Value(kOpacity) / Value(kFadeIn);
    else if (p.life < p.fadeOut)
        p.opacity = p.life * Value(kOpacity) / p.fadeOut;
    if (m_grows) {
        p.width += dt * m_widthRate;
        p.height += dt * m_heightRate;
    }
    ++m_liveCount;
}

// Fetches the technique and parameters once the effect has loaded. Render calls it on every draw,
// so an effect that is not ready is simply tried again next time, and a technique already held
// ends the call at once.
bool CParticleEmitterBase::LookUpHandles()
{
    if (m_technique) return true;
    if (!m_effect || !m_effect->IsLoaded()) return false;
    IGFXEffect* effect = m_effect->GetEffect(true);
    if (!effect) return false;
    // An earlier try may have found parameters but no technique; their references are dropped
    // before the slots are filled again.
    ReleaseHandles();
    m_technique = effect->GetTechniqueByName(TechniqueName(m_kind, Flag(kTextured)));
    m_worldViewProjection = effect->GetParameterByName("mWorldViewProjection");
    m_textureParameter = effect->GetParameterByName("ParticleTexture");
    m_alpha = effect->GetParameterByName("fAlpha");
    m_colour = effect->GetParameterByName("particleColor");
    m_scale = effect->GetParameterByName("vScale");
    m_particlePosition = effect->GetParameterByName("vParticlePosition");
    m_rotation = effect->GetParameterByName("mParticleRotation");
    if (m_kind == kDirectional) {
        m_lengthDisplacement = effect->GetParameterByName("vLengthDisplacement");
        m_widthDisplacement = effect->GetParameterByName("vWidthDisplacement");
    } else if (m_kind == kBillboard) {
        m_billboard = effect->GetParameterByName("mBillboard");
    }
    effect->Release();
    return m_technique != nullptr;
}

// Hands one particle's values to the effect. Each parameter is tested for null, so a technique
// that lacks one still draws with the rest.
void CParticleEmitterBase::SetRecordParameters(const ParticleRecord& p, bool withColour, const D3DXMATRIX& view)
{
    if (m_alpha) m_alpha->SetFloat(p.opacity);
    if (withColour && m_colour) m_colour->SetFloatArray(p.colour.rgba, 4);
    const float scale[2] = {p.width, p.height};
    if (m_scale) m_scale->SetFloatArray(scale, 2);
    if (m_particlePosition) m_particlePosition->SetFloatArray(&p.position.x, 3);
    D3DXMATRIX rotation;
    if (m_kind == kBillboard) {
        D3DXMatrixRotationZ(&rotation, p.roll);
        if (m_rotation) m_rotation->SetMatrix(&rotation);
    } else if (m_kind == kFreeRotating) {
        D3DXMatrixRotationYawPitchRoll(&rotation, p.yaw, p.pitch, p.roll);
        if (m_rotation) m_rotation->SetMatrix(&rotation);
    } else {
        // A directional quad is given by two vectors: one along the travel since birth, as long as
        // the width, and one across it, at most half the height long. Width 2 and height 1 give a
        // length of 2 and a reach of up to 0.5.
        D3DXVECTOR3 length = p.position - p.startPosition;
        D3DXVec3Normalize(&length, &length);
        length *= p.width;
        if (m_lengthDisplacement) m_lengthDisplacement->SetFloatArray(&length.x, 3);
        D3DXVECTOR3 along, viewRow(view._31, view._32, view._33), across;
        D3DXVec3Normalize(&along, &length);
        D3DXVec3Normalize(&viewRow, &viewRow);
        D3DXVec3Cross(&across, &viewRow, &along);
        across *= p.height * 0.5f;
        if (m_widthDisplacement) m_widthDisplacement->SetFloatArray(&across.x, 3);
    }
}

// Sets the state shared by all particles, then draws the ring record by record, one quad each.
// Resources still loading are no error and return S_OK, because a failure would stop the manager's
// walk over the remaining effects.
HRESULT CParticleEmitterBase::Render()
{
    if (!m_layout || !m_vertices || !m_layout->IsLoaded() || !m_vertices->IsLoaded()) return S_OK;
    if (m_kind == kBillboard && m_liveCount == 0) return S_OK;
    LookUpHandles();
    CDrawManager* manager = GetDrawManager();
    CRenderStateManager* states = GetRenderStateManager();
    if (!manager || !states) return E_FAIL;
    IRenderer* renderer = manager->GetRenderer();
    if (!renderer) return E_FAIL;
    IGFXInputLayout* layout = m_layout->GetInputLayout(true);
    IGFXBuffer* buffer = m_vertices->GetBuffer(true);
    renderer->SetPrimitiveTopology(GFXPT_TRIANGLEFAN);
    if (layout) renderer->SetInputLayout(layout);
    if (buffer) renderer->SetVertexBuffer(0, buffer, 0, sizeof(ParticleVertex));

    const D3DXMATRIX view = *states->GetView();
    if (m_worldViewProjection) m_worldViewProjection->SetMatrix(states->GetViewProjection());
    if (m_billboard) {
        D3DXMATRIX billboard;
        // Transposing a rotation inverts it, which turns the quad to face the camera. The view's
        // translation lands in the fourth column and must be cleared, or it would distort the
        // quad.
        D3DXMatrixTranspose(&billboard, &view);
        billboard._14 = billboard._24 = billboard._34 = 0.0f;   // the camera's rotation only
        m_billboard->SetMatrix(&billboard);
    }
    if (m_texture && m_texture->IsLoaded() && m_textureParameter) {
        if (IGFXTexture* texture = m_texture->GetTexture(true)) {
            m_textureParameter->SetTexture(texture);
            texture->Release();
        }
    }

    // Stays E_FAIL unless the technique, layout and buffer are all there; the unbinding and
    // releases below run either way.
    HRESULT hr = E_FAIL;
    if (m_technique && layout && buffer) {
        auto drawAll = [&](bool withColour) {
            const uint32_t passes = m_technique->GetPassCount();
            for (const ParticleRecord& p : m_ring) {
                if (!(p.life > 0.0f)) continue;
                // The parameters are set before the particle's first pass begins, so no pass is
                // open while they change.
                SetRecordParameters(p, withColour, view);
                for (uint32_t i = 0; i < passes; ++i) {
                    IGFXEffectPass* pass = m_technique->GetPass(i, true);
                    if (!pass) continue;
                    if (SUCCEEDED(pass->BeginPass())) {
                        // Four vertices as a triangle fan make the two triangles of the quad.
                        renderer->Draw(4, 0);
                        pass->EndPass();
                    }
                    pass->Release();
                }
            }
        };
        // The shadow pass draws the whole ring in black before the coloured pass, so the colours
        // land over it. The black is set once, and drawAll(false) keeps the records from replacing
        // it.
        if (m_kind == kBillboard && Flag(kShadowPass) && SUCCEEDED(m_technique->Begin(0))) {
            if (m_colour) {
                const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                m_colour->SetFloatArray(black, 4);
            }
            drawAll(false);
            m_technique->End();
        }
        hr = m_technique->Begin(0);
        if (SUCCEEDED(hr)) {
            drawAll(true);
            hr = m_technique->End();
        }
    }
    // Bound buffers hold the device: leave none bound, so the device can go when its owner ends.
    renderer->SetVertexBuffer(0, nullptr, 0, 0);
    if (IDirect3DDevice9* device = manager->GetNativeDevice()) device->SetVertexDeclaration(nullptr);
    if (buffer) buffer->Release();
    if (layout) layout->Release();
    renderer->Release();
    return hr;
}
