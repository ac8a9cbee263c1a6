// The render-thread task that looks the basic effect's constants and techniques up once the
// effect has loaded, retrying on every pass until then.
#pragma once

#include "engine/render/CDrawManagerTask.h"
#include "game/map/CBXEffectManager.h"

class CBXEffectManagerInitializeBasicFXParametersTask : public CDrawManagerTask {
public:
    CBXEffectManagerInitializeBasicFXParametersTask(CBXEffectManager* manager, CBXEffectManager::EffectRecord* record)
        : m_manager(manager), m_record(record)
    {
    }
    const char* GetName() override { return "CBXEffectManagerInitializeBasicFXParametersTask"; }
    void Execute() override;

private:
    CBXEffectManager* m_manager;                // not owned
    CBXEffectManager::EffectRecord* m_record;   // inside the manager
};
