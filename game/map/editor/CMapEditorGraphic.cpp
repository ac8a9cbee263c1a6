// The map editor's drawing: overlays of lines and quads around the state objects it owns.
#include "game/map/editor/CMapEditorGraphic.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CLineEngine.h"
#include "engine/render/CQuadEngine.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CStripEngine.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "game/map/CBXEffectManager.h"
#include "game/map/CStateMeshGraphic.h"
#include "game/map/CStateOutlineGraphic.h"
#include "game/map/CStateThumbnailGraphic.h"
#include "game/map/MapDrawing.h"
#include "game/shell/CBasicGameShell.h"
#include "platform/d3d9/D3D9Types.h"
#include "platform/d3d9/D3DXTexture.h"
#include "platform/win32/Files.h"

namespace {

// The values equal Direct3D's D3DTADDRESS_WRAP and D3DTADDRESS_MIRROR. DrawMeshes sets mirroring
// for the tops and puts wrapping back before the walls are drawn.
constexpr uint32_t kWrap = 1;
constexpr uint32_t kMirror = 2;
// ARGB white with alpha 0xA0, 160 of 255. FlatQuad gives it to the trace image, the anchor markers
// and the terrain preview alike, so a change here shows in all three.
constexpr uint32_t kQuadColour = 0xA0FFFFFFu;

D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// A slot may hold a wrapper whose picture is not loaded, so drawing asks for both. The
// Has...Texture methods test the pointer alone and can answer true while nothing is drawn yet.
bool Loaded(const CTextureWrapper* texture) { return texture && texture->IsLoaded(); }

// A quad of the given extents along x and y, centred on the point, in the map's plane.
BX::QuadRecord FlatQuad(float x, float y, float z, float xSize, float ySize, float angle)
{
    // The batch's first axis is y and its second x (facing the viewer on -z).
    return BX::QuadRecord{x, y, z, xSize, ySize, kQuadColour, angle, 0.0f, 0.0f, 1.0f, 1.0f};
}

} // namespace

// With current folder "/game", data folder "data\" and name "a.png" the result is
// "/game/data/a.png". Without a shell it is "./a.png".
std::string MapEditorDataPath(const char* name)
{
    CBasicGameShell* shell = GetGameShell();
    const char* current = shell ? shell->GetCurrentFolder() : ".";
    const char* data = shell ? shell->GetDataFolder() : "";
    std::string folder = data ? data : "";
    std::replace(folder.begin(), folder.end(), '\\', '/');
    // The game's shell names its data folder in full; a relative one lies in the current folder.
    std::string path;
    if (folder.empty() || folder.front() != '/') {
        path = current ? current : ".";
        path += "/";
    }
    path += folder;
    // No separator is put between folder and name, so the data folder has to end in its own slash.
    path += name ? name : "";
    return path;
}

// The batches are only allocated here and get their buffers in Initialize, which has to run before
// the first Render.
CMapEditorGraphic::CMapEditorGraphic()
{
    SetName("MapEditorGraphic");
    m_quads = new BX::CQuadEngine;
    m_strips = new BX::CStripEngine;
    m_lines = new BX::CLineEngine;
    m_thumbnail = new CStateThumbnailGraphic;
    m_thumbnail->AddRef();
    // SetTracePoints keeps at most this many points, so its assign never has to reallocate.
    m_trace.reserve(kMaxTracePoints);
}

// No lock is taken here: the scene must have stopped drawing the node before its last reference
// goes.
CMapEditorGraphic::~CMapEditorGraphic()
{
    for (CTextureWrapper** slot : {&m_anchorTexture, &m_traceTexture, &m_terrainTexture, &m_wallTexture})
        if (*slot) {
            (*slot)->Release();
            *slot = nullptr;
        }
    if (m_thumbnail) m_thumbnail->Release();
    // Freed slots stay in the lists as null, hence the test.
    for (std::vector<CSceneNode*>* list : {&m_outlines, &m_meshes})
        for (CSceneNode* node : *list)
            if (node) node->Release();
    delete m_quads;
    delete m_strips;
    delete m_lines;
}

// The reference added here belongs to the caller. The cast matters because the interface is a
// second base and may lie at another address than the scene node.
bool CMapEditorGraphic::QueryInterface(REFIID id, void** out)
{
    if (out && id == IID_IMapEditorGraphic) {
        *out = static_cast<IMapEditorGraphic*>(this);
        AddRef();
        return true;
    }
    return CSceneNode::QueryInterface(id, out);
}

HRESULT CMapEditorGraphic::Initialize(CScene* scene)
{
    // Kept first because AddOutlineGraphic and AddMeshGraphic hand this scene to the objects they
    // create; called earlier, they would pass null.
    m_scene = scene;
    m_quads->Init(32);
    m_quads->SetOrientation(nullptr, 0);
    m_strips->Init(600, 1, false);
    m_lines->Init(90202, false);
    // The result is ignored on purpose of flow: without the picture the slot stays null and
    // DrawAnchors returns early, while the rest of the graphic works.
    LoadTexture(m_anchorTexture, MapEditorDataPath("AnchorPoint.png").c_str(), nullptr);
    if (CBasicGameShell* shell = GetGameShell()) SetScreenSize(shell->GetClientWidth(), shell->GetClientHeight());
    m_thumbnail->Initialize(scene);
    return CSceneNode::Initialize(scene);
}

// The thumbnail is 128 by 128 pixels. For 1024 by 768 its corner is (864, 576), which leaves 32
// pixels free on the right and 64 below. Windows smaller than the offsets clamp the corner to 0
// instead of wrapping to a huge DWORD.
void CMapEditorGraphic::SetScreenSize(int32_t width, int32_t height)
{
    const D3DVIEWPORT9 viewport{static_cast<DWORD>(std::max(0, width - 160)), static_cast<DWORD>(std::max(0, height - 192)),
                                128, 128, 0.0f, 1.0f};
    std::lock_guard<std::mutex> hold(m_lock);
    m_thumbnail->SetViewport(viewport);
}

// The file is read and the texture fetched without the lock, which is held only for the swap, so
// drawing does not wait for the disk. The old texture is dropped even when the new one fails: the
// slot is then null, the aspect 1 and the result 0.
int CMapEditorGraphic::LoadTexture(CTextureWrapper*& slot, const char* file, float* aspect)
{
    CTextureWrapper* loaded = nullptr;
    float ratio = 1.0f;
    // A null or empty name skips the loading without a log line, which makes it the way to clear a
    // slot.
    if (file && *file) {
        D3DXIMAGE_INFO info{};
        // The tests run in order, so the image header is read only for an existing file, and a
        // zero height is turned away before the aspect divides by it.
        if (!PathFileExistsA(file) || FAILED(D3DXGetImageInfoFromFileA(file, &info)) || info.Width == 0 ||
            info.Height == 0) {
            EchoDebugMessage("WARNING: CMapEditorGraphic - Image %s is missing or unreadable.", file);
        } else if (info.Width > kMaxImageSide || info.Height > kMaxImageSide) {
            EchoDebugMessage("WARNING: CMapEditorGraphic - Image %s (%ux%u) is larger than %u pixels a side.", file,
                             info.Width, info.Height, kMaxImageSide);
        } else if (CResourceManager* resources = AcquireResourceManager()) {
            // The resource index keys pictures outside the graphics folders by name: the file is
            // named to it right before it is asked for (as the map graphic does).
            const std::string path = file;
            // "maps/a/wall.png" is split into folder "maps/a" and file "wall.png". A bare file
            // name has no folder to register and goes straight to GetTexture.
            const size_t slash = path.find_last_of("/\\");
            if (slash != std::string::npos)
                AddResourceFolder(path.substr(0, slash).c_str(), path.substr(slash + 1).c_str());
            loaded = resources->GetTexture(file, true, true, true, -1);
            ReleaseResourceManager();
            // Width over height: 1024 by 512 gives 2.0, which TraceImageSize turns into a quad of
            // 200 by 100.
            ratio = static_cast<float>(info.Width) / static_cast<float>(info.Height);
        }
    }
    // Released and replaced under one lock, so Render never meets a pointer to a texture already
    // let go.
    std::lock_guard<std::mutex> hold(m_lock);
    if (slot) slot->Release();
    slot = loaded;
    if (aspect) *aspect = loaded ? ratio : 1.0f;
    return loaded ? 1 : 0;
}

int CMapEditorGraphic::SetTraceTexture(const char* file) { return LoadTexture(m_traceTexture, file, &m_traceAspect); }
int CMapEditorGraphic::SetTerrainTexture(const char* file) { return LoadTexture(m_terrainTexture, file, nullptr); }
int CMapEditorGraphic::SetWallTexture(const char* file) { return LoadTexture(m_wallTexture, file, nullptr); }

bool CMapEditorGraphic::HasAnchorTexture()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_anchorTexture != nullptr;
}

bool CMapEditorGraphic::HasWallTexture()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_wallTexture != nullptr;
}

bool CMapEditorGraphic::HasTraceTexture()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_traceTexture != nullptr;
}

bool CMapEditorGraphic::HasTerrainTexture()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_terrainTexture != nullptr;
}

float CMapEditorGraphic::GetTraceAspect()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_traceAspect;
}

// Puts the object into the first null slot, or at the end when there is none, and takes over the
// caller's reference. With slots {A, null, C}, one free and base 0x2000000, the new object gets
// 0x2000001. Slots never move, so identifiers handed out earlier stay valid.
template <class T>
int32_t CMapEditorGraphic::Store(std::vector<T*>& slots, int32_t& freeCount, T* object, int32_t base)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // The count only spares the search when no slot is free; the Remove methods raise it for each
    // slot they empty.
    if (freeCount > 0)
        for (size_t i = 0; i < slots.size(); ++i)
            if (!slots[i]) {
                slots[i] = object;
                --freeCount;
                return base + static_cast<int32_t>(i);
            }
    slots.push_back(object);
    // Reached with a count above 0 only if the search found no null slot, so the count is brought
    // back in line with the list.
    freeCount = 0;
    return base + static_cast<int32_t>(slots.size() - 1);
}

int32_t CMapEditorGraphic::AddOutlineGraphic(const char* stateName, CStateOutline* outline)
{
    CStateOutlineGraphic* graphic = CreateStateOutlineGraphic(m_scene, stateName, outline);
    if (!graphic) return -1;
    // The template argument is spelled out because the list holds CSceneNode pointers while the
    // object has a derived type, and deduction would find two different types.
    const int32_t id = Store<CSceneNode>(m_outlines, m_freeOutlines, graphic, kOutlineIdBase);
    // The object is given the whole identifier, base included, not the bare slot number.
    graphic->SetStateIndex(id);
    return id;
}

int32_t CMapEditorGraphic::AddMeshGraphic(const char* stateName, CStateOutline* outline)
{
    CStateMeshGraphic* graphic = CreateStateMeshGraphic(m_scene, stateName, nullptr, nullptr, outline, 0);
    if (!graphic) return -1;
    const int32_t id = Store<CSceneNode>(m_meshes, m_freeMeshes, graphic, kMeshIdBase);
    graphic->SetStateIndex(id);
    return id;
}

// The mask strips the base, so 0x2000001 means slot 1. The base itself is not compared: the caller
// must pass an outline identifier, not a mesh one. Unknown or already freed identifiers are
// ignored.
void CMapEditorGraphic::RemoveOutlineGraphic(int32_t id)
{
    CSceneNode* dropped = nullptr;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const size_t slot = static_cast<size_t>(id & 0xFFFFFF);
        if (id < 0 || slot >= m_outlines.size() || !m_outlines[slot]) return;
        dropped = m_outlines[slot];
        m_outlines[slot] = nullptr;
        ++m_freeOutlines;
    }
    // Released after the lock is gone, so an object destroyed here does not hold up drawing. Its
    // slot is already null, so Render cannot reach it any more.
    dropped->Release();
}

// Works as RemoveOutlineGraphic does, on the mesh list. A selection that still names this mesh
// finds a null slot in DrawThumbnail until another object takes the slot.
void CMapEditorGraphic::RemoveMeshGraphic(int32_t id)
{
    CSceneNode* dropped = nullptr;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const size_t slot = static_cast<size_t>(id & 0xFFFFFF);
        if (id < 0 || slot >= m_meshes.size() || !m_meshes[slot]) return;
        dropped = m_meshes[slot];
        m_meshes[slot] = nullptr;
        ++m_freeMeshes;
    }
    dropped->Release();
}

// The interface is asked for under the lock, so the object cannot be removed between finding it
// and adding the reference. The caller has to release what it gets.
IStateOutlineGraphic* CMapEditorGraphic::GetOutlineGraphic(int32_t id)
{
    std::lock_guard<std::mutex> hold(m_lock);
    const size_t slot = static_cast<size_t>(id & 0xFFFFFF);
    if (id < 0 || slot >= m_outlines.size() || !m_outlines[slot]) return nullptr;
    IStateOutlineGraphic* out = nullptr;
    return m_outlines[slot]->QueryInterface(IID_IStateOutlineGraphic, reinterpret_cast<void**>(&out)) ? out : nullptr;
}

IStateMeshGraphic* CMapEditorGraphic::GetMeshGraphic(int32_t id)
{
    std::lock_guard<std::mutex> hold(m_lock);
    const size_t slot = static_cast<size_t>(id & 0xFFFFFF);
    // -1, the result of a failed add, is caught by the sign test before its masked value can
    // matter.
    if (id < 0 || slot >= m_meshes.size() || !m_meshes[slot]) return nullptr;
    IStateMeshGraphic* out = nullptr;
    return m_meshes[slot]->QueryInterface(IID_IStateMeshGraphic, reinterpret_cast<void**>(&out)) ? out : nullptr;
}

int32_t CMapEditorGraphic::AddAnchor(const char*, const D3DXVECTOR3& point)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_anchors.size() >= static_cast<size_t>(kMaxAnchors)) return -1;
    m_anchors.push_back(point);
    // The identifier is the marker's position plus the base, so after ClearAnchors the numbers
    // start again at 0x3000000.
    return kAnchorIdBase + static_cast<int32_t>(m_anchors.size() - 1);
}

void CMapEditorGraphic::ClearAnchors()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_anchors.clear();
}

int32_t CMapEditorGraphic::GetAnchorCount()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<int32_t>(m_anchors.size());
}

void CMapEditorGraphic::SetTracePoints(const std::vector<OutlinePoint>& points)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Points past the limit are cut from the end. DrawPolyline takes the last point kept as the
    // free end of the rubber band.
    m_trace.assign(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(points.size(), kMaxTracePoints)));
}

// Writes a setter and a getter that both hold the lock. Values go in and out by copy, so no caller
// keeps a reference into data the render thread reads. The lock is not recursive: drawing code,
// which runs with it held, must use the members directly.
#define BX_EDITOR_GRAPHIC_VALUE(Type, Setter, Getter, member) \
    void CMapEditorGraphic::Setter(Type value)                  \
    {                                                           \
        std::lock_guard<std::mutex> hold(m_lock);               \
        member = value;                                         \
    }                                                           \
    Type CMapEditorGraphic::Getter()                            \
    {                                                           \
        std::lock_guard<std::mutex> hold(m_lock);               \
        return member;                                          \
    }
BX_EDITOR_GRAPHIC_VALUE(uint32_t, SetRubberBandColour, GetRubberBandColour, m_rubberColour)
BX_EDITOR_GRAPHIC_VALUE(uint32_t, SetLineColour, GetLineColour, m_lineColour)
BX_EDITOR_GRAPHIC_VALUE(float, SetGridSize, GetGridSize, m_gridSize)
BX_EDITOR_GRAPHIC_VALUE(float, SetZoomFactor, GetZoomFactor, m_zoomFactor)
BX_EDITOR_GRAPHIC_VALUE(int32_t, SetTerrainPreview, GetTerrainPreview, m_terrainPreview)
BX_EDITOR_GRAPHIC_VALUE(int32_t, SetTraceImageFlag, GetTraceImageFlag, m_traceImage)
BX_EDITOR_GRAPHIC_VALUE(int32_t, SetAnchorFlag, GetAnchorFlag, m_anchorFlag)
BX_EDITOR_GRAPHIC_VALUE(int32_t, SetOverlayFlag, GetOverlayFlag, m_overlay)
BX_EDITOR_GRAPHIC_VALUE(CMapEditorGraphic::TerrainPlacement, SetTerrainPlacement, GetTerrainPlacement, m_placement)
#undef BX_EDITOR_GRAPHIC_VALUE

void CMapEditorGraphic::SetThirdColour(uint32_t argb)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_thirdColour = argb;
}

void CMapEditorGraphic::SetSelectedState(int32_t state, int32_t meshId)
{
    // State and mesh change under one lock, so DrawThumbnail never sees the state of one selection
    // with the mesh of another.
    std::lock_guard<std::mutex> hold(m_lock);
    m_selectedState = state;
    m_selectedMesh = meshId;
}

int32_t CMapEditorGraphic::GetSelectedState()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_selectedState;
}

// Lines run from -150 to 150 grid steps, so index 150 passes through the origin. 602 lines of two
// vertices make 1204, exactly what is reserved.
void CMapEditorGraphic::BuildGrid(float gridSize, float zoomFactor, std::vector<BX::Vertex1>& out)
{
    out.clear();
    out.reserve(kGridLines * 4);
    const float extent = 150.0f * gridSize;
    // Minor lines fade as the zoom factor grows: 0 gives alpha 128, 0.5 gives 68, 1 gives 8.
    // Beyond about 1.07 the clamp holds them at 0; without it a negative value would spill into
    // the colour bits.
    const int alpha = std::clamp(static_cast<int>(128.0f - zoomFactor * 120.0f), 0, 255);
    for (int across = 0; across < 2; ++across) {
        const uint32_t rgb = across == 0 ? 0x080808u : 0x101010u;
        for (int i = 0; i < kGridLines; ++i) {
            const float at = static_cast<float>(i - 150) * gridSize;
            // Each tenth line is opaque whatever the zoom factor, the one through the centre among
            // them.
            const uint32_t colour = (i % 10 == 0 ? 0xFF000000u : static_cast<uint32_t>(alpha) << 24) | rgb;
            if (across == 0) {
                out.push_back({at, -extent, 0.0f, colour, 0.0f, 0.0f});
                out.push_back({at, extent, 0.0f, colour, 0.0f, 0.0f});
            } else {
                out.push_back({-extent, at, 0.0f, colour, 0.0f, 0.0f});
                out.push_back({extent, at, 0.0f, colour, 0.0f, 0.0f});
            }
        }
    }
}

// The longer side is 200 units, the side of the square DrawAxesAndSquare draws. Aspect 2 gives 200
// by 100, aspect 0.5 gives 100 by 200.
void CMapEditorGraphic::TraceImageSize(float aspect, float* width, float* height)
{
    if (aspect > 1.0f) {
        *width = 200.0f;
        *height = 200.0f / aspect;
    } else {
        *width = 200.0f * aspect;
        *height = 200.0f;
    }
}

// The lock is held from here to the end, child nodes included. Anything called while drawing must
// not use this graphic's locking methods, or the thread would block on itself.
HRESULT CMapEditorGraphic::Render(CScene* scene)
{
    if (!mapdraw::EffectReady()) return CSceneNode::Render(scene);
    std::lock_guard<std::mutex> hold(m_lock);
    CRenderStateManager* states = GetRenderStateManager();
    mapdraw::SetColorize(1.0f, 1.0f, 1.0f, 1.0f);
    if (states) mapdraw::SetViewProjection(*states->GetViewProjection());
    mapdraw::SetWorld(Identity());
    DrawTraceImage();
    DrawGrid(scene);
    // DrawGrid may leave a world matrix shifted to the camera; the axes and the square belong at
    // the map's origin.
    mapdraw::SetWorld(Identity());
    DrawAxesAndSquare();
    DrawMeshes(scene);
    if (m_overlay) {
        // With the depth test off, outlines and the traced line stay visible over the meshes drawn
        // before them. Push and pop must stay paired, or later drawing would lose its depth test.
        RenderStatePush(D3DRS_ZENABLE, 0);
        DrawOutlines(scene);
        DrawPolyline();
        RenderStatePop(D3DRS_ZENABLE);
    }
    mapdraw::SetColorize(1.0f, 1.0f, 1.0f, 1.0f);
    mapdraw::SetWorld(Identity());
    DrawAnchors();
    DrawTerrainPreview();
    DrawThumbnail(scene);
    return CSceneNode::Render(scene);
}

void CMapEditorGraphic::DrawTraceImage()
{
    if (!m_traceImage || !Loaded(m_traceTexture)) return;
    float width = 0.0f, height = 0.0f;
    TraceImageSize(m_traceAspect, &width, &height);
    mapdraw::SetTexture(m_traceTexture);
    mapdraw::BeginTechnique(CBXEffectManager::kUnlitTex);
    m_quads->SetOrientation(nullptr, 0);
    // The viewer is on -z, so z 0.1 puts the image just behind the grid and the axes at z 0.
    m_quads->AddQuad(FlatQuad(0.0f, 0.0f, 0.1f, width, height, 0.0f));
    m_quads->End();
    mapdraw::EndTechnique();
    mapdraw::SetTexture(nullptr);
}

void CMapEditorGraphic::DrawGrid(CScene* scene)
{
    CCamera* camera = scene ? scene->GetRenderCamera() : nullptr;
    // Under another kind of camera the world matrix stays as Render set it, and the grid is
    // centred on the origin.
    if (camera && dynamic_cast<CBXCamera*>(camera)) {
        // The grid follows the camera in steps of ten lines.
        D3DXVECTOR3 eye;
        camera->GetEye(&eye);
        const float step = 10.0f * m_gridSize;
        D3DXMATRIX world;
        // With grid size 2 the step is 20: an eye at x 47 puts the centre at 40, one at -5 puts it
        // at -20. Moving by whole tens lays opaque lines on opaque lines, so the grid seems to
        // stand still. The grid size must not be 0, as the step is a divisor.
        D3DXMatrixTranslation(&world, std::floor(eye.x / step) * step, std::floor(eye.y / step) * step, 0.0f);
        mapdraw::SetWorld(world);
    }
    // Built anew for each draw, since size and zoom may have changed; the member vector keeps its
    // memory between frames.
    BuildGrid(m_gridSize, m_zoomFactor, m_gridVertices);
    mapdraw::SetTexture(nullptr);
    mapdraw::BeginTechnique(CBXEffectManager::kUnlit);
    m_lines->Begin(2, 0);
    for (const BX::Vertex1& v : m_gridVertices) {
        m_lines->SetColour(v.colour);
        m_lines->AddVertex({v.x, v.y, v.z});
    }
    m_lines->End(true);
    mapdraw::EndTechnique();
}

void CMapEditorGraphic::DrawAxesAndSquare()
{
    const float extent = 150.0f * m_gridSize;
    mapdraw::SetTexture(nullptr);
    mapdraw::BeginTechnique(CBXEffectManager::kUnlit);
    m_lines->Begin(2, 0);
    m_lines->SetColour(0xFFA00000u);
    m_lines->AddVertex({-extent, 0.0f, 0.0f});
    m_lines->AddVertex({extent, 0.0f, 0.0f});
    m_lines->SetColour(0xFF0000A0u);
    m_lines->AddVertex({0.0f, -extent, 0.0f});
    m_lines->AddVertex({0.0f, extent, 0.0f});
    m_lines->End(true);
    // The square shares z 0 with the grid and the axes, so it is drawn without the depth test to
    // keep them from covering it.
    RenderStatePush(D3DRS_ZENABLE, 0);
    m_lines->Begin(1, 0);
    m_lines->SetColour(0xFFFFA020u);
    // These points form one connected line, so the first corner is repeated to close the square.
    for (const auto& p : {std::pair{-100.0f, -100.0f}, {-100.0f, 100.0f}, {100.0f, 100.0f}, {100.0f, -100.0f}, {-100.0f, -100.0f}})
        m_lines->AddVertex({p.first, p.second, 0.0f});
    m_lines->End(true);
    RenderStatePop(D3DRS_ZENABLE);
    mapdraw::EndTechnique();
}

void CMapEditorGraphic::DrawMeshes(CScene* scene)
{
    mapdraw::SetWorld(Identity());
    const bool terrain = Loaded(m_terrainTexture);
    const bool wood = Loaded(m_wallTexture);
    // Part by part over every mesh: one technique pass a part rather than three a state.
    // Textures are bound before a technique begins.
    for (int part = 0; part < 3; ++part) {
        if (part == 0) {
            mapdraw::SetTexture(terrain ? m_terrainTexture : nullptr);
            mapdraw::BeginTechnique(terrain ? CBXEffectManager::kUnlitTexDecal : CBXEffectManager::kUnlit);
            // Texture coordinates outside 0 to 1 repeat the terrain mirrored, so neighbouring
            // copies meet at equal edges.
            mapdraw::SetAddressMode(kMirror);
        } else if (part == 1) {
            mapdraw::SetTexture(wood ? m_wallTexture : nullptr);
            mapdraw::BeginTechnique(wood ? CBXEffectManager::kUnlitTex : CBXEffectManager::kUnlit);
        } else {
            mapdraw::SetTexture(nullptr);
            mapdraw::BeginTechnique(CBXEffectManager::kUnlit);
        }
        for (CSceneNode* node : m_meshes) {
            // The cast is sound because only AddMeshGraphic puts objects into this list; another
            // type stored here would break it.
            auto* mesh = static_cast<CStateMeshGraphic*>(node);
            if (!mesh || !mesh->IsReady()) continue;
            mesh->BeginDraw(scene);
            if (part == 0) mesh->DrawTop(scene, 1);
            else if (part == 1) mesh->DrawWalls(scene, 1, 0);
            else mesh->DrawBorder(scene, 1);
            mesh->EndDraw(scene);
        }
        // Put back while the technique is still open, so the walls and later quads do not inherit
        // the mirroring.
        if (part == 0) mapdraw::SetAddressMode(kWrap);
        mapdraw::EndTechnique();
    }
    mapdraw::SetTexture(nullptr);
    mapdraw::SetColorize(1.0f, 1.0f, 1.0f, 1.0f);
}

void CMapEditorGraphic::DrawOutlines(CScene* scene)
{
    mapdraw::SetTexture(nullptr);
    mapdraw::SetWorld(Identity());
    mapdraw::BeginTechnique(CBXEffectManager::kUnlit);
    for (CSceneNode* node : m_outlines)
        if (node) node->Render(scene);
    mapdraw::EndTechnique();
    mapdraw::SetColorize(1.0f, 1.0f, 1.0f, 1.0f);
}

// The last two points are the rubber band, the ones before them the fixed line. Four points give
// 0-1 and 1-2 in the line colour and 2-3 in the rubber band's; two points give the rubber band
// alone.
void CMapEditorGraphic::DrawPolyline()
{
    const size_t n = m_trace.size();
    if (n < 2) return;
    mapdraw::SetTexture(nullptr);
    mapdraw::SetWorld(Identity());
    mapdraw::BeginTechnique(CBXEffectManager::kUnlit);
    m_lines->Begin(2, 0);
    m_lines->SetColour(m_lineColour);
    // Written as i + 2 < n rather than with a subtraction, which would wrap round for small
    // unsigned counts.
    for (size_t i = 0; i + 2 < n; ++i) {
        m_lines->AddVertex({m_trace[i].x, m_trace[i].y, 0.0f});
        m_lines->AddVertex({m_trace[i + 1].x, m_trace[i + 1].y, 0.0f});
    }
    m_lines->SetColour(m_rubberColour);
    m_lines->AddVertex({m_trace[n - 2].x, m_trace[n - 2].y, 0.0f});
    m_lines->AddVertex({m_trace[n - 1].x, m_trace[n - 1].y, 0.0f});
    m_lines->End(true);
    mapdraw::EndTechnique();
}

void CMapEditorGraphic::DrawAnchors()
{
    if (!m_anchorFlag || !Loaded(m_anchorTexture) || m_anchors.empty()) return;
    mapdraw::SetTexture(m_anchorTexture);
    mapdraw::BeginTechnique(CBXEffectManager::kUnlitTex);
    m_quads->SetOrientation(nullptr, 0);
    for (const D3DXVECTOR3& a : m_anchors) m_quads->AddQuad(FlatQuad(a.x, a.y, a.z, 2.0f, 2.0f, 0.0f));
    m_quads->End();
    mapdraw::EndTechnique();
    mapdraw::SetTexture(nullptr);
}

void CMapEditorGraphic::DrawTerrainPreview()
{
    if (!m_terrainPreview || !Loaded(m_terrainTexture)) return;
    mapdraw::SetTexture(m_terrainTexture);
    mapdraw::BeginTechnique(CBXEffectManager::kUnlitTex);
    m_quads->SetOrientation(nullptr, 0);
    // The batch turns about -z: the placement's rotation turns the quad by minus that angle.
    m_quads->AddQuad(FlatQuad(m_placement.x, m_placement.y, -2.0f, m_placement.width, m_placement.height, m_placement.rotation));
    m_quads->End();
    mapdraw::EndTechnique();
    mapdraw::SetTexture(nullptr);
}

void CMapEditorGraphic::DrawThumbnail(CScene* scene)
{
    // The selected state's own mesh object (slots are reused and are not state indexes).
    CSceneNode* source = nullptr;
    // For -1 the mask gives 0xFFFFFF, so the sign of the identifier is tested as well before the
    // slot is used.
    const size_t slot = static_cast<size_t>(m_selectedMesh & 0xFFFFFF);
    if (m_selectedState >= 0 && m_selectedMesh >= 0 && slot < m_meshes.size()) source = m_meshes[slot];
    if (source) source->AddRef();
    // Also called with null, so the thumbnail lets go of the previous selection's mesh when
    // nothing is selected.
    m_thumbnail->SetSource(source);
    if (!source) return;
    // The early return stands before the push, so each transform pushed is popped again.
    m_thumbnail->PushTransform(scene);
    m_thumbnail->Render(scene);
    m_thumbnail->PopTransform(scene);
}
