// A character's move across the map: the eased flight of its travelling icon and the arrival.
#include "game/shell/CMoveCharacterProcess.h"

#include <cmath>
#include <map>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/MersenneTwister.h"
#include "engine/scene/CParticleEffectManager.h"
#include "game/campaign/BuildingDust.h"
#include "game/campaign/classGame.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"
#include "platform/win32/Windows.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kSpeeds[] = {0.025f, 0.015f, 0.04f};
constexpr float kTravellingScale = 0.125f;
constexpr float kLift = 1.5f;   // the travelling icon flies this much towards the viewer

std::map<int32_t, CMoveCharacterProcess*>& LiveMoves()
{
    static std::map<int32_t, CMoveCharacterProcess*> moves;
    return moves;
}

// (x, y) turned by angle about z.
void TurnAboutZ(const float in[3], float angle, float out[3])
{
    const float c = std::cos(angle), s = std::sin(angle);
    out[0] = in[0] * c - in[1] * s;
    out[1] = in[0] * s + in[1] * c;
    out[2] = in[2];
}

void TurnAboutX(const float in[3], float angle, float out[3])
{
    const float c = std::cos(angle), s = std::sin(angle);
    out[0] = in[0];
    out[1] = in[1] * c - in[2] * s;
    out[2] = in[1] * s + in[2] * c;
}

} // namespace

float CMoveCharacterProcess::Ease(float progress) { return (std::sin((progress - 0.5f) * kPi) + 1.0f) / 2.0f; }

float CMoveCharacterProcess::SpeedOf(int32_t index)
{
    return index >= 0 && index < 3 ? kSpeeds[index] : kSpeeds[0];
}

CMoveCharacterProcess* CMoveCharacterProcess::FindMove(int32_t iconId)
{
    auto found = LiveMoves().find(iconId);
    return found == LiveMoves().end() ? nullptr : found->second;
}

CMoveCharacterProcess::CMoveCharacterProcess(const MoveCharacterRecord& record)
    : CProcess(kProcessType), m_record(record), m_speed(SpeedOf(record.speedIndex))
{
    // A second move of the same icon replaces the first in the registry; the first no longer
    // unregisters it.
    if (CMoveCharacterProcess* earlier = FindMove(record.iconId)) earlier->m_registered = false;
    LiveMoves()[record.iconId] = this;
    m_registered = true;
}

CMoveCharacterProcess::~CMoveCharacterProcess()
{
    StopEffects();   // a move cut short (a game left) takes its dust along
    if (m_registered) LiveMoves().erase(m_record.iconId);
    if (classGame* game = GetGame()) {
        if (m_markedType == kComputerCandidateType) game->SetComputerMoveUnderWay(false);
        if (m_markedType == kLocalCandidateType) game->SetLocalMoveUnderWay(false);
    }
}

void CMoveCharacterProcess::OnInitialize()
{
    m_started = true;
    const int type = GetType();
    if (classGame* game = GetGame()) {
        if (type == kComputerCandidateType) {
            if (game->IsComputerMoveUnderWay()) DebugMessage("AI Doing double move...");
            game->SetComputerMoveUnderWay(true);
            m_markedType = type;
        } else if (type == kLocalCandidateType) {
            game->SetLocalMoveUnderWay(true);
            m_markedType = type;
        }
    }

    CMapIconManager* manager = GetMapIconManager();
    GameMessageIcon icon;
    if (!manager || !FindMapIconRecord(*manager, m_record.iconId, icon)) {
        Kill();
        return;
    }
    const float* from = m_record.hasFrom ? m_record.from : icon.position;
    for (int i = 0; i < 3; ++i) {
        m_start[i] = from[i];
        m_direction[i] = m_record.target[i] - from[i];
    }
    m_start[2] -= kLift;
    m_total = std::sqrt(m_direction[0] * m_direction[0] + m_direction[1] * m_direction[1] + m_direction[2] * m_direction[2]);
    m_travelled = static_cast<float>(m_record.elapsedMs) * m_speed;
    // A move to where the icon stands has no direction: it arrives at its first update.
    if (m_total > 0.0f) {
        for (float& d : m_direction) d /= m_total;
        const float down[3] = {0.0f, -1.0f, 0.0f};
        m_heading = std::acos(std::fmax(-1.0f, std::fmin(1.0f, -m_direction[1])));
        float turned[3];
        TurnAboutZ(down, m_heading, turned);
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(turned[i] - m_direction[i]) > 0.01f) {
                m_heading = -m_heading;
                break;
            }
        }
    }

    // The vehicle carries the character: its own figure (or picture) leaves its start point and
    // shows again where it arrives.
    icon.stateIndex = -1;
    icon.flags &= ~MAP_ICON_DATA::kShown;
    ApplyAddIconRecord(*manager, icon);

    GameMessageIcon travelling = icon;
    travelling.flags |= 1;
    for (int i = 0; i < 3; ++i) travelling.facing[i] = m_direction[i];
    travelling.stateIndex = -1;
    travelling.scale = travelling.iconModeScale = kTravellingScale;
    const bool secondParty = IsRepIconType(icon.iconType);
    travelling.iconType = secondParty ? 86 : 85;
    travelling.objectKind = secondParty ? 41 : 40;
    // Its own object, made by each map from the kind: not the character's figure, which would fly
    // as the vehicle and go with the vehicle's icon at the arrival.
    travelling.objectHandle = -1;
    travelling.flags &= ~MAP_ICON_DATA::kObjectAttached;
    // The deciding machine's id, when it names a vehicle of this kind (it can name no other icon).
    const bool chosen = m_record.travellingIconId != 0 &&
                        (m_record.travellingIconId & 0xFFFF) == (MakeTravellingIconId(0, travelling.iconType) & 0xFFFF);
    travelling.iconId = chosen ? m_record.travellingIconId : MakeTravellingIconId(m_record.startTick, travelling.iconType);
    m_travellingIcon = travelling.iconId;
    if (classGame* game = GetGame()) game->SendAddIcon(travelling);

    if (CParticleEffectManager* particles = GetParticleEffectManager()) {
        const D3DXVECTOR3 at(m_start[0], m_start[1], m_start[2]);
        for (int32_t& effect : m_effects) {
            particles->CreateEffect(ExhaustEffect(), at, nullptr, &effect);
            if (effect != -1) particles->SetEffectHidden(effect, 1);   // shown once the flight starts
        }
    }
}

void CMoveCharacterProcess::StopEffects()
{
    CParticleEffectManager* particles = GetParticleEffectManager();
    for (int32_t& effect : m_effects) {
        // Effects without an end of their own: hidden only, they would hold their places in the
        // manager for the rest of the game.
        if (effect != -1 && particles) particles->StopEffect(effect);
        effect = -1;
    }
}

void CMoveCharacterProcess::TurnLikeTheVehicle(const float offset[3], float out[3]) const
{
    float upright[3];
    TurnAboutX(offset, -kPi / 2.0f, upright);
    TurnAboutZ(upright, m_heading, out);
}

void CMoveCharacterProcess::GetVehicleOrigin(const float position[3], float out[3]) const
{
    float turned[3];
    TurnLikeTheVehicle(m_characterOffset, turned);
    for (int i = 0; i < 3; ++i) out[i] = position[i] - turned[i];
}

void CMoveCharacterProcess::PlaceEffects(const float position[3], const float origin[3])
{
    CParticleEffectManager* particles = GetParticleEffectManager();
    if (!particles) return;
    for (int i = 0; i < 2; ++i) {
        if (m_effects[i] == -1) continue;
        // Without the travelling model's emitter frames the dust trails under the character.
        const bool shown = i < m_emitters || (m_emitters == 0 && i == 0);
        float at[3] = {position[0], position[1], position[2] + kLift};
        if (i < m_emitters) {
            float turned[3];
            TurnLikeTheVehicle(m_emitterOffsets[i], turned);
            for (int k = 0; k < 3; ++k) at[k] = origin[k] + turned[k];
        }
        particles->SetEffectPosition(m_effects[i], D3DXVECTOR3(at[0], at[1], at[2]));
        particles->SetEffectHidden(m_effects[i], shown ? 0 : 1);
    }
}

void CMoveCharacterProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (IsDead() || !m_started) return;
    classGame* game = GetGame();
    if (!game || game->GetGameState() < m_record.startTick) return;

    const float step = m_speed * static_cast<float>(ms);
    const float remaining = m_total - m_travelled;
    if (step >= remaining) {
        Arrive();
        return;
    }
    m_travelled += step;
    CMapIconManager* manager = GetMapIconManager();
    const float progress = m_travelled / m_total;
    if (progress >= 0.75f && manager) {
        GameMessageIcon icon;
        if (FindMapIconRecord(*manager, m_record.iconId, icon) && icon.stateIndex != m_record.targetState)
            RefreshMapIcons();
    }
    // The travelling model's frames are read once it has come; until then (and for a kind without
    // a model) the icon flies with no offsets and the dust trails right under it.
    float candidate[3];
    if (!m_offsetsRead && FindMapIconModelFrame(m_travellingIcon, "Candidate", candidate)) {
        for (int i = 0; i < 3; ++i) m_characterOffset[i] = candidate[i] * kTravellingScale;
        for (const char* name : {"Emitter1", "Emitter2"}) {
            float offset[3];
            if (!FindMapIconModelFrame(m_travellingIcon, name, offset)) continue;
            for (int i = 0; i < 3; ++i) m_emitterOffsets[m_emitters][i] = offset[i] * kTravellingScale;
            ++m_emitters;
        }
        m_offsetsRead = true;
    }
    float position[3], origin[3];
    GetPosition(position);
    GetVehicleOrigin(position, origin);
    PlaceTravellingIcon(origin);
    PlaceEffects(position, origin);
}

void CMoveCharacterProcess::GetPosition(float out[3]) const
{
    const float progress = m_total > 0.0f ? std::fmin(1.0f, m_travelled / m_total) : 1.0f;
    const float along = Ease(progress) * m_total;
    for (int i = 0; i < 3; ++i) out[i] = m_start[i] + m_direction[i] * along;
}

void CMoveCharacterProcess::PlaceTravellingIcon(const float origin[3])
{
    CMapIconManager* manager = GetMapIconManager();
    GameMessageIcon travelling;
    if (!manager || !FindMapIconRecord(*manager, m_travellingIcon, travelling)) return;
    for (int i = 0; i < 3; ++i) travelling.position[i] = origin[i];
    travelling.scale = travelling.iconModeScale = kTravellingScale;
    travelling.facing[0] = -std::sin(m_heading + kPi);
    travelling.facing[1] = std::cos(m_heading + kPi);
    travelling.facing[2] = 0.0f;
    ApplyAddIconRecord(*manager, travelling);
}

void CMoveCharacterProcess::Arrive()
{
    m_arrived = true;
    m_travelled = m_total;
    CMapIconManager* manager = GetMapIconManager();
    GameMessageIcon icon;
    const bool found = manager && FindMapIconRecord(*manager, m_record.iconId, icon);
    if (found) {
        for (int i = 0; i < 3; ++i) icon.position[i] = m_record.target[i];
        icon.stateIndex = m_record.targetState;
        icon.flags |= MAP_ICON_DATA::kShown;
        if (IsCandidateIconType(icon.iconType) || IsRunningMateIconType(icon.iconType)) {
            icon.scale = icon.iconModeScale = 0.35f;
        } else if (IsAgentIconType(icon.iconType) || IsActivistIconType(icon.iconType)) {
            icon.scale = 0.25f;
            icon.iconModeScale = 0.3f;
        } else {
            icon.scale = icon.iconModeScale = 1.0f;
        }
        // Which way the figure faces is cosmetic: drawn apart from the game's generator.
        const float facing = static_cast<float>(CosmeticMersenneTwister().RandomBelow(360)) * kPi / 180.0f;
        icon.facing[0] = std::sin(facing);
        icon.facing[1] = -std::cos(facing);
        icon.facing[2] = 0.0f;
        ApplyAddIconRecord(*manager, icon);
    }
    StopEffects();
    classGame* game = GetGame();
    if (game && m_travellingIcon != -1) game->RequestDeleteIcon(m_travellingIcon);
    RefreshMapIcons();
    Kill();
    if (game) PostMessageA(game->GetMainWindowHandle(), kArrivalMessage, static_cast<WPARAM>(m_record.iconId), 0);
}

void CMoveCharacterProcess::Land()
{
    if (IsDead() || m_arrived) return;
    if (m_started) {
        Arrive();
        return;
    }
    Kill();
}
