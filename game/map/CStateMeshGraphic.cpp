// A state's slab graphic and its factory.
#include "game/map/CStateMeshGraphic.h"

#include <new>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "game/content/CStateOutline.h"
#include "game/map/CStateMeshCreateFromOutlineTask.h"
#include "game/map/MapDrawing.h"
#include "platform/d3d9/D3D9Types.h"

namespace {
constexpr const char* kDrawFailed = "ERROR: (CStateMeshGraphic) Rendering call failed.";
}

// The hash covers the bare name, while the node's name carries the prefix: "Ohio" is hashed as
// "Ohio" but named "StateMeshGraphic - Ohio". A null name counts as empty.
CStateMeshGraphic::CStateMeshGraphic(const char* name)
{
    const std::string text = name ? name : "";
    m_nameHash = HashStringFnv1(text.c_str());
    SetName(("StateMeshGraphic - " + text).c_str());
}

// A shared graphic is given no buffers by its task, so normally there is nothing to release here.
CStateMeshGraphic::~CStateMeshGraphic()
{
    if (m_unlitBuffer) m_unlitBuffer->Release();
    if (m_litBuffer) m_litBuffer->Release();
}

// The cast matters: the interface is the second base, so its pointer differs from that of the
// scene node. The caller receives a reference of its own.
bool CStateMeshGraphic::QueryInterface(REFIID id, void** out)
{
    if (out && id == IID_IStateMeshGraphic) {
        *out = static_cast<IStateMeshGraphic*>(this);
        AddRef();
        return true;
    }
    return CSceneNode::QueryInterface(id, out);
}

// S_OK means queued, not built; IsReady tells when the slab can be drawn. The task writes straight
// into m_main and m_extension from the render thread, and its reference keeps this object alive
// until then.
HRESULT CStateMeshGraphic::CreateMesh(CStateOutline* outline, BX::CStripEngine* lit, BX::CStripEngine* unlit,
                                      int32_t shared)
{
    CDrawManager* manager = GetDrawManager();
    if (!manager) return E_FAIL;
    auto* task = new (std::nothrow) CStateMeshCreateFromOutlineTask(outline, this, lit, unlit, &m_main, &m_extension,
                                                                     shared);
    if (!task) return E_OUTOFMEMORY;
    manager->QueueTask(task);   // the queue holds the only reference
    return S_OK;
}

void CStateMeshGraphic::SetBorderColor(const StateColor& color)
{
    // A colour is four floats, so without the lock a drawing thread could read half of an old one
    // and half of a new one.
    std::lock_guard<std::mutex> lock(m_colorLock);
    m_borderColor = color;
}
// Must not take the lock itself: the overload it calls does, and a std::mutex cannot be locked
// twice by the same thread.
void CStateMeshGraphic::SetBorderColor(uint32_t argb) { SetBorderColor(mapdraw::UnpackColor(argb)); }
StateColor CStateMeshGraphic::GetBorderColor()
{
    std::lock_guard<std::mutex> lock(m_colorLock);
    return m_borderColor;
}
void CStateMeshGraphic::SetFillColor(const StateColor& color)
{
    std::lock_guard<std::mutex> lock(m_colorLock);
    m_fillColor = color;
}
void CStateMeshGraphic::SetFillColor(uint32_t argb) { SetFillColor(mapdraw::UnpackColor(argb)); }
StateColor CStateMeshGraphic::GetFillColor()
{
    std::lock_guard<std::mutex> lock(m_colorLock);
    return m_fillColor;
}

void CStateMeshGraphic::SetBoundBox(const CBoundBox* box)
{
    // Null keeps the previous box.
    if (box) m_mainBox = *box;
}
void CStateMeshGraphic::GetBoundBox(CBoundBox* out)
{
    if (out) *out = m_mainBox;
}
void CStateMeshGraphic::SetExtensionBoundBox(const CBoundBox* box)
{
    if (box) m_extensionBox = *box;
}
void CStateMeshGraphic::GetExtensionBoundBox(CBoundBox* out)
{
    if (out) *out = m_extensionBox;
}

// Takes over the caller's reference: the pointer is stored without AddRef, and is released on
// replacement or in the destructor.
void CStateMeshGraphic::SetUnlitVertexBuffer(CVertexBufferWrapper* buffer)
{
    if (m_unlitBuffer) m_unlitBuffer->Release();
    m_unlitBuffer = buffer;
}

void CStateMeshGraphic::SetLitVertexBuffer(CVertexBufferWrapper* buffer)
{
    if (m_litBuffer) m_litBuffer->Release();
    m_litBuffer = buffer;
}

// Each call needs a matching EndDraw to pop the transform. The result reports only the transform
// push; a buffer that is not there yet shows up in the part draws. Shared graphics bind nothing,
// so the caller must have bound the batch.
HRESULT CStateMeshGraphic::BeginDraw(CScene* scene)
{
    const HRESULT hr = PushTransformToStack(scene);
    if (!m_shared && m_unlitBuffer && m_unlitBuffer->IsLoaded()) mapdraw::BindBuffer(m_unlitBuffer, 1);
    return hr;
}

HRESULT CStateMeshGraphic::EndDraw(CScene* scene) { return PopTransformFromStack(scene); }

// Looks only at the unlit buffer. The lit one is covered by the bind result in DrawWalls.
bool CStateMeshGraphic::OwnBuffersMissing() const
{
    return !m_shared && (!m_unlitBuffer || !m_unlitBuffer->IsLoaded());
}

// Extension pieces need both flags: the state has some, and they are switched on. They lie in a
// range of their own, hence the second draw call.
HRESULT CStateMeshGraphic::DrawRanges(uint32_t mainStart, uint32_t mainCount, uint32_t extensionStart,
                                      uint32_t extensionCount)
{
    HRESULT hr = mapdraw::Draw(mainCount, mainStart, kDrawFailed);
    if (m_hasExtension && m_showExtension) hr = mapdraw::Draw(extensionCount, extensionStart, kDrawFailed);
    return hr;
}

// With setColour zero the colour already in effect is kept. Both tops have the same shape and
// differ only in texture coordinates, so the fit switch merely selects another range.
HRESULT CStateMeshGraphic::DrawTop(CScene*, int32_t setColour)
{
    if (OwnBuffersMissing()) return E_FAIL;
    // A graphic of its own buffers binds the one each part lies in (the lit walls may have
    // been drawn in between).
    if (!m_shared) mapdraw::BindBuffer(m_unlitBuffer, 1);
    if (setColour) mapdraw::SetColorize(GetFillColor());
    if (m_fitTexture)
        return DrawRanges(m_main.fitTopStart, m_main.fitTopCount, m_extension.fitTopStart, m_extension.fitTopCount);
    return DrawRanges(m_main.terrainTopStart, m_main.terrainTopCount, m_extension.terrainTopStart,
                      m_extension.terrainTopCount);
}

HRESULT CStateMeshGraphic::DrawBorder(CScene*, int32_t setColour)
{
    if (OwnBuffersMissing()) return E_FAIL;
    // The band lies in the plane of the top it was drawn over: it must not lose the depth test.
    if (!m_shared) {
        mapdraw::BindBuffer(m_unlitBuffer, 1);
        RenderStatePush(D3DRS_ZENABLE, 0);
    }
    if (setColour) mapdraw::SetColorize(GetBorderColor());
    // The result is kept rather than returned at once, because the depth state pushed above must
    // be popped first.
    const HRESULT hr =
        DrawRanges(m_main.borderStart, m_main.borderCount, m_extension.borderStart, m_extension.borderCount);
    if (!m_shared) RenderStatePop(D3DRS_ZENABLE);
    return hr;
}

// Walls are drawn in plain white, independent of fill and border colour. The lit version lies in
// the second buffer, which is why the bind can fail here after the check above has passed.
HRESULT CStateMeshGraphic::DrawWalls(CScene*, int32_t setColour, int32_t lit)
{
    if (OwnBuffersMissing()) return E_FAIL;
    if (setColour) mapdraw::SetColorize(1.0f, 1.0f, 1.0f, 1.0f);
    if (lit) {
        if (!m_shared && FAILED(mapdraw::BindBuffer(m_litBuffer, 0))) return E_FAIL;
        return DrawRanges(m_main.litWallStart, m_main.litWallCount, m_extension.litWallStart,
                          m_extension.litWallCount);
    }
    if (!m_shared) mapdraw::BindBuffer(m_unlitBuffer, 1);
    return DrawRanges(m_main.unlitWallStart, m_main.unlitWallCount, m_extension.unlitWallStart,
                      m_extension.unlitWallCount);
}

CStateMeshGraphic* CreateStateMeshGraphic(CScene* scene, const char* name, BX::CStripEngine* lit,
                                          BX::CStripEngine* unlit, CStateOutline* outline, int32_t shared)
{
    auto* graphic = new (std::nothrow) CStateMeshGraphic(name);
    if (!graphic) {
        EchoDebugMessage("WARNING: CreateStateMeshGraphic - Failed!!!");
        return nullptr;
    }
    // The caller's reference is taken before the task is queued; otherwise the task's own Release
    // on the render thread could be the last one and destroy the graphic before it is returned.
    graphic->AddRef();
    graphic->Initialize(scene);
    if (FAILED(graphic->CreateMesh(outline, lit, unlit, shared))) {
        // Gives up the only reference, since no task was queued to hold another.
        graphic->Release();
        EchoDebugMessage("WARNING: CreateStateMeshGraphic - Failed!!!");
        return nullptr;
    }
    return graphic;
}
