// The scene node that draws every state of the campaign map at once: the shared strip batches
// all states' meshes go into, the states' mesh graphics, and the terrain, sheen and wood textures,
// drawn in a few passes (tops, borders, the selected state raised, lit walls).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/scene/CSceneNode.h"
#include "game/map/IMapGraphic.h"

namespace BX {
class CStripEngine;
}
class CStateMeshGraphic;
class CStateOutline;
class CTextureWrapper;
class CVertexBufferWrapper;
class IStateMeshGraphic;

class CMapGraphic : public CSceneNode, public IMapGraphic {
public:
    CMapGraphic();
    ~CMapGraphic() override;

    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CSceneNode::AddRef(); }
    LONG Release() override { return CSceneNode::Release(); }
    LONG GetRefCount() override { return CSceneNode::GetRefCount(); }
    HRESULT Initialize(CScene* scene) override;
    // Sorts the states into this frame's sheen and terrain lists, then pushes the transform.
    HRESULT PushTransform(CScene* scene) override;
    HRESULT Render(CScene* scene) override;
    HRESULT RenderPlain(CScene* scene) override;

    // Shared batches for that many vertices of each kind (a zero count makes none); 1.
    int CreateBatches(uint32_t unlitVertices, uint32_t litVertices);
    int BeginBatches();
    // Uploads and lets go of the batches; 0 (batch kept for another try) when an upload fails.
    int EndBatches();
    // The state's mesh graphic over the shared batches, appended at the state's index; null
    // when it cannot be made (an empty entry keeps the indexes).
    CStateMeshGraphic* AddStateMeshGraphic(const char* name, CStateOutline* outline);
    void SetTerrainTexture(const char* file);
    void SetSheenTexture(const char* file);
    void SetWoodTexture(const char* file);
    void ReleaseBatches();
    void ReleaseStateGraphics();
    // One entry released (the list keeps its length; every pass skips the empty entry).
    void ReleaseStateGraphic(int32_t index);
    // Puts a graphic of the caller's (shared or of its own buffers; its reference passes to the
    // map graphic) at the state's index, growing the list with empty entries.
    void SetStateGraphic(int32_t index, CStateMeshGraphic* graphic);

    // Written by the map display from the main thread; -1 raises nothing.
    void SetSelectedState(int32_t index) { m_selected.store(index, std::memory_order_relaxed); }
    int32_t GetSelectedState() const { return m_selected.load(std::memory_order_relaxed); }
    // What the plain silhouette (RenderPlain) draws besides the camera, folded into one number
    // that changes when any of it does (render thread).
    uint64_t GetPlainKey() const;

    CStateMeshGraphic* GetStateGraphic(int32_t index) const;   // no reference
    size_t GetStateGraphicCount() const { return m_states.size(); }
    // This frame's lists (for checks): every drawn state except the selected one is in one.
    const std::vector<IStateMeshGraphic*>& GetSheenList() const { return m_sheenList; }
    const std::vector<IStateMeshGraphic*>& GetTerrainList() const { return m_terrainList; }
    BX::CStripEngine* GetUnlitBatch() const { return m_unlitBatch; }
    CVertexBufferWrapper* GetUnlitVertexBuffer() const { return m_unlitBuffer; }   // no reference
    CVertexBufferWrapper* GetLitVertexBuffer() const { return m_litBuffer; }       // no reference
    BX::CStripEngine* GetLitBatch() const { return m_litBatch; }

    // The state drawn alone (the state render node's and the selected state's road).
    HRESULT DrawState(int32_t index, int32_t sheen, int32_t textured, int32_t lit);
    HRESULT DrawStateForNode(int32_t index) { return DrawState(index, 0, 1, 1); }

private:
    void SortStates();
    void DrawTops(int32_t textured);
    void DrawBorders(int32_t colour);
    void DrawWalls(int32_t textured, int32_t lit);
    void SetLights();
    void LoadTexture(CTextureWrapper*& slot, const char* file);
    bool Drawable(const CStateMeshGraphic* graphic) const;

    CScene* m_scene = nullptr;                // not owned
    CTextureWrapper* m_terrain = nullptr;     // one reference each
    CTextureWrapper* m_sheen = nullptr;
    CTextureWrapper* m_wood = nullptr;
    BX::CStripEngine* m_litBatch = nullptr;   // owned until uploaded
    BX::CStripEngine* m_unlitBatch = nullptr;
    CVertexBufferWrapper* m_unlitBuffer = nullptr;   // one reference each
    CVertexBufferWrapper* m_litBuffer = nullptr;
    std::vector<CStateMeshGraphic*> m_states;        // one reference each, index = state index
    std::atomic<int32_t> m_selected{-1};
    std::vector<IStateMeshGraphic*> m_sheenList;
    std::vector<IStateMeshGraphic*> m_terrainList;
};
