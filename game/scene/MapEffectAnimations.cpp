// The map effect builders: strips with their frames and places, wrapped in the shell's processes.
#include "game/scene/MapEffectAnimations.h"

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/foundation/CCompositeProcess.h"
#include "engine/foundation/CWaitProcess.h"
#include "engine/scene/CParticleEffectManager.h"
#include "game/scene/CBitStripAnimation.h"
#include "game/scene/MapEffectServices.h"

namespace {

// Turns map events into processes that play strips, icon flights and a coin burst. MakeStrip
// prepares a raw strip, then Play or AddFlight hands it to a process from the registered factory,
// or destroys it when no process comes back. The larger effects gather such processes in a
// composite, where waits stagger the flights and a follow-up process runs after the one it hangs
// on.
constexpr int kCompositeProcessType = 9;
constexpr int kCoinBurstProcessType = 3;
constexpr uint32_t kFlightMs = 1500;
constexpr uint32_t kFlightSpacingMs = 500;

// A strip placed and loaded, or null (nothing made) without the shell's process makers.
CBitStripAnimation* MakeStrip(float size, uint32_t frames, uint32_t fps, int32_t holdMs, uint32_t finalFrame,
                              const D3DXVECTOR3& position, const std::vector<std::string>& files, uint32_t frameSize,
                              const char* folder = nullptr)
{
    // Tested before the allocation, so a null result leaves the caller nothing to free.
    if (!GetMapEffectProcessFactory()) return nullptr;
    auto* strip = new (std::nothrow) CBitStripAnimation(size, size, frames, fps, holdMs, finalFrame);
    if (!strip) return nullptr;
    strip->SetPosition(position);
    if (folder) strip->SetFolder(folder);
    strip->SetFrames(files, frameSize, frameSize);
    // Has to come after SetFrames, since one texture is made for each sheet file named there.
    strip->Load();
    return strip;
}

SmartPtr<CProcess> Play(CBitStripAnimation* strip)
{
    IMapEffectProcessFactory* factory = GetMapEffectProcessFactory();
    if (!strip || !factory) return SmartPtr<CProcess>();
    SmartPtr<CProcess> process = factory->CreateAnimationProcess(strip);
    // With no process to take the strip over, this is the last pointer to it. Once a process
    // exists, that process destroys the strip and callers must not.
    if (!process) strip->Destroy();
    return process;
}

// One icon flying off the state after a delay: a wait whose follow-up is the flight.
void AddFlight(CCompositeProcess& composite, const char* icon, const D3DXVECTOR3& start, const D3DXVECTOR3& velocity,
               uint32_t delayMs)
{
    IMapEffectProcessFactory* factory = GetMapEffectProcessFactory();
    CBitStripAnimation* strip = MakeStrip(6.25f, 1, 0, 0, CBitStripAnimation::kNoFinalFrame, start, {icon}, 64,
                                          "gfx/map_data/icons");
    if (!strip || !factory) return;
    // The process sets the length of the flight, not the one-frame strip. Opacity goes from 1 to 0
    // over the second half, so the icon stays solid for 750 ms and fades out by 1500 ms.
    SmartPtr<CProcess> flight = factory->CreateProjectileProcess(strip, start, velocity, 1.0f, 0.0f, kFlightMs);
    if (!flight) {
        strip->Destroy();
        return;
    }
    SmartPtr<CProcess> wait(new CWaitProcess(delayMs));
    wait->SetNext(flight);
    composite.Attach(wait);
}

// Starts the coin burst when it first runs, so that a status change hung after another process
// throws its coins when that process ends, not when the tree is built.
class CCoinBurstProcess : public CProcess {
public:
    explicit CCoinBurstProcess(const D3DXVECTOR3& at) : CProcess(kCoinBurstProcessType), m_at(at) {}
    void OnUpdate(unsigned long ms) override
    {
        CProcess::OnUpdate(ms);
        if (CParticleEffectManager* particles = GetParticleEffectManager())
            particles->CreateEffect(GainMoneyEffectSettings(), m_at, nullptr, nullptr);
        // Ends the process in its first update, with or without a particle manager, so the burst
        // cannot repeat and whatever waits on this process is not held up.
        Kill();
    }

private:
    D3DXVECTOR3 m_at;
};

} // namespace

ParticleEffectSettings GainMoneyEffectSettings()
{
    ParticleEmitterSettings e;
    e.kindName = "ParticleEmitter_BillboardQuad";
    e.textureName = "Gfx/Map_Data/icons/Coin.png";
    e.settings[0] = 1;   // textured
    const float values[][2] = {{1, 0.33f},  {2, 5.0f},   {3, 0.1f},   {4, 0.0f},  {5, 0.0f},  {6, -1.0f}, {7, 0.2f},
                               {8, 0.2f},   {9, -0.25f}, {10, 2.5f},  {11, 2.5f}, {12, 2.5f}, {13, 2.5f}, {14, 0.1f},
                               {15, 0.75f}, {16, 0.1f},  {17, 0.0f},  {18, 0.0f}, {19, 2.0f}, {20, 0.0f}, {21, 0.0f},
                               {22, 5.0f},  {25, 3.25f}, {26, 1.0f},  {27, 40.0f}, {28, 5.0f}, {30, 0.0f}, {31, 0.0f},
                               {32, 45.0f}};
    // Each pair is a slot number and its value; the slot numbers are small whole numbers, which a
    // float holds exactly, so the cast gives them back unchanged. Slots 0, 23, 24, 29, 33 and 34
    // are absent because they are written as integers around this loop.
    for (const auto& v : values) e.SetFloat(static_cast<size_t>(v[0]), v[1]);
    e.settings[23] = 15;   // burst count
    e.settings[24] = 1;    // emit once
    e.settings[29] = 1;    // gravity
    e.settings[33] = 1;    // bounce
    e.settings[34] = 0;    // no shadow pass
    ParticleEffectSettings effect("GainMoneyEffect");
    effect.AddEmitter(e);
    return effect;
}

SmartPtr<CProcess> CreateNumberSheetAnimation(float amount, const D3DXVECTOR3& position)
{
    // The cast drops the fraction towards zero, so -3.8 becomes -3. An amount of 0.7 becomes 0 and
    // therefore takes the negative sheet.
    const int32_t n = static_cast<int32_t>(amount);
    const bool negative = n <= 0;
    const char* sheet =
        negative ? "gfx/map_data/anim/NumberSheetNegative.png" : "gfx/map_data/anim/NumberSheet.png";
    // Widened to 64 bits first, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
    const uint32_t magnitude = static_cast<uint32_t>(std::llabs(static_cast<long long>(n)));
    // The final frame holds the number. On the positive sheet frames 0 to 15 play first, so an
    // amount of 1 ends on frame 16 and 7 on frame 22. The negative sheet plays 0 to 14, so 0 ends
    // on frame 15 and -3 on frame 18. Changing either frame count or the 15 breaks this match with
    // the sheets.
    CBitStripAnimation* strip = MakeStrip(6.25f, negative ? 15 : 16, 31, 650, magnitude + 15,
                                          D3DXVECTOR3(position.x - 5.0f, position.y, position.z - 18.0f), {sheet}, 256);
    if (strip) strip->SetScale(D3DXVECTOR3(2, 2, 2));
    return Play(strip);
}

SmartPtr<CProcess> CreateEventAnimation(const D3DXVECTOR3& position, int32_t kind)
{
    static const char* const kColours[] = {"Green", "Red", "Yellow"};
    // Also keeps the index inside the three-entry colour table.
    if (kind < 0 || kind > 2) return SmartPtr<CProcess>();
    // Kind 1 gives "gfx/map_data/anim/Anim_EventRed", to which the two sheet endings are added.
    // The 32 frames at 20 per second run for about 1.6 seconds.
    const std::string base = std::string("gfx/map_data/anim/Anim_Event") + kColours[kind];
    return Play(MakeStrip(5.0f, 32, 20, 0, CBitStripAnimation::kNoFinalFrame, position,
                          {base + "_1.png", base + "_2.png"}, 64));
}

SmartPtr<CProcess> CreateStatusChangeAnimation(const D3DXVECTOR3& position, uint32_t flags, uint32_t staminaCount,
                                               uint32_t cashCount)
{
    auto* composite = new CCompositeProcess(kCompositeProcessType);
    SmartPtr<CProcess> result(composite);
    const D3DXVECTOR3 start(position.x, position.y, position.z - 10.5f);
    D3DXVECTOR3 velocity(0.2f, 0.0f, -0.75f);
    // Normalising first makes the speed 17.5 whatever the direction's length: (0.2, 0, -0.75) ends
    // as about (4.5, 0, -16.9), mostly upwards because smaller z is higher.
    D3DXVec3Normalize(&velocity, &velocity);
    velocity *= 17.5f;
    // One running delay is shared by all the flights, so the groups follow each other without
    // overlapping starts. Two stamina icons and one cash icon start at 50, 550 and 1050 ms, and
    // awareness at 1550 ms.
    uint32_t delay = 50;
    if (flags & kStatusStamina)
        for (uint32_t i = 0; i < staminaCount; ++i, delay += kFlightSpacingMs)
            AddFlight(*composite, "gfx/map_data/icons/statusicon_stamina.png", start, velocity, delay);
    if (flags & kStatusCash)
        for (uint32_t i = 0; i < cashCount; ++i, delay += kFlightSpacingMs)
            AddFlight(*composite, "gfx/map_data/icons/statusicon_cash.png", start,
                      D3DXVECTOR3(-velocity.x, velocity.y, velocity.z), delay);
    // Attached without a wait, so the coins ignore the running delay.
    if (flags & kStatusCoins) composite->Attach(SmartPtr<CProcess>(new CCoinBurstProcess(start)));
    if (flags & kStatusAwareness)
        AddFlight(*composite, "gfx/map_data/icons/statusicon_awareness.png", start, D3DXVECTOR3(0, 0, -17.5f), delay);
    return result;
}

SmartPtr<CProcess> CreateSpeechAnimation(const D3DXVECTOR3& position)
{
    auto* composite = new CCompositeProcess(kCompositeProcessType);
    SmartPtr<CProcess> result(composite);
    // The cash count of 1 has no effect here, because the cash flag is not passed.
    composite->Attach(CreateStatusChangeAnimation(position, kStatusStamina, 1, 1));
    SmartPtr<CProcess> speech = Play(MakeStrip(
        6.25f, 32, 20, 0, CBitStripAnimation::kNoFinalFrame, D3DXVECTOR3(position.x, position.y - 0.05f, position.z),
        {"gfx/map_data/anim/Anim_CampaignSpeech_1.png", "gfx/map_data/anim/Anim_CampaignSpeech_2.png"}, 64));
    if (speech) composite->Attach(speech);
    return result;
}

SmartPtr<CProcess> CreateFundraiserAnimation(const D3DXVECTOR3& position)
{
    auto* composite = new CCompositeProcess(kCompositeProcessType);
    SmartPtr<CProcess> result(composite);
    composite->Attach(CreateStatusChangeAnimation(position, kStatusStamina, 1, 0));
    SmartPtr<CProcess> strip = Play(MakeStrip(6.25f, 48, 20, 0, CBitStripAnimation::kNoFinalFrame,
                                              D3DXVECTOR3(position.x, position.y - 0.05f, position.z),
                                              {"gfx/map_data/anim/Anim_Fundraiser_1.png",
                                               "gfx/map_data/anim/Anim_Fundraiser_2.png",
                                               "gfx/map_data/anim/Anim_Fundraiser_3.png"},
                                              64));
    if (strip) {
        // Hung on the strip rather than attached beside it, so the coins wait for the 48 frames at
        // 20 per second, about 2.4 seconds. If no strip could be made there are no coins either.
        strip->SetNext(CreateStatusChangeAnimation(position, kStatusCoins, 0, 0));
        composite->Attach(strip);
    }
    return result;
}
