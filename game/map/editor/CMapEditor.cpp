// The map editor's view: tracing, snapping, meshes, terrain placement, anchors and its keys.
#include "game/map/editor/CMapEditor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/MersenneTwister.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/IWindowHost.h"
#include "game/content/CState.h"
#include "game/content/CStateInfo.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/content/CStateOutline.h"
#include "game/content/MapFileXML.h"
#include "game/map/IStateMeshGraphic.h"
#include "game/map/IStateOutlineGraphic.h"
#include "game/map/editor/CMapEditorGraphic.h"
#include "game/map/editor/CMapEditorWnd.h"

namespace {

// Lets a user draw state outlines with the mouse, turn them into meshes, and place terrain and
// anchors on them. The map holds the data, the graphic draws it, and the panel is told of each
// change of selection or tracing. A click or mouse move goes through GroundPoint and
// SnapTracePoint into the trace, whose last point follows the mouse; ClosePiece turns a finished
// trace into an outline piece. Two id lists run parallel to the map's states, with -1 for no
// graphic, and must grow with them. This pointer names the current editor.
CMapEditor* g_editor = nullptr;

constexpr float kTwoPi = 6.2831855f;
// Height of the plane that right clicks are tested against and on which new anchors are drawn.
constexpr float kGround = -1.5f;
constexpr uint32_t kHide = 0x8005;
constexpr int32_t kCtrl = 0x4000;
constexpr StateColor kPieceNormal{1.0f, 1.0f, 1.0f, 1.0f};

CMapEditorWnd* Panel() { return FindMapEditorWnd(); }

// Squared distance, which spares the root; a radius must be squared before it is compared with
// this.
float Distance2(OutlinePoint a, OutlinePoint b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Returns a copy, so the points outlast the removal of the piece, which Undo relies on. A piece
// without points gives an empty vector.
std::vector<OutlinePoint> PiecePoints(const CStateOutline* outline, uint32_t piece)
{
    std::vector<OutlinePoint> points(outline->GetPiecePointCount(piece));
    if (!points.empty()) outline->GetPiecePoints(piece, points.data(), static_cast<uint32_t>(points.size()));
    return points;
}

} // namespace

// Keys: V, O, P, Space, Esc and Ctrl+Z, Delete, G, S, R, Ctrl+N/1/2, Ctrl+M, Ctrl+K, Ctrl+P,
// Ctrl+O, Ctrl+T, Ctrl+8, Ctrl+9, Ctrl+C, Ctrl+R.
const IMKey MapEditorKeyTable[] = {
    {86, 0, 0, 1, 0},      {79, 0, 1, 1, 0},      {80, 0, 2, 1, 0},      {32, 0, 3, 1, 0},      {256, 0, 4, 1, 0},
    {90, kCtrl, 4, 1, 0},  {270, 0, 5, 1, 0},     {71, 0, 6, 1, 0},      {83, 0, 7, 1, 0},      {82, 0, 8, 1, 0},
    {78, kCtrl, 9, 1, 0},  {49, kCtrl, 10, 1, 0}, {50, kCtrl, 11, 1, 0}, {77, kCtrl, 12, 1, 0}, {75, kCtrl, 13, 1, 0},
    {80, kCtrl, 15, 1, 0}, {79, kCtrl, 16, 1, 0}, {84, kCtrl, 17, 1, 0}, {56, kCtrl, 18, 1, 0}, {57, kCtrl, 19, 1, 0},
    {67, kCtrl, 20, 1, 0}, {82, kCtrl, 21, 1, 0}, {0, 0, 0, -1, 0},
};

// Presses and releases both go on, since some tools last while their key is held. The answer is 1
// even for a command that OnKey does nothing with.
int32_t OnMapEditorKey(MWin* window, int32_t command, intptr_t pressed)
{
    auto* editor = dynamic_cast<CMapEditor*>(window);
    if (!editor) return 0;
    editor->OnKey(command, pressed ? 1 : 0);
    return 1;
}

// ---- Construction ----------------------------------------------------------------------------

CMapEditor::CMapEditor(MWin* parent) : CSceneViewWindow(parent)
{
    SetName("MapEditor");
    g_editor = this;
}

// The order matters: ReleaseRenderObjects needs both the map and the graphic, so it runs before
// either is let go, and the graphic leaves the scene before its reference is dropped.
CMapEditor::~CMapEditor()
{
    // A replaced editor may be destroyed after the new one has registered itself, so the pointer
    // is cleared just when it still names this editor.
    if (g_editor == this) g_editor = nullptr;
    EnableKeyMap(0);
    if (CKeyMapManager* keys = GetKeyMapManager()) keys->ForgetWindow(this);
    ReleaseRenderObjects();
    m_selectedState = -1;
    if (m_map) m_map->Release();
    m_map = nullptr;
    if (m_graphic) {
        RemoveSceneNode(m_graphic);
        m_graphic->Release();
    }
    m_graphic = nullptr;
}

// One editor is current at a time. The old one is unregistered before it is closed, so
// FindMapEditor does not return a closing window; the constructor then registers the new one.
MWin* CreateMapEditor(MWin* parent, MemManager*, uint16_t id)
{
    if (g_editor) {
        CMapEditor* old = g_editor;
        g_editor = nullptr;
        old->Close();
    }
    auto* editor = new CMapEditor(parent);
    editor->SetId(id);
    editor->IsReady();
    editor->Show();
    return editor;
}

CMapEditor* FindMapEditor() { return g_editor; }

HRESULT RegisterMapEditorUserType() { return RegisterUserType("MapEditor", &CreateMapEditor); }

// Without a scene no camera is made, and m_editorCamera stays null; the methods that use it test
// for that. The graphic is made either way.
void CMapEditor::Initialize()
{
    if (m_initialised) return;
    ClearScene();
    SetupCamera();
    SetAutoRotateSpeed(0.0f);
    SetAutoRotateEnabled(0);
    SetRotateEnabled(0);
    const float direction[3] = {1.0f, -1.0f, 1.0f}, colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    SetLight(direction, colour);
    if (m_scene) {
        m_scene->SetClearColor(0.5019608f, 0.5019608f, 0.5019608f, 1.0f);
        m_editorCamera = new CBXCamera;
        m_scene->SetActiveCamera(m_scene->AddCamera(m_editorCamera));
        // The base view's camera pointer is moved to the same camera, so both classes work on one
        // object.
        m_camera = m_editorCamera;
        m_editorCamera->SetYUp(false);
        m_editorCamera->SetFocus(D3DXVECTOR2(0.0f, 0.0f));
        m_editorCamera->SetDistanceLimits(2.5f, 500.0f);
        // One degree to 90 degrees. The upper limit has to reach 90, because the orthographic view
        // looks straight down.
        m_editorCamera->SetPitchLimits(0.017453292f, 1.5707964f);
        m_editorCamera->SetFieldOfView(0.7853982f);
        // Straight down with the map's y up the screen.
        m_editorCamera->SetRotation(1.5707964f, 4.712389f);
        m_editorCamera->SetDistance(155.0f, true);
        m_editorCamera->SetOrthographic(true);
        UpdateDrawCoordinates();
        m_editorCamera->Update(0.0f);
        // Camera changes are followed by this pair, Update and then the copy, so that the render
        // copy does not stay at the old position.
        m_editorCamera->CopyToRenderCopy();
    }
    EnableKeyMap(1);
    SetKeyMap("MapEditorKeys", MapEditorKeyTable, &OnMapEditorKey);

    m_graphic = new CMapEditorGraphic;
    // The editor's own reference, given back in the destructor.
    m_graphic->AddRef();
    if (m_scene) {
        m_graphic->Initialize(m_scene);
        AddSceneNode(m_graphic, nullptr);
    }
    m_graphic->SetRubberBandColour(kRubberValid);
    m_graphic->SetLineColour(kLinesNormal);
    // Read after the camera has its distance: at 155 the grid is 10 and the zoom factor (155 -
    // 125) / 375 = 0.08.
    m_graphic->SetGridSize(GetGridSize());
    m_graphic->SetZoomFactor(GetZoomFactor());
    m_graphic->SetAnchorFlag(0);

    ListImageFiles(MapEditorDataPath("Trace Maps/"), m_traceFiles);
    ListImageFiles(MapEditorDataPath("Terrain/"), m_terrainFiles);
    m_editMode = 0;
    m_tool = 0;
    m_graphic->SetTerrainPreview(0);
    classEditFieldWin::Initialize();
}

void CMapEditor::Show()
{
    MWin::Show();
    ActivateKeyMap();
}

// Can run before Initialize has made the camera, hence the early return. The window's rectangle
// goes to the camera with depth values 1 and 1000 in place of the viewport's own.
void CMapEditor::UpdateDrawCoordinates()
{
    CSceneViewWindow::UpdateDrawCoordinates();
    if (!m_editorCamera) return;
    const D3DVIEWPORT9& v = GetViewport();
    m_editorCamera->SetViewport(D3DVIEWPORT9{v.X, v.Y, v.Width, v.Height, 1.0f, 1000.0f});
    m_editorCamera->SetPitchLimits(0.017453292f, 1.5707964f);
    m_editorCamera->Update(0.0f);
    m_editorCamera->CopyToRenderCopy();
}

// One pass per extension, so all .tga names come before the .png names; within a pass the order is
// the directory's. A folder that cannot be opened leaves the list empty and throws nothing.
void CMapEditor::ListImageFiles(const std::string& folder, std::vector<std::string>& out)
{
    out.clear();
    std::error_code error;
    for (const char* extension : {".tga", ".png"}) {
        std::filesystem::directory_iterator it(folder, error), end;
        if (error) return;
        for (; it != end; it.increment(error)) {
            if (error) break;
            const std::filesystem::path& path = it->path();
            std::string ext = path.extension().string();
            // Lower case makes Map.TGA match .tga. The parameter is an unsigned char because
            // tolower is undefined for negative values.
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (ext == extension && it->is_regular_file(error)) out.push_back(path.filename().string());
        }
    }
}

// ---- The map ---------------------------------------------------------------------------------

void CMapEditor::ReleaseRenderObjects()
{
    // The list index is the state index, so this must run while m_map is still the map the ids
    // were made for. Outlines and meshes are detached even where the id is -1, so none keeps a
    // pointer to a removed graphic.
    for (size_t i = 0; i < m_outlineIds.size(); ++i) {
        if (m_graphic && m_outlineIds[i] >= 0) m_graphic->RemoveOutlineGraphic(m_outlineIds[i]);
        if (m_map)
            if (CStateOutline* outline = m_map->GetStateOutline(static_cast<int32_t>(i))) outline->SetOutlineGraphic(nullptr);
    }
    for (size_t i = 0; i < m_meshIds.size(); ++i) {
        if (m_graphic && m_meshIds[i] >= 0) m_graphic->RemoveMeshGraphic(m_meshIds[i]);
        if (m_map)
            if (CStateMesh* mesh = m_map->GetStateMesh(static_cast<int32_t>(i))) mesh->SetMeshGraphic(nullptr);
    }
    m_outlineIds.clear();
    m_meshIds.clear();
}

// Replaces the map and starts afresh: selection, trace and flags are reset, then graphics are made
// for each state that has pieces. A null map just empties the editor.
void CMapEditor::SetStateMap(CStateMap* map)
{
    // The new map is referenced before the old one is released; if both are the same map, the
    // release could otherwise destroy it.
    if (map) map->AddRef();
    // The highlight is taken off while m_map and m_selectedState still belong together.
    if (m_selectedState >= 0 && m_map) m_map->SetStateHighlight(m_selectedState, false);
    ReleaseRenderObjects();
    if (m_map) m_map->Release();
    m_map = map;
    m_selectedState = -1;
    m_selectedPiece = 0;
    m_trace.clear();
    m_tracing = 0;
    m_closing = 0;
    m_mayAdd = 1;
    PushTraceToGraphic();
    if (!m_map) return;
    // Ends one above the largest id in the map, so AddState hands out unused ones: ids 3, 7 and 5
    // give 8. An empty map starts at 0.
    m_nextStateId = 0;
    for (int32_t i = 0; i < m_map->GetStateCount(); ++i) {
        // Both lists get their entry before anything can skip the state; otherwise later states
        // would look up the wrong ids.
        m_outlineIds.push_back(-1);
        m_meshIds.push_back(-1);
        CState* state = m_map->GetState(i);
        if (!state) continue;
        m_nextStateId = std::max(m_nextStateId, state->GetUID() + 1);
        CStateOutline* outline = state->GetStateOutline();
        if (!outline || !m_graphic) continue;
        RebuildOutlineGraphic(i);
        // A mesh is built from pieces, so a state without them keeps -1 and can get its mesh later
        // through CreateMesh.
        if (outline->GetPieceCount() == 0) continue;
        const int32_t id = m_graphic->AddMeshGraphic(state->GetName(), outline);
        m_meshIds[static_cast<size_t>(i)] = id;
        if (id < 0) continue;
        IStateMeshGraphic* graphic = m_graphic->GetMeshGraphic(id);
        CStateMesh* mesh = state->GetStateMesh();
        // A state may come without a mesh object; one is made here, so that the graphic has
        // something to be attached to.
        if (!mesh) {
            mesh = new CStateMesh;
            mesh->AddRef();
            state->SetStateMesh(mesh);
        }
        if (graphic) {
            // The editor shows every piece, extensions too.
            graphic->SetShowExtension(1);
            mesh->SetMeshGraphic(graphic);
            // Puts the state's plain colour on the new graphic; nothing is selected at this point.
            state->ApplyHighlightColor(false);
        }
    }
}

// Returns 1 on success. A null or empty folder, or a failed load, returns 0 and leaves the current
// map in place.
int CMapEditor::LoadMap(const char* folder)
{
    CStateMap* map = folder && *folder ? ::LoadMap(folder, true) : nullptr;
    if (!map) {
        EchoDebugMessage("WARNING: CMapEditor - Map %s could not be loaded.", folder ? folder : "");
        return 0;
    }
    // SetStateMap takes its own reference, so the one from loading can be dropped straight after.
    SetStateMap(map);
    map->Release();
    // The walls wear the map's own wood, beside its files.
    if (m_graphic) m_graphic->SetWallTexture(MapEditorDataPath((std::string("English/Maps/") + folder + "/StateWood.png").c_str()).c_str());
    // Selecting nothing also clears the anchors, the tool and the panel's state fields left over
    // from the previous map.
    SelectState(-1, 0);
    return 1;
}

// A state out of range and a state without a graphic both give -1, so callers need a single test.
int32_t CMapEditor::GetOutlineGraphicId(int32_t state) const
{
    return state >= 0 && static_cast<size_t>(state) < m_outlineIds.size() ? m_outlineIds[static_cast<size_t>(state)] : -1;
}

int32_t CMapEditor::GetMeshGraphicId(int32_t state) const
{
    return state >= 0 && static_cast<size_t>(state) < m_meshIds.size() ? m_meshIds[static_cast<size_t>(state)] : -1;
}

int32_t CMapEditor::HasMeshGraphic(int32_t state) const { return GetMeshGraphicId(state) >= 0 ? 1 : 0; }

// Makes the state's line graphic anew from its outline, and is needed whenever pieces are added or
// removed.
void CMapEditor::RebuildOutlineGraphic(int32_t state)
{
    if (!m_map || !m_graphic || state < 0 || state >= m_map->GetStateCount()) return;
    if (static_cast<size_t>(state) >= m_outlineIds.size()) m_outlineIds.resize(static_cast<size_t>(state) + 1, -1);
    int32_t& id = m_outlineIds[static_cast<size_t>(state)];
    if (id >= 0) m_graphic->RemoveOutlineGraphic(id);
    // Cleared before the early returns below, so a state without an outline or pieces ends with no
    // graphic instead of a removed one's id.
    id = -1;
    CState* s = m_map->GetState(state);
    CStateOutline* outline = s ? s->GetStateOutline() : nullptr;
    if (!outline) return;
    outline->SetOutlineGraphic(nullptr);
    if (outline->GetPieceCount() == 0) return;
    id = m_graphic->AddOutlineGraphic(s->GetName(), outline);
    if (id >= 0) outline->SetOutlineGraphic(m_graphic->GetOutlineGraphic(id));
    // The new graphic knows nothing of the selection, so the chosen piece is coloured again.
    if (state == m_selectedState) ColourPieces(state, m_selectedPiece, true);
}

// An id of 0 or more also proves that the state is a valid index, which the direct write to the
// list below relies on.
void CMapEditor::RemoveMeshGraphic(int32_t state)
{
    const int32_t id = GetMeshGraphicId(state);
    if (id < 0) return;
    if (m_graphic) m_graphic->RemoveMeshGraphic(id);
    m_meshIds[static_cast<size_t>(state)] = -1;
    if (m_map)
        if (CStateMesh* mesh = m_map->GetStateMesh(state)) mesh->SetMeshGraphic(nullptr);
    // The graphic is told that the selected state has no mesh, so it does not keep the removed id.
    if (state == m_selectedState && m_graphic) m_graphic->SetSelectedState(state, -1);
}

// The selected piece in the state's highlight colour, the others plain.
void CMapEditor::ColourPieces(int32_t state, int32_t piece, bool on)
{
    // With on false, or a piece of -1, no piece matches, and all are drawn plain.
    if (!m_map || !m_graphic) return;
    CState* s = m_map->GetState(state);
    const int32_t id = GetOutlineGraphicId(state);
    if (!s || id < 0) return;
    IStateOutlineGraphic* lines = m_graphic->GetOutlineGraphic(id);
    if (!lines) return;
    const CStateOutline* outline = s->GetStateOutline();
    const MapColor& h = s->GetHighlightColor();
    for (uint32_t p = 0; outline && p < outline->GetPieceCount(); ++p)
        lines->SetPieceColor(p, on && static_cast<int32_t>(p) == piece ? StateColor{h[0], h[1], h[2], h[3]} : kPieceNormal);
    lines->Release();
}

// ---- Panel calls -----------------------------------------------------------------------------

void CMapEditor::SetTool(int32_t tool)
{
    // The terrain preview follows the tool, so choosing a tool also overrides a preview switched
    // by key.
    m_tool = tool;
    if (m_graphic) m_graphic->SetTerrainPreview(tool == kToolTerrain ? 1 : 0);
}

void CMapEditor::SetAnchorFlag(int32_t on)
{
    if (m_graphic) m_graphic->SetAnchorFlag(on);
}

void CMapEditor::SetViewMode(int32_t view)
{
    // View 0 is orthographic from above; the other is perspective. Asking for the current view
    // does nothing, so a turned perspective camera is not reset by a repeat.
    if (view == m_view || !m_editorCamera) return;
    if (view == 0) {
        m_editorCamera->SetOrthographic(true);
        m_editorCamera->ResetRotation();
        m_editorCamera->SetRotation(1.5707964f, 4.712389f);
        if (m_graphic) {
            m_graphic->SetGridSize(GetGridSize());
            m_graphic->SetZoomFactor(GetZoomFactor());
            m_graphic->SetOverlayFlag(1);
        }
    } else {
        m_editorCamera->SetOrthographic(false);
        if (m_tracing) MoveRubberBand(GroundPoint(m_lastMouse.x, m_lastMouse.y));
        if (m_graphic) {
            // Fixed values for the perspective view: UpdateGridFromCamera leaves them alone while
            // m_view is not 0.
            m_graphic->SetGridSize(1.0f);
            m_graphic->SetZoomFactor(0.75f);
            m_graphic->SetOverlayFlag(0);
        }
    }
    m_view = view;
    m_editorCamera->Update(0.0f);
    m_editorCamera->CopyToRenderCopy();
}

void CMapEditor::SetPieceExtension(int32_t state, int32_t piece, int32_t flag)
{
    // A piece of -1 means none is chosen; cast to unsigned it would become 4294967295, so it is
    // turned away first.
    if (!m_map || piece < 0) return;
    if (CStateOutline* outline = m_map->GetStateOutline(state)) outline->SetExtension(static_cast<uint32_t>(piece), flag);
}

int32_t CMapEditor::GetPieceExtension(int32_t state, int32_t piece) const
{
    if (!m_map || piece < 0) return 0;
    const CStateOutline* outline = m_map->GetStateOutline(state);
    return outline ? outline->GetExtension(static_cast<uint32_t>(piece)) : 0;
}

void CMapEditor::GetMapColour(float out[4]) const
{
    CMapInfo* info = m_map ? m_map->GetMapInfo() : nullptr;
    // Without a map the output is left untouched, so the caller should fill it beforehand.
    if (!info || !out) return;
    for (int i = 0; i < 4; ++i) out[i] = info->borderColor[static_cast<size_t>(i)];
}

// Takes the bytes as alpha, red, green, blue and stores them as red, green, blue, alpha from 0 to
// 1: 0xFF804000 becomes 0.502, 0.251, 0 and 1. The colour becomes every state's normal colour.
void CMapEditor::SetMapColour(uint32_t argb)
{
    if (!m_map) return;
    const MapColor colour{static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                          static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>((argb >> 24) & 0xFF) / 255.0f};
    if (CMapInfo* info = m_map->GetMapInfo()) info->borderColor = colour;
    for (int32_t i = 0; i < m_map->GetStateCount(); ++i)
        if (CState* s = m_map->GetState(i)) {
            s->SetNormalColor(colour);
            // Applied with the selection in mind, so the selected state keeps its highlight.
            s->ApplyHighlightColor(i == m_selectedState);
        }
}

void CMapEditor::UpdateSelectedStateInfo(const CStateInfo& info)
{
    CState* s = m_map ? m_map->GetState(m_selectedState) : nullptr;
    CStateInfo* own = s ? s->GetStateInfo() : nullptr;
    // Fields are copied one by one so that the state keeps its own uid, whatever the passed record
    // holds.
    if (!own) return;
    own->name = info.name;
    own->shortName = info.shortName;
    own->elecVotes = info.elecVotes;
    own->votingPop = info.votingPop;
    own->wealth = info.wealth;
    own->shares = info.shares;
}

// ---- Selection -------------------------------------------------------------------------------

void CMapEditor::LoadPlacementIntoGraphic()
{
    // Copies the selected piece's terrain values from the outline to the graphic; StorePlacement
    // goes the other way.
    if (!m_graphic || !m_map || m_selectedPiece < 0) return;
    const CStateOutline* outline = m_map->GetStateOutline(m_selectedState);
    // Piece 0 can be selected on a state that has no pieces yet, so the index is checked against
    // the count.
    if (!outline || static_cast<uint32_t>(m_selectedPiece) >= outline->GetPieceCount()) return;
    const auto piece = static_cast<uint32_t>(m_selectedPiece);
    CMapEditorGraphic::TerrainPlacement place;
    OutlinePoint position;
    outline->GetTerrainPosition(piece, &position);
    place.x = position.x;
    place.y = position.y;
    place.rotation = outline->GetTerrainRotation(piece);
    place.width = outline->GetTerrainWidth(piece);
    place.height = outline->GetTerrainHeight(piece);
    m_graphic->SetTerrainPlacement(place);
}

void CMapEditor::StorePlacement()
{
    // The graphic holds the working placement during a drag; this writes it back to the outline,
    // which is where it is kept per piece.
    if (!m_graphic || !m_map || m_selectedPiece < 0) return;
    CStateOutline* outline = m_map->GetStateOutline(m_selectedState);
    if (!outline) return;
    const CMapEditorGraphic::TerrainPlacement place = m_graphic->GetTerrainPlacement();
    const auto piece = static_cast<uint32_t>(m_selectedPiece);
    outline->SetTerrainWidth(piece, place.width);
    outline->SetTerrainHeight(piece, place.height);
    outline->SetTerrainRotation(piece, place.rotation);
    outline->SetTerrainPosition(piece, OutlinePoint{place.x, place.y});
}

// Every change of selection goes through here, so that highlight, piece colours, anchors and panel
// stay in step. It may be called for the state already selected, to refresh them after its
// graphics change.
void CMapEditor::SelectState(int32_t state, int32_t piece)
{
    // The old selection is undone first, while its index is still known.
    if (m_map && m_selectedState >= 0) {
        m_map->SetStateHighlight(m_selectedState, false);
        ColourPieces(m_selectedState, -1, false);
    }
    if (m_graphic) m_graphic->ClearAnchors();
    m_selectedState = state;
    m_selectedPiece = piece;
    CMapEditorWnd* panel = Panel();
    CState* s = m_map && state >= 0 ? m_map->GetState(state) : nullptr;
    // A negative index, a missing map or an index without a state all end here: the selection
    // becomes -1, the tool is dropped and the panel shows an empty record.
    if (!s) {
        m_selectedState = -1;
        if (panel) panel->OnControl(2);
        SetTool(kToolNone);
        const CStateInfo empty;
        if (panel) {
            panel->ShowStateInfo(&empty);
            panel->SetCreateMeshDisabled(1);
            panel->SetTracing(1);
        }
        if (m_graphic) {
            m_graphic->SetAnchorFlag(0);
            m_graphic->SetSelectedState(-1, -1);
        }
        return;
    }
    m_map->SetStateHighlight(state, true);
    ColourPieces(state, piece, true);
    if (panel) {
        panel->OnControl(5);
        const CStateInfo empty;
        const CStateInfo* info = s->GetStateInfo();
        panel->ShowStateInfo(info ? info : &empty);
        // A state that already has a mesh graphic gets the create button disabled; CreateMesh and
        // ClosePiece change that through their own calls.
        panel->SetCreateMeshDisabled(HasMeshGraphic(state));
        panel->SetTracing(0);
    }
    // Each anchor is taken from the front and put back at the end: the list keeps its order.
    const int32_t anchors = s->GetAnchorPointCount();
    // Counted beforehand, because a list that turns round has no end to stop at.
    for (int32_t i = 0; i < anchors; ++i) {
        AnchorPoint a;
        if (!m_map->NextAnchorPoint(state, a)) break;
        if (m_graphic) m_graphic->AddAnchor("AnchorPoint", D3DXVECTOR3(a.x, a.y, a.z));
    }
    if (m_graphic) m_graphic->SetSelectedState(state, GetMeshGraphicId(state));
}

void CMapEditor::TellPanelTracing(int32_t createMeshDisabled, int32_t tracing)
{
    if (CMapEditorWnd* panel = Panel()) {
        panel->SetCreateMeshDisabled(createMeshDisabled);
        panel->SetTracing(tracing);
    }
}

// ---- Grid and snapping -----------------------------------------------------------------------

float CMapEditor::GridSizeAt(float d) { return d > 125.0f ? 10.0f : d > 12.5f ? 1.0f : 0.1f; }

float CMapEditor::ZoomFactorAt(float d)
{
    return d > 125.0f ? (d - 125.0f) / 375.0f : d > 12.5f ? (d - 12.5f) / 112.5f : (d - 2.5f) / 10.0f;
}

// Without a camera the distance is taken as 155, the one Initialize starts with.
float CMapEditor::GetGridSize() const { return GridSizeAt(m_editorCamera ? m_editorCamera->GetDistance() : 155.0f); }
float CMapEditor::GetZoomFactor() const { return ZoomFactorAt(m_editorCamera ? m_editorCamera->GetDistance() : 155.0f); }

// Rounds to the nearest multiple of g, halves away from zero, and treats both signs alike: with g
// = 10, 14.9 gives 10, 15 gives 20 and -15 gives -20. The grid size must not be 0.
float CMapEditor::RoundToGrid(float value, float g)
{
    const float sign = value < 0.0f ? -1.0f : value > 0.0f ? 1.0f : 0.0f;
    return sign * g * std::trunc((std::fabs(value) + g / 2.0f) / g);
}

// A point exactly on the radius counts, and of two equally near points the earlier wins. When none
// is in reach the result is 0 and out keeps its value.
int CMapEditor::FindNearestPoint(OutlinePoint* out, OutlinePoint point, const OutlinePoint* points, uint32_t count,
                                 float radius)
{
    float best = 100000.0f * 100000.0f;
    const float limit = radius * radius;
    int found = 0;
    for (uint32_t i = 0; points && i < count; ++i) {
        const float d = Distance2(points[i], point);
        if (d <= limit && d < best) {
            best = d;
            if (out) *out = points[i];
            found = 1;
        }
    }
    return found;
}

// Gives the foot of the perpendicular on the line through a and b, and t is not held between 0 and
// 1: for (0,0) to (10,0), the point (15,3) gives (15,0). Ends that nearly coincide would divide by
// almost zero, so a itself is returned.
OutlinePoint CMapEditor::ProjectOnSegment(OutlinePoint a, OutlinePoint b, OutlinePoint p)
{
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float len2 = ex * ex + ey * ey;
    const float t = len2 <= 0.00001f ? 0.0f : ((p.x - a.x) * ex + (p.y - a.y) * ey) / len2;
    return OutlinePoint{a.x + t * ex, a.y + t * ey};
}

// Finds the nearest outline point of any state within half a grid step, which is 5 units while the
// grid is 10. The point is changed on success alone.
bool CMapEditor::SnapToPoints(OutlinePoint& point) const
{
    if (!m_map) return false;
    const float radius = GetGridSize() / 2.0f;
    bool found = false;
    OutlinePoint best{};
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < m_map->GetStateCount(); ++i) {
        const CStateOutline* outline = m_map->GetStateOutline(i);
        if (!outline) continue;
        std::vector<OutlinePoint> all;
        for (uint32_t p = 0; p < outline->GetPieceCount(); ++p) {
            std::vector<OutlinePoint> piece = PiecePoints(outline, p);
            // A piece contributes at most kMaxPoints points.
            if (piece.size() > CStateOutline::kMaxPoints) piece.resize(CStateOutline::kMaxPoints);
            all.insert(all.end(), piece.begin(), piece.end());
        }
        if (all.size() < 2) continue;
        OutlinePoint hit;
        // The last point is left out. ClosePiece ends a ring on its first point, so that position
        // is already in the list.
        if (!FindNearestPoint(&hit, point, all.data(), static_cast<uint32_t>(all.size() - 1), radius)) continue;
        const float d = Distance2(hit, point);
        if (!found || d < bestDistance) {
            found = true;
            best = hit;
            bestDistance = d;
        }
    }
    if (found) point = best;
    return found;
}

// Snaps onto an existing edge in the direction being drawn. It needs a placed point to draw from,
// so a trace with fewer than two points is turned away.
bool CMapEditor::SnapToEdges(OutlinePoint& point) const
{
    if (!m_map || m_trace.size() < 2) return false;
    const float grid = GetGridSize();
    const OutlinePoint last = m_trace[m_trace.size() - 2];   // the last placed point (the rubber point follows)
    float dx = point.x - last.x, dy = point.y - last.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // With the mouse on the last placed point there is no direction; the zero vector is kept
    // instead of dividing by 0.
    if (length > 0.0f) dx /= length, dy /= length;
    // The line is tested one grid step past the mouse, so an edge just ahead is caught too. From
    // (0,0) to (8,0) with grid 1 it reaches (9,0); a crossing at x = 8.4 has a rating of 0.16,
    // within the limit of 0.25.
    const OutlinePoint reach{point.x + dx * grid, point.y + dy * grid};
    const float limit = (grid / 2.0f) * (grid / 2.0f);
    bool found = false;
    OutlinePoint best{};
    float bestRating = 0.0f;
    for (int32_t i = 0; i < m_map->GetStateCount(); ++i) {
        const CStateOutline* outline = m_map->GetStateOutline(i);
        if (!outline) continue;
        for (uint32_t p = 0; p < outline->GetPieceCount(); ++p) {
            const std::vector<OutlinePoint> piece = PiecePoints(outline, p);
            for (size_t k = 0; k + 1 < piece.size(); ++k) {
                const OutlinePoint a = piece[k], b = piece[k + 1];
                OutlinePoint candidate;
                // The last placed point already lies on this edge's line, so the new point slides
                // along it. Otherwise the drawn line has to cross the edge.
                if (Distance2(last, ProjectOnSegment(a, b, last)) <= 0.00001f) {
                    candidate = ProjectOnSegment(a, b, point);
                } else if (SegmentsIntersect(last, reach, a, b, &candidate) != 1) {
                    continue;
                }
                const float rating = Distance2(point, ProjectOnSegment(a, b, candidate));
                // The squared distance from the mouse decides: beyond half a grid step the edge is
                // ignored, and among the rest the nearest wins.
                if (rating <= limit && (!found || rating < bestRating)) {
                    found = true;
                    best = candidate;
                    bestRating = rating;
                }
            }
        }
    }
    if (found) point = best;
    return found;
}

// Tries targets in a fixed order: the trace's own first point, outline points, edges, then the
// grid. It also sets m_closing, which ValidateRubberBand and the click handler read afterwards.
OutlinePoint CMapEditor::SnapTracePoint(OutlinePoint point)
{
    const float grid = GetGridSize();
    // The rubber point is the last one: three placed points make four.
    if (m_trace.size() >= 4) {
        OutlinePoint first;
        // A count of 1 offers the first point alone, so the trace can close nowhere else.
        if (FindNearestPoint(&first, point, m_trace.data(), 1, grid / 2.0f)) {
            m_closing = 1;
            return first;
        }
    }
    m_closing = 0;
    // Rounded to hundredths first, so a point that snaps to nothing still has a tidy position.
    point.x = RoundToGrid(point.x, 0.01f);
    point.y = RoundToGrid(point.y, 0.01f);
    bool moved = false;
    if (m_snap & kSnapPoints) moved = SnapToPoints(point);
    if (!moved && (m_snap & kSnapEdges)) moved = SnapToEdges(point);
    // The grid comes last and is skipped after another snap, since rounding would pull the point
    // off the outline it has just met.
    if (!moved && (m_snap & kSnapGrid)) {
        point.x = RoundToGrid(point.x, grid);
        point.y = RoundToGrid(point.y, grid);
    }
    return point;
}

// Takes window coordinates. Without a camera, or when the conversion fails, the result is (0,0),
// which the caller cannot tell from a real point.
OutlinePoint CMapEditor::GroundPoint(int32_t x, int32_t y) const
{
    OutlinePoint out{};
    if (!m_editorCamera) return out;
    const POINT screen = LocalToScreen(x, y);
    D3DXVECTOR3 world;
    if (SUCCEEDED(m_editorCamera->UnprojectFromScreen(&world, static_cast<float>(screen.x), static_cast<float>(screen.y), 0.0f)))
        out = OutlinePoint{world.x, world.y};
    return out;
}

// ---- Tracing ---------------------------------------------------------------------------------

void CMapEditor::PushTraceToGraphic()
{
    if (m_graphic) m_graphic->SetTracePoints(m_trace);
}

// Checks the moving line, from the last placed point to the mouse, against the rest of the trace,
// and sets m_mayAdd, without which a left click adds no point.
void CMapEditor::ValidateRubberBand()
{
    const size_t n = m_trace.size();
    bool valid = true;
    if (n >= 3) {
        const OutlinePoint a = m_trace[n - 2], b = m_trace[n - 1];
        // Stops short of the segment next to the moving line. With five points the line is 3-4 and
        // the loop tests 0-1 and 1-2; 2-3 shares an end with it and is dealt with below.
        for (size_t i = 0; i + 3 < n && valid; ++i) {
            // When the trace closes, the line ends on the first point and so must touch the first
            // segment.
            if (i == 0 && m_closing) continue;
            if (SegmentsIntersect(a, b, m_trace[i], m_trace[i + 1], nullptr) == 1) valid = false;
        }
        // The neighbouring segment meets the line at their shared point, so result 1 is normal
        // here and result 2 alone forbids the point.
        if (valid && SegmentsIntersect(a, b, m_trace[n - 3], m_trace[n - 2], nullptr) == 2) valid = false;
    }
    m_mayAdd = valid ? 1 : 0;
    if (m_graphic) {
        m_graphic->SetRubberBandColour(!valid ? kRubberInvalid : m_closing ? kRubberClosing : kRubberValid);
        m_graphic->SetLineColour(valid && m_closing ? kLinesClosing : kLinesNormal);
    }
    PushTraceToGraphic();
}

void CMapEditor::MoveRubberBand(OutlinePoint point)
{
    // With no trace going this does nothing, so mouse and wheel events can call it freely.
    if (!m_tracing || m_trace.empty()) return;
    m_trace.pop_back();
    m_trace.push_back(point);   // in place while snapping, which reads the placed points
    m_trace.back() = SnapTracePoint(point);
    ValidateRubberBand();
}

// While tracing, the last entry becomes the placed point and a copy of it becomes the new moving
// point. The first click stores just the placed point; the click handler adds the moving one.
void CMapEditor::AddTracePointAt(int32_t x, int32_t y)
{
    const OutlinePoint ground = GroundPoint(x, y);
    if (m_tracing && !m_trace.empty()) {
        // The rubber point becomes the placed point: snap it where the mouse is.
        m_trace.back() = SnapTracePoint(ground);
        m_trace.push_back(m_trace.back());
    } else {
        m_trace.push_back(SnapTracePoint(ground));
    }
    PushTraceToGraphic();
}

// Turns the trace into a new piece of the selected state. Clicks on A, B, C and A again leave A B
// C A plus the moving point; dropping that gives the ring A B C A.
void CMapEditor::ClosePiece()
{
    if (!m_map || m_selectedState < 0 || m_trace.size() < 2) return;
    CStateOutline* outline = m_map->GetStateOutline(m_selectedState);
    if (!outline) return;
    // Every point but the rubber point: the placed points, the last one on the first again.
    std::vector<OutlinePoint> ring(m_trace.begin(), m_trace.end() - 1);
    // A ring must end on its first point; it is appended if the last placed point lies elsewhere.
    if (ring.back().x != ring.front().x || ring.back().y != ring.front().y) ring.push_back(ring.front());
    // Pieces are stored clockwise whichever way they were traced.
    if (!IsClockwise(ring.data(), static_cast<int32_t>(ring.size()))) std::reverse(ring.begin(), ring.end());
    // If the outline refuses the piece, the trace stays as it is.
    if (!outline->AddPiece(ring.data(), static_cast<uint32_t>(ring.size()))) return;
    m_trace.clear();
    PushTraceToGraphic();
    const uint32_t piece = outline->GetPieceCount() - 1;
    // The new piece starts with terrain of 10 by 10, unrotated, at the ring's first point, until
    // the user moves it.
    outline->SetTerrainWidth(piece, 10.0f);
    outline->SetTerrainHeight(piece, 10.0f);
    outline->SetTerrainRotation(piece, 0.0f);
    outline->SetTerrainPosition(piece, ring.front());
    // Rebuilt before the selection, so that SelectState colours a graphic that already contains
    // the new piece.
    RebuildOutlineGraphic(m_selectedState);
    SelectState(m_selectedState, static_cast<int32_t>(piece));
    LoadPlacementIntoGraphic();
    m_tracing = 0;
    m_mayAdd = 1;
    m_closing = 0;
    if (m_graphic) {
        m_graphic->SetRubberBandColour(kRubberValid);
        m_graphic->SetLineColour(kLinesNormal);
    }
    // Comes after SelectState, which disables the create button for a state that has a mesh; the
    // new piece calls for a new mesh, so the button is enabled again.
    TellPanelTracing(0, 0);
}

// Takes back one step: during a trace the last placed point, otherwise the last finished piece,
// which is opened again as a trace. It works with the trace tool alone.
void CMapEditor::Undo()
{
    if (m_tool != kToolTrace || !m_map || m_selectedState < 0) return;
    m_selectedPiece = -1;
    CStateOutline* outline = m_map->GetStateOutline(m_selectedState);
    if (m_tracing) {
        // Removes the moving point; the last placed one then takes its role. A B C plus the moving
        // point becomes A B with C following the mouse.
        if (!m_trace.empty()) m_trace.pop_back();
        // A single point left means that just the first one had been placed, so the trace ends.
        if (m_trace.size() <= 1) {
            m_trace.clear();
            m_tracing = 0;
            m_mayAdd = 1;
            m_closing = 0;
            PushTraceToGraphic();
            if (outline && outline->GetPieceCount() > 0) TellPanelTracing(0, 0);
        } else {
            // The last placed point becomes the rubber point, under the mouse.
            MoveRubberBand(GroundPoint(m_lastMouse.x, m_lastMouse.y));
        }
        return;
    }
    if (!outline || outline->GetPieceCount() == 0) return;
    // The line graphic was built from the outline, so it is removed and detached before the
    // outline loses a piece.
    const int32_t id = GetOutlineGraphicId(m_selectedState);
    if (id >= 0 && m_graphic) m_graphic->RemoveOutlineGraphic(id);
    m_outlineIds[static_cast<size_t>(m_selectedState)] = -1;
    outline->SetOutlineGraphic(nullptr);
    const uint32_t last = outline->GetPieceCount() - 1;
    // Copied before RemovePiece, since the points become the trace.
    std::vector<OutlinePoint> points = PiecePoints(outline, last);
    // The ring's repeated first point stands for the rubber point, which follows the mouse.
    m_trace = points;
    outline->RemovePiece(last);
    if (outline->GetPieceCount() > 0) RebuildOutlineGraphic(m_selectedState);
    // Set before MoveRubberBand, which returns at once while no trace is going.
    m_tracing = 1;
    TellPanelTracing(1, 1);
    MoveRubberBand(GroundPoint(m_lastMouse.x, m_lastMouse.y));
    if (CMapEditorWnd* panel = Panel()) panel->SetCreateMeshDisabled(1);
}

// ---- States, meshes, anchors -----------------------------------------------------------------

void CMapEditor::AddState()
{
    // The names come from the state count and the uid from its own counter: a map of three states
    // gets State04 and XX04, whatever its ids are.
    if (!m_map) return;
    const int32_t number = m_map->GetStateCount() + 1;
    auto* info = new CStateInfo;
    info->AddRef();
    char text[32];
    std::snprintf(text, sizeof(text), "State%02d", number);
    info->name = text;
    std::snprintf(text, sizeof(text), "XX%02d", number);
    info->shortName = text;
    info->uid = m_nextStateId++;
    if (CMapEditorWnd* panel = Panel()) panel->ShowStateInfo(info);
    auto* state = new CState;
    state->AddRef();
    state->SetStateInfo(info);
    auto* outline = new CStateOutline;
    outline->AddRef();
    state->SetStateOutline(outline);
    state->SetFileName(" ");
    if (!m_map->AddState(state)) return;
    // Both id lists grow with the map before SelectState looks the new state up in them.
    m_outlineIds.resize(static_cast<size_t>(m_map->GetStateCount()), -1);
    m_meshIds.resize(static_cast<size_t>(m_map->GetStateCount()), -1);
    // The new outline is empty, so no piece is selected.
    SelectState(m_map->GetStateCount() - 1, -1);
}

// Builds the selected state's mesh from its outline, replacing an earlier one. It is also the step
// that frees the selection: a right click leaves a state for another once its mesh is made.
void CMapEditor::CreateMesh()
{
    ConsoleDebugMessage("MapEditor - Create Mesh");
    if (!m_map || m_selectedState < 0 || !m_graphic) return;
    CState* state = m_map->GetState(m_selectedState);
    CStateOutline* outline = state ? state->GetStateOutline() : nullptr;
    if (!outline) return;
    // The old mesh graphic goes first, so a state does not end up with two in the scene.
    RemoveMeshGraphic(m_selectedState);
    const int32_t id = m_graphic->AddMeshGraphic(state->GetName(), outline);
    if (static_cast<size_t>(m_selectedState) >= m_meshIds.size()) m_meshIds.resize(static_cast<size_t>(m_selectedState) + 1, -1);
    // Stored even when negative, so a failed build reads as no mesh.
    m_meshIds[static_cast<size_t>(m_selectedState)] = id;
    if (id >= 0) {
        CStateMesh* mesh = state->GetStateMesh();
        if (!mesh) {
            mesh = new CStateMesh;
            mesh->AddRef();
            state->SetStateMesh(mesh);
        }
        // The outline may have changed since the last build, so the counts are computed again from
        // it.
        mesh->ComputeCounts(outline);
        IStateMeshGraphic* graphic = m_graphic->GetMeshGraphic(id);
        if (graphic) graphic->SetShowExtension(1);
        mesh->SetMeshGraphic(graphic);
        state->ApplyHighlightColor(false);
    }
    RebuildOutlineGraphic(m_selectedState);
    // Puts the highlight back after the plain colour above, and updates the create button to the
    // result.
    SelectState(m_selectedState, 0);
}

void CMapEditor::AddAnchorPoint(float x, float y)
{
    if (!m_map || m_selectedState < 0) return;
    // The anchor goes both into the map, which keeps it, and into the graphic, which shows it
    // until the selection changes.
    m_map->AddAnchorPoint(m_selectedState, x, y);
    if (m_graphic) m_graphic->AddAnchor("AnchorPoint", D3DXVECTOR3(x, y, kGround));
}

void CMapEditor::ClearAnchorPoints()
{
    if (!m_map || m_selectedState < 0) return;
    m_map->ClearAnchorPoints(m_selectedState);
    if (m_graphic) m_graphic->ClearAnchors();
}

// Fills the selected state's record with random figures whose shares add up to 100 in each
// category. The population is kept on request, unless it is 0.
void CMapEditor::RandomizeStateInfo(bool keepPopulation)
{
    CState* state = m_map ? m_map->GetState(m_selectedState) : nullptr;
    CStateInfo* info = state ? state->GetStateInfo() : nullptr;
    if (!info) return;
    MersenneTwister& mt = GlobalMersenneTwister();
    auto R = [&mt](uint32_t n) { return static_cast<int32_t>(mt.RandomBelow(n)); };
    const uint32_t pop = keepPopulation && info->votingPop != 0 ? info->votingPop : static_cast<uint32_t>(10 + R(49990));
    // Stored first because ComputeElecVotes takes no argument and works from the state itself.
    info->votingPop = pop;
    info->elecVotes = state->ComputeElecVotes();
    // 35 per voter plus up to a quarter more: a population of 1000 gives 35000 and a draw with
    // bound 8750.
    info->wealth = pop * 35 + static_cast<uint32_t>(R(pop * 35 / 4));
    const int32_t male = 15 + R(65);
    info->SetGender(0, male);
    info->SetGender(1, 100 - male);
    for (int32_t category : {kCatRace, kCatAge, kCatIncome}) {
        int32_t remainder = 100;
        const int32_t count = CStateInfo::CategoryCount(category);
        for (int32_t i = 0; i + 1 < count; ++i) {
            // Each share is drawn from what is left and the last takes the rest: 40, then 30,
            // leaves 30. A draw stays below its bound, so the remainder does not fall to 0 and the
            // next bound is at least 1.
            const int32_t v = R(static_cast<uint32_t>(std::min(remainder, 100)));
            info->SetShare(category, i, v);
            remainder -= v;
        }
        info->SetShare(category, count - 1, remainder);
    }
    for (int32_t category : {kCatParty, kCatView}) {
        int32_t f = 100;
        for (int32_t i = 0; i < 2; ++i) {
            int32_t v;
            if (f < 2) {
                v = f;
                f = 0;
            } else {
                // Each of the first two shares is at least 2. The first is 2 to 97 and leaves at
                // least 3, so the second draw's bound, f - 2, is at least 1. After 40 the second
                // is 2 to 59, and the third takes the rest.
                v = 2 + R(static_cast<uint32_t>(f < 99 ? f - 2 : 96));
                v = std::min(v, f);
                f -= v;
            }
            info->SetShare(category, i, v);
        }
        info->SetShare(category, 2, f);
    }
    if (CMapEditorWnd* panel = Panel()) panel->ShowStateInfo(info);
}

// ---- Terrain ---------------------------------------------------------------------------------

void CMapEditor::ManipulateTerrain(int32_t mx, int32_t my)
{
    // Takes the mouse movement in pixels and applies it to the placement as the current
    // manipulator says.
    if (!m_graphic || !m_editorCamera) return;
    const float d = m_editorCamera->GetDistance();
    CMapEditorGraphic::TerrainPlacement place = m_graphic->GetTerrainPlacement();
    switch (m_manipulator) {
    case kMove:
        // Scaled by camera distance, so a drag moves further when zoomed out: at distance 100, 10
        // pixels move the terrain by 1.3. The y step is negated because screen y grows downwards.
        place.x += d * static_cast<float>(mx) * 0.0013f;
        place.y += d * static_cast<float>(-my) * 0.0013f;
        break;
    case kRotate:
        place.rotation += d * static_cast<float>(mx) * 0.00015f;
        // One turn is added or taken off, which keeps the angle between 0 and a full turn as long
        // as a step is smaller than that.
        if (place.rotation > kTwoPi) place.rotation -= kTwoPi;
        else if (place.rotation < 0.0f) place.rotation += kTwoPi;
        break;
    case kScale:
        place.width += d * static_cast<float>(mx) * 0.0025f;
        place.height += d * static_cast<float>(my) * 0.0025f;
        break;
    default:
        break;
    }
    m_graphic->SetTerrainPlacement(place);
    // Written back at every step of the drag, so no separate action is needed to keep the
    // placement.
    StorePlacement();
}

void CMapEditor::UpdateGridFromCamera()
{
    // Just the view from above ties its grid to the camera distance.
    if (m_view != 0 || !m_graphic) return;
    m_graphic->SetGridSize(GetGridSize());
    m_graphic->SetZoomFactor(GetZoomFactor());
}

// ---- Keys ------------------------------------------------------------------------------------

void CMapEditor::OnKey(int32_t command, int32_t pressed)
{
    CMapEditorWnd* panel = Panel();
    if (!pressed) {
        // Three commands last while their key is held: letting go of 3 stops moving the camera,
        // and letting go of 7 or 8 returns the manipulator to moving.
        switch (command) {
        case 3:
            ConsoleDebugMessage("Map Editor [MOVE CAMERA] - OFF");
            m_cameraMove = 0;
            break;
        case 7:
            ConsoleDebugMessage("Map Editor [MANIPULATOR SCALE] - OFF");
            m_manipulator = kMove;
            break;
        case 8:
            ConsoleDebugMessage("Map Editor [MANIPULATOR ROTATE] - OFF");
            m_manipulator = kMove;
            break;
        default:
            break;
        }
        return;
    }
    switch (command) {
    case 0:
        ConsoleDebugMessage("Map Editor [TOGGLE VIEW]");
        // The change goes through the panel when there is one, so that its controls follow; 50
        // leads to the perspective view and 51 to the one from above.
        if (panel) panel->OnControl(m_view == 0 ? 50 : 51);
        else SetViewMode(m_view == 0 ? 1 : 0);
        break;
    case 1:
        ConsoleDebugMessage("Map Editor [ORTHOGRAPHIC VIEW]");
        if (panel) panel->OnControl(51);
        else SetViewMode(0);
        break;
    case 2:
        ConsoleDebugMessage("Map Editor [PERSPECTIVE VIEW]");
        if (panel) panel->OnControl(50);
        else SetViewMode(1);
        break;
    case 3:
        ConsoleDebugMessage("Map Editor [MOVE CAMERA] - ON");
        m_cameraMove = 1;
        break;
    case 4:
        ConsoleDebugMessage("Map Editor [UNDO]");
        Undo();
        break;
    case 5: ConsoleDebugMessage("Map Editor [DELETE]"); break;
    case 6:
        ConsoleDebugMessage("Map Editor [MANIPULATOR MOVE] - ON");
        m_manipulator = kMove;
        break;
    case 7:
        ConsoleDebugMessage("Map Editor [MANIPULATOR SCALE] - ON");
        m_manipulator = kScale;
        break;
    case 8:
        ConsoleDebugMessage("Map Editor [MANIPULATOR ROTATE] - ON");
        m_manipulator = kRotate;
        break;
    // Edit mode 1 is what lets clicks trace or place anchors, drags move terrain, and the tool
    // keys below work; mode 0 turns them all off.
    case 12: m_editMode = 0; break;
    case 13: m_editMode = 1; break;
    case 15:
    case 16:
    case 17:
        if (m_editMode == 1) SetTool(command == 15 ? kToolNoClick : command == 16 ? kToolTrace : kToolTerrain);
        break;
    case 18:
        if (m_graphic) m_graphic->SetTraceImageFlag(m_graphic->GetTraceImageFlag() ? 0 : 1);
        break;
    case 19:
        if (m_graphic) m_graphic->SetTerrainPreview(m_graphic->GetTerrainPreview() ? 0 : 1);
        break;
    case 20:
        if (panel) panel->ToggleColourPicker(panel->IsColourPickerHidden() ? 0 : 1);
        break;
    case 21: RandomizeStateInfo(true); break;
    default: break;
    }
}

// ---- Mouse -----------------------------------------------------------------------------------

int32_t CMapEditor::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    using namespace MWinMsg;
    const uint32_t code = CodeOf(codeWord);
    // Codes outside this range are not mouse or window events handled here, and their second value
    // is not read as a point.
    if (code < 0x8004 || code > 0x8040) return CSceneViewWindow::HandleEvent(sender, codeWord, first, second);
    const POINT at = UnpackPoint(second);
    switch (code) {
    case LeftDown:
    case RightDown:
        // The capture keeps a drag coming to this window when the mouse leaves it. Bit 1 of
        // m_buttons is the left button and bit 2 the right.
        MWin::SetCapture(this);
        m_buttons |= code == LeftDown ? 1u : 2u;
        m_lastMouse = at;
        return 1;
    case LeftUp:
    case RightUp:
        m_buttons &= ~(code == LeftUp ? 1u : 2u);
        // Given back once both buttons are up, so letting go of one does not end a drag with the
        // other.
        if (m_buttons == 0 && MWin::GetCapture() == this) MWin::ReleaseCapture();
        return 1;
    case kHide:
    case OutsideFocusLock:
        // The button's release may not arrive after this, so the drag is ended here.
        if (MWin::GetCapture() == this) MWin::ReleaseCapture();
        m_buttons = 0;
        return 1;
    case LeftDoubleClick:
        m_lastMouse = at;
        break;
    case MouseMove:
        if (at.x <= 0 && at.y == 0) break;
        // The rubber band follows the mouse whether or not a button is held; the drags below
        // need the capture a button down takes.
        if (MWin::GetCapture() != this) {
            MoveRubberBand(GroundPoint(at.x, at.y));
            m_lastMouse = at;
            return 1;
        }
        if (m_cameraMove && m_editorCamera) {
            if (m_buttons & 1u) {
                // The focus moves by the ground distance between the old and new mouse positions,
                // so the map follows the cursor: from x = 10 to x = 12, the focus goes 2 to the
                // left.
                const OutlinePoint before = GroundPoint(m_lastMouse.x, m_lastMouse.y), now = GroundPoint(at.x, at.y);
                m_editorCamera->SetFocus(D3DXVECTOR2(m_editorCamera->GetFocusX() + before.x - now.x,
                                                     m_editorCamera->GetFocusY() + before.y - now.y));
            } else if ((m_buttons & 2u) && m_view == 1) {
                // Turning needs the perspective view; 20 pixels make 0.3 radians.
                m_editorCamera->AddRotation(static_cast<float>(at.y - m_lastMouse.y) * 0.015f,
                                            static_cast<float>(m_lastMouse.x - at.x) * 0.015f, false);
            }
            m_editorCamera->Update(0.0f);
            m_editorCamera->CopyToRenderCopy();
        } else if (m_editMode == 1 && m_tool == kToolTerrain && m_view == 0 && (m_buttons & 1u)) {
            ManipulateTerrain(at.x - m_lastMouse.x, at.y - m_lastMouse.y);
        }
        // Runs after the camera has moved, so the trace's end is taken from the new view.
        MoveRubberBand(GroundPoint(at.x, at.y));
        m_lastMouse = at;
        return 1;
    case LeftClick:
        if (m_map && !m_cameraMove && m_view == 0 && m_editMode == 1) {
            if (m_tool == kToolTrace && m_mayAdd && m_selectedState >= 0) {
                // Remembered before the point is added: closing needs a trace that was already
                // going, and a first click has to start one.
                const bool wasTracing = m_tracing != 0;
                AddTracePointAt(at.x, at.y);
                if (wasTracing && m_closing) {
                    ClosePiece();
                } else if (!wasTracing) {
                    // The first click has stored one placed point; a copy becomes the moving
                    // point, as the rest of the tracing code expects.
                    m_trace.push_back(m_trace.back());
                    m_tracing = 1;
                    PushTraceToGraphic();
                    TellPanelTracing(1, 1);
                }
            } else if (m_tool == kToolAnchors) {
                const OutlinePoint p = GroundPoint(at.x, at.y);
                AddAnchorPoint(p.x, p.y);
            }
            MWin::KillFocus();
        }
        m_lastMouse = at;
        return 1;
    case RightClick:
        if (m_map && m_editorCamera) {
            D3DXVECTOR2 ground;
            int32_t hit = -1;
            uint32_t piece = 0;
            // A failed pick leaves hit at -1, which is treated like a click on empty ground.
            if (SUCCEEDED(m_editorCamera->PickPointOnPlane(LocalToScreen(at.x, at.y), &ground, kGround)))
                for (int32_t i = 0; i < m_map->GetStateCount(); ++i) {
                    const CStateOutline* outline = m_map->GetStateOutline(i);
                    // The first state whose outline contains the point wins, and the test also
                    // reports which piece was hit.
                    if (outline && outline->HitTest(OutlinePoint{ground.x, ground.y}, &piece)) {
                        ConsoleDebugMessage("State %02d - HIT! Piece %d", i, static_cast<int>(piece));
                        hit = i;
                        break;
                    }
                }
            // A state whose mesh is not made yet keeps the selection until it is.
            if (m_selectedState < 0 || HasMeshGraphic(m_selectedState) || hit == m_selectedState) {
                SelectState(hit, hit >= 0 ? static_cast<int32_t>(piece) : 0);
                // The graphic's working placement must match the new piece before a drag writes it
                // back.
                LoadPlacementIntoGraphic();
            }
            MWin::KillFocus();
        }
        return 1;
    case Wheel: {
        if (!m_editorCamera) return 1;
        IWindowHost* host = MWin::GetWindowHost();
        // The host's wheel value is preferred; without a host the event's low word is read as a
        // signed number.
        const int32_t delta = host ? host->GetWheelDelta() : static_cast<int16_t>(first);
        // The step shrinks as the zoom fraction rises: at 0 it is 2^5.15 * 1.5, about 53 units,
        // and at 1 about 1.7. A negative wheel value moves the camera away.
        const float h = (1.0f - m_editorCamera->GetZoomFraction()) * 5.0f + 0.15f;
        const float step = std::pow(2.0f, h) * 1.5f;
        m_editorCamera->SetDistance(m_editorCamera->GetDistance() + (delta < 0 ? step : -step), true);
        m_editorCamera->Update(0.0f);
        m_editorCamera->CopyToRenderCopy();
        UpdateGridFromCamera();
        // The mouse has stayed still but the ground beneath it has shifted, so the trace's end is
        // placed again.
        MoveRubberBand(GroundPoint(m_lastMouse.x, m_lastMouse.y));
        return 1;
    }
    default:
        break;
    }
    return CSceneViewWindow::HandleEvent(sender, codeWord, first, second);
}
