// The scene node that makes the particle effects appear in a scene: drawing it draws every live
// effect of the particle effect manager, in the draw manager's later pass for transparent nodes.
#pragma once

#include <atomic>

#include "engine/scene/CSceneNode.h"
#include "engine/scene/IDrawParticlesNode.h"

// Named "DrawParticlesNode" and deferred. Both interfaces share the node's one reference count.
class CDrawParticlesNode : public CSceneNode, public IDrawParticlesNode {
public:
    CDrawParticlesNode();

    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CSceneNode::AddRef(); }
    LONG Release() override { return CSceneNode::Release(); }
    LONG GetRefCount() override { return CSceneNode::GetRefCount(); }
    // Asks the manager, when there is one, to draw its effects; always 0. No bounds are drawn.
    HRESULT Render(CScene* scene) override;

    int GetRenderCount() const { return m_renders.load(); }

private:
    std::atomic<int> m_renders{0};   // counted on the device thread
};
