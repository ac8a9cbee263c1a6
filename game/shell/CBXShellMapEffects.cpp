// The map's effects for the game's lifetime: the particle effect manager, the map's animation
// manager, and the shell's processes that play the map animations.
#include "game/shell/CBXShell.h"

#include <new>

#include "engine/scene/CCamera.h"
#include "engine/scene/CParticleEffectManager.h"
#include "game/scene/CAnimManager.h"
#include "game/scene/MapEffectServices.h"
#include "game/map/CBXEffectManager.h"
#include "game/map/CMapDisplay.h"
#include "game/shell/CAnimationProcess.h"
#include "game/shell/CElectionTintProcess.h"
#include "game/shell/CKenBurnsEffectProcess.h"
#include "game/shell/CProjectileBitStripAnimationProcess.h"

namespace {

class ShellMapEffectProcessFactory : public IMapEffectProcessFactory {
public:
    SmartPtr<CProcess> CreateAnimationProcess(IAnim* animation) override
    {
        return SmartPtr<CProcess>(new CAnimationProcess(animation));
    }
    SmartPtr<CProcess> CreateProjectileProcess(IAnim* animation, const D3DXVECTOR3& start, const D3DXVECTOR3& velocity,
                                               float startOpacity, float endOpacity, uint32_t durationMs) override
    {
        auto* process = new CProjectileBitStripAnimationProcess(animation);
        process->SetStartPosition(start);
        process->SetVelocity(velocity);
        process->SetOpacity(startOpacity, endOpacity);
        process->SetDuration(durationMs);
        return SmartPtr<CProcess>(process);
    }
};

ShellMapEffectProcessFactory g_processFactory;
// Whether the map's drawing effect is the shell's own (one made beforehand is left to its maker).
bool g_ownsMapDrawingEffect = false;

// Camera flights move the map display's camera (none while there is no map display).
CCamera* MapDisplayCamera()
{
    CMapDisplay* display = FindMapDisplay();
    return display ? static_cast<CCamera*>(display->GetMapCamera()) : nullptr;
}

// Election night's tints colour the map display's states.
ElectionMapHooks MapDisplayElectionHooks()
{
    ElectionMapHooks hooks;
    hooks.selectState = [](int32_t state) { MapDisplaySelectState(state, false); };
    hooks.setStateColor = [](int32_t state, const float colour[4]) {
        if (CMapDisplay* display = FindMapDisplay()) display->SetStateColor(state, colour);
    };
    hooks.clearSelection = [] {
        if (CMapDisplay* display = FindMapDisplay()) display->ClearSelection();
    };
    return hooks;
}

} // namespace

void CBXShell::StartMapEffects()
{
    StopMapEffects();
    // Without it the map graphic draws none of its states: the map shows only its background.
    if (!CBXEffectManager::GetInstance()) {
        CBXEffectManager::CreateInstance();
        g_ownsMapDrawingEffect = true;
    }
    CreateParticleEffectManager();
    if (auto* anims = new (std::nothrow) CAnimManager) {
        anims->AddRef();   // the shell's, given back by StopMapEffects
        SetAnimManager(anims);
    }
    SetMapEffectProcessFactory(&g_processFactory);
    SetMapCameraSource(MapDisplayCamera);
    SetElectionMapHooks(MapDisplayElectionHooks());
}

void CBXShell::StopMapEffects()
{
    SetMapCameraSource(nullptr);
    SetElectionMapHooks(ElectionMapHooks());
    SetMapEffectProcessFactory(nullptr);
    if (CAnimManager* anims = GetAnimManager()) {
        SetAnimManager(nullptr);
        anims->Release();
    }
    DestroyParticleEffectManager();
    if (g_ownsMapDrawingEffect) CBXEffectManager::DestroyInstance();
    g_ownsMapDrawingEffect = false;
}

bool CBXShell::StartParticleEffect(const ParticleEffectSettings& effect, const float position[3])
{
    CParticleEffectManager* particles = GetParticleEffectManager();
    if (!particles || !position) return false;
    int32_t id = -1;
    return particles->CreateEffect(effect, D3DXVECTOR3(position[0], position[1], position[2]), nullptr, &id) == 1;
}
