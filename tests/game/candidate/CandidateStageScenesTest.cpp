// The campaign's candidate scenes on the shipped art: the stage with its modes, spots, confetti,
// victory hops and speech sway, and the interview studio with candidate and host; the rules
// directly, the pictures with and without the render thread (a PNG per view in
// "candidate-figure-pictures" under the build folder).
#include "tests/game/candidate/CandidateSceneSupport.h"

#include <sndfile.h>

#include <cmath>

#include "engine/foundation/MersenneTwister.h"
#include "engine/foundation/SoundManager.h"
#include "engine/scene/CParticleEffect.h"
#include "engine/scene/CParticleEmitterBase.h"
#include "engine/scene/CSceneGraphic.h"
#include "game/candidate/CCandidateInterviewScene.h"
#include "game/candidate/CCandidateStageScene.h"
#include "platform/miles/MilesMixing.h"
#include "tests/engine/foundation/FoundationTestLog.h"

namespace bxtest {
namespace {

// Used for the bow in the speech test; the other angles below are written straight in radians.
constexpr float kPi = 3.14159265358979f;

// Compares entry by entry with EXPECT, so one failing run lists each entry that is off. The
// default tolerance of 1e-3 absorbs the rounding left when a test rebuilds a pose with its own
// sines and matrix products.
void ExpectMatrixNear(const D3DXMATRIX& a, const D3DXMATRIX& b, const char* what, float tolerance = 1e-3f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << what << " [" << r << "][" << c << "]";
}

D3DXMATRIX LocalOf(ISceneNode* node)
{
    D3DXMATRIX m;
    node->GetLocalTransform(&m);
    return m;
}

// Reads the rotation of part 1, which the tests treat as the head. A node that is no candidate
// figure gives the identity, so a wrong node shows up as a failed comparison and not as a crash.
D3DXMATRIX HeadOf(ISceneNode* node)
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    if (auto* g = dynamic_cast<CCandidateGraphic*>(static_cast<CSceneNode*>(node))) g->GetPartRotation(1, &m);
    return m;
}

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = a - b;
    return D3DXVec3Length(&d);
}

// Null for a null node or one of another kind. The static_cast comes first because the
// dynamic_cast starts from CSceneNode, so the node passed must really be a CSceneNode.
CCandidateGraphic* FigureOf(ISceneNode* node) { return dynamic_cast<CCandidateGraphic*>(static_cast<CSceneNode*>(node)); }

// Where the nose stands as drawn, the head's turn included.
D3DXVECTOR3 NoseTip(CCandidateGraphic* g)
{
    D3DXMATRIX base, worlds[CCandidateGraphic::kPartCount];
    bool drawn[CCandidateGraphic::kPartCount];
    // The part matrices are built on top of the figure's own world matrix, so the result is in
    // world space and can be compared between two figures. The position is the translation row,
    // _41 to _43.
    g->GetWorldTransform(&base);
    g->GetPartWorlds(base, worlds, drawn);
    EXPECT_TRUE(drawn[CCandidateGraphic::kNose]);
    return D3DXVECTOR3(worlds[CCandidateGraphic::kNose]._41, worlds[CCandidateGraphic::kNose]._42,
                       worlds[CCandidateGraphic::kNose]._43);
}

CSceneGraphic* SetOf(ISceneNode* node) { return dynamic_cast<CSceneGraphic*>(static_cast<CSceneNode*>(node)); }

// An empty string stands both for a node that is no scene graphic and for an attribute without a
// texture, so a test can expect "" after a picture failed to load.
std::string TextureOf(ISceneNode* node, uint32_t attribute)
{
    CSceneGraphic* g = SetOf(node);
    CTextureWrapper* t = g ? g->GetAttributeTexture(attribute) : nullptr;
    return t ? t->GetPath() : std::string();
}

// Sound files of lengths that tell them apart: the sound that played is the latest sample's length.
void WriteSilence(const std::filesystem::path& path, int milliseconds)
{
    // Creates the missing folders first, since sf_open does not make them and would return null.
    std::filesystem::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    // Mono at 44100 Hz, so one float is one frame: 100 ms gives 44100 * 100 / 1000 = 4410 frames.
    std::vector<float> data(static_cast<size_t>(44100) * milliseconds / 1000, 0.0f);
    sf_writef_float(f, data.data(), static_cast<sf_count_t>(data.size()));
    sf_close(f);
}

struct Sound {
    const char* name;
    int milliseconds;
};
// The lengths lie 100 ms apart, far more than the 5 ms LastSound allows, so a length matches one
// entry at most. A sound added here needs a length of its own.
constexpr Sound kSounds[] = {{"Boing_01", 100}, {"CrowdCheer_1", 200}, {"CrowdCheer_2", 300},
                             {"CrowdCheer_5", 400}, {"CrowdCheer_7", 500}};

// Owns one reference to the stage and one to the configuration for each test. The ASSERTs in its
// helpers leave only the helper, not the test that called it, so a test goes on after a failed
// BuildAt.
class StageSceneTest : public CandidateSceneTest {
protected:
    void SetUp() override
    {
        CandidateSceneTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function; without this check
        // the code below would run on a half prepared fixture.
        if (HasFatalFailure()) return;
        // Made before the stage is fetched and destroyed after it is released, because the stage
        // creates its confetti through this manager.
        CreateParticleEffectManager();
        stage_ = dynamic_cast<CCandidateStageScene*>(GetCandidateScene(CCandidateScene::kStage));
        ASSERT_NE(stage_, nullptr);
        shown_ = stage_;
        config_ = ColouredConfig();
        ASSERT_NE(config_, nullptr);
    }

    void TearDown() override
    {
        // The null checks matter because TearDown also runs when SetUp stopped early. The test's
        // own references go first, then the scene cache, then the particle and sound services, and
        // the base fixture last.
        if (config_) config_->Release();
        if (stage_) stage_->Release();
        ReleaseCandidateScenes();
        DestroyParticleEffectManager();
        sound_.reset();
        MilesSetManualMixing(false);
        CandidateSceneTest::TearDown();
    }

    // Built with its camera set up at the frame.
    void BuildAt(const char* camera)
    {
        // The name is set before the scene exists and is kept until the frame can be found. The
        // stage empties it once the camera is set up, which is what the wait below looks for.
        stage_->SetCameraName(camera);
        stage_->CreateScene();
        // The second call is deliberate: it must not add another stage, and the first test counts
        // the background nodes to prove it.
        stage_->CreateScene();
        ASSERT_TRUE(stage_->IsBuilt());
        // Frames have to run here because the model is not ready as soon as CreateScene returns.
        // An empty camera name means the camera frame was found, so tests may look up spots
        // afterwards.
        ASSERT_TRUE(SceneFramesUntil([this] { return stage_->GetCameraName().empty(); }));
        GiveViewport();
    }

    void Place(int32_t mode, CCandidateConfig* candidate, CCandidateConfig* mate)
    {
        // The mode and both configurations only take effect on the figures in PlaceCandidates, so
        // that call comes last. A null configuration leaves its figure out, or removes it if it
        // stood there. The same configuration may serve both figures.
        stage_->SetStageMode(mode);
        stage_->SetCandidateConfig(candidate);
        stage_->SetRunningMateConfig(mate);
        stage_->PlaceCandidates();
    }

    void StartSounds()
    {
        // The files must be on disk before BuildCatalogue scans the folder, and manual mixing is
        // switched on before the sound manager starts its driver.
        for (const Sound& s : kSounds) WriteSilence(dir_.path() / "sounds" / "Sfx" / (std::string(s.name) + ".wav"), s.milliseconds);
        MilesSetManualMixing(true);
        sound_ = std::make_unique<SoundManager>();
        sound_->SetRedistDirectory("Miles");
        sound_->Startup();
        ASSERT_NE(sound_->GetDigitalDriver(), nullptr);
        sound_->BuildCatalogue((dir_.path() / "sounds").string().c_str());
    }

    // The sound the stage played last ("" for none).
    std::string LastSound()
    {
        // Tests that never call StartSounds have no sound manager and get "".
        HSAMPLE sample = sound_ ? sound_->GetLatestSample() : nullptr;
        if (!sample) return "";
        S32 total = 0, current = 0;
        // The total length identifies the file, not the play position. A total of 302 ms is 2 ms
        // from 300 and gives "CrowdCheer_2"; 150 ms fits nothing and gives "?".
        AIL_sample_ms_position(sample, &total, &current);
        for (const Sound& s : kSounds)
            if (std::abs(total - s.milliseconds) < 5) return s.name;
        return "?";
    }

    CCandidateStageScene* stage_ = nullptr;
    CCandidateConfig* config_ = nullptr;
    std::unique_ptr<SoundManager> sound_;
};

using StageRules = StageSceneTest;
using StagePictures = StageSceneTest;

// Runs one stage through all its placement modes in turn, then through nudges, pictures and camera
// moves. The steps build on each other: the nudge checks use the figure left by mode 3, the last
// case of the loop.
TEST_P(StageRules, BuiltOnceFiguresStandOnTheSpotsOfEachModeAndPicturesReachTheStage)
{
    BuildAt("Cam_Speech");
    ISceneNode* root = stage_->GetScene()->GetRootNode();
    uint32_t stages = 0;
    // Each comparison adds 0 or 1, so the sum counts the root's children with that name.
    // FindByName alone could not reveal a duplicate.
    for (uint32_t i = 0; i < root->GetChildCount(); ++i) stages += std::string(root->GetChild(i)->GetName()) == "CandidateStageBG";
    EXPECT_EQ(stages, 1u) << "built once";
    ISceneNode* background = root->FindByName("CandidateStageBG");
    EXPECT_NE(TextureOf(background, 4).find("GameLogo.png"), std::string::npos);
    EXPECT_NE(TextureOf(background, 7).find("US_Flag_50.png"), std::string::npos);
    // The starting state of the two party switches; SetPartyLogoBackground(1) below swaps them to
    // 0 and 1.
    EXPECT_EQ(SetOf(background)->GetDrawAttribute1(), 1);
    EXPECT_EQ(SetOf(background)->GetDrawAttribute2(), 0);

    struct Case {
        int32_t mode;
        const char* spot;
        bool mate;
    };
    // The candidate's spot changes with the mode, while a running mate is expected at
    // "Runningmate_Endgame" in mode 1 as well as in mode 3. The mode 2 case passes no mate, which
    // also checks that the mate from mode 1 is removed.
    for (const Case& c : {Case{1, "Candidate", true}, Case{2, "Candidate_Speeh", false}, Case{3, "Candidate_Endgame", true}}) {
        Place(c.mode, config_, c.mate ? config_ : nullptr);
        ISceneNode* candidate = stage_->GetCandidateNode();
        ASSERT_NE(candidate, nullptr) << c.mode;
        EXPECT_STREQ(candidate->GetName(), "StageCandidate");
        EXPECT_EQ(FigureOf(candidate)->GetBobRange(), D3DXVECTOR3(2, 2, 2)) << c.mode;
        EXPECT_EQ(FigureOf(candidate)->IsLookingAtCamera(), c.mode == 3) << "only the winner looks at the camera";
        D3DXMATRIX spot;
        // ASSERT and not EXPECT, because FindSpot fills in a fallback matrix when it fails and the
        // comparison would then test the wrong spot.
        ASSERT_TRUE(stage_->FindSpot(c.spot, &spot)) << c.spot;
        ExpectMatrixNear(LocalOf(candidate), spot, c.spot);
        EXPECT_EQ(stage_->GetRunningMateNode() != nullptr, c.mate) << c.mode;
        if (c.mate) {
            EXPECT_STREQ(stage_->GetRunningMateNode()->GetName(), "StageRunningMate");
            ASSERT_TRUE(stage_->FindSpot("Runningmate_Endgame", &spot));
            ExpectMatrixNear(LocalOf(stage_->GetRunningMateNode()), spot, "running mate");
        }
    }

    // The screens' head nudges reach the figure as one bob push.
    CCandidateGraphic* figure = FigureOf(stage_->GetCandidateNode());
    // Clears any push left from placing the figure, so the value read below comes from the nudges
    // alone.
    figure->SetBobAcceleration(D3DXVECTOR3(0, 0, 0));
    // Nudges add up until the next Update: x is 1 + 1 = 2 and z is 1 + 0.5 = 1.5. The second
    // argument ends up in z, not y.
    stage_->AddHeadNudge(1, 1);
    stage_->AddHeadNudge(1, 0.5f);
    stage_->Update(0.0f);
    D3DXVECTOR3 pushed;
    figure->GetBobAcceleration(&pushed);
    EXPECT_FLOAT_EQ(pushed.x, 2.0f);
    EXPECT_FLOAT_EQ(pushed.z, 1.5f);
    figure->SetBobAcceleration(D3DXVECTOR3(0, 0, 0));
    // A second Update with no new nudge must leave the cleared push at zero, which shows that the
    // stored sum was emptied when it was handed over.
    stage_->Update(0.0f);
    figure->GetBobAcceleration(&pushed);
    EXPECT_FLOAT_EQ(pushed.x, 0.0f) << "given once";

    // Pictures: the party's switches, the flag and the stage's picture.
    stage_->SetPartyLogoBackground(1);
    EXPECT_EQ(SetOf(background)->GetDrawAttribute1(), 0);
    EXPECT_EQ(SetOf(background)->GetDrawAttribute2(), 1);
    stage_->SetStageImage("gfx/logos/GameLogo.png");
    EXPECT_NE(TextureOf(background, 8).find("GameLogo.png"), std::string::npos);
    // A file that cannot be found leaves the flag's attribute without a texture path; the flag
    // shown before does not stay.
    stage_->SetFlagTexture("gfx/logos/NoSuchFlag.png");
    EXPECT_EQ(TextureOf(background, 7), "");

    // A camera move to a frame of the stage waits for the next update; a frame it lacks moves
    // nothing.
    EXPECT_EQ(stage_->SetCamera("Cam_Endgame", 0.0f), S_OK);
    EXPECT_EQ(stage_->HasPendingCameraMove(), 1);
    // With a duration of 0 the camera reaches the frame in this one update, so its path pose can
    // be compared at once.
    stage_->Update(0.0f);
    D3DXVECTOR3 expected, direction, position, looking;
    ASSERT_TRUE(stage_->CameraPoseFromFrame("Cam_Endgame", &expected, &direction));
    stage_->GetScene()->GetCamera()->GetPathPose(&position, &looking);
    EXPECT_NEAR(Distance(position, expected), 0.0f, 1e-3f);
    // An unknown frame also returns S_OK, so the pending flag is the only sign that no move was
    // queued.
    EXPECT_EQ(stage_->SetCamera("Cam_Nowhere", 1.0f), S_OK);
    EXPECT_EQ(stage_->HasPendingCameraMove(), 0);

    // No configuration removes the figures.
    Place(0, nullptr, nullptr);
    // Both the stage's own pointers and the scene graph must let go of the figures, hence the
    // extra search by name below.
    EXPECT_EQ(stage_->GetCandidateNode(), nullptr);
    EXPECT_EQ(stage_->GetRunningMateNode(), nullptr);
    EXPECT_EQ(root->FindByName("StageCandidate"), nullptr);
}

// Mode 3 creates the confetti frozen and hidden. The victory animation releases it, and leaving
// the mode or calling RemoveConfetti takes it away. Effect counts are read after a particle
// update, once removals have gone through.
TEST_P(StageRules, TheEndOfTheGameMakesThreeConfettiEffectsAndLeavesNoneBehind)
{
    BuildAt("Cam_Endgame");
    CParticleEffectManager* particles = GetParticleEffectManager();
    stage_->SetStageMode(3);
    const int32_t firstId = stage_->GetConfettiId(0);
    // Entering mode 3 again must replace the effects, not add to them: the count stays at 3 and
    // the ids change.
    stage_->SetStageMode(3);
    particles->Update(0.0f);
    EXPECT_EQ(particles->GetEffectCount(), 3u) << "the first three went";
    EXPECT_NE(stage_->GetConfettiId(0), firstId);
    ASSERT_NE(stage_->GetParticlesNode(), nullptr);
    EXPECT_EQ(stage_->GetScene()->GetRootNode()->FindByName("DrawParticlesNode"), stage_->GetParticlesNode());
    for (int32_t i = 0; i < 3; ++i) {
        CParticleEffect* effect = stage_->GetConfettiEffect(i);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetName(), "VictoryConfettiEffect" + std::to_string(i + 1));
        EXPECT_TRUE(effect->IsFrozen() && effect->IsHidden()) << "waits for the victory";
        D3DXMATRIX emitter;
        ASSERT_TRUE(stage_->FindSpot(("Emitter_" + std::to_string(i + 1)).c_str(), &emitter));
        const D3DXVECTOR3& at = effect->GetPosition();
        // Each effect sits 10 above its emitter frame and 35 back along z. A frame at (5, 20, 0)
        // would put it at (5, 30, -35).
        EXPECT_NEAR(at.x, emitter._41, 1e-3f);
        EXPECT_NEAR(at.y, emitter._42 + 10, 1e-3f);
        EXPECT_NEAR(at.z, emitter._43 - 35, 1e-3f);
        ASSERT_EQ(effect->GetEmitterCount(), 1u);
        auto* e = dynamic_cast<CParticleEmitterBase*>(effect->GetEmitter(0));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetKind(), CParticleEmitterBase::kFreeRotating);
        const ParticleEmitterSettings& s = e->GetSettings();
        using B = CParticleEmitterBase;
        EXPECT_EQ(s.textureName, "");
        EXPECT_EQ(s.settings[B::kTextured], 0u);
        // Vector settings take consecutive slots, so the base index is x, + 1 is y and + 2 is z.
        // The start time of 0.5 s matters elsewhere too: the picture test relies on it when it
        // expects no confetti after 0.4 s.
        const std::pair<size_t, float> floats[] = {
            {B::kStartTime, 0.5f}, {B::kDuration, 0.0f}, {B::kEmitInterval, 0.025f}, {B::kDirection + 1, -1.0f},
            {B::kDirectionVariation, 1.0f}, {B::kDirectionVariation + 1, 0.0f}, {B::kStartWidth, 1.0f},
            {B::kEndHeight, 1.0f}, {B::kFadeIn, 0.1f}, {B::kFadeOut, 0.25f}, {B::kFadeOutVariation, 0.1f},
            {B::kSpinVariation, 10.0f}, {B::kSpinVariation + 2, 10.0f}, {B::kLifetime, 2.25f}, {B::kOpacity, 1.0f},
            {B::kSpeed, 35.0f}, {B::kSpeedVariation, 5.0f}, {B::kGravity + 2, 30.0f}};
        for (const auto& [index, value] : floats) EXPECT_FLOAT_EQ(s.GetFloat(index), value) << "setting " << index;
        EXPECT_EQ(s.settings[B::kBurstCount], 3u);
        EXPECT_EQ(s.settings[B::kEmitOnce], 0u);
        EXPECT_EQ(s.settings[B::kGravityEnabled], 1u);
        EXPECT_EQ(s.settings[B::kBounce], 0u);
        // Only the telling channels are checked: red in the first key, green in the second, and
        // blue without red in the third.
        ASSERT_EQ(s.colorKeys.size(), 3u);
        EXPECT_FLOAT_EQ(s.colorKeys[0].rgba[0], 1.0f);
        EXPECT_FLOAT_EQ(s.colorKeys[1].rgba[1], 1.0f);
        EXPECT_FLOAT_EQ(s.colorKeys[2].rgba[2], 1.0f);
        EXPECT_FLOAT_EQ(s.colorKeys[2].rgba[0], 0.0f);
    }
    // Another mode takes them away; so does RemoveConfetti.
    stage_->SetStageMode(1);
    particles->Update(0.0f);
    EXPECT_EQ(particles->GetEffectCount(), 0u);
    // An id of -1 means that the slot holds no effect.
    EXPECT_EQ(stage_->GetConfettiId(0), -1);
    stage_->SetStageMode(3);
    stage_->RemoveConfetti(1);
    particles->Update(0.0f);
    EXPECT_EQ(particles->GetEffectCount(), 0u);
}

// Steps the victory by hand with chosen frame times, so that each hop phase falls on a known
// animation time t: 2.0 in the air, 2.2 landed, 2.6 the next hop starting, 2.61 spinning.
TEST_P(StageRules, VictoryHopsWithABoundedFrameAndASpinningHopBoings)
{
    // The sounds must be in the catalogue before the victory starts, because the cheer is played
    // in the update that begins the animation.
    StartSounds();
    BuildAt("Cam_Endgame");
    Place(3, config_, config_);
    stage_->RequestAnimation(1);
    // RequestAnimation only records the wish; this update starts it. A frame time of 0 begins the
    // animation without moving its clock.
    stage_->Update(0.0f);
    ASSERT_EQ(stage_->GetAnimation(), 1);
    // rfind with position 0 tests for a prefix. Which cheer plays is left open, so any of the
    // CrowdCheer names passes.
    EXPECT_EQ(LastSound().rfind("CrowdCheer_", 0), 0u) << LastSound();
    D3DXMATRIX spot;
    ASSERT_TRUE(stage_->FindSpot("Candidate_Endgame", &spot));
    ExpectMatrixNear(stage_->GetStageMatrix(), spot, "stage matrix");
    for (int32_t i = 0; i < 3; ++i) {
        CParticleEffect* effect = stage_->GetConfettiEffect(i);
        ASSERT_NE(effect, nullptr);
        EXPECT_FALSE(effect->IsFrozen() || effect->IsHidden()) << "shown with the victory";
    }
    const float height = stage_->GetHopHeight();
    // The height of an ordinary hop is not fixed, so the test reads it back and derives the
    // expected pose from it.
    EXPECT_GE(height, 1.0f);
    EXPECT_LE(height, 10.0f);

    // Asked again while it runs: nothing restarts. A frame of 5 s moves the hop by 2 s.
    stage_->RequestAnimation(1);
    stage_->Update(5.0f);
    // The 2 s limit keeps one long frame from throwing the hop far ahead. Had the second request
    // restarted the animation, the figure would not be where the next block expects it.
    EXPECT_FLOAT_EQ(stage_->GetAnimationTime(), 2.0f);
    ISceneNode* candidate = stage_->GetCandidateNode();
    {
        // The tilt swings by up to 0.4712389 rad (27 degrees), scaled by the hop's height. With a
        // height of 10, sin(10) is about -0.544, so the tilt is about -0.256 rad; the lift is
        // sin(20) * 10, about 9.1.
        const float t = 2.0f, tilt = std::sin(5 * t) * 0.4712389f * (height / 10);
        D3DXMATRIX body = spot, turn, head;
        // The translation is taken out before turning and put back afterwards. Otherwise the
        // rotation would swing the figure around the scene's origin instead of its own.
        body._41 = body._42 = body._43 = 0;
        D3DXMatrixRotationZ(&turn, tilt);
        body = body * turn;
        body._41 = spot._41;
        body._42 = spot._42 + std::sin(10 * t) * height;
        body._43 = spot._43;
        ExpectMatrixNear(LocalOf(candidate), body, "tilting hop in the air");
        // The head turns against the body by 1.35 times the tilt, so it leans slightly past
        // upright. For a tilt of -0.256 rad that is about +0.346 rad, applied after the head's
        // kept pose.
        D3DXMatrixRotationZ(&turn, -1.35f * tilt);
        head = stage_->GetCandidateHeadMatrix() * turn;
        ExpectMatrixNear(HeadOf(candidate), head, "the head against the body");
    }

    // Landing: the running mate gets a push.
    CCandidateGraphic* mate = FigureOf(stage_->GetRunningMateNode());
    // Clears earlier pushes, so that the 2.0 read below can only come from the landing.
    mate->SetBobAcceleration(D3DXVECTOR3(0, 0, 0));
    stage_->Update(0.2f);   // t = 2.2: sin(22) < 0
    // The hop ends when sin(10 * t) falls below zero. That happens at t = 0.7 * pi, about 2.199,
    // so 2.2 is just past the landing.
    EXPECT_EQ(stage_->IsHopping(), 0);
    D3DXVECTOR3 push;
    mate->GetBobAcceleration(&push);
    EXPECT_FLOAT_EQ(push.z, 2.0f);

    // The next hop begins with a spinning kind: full height, "Boing_01", a pause first.
    uint32_t seed = 1;
    // Looks for a seed whose first draw below 10 is 9, the spinning kind wanted here. This works
    // only while the hop kind is the first number the stage draws from the cosmetic generator when
    // a hop begins.
    for (;; ++seed) {
        MersenneTwister probe;
        probe.Seed(seed);
        if (probe.RandomBelow(10) == 9) break;
    }
    // Seeded directly before the update; any other draw from this shared generator in between
    // would shift the sequence and change the hop kind.
    CosmeticMersenneTwister().Seed(seed);
    stage_->Update(0.4f);   // t = 2.6: sin(26) > 0
    EXPECT_EQ(stage_->GetHopKind(), 9);
    EXPECT_FLOAT_EQ(stage_->GetHopHeight(), 10.0f);
    EXPECT_EQ(LastSound(), "Boing_01");
    // The pause starts in full here; the frame that begins the hop does not shorten it.
    EXPECT_FLOAT_EQ(stage_->GetHopCountdown(), 0.25f);
    const float before = stage_->GetAnimationTime();
    // This frame uses up the whole 0.25 s pause and none of it reaches the animation clock. The
    // hop moves again only with the next frame, so 2.6 becomes 2.61.
    stage_->Update(0.25f);
    EXPECT_FLOAT_EQ(stage_->GetAnimationTime(), before) << "the pause holds the hop";
    stage_->Update(0.01f);
    const float t = stage_->GetAnimationTime();
    EXPECT_NEAR(t, 2.61f, 1e-4f);
    D3DXMATRIX body = spot, spin;
    body._41 = body._42 = body._43 = 0;
    // A spinning hop turns about the vertical axis by -10 * t and does not tilt. The lift uses the
    // full height: sin(26.1) * 10, about 8.2 above the spot.
    D3DXMatrixRotationY(&spin, -10 * t);
    body = body * spin;
    body._41 = spot._41;
    body._42 = spot._42 + std::sin(10 * t) * 10;
    body._43 = spot._43;
    ExpectMatrixNear(LocalOf(candidate), body, "spinning hop");

    stage_->StopAnimation();
    EXPECT_EQ(stage_->GetAnimation(), 0);
}

// The sway is laid over the head poses kept when the speech starts, so the test saves both heads
// beforehand and builds the expected poses from them.
TEST_P(StageRules, SpeechSwaysBothHeadsInTheSpeakersLight)
{
    BuildAt("Cam_Speech");
    Place(2, config_, config_);
    // The heads are read only once both figures are ready, since the poses taken next are the base
    // of all comparisons below.
    ASSERT_TRUE(SceneFramesUntil([this] {
        return FigureReady(stage_->GetCandidateNode()) && FigureReady(stage_->GetRunningMateNode());
    }));
    const D3DXMATRIX candidateHead = HeadOf(stage_->GetCandidateNode());
    const D3DXMATRIX mateHead = HeadOf(stage_->GetRunningMateNode());
    stage_->RequestAnimation(2);
    stage_->Update(0.0f);
    ASSERT_EQ(stage_->GetAnimation(), 2);
    ExpectMatrixNear(stage_->GetCandidateHeadMatrix(), candidateHead, "candidate head kept");
    ExpectMatrixNear(stage_->GetRunningMateHeadMatrix(), mateHead, "running mate head kept");
    for (ISceneNode* node : {stage_->GetCandidateNode(), stage_->GetRunningMateNode()}) {
        CCandidateGraphic* g = FigureOf(node);
        // The figures and the set get different light levels for the speech. One channel is
        // checked for each colour.
        EXPECT_FLOAT_EQ(g->GetAmbientColor().x, 0.085f);
        EXPECT_FLOAT_EQ(g->GetLightDiffuse(0).x, 0.85f);
        EXPECT_FLOAT_EQ(g->GetLightDiffuse(1).x, 2.55f);
    }
    CSceneGraphic* background = SetOf(stage_->GetScene()->GetRootNode()->FindByName("CandidateStageBG"));
    EXPECT_FLOAT_EQ(background->GetLightColour(0).x, 0.225f);
    EXPECT_FLOAT_EQ(background->GetLightColour(1).x, 0.45f);

    stage_->Update(0.5f);
    const float t = stage_->GetAnimationTime();
    // The clock runs 0.001 to 0.03 s ahead of the 0.5 s passed in. The exact time is therefore
    // read back and used for the expected yaw; the 1e-5 allows for float rounding.
    EXPECT_GE(t, 0.501f - 1e-5f);
    EXPECT_LE(t, 0.53f + 1e-5f);
    D3DXMATRIX yaw, bow;
    // A fixed bow of 36 degrees about x, the same for both heads; only the yaw changes with time.
    D3DXMatrixRotationX(&bow, -kPi / 5);
    // The candidate's yaw reaches up to 27 degrees. At t = 0.51, sin(0.168) * 0.4712389 is about
    // 0.079 rad, or 4.5 degrees.
    D3DXMatrixRotationY(&yaw, std::sin(0.33f * t) * 0.4712389f);
    ExpectMatrixNear(HeadOf(stage_->GetCandidateNode()), candidateHead * yaw * bow, "candidate sway");
    // The running mate sways only a third as far, up to 9 degrees, and is shifted by the sway
    // offset so that the two heads do not move in step.
    D3DXMatrixRotationY(&yaw, std::sin(0.33f * (stage_->GetSwayOffset() + t)) * 0.1570796f);
    ExpectMatrixNear(HeadOf(stage_->GetRunningMateNode()), mateHead * yaw * bow, "running mate sway");
}

// Covers two states in which spots cannot be found: before the scene is built, where placing does
// nothing, and with the stage model gone, where the figures still appear.
TEST_P(StageRules, AMissingStageKeepsTheFiguresAtTheFallbackSpot)
{
    // No stage model can be read: the figures stand at the fallback spot and the game goes on.
    stage_->SetCameraName("Cam_Speech");
    Place(1, config_, config_);   // unbuilt: no scene, no figures
    EXPECT_EQ(stage_->GetCandidateNode(), nullptr);
    stage_->CreateScene();
    ISceneNode* root = stage_->GetScene()->GetRootNode();
    ISceneNode* background = root->FindByName("CandidateStageBG");
    ASSERT_NE(background, nullptr);
    root->RemoveChild(background);   // as a damaged model that never loads
    Place(1, config_, config_);
    stage_->SetStageMode(3);
    stage_->RequestAnimation(1);
    // Runs a whole second with the victory requested, so that the hop and confetti code also meets
    // a stage without spots.
    for (int i = 0; i < 10; ++i) SceneFrame(0.1f);
    ASSERT_NE(stage_->GetCandidateNode(), nullptr);
    D3DXMATRIX fallback;
    // FindSpot returns false and still fills the matrix with the fallback spot; the comparison
    // below depends on that.
    EXPECT_FALSE(stage_->FindSpot("Candidate", &fallback));
    ExpectMatrixNear(LocalOf(stage_->GetRunningMateNode()), fallback, "fallback spot");
}

// These tests check state and not pixels, so they run without the render thread only.
INSTANTIATE_TEST_SUITE_P(Rendering, StageRules, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>&) { return "Direct"; });

// Brightness of a pixel: the sum of its three channels.
int Light(uint32_t pixel) { return ((pixel >> 16) & 0xff) + ((pixel >> 8) & 0xff) + (pixel & 0xff); }


// Judges the drawn pixels by comparison, before against after, and not against stored pictures.
// Baselines must therefore be taken before the animation they are compared with is requested.
TEST_P(StagePictures, SpeechDimsTheStageAndVictoryHopsUnderConfetti)
{
    BuildAt("Cam_Speech");
    Place(2, config_, nullptr);
    ASSERT_TRUE(SceneFramesUntil([this] { return FigureReady(stage_->GetCandidateNode()); }));
    SceneFrame();
    Save("stage_candidate_lit");
    // The set beside the speaker: its mean brightness, lit and then dimmed for the speech.
    const auto setLight = [&] {
        // Measures only the strip left of the speaker, 3 pixels clear of the figure, so the
        // figure's own light does not enter the mean. An empty strip gives 0 instead of a division
        // by zero.
        const float left = ScreenBox(stage_->GetCandidateNode())[0];
        int sum = 0, count = 0;
        for (uint32_t p : RectPixels(0, 0, left - 3, kHeight - 1)) sum += Light(p), ++count;
        return count ? sum / count : 0;
    };
    const int lit = setLight();
    EXPECT_GT(lit, 150) << "the stage drawn around the candidate";
    stage_->RequestAnimation(2);
    SceneFrame();
    SceneFrame();
    Save("stage_speech");
    const int dimmed = setLight();
    EXPECT_GT(dimmed, 60) << "still drawn";
    // The mean is on a scale of 0 to 765. A lit value of 300 requires less than 240 during the
    // speech.
    EXPECT_LT(dimmed, lit * 8 / 10) << "the speech dims the stage";
    int coloured = 0;
    for (uint32_t p : BoxPixels(stage_->GetCandidateNode())) coloured += Hue(p) != 0;
    EXPECT_GT(coloured, 10) << "the candidate's colours at the speech spot";

    // The end of the game: candidate and running mate, then the victory.
    stage_->SetCamera("Cam_Endgame", 0.0f);
    Place(3, config_, config_);
    ASSERT_TRUE(SceneFramesUntil([this] {
        return FigureReady(stage_->GetCandidateNode()) && FigureReady(stage_->GetRunningMateNode());
    }));
    SceneFrame();
    Save("stage_endgame");
    // The podium between the pair wears the first party's colour.
    D3DXVECTOR2 podium;
    // Projects a world point on the podium to the screen, so the sampled pixels follow the camera
    // instead of being fixed coordinates.
    stage_->GetScene()->GetCamera()->ProjectToScreen(&podium, D3DXVECTOR3(0, 8, -8));
    int blue = 0;
    for (uint32_t p : RectPixels(podium.x - 4, podium.y - 4, podium.x + 4, podium.y + 4)) blue += Hue(p) == 'b';
    EXPECT_GT(blue, 0) << "the podium in the first party's colour";
    // Element 1 of the box is its top edge. Screen y grows downwards, so a smaller value later
    // means that the figure has risen.
    const float restTop = ScreenBox(stage_->GetCandidateNode())[1];
    // Above the stage: the band over the figures' heads.
    const float above = std::min(ScreenBox(stage_->GetCandidateNode())[1], ScreenBox(stage_->GetRunningMateNode())[1]);
    const auto confetti = [&] {
        int red = 0, blue = 0, white = 0;
        // Stops 2 pixels above the higher of the two heads, so that the figures' own colours are
        // not counted as confetti. The band is fixed before the hops begin.
        for (uint32_t p : RectPixels(0, 0, kWidth - 1, above - 2)) {
            red += Hue(p) == 'r';
            blue += Hue(p) == 'b';
            white += (p & 0xffffff) == 0xffffff;
        }
        return std::array<int, 3>{red, white, blue};
    };
    // The set itself may hold red, white or blue pixels, so later counts are compared with this
    // one and not with zero.
    const std::array<int, 3> none = confetti();
    stage_->RequestAnimation(1);
    // Starts the victory without passing time. The next 24 frames then make 0.4 s, still short of
    // the confetti's start time of 0.5 s.
    SceneFrame(0.0f);
    for (int i = 0; i < 24; ++i) SceneFrame(1.0f / 60);
    const std::array<int, 3> early = confetti();
    EXPECT_EQ(early, none) << "no confetti before the delay";
    // The victory's first second, as the game's frames pass it.
    for (int i = 0; i < 36; ++i) SceneFrame(1.0f / 60);
    // 24 + 36 frames of 1/60 s make one second, so the emitters have been running for about half
    // of it.
    Save("stage_victory_1s");
    EXPECT_LT(ScreenBox(stage_->GetCandidateNode())[1], restTop - 2) << "in the air";
    const std::array<int, 3> shown = confetti();
    EXPECT_GT(shown[0], none[0]) << "red";
    EXPECT_GT(shown[1], none[1]) << "white";
    EXPECT_GT(shown[2], none[2]) << "blue";
    EXPECT_GT(GetParticleEffectManager()->GetParticlesDrawn(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rendering, StagePictures, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Threaded" : "Direct"; });

// ---- the interview studio -------------------------------------------------------------------

TEST(InterviewSceneCache, UnbuiltItAnswersNothingAndKeepsItsCameraName)
{
    auto* interview = dynamic_cast<CCandidateInterviewScene*>(GetCandidateScene(CCandidateScene::kInterview));
    ASSERT_NE(interview, nullptr);
    interview->SetCameraName("Cam_Logo");
    // Starts with other values, so that the zeros expected below prove that the failed lookup
    // cleared the output. A null output is accepted too.
    D3DXVECTOR3 position(1, 2, 3);
    EXPECT_EQ(interview->GetCameraPosition("Cam_Host", &position), 0);
    EXPECT_EQ(position, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(interview->GetCameraPosition("Cam_Host", nullptr), 0);
    // A failed lookup must not replace the stored camera name; a successful one does, as the
    // studio test shows with "Cam_Logo".
    EXPECT_EQ(interview->GetCameraName(), "Cam_Logo");
    {
        LogCapture log;
        // The call fails without a scene, yet the file name is remembered.
        EXPECT_EQ(interview->SetStudio("Stage_Studio.x"), E_FAIL) << "no scene yet";
        EXPECT_EQ(interview->GetStudioFile(), "Stage_Studio.x");
    }
    interview->FaceEachOther();   // nobody there
    interview->Release();
    ReleaseCandidateScenes();
}

// Holds a reference to the scene and to each of the two configurations. The host's comes from a
// file, so the two people do not share one configuration.
class InterviewSceneTest : public CandidateSceneTest {
protected:
    void SetUp() override
    {
        CandidateSceneTest::SetUp();
        if (HasFatalFailure()) return;
        interview_ = dynamic_cast<CCandidateInterviewScene*>(GetCandidateScene(CCandidateScene::kInterview));
        ASSERT_NE(interview_, nullptr);
        shown_ = interview_;
        candidate_ = ColouredConfig();
        host_ = GetCandidateConfigFromFile("GenericMale");
        ASSERT_NE(candidate_, nullptr);
        ASSERT_NE(host_, nullptr);
    }

    void TearDown() override
    {
        // Same order as for the stage: configurations and scene first, then the scene cache, then
        // the base fixture. The checks cover a SetUp that stopped early.
        if (candidate_) candidate_->Release();
        if (host_) host_->Release();
        if (interview_) interview_->Release();
        ReleaseCandidateScenes();
        CandidateSceneTest::TearDown();
    }

    CCandidateInterviewScene* interview_ = nullptr;
    CCandidateConfig* candidate_ = nullptr;
    CCandidateConfig* host_ = nullptr;
};

// One long run through the life of the studio, in which later steps use the people and camera left
// by earlier ones. The missing studio comes last because it takes the spots away.
TEST_P(InterviewSceneTest, HostAndCandidateFaceEachOtherInTheStudio)
{
    interview_->SetCameraName("Cam_Question");
    interview_->Build();
    interview_->Build();
    ASSERT_EQ(interview_->SetStudio("Stage_Studio.x"), S_OK);
    // The camera frame belongs to the studio model, so the name can only be cleared after
    // SetStudio and some frames of loading.
    ASSERT_TRUE(SceneFramesUntil([this] { return interview_->GetCameraName().empty(); }));
    GiveViewport();
    ISceneNode* studio = interview_->GetStudioNode();
    ASSERT_NE(studio, nullptr);
    EXPECT_STREQ(studio->GetName(), "CandidateInterviewScene");
    EXPECT_NE(TextureOf(studio, 7).find("US_Flag_50.png"), std::string::npos);
    EXPECT_EQ(SetOf(studio)->GetDrawAttribute1(), 0);
    EXPECT_EQ(SetOf(studio)->GetDrawAttribute2(), 0);
    interview_->SetShowLogo("Gfx\\logos\\GameLogo.png");
    EXPECT_NE(TextureOf(studio, 6).find("GameLogo.png"), std::string::npos);
    interview_->SetParty(0);
    EXPECT_EQ(SetOf(studio)->GetDrawAttribute1(), 1);

    // Without a host configuration only the candidate comes; FaceEachOther then does nothing.
    interview_->SetCandidateConfig(candidate_);
    interview_->PlacePeople();
    ASSERT_NE(interview_->GetCandidateNode(), nullptr);
    EXPECT_EQ(interview_->GetHostNode(), nullptr);
    interview_->FaceEachOther();
    // The target yaw stays at its resting 0, which shows that the call gave up without a host
    // instead of turning the candidate alone.
    EXPECT_FLOAT_EQ(FigureOf(interview_->GetCandidateNode())->GetTargetYaw(), 0.0f);

    interview_->SetHostConfig(host_);
    interview_->PlacePeople();
    struct Role {
        ISceneNode* node;
        const char* name;
        const char* spot;
    };
    // The nodes are fetched after the second PlacePeople, since the candidate is placed again
    // together with the host.
    for (const Role& r : {Role{interview_->GetCandidateNode(), "Interview_Candidate", "Candidate"},
                          Role{interview_->GetHostNode(), "Interview_Host", "Host"}}) {
        ASSERT_NE(r.node, nullptr) << r.name;
        EXPECT_STREQ(r.node->GetName(), r.name);
        D3DXMATRIX spot;
        ASSERT_TRUE(interview_->FindSpot(r.spot, &spot));
        ExpectMatrixNear(LocalOf(r.node), spot, r.spot);
    }
    ASSERT_TRUE(SceneFramesUntil([this] {
        return FigureReady(interview_->GetCandidateNode()) && FigureReady(interview_->GetHostNode());
    }));
    SceneFrame();
    Save("interview_question");
    for (ISceneNode* node : {interview_->GetCandidateNode(), interview_->GetHostNode()}) {
        int coloured = 0;
        for (uint32_t p : BoxPixels(node)) coloured += Light(p) > 60;
        EXPECT_GT(coloured, 10) << node->GetName() << " shows at its spot";
    }

    // Facing each other: each nose tip moves toward the other's face.
    CCandidateGraphic* guest = FigureOf(interview_->GetCandidateNode());
    CCandidateGraphic* host = FigureOf(interview_->GetHostNode());
    // Both starting points are taken before either head turns. Each nose is then measured against
    // the other's old position, so movement of the other figure cannot make the result look
    // better.
    const D3DXVECTOR3 guestBefore = NoseTip(guest), hostBefore = NoseTip(host);
    interview_->FaceEachOther();
    // The heads turn over several frames, not at once, so the test lets time pass before measuring
    // again.
    for (int i = 0; i < 90; ++i) SceneFrame();
    Save("interview_facing");
    const D3DXVECTOR3 guestAfter = NoseTip(guest), hostAfter = NoseTip(host);
    // The nose must come nearer by more than 0.05, so that a small idle movement does not count as
    // a turn.
    EXPECT_LT(Distance(guestAfter, hostBefore), Distance(guestBefore, hostBefore) - 0.05f);
    EXPECT_LT(Distance(hostAfter, guestBefore), Distance(hostBefore, guestBefore) - 0.05f);

    // Looking at a point of the set, head tracking on and off.
    D3DXVECTOR3 logo;
    // A found frame returns 1, fills the position and becomes the scene's camera name. An unknown
    // one returns 0 and zeroes the position, as checked below.
    ASSERT_EQ(interview_->GetCameraPosition("Cam_Logo", &logo), 1);
    EXPECT_EQ(interview_->GetCameraName(), "Cam_Logo");
    interview_->CandidateLookAt(logo);
    interview_->HostLookAt(logo);
    interview_->EnableHeadTracking();
    interview_->DisableHeadTracking();
    EXPECT_EQ(interview_->GetCameraPosition("Cam_Nowhere", &logo), 0);
    EXPECT_EQ(logo, D3DXVECTOR3(0, 0, 0));

    // The exit move pulls the camera back to "Cam_Exit".
    EXPECT_EQ(interview_->PlayExitMove(0.0f), S_OK);
    // The move is carried out in Update; with a duration of 0 one call is enough to reach the
    // frame.
    interview_->Update(0.0f);
    D3DXVECTOR3 exitAt, exitLooking, position, looking;
    ASSERT_TRUE(interview_->CameraPoseFromFrame("Cam_Exit", &exitAt, &exitLooking));
    interview_->GetScene()->GetCamera()->GetPathPose(&position, &looking);
    EXPECT_NEAR(Distance(position, exitAt), 0.0f, 1e-3f);

    // Another show's studio replaces this one; the people stay where they stood.
    const D3DXMATRIX guestAt = LocalOf(interview_->GetCandidateNode());
    // SetStudio alone must not move the people. PlacePeople is left out here on purpose, so the
    // candidate's old transform can be compared.
    ASSERT_EQ(interview_->SetStudio("Stage_NewsDesk.x"), S_OK);
    EXPECT_NE(interview_->GetStudioNode(), nullptr);
    uint32_t studios = 0;
    ISceneNode* root = interview_->GetScene()->GetRootNode();
    for (uint32_t i = 0; i < root->GetChildCount(); ++i)
        studios += std::string(root->GetChild(i)->GetName()) == "CandidateInterviewScene";
    // The count shows that the old studio node was taken out of the scene and not merely covered
    // by the new one.
    EXPECT_EQ(studios, 1u);
    for (int i = 0; i < 5; ++i) SceneFrame();
    ExpectMatrixNear(LocalOf(interview_->GetCandidateNode()), guestAt, "candidate kept");
    SceneFrame();
    Save("interview_newsdesk");

    // A studio file that does not exist: the people fall back and the game goes on. (The missing
    // model's load task retries on every pass; the threaded draw manager would keep it for ever.)
    if (Threaded()) return;
    // A missing file still returns S_OK, so the caller learns of it only through the spots that
    // cannot be found.
    ASSERT_EQ(interview_->SetStudio("NoSuchStudio.x"), S_OK);
    // Placing again is what moves the people to the fallback spot, which FindSpot fills in below
    // although it returns false.
    interview_->PlacePeople();
    for (int i = 0; i < 5; ++i) SceneFrame();
    D3DXMATRIX fallback;
    EXPECT_FALSE(interview_->FindSpot("Candidate", &fallback));
    ExpectMatrixNear(LocalOf(interview_->GetCandidateNode()), fallback, "fallback spot");
}

INSTANTIATE_TEST_SUITE_P(Rendering, InterviewSceneTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Threaded" : "Direct"; });

} // namespace
} // namespace bxtest
