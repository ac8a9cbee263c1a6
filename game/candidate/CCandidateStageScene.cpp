// The speech and victory stage: its build, the placement modes, the confetti, the victory hops,
// the speech sway, the camera and the stage's pictures.
#include "game/candidate/CCandidateStageScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/foundation/MersenneTwister.h"
#include "engine/foundation/SoundManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/scene/CDrawParticlesNode.h"
#include "engine/scene/CParticleEffect.h"
#include "engine/scene/CParticleEffectManager.h"
#include "engine/scene/CScene.h"
#include "engine/scene/GeometryHelpers.h"
#include "engine/scene/ISceneGraphic.h"
#include "engine/scene/ISceneNode.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CandidateSceneCameraTasks.h"
#include "game/candidate/ICandidateGraphic.h"
#include "game/content/CScenario.h"

namespace {

// Stages the player's candidate and running mate for speeches and victories. CreateScene loads the
// stage model and queues a camera task, SetStageMode chooses the spot names and prepares confetti,
// and PlaceCandidates turns the stored configurations into figures standing at those spots, so
// mode and configurations have to be set before it runs. Requested animations, head nudges and
// spots not yet found are recorded in members and dealt with in Update. StartAnimation saves the
// resting poses there, and Animate computes later poses from them.
constexpr float kPi = 3.14159265358979f;
constexpr const char* kBackgroundName = "CandidateStageBG";
constexpr const char* kDefaultStage = "Gfx\\Scenes\\V_00_CandidateStage.x";
constexpr const char* kRunningMateSpot = "Runningmate_Endgame";
// The body-part slot whose rotation both animations read once as a resting pose and then overwrite
// while they run.
constexpr int32_t kHeadPart = 1;
constexpr float kBobRange = 2.0f;
// Runs parallel to kConfettiNames, m_confetti and m_confettiEffects: index i means the same effect
// in all four, so entries must be added or moved together.
constexpr const char* kEmitterSpots[CCandidateStageScene::kConfettiCount] = {"Emitter_1", "Emitter_2", "Emitter_3"};
constexpr const char* kConfettiNames[CCandidateStageScene::kConfettiCount] = {
    "VictoryConfettiEffect1", "VictoryConfettiEffect2", "VictoryConfettiEffect3"};
const D3DXVECTOR3 kConfettiOffset(0, 10, -35);

D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

void Play(const char* name)
{
    if (SoundManager* sound = GetSoundManager()) sound->Play(name, 1, 0);
}

// Red, white and blue paper falling from above the stage, each piece spinning freely.
ParticleEmitterSettings ConfettiEmitter()
{
    // Settings are addressed by position, so a value must stay at its index. Whole numbers go
    // straight into settings, while floats go through SetFloat.
    ParticleEmitterSettings e;
    e.kindName = "ParticleEmitter_FreeRotatingQuad";
    e.settings[0] = 0;                      // untextured
    e.SetFloat(1, 0.5f);                    // start delay
    e.SetFloat(2, 0.0f);                    // endless
    e.SetFloat(3, 0.025f);                  // emission interval
    e.SetFloat(4, 0.0f);
    e.SetFloat(5, -1.0f);
    e.SetFloat(6, 0.0f);
    e.SetFloat(7, 1.0f);                    // direction spread
    e.SetFloat(8, 0.0f);
    e.SetFloat(9, 0.0f);
    e.SetFloat(10, 1.0f);                   // start and end size
    e.SetFloat(11, 1.0f);
    e.SetFloat(12, 1.0f);
    e.SetFloat(13, 1.0f);
    e.SetFloat(14, 0.1f);                   // fade-in
    e.SetFloat(15, 0.25f);                  // fade-out centre and spread
    e.SetFloat(16, 0.1f);
    for (size_t i = 17; i < 20; ++i) e.SetFloat(i, 0.0f);    // initial rotation spread
    for (size_t i = 20; i < 23; ++i) e.SetFloat(i, 10.0f);   // spin spread
    e.settings[23] = 3;                     // particles per burst
    e.settings[24] = 0;                     // not one-shot
    e.SetFloat(25, 2.25f);                  // lifetime
    e.SetFloat(26, 1.0f);                   // maximum alpha
    e.SetFloat(27, 35.0f);                  // speed and its random part
    e.SetFloat(28, 5.0f);
    e.settings[29] = 1;                     // accelerated
    e.SetFloat(30, 0.0f);
    e.SetFloat(31, 0.0f);
    e.SetFloat(32, 30.0f);
    e.settings[33] = 0;                     // no bounce
    e.colorKeys = {ParticleColorKey{{1, 0, 0, 1}}, ParticleColorKey{{1, 1, 1, 1}}, ParticleColorKey{{0, 0, 1, 1}}};
    return e;
}

} // namespace

// The result is a key for FindSpot, so its spelling has to match the frame in the stage model and
// must not be tidied up.
const char* CCandidateStageScene::CandidateSpot(int32_t mode)
{
    switch (mode) {
    case kSpeechMode: return "Candidate_Speeh";
    // The shipped stages name the frame "Candidate_Endgame"; one name everywhere, so no look-up
    // falls back.
    case kEndGameMode: return "Candidate_Endgame";
    // kNoMode and kCandidateMode end here, as does a number outside the enum.
    default: return "Candidate";
    }
}

CCandidateStageScene::CCandidateStageScene()
{
    m_backgroundName = kBackgroundName;
    // D3DXMATRIX leaves its elements unset by default, and the getters can read these three before
    // an animation has stored a pose in them.
    m_stageMatrix = Identity();
    m_candidateHead = Identity();
    m_runningMateHead = Identity();
}

CCandidateStageScene::~CCandidateStageScene()
{
    // Confetti lives in the shared particle manager, outside this scene's nodes, so it has to be
    // stopped explicitly. The configuration releases at the end balance the AddRef calls in the
    // two setters.
    ForgetConfetti();
    DropNode(m_particles);
    DropNode(m_candidate);
    DropNode(m_runningMate);
    DropNode(m_background);
    if (m_scene) m_scene->RemoveAllNodes();
    if (m_candidateConfig) m_candidateConfig->Release();
    if (m_runningMateConfig) m_runningMateConfig->Release();
}

// Does nothing once m_built is set. If no scene can be made it returns with m_built still 0, so a
// later call tries again; a model that fails to load does not prevent the camera task or the built
// mark.
void CCandidateStageScene::CreateScene()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_built) return;
    // The leading :: picks the free function that returns a scene, not this method of the same
    // name.
    if (!m_scene) m_scene = ::CreateScene();
    if (!m_scene) return;
    m_party = 0;

    // A scenario without a FundModel (the default) keeps the stock stage: an empty name would
    // load the scenes folder itself and show no stage at all.
    classWorld* world = GetWorld();
    CScenario* scenario = world ? world->GetScenario() : nullptr;
    std::string model = kDefaultStage;
    if (scenario && !scenario->fundModel.empty()) model = "Gfx\\Scenes\\" + scenario->fundModel;
    DropNode(m_background);
    m_background = LoadSceneModel(m_scene, model.c_str(), kBackgroundName);
    // With no world the path becomes gfx/logos/US_Flag_50.png.
    const std::string flag = std::string("gfx/logos/") + (world ? world->GetFlagImageName() : "US_Flag_50.png");
    if (m_background) {
        m_background->Initialize(m_scene);
        m_scene->AddNode(m_background);
        SetBackgroundPicture(kGameLogoPicture, "gfx/logos/GameLogo.png");
        SetBackgroundParty(m_party);
        SetBackgroundPicture(kFlagPicture, flag.c_str());
    }
    // PlaceCandidates may have run before the stage model was there, so an end-game running mate
    // is moved to its frame now. The candidate is left to Update, which keeps looking while
    // m_spotMissing is set.
    if (m_runningMate && m_mode == kEndGameMode) {
        D3DXMATRIX spot;
        FindSpot(kRunningMateSpot, &spot);
        m_runningMate->SetLocalTransform(&spot);
    }
    if (CDrawManager* manager = GetDrawManager()) {
        auto* task = new CSetupCandidateStageSceneCameraTask(this);
        // This reference covers the QueueTask call; after the Release below the task lives on
        // whatever reference the queue holds.
        task->AddRef();
        manager->QueueTask(task);
        task->Release();
    }
    m_built = 1;
}

HRESULT CCandidateStageScene::SetupCamera()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const HRESULT result = SetupCameraAt(m_cameraName.c_str());
    // SetupDone follows success alone, so a failed placement is not marked as finished and can be
    // tried again.
    if (SUCCEEDED(result)) SetupDone();
    return result;
}

// Records the frame name without moving the camera, unlike SetCamera. Null becomes an empty name.
void CCandidateStageScene::SetCameraName(const char* name)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_cameraName = name ? name : "";
}

// Before the stage is built this just remembers the name for the camera set-up. Afterwards it also
// queues a move over the given duration. It returns S_OK in every case, so the result does not
// tell whether the frame was found.
HRESULT CCandidateStageScene::SetCamera(const char* name, float duration)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_cameraName = name ? name : "";
    if (!m_built || m_cameraName.empty()) return S_OK;
    D3DXVECTOR3 position, direction;
    // A frame the stage lacks moves nothing: the camera set-up still places it once the model
    // has loaded, and a model without the frame keeps the camera where it is.
    if (CameraPoseFromFrame(m_cameraName.c_str(), &position, &direction))
        QueueCameraMove(position, direction, duration, 0);
    return S_OK;
}

// ---- figures --------------------------------------------------------------------------------

void CCandidateStageScene::SetCandidateConfig(CCandidateConfig* config)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The new reference is taken before the old one is released, so setting the configuration that
    // is already held cannot destroy it. The running mate's setter follows the same order.
    if (config) config->AddRef();
    if (m_candidateConfig) m_candidateConfig->Release();
    m_candidateConfig = config;
}

void CCandidateStageScene::SetRunningMateConfig(CCandidateConfig* config)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (config) config->AddRef();
    if (m_runningMateConfig) m_runningMateConfig->Release();
    m_runningMateConfig = config;
}

// Without a candidate configuration the old candidate is removed. If placing the candidate fails,
// the method returns early and leaves the running mate as it was.
void CCandidateStageScene::PlaceCandidates()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_candidateConfig) {
        // The address of m_spotMissing is handed over so that a missing frame is remembered; while
        // it is non-zero, Update looks the spot up again. The running mate passes null here
        // because Update moves it along with the candidate.
        if (!PlaceFigure(m_candidate, m_candidateConfig, "StageCandidate", CandidateSpot(m_mode), kBobRange,
                         &m_spotMissing))
            return;
        if (m_mode == kEndGameMode) {
            // GraphicOf hands out a reference, so each successful call in this file is paired with
            // a Release.
            if (ICandidateGraphic* g = GraphicOf(m_candidate)) {
                g->SetLookAtCamera(1);
                g->Release();
            }
        }
    } else {
        DropNode(m_candidate);
    }
    // Dropped before the configuration is tested, so clearing the running mate's configuration
    // also removes the old figure.
    DropNode(m_runningMate);
    if (!m_runningMateConfig) return;
    const bool placed = PlaceFigure(m_runningMate, m_runningMateConfig, "StageRunningMate",
                                    m_mode == kNoMode ? nullptr : kRunningMateSpot, kBobRange, nullptr);
    if (placed && m_mode == kNoMode) m_runningMate->SetLocalTransform(nullptr);
}

// Nudges add up until Update passes them on. The vector has two components, so its y holds the z
// part: (0.1, 0) followed by (0.2, 0.1) reaches the candidate as one push of (0.3, 0.1).
void CCandidateStageScene::AddHeadNudge(float x, float z)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_headNudge.x += x;
    m_headNudge.y += z;
}

// ---- modes and confetti ---------------------------------------------------------------------

CParticleEffect* CCandidateStageScene::GetConfettiEffect(int32_t index) const
{
    return index >= 0 && index < kConfettiCount ? m_confettiEffects[index] : nullptr;
}

// The result is -1 both for an index out of range and for an effect that was not made or has been
// removed.
int32_t CCandidateStageScene::GetConfettiId(int32_t index) const
{
    return index >= 0 && index < kConfettiCount ? m_confetti[index] : -1;
}

// Freezes and hides an effect before stopping it, so that nothing of it stays in view. Ids and
// references are cleared even when there is no particle manager, so a second call finds nothing to
// do.
void CCandidateStageScene::ForgetConfetti()
{
    CParticleEffectManager* particles = GetParticleEffectManager();
    for (int32_t i = 0; i < kConfettiCount; ++i) {
        if (particles && m_confetti[i] >= 0) {
            particles->SetEffectFrozen(m_confetti[i], 1);
            particles->SetEffectHidden(m_confetti[i], 1);
            particles->StopEffect(m_confetti[i]);
        }
        m_confetti[i] = -1;
        if (m_confettiEffects[i]) m_confettiEffects[i]->Release();
        m_confettiEffects[i] = nullptr;
    }
}

// Toggles existing effects without creating or stopping them, so confetti can be revealed when
// victory starts and put away when another animation does.
void CCandidateStageScene::ShowConfetti(bool shown)
{
    CParticleEffectManager* particles = GetParticleEffectManager();
    if (!particles) return;
    for (int32_t id : m_confetti) {
        if (id < 0) continue;
        particles->SetEffectHidden(id, shown ? 0 : 1);
        particles->SetEffectFrozen(id, shown ? 0 : 1);
    }
}

// Removes old confetti even when the mode does not change. New effects stay frozen and hidden
// until StartAnimation begins kVictory, so the end-game mode should be set before victory is
// requested. The figures are not moved here.
void CCandidateStageScene::SetStageMode(int32_t mode)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_mode = mode;
    ForgetConfetti();
    if (mode != kEndGameMode) return;
    CParticleEffectManager* particles = GetParticleEffectManager();
    if (!particles) return;
    for (int32_t i = 0; i < kConfettiCount; ++i) {
        D3DXMATRIX emitter;
        FindSpot(kEmitterSpots[i], &emitter);
        // The fourth row of the matrix is its translation. An emitter at (5, 100, 0) gives an
        // effect at (5, 110, -35).
        const D3DXVECTOR3 position = D3DXVECTOR3(emitter._41, emitter._42, emitter._43) + kConfettiOffset;
        ParticleEffectSettings effect(kConfettiNames[i]);
        effect.AddEmitter(ConfettiEmitter());
        CParticleEffect* made = nullptr;
        int32_t id = -1;
        // Refused when the particle system is full: the victory then shows no confetti.
        if (!particles->CreateEffect(effect, position, &made, &id)) continue;
        // The id drives the effect through the manager, while the pointer carries a reference that
        // ForgetConfetti or RemoveConfetti gives back.
        m_confetti[i] = id;
        m_confettiEffects[i] = made;
        particles->SetEffectFrozen(id, 1);
        particles->SetEffectHidden(id, 1);
    }
    // The drawing node is made once and kept through later mode changes until the destructor drops
    // it. The extra AddRef is for m_particles.
    if (!m_particles && m_scene) {
        auto* node = new CDrawParticlesNode();
        m_particles = node;
        m_particles->AddRef();
        m_scene->AddNode(m_particles);
    }
}

// Unlike ForgetConfetti, this neither freezes the effects nor insists on hiding them: with hidden
// 0 they are stopped without being hidden.
void CCandidateStageScene::RemoveConfetti(int32_t hidden)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CParticleEffectManager* particles = GetParticleEffectManager();
    for (int32_t i = 0; i < kConfettiCount; ++i) {
        if (particles && m_confetti[i] >= 0) {
            particles->SetEffectHidden(m_confetti[i], hidden);
            particles->StopEffect(m_confetti[i]);
        }
        m_confetti[i] = -1;
        if (m_confettiEffects[i]) m_confettiEffects[i]->Release();
        m_confettiEffects[i] = nullptr;
    }
}

// ---- animations -----------------------------------------------------------------------------

void CCandidateStageScene::RequestAnimation(int32_t animation)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The running animation is not restarted by asking for it again. After StopAnimation
    // m_animation is kNoAnimation, so the same one can be requested anew.
    if (animation != m_animation) m_requestedAnimation = animation;
}

// Ends the per-frame changes but leaves poses, lights and confetti as they stand. A request still
// waiting is kept and starts at the next Update.
void CCandidateStageScene::StopAnimation()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_animation = kNoAnimation;
}

// Called from Update with the lock held. It saves the body and head poses that Animate uses as a
// base, so a pose is not built on the previous frame's and errors cannot pile up.
void CCandidateStageScene::StartAnimation(int32_t animation)
{
    m_animation = animation;
    m_animationTime = 0.0f;
    if (animation == kVictory) {
        static const char* const cheers[4] = {"CrowdCheer_1", "CrowdCheer_2", "CrowdCheer_5", "CrowdCheer_7"};
        Play(cheers[CosmeticMersenneTwister().RandomBelow(4)]);
        m_stageMatrix = Identity();
        m_candidateHead = Identity();
        if (m_candidate) {
            // Victory hops are based at the end-game spot whatever m_mode says.
            FindSpot(CandidateSpot(kEndGameMode), &m_stageMatrix);
            if (ICandidateGraphic* g = GraphicOf(m_candidate)) {
                g->GetPartRotation(kHeadPart, &m_candidateHead);
                g->Release();
            }
        }
        m_hopPause = 0.25f;
        // The first hop counts as under way, so the figure rises as soon as time leaves 0 and
        // sin(10t) turns positive.
        m_hopping = 1;
        m_hopHeight = RandomFloatInRange(1.0f, 10.0f);
        ShowConfetti(true);
        return;
    }
    ShowConfetti(false);
    if (animation != kSpeechSway) return;
    // Shifts the running mate's phase so that the two heads do not swing in step.
    m_swayOffset = RandomFloatInRange(1.0f, 10.0f);
    // The stage dims behind the speaker, who stands in a brighter light.
    if (ISceneGraphic* g = SceneGraphicOf(FindBackground())) {
        g->SetLightDiffuse0(0.225f, 0.225f, 0.225f, 1);
        g->SetLightDiffuse1(0.45f, 0.45f, 0.45f, 1);
        g->Release();
    }
    // The two arrays go together by index. A figure without a graphic is skipped and its stored
    // head matrix stays unchanged.
    ISceneNode* figures[2] = {m_candidate, m_runningMate};
    D3DXMATRIX* heads[2] = {&m_candidateHead, &m_runningMateHead};
    for (int i = 0; i < 2; ++i) {
        ICandidateGraphic* g = GraphicOf(figures[i]);
        if (!g) continue;
        g->SetAmbientColor(0.085f, 0.085f, 0.085f, 1);
        g->SetLightDiffuse0(0.85f, 0.85f, 0.85f);
        g->SetLightDiffuse1(2.55f, 2.55f, 2.55f);
        g->GetPartRotation(kHeadPart, heads[i]);
        g->Release();
    }
}

void CCandidateStageScene::Animate(float seconds)
{
    // A long stall counts as at most 2 seconds of animation, so a 5 second gap advances the pose
    // by 2.
    const float dt = std::min(seconds, 2.0f);
    if (m_animation == kVictory) {
        // During the pause the animation time stands still, so the hop resumes exactly where it
        // was chosen.
        if (m_hopCountdown > 0.001f) {
            m_hopCountdown -= dt;
            return;
        }
        m_hopCountdown = 0.0f;
        m_animationTime += dt;
        if (!m_candidate) return;
        const float t = m_animationTime;
        D3DXMATRIX body = m_stageMatrix, turn;
        // The translation is taken out before the turn and put back after it; otherwise the
        // rotation would swing the figure around the stage's origin instead of turning it where it
        // stands.
        body._41 = body._42 = body._43 = 0.0f;
        float tilt = 0.0f;
        // Kinds 0 to 8 lean sideways and kind 9 spins. The lean uses sin(5t), half the hop's rate,
        // so successive hops lean to opposite sides: height 10 leans up to 0.471 radians or 27
        // degrees, height 5 half that. The spin uses 10t like the lift, so it makes one full turn
        // per hop cycle.
        if (m_hopKind != 9) {
            tilt = std::sin(5.0f * t) * 0.4712389f * (m_hopHeight / 10.0f);
            D3DXMatrixRotationZ(&turn, tilt);
        } else {
            D3DXMatrixRotationY(&turn, -10.0f * t);
        }
        body = body * turn;
        body._41 = m_stageMatrix._41;
        body._42 = m_stageMatrix._42;
        body._43 = m_stageMatrix._43;
        // Kept aside because a new m_hopKind may be drawn below, while the head must match the
        // turn already computed for this frame.
        const int32_t kind = m_hopKind;
        // The lift is positive for about 0.314 of each 0.628 seconds. In the negative half the
        // figure stays on the ground; when the sine turns positive again a new hop is drawn and
        // m_hopPause holds it back for another 0.25 seconds.
        const float lift = std::sin(10.0f * t) * m_hopHeight;
        if (lift <= 0.0f) {
            // True on the first grounded frame alone, since m_hopping is cleared below; the
            // running mate therefore gets one push per landing.
            if (m_hopping) {
                if (ICandidateGraphic* mate = GraphicOf(m_runningMate)) {
                    mate->AddBobPush(0.0f, 2.0f);
                    mate->Release();
                }
                m_candidate->SetLocalTransform(&m_stageMatrix);
            }
            m_hopping = 0;
        } else if (m_hopping) {
            body._42 += lift;
        } else {
            m_hopKind = static_cast<int32_t>(CosmeticMersenneTwister().RandomBelow(10));
            // A spin gets the full height of 10. Leaning hops below 5 make no sound.
            m_hopHeight = m_hopKind == 9 ? 10.0f : RandomFloatInRange(1.0f, 10.0f);
            if (m_hopKind == 9 || m_hopHeight >= 5.0f) Play("Boing_01");
            m_hopping = 1;
            m_hopCountdown = m_hopPause;
        }
        if (kind != 9) {
            // The head tilts against the body.
            if (ICandidateGraphic* g = GraphicOf(m_candidate)) {
                D3DXMATRIX against;
                // The head turns back by more than the body leans: a lean of 0.2 radians turns it
                // by -0.27.
                D3DXMatrixRotationZ(&against, -1.35f * tilt);
                const D3DXMATRIX head = m_candidateHead * against;
                g->SetPartRotation(kHeadPart, &head);
                g->Release();
            }
        }
        m_candidate->SetLocalTransform(&body);
        return;
    }
    if (m_animation != kSpeechSway) return;
    // The random extra makes the sway uneven and lets its clock run ahead of real time.
    m_animationTime += RandomFloatInRange(0.001f, 0.03f) + dt;
    const float t = m_animationTime;
    D3DXMATRIX bow;
    D3DXMatrixRotationX(&bow, -kPi / 5.0f);
    // The candidate's head swings up to 27 degrees to either side and the running mate's up to 9,
    // shifted by m_swayOffset.
    const struct {
        ISceneNode* node;
        const D3DXMATRIX* head;
        float angle;
    } sways[2] = {{m_candidate, &m_candidateHead, std::sin(0.33f * t) * 0.4712389f},
                  {m_runningMate, &m_runningMateHead, std::sin(0.33f * (m_swayOffset + t)) * 0.1570796f}};
    for (const auto& sway : sways) {
        ICandidateGraphic* g = GraphicOf(sway.node);
        if (!g) continue;
        D3DXMATRIX yaw;
        D3DXMatrixRotationY(&yaw, sway.angle);
        // The saved pose is turned sideways first and then bowed by 36 degrees; swapping the two
        // would tip the head along a different axis.
        const D3DXMATRIX head = *sway.head * yaw * bow;
        g->SetPartRotation(kHeadPart, &head);
        g->Release();
    }
}

// Animate runs before a requested animation is started, so a new animation takes its first step at
// the next update, after this one has handled missing spots.
HRESULT CCandidateStageScene::Update(float seconds)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Animate(seconds);
    // Processes count whole milliseconds and get the full elapsed time, without the 2 second cap
    // of Animate.
    m_processes.UpdateProcesses(static_cast<unsigned long>(seconds * 1000.0f));
    // The squared length is compared, so the threshold is a length of about 0.032. A nudge of 0.02
    // waits, and a second one in the same direction makes 0.04 and is passed on. Without a
    // candidate the sum is kept.
    if (m_headNudge.x * m_headNudge.x + m_headNudge.y * m_headNudge.y > 0.001f && m_candidate) {
        if (ICandidateGraphic* g = GraphicOf(m_candidate)) {
            g->AddBobPush(m_headNudge.x, m_headNudge.y);
            g->Release();
        }
        m_headNudge = D3DXVECTOR2(0, 0);
    }
    ApplyPendingCameraMove();
    if (m_spotMissing && m_candidate) {
        D3DXMATRIX spot;
        // The search repeats at each update until the frame is found. The matrix is applied in
        // either case.
        if (FindSpot(CandidateSpot(m_mode), &spot)) m_spotMissing = 0;
        m_candidate->SetLocalTransform(&spot);
        if (m_runningMate) {
            // The running mate stands where PlaceCandidates puts it, in every mode.
            D3DXMATRIX mate;
            FindSpot(kRunningMateSpot, &mate);
            m_runningMate->SetLocalTransform(&mate);
        }
    }
    if (m_requestedAnimation != kNoAnimation) {
        StartAnimation(m_requestedAnimation);
        m_requestedAnimation = kNoAnimation;
    }
    return S_OK;
}

// ---- pictures -------------------------------------------------------------------------------

void CCandidateStageScene::SetPartyLogoBackground(int32_t party) { SetBackgroundParty(party); }

void CCandidateStageScene::SetFlagTexture(const char* file) { SetBackgroundPicture(kFlagPicture, file); }

void CCandidateStageScene::SetStageImage(const char* file) { SetBackgroundPicture(kStagePicture, file); }
