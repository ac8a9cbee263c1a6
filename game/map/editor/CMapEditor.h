// The map editor's view: a 3-D window over a loaded state map in which state outlines are traced
// over a reference image, meshed, given terrain placements and anchor points, with snapping to
// the grid and to the outlines already there. There is one editor; the layout makes it
// ("MapEditor").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/CKeyMapManager.h"
#include "engine/ui/CSceneViewWindow.h"
#include "game/content/PolygonRoutines.h"

class CBXCamera;
class CMapEditorGraphic;
class CStateInfo;
class CStateMap;
class MemManager;

// Main thread only; the graphic is drawn by the scene (on the render thread when there is one).
class CMapEditor : public CSceneViewWindow {
public:
    enum Tool : int32_t { kToolNone = 0, kToolNoClick = 1, kToolTrace = 2, kToolTerrain = 3, kToolAnchors = 4 };
    enum Manipulator : int32_t { kMove = 0, kRotate = 1, kScale = 2 };
    enum Snap : int32_t { kSnapGrid = 1, kSnapPoints = 2, kSnapEdges = 4 };
    static constexpr uint32_t kRubberValid = 0xFFF0F080u, kRubberInvalid = 0xFFF02020u, kRubberClosing = 0xFF6060FFu;
    static constexpr uint32_t kLinesNormal = 0xFFE0E0E0u, kLinesClosing = 0xFF8080FFu;

    explicit CMapEditor(MWin* parent);
    ~CMapEditor() override;

    void Initialize() override;
    // The view has no layout of its own: shown, its keys come into force.
    void Show() override;
    void UpdateDrawCoordinates() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // The map being edited (a reference of the editor's own; null lets go): every state's outline
    // and mesh render objects are made, the map's wall picture is set, nothing is selected.
    void SetStateMap(CStateMap* map);
    CStateMap* GetStateMap() const { return m_map; }
    // A map folder of the map list loaded with its states; 0 with a log line when it does not
    // load (the map edited before stays).
    int LoadMap(const char* folder);

    // What the side panel calls.
    void SetFlag(int32_t editMode) { m_editMode = editMode; }
    int32_t GetFlag() const { return m_editMode; }
    void SetTool(int32_t tool);
    int32_t GetTool() const { return m_tool; }
    void SetAnchorFlag(int32_t on);
    void SetViewMode(int32_t view);
    int32_t GetViewMode() const { return m_view; }
    void AddState();
    void CreateMesh();
    void ClearAnchorPoints();
    void RemoveMeshGraphic(int32_t state);
    int32_t HasMeshGraphic(int32_t state) const;
    void SetPieceExtension(int32_t state, int32_t piece, int32_t flag);
    int32_t GetPieceExtension(int32_t state, int32_t piece) const;
    // The map's colour (its description's normal state colour); out unchanged without a map.
    void GetMapColour(float out[4]) const;
    // A new normal colour for the map and every state of it (the colour picker's choice).
    void SetMapColour(uint32_t argb);
    int32_t GetSnapFlags() const { return m_snap; }
    void SetSnapFlags(int32_t flags) { m_snap = flags; }
    int32_t GetSelectedState() const { return m_selectedState; }
    int32_t GetSelectedPiece() const { return m_selectedPiece; }
    // A panel's demographic entry written back into the selected state's info.
    void UpdateSelectedStateInfo(const CStateInfo& info);

    // Editing.
    void SelectState(int32_t state, int32_t piece);
    void Undo();
    void ClosePiece();
    void RandomizeStateInfo(bool keepPopulation);
    void AddAnchorPoint(float x, float y);
    // A key command (pressed 1, released 0): what the key map hands over.
    void OnKey(int32_t command, int32_t pressed);

    // The tracing state (for the panel and for checks).
    int32_t GetManipulator() const { return m_manipulator; }
    int32_t IsTracing() const { return m_tracing; }
    int32_t IsClosing() const { return m_closing; }
    int32_t MayAdd() const { return m_mayAdd; }
    int32_t IsCameraMove() const { return m_cameraMove; }
    const std::vector<OutlinePoint>& GetTracePoints() const { return m_trace; }
    int32_t GetOutlineGraphicId(int32_t state) const;
    int32_t GetMeshGraphicId(int32_t state) const;
    const std::vector<std::string>& GetTraceMapFiles() const { return m_traceFiles; }
    const std::vector<std::string>& GetTerrainFiles() const { return m_terrainFiles; }
    CMapEditorGraphic* GetGraphic() const { return m_graphic; }   // no reference
    CBXCamera* GetEditorCamera() const { return m_editorCamera; }
    float GetGridSize() const;
    float GetZoomFactor() const;

    // The ground point under a window point (x, y local to the window), unprojected at depth 0.
    OutlinePoint GroundPoint(int32_t x, int32_t y) const;
    // A ground point snapped as a trace point is (the first point when closing; 0.01; outline
    // points, outline edges and the grid as the snap flags ask). Sets or clears "closing".
    OutlinePoint SnapTracePoint(OutlinePoint point);
    // The rubber band moved to a ground point and checked (what a mouse move does while tracing).
    void MoveRubberBand(OutlinePoint point);

    // Grid size and zoom factor at a camera distance.
    static float GridSizeAt(float distance);
    static float ZoomFactorAt(float distance);
    static float RoundToGrid(float value, float grid);
    static int FindNearestPoint(OutlinePoint* out, OutlinePoint point, const OutlinePoint* points, uint32_t count,
                                float radius);
    static OutlinePoint ProjectOnSegment(OutlinePoint a, OutlinePoint b, OutlinePoint p);
    // The files of a folder matching "*.tga", then "*.png", by name.
    static void ListImageFiles(const std::string& folder, std::vector<std::string>& out);

private:
    void RebuildOutlineGraphic(int32_t state);
    void ColourPieces(int32_t state, int32_t piece, bool on);
    void LoadPlacementIntoGraphic();
    void StorePlacement();
    void ValidateRubberBand();
    void AddTracePointAt(int32_t x, int32_t y);
    bool SnapToPoints(OutlinePoint& point) const;
    bool SnapToEdges(OutlinePoint& point) const;
    void ManipulateTerrain(int32_t dx, int32_t dy);
    void UpdateGridFromCamera();
    void PushTraceToGraphic();
    void ReleaseRenderObjects();
    void TellPanelTracing(int32_t createMeshDisabled, int32_t tracing);

    CMapEditorGraphic* m_graphic = nullptr;   // one reference
    CBXCamera* m_editorCamera = nullptr;      // the scene's
    CStateMap* m_map = nullptr;               // one reference
    int32_t m_editMode = 0;
    int32_t m_tool = 0;
    int32_t m_manipulator = 0;
    int32_t m_view = 0;
    int32_t m_snap = 0;
    int32_t m_cameraMove = 0;
    int32_t m_tracing = 0;
    int32_t m_mayAdd = 1;
    int32_t m_closing = 0;
    int32_t m_nextStateId = 0;
    std::vector<OutlinePoint> m_trace;
    std::vector<int32_t> m_outlineIds;
    std::vector<int32_t> m_meshIds;
    POINT m_lastMouse{0, 0};
    uint32_t m_buttons = 0;
    int32_t m_selectedState = -1;
    int32_t m_selectedPiece = 0;
    std::vector<std::string> m_traceFiles;
    std::vector<std::string> m_terrainFiles;
};

// The layout's creator of "MapEditor": replaces the editor there was.
MWin* CreateMapEditor(MWin* parent, MemManager* memory, uint16_t id);
// Registers "MapEditor" with the layouts' user types (the program's start-up does it once).
HRESULT RegisterMapEditorUserType();
// The editor when it exists, else null.
CMapEditor* FindMapEditor();
// The key map "MapEditorKeys" and its callback.
extern const IMKey MapEditorKeyTable[];
int32_t OnMapEditorKey(MWin* window, int32_t command, intptr_t pressed);
