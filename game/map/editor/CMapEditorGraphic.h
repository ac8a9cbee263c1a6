// The map editor's scene node: the trace image, the grid, the axes, the reference square, the
// states' meshes and outlines it owns by slot, the traced polyline with its rubber band, the
// anchor markers, the terrain preview and the corner thumbnail of the selected state.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/render/BatchBuffer.h"
#include "engine/scene/CSceneNode.h"
#include "game/content/PolygonRoutines.h"
#include "game/map/editor/IMapEditorGraphic.h"
#include "platform/d3d9/D3DXMath.h"

namespace BX {
class CLineEngine;
class CQuadEngine;
class CStripEngine;
} // namespace BX
class CStateOutline;
class CStateThumbnailGraphic;
class CTextureWrapper;
class IStateMeshGraphic;
class IStateOutlineGraphic;

// Changed by the editor on the main thread and drawn by the scene, possibly on the render
// thread: everything the drawing reads is guarded by the graphic's lock.
class CMapEditorGraphic : public CSceneNode, public IMapEditorGraphic {
public:
    static constexpr int32_t kMaxAnchors = 32;
    static constexpr uint32_t kMaxTracePoints = 200;
    static constexpr int32_t kMeshIdBase = 0x1000000;
    static constexpr int32_t kOutlineIdBase = 0x2000000;
    static constexpr int32_t kAnchorIdBase = 0x3000000;
    static constexpr int32_t kGridLines = 301;
    // Images wider or taller than this are refused (the device's largest texture).
    static constexpr uint32_t kMaxImageSide = 8192;

    // The placement of the selected piece's terrain texture.
    struct TerrainPlacement {
        float x = 0.0f, y = 0.0f, rotation = 0.0f, width = 10.0f, height = 10.0f;
    };

    CMapEditorGraphic();
    ~CMapEditorGraphic() override;

    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CSceneNode::AddRef(); }
    LONG Release() override { return CSceneNode::Release(); }
    LONG GetRefCount() override { return CSceneNode::GetRefCount(); }
    HRESULT Initialize(CScene* scene) override;
    HRESULT Render(CScene* scene) override;

    // Render objects by identifier (slot + base); a freed slot is taken again first. -1 when the
    // object cannot be made.
    int32_t AddOutlineGraphic(const char* stateName, CStateOutline* outline);
    int32_t AddMeshGraphic(const char* stateName, CStateOutline* outline);
    void RemoveOutlineGraphic(int32_t id);
    void RemoveMeshGraphic(int32_t id);
    // The object's interface with a reference added, or null.
    IStateOutlineGraphic* GetOutlineGraphic(int32_t id);
    IStateMeshGraphic* GetMeshGraphic(int32_t id);
    int32_t GetFreeOutlineSlots() const { return m_freeOutlines; }
    int32_t GetFreeMeshSlots() const { return m_freeMeshes; }

    // At most 32 markers; the identifier, or -1 when full. The name is not kept.
    int32_t AddAnchor(const char* name, const D3DXVECTOR3& point);
    void ClearAnchors();
    int32_t GetAnchorCount();

    // Images from files: the trace image (its aspect from the file), the terrain and the wall
    // texture. A missing, unreadable or oversized file logs and leaves no texture; 0 then.
    int SetTraceTexture(const char* file);
    int SetTerrainTexture(const char* file);
    int SetWallTexture(const char* file);
    bool HasAnchorTexture();
    bool HasWallTexture();
    bool HasTraceTexture();
    bool HasTerrainTexture();
    float GetTraceAspect();

    // What the editor sets.
    void SetTracePoints(const std::vector<OutlinePoint>& points);
    void SetRubberBandColour(uint32_t argb);
    void SetLineColour(uint32_t argb);
    void SetThirdColour(uint32_t argb);
    uint32_t GetRubberBandColour();
    uint32_t GetLineColour();
    void SetGridSize(float size);
    void SetZoomFactor(float factor);
    float GetGridSize();
    float GetZoomFactor();
    void SetTerrainPreview(int32_t on);
    int32_t GetTerrainPreview();
    void SetTraceImageFlag(int32_t on);
    int32_t GetTraceImageFlag();
    void SetAnchorFlag(int32_t on);
    int32_t GetAnchorFlag();
    void SetOverlayFlag(int32_t on);
    int32_t GetOverlayFlag();
    void SetTerrainPlacement(TerrainPlacement placement);
    TerrainPlacement GetTerrainPlacement();
    // The selected state and the identifier of its mesh object (-1 none): the thumbnail's source.
    void SetSelectedState(int32_t state, int32_t meshId);
    int32_t GetSelectedState();
    CStateThumbnailGraphic* GetThumbnail() const { return m_thumbnail; }   // no reference
    // The thumbnail's viewport for a screen size (160 from the right, 192 from the bottom).
    void SetScreenSize(int32_t width, int32_t height);

    // The grid's line list: 301 lines of constant x, then 301 of constant y, two vertices each.
    static void BuildGrid(float gridSize, float zoomFactor, std::vector<BX::Vertex1>& out);
    // The trace image's size for an aspect (width over height).
    static void TraceImageSize(float aspect, float* width, float* height);

private:
    void DrawTraceImage();
    void DrawGrid(CScene* scene);
    void DrawAxesAndSquare();
    void DrawMeshes(CScene* scene);
    void DrawOutlines(CScene* scene);
    void DrawPolyline();
    void DrawAnchors();
    void DrawTerrainPreview();
    void DrawThumbnail(CScene* scene);
    int LoadTexture(CTextureWrapper*& slot, const char* file, float* aspect);
    template <class T>
    int32_t Store(std::vector<T*>& slots, int32_t& freeCount, T* object, int32_t base);

    std::mutex m_lock;
    CScene* m_scene = nullptr;   // not owned
    BX::CQuadEngine* m_quads = nullptr;
    BX::CStripEngine* m_strips = nullptr;
    BX::CLineEngine* m_lines = nullptr;
    std::vector<OutlinePoint> m_trace;
    CStateThumbnailGraphic* m_thumbnail = nullptr;   // one reference
    std::vector<CSceneNode*> m_outlines;   // one reference each; null for a free slot
    int32_t m_freeOutlines = 0;
    std::vector<CSceneNode*> m_meshes;
    int32_t m_freeMeshes = 0;
    std::vector<D3DXVECTOR3> m_anchors;
    CTextureWrapper* m_anchorTexture = nullptr;   // one reference each
    CTextureWrapper* m_traceTexture = nullptr;
    CTextureWrapper* m_terrainTexture = nullptr;
    CTextureWrapper* m_wallTexture = nullptr;
    float m_traceAspect = 1.0f;
    TerrainPlacement m_placement;
    uint32_t m_rubberColour = 0xFFFFFFFFu;
    uint32_t m_lineColour = 0xFFFFFFFFu;
    uint32_t m_thirdColour = 0xFFFFFFFFu;
    float m_gridSize = 1.0f;
    float m_zoomFactor = 0.0f;
    int32_t m_terrainPreview = 0;
    int32_t m_traceImage = 0;
    int32_t m_anchorFlag = 1;
    int32_t m_overlay = 1;
    int32_t m_selectedState = -1;
    int32_t m_selectedMesh = -1;
    std::vector<BX::Vertex1> m_gridVertices;
};

// The full path of a file of the data folder: "%s/%s%s" of the current folder, the shell's data
// folder and the name, with the data folder's backslashes turned into slashes.
std::string MapEditorDataPath(const char* name);
