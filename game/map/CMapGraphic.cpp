// The campaign map drawn: every state from two shared batches in a handful of draw calls.
#include "game/map/CMapGraphic.h"

#include <new>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CStripEngine.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "game/content/CStateMap.h"
#include "game/map/CBXEffectManager.h"
#include "game/map/CStateMeshGraphic.h"
#include "game/map/MapDrawing.h"
#include "platform/d3d9/D3D9Types.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/win32/Files.h"

namespace {

// The two address mode values follow Direct3D's D3DTEXTUREADDRESS: 1 wraps and 2 mirrors. Wrap is
// the resting mode that every drawing method here leaves behind.
constexpr uint32_t kWrap = 1;
constexpr uint32_t kMirror = 2;
// Raising goes towards negative z, so the selected state's world matrix carries this offset while
// the other states are drawn with the identity.
constexpr float kSelectedLift = -0.85f;

D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

D3DXMATRIX Lifted()
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, 0.0f, 0.0f, kSelectedLift);
    return m;
}

bool Loaded(const CTextureWrapper* texture) { return texture && texture->IsLoaded(); }

} // namespace

CMapGraphic::CMapGraphic() { SetName("MapGraphic"); }

CMapGraphic::~CMapGraphic()
{
    // The batches, the graphics and the textures are each let go of once. The release methods also
    // null what they release, so it does no harm if they ran before.
    ReleaseBatches();
    ReleaseStateGraphics();
    for (CTextureWrapper** slot : {&m_terrain, &m_sheen, &m_wood})
        if (*slot) {
            (*slot)->Release();
            *slot = nullptr;
        }
}

// A caller that gets the map interface owns one reference to the node. A null out pointer or
// another id falls through to the base node's answer.
bool CMapGraphic::QueryInterface(REFIID id, void** out)
{
    if (out && id == IID_IMapGraphic) {
        *out = static_cast<IMapGraphic*>(this);
        AddRef();
        return true;
    }
    return CSceneNode::QueryInterface(id, out);
}

HRESULT CMapGraphic::Initialize(CScene* scene)
{
    m_scene = scene;
    return CSceneNode::Initialize(scene);
}

// Earlier batches and buffers are dropped first. The result is 1 even when a batch could not be
// made, so success shows in the batch getters and in BeginBatches, which gives 0 without an unlit
// batch.
int CMapGraphic::CreateBatches(uint32_t unlitVertices, uint32_t litVertices)
{
    ReleaseBatches();
    auto make = [](uint32_t count, int32_t kind, BX::CStripEngine*& batch, CVertexBufferWrapper*& buffer) {
        // Init takes a signed count, so anything above 0x7FFFFFFF would turn negative in the cast.
        // Zero leaves both pointers null, which the drawing reads as nothing to draw.
        if (count == 0 || count > 0x7FFFFFFFu) return;
        batch = new (std::nothrow) BX::CStripEngine;
        if (!batch) return;
        if (!batch->Init(static_cast<int32_t>(count), kind, true)) {
            EchoDebugMessage("ERROR : CMapGraphic - Could not create a batch of %u vertices.", count);
            delete batch;
            batch = nullptr;
            return;
        }
        // The buffer is kept apart from its batch because EndBatches deletes the batch after the
        // upload, while drawing goes on from the buffer.
        buffer = batch->GetVertexBuffer();
    };
    make(litVertices, 0, m_litBatch, m_litBuffer);
    make(unlitVertices, 1, m_unlitBatch, m_unlitBuffer);
    return 1;
}

int CMapGraphic::BeginBatches()
{
    if (!m_unlitBatch) return 0;
    int result = m_unlitBatch->Begin();
    // The lit batch is optional, and it begins only once the unlit one has.
    if (result && m_litBatch) result = m_litBatch->Begin();
    return result;
}

// Each batch is deleted and nulled as soon as its upload succeeds. If the unlit one succeeds and
// the lit one fails, the result is 0 and the next call passes over the unlit one and tries only
// the lit one. With no batches at all the result is 1.
int CMapGraphic::EndBatches()
{
    int result = 1;
    for (BX::CStripEngine** batch : {&m_unlitBatch, &m_litBatch}) {
        if (!*batch) continue;
        result = (*batch)->End(false);
        if (!result) return 0;
        delete *batch;
        *batch = nullptr;
    }
    return result;
}

CStateMeshGraphic* CMapGraphic::AddStateMeshGraphic(const char* name, CStateOutline* outline)
{
    // The batches are handed over as they stand now. They exist only between CreateBatches and a
    // successful EndBatches, so a state's mesh has to be added in that span.
    CStateMeshGraphic* graphic = CreateStateMeshGraphic(m_scene, name, m_litBatch, m_unlitBatch, outline, 1);
    // An entry is kept even for a failure, so that the list index stays the state index.
    m_states.push_back(graphic);
    return graphic;
}

void CMapGraphic::LoadTexture(CTextureWrapper*& slot, const char* file)
{
    // The old reference goes before anything is loaded, so a null file simply clears the slot, and
    // a failed load leaves it null rather than keeping the former picture.
    if (slot) slot->Release();
    slot = nullptr;
    if (!file) return;
    if (CResourceManager* resources = AcquireResourceManager()) {
        // The map's pictures lie in its data folder, which the start-up does not index: the file
        // is named to the index right before it is asked for (its key is its path below the
        // installation). A path to a file that is not there is not asked for.
        const std::string path = file;
        // A path is split at its last slash of either kind: "map/wood.dds" gives the folder "map"
        // and the file "wood.dds". A bare name has no slash, so it skips the index and the file
        // check and goes straight to the resource manager.
        const size_t slash = path.find_last_of("/\\");
        const bool isPath = slash != std::string::npos;
        if (isPath && PathFileExistsA(file))
            AddResourceFolder(path.substr(0, slash).c_str(), path.substr(slash + 1).c_str());
        if (!isPath || PathFileExistsA(file)) slot = resources->GetTexture(file, true, true, true, -1);
        ReleaseResourceManager();
    }
    if (!slot) EchoDebugMessage("WARNING: CMapGraphic - Texture %s is missing; drawn without it.", file);
}

void CMapGraphic::SetTerrainTexture(const char* file) { LoadTexture(m_terrain, file); }
void CMapGraphic::SetSheenTexture(const char* file) { LoadTexture(m_sheen, file); }
void CMapGraphic::SetWoodTexture(const char* file) { LoadTexture(m_wood, file); }

// Buffers are released and batches deleted whether or not they were uploaded. All four pointers
// end null, so the method can be called repeatedly, and Render draws no tops or walls until
// CreateBatches has run again.
void CMapGraphic::ReleaseBatches()
{
    for (CVertexBufferWrapper** buffer : {&m_unlitBuffer, &m_litBuffer})
        if (*buffer) {
            (*buffer)->Release();
            *buffer = nullptr;
        }
    delete m_unlitBatch;
    delete m_litBatch;
    m_unlitBatch = m_litBatch = nullptr;
}

void CMapGraphic::ReleaseStateGraphics()
{
    // The two lists hold bare pointers to the graphics released below, so they are emptied first.
    // The state list keeps its length with null entries.
    m_sheenList.clear();
    m_terrainList.clear();
    for (CStateMeshGraphic*& graphic : m_states)
        if (graphic) {
            graphic->Release();
            graphic = nullptr;
        }
}

// An index outside the list is ignored. The sheen and terrain lists are not touched and hold no
// references, so SortStates must run before they are walked again; PushTransform and RenderPlain
// both see to that.
void CMapGraphic::ReleaseStateGraphic(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_states.size()) return;
    CStateMeshGraphic*& graphic = m_states[static_cast<size_t>(index)];
    if (graphic) graphic->Release();
    graphic = nullptr;
}

void CMapGraphic::SetStateGraphic(int32_t index, CStateMeshGraphic* graphic)
{
    // The caller's reference is taken over even when the index is refused, which is why the
    // graphic is released here instead of being left to the caller.
    if (index < 0 || index >= CStateMap::kMaxStates) {
        if (graphic) graphic->Release();
        return;
    }
    // Storing at index 5 in a list of three makes it six long, with entries 3 and 4 null. The
    // bound checked above limits how far it can grow.
    if (static_cast<size_t>(index) >= m_states.size()) m_states.resize(static_cast<size_t>(index) + 1, nullptr);
    ReleaseStateGraphic(index);
    m_states[static_cast<size_t>(index)] = graphic;
}

CStateMeshGraphic* CMapGraphic::GetStateGraphic(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_states.size() ? m_states[static_cast<size_t>(index)] : nullptr;
}

bool CMapGraphic::Drawable(const CStateMeshGraphic* graphic) const { return graphic != nullptr; }

HRESULT CMapGraphic::PushTransform(CScene* scene)
{
    SortStates();
    return CSceneNode::PushTransform(scene);
}

// A state whose fit texture flag is set goes to the sheen list, the others to the terrain list.
// With states 0 to 3, state 2 selected and only state 0 flagged, the sheen list holds 0 and the
// terrain list 1 and 3. The selected state is in neither, because DrawState draws it on its own.
void CMapGraphic::SortStates()
{
    m_sheenList.clear();
    m_terrainList.clear();
    // The selection is written from another thread, so it is read once and the whole loop works
    // with the same value. A selection of -1 matches no index.
    const int32_t selected = GetSelectedState();
    for (size_t i = 0; i < m_states.size(); ++i) {
        CStateMeshGraphic* graphic = m_states[i];
        if (!graphic || static_cast<int32_t>(i) == selected) continue;
        (graphic->GetFitTexture() ? m_sheenList : m_terrainList).push_back(graphic);
    }
}

void CMapGraphic::SetLights()
{
    // Each array holds three lights: three floats for a direction, four for a colour. The second
    // direction is about unit length (0.50 + 0.18 + 0.32 = 1.00 in squares). The third light is
    // black in both colours and adds nothing.
    static const float kDirections[9] = {0.0f, 1.0f, 0.0f, -0.707f, 0.424f, 0.5657f, 0.0f, 0.0f, 0.0f};
    static const float kAmbient[12] = {0.1f, 0.1f, 0.1f, 1.0f, 0.25f, 0.25f, 0.25f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    static const float kDiffuse[12] = {0.2f, 0.2f, 0.25f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    CBXEffectManager* effect = CBXEffectManager::GetInstance();
    if (!effect) return;
    effect->SetParameter(0, CBXEffectManager::kLightDirection, kDirections);
    effect->SetParameter(0, CBXEffectManager::kLightAmbient, kAmbient);
    effect->SetParameter(0, CBXEffectManager::kLightDiffuse, kDiffuse);
}

// Camera, tint and lights are set before any technique begins. Tops come first, then the borders
// over them, then the selected state raised, and last the lit walls of the others. Without a ready
// effect only the base node's rendering runs.
HRESULT CMapGraphic::Render(CScene* scene)
{
    if (!mapdraw::EffectReady()) return CSceneNode::Render(scene);
    CRenderStateManager* states = GetRenderStateManager();
    mapdraw::SetColorize(1.0f, 1.0f, 1.0f, 1.0f);
    if (states) mapdraw::SetViewProjection(*states->GetViewProjection());
    SetLights();
    mapdraw::SetWorld(Identity());
    if (m_unlitBuffer && m_unlitBuffer->IsLoaded()) {
        mapdraw::BindBuffer(m_unlitBuffer, 1);
        DrawTops(1);
        // DrawBorders begins no technique of its own, unlike DrawTops(1), so it has to be enclosed
        // here.
        mapdraw::BeginTechnique(CBXEffectManager::kUnlit);
        DrawBorders(1);
        mapdraw::EndTechnique();
        const int32_t selected = GetSelectedState();
        if (selected >= 0) {
            mapdraw::SetWorld(Lifted());
            DrawState(selected, 1, 1, 1);
        }
    }
    if (m_litBuffer && m_litBuffer->IsLoaded()) {
        // The selected state leaves the raised matrix behind. Without this reset the walls of all
        // the other states would be lifted as well.
        mapdraw::SetWorld(Identity());
        DrawWalls(1, 1);
    }
    return CSceneNode::Render(scene);
}

// When textured is 0 no technique is begun, and the tops are drawn within the one the caller has
// open, as RenderPlain does. Otherwise each non-empty list gets its own technique, since the sheen
// may be loaded while the terrain is not.
void CMapGraphic::DrawTops(int32_t textured)
{
    mapdraw::SetAddressMode(kMirror);
    const struct {
        const std::vector<IStateMeshGraphic*>* list;
        CTextureWrapper* texture;
    } passes[2] = {{&m_sheenList, m_sheen}, {&m_terrainList, m_terrain}};
    for (const auto& pass : passes) {
        if (pass.list->empty()) continue;
        // Textured tops need their texture; one that is missing or still loading leaves them
        // drawn in their tint alone.
        const bool texture = textured && Loaded(pass.texture);
        mapdraw::SetTexture(texture ? pass.texture : nullptr);
        if (textured) mapdraw::BeginTechnique(texture ? CBXEffectManager::kUnlitTexDecal : CBXEffectManager::kUnlit);
        for (IStateMeshGraphic* graphic : *pass.list) {
            graphic->BeginDraw(m_scene);
            graphic->DrawTop(m_scene, textured);
            graphic->EndDraw(m_scene);
        }
        if (textured) mapdraw::EndTechnique();
    }
    // The walls and their wood expect wrapping, so the mirrored mode must not outlast the tops.
    mapdraw::SetAddressMode(kWrap);
}

void CMapGraphic::DrawBorders(int32_t colour)
{
    mapdraw::SetTexture(nullptr);
    // The band lies in the plane of the tops drawn before it.
    RenderStatePush(D3DRS_ZENABLE, 0);
    const int32_t selected = GetSelectedState();
    for (size_t i = 0; i < m_states.size(); ++i) {
        CStateMeshGraphic* graphic = m_states[i];
        if (!graphic || static_cast<int32_t>(i) == selected) continue;
        graphic->BeginDraw(m_scene);
        graphic->DrawBorder(m_scene, colour);
        graphic->EndDraw(m_scene);
    }
    RenderStatePop(D3DRS_ZENABLE);
}

// With lit set, the method binds the lit buffer and runs its own technique. Without it, the walls
// come from whatever buffer and technique the caller has set, which in RenderPlain are the unlit
// ones.
void CMapGraphic::DrawWalls(int32_t textured, int32_t lit)
{
    // The textured technique samples the wood: without it the walls are drawn in plain light.
    const bool wood = textured && Loaded(m_wood);
    // Textures are bound before a technique begins.
    mapdraw::SetTexture(wood ? m_wood : nullptr);
    if (lit) {
        mapdraw::BindBuffer(m_litBuffer, 0);
        mapdraw::BeginTechnique(wood ? CBXEffectManager::kLitTex : CBXEffectManager::kLit);
    }
    const int32_t selected = GetSelectedState();
    for (size_t i = 0; i < m_states.size(); ++i) {
        CStateMeshGraphic* graphic = m_states[i];
        if (!graphic || static_cast<int32_t>(i) == selected) continue;
        graphic->BeginDraw(m_scene);
        graphic->DrawWalls(m_scene, textured, lit);
        graphic->EndDraw(m_scene);
    }
    if (lit) mapdraw::EndTechnique();
}

// The world matrix is the caller's, so the same code draws a state raised or in place. With
// textured 0 the top, and the walls when lit is 0 too, run in a technique the caller must have
// open.
HRESULT CMapGraphic::DrawState(int32_t index, int32_t sheen, int32_t textured, int32_t lit)
{
    if (!mapdraw::EffectReady()) return E_FAIL;
    CStateMeshGraphic* graphic = GetStateGraphic(index);
    // A missing graphic counts as shared, so a failed bind is reported as E_FAIL before the empty
    // entry is passed over with S_OK.
    const bool shared = !graphic || graphic->IsShared();
    if (shared && FAILED(mapdraw::BindBuffer(m_unlitBuffer, 1))) return E_FAIL;
    if (!graphic) return S_OK;
    // The flag is cleared only for the length of this draw and put back at the end. Both early
    // returns lie above this line, so none of them can leave it changed.
    const int32_t fit = graphic->GetFitTexture();
    if (!sheen) graphic->SetFitTexture(0);
    graphic->BeginDraw(m_scene);
    // The sheen needs both the graphic's flag and the caller's wish: a flagged state drawn with
    // sheen 0 takes the terrain texture.
    CTextureWrapper* top = fit && sheen ? m_sheen : m_terrain;
    if (textured) {
        const bool texture = Loaded(top);
        mapdraw::SetTexture(texture ? top : nullptr);
        mapdraw::BeginTechnique(texture ? CBXEffectManager::kUnlitTexDecal : CBXEffectManager::kUnlit);
    }
    mapdraw::SetAddressMode(kMirror);
    graphic->DrawTop(m_scene, textured);
    mapdraw::SetAddressMode(kWrap);
    if (!lit) {
        mapdraw::SetTexture(textured ? m_wood : nullptr);
        graphic->DrawWalls(m_scene, textured, 0);
    }
    if (textured) {
        mapdraw::EndTechnique();
        // The border is drawn only in the textured case and, as in DrawBorders, without the depth
        // test, because it lies in the plane of the top just drawn.
        RenderStatePush(D3DRS_ZENABLE, 0);
        mapdraw::SetTexture(nullptr);
        mapdraw::BeginTechnique(CBXEffectManager::kUnlit);
        graphic->DrawBorder(m_scene, textured);
        mapdraw::EndTechnique();
        RenderStatePop(D3DRS_ZENABLE);
    }
    if (lit) {
        // The tops came from the unlit buffer, so shared graphics need the lit one bound for their
        // walls. It stays bound afterwards, and whoever draws tops next has to bind the unlit one
        // again.
        if (shared) mapdraw::BindBuffer(m_litBuffer, 0);
        const bool wood = textured && Loaded(m_wood);
        mapdraw::SetTexture(wood ? m_wood : nullptr);
        mapdraw::BeginTechnique(wood ? CBXEffectManager::kLitTex : CBXEffectManager::kLit);
        graphic->DrawWalls(m_scene, textured, 1);
        mapdraw::EndTechnique();
    }
    graphic->EndDraw(m_scene);
    graphic->SetFitTexture(fit);
    return S_OK;
}

// Values are folded in the manner of FNV-1a, a whole number at a time. Exclusive or and
// multiplying by an odd number can both be undone, so changing any single value always changes the
// key. Graphics and the buffer count by address, so a change inside one of them does not show.
uint64_t CMapGraphic::GetPlainKey() const
{
    auto fold = [](uint64_t key, uint64_t value) { return (key ^ value) * 0x100000001B3ull; };
    uint64_t key = 0xCBF29CE484222325ull;
    key = fold(key, mapdraw::EffectReady() ? 1 : 0);
    key = fold(key, reinterpret_cast<uintptr_t>(m_unlitBuffer));
    key = fold(key, m_unlitBuffer && m_unlitBuffer->IsLoaded() ? 1 : 0);
    key = fold(key, static_cast<uint32_t>(GetSelectedState()));
    for (const CStateMeshGraphic* graphic : m_states) key = fold(key, reinterpret_cast<uintptr_t>(graphic));
    return key;
}

HRESULT CMapGraphic::RenderPlain(CScene* scene)
{
    if (mapdraw::EffectReady()) {
        // The draw node may call this pass without the node's own push before it.
        SortStates();
        CRenderStateManager* states = GetRenderStateManager();
        if (states) mapdraw::SetViewProjection(*states->GetViewProjection());
        mapdraw::SetColorize(1.0f, 1.0f, 1.0f, 1.0f);
        mapdraw::SetWorld(Identity());
        if (m_unlitBuffer && m_unlitBuffer->IsLoaded()) {
            mapdraw::BindBuffer(m_unlitBuffer, 1);
            mapdraw::SetTexture(nullptr);
            // One untextured technique spans both calls, which is why they are passed zeros: they
            // then begin none of their own, and the walls are taken from the unlit buffer bound
            // above.
            mapdraw::BeginTechnique(CBXEffectManager::kUnlit);
            DrawTops(0);
            DrawWalls(0, 0);
            mapdraw::EndTechnique();
        }
        // This stands outside the buffer check because the selected graphic may have buffers of
        // its own; DrawState binds the shared one only where it is needed. The zeros leave out
        // sheen, border and lit walls, so only the raised outline remains.
        const int32_t selected = GetSelectedState();
        if (selected >= 0) {
            mapdraw::SetWorld(Lifted());
            mapdraw::SetTexture(nullptr);
            mapdraw::BeginTechnique(CBXEffectManager::kUnlit);
            DrawState(selected, 0, 0, 0);
            mapdraw::EndTechnique();
        }
    }
    return CSceneNode::Render(scene);
}
