// The draw-manager node of a view that draws its scene through an effect-script engine: with an
// enabled effect the engine's scripts draw the frame and call back for the scene's contents;
// without one the contents are drawn directly. Nodes come from a pool of their own.
#pragma once

#include <cstddef>

#include "engine/render/CDrawManagerNode.h"

class CDXSASEngine;

class CDXSASDrawManagerNode : public CDrawManagerNode {
public:
    CDXSASDrawManagerNode() = default;
    ~CDXSASDrawManagerNode() override;

    void Recycle() override;   // and the engine is released
    void Reset() override;     // and the engine is forgotten
    HRESULT Draw(CScene* scene) override;
    // The scene's contents: children, deferred nodes and batches, without the engine.
    virtual HRESULT DrawContents(CScene* scene);

    void SetEngine(CDXSASEngine* engine);   // a reference kept
    CDXSASEngine* GetEngine() const { return m_engine; }   // no reference added

protected:
    void ReturnToPool() override;

private:
    CDXSASEngine* m_engine = nullptr;   // one reference
};

// A node from the pool bound to the scene (it takes the scene's name) with the engine (a
// reference taken); its count is at least 1 (the pool's). Null when the pool cannot grow.
CDXSASDrawManagerNode* CreateDXSASDrawManagerNode(CScene* scene, CDXSASEngine* engine);
// Chunks of 50 nodes, numbered from 1.
size_t GetDXSASNodeChunkCount();
size_t GetDXSASNodesInUse();
// Frees every chunk at shut-down; kept, with a warning, while a node is held.
void ReleaseDXSASNodePool();
