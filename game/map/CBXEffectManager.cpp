// The basic effect manager: one global instance, created at game start and destroyed at exit.
#include "game/map/CBXEffectManager.h"

#include <mutex>
#include <new>
#include <set>

#include "engine/render/CDrawManager.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/IGFXEffect.h"
#include "game/map/CBXEffectManagerInitializeBasicFXParametersTask.h"

namespace {

// Loads one shader effect, keeps references to its constants and techniques, and brackets drawing
// passes with them. CreateInstance builds the global manager and starts the load; when the effect
// is not loaded yet, a queued task looks the handles up later. The ready flag rises once every
// handle is found. Drawing then goes through BeginPass, SetParameter and EndPass, which share the
// current technique, pass and open flag. A mutex-guarded set of living managers tells the queued
// task whether its manager still exists.
CBXEffectManager* g_instance = nullptr;

// The managers alive: a retry task still queued when its manager goes finds out here.
std::mutex& LiveLock()
{
    static std::mutex lock;
    return lock;
}
std::set<const CBXEffectManager*>& LiveManagers()
{
    static std::set<const CBXEffectManager*> live;
    return live;
}

constexpr const char* kEffectFile = "Gfx\\fx\\basic.fx";
// The position is the ParameterKind value: the look-up uses one index for name and handle, so a
// reordered name would bind the wrong constant. The technique names follow their enum in the same
// way.
constexpr const char* kParameterNames[CBXEffectManager::kParameterCount] = {
    "c_mtx_world", "c_mtx_view_proj", "c_tex", "c_colorize", "c_light_ambient", "c_light_diffuse", "c_light_dir"};
constexpr const char* kTechniqueNames[CBXEffectManager::kTechniqueCount] = {
    "Unlit", "UnlitTex", "UnlitTexDecal", "Lit", "LitTex", "LitTexDecal"};

} // namespace

// The vectors get their full size here and never grow, so the record pointer given to the queued
// task stays valid until ReleaseAll clears them.
CBXEffectManager::CBXEffectManager() : m_effects(1), m_techniques(kTechniqueCount)
{
    std::lock_guard<std::mutex> guard(LiveLock());
    LiveManagers().insert(this);
}

CBXEffectManager::~CBXEffectManager()
{
    {
        // Execute holds this lock while it fills handles, so the erase waits for a look-up in
        // progress.
        std::lock_guard<std::mutex> guard(LiveLock());
        LiveManagers().erase(this);
    }
    ReleaseAll();
}

int CBXEffectManager::CreateInstance()
{
    // A second call keeps the manager the drawing already uses (and does not lose it).
    if (g_instance) return 1;
    auto* manager = new (std::nothrow) CBXEffectManager;
    // The answer is 1 even when memory runs out; GetInstance then returns null.
    if (!manager) return 1;
    g_instance = manager;
    manager->LoadBasicEffect();
    return 1;
}

void CBXEffectManager::DestroyInstance()
{
    if (!g_instance) return;
    g_instance->ReleaseAll();
    delete g_instance;
    g_instance = nullptr;
}

CBXEffectManager* CBXEffectManager::GetInstance() { return g_instance; }

void CBXEffectManager::LoadBasicEffect()
{
    // Empty after ReleaseAll, so a released manager does not load again.
    if (m_effects.empty()) return;
    CResourceManager* resources = AcquireResourceManager();
    EffectRecord& record = m_effects[0];
    record.id = 0;
    if (resources) {
        CEffectWrapper* effect = resources->GetEffect(kEffectFile, true, true);
        // The new reference is taken before the old one is dropped, so a wrapper that is the same
        // object both times stays alive.
        if (record.effect) record.effect->Release();
        record.effect = effect;
    }
    if (record.effect && record.effect->IsLoaded()) {
        InitializeBasicFXParameters(&record);
    } else if (CDrawManager* manager = GetDrawManager()) {
        // The queue holds the only reference: the render thread may finish with it at any time.
        if (auto* task = new (std::nothrow) CBXEffectManagerInitializeBasicFXParametersTask(this, &record))
            manager->QueueTask(task);
    }
    if (resources) ReleaseResourceManager();
}

HRESULT CBXEffectManager::InitializeBasicFXParameters(EffectRecord* record)
{
    if (!record || !record->effect || !record->effect->IsLoaded()) return E_FAIL;
    IGFXEffect* effect = record->effect->GetEffect(true);
    if (!effect) return 0;
    for (int32_t kind = 0; kind < kParameterCount; ++kind) {
        if (record->parameters[kind]) record->parameters[kind]->Release();
        record->parameters[kind] = effect->GetParameterByName(kParameterNames[kind]);
    }
    for (int32_t index = 0; index < kTechniqueCount; ++index) SetTechniqueHandle(index, kTechniqueNames[index]);
    effect->Release();
    // Published last: another thread that sees the flag sees every handle.
    m_ready.store(HasEveryHandle(), std::memory_order_release);
    return 0;
}

void CBXEffectManager::SetTechniqueHandle(int32_t index, const char* name)
{
    if (m_effects.empty() || !m_effects[0].effect) return;
    if (index < 0 || index >= static_cast<int32_t>(m_techniques.size())) return;
    IGFXEffect* effect = m_effects[0].effect->GetEffect(true);
    if (!effect) return;
    TechniqueSlot& slot = m_techniques[static_cast<size_t>(index)];
    if (slot.technique) slot.technique->Release();
    slot = {0, index, effect->GetTechniqueByName(name)};
    effect->Release();
}

HRESULT CBXEffectManager::SetParameter(int32_t effectIndex, int32_t kind, const void* value)
{
    if (effectIndex < 0 || effectIndex >= static_cast<int32_t>(m_effects.size())) return E_FAIL;
    EffectRecord& record = m_effects[static_cast<size_t>(effectIndex)];
    // A kind outside the table comes back as the result: 9 returns 9, which SUCCEEDED accepts,
    // while -1 reads as a failure.
    HRESULT hr = kind;
    if (kind >= 0 && kind < kParameterCount) {
        IGFXEffectParameter* handle = record.parameters[kind];
        // Until the effect has loaded there is nothing to set.
        if (!handle) return E_FAIL;
        const auto* floats = static_cast<const float*>(value);
        switch (kind) {
        case kWorld:
        case kViewProjection:
            hr = value ? handle->SetMatrix(static_cast<const D3DXMATRIX*>(value)) : E_FAIL;
            break;
        case kTexture: hr = handle->SetTexture(static_cast<IGFXTexture*>(const_cast<void*>(value))); break;
        case kColorize: hr = value ? handle->SetFloatArray(floats, 4) : E_FAIL; break;
        case kLightAmbient:
        case kLightDiffuse: hr = value ? handle->SetFloatArray(floats, 12) : E_FAIL; break;
        default: hr = value ? handle->SetFloatArray(floats, 9) : E_FAIL; break;
        }
    }
    // As with D3DX effects, a constant changed inside an active pass affects drawing once it is
    // committed. The commit's result replaces the one from setting the value.
    if (m_passOpen && record.effect) {
        if (IGFXEffect* effect = record.effect->GetEffect(true)) {
            hr = effect->CommitChanges();
            effect->Release();
        }
    }
    return hr;
}

HRESULT CBXEffectManager::BeginPass(int32_t technique, int32_t pass)
{
    // Recorded even when the technique has no handle, so EndPass looks up the same pair and still
    // closes the bracket.
    m_currentTechnique = technique;
    m_currentPass = pass;
    m_passOpen = true;
    const TechniqueSlot* slot = GetTechniqueSlot(technique);
    IGFXEffectTechnique* handle = slot ? slot->technique : nullptr;
    if (!handle) return 0;
    // Begin belongs to the technique rather than the pass, so a technique's passes must start at
    // 0.
    if (pass == 0) handle->Begin(0);
    if (IGFXEffectPass* p = handle->GetPass(static_cast<uint32_t>(pass), true)) {
        p->BeginPass();
        p->Release();
    }
    return 0;
}

int32_t CBXEffectManager::EndPass()
{
    const TechniqueSlot* slot = GetTechniqueSlot(m_currentTechnique);
    IGFXEffectTechnique* handle = slot ? slot->technique : nullptr;
    if (handle) {
        if (IGFXEffectPass* p = handle->GetPass(static_cast<uint32_t>(m_currentPass), true)) {
            p->EndPass();
            p->Release();
        }
        // With two passes, ending pass 0 tests 0 < 1 and returns 0, leaving the technique and
        // m_passOpen open; ending pass 1 goes on to End and returns 1. The cast precedes the
        // subtraction, so a count of 0 gives -1 instead of wrapping.
        if (m_currentPass < static_cast<int32_t>(handle->GetPassCount()) - 1) return 0;
        handle->End();
    }
    m_passOpen = false;
    return 1;
}

void CBXEffectManager::ReleaseAll()
{
    // Lowered first, so a caller that asks IsReady from here on is told no before the handles go.
    m_ready.store(false, std::memory_order_release);
    for (TechniqueSlot& slot : m_techniques)
        if (slot.technique) {
            slot.technique->Release();
            slot.technique = nullptr;
        }
    for (EffectRecord& record : m_effects) {
        if (record.effect) record.effect->Release();
        record.effect = nullptr;
        for (IGFXEffectParameter*& parameter : record.parameters)
            if (parameter) {
                parameter->Release();
                parameter = nullptr;
            }
    }
    m_effects.clear();
    m_effects.shrink_to_fit();
    m_techniques.clear();
    m_techniques.shrink_to_fit();
}

CBXEffectManager::EffectRecord* CBXEffectManager::GetEffectRecord(int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(m_effects.size()) ? &m_effects[static_cast<size_t>(index)] : nullptr;
}

const CBXEffectManager::TechniqueSlot* CBXEffectManager::GetTechniqueSlot(int32_t index) const
{
    return index >= 0 && index < static_cast<int32_t>(m_techniques.size()) ? &m_techniques[static_cast<size_t>(index)]
                                                                           : nullptr;
}

bool CBXEffectManager::IsReady() const { return m_ready.load(std::memory_order_acquire); }

// A name the effect lacks leaves a null handle, and IsReady then stays false although the look-up
// itself returned 0.
bool CBXEffectManager::HasEveryHandle() const
{
    if (m_effects.empty() || m_techniques.size() != kTechniqueCount) return false;
    for (IGFXEffectParameter* parameter : m_effects[0].parameters)
        if (!parameter) return false;
    for (const TechniqueSlot& slot : m_techniques)
        if (!slot.technique) return false;
    return true;
}

void CBXEffectManagerInitializeBasicFXParametersTask::Execute()
{
    // Held through the whole look-up, so the destructor cannot get past its erase meanwhile. The
    // set is searched by address, and m_manager is dereferenced only after it is found there; a
    // null record 0 means ReleaseAll has already run.
    std::unique_lock<std::mutex> guard(LiveLock());
    // A manager destroyed before its effect loaded leaves nothing to fill.
    if (!LiveManagers().count(m_manager) || m_manager->GetEffectRecord(0) != m_record) {
        guard.unlock();
        MarkDone();
        return;
    }
    const HRESULT hr = m_manager->InitializeBasicFXParameters(m_record);
    guard.unlock();
    // A failed look-up completes nothing, which leaves the task to be run again.
    if (SUCCEEDED(hr)) Complete();
}
