// The interview invitation's week on the map.
#include "game/shell/CPlaceInterviewProcess.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <cstring>
#include <vector>

#include "game/campaign/SaveGameStream.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CState.h"
#include "game/scene/MapIconData.h"
#include "game/shell/MapIconTarget.h"
#include "engine/scene/CParticleEffect.h"
#include "engine/scene/CParticleEffectManager.h"
#include "platform/win32/Windows.h"

namespace {

// Every live invitation, so that a state's can be found without a search of the whole map. Never
// destroyed: a loaded invitation may still be held when the program's statics go.
std::vector<CPlaceInterviewProcess*>& LiveInvitations()
{
    static auto* live = new std::vector<CPlaceInterviewProcess*>;
    return *live;
}

int32_t LocalSide(const classGame& game) { return game.IsMultiplayer() && !game.IsHost() ? 1 : 0; }

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

constexpr const char* kStarTexture = "Gfx/Particles/StarParticle.png";

// A slow fountain of yellow stars turning over the icon for as long as the invitation stands.
ParticleEffectSettings HighlightEffect()
{
    ParticleEmitterSettings e;
    e.kindName = "ParticleEmitter_FreeRotatingQuad";
    e.textureName = kStarTexture;
    e.settings[0] = 1;                  // textured
    e.SetFloat(1, 0.0f);                // at once
    e.SetFloat(2, 0.0f);                // endless
    e.SetFloat(3, 0.15f);               // emission interval
    e.SetFloat(6, -1.0f);               // rising (the map's up is -z)
    e.SetFloat(7, 0.8f);                // direction spread
    e.SetFloat(8, 0.8f);
    e.SetFloat(9, 0.2f);
    e.SetFloat(10, 2.0f);               // start and end size: shrinking as they rise
    e.SetFloat(11, 2.0f);
    e.SetFloat(12, 0.5f);
    e.SetFloat(13, 0.5f);
    e.SetFloat(14, 0.2f);               // fade-in
    e.SetFloat(15, 0.6f);               // fade-out centre and spread
    e.SetFloat(16, 0.2f);
    for (size_t i = 17; i < 20; ++i) e.SetFloat(i, 3.0f);   // initial angle spread
    for (size_t i = 20; i < 23; ++i) e.SetFloat(i, 4.0f);   // spin spread
    e.settings[23] = 2;                 // stars per emission
    e.settings[24] = 0;                 // not one-shot
    e.SetFloat(25, 1.5f);               // lifetime
    e.SetFloat(26, 1.0f);               // opacity
    e.SetFloat(27, 4.0f);               // speed and its random part
    e.SetFloat(28, 2.0f);
    e.settings[29] = 0;                 // no gravity
    e.settings[33] = 0;                 // no bounce
    e.colorKeys.push_back(ParticleColorKey{{254.0f / 255.0f, 239.0f / 255.0f, 57.0f / 255.0f, 1.0f}});
    ParticleEffectSettings effect("InterviewHighlightEffect");
    effect.AddEmitter(e);
    return effect;
}

// One ring of stars in the party's colour thrown out when the invitation appears.
ParticleEffectSettings StarburstEffect(const std::array<float, 4>& colour)
{
    ParticleEmitterSettings e;
    e.kindName = "ParticleEmitter_BillboardQuad";
    e.textureName = kStarTexture;
    e.settings[0] = 1;
    e.SetFloat(1, 0.0f);
    e.SetFloat(2, 0.1f);                // the window closes after the one burst
    e.SetFloat(3, 0.0f);
    e.SetFloat(6, -0.5f);               // outwards and a little up
    e.SetFloat(7, 2.0f);
    e.SetFloat(8, 2.0f);
    e.SetFloat(9, 0.5f);
    e.SetFloat(10, 3.0f);
    e.SetFloat(11, 3.0f);
    e.SetFloat(12, 1.0f);
    e.SetFloat(13, 1.0f);
    e.SetFloat(14, 0.05f);
    e.SetFloat(15, 0.5f);
    e.SetFloat(16, 0.1f);
    e.SetFloat(19, 6.28f);              // any roll
    e.SetFloat(22, 6.0f);               // and a spin
    e.settings[23] = 24;                // stars in the burst
    e.settings[24] = 1;                 // one-shot
    e.SetFloat(25, 0.9f);
    e.SetFloat(26, 1.0f);
    e.SetFloat(27, 18.0f);
    e.SetFloat(28, 6.0f);
    e.settings[29] = 0;
    e.settings[33] = 0;
    e.colorKeys.push_back(ParticleColorKey{{colour[0], colour[1], colour[2], colour[3]}});
    ParticleEffectSettings effect("StarburstEffect");
    effect.AddEmitter(e);
    return effect;
}

} // namespace

CPlaceInterviewProcess::CPlaceInterviewProcess(int32_t state, int32_t forumSlot, int32_t side)
    : CSaveProcess(kProcessType), m_state(state), m_forumSlot(forumSlot), m_side(side)
{
    LiveInvitations().push_back(this);
}

CPlaceInterviewProcess::~CPlaceInterviewProcess()
{
    auto& live = LiveInvitations();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    ReleaseHighlight();
}

int32_t CPlaceInterviewProcess::FindIconInState(int32_t state)
{
    CMapIconManager* manager = GetMapIconManager();
    if (!manager || state < 0) return -1;
    for (const CPlaceInterviewProcess* invitation : LiveInvitations()) {
        GameMessageIcon icon;
        if (invitation->m_iconId != -1 && !invitation->IsDead() && FindMapIconRecord(*manager, invitation->m_iconId, icon) &&
            icon.stateIndex == state && IsInterviewIconType(icon.iconType))
            return invitation->m_iconId;
    }
    return -1;
}

void CPlaceInterviewProcess::OnInitialize()
{
    CProcess::OnInitialize();
    // A loaded invitation keeps the week it ends in; its icon went with the map it stood on.
    if (m_loaded) {
        m_iconId = -1;
        m_highlight = -1;
        return;
    }
    classWorld* world = GetWorld();
    m_endWeek = world ? static_cast<int32_t>(world->GetCurrentWeek()) + 1 : -1;
}

int32_t CPlaceInterviewProcess::IconSide() const
{
    if (m_side == 0 || m_side == 1) return m_side;
    classWorld* world = GetWorld();
    if (const classWorld::ForumSlot* slot = world ? world->GetForumSlot(m_forumSlot) : nullptr)
        if (slot->owner == 0 || slot->owner == 1) return slot->owner;
    const classGame* game = GetGame();
    return game ? LocalSide(*game) : 0;
}

void CPlaceInterviewProcess::PlaceIcon()
{
    classWorld* world = GetWorld();
    const classGame* game = GetGame();
    if (!world) return;
    PlaceInterviewIcon(*world, m_state, m_forumSlot, IconSide(), game ? game->GetGameState() : 0, &m_iconId);
}

void CPlaceInterviewProcess::NoteIconPlaced()
{
    m_noted = true;
    CMapIconManager* manager = GetMapIconManager();
    GameMessageIcon icon;
    if (manager && FindMapIconRecord(*manager, m_iconId, icon)) std::memcpy(m_position, icon.position, sizeof m_position);
    // The local player's own invitation where the local candidate stands is offered at once.
    classGame* game = GetGame();
    classWorld* world = GetWorld();
    if (!game || !world || IconSide() != LocalSide(*game)) return;
    const int32_t local = LocalSide(*game);
    const classCandidate* candidate = world->GetPlayerCandidate(local);
    if (candidate && candidate->GetCurrentState() == m_state && game->GetMainWindowHandle())
        PostMessageA(game->GetMainWindowHandle(), kOfferMessage, static_cast<WPARAM>(local), static_cast<LPARAM>(m_forumSlot));
}

void CPlaceInterviewProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (IsDead()) return;
    classWorld* world = GetWorld();
    if (!world) return;
    if (static_cast<int64_t>(world->GetCurrentWeek()) >= m_endWeek) {
        // The deciding machine asks once for everyone; an icon already gone (the interview was
        // taken) leaves nothing to ask for.
        classGame* game = GetGame();
        CMapIconManager* manager = GetMapIconManager();
        GameMessageIcon icon;
        if (game && (!game->IsMultiplayer() || game->IsHost()) && m_iconId != -1 && manager &&
            FindMapIconRecord(*manager, m_iconId, icon))
            game->RequestDeleteIcon(m_iconId);
        Kill();
        ReleaseHighlight();
        return;
    }
    // Until the map can take it, the icon is tried again at each update of the week.
    if (m_iconId == -1) PlaceIcon();
    if (m_iconId != -1 && !m_noted) NoteIconPlaced();
    if (m_iconId == -1) return;
    if (!m_effectsMade)
        StartEffects(IconSide());
    else
        FollowIcon();
}

void CPlaceInterviewProcess::StartEffects(int32_t side)
{
    // A guest's icon arrives with the host's record: the effects wait for it.
    CMapIconManager* manager = GetMapIconManager();
    CParticleEffectManager* particles = GetParticleEffectManager();
    classWorld* world = GetWorld();
    GameMessageIcon icon;
    if (!manager || !particles || !world || !FindMapIconRecord(*manager, m_iconId, icon)) return;
    std::memcpy(m_position, icon.position, sizeof m_position);
    m_raised = StateRaised();
    const float lift = m_raised ? kRaisedHighlightLift : kHighlightLift;
    const D3DXVECTOR3 at(m_position[0], m_position[1], m_position[2] - lift);
    CParticleEffect* highlight = nullptr;
    if (particles->CreateEffect(HighlightEffect(), at, &highlight, &m_highlight) != 1) return;
    m_highlightEffect = highlight;
    m_effectsMade = true;
    std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 1.0f};
    if (const classPlayer* player = world->GetPlayer(side)) world->GetPartyColor(player->GetParty(), colour);
    int32_t burst = -1;
    particles->CreateEffect(StarburstEffect(colour), D3DXVECTOR3(m_position[0], m_position[1], m_position[2] - kHighlightLift),
                            nullptr, &burst);
    FollowIcon();
}

void CPlaceInterviewProcess::FollowIcon()
{
    if (!m_highlightEffect) return;
    const bool raised = StateRaised();
    CMapIconManager* manager = GetMapIconManager();
    GameMessageIcon icon;
    const bool shown = manager && FindMapIconRecord(*manager, m_iconId, icon) && icon.HasFlag0();
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    if (raised != m_raised) {
        m_raised = raised;
        const float lift = raised ? kRaisedHighlightLift : kHighlightLift;
        m_highlightEffect->SetPosition(D3DXVECTOR3(m_position[0], m_position[1], m_position[2] - lift));
    }
    m_highlightEffect->SetHidden(shown ? 0 : 1);
}

bool CPlaceInterviewProcess::StateRaised() const
{
    // The map display raises its selected state, and the icons in it with it; the state's own
    // mark is switched off meanwhile by the action dialogs' state pictures, which would leave the
    // glow sunk in the raised state under its icon.
    const MapIconOperations* ops = GetMapIconManager() ? GetMapIconOperations() : nullptr;
    if (ops && ops->raisedState) return ops->raisedState() == m_state;
    classWorld* world = GetWorld();
    const CState* state = world ? world->GetState(m_state) : nullptr;
    return state && state->IsHighlighted();
}

void CPlaceInterviewProcess::ReleaseHighlight()
{
    if (!m_highlightEffect) return;
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    // Stopped, the particle manager lets go of it at its next update.
    m_highlightEffect->SetHidden(1);
    m_highlightEffect->Stop();
    m_highlightEffect->Release();
    m_highlightEffect = nullptr;
}

bool CPlaceInterviewProcess::Save(SaveWriter& out)
{
    out.Text("PLACEINTERVIEWPROCESS");
    out.I32(m_state);
    out.I32(m_endWeek);
    out.I32(m_iconId);
    out.I32(m_highlight);
    out.I32(m_forumSlot);
    out.U32(m_raised ? 1 : 0);
    for (const float v : m_position) out.U32(FloatBits(v));
    return true;
}

bool CPlaceInterviewProcess::Load(SaveReader& in)
{
    m_state = in.I32();
    m_endWeek = in.I32();
    m_iconId = in.I32();
    m_highlight = in.I32();
    m_forumSlot = in.I32();
    m_raised = in.U32() != 0;
    for (float& v : m_position) v = BitsFloat(in.U32());
    m_loaded = true;
    return !in.Failed();
}
