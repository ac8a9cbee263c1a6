// Particle emitters, effects, the effect manager and the drawing node without a device: ring
// sizes, emission and stepping, gravity and the bounce, fades and colours, ids and the limit,
// the back-to-front order and the marker interface.
#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/MersenneTwister.h"
#include "engine/scene/CDrawParticlesNode.h"
#include "engine/scene/CParticleEffect.h"
#include "engine/scene/CParticleEffectManager.h"
#include "engine/scene/CParticleEmitter_BillboardQuad.h"
#include "engine/scene/CParticleEmitter_DirectionalQuad.h"
#include "engine/scene/CParticleEmitter_FreeRotatingQuad.h"
#include "platform/win32/Random.h"
#include "tests/engine/scene/ParticleSettings.h"

namespace bxtest {
namespace {

// Emitters, effects and the manager are stepped by hand with chosen time steps, and the results
// are compared with sums worked out beside them. Single emitters are tested through the Emitter
// holder, whose Live() copies the living records out of the ring. Tests of whole effects create
// the global manager, which the fixture destroys after each test, so ids start again from 0. The
// cosmetic generator is seeded before each test, which makes random variation repeatable.
constexpr const char* kBillboard = "ParticleEmitter_BillboardQuad";
constexpr const char* kFree = "ParticleEmitter_FreeRotatingQuad";
constexpr const char* kDirectional = "ParticleEmitter_DirectionalQuad";

// An emitter of the settings' kind, initialised at the position, with one reference held.
struct Emitter {
    explicit Emitter(const ParticleEmitterSettings& settings, D3DXVECTOR3 position = {0, 0, 0})
    {
        // Kind names other than the first two end up as a directional emitter, so a misspelt kind
        // is not reported here.
        if (settings.kindName == kBillboard) e = new CParticleEmitter_BillboardQuad;
        else if (settings.kindName == kFree) e = new CParticleEmitter_FreeRotatingQuad;
        else e = new CParticleEmitter_DirectionalQuad;
        e->AddRef();
        EXPECT_EQ(e->Init(settings, position), 1);
    }
    ~Emitter() { e->Release(); }
    // Returns copies in ring order, leaving out slots whose life is 0 or less. The result is a
    // snapshot: call it again after an update to see new values.
    std::vector<ParticleRecord> Live() const
    {
        std::vector<ParticleRecord> live;
        for (const ParticleRecord& p : e->GetParticles())
            if (p.life > 0.0f) live.push_back(p);
        return live;
    }
    CParticleEmitterBase* operator->() const { return e; }
    CParticleEmitterBase* e = nullptr;
};

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override { CosmeticMersenneTwister().Seed(20261214); }
    void TearDown() override { DestroyParticleEffectManager(); }
};

TEST_F(ParticleTest, TheRingIsSizedOnceFromLifetimeIntervalAndBurst)
{
    // The expected ring is lifetime / interval x burst x 1.1, cut to a whole number. The last row
    // gives 1 / 0.1 x 1 x 1.1 = 11. The two short-lived rows give 0.055, cut to 0, and there the
    // kind decides the smallest ring.
    struct Case {
        const char* kind;
        int emitOnce;
        float lifetime, interval;
        uint32_t burst;
        size_t ring;
    } cases[] = {
        {kBillboard, 1, 3.25f, 0.1f, 15, 15},   // emit once: one burst
        {kBillboard, 0, 3.25f, 0.1f, 15, 536},  // 3.25 / 0.1 x 15 x 1.1 = 536.25
        {kBillboard, 0, 0.05f, 1.0f, 1, 10},    // nothing: the billboard's ten
        {kDirectional, 0, 0.05f, 1.0f, 1, 1},   // nothing: never a ring of none
        {kFree, 0, 3.0f, 0.0f, 4, 4},           // no interval: one burst a update
        {kFree, 0, 1.0f, 0.1f, 0, 11},          // a burst of 0 counts as 1
    };
    for (const Case& c : cases) {
        ParticleEmitterSettings s = PlainEmitter(c.kind);
        s.settings[S::kEmitOnce] = c.emitOnce;
        s.SetFloat(S::kLifetime, c.lifetime);
        s.SetFloat(S::kEmitInterval, c.interval);
        s.settings[S::kBurstCount] = c.burst;
        Emitter e(s);
        EXPECT_EQ(e->GetParticles().size(), c.ring) << c.kind << " " << c.lifetime << "/" << c.interval;
        // A reset keeps that size (and the ring all dead, the age back at the start time).
        e->Update(0.05f);
        // The update before this moved the age off 0, so the check below shows that Reset puts it
        // back.
        e->Reset();
        EXPECT_EQ(e->GetParticles().size(), c.ring);
        EXPECT_TRUE(e.Live().empty());
        EXPECT_FLOAT_EQ(e->GetAge(), 0.0f);
    }
}

TEST_F(ParticleTest, TheFirstUpdateEmitsAtOnceAndStepsTheNewParticlesByTheLeftover)
{
    ParticleEmitterSettings s = PlainEmitter(kFree);
    s.settings[S::kBurstCount] = 15;
    s.SetFloat(S::kLifetime, 3.25f);
    Emitter e(s, D3DXVECTOR3(1, 2, 3));
    // The timer starts one full interval ahead, which is why the first update emits: 0.1 + 0.05 =
    // 0.15, the burst takes 0.1, and 0.05 is left over.
    e->Update(0.05f);
    EXPECT_EQ(e->GetParticleCount(), 15u);
    EXPECT_NEAR(e->GetEmitTimer(), 0.05f, 1e-6f);
    for (const ParticleRecord& p : e.Live()) {
        EXPECT_NEAR(p.life, 3.25f - 0.05f - 0.05f, 1e-5f);   // born at lifetime - timer, then stepped
        // One step of 0.05 s at speed 10 towards -z takes z from 3 to 2.5.
        EXPECT_NEAR(p.position.z, 3.0f - 10.0f * 0.05f, 1e-5f);
        EXPECT_FLOAT_EQ(p.position.x, 1.0f);
    }
    // Emit once: never again.
    for (int i = 0; i < 10; ++i) e->Update(0.1f);
    // One more second has passed and the particles had about 3.15 s left, so none has died and the
    // count must still be one burst.
    EXPECT_EQ(e.Live().size(), 15u);
}

TEST_F(ParticleTest, GravityTakesTenSubStepsAboveAQuarterSecond)
{
    // The two steps lie on either side of the limit: 0.25 itself still goes in one step, 0.3 is
    // cut into ten of 0.03.
    for (float dt : {0.3f, 0.25f}) {
        ParticleEmitterSettings s = PlainEmitter(kFree);
        s.settings[S::kGravityEnabled] = 1;
        s.SetFloat(S::kGravity + 2, 45.0f);
        Emitter e(s);
        // A short update gives birth to the particle first, so the step under test starts from a
        // known position and velocity.
        e->Update(0.01f);
        ASSERT_EQ(e.Live().size(), 1u);
        D3DXVECTOR3 position = e.Live()[0].position, velocity = e.Live()[0].velocity;
        const int steps = dt > 0.25f ? 10 : 1;
        const float h = dt / static_cast<float>(steps);
        for (int i = 0; i < steps; ++i) {
            // Velocity is changed before position, and the order shows in the result. For 0.3 s,
            // gravity alone moves the particle 45 x 0.03 x 0.03 x 55 = 2.23 in ten steps, but 45 x
            // 0.3 x 0.3 = 4.05 in a single one.
            velocity.z += 45.0f * h;
            position.z += velocity.z * h;
        }
        e->Update(dt);
        EXPECT_NEAR(e.Live()[0].position.z, position.z, 1e-5f) << dt;
        EXPECT_NEAR(e.Live()[0].velocity.z, velocity.z, 1e-5f) << dt;
    }
}

TEST_F(ParticleTest, AParticleFallingPastTheEmittersLevelBouncesBackAtThreeQuartersSpeed)
{
    ParticleEmitterSettings s = PlainEmitter(kBillboard);
    s.settings[S::kGravityEnabled] = 1;
    s.settings[S::kBounce] = 1;
    s.SetFloat(S::kGravity + 2, 45.0f);   // larger z is lower: thrown up, it falls back down
    Emitter e(s, D3DXVECTOR3(0, 0, 5));
    e->Update(0.01f);
    // Holds the latest z, where larger means lower. The start value lets the loop begin, and the
    // count of 200 ends it if the particle never falls past 5.
    float lowest = -1e9f;
    for (int i = 0; i < 200 && lowest <= 5.0f; ++i) {
        e->Update(0.05f);
        lowest = e.Live()[0].position.z;
        EXPECT_LT(e.Live()[0].position.z, 5.0f + 45.0f * 0.05f) << i;
    }
    ASSERT_GT(lowest, 5.0f) << "the particle never came back down";
    // The particle is now below the level but still moving down; the turn comes in the next
    // update.
    const float falling = e.Live()[0].velocity.z;
    ASSERT_GT(falling, 0.0f);
    e->Update(0.05f);
    // The bounce reverses the speed first and gravity is added in the same step. A falling speed
    // of 8 gives -6 + 2.25 = -3.75. The position restarts from the level, not from the depth
    // reached: 5 - 3.75 x 0.05 = 4.8125.
    const float bounced = -0.75f * falling + 45.0f * 0.05f;
    EXPECT_NEAR(e.Live()[0].velocity.z, bounced, 1e-4f);
    EXPECT_NEAR(e.Live()[0].position.z, 5.0f + bounced * 0.05f, 1e-4f);
}

TEST_F(ParticleTest, OpacityFadesInAndOutAndSizesGrow)
{
    ParticleEmitterSettings s = PlainEmitter(kFree);
    s.SetFloat(S::kFadeIn, 1.0f);
    s.SetFloat(S::kFadeOut, 2.0f);
    s.SetFloat(S::kOpacity, 0.8f);
    s.SetFloat(S::kEndWidth, 3.0f);   // grows from 1 to 3 over its 10 s
    Emitter e(s);
    e->Update(0.05f);   // born at 10 - 0.05 and stepped by 0.05: 0.1 s old
    // Fade-in is age over fade-in time, times the set opacity: 0.1 / 1 x 0.8 = 0.08.
    EXPECT_NEAR(e.Live()[0].opacity, 0.1f * 0.8f, 1e-5f);
    e->Update(0.4f);
    EXPECT_NEAR(e.Live()[0].opacity, 0.5f * 0.8f, 1e-5f);
    for (int i = 0; i < 15; ++i) e->Update(0.5f);   // 8 s old: 2 s left
    e->Update(1.0f);                                   // 1 s left of a 2 s fade-out
    // At 9 s old, 1 s is left of the 2 s fade-out, so half of 0.8 remains.
    EXPECT_NEAR(e.Live()[0].opacity, 0.4f, 1e-4f);
    // Grown for every step since its birth: 0.05 + 0.4 + 7.5 + 1 s at 0.2 a second.
    EXPECT_NEAR(e.Live()[0].width, 1.0f + 8.95f * 0.2f, 1e-4f);
    // Start and end height are both 1, so the growth rate is 0 while the width changes.
    EXPECT_FLOAT_EQ(e.Live()[0].height, 1.0f);
}

TEST_F(ParticleTest, ColourKeysArePickedAndWhiteStandsInForNone)
{
    ParticleEmitterSettings s = PlainEmitter(kBillboard);
    s.settings[S::kBurstCount] = 40;
    Emitter white(s);
    white->Update(0.05f);
    for (const ParticleRecord& p : white.Live())
        for (float c : p.colour.rgba) EXPECT_FLOAT_EQ(c, 1.0f);

    s.colorKeys = {ParticleColorKey{{1, 0, 0, 1}}, ParticleColorKey{{0, 0, 1, 1}}};
    Emitter keyed(s);
    keyed->Update(0.05f);
    // The two keys share no full red or blue component, so a pure pick adds to one counter and an
    // even blend would add to neither. The total of 40 and the two checks above 0 together show
    // that both keys are in use.
    int red = 0, blue = 0;
    for (const ParticleRecord& p : keyed.Live()) {
        red += p.colour.rgba[0] == 1.0f;
        blue += p.colour.rgba[2] == 1.0f;
    }
    EXPECT_EQ(red + blue, 40);
    EXPECT_GT(red, 0);
    EXPECT_GT(blue, 0);
}

TEST_F(ParticleTest, AWindowOfNoDurationEndsADirectionalEmitterButNeverABillboard)
{
    ParticleEmitterSettings s = PlainEmitter(kDirectional);
    // Duration 0 makes the emission window close at the moment it opens, at 0.5 s.
    s.SetFloat(S::kDuration, 0.0f);
    s.SetFloat(S::kStartTime, 0.5f);
    s.settings[S::kEmitOnce] = 0;
    Emitter directional(s);
    directional->Update(0.25f);
    directional->Update(0.25f);   // age 0.5: not past the start yet
    EXPECT_EQ(directional->IsAlive(), 1);
    // The age is now 0.75, past the start, and the directional emitter ends without having a
    // living particle.
    directional->Update(0.25f);
    EXPECT_EQ(directional->IsAlive(), 0);
    EXPECT_TRUE(directional.Live().empty());

    s.kindName = kBillboard;
    s.SetFloat(S::kLifetime, 1.0f);
    Emitter billboard(s);
    // These 20 s are twenty lifetimes of 1 s, so particles alive at the end must have been emitted
    // long after the empty window.
    for (int i = 0; i < 200; ++i) billboard->Update(0.1f);
    EXPECT_EQ(billboard->IsAlive(), 1);
    EXPECT_GT(billboard->GetParticleCount(), 0u);
    // An explicit Stop does end the billboard, which the closed window did not.
    billboard->Stop();
    EXPECT_EQ(billboard->IsAlive(), 0);
}

TEST_F(ParticleTest, NoIntervalEmitsOneBurstPerUpdateAndNeverSpins)
{
    ParticleEmitterSettings s = PlainEmitter(kFree);
    // Taking an interval of 0 off a timer would never use it up, so this case needs its own path
    // to one burst per update.
    s.SetFloat(S::kEmitInterval, 0.0f);
    s.settings[S::kEmitOnce] = 0;
    s.settings[S::kBurstCount] = 3;
    Emitter e(s);
    for (int i = 0; i < 5; ++i) e->Update(0.02f);
    // The lifetime is 10 s, so none of the bursts has aged out after 0.1 s. The live count stays
    // at 3 because a ring without an interval has room for one burst.
    EXPECT_EQ(e.Live().size(), 3u);
    EXPECT_EQ(e->GetParticleCount(), 3u);
}

TEST_F(ParticleTest, ABillboardSpreadsABurstBackAlongItsMovement)
{
    ParticleEmitterSettings s = PlainEmitter(kBillboard);
    s.settings[S::kEmitOnce] = 0;
    // With no speed the particles stay where they were born, so their x values show the birth
    // points directly.
    s.SetFloat(S::kSpeed, 0.0f);
    Emitter e(s, D3DXVECTOR3(0, 0, 0));
    e->SetPosition(D3DXVECTOR3(10, 0, 0));   // from the origin: previous = the new position
    e->SetPosition(D3DXVECTOR3(20, 0, 0));   // previous 10
    e->Update(0.25f);                        // timer 0.35: bursts at 0.25, 0.15 and 0.05 left
    std::vector<float> xs;
    for (const ParticleRecord& p : e.Live()) xs.push_back(p.position.x);
    ASSERT_EQ(xs.size(), 3u);
    // The earliest burst has the most time left over and lies farthest back on the path from 10 to
    // 20: about 12.86, then 15.71 and 18.57.
    EXPECT_NEAR(xs[0], 20.0f - 10.0f * 0.25f / 0.35f, 1e-4f);
    EXPECT_NEAR(xs[1], 20.0f - 10.0f * 0.15f / 0.35f, 1e-4f);
    EXPECT_NEAR(xs[2], 20.0f - 10.0f * 0.05f / 0.35f, 1e-4f);
}

TEST_F(ParticleTest, DrawsComeFromTheCosmeticGeneratorAlone)
{
    // Each call builds a fresh emitter with direction variation and returns the x positions of one
    // burst, so the result depends on the generator's state at the call.
    auto positions = [] {
        ParticleEmitterSettings s = PlainEmitter(kFree);
        s.settings[S::kBurstCount] = 5;
        for (size_t i = S::kDirectionVariation; i < S::kDirectionVariation + 3; ++i) s.SetFloat(i, 1.0f);
        Emitter e(s);
        e->Update(0.05f);
        std::vector<float> xs;
        for (const ParticleRecord& p : e.Live()) xs.push_back(p.position.x);
        return xs;
    };
    GlobalMersenneTwister().Seed(99);
    bx_srand(5);
    CosmeticMersenneTwister().Seed(7);
    const std::vector<float> first = positions();
    // Both other generators were seeded before the particles were made. If emission had drawn from
    // either, the value taken here would differ from the first one after the same seed, which is
    // compared below.
    const uint32_t rules = GlobalMersenneTwister().NextUInt32();
    const int shared = bx_rand();
    GlobalMersenneTwister().Seed(99);
    bx_srand(5);
    EXPECT_EQ(GlobalMersenneTwister().NextUInt32(), rules);
    EXPECT_EQ(bx_rand(), shared);
    CosmeticMersenneTwister().Seed(7);
    EXPECT_EQ(positions(), first);
    CosmeticMersenneTwister().Seed(8);
    // A different seed must change the positions; otherwise the equality above would hold for
    // particles without any randomness.
    EXPECT_NE(positions(), first);
}

TEST_F(ParticleTest, TheManagerListsAtMost255EffectsAndNeverReusesAnId)
{
    ASSERT_EQ(CreateParticleEffectManager(), 1);
    CParticleEffectManager* m = GetParticleEffectManager();
    const ParticleEffectSettings settings = Effect("Sparks", {PlainEmitter(kFree)});
    for (int32_t i = 0; i < 255; ++i) {
        int32_t id = -5;
        // The effect pointer may be null when the caller wants no reference; the id still comes
        // back.
        ASSERT_EQ(m->CreateEffect(settings, D3DXVECTOR3(0, 0, 0), nullptr, &id), 1);
        ASSERT_EQ(id, i);
    }
    int32_t id = 77;
    // A marker value that is never dereferenced. A refused creation sets the id to -1 but must
    // leave the effect pointer as it was.
    CParticleEffect* effect = reinterpret_cast<CParticleEffect*>(1);
    EXPECT_EQ(m->CreateEffect(settings, D3DXVECTOR3(0, 0, 0), &effect, &id), 0);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(effect, reinterpret_cast<CParticleEffect*>(1));
    EXPECT_EQ(m->GetEffectCount(), 255u);

    // Ids 0 to 254 have been given out, so 255 is unknown here and the call reports false.
    EXPECT_FALSE(m->StopEffect(255));
    EXPECT_TRUE(m->StopEffect(3));
    // The stopped effect leaves the list during the update, which makes room for one more.
    m->Update(0.01f);
    EXPECT_EQ(m->GetEffectCount(), 254u);
    effect = nullptr;
    ASSERT_EQ(m->CreateEffect(settings, D3DXVECTOR3(0, 0, 0), &effect, &id), 1);
    // The new effect gets neither the freed id 3 nor a gap: the refused creation used up no
    // number, so 255 follows 254.
    EXPECT_EQ(id, 255);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetId(), 255);
    EXPECT_EQ(effect->GetName(), "Sparks");
    EXPECT_EQ(effect->GetRefCount(), 2);   // the list's and the caller's
    effect->Release();
}

TEST_F(ParticleTest, AStoppedOrFinishedEffectGoesEvenWhenItIsTheOnlyOne)
{
    CreateParticleEffectManager();
    CParticleEffectManager* m = GetParticleEffectManager();
    ParticleEmitterSettings brief = PlainEmitter(kDirectional);
    brief.SetFloat(S::kDuration, 0.1f);
    brief.SetFloat(S::kLifetime, 0.2f);
    // The caller's reference keeps the effect readable after the manager has dropped it from its
    // list.
    CParticleEffect* effect = nullptr;
    int32_t id = -1;
    m->CreateEffect(Effect("Brief", {brief}), D3DXVECTOR3(0, 0, 0), &effect, &id);
    // One second in all, well past the 0.1 s window plus the 0.2 s lifetime.
    for (int i = 0; i < 10; ++i) m->Update(0.1f);   // emitted, died, then the effect stopped
    EXPECT_EQ(effect->IsRunning(), 0);
    EXPECT_EQ(effect->GetEmitterCount(), 0u);
    EXPECT_EQ(m->GetEffectCount(), 0u);
    effect->Release();

    m->CreateEffect(Effect("Lone", {PlainEmitter(kFree)}), D3DXVECTOR3(0, 0, 0), nullptr, &id);
    EXPECT_TRUE(m->StopEffect(id));
    // An update of no length is enough to remove a stopped effect.
    m->Update(0.0f);
    EXPECT_EQ(m->GetEffectCount(), 0u);
    EXPECT_EQ(m->Render(), S_OK);   // nothing listed
}

TEST_F(ParticleTest, PauseFreezeHideAndUnknownKinds)
{
    CreateParticleEffectManager();
    CParticleEffectManager* m = GetParticleEffectManager();
    ParticleEmitterSettings unknown = PlainEmitter(kFree);
    unknown.kindName = "ParticleEmitter_freeRotatingQuad";   // kinds are compared exactly
    CParticleEffect *a = nullptr, *b = nullptr;
    int32_t ida = -1, idb = -1;
    m->CreateEffect(Effect("A", {PlainEmitter(kFree), unknown}), D3DXVECTOR3(0, 0, 0), &a, &ida);
    m->CreateEffect(Effect("B", {PlainEmitter(kFree)}), D3DXVECTOR3(0, 0, 0), &b, &idb);
    // The emitter of unknown kind is left out, and the effect is still created with the other one.
    EXPECT_EQ(a->GetEmitterCount(), 1u);

    m->SetPaused(1);
    m->Update(1.0f);
    // A pause holds back the time of both effects; the freeze further down holds back just the one
    // named by its id.
    EXPECT_FLOAT_EQ(a->GetElapsedTime(), 0.0f);
    EXPECT_FLOAT_EQ(b->GetElapsedTime(), 0.0f);
    m->SetPaused(0);
    EXPECT_TRUE(m->SetEffectFrozen(ida, 1));
    EXPECT_FALSE(m->SetEffectFrozen(99, 1));
    m->Update(1.0f);
    EXPECT_FLOAT_EQ(a->GetElapsedTime(), 0.0f);
    EXPECT_FLOAT_EQ(b->GetElapsedTime(), 1.0f);

    EXPECT_TRUE(m->SetEffectHidden(idb, 1));
    EXPECT_EQ(b->IsHidden(), 1);
    EXPECT_TRUE(m->SetEffectPosition(idb, D3DXVECTOR3(4, 5, 6)));
    D3DXVECTOR3 at;
    // The effect passes its new position on to its emitter at once, without an update between.
    b->GetEmitter(0)->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.y, 5.0f);
    m->StopAllEffects();
    // Stopping takes effect immediately; the held references make both effects safe to ask and are
    // given back below.
    EXPECT_EQ(a->IsRunning() + b->IsRunning(), 0);
    a->Release();
    b->Release();
}

TEST_F(ParticleTest, EffectsAreDrawnFarthestFirstAndEqualDistancesInListOrder)
{
    CreateParticleEffectManager();
    CParticleEffectManager* m = GetParticleEffectManager();
    const ParticleEffectSettings settings = Effect("Dot", {PlainEmitter(kFree)});
    // Without a device the camera point is the origin.
    const D3DXVECTOR3 at[] = {{10, 0, 0}, {0, 20, 0}, {0, 0, 15}, {0, -10, 0}, {30, 0, 0}};
    // Ids match the array indices, as a new manager counts from 0.
    for (const D3DXVECTOR3& p : at) m->CreateEffect(settings, p, nullptr, nullptr);
    EXPECT_EQ(m->Render(), S_OK);
    // The distances are 10, 20, 15, 10 and 30. That puts 4, 1 and 2 first, and the tie at 10 keeps
    // 0 before 3.
    EXPECT_EQ(m->GetLastDrawOrder(), (std::vector<int32_t>{4, 1, 2, 0, 3}));
}

TEST_F(ParticleTest, TheDrawingNodeIsADeferredMarkedNodeThatDrawsOnlyWithAManager)
{
    CDrawParticlesNode* node = new CDrawParticlesNode;
    node->AddRef();
    EXPECT_STREQ(node->GetName(), "DrawParticlesNode");
    EXPECT_TRUE(node->IsDeferred());
    EXPECT_EQ(node->Render(nullptr), S_OK);   // no manager: nothing, still 0

    IDrawParticlesNode* marker = nullptr;
    ASSERT_TRUE(node->QueryInterface(IID_IDrawParticlesNode, reinterpret_cast<void**>(&marker)));
    // Each successful query adds a reference for the caller, whichever interface is asked for. The
    // count goes from 1 to 2 and then 3, and the two releases below take it back to 1.
    EXPECT_EQ(node->GetRefCount(), 2);
    ISceneNode* asNode = nullptr;
    ASSERT_TRUE(node->QueryInterface(IID_ISceneNode, reinterpret_cast<void**>(&asNode)));
    EXPECT_EQ(marker->Release(), 2);
    EXPECT_EQ(asNode->Release(), 1);
    // The last reference, through the marker, ends the node (ASan sees a leak otherwise).
    EXPECT_EQ(static_cast<IDrawParticlesNode*>(node)->Release(), 0);
}

} // namespace
} // namespace bxtest
