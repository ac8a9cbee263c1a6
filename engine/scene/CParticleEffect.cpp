// A particle effect: making its emitters by kind, advancing and drawing them.
#include "engine/scene/CParticleEffect.h"

#include <new>

#include "engine/render/CDrawManager.h"
#include "engine/scene/CParticleEmitterResetTask.h"
#include "engine/scene/CParticleEmitter_BillboardQuad.h"
#include "engine/scene/CParticleEmitter_DirectionalQuad.h"
#include "engine/scene/CParticleEmitter_FreeRotatingQuad.h"

namespace {

// Builds one effect's emitters from its settings records, then passes updates, draws, moves and
// resets on to them. Init fills the list with one reference per emitter, Update drops the dead
// ones, and the destructor releases the rest. When the list runs empty the running flag falls,
// which the manager reads as leave to drop the effect.
IParticleEmitter* MakeEmitter(const std::string& kind)
{
    if (kind == "ParticleEmitter_FreeRotatingQuad") return new (std::nothrow) CParticleEmitter_FreeRotatingQuad;
    if (kind == "ParticleEmitter_BillboardQuad") return new (std::nothrow) CParticleEmitter_BillboardQuad;
    if (kind == "ParticleEmitter_DirectionalQuad") return new (std::nothrow) CParticleEmitter_DirectionalQuad;
    return nullptr;
}

} // namespace

CParticleEffect::~CParticleEffect()
{
    for (IParticleEmitter* emitter : m_emitters) emitter->Release();
}

int32_t CParticleEffect::Init(const ParticleEffectSettings& settings, int32_t id, const D3DXVECTOR3& position)
{
    m_position = position;
    m_id = id;
    m_settings = settings.GetEmitters();
    m_name = settings.GetName();
    for (const ParticleEmitterSettings& record : m_settings) {
        IParticleEmitter* emitter = MakeEmitter(record.kindName);
        // An unknown kind and a failed allocation both end here, so m_settings can hold more
        // records than there are emitters.
        if (!emitter) continue;
        emitter->AddRef();
        emitter->Init(record, m_position);
        m_emitters.push_back(emitter);
    }
    return 1;
}

void CParticleEffect::Update(float seconds)
{
    if (m_frozen) return;
    m_elapsed += seconds;
    // The index moves on only past a live emitter. If B of A, B, C is dead at 1, the erase puts C
    // at 1 and it is looked at next.
    for (size_t i = 0; i < m_emitters.size();) {
        IParticleEmitter* emitter = m_emitters[i];
        if (emitter->IsAlive()) {
            emitter->Update(seconds);
            ++i;
        } else {
            emitter->Release();
            m_emitters.erase(m_emitters.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // This also stops an effect for which Init made no emitter, on its first unfrozen update.
    if (m_emitters.empty()) m_running = 0;
}

HRESULT CParticleEffect::Render()
{
    // Hiding affects drawing only; Update still ages the emitters.
    if (m_hidden) return S_OK;
    for (IParticleEmitter* emitter : m_emitters) {
        const HRESULT hr = emitter->Render();
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

void CParticleEffect::SetPosition(const D3DXVECTOR3& position)
{
    m_position = position;
    for (IParticleEmitter* emitter : m_emitters) emitter->SetPosition(position);
}

void CParticleEffect::Reset()
{
    CDrawManager* manager = GetDrawManager();
    if (!manager) return;
    for (IParticleEmitter* emitter : m_emitters) manager->QueueTask(new CParticleEmitterResetTask(emitter));
}

uint32_t CParticleEffect::GetParticleCount()
{
    uint32_t count = 0;
    for (IParticleEmitter* emitter : m_emitters) count += emitter->GetParticleCount();
    return count;
}
