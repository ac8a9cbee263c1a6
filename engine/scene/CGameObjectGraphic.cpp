// The game-object graphic: batch lookup after changes, the swap once the new batches are ready,
// bounds from the model, and one copy (plus nine outline copies) per draw.
#include "engine/scene/CGameObjectGraphic.h"

#include <atomic>
#include <cstdio>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/scene/CBoundBox.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CFrameHierarchyWrapper.h"
#include "engine/scene/CModelBatch.h"
#include "engine/scene/CScene.h"
#include "engine/scene/ISkinnedModel.h"
#include "engine/scene/ModelBatchFactory.h"
#include "engine/scene/SceneNodeUtility.h"

namespace {

// Shows one game object by adding copies of it to a main batch and an outline batch. Most setters
// only store a value and mark the graphic changed; the next Update then looks up a new pair of
// batches, holds it as pending and swaps it in once its main batch is ready, so the old pair is
// drawn until then. Render adds instances to the current pair. Swap and Render meet at m_drawLock,
// which guards the current batch pointers and the outline widths. This switch is shared by the
// graphics of the whole process and is atomic, so it can be flipped from another thread.
std::atomic<bool> g_outlines{false};

// Nulls the pointer as well, so dropping it twice is harmless and a null pointer is accepted.
template <class T>
void Drop(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

} // namespace

// Takes effect at the next Render of each graphic. Update requests outline batches whether this is
// on or off, so switching it needs no new lookup.
void SetGameObjectOutlinesEnabled(bool on) { g_outlines.store(on); }
bool GetGameObjectOutlinesEnabled() { return g_outlines.load(); }

CGameObjectGraphic::CGameObjectGraphic(int32_t kind) : m_kind(kind)
{
    for (D3DXVECTOR4& c : m_colours) c = D3DXVECTOR4(1, 1, 1, 1);
    char name[48];
    // Kind 7 gives "GameObjectGraphic_07"; the longest int32_t value still fits the buffer.
    std::snprintf(name, sizeof name, "GameObjectGraphic_%02d", static_cast<int>(kind));
    SetName(name);
    SetMarkFlag(true);
}

// Both pairs are released because the graphic may go away while a pending pair still waits to be
// swapped in.
CGameObjectGraphic::~CGameObjectGraphic()
{
    for (CTextureWrapper*& t : m_textures) Drop(t);
    ReleaseBatches(m_main, m_outline);
    ReleaseBatches(m_pendingMain, m_pendingOutline);
}

void CGameObjectGraphic::ReleaseBatches(CModelBatch*& main, CModelBatch*& outline)
{
    Drop(main);
    Drop(outline);
}

bool CGameObjectGraphic::QueryInterface(REFIID id, void** out)
{
    if (!out || id != IID_IGameObjectGraphic) return false;
    *out = static_cast<IGameObjectGraphic*>(this);
    AddRef();
    return true;
}

// ---- settings ---------------------------------------------------------------------------------

void CGameObjectGraphic::SetColor(int32_t index, float r, float g, float b, float a)
{
    if (index < 0 || index >= kSlots) return;
    m_colours[index] = D3DXVECTOR4(r, g, b, a);
    m_changed = true;
}

// Adds the new reference before dropping the old one, so passing the texture already held is fine;
// null clears the slot.
void CGameObjectGraphic::SetTexture(int32_t index, CTextureWrapper* texture)
{
    if (index < 0 || index >= kSlots) return;
    if (texture) texture->AddRef();
    Drop(m_textures[index]);
    m_textures[index] = texture;
    m_changed = true;
}

void CGameObjectGraphic::SetLightPosition0(float x, float y, float z)
{
    m_lightPosition0 = D3DXVECTOR3(x, y, z);
    m_changed = true;
}
void CGameObjectGraphic::SetLightPosition1(float x, float y, float z)
{
    m_lightPosition1 = D3DXVECTOR3(x, y, z);
    m_changed = true;
}
// The fourth component is fixed at 1. Values above 1 are kept, as the factory's second light (2,
// 2, 2) shows.
void CGameObjectGraphic::SetLightDiffuse0(float r, float g, float b)
{
    m_lightDiffuse0 = D3DXVECTOR4(r, g, b, 1);
    m_changed = true;
}
void CGameObjectGraphic::SetLightDiffuse1(float r, float g, float b)
{
    m_lightDiffuse1 = D3DXVECTOR4(r, g, b, 1);
    m_changed = true;
}
void CGameObjectGraphic::SetAmbientColor(float r, float g, float b, float a)
{
    m_ambient = D3DXVECTOR4(r, g, b, a);
    m_changed = true;
}
void CGameObjectGraphic::SetDiffuseColor(float r, float g, float b, float a)
{
    m_diffuse = D3DXVECTOR4(r, g, b, a);
    m_changed = true;
}
// Takes the lock so that Render reads both widths from the same call. No change is marked, because
// the widths only place the outline copies and do not affect which batch is used.
void CGameObjectGraphic::SetOutlineWidths(float nearWidth, float farWidth)
{
    std::lock_guard<std::mutex> lock(m_drawLock);
    m_outlineNear = nearWidth;
    m_outlineFar = farWidth;
}

// Returns the model of the batch being drawn, not of a pending one, with a reference the caller
// has to release; null before the first swap.
ISkinnedModel* CGameObjectGraphic::GetModel() { return m_main ? m_main->GetModel() : nullptr; }

// The value goes straight to the current main batch and is not stored here, so a batch swapped in
// later does not receive it from the graphic. Returns false while there is no main batch.
bool CGameObjectGraphic::SetModelValue(const char* name, float value)
{
    return m_main && m_main->SetEffectFloat(name, value);
}

// Waits for the bounds first, then for the main batch and, if there is one, the outline batch.
// Without a main batch or a model name there is nothing further to wait for.
bool CGameObjectGraphic::IsReady()
{
    if (m_boundsPending) return false;
    if (!m_main || m_modelName.empty()) return true;
    if (!m_main->IsReady()) return false;
    return !m_outline || m_outline->IsReady();
}

// ---- update and drawing -----------------------------------------------------------------------

HRESULT CGameObjectGraphic::Initialize(CScene* scene)
{
    // The scene has to be stored before Update, which passes it to the batch lookup.
    m_scene = scene;
    Update(0);
    CSceneNode::Initialize(scene);
    return S_OK;
}

// Works in three steps: turn changed settings into a pending pair, swap that pair in when
// possible, then fetch the bounds from the current model. A step that cannot finish is tried again
// on the next call, so the method has to be called repeatedly while things load.
HRESULT CGameObjectGraphic::Update(float)
{
    if (m_changed) {
        m_changed = false;
        // A pair still waiting was looked up with older settings, so it is dropped before the new
        // lookup.
        ReleaseBatches(m_pendingMain, m_pendingOutline);
        GameObjectBatchLook look;
        look.batchId = 2;
        look.renderOrder = 3;
        look.kind = m_kind;
        look.flags = 0;
        look.modelName = m_modelName.c_str();
        look.effectFile = kMainEffect;
        look.lightPosition0 = &m_lightPosition0;
        look.lightPosition1 = &m_lightPosition1;
        look.lightDiffuse0 = &m_lightDiffuse0;
        look.lightDiffuse1 = &m_lightDiffuse1;
        look.ambient = &m_ambient;
        look.diffuse = &m_diffuse;
        look.colour0 = &m_colours[0];
        look.colour1 = &m_colours[1];
        look.texture = m_textures[2];
        m_pendingMain = FindOrCreateModelBatch(m_scene, look);

        const D3DXVECTOR3 zero3(0, 0, 0);
        const D3DXVECTOR4 zero4(0, 0, 0, 0), black(0, 0, 0, 1);
        GameObjectBatchLook outline;
        outline.batchId = 3;
        outline.renderOrder = 4;
        outline.kind = m_kind;
        // Bit 0 is CGameObjectBatch::kOutline. The black colours and zero lights make the outline
        // independent of this object's own settings, so only kind and model name vary.
        outline.flags = 1;
        outline.modelName = m_modelName.c_str();
        outline.effectFile = kOutlineEffect;
        outline.lightPosition0 = outline.lightPosition1 = &zero3;
        outline.lightDiffuse0 = outline.lightDiffuse1 = &zero4;
        outline.ambient = outline.diffuse = outline.colour0 = outline.colour1 = &black;
        m_pendingOutline = FindOrCreateModelBatch(m_scene, outline);
    }
    // If the lookup gave no main batch, the current pair stays in use.
    if (m_pendingMain) {
        CModelBatch* oldMain = nullptr;
        CModelBatch* oldOutline = nullptr;
        // Only the main batch is waited for; the outline comes along in whatever state it is, and
        // IsReady reports it separately.
        if (m_pendingMain->IsReady()) {
            std::lock_guard<std::mutex> lock(m_drawLock);
            oldMain = m_main;
            oldOutline = m_outline;
            m_main = m_pendingMain;
            m_outline = m_pendingOutline;
            m_pendingMain = m_pendingOutline = nullptr;
        } else if (m_modelName.empty()) {
            {
                // With an empty model name there is nothing to wait for, so the current pair is
                // taken away and the object stops being drawn.
                std::lock_guard<std::mutex> lock(m_drawLock);
                oldMain = m_main;
                oldOutline = m_outline;
                m_main = m_outline = nullptr;
            }
            ReleaseBatches(m_pendingMain, m_pendingOutline);
        }
        // The old pair is released after the lock is gone, so a batch destroyed by its last
        // release does not hold up Render.
        ReleaseBatches(oldMain, oldOutline);
    }
    if (m_boundsPending && m_main) {
        // The model and its hierarchy each arrive with a reference that is released below. Until
        // the hierarchy is loaded, the bounds stay pending.
        if (ISkinnedModel* model = m_main->GetModel()) {
            CFrameHierarchyWrapper* hierarchy = model->GetFrameHierarchy();
            if (hierarchy && hierarchy->IsLoaded()) {
                CBoundBox box;
                model->GetBoundingBox(&box);
                HRESULT calc = S_OK;
                // Calculation is requested only when the model has no box yet. Any result other
                // than kBoxPending ends the wait, failure included, and then the box is stored
                // even if it is empty.
                if (box.IsEmpty() && SUCCEEDED(calc = model->CalcBoundingBox())) model->GetBoundingBox(&box);
                // The render thread works the box out: asked again once it has stored it.
                if (calc != kBoxPending) {
                    SetLocalBounds(&box);
                    m_boundsPending = false;
                }
            }
            if (hierarchy) hierarchy->Release();
            model->Release();
        }
    }
    return S_OK;
}

// Adds one instance to the main batch and, if outlines are on, nine to the outline batch; the
// batches do the drawing. Without a state manager it fails before the world matrix is pushed,
// which keeps pushes and pops paired.
HRESULT CGameObjectGraphic::Render(CScene* scene)
{
    CRenderStateManager* states = GetRenderStateManager();
    if (!states) return E_FAIL;
    CModelBatch* main = nullptr;
    CModelBatch* outline = nullptr;
    float outlineNear = 0, outlineFar = 0;
    {
        std::lock_guard<std::mutex> lock(m_drawLock);
        // The extra references keep both batches alive if Update swaps them out and releases them
        // while this method still uses them.
        if ((main = m_main)) main->AddRef();
        if ((outline = m_outline)) outline->AddRef();
        outlineNear = m_outlineNear;
        outlineFar = m_outlineFar;
    }
    float w = 0;
    // Drawn on the render thread: the render camera, not the one the game's thread moves.
    if (CCamera* camera = scene ? scene->GetRenderCamera() : nullptr)
        w = outlineNear + (outlineFar - outlineNear) * (1.0f - camera->GetZoomFraction());
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    states->PushWorld(&identity, 1);
    // Copied by value, because the matrix is still needed while the stack may change.
    const D3DXMATRIX world = *states->GetWorld();
    if (main) main->AddInstance(&world, 1.0f);
    if (GetGameObjectOutlinesEnabled() && outline && w > 0.0001f) {
        // Places copies at -w, 0 and +w along world x and y, the centre included. With w = 0.4 and
        // the object at x = 10, they stand at 9.6, 10 and 10.4.
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j) {
                D3DXMATRIX moved = world;
                moved._41 += static_cast<float>(i) * w;
                moved._42 += static_cast<float>(j) * w;
                outline->AddInstance(&moved, 1.0f);
            }
    }
    states->PopWorld(1);
    ReleaseBatches(main, outline);
    return CSceneNode::Render(scene);
}

// ---- factory ----------------------------------------------------------------------------------

CGameObjectGraphic* CreateGameObjectGraphic(CScene* scene, int32_t kind, const char* modelName, const D3DXVECTOR4* colour,
                                            const char* textureFile)
{
    if (!scene) {
        EchoDebugMessage("WARNING: CreateGameObjectGraphic - invalid parameters");
        return nullptr;
    }
    auto* graphic = new (std::nothrow) CGameObjectGraphic(kind);
    if (!graphic) {
        EchoDebugMessage("WARNING: CreateGameObjectGraphic - failed. out of memory");
        return nullptr;
    }
    graphic->AddRef();
    graphic->SetModelName(modelName);
    graphic->SetColor(0, 1, 1, 1, 1);
    if (colour) graphic->SetColor(1, colour->x, colour->y, colour->z, colour->w);
    graphic->SetColor(2, 1, 1, 1, 1);
    if (textureFile && *textureFile) {
        if (CResourceManager* resources = GetResourceManager()) {
            CTextureWrapper* texture = resources->GetTexture(textureFile, true, false, true, 0);
            graphic->SetTexture(2, texture);
            // The graphic holds its own reference by now, so the one from the resource manager is
            // given back.
            if (texture) texture->Release();
        }
    }
    graphic->SetAmbientColor(0.1f, 0.1f, 0.1f, 1);
    graphic->SetLightPosition0(-10, -100, -120);
    graphic->SetLightPosition1(20, 54, 65);
    graphic->SetLightDiffuse0(1, 1, 1);
    graphic->SetLightDiffuse1(2, 2, 2);
    if (FAILED(graphic->Initialize(scene))) {
        EchoDebugMessage("WARNING: CreateGameObjectGraphic - failed to initialize");
        graphic->Release();
        return nullptr;
    }
    // Registered last, so a graphic that failed to initialize is not registered.
    RegisterNode(graphic);
    return graphic;
}
