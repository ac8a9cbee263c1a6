// The particle drawing node.
#include "engine/scene/CDrawParticlesNode.h"

#include <mutex>

#include "engine/scene/CParticleEffectManager.h"

CDrawParticlesNode::CDrawParticlesNode()
{
    SetName("DrawParticlesNode");
    SetDeferred(true);
}

bool CDrawParticlesNode::QueryInterface(REFIID id, void** out)
{
    if (!out) return false;
    if (id == IID_IDrawParticlesNode) {
        *out = static_cast<IDrawParticlesNode*>(this);
        AddRef();
        return true;
    }
    return CSceneNode::QueryInterface(id, out);
}

HRESULT CDrawParticlesNode::Render(CScene*)
{
    ++m_renders;
    // Held across the draw, so the manager cannot be destroyed under it.
    std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
    if (CParticleEffectManager* manager = GetParticleEffectManager()) manager->Render();
    return S_OK;
}
