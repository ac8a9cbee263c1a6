// A state's outline graphic and its factory.
#include "game/map/CStateOutlineGraphic.h"

#include <algorithm>
#include <new>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "game/content/CStateOutline.h"
#include "game/map/CStateOutlineCreateTask.h"
#include "game/map/MapDrawing.h"

// Holds an outline's vertex buffer, vertex ranges and colours, and draws the pieces from them.
// CreateStateOutlineGraphic builds the node, and CreateOutline queues a task that later fills in
// the ranges and then the buffer; until that buffer is present and loaded, Render draws no lines.
// Colours may arrive before or after the ranges, so the piece records are guarded by m_pieceLock
// and a flag marks those the caller has coloured. The name hash covers the bare name, without the
// prefix given to the scene node.
CStateOutlineGraphic::CStateOutlineGraphic(const char* name)
{
    const std::string text = name ? name : "";
    m_nameHash = HashStringFnv1(text.c_str());
    SetName(("StateOutlineGraphic - " + text).c_str());
    for (PieceDraw& piece : m_pieces) piece.colour = {0.0f, 0.0f, 0.0f, 0.0f};
}

CStateOutlineGraphic::~CStateOutlineGraphic()
{
    if (m_buffer) m_buffer->Release();
}

bool CStateOutlineGraphic::QueryInterface(REFIID id, void** out)
{
    // The cast matters because the interface is a second base, whose address differs from the
    // scene node's. The added reference belongs to the caller.
    if (out && id == IID_IStateOutlineGraphic) {
        *out = static_cast<IStateOutlineGraphic*>(this);
        AddRef();
        return true;
    }
    return CSceneNode::QueryInterface(id, out);
}

HRESULT CStateOutlineGraphic::CreateOutline(CStateOutline* outline)
{
    CDrawManager* manager = GetDrawManager();
    if (!manager) return E_FAIL;
    // Capped at the size of m_pieces, so an outline of 12 pieces shows its first 10. A null
    // outline still queues a task, which ends without delivering a buffer.
    m_pieceCount = outline ? std::min(outline->GetPieceCount(), kMaxPieces) : 0;
    auto* task = new (std::nothrow) CStateOutlineCreateTask(outline, this);
    if (!task) return E_OUTOFMEMORY;
    manager->QueueTask(task);   // the queue holds the only reference
    return S_OK;
}

void CStateOutlineGraphic::SetPieceColor(uint32_t piece, const StateColor& color)
{
    if (piece >= kMaxPieces) return;
    std::lock_guard<std::mutex> hold(m_pieceLock);
    m_pieces[piece].colour = color;
    // Keeps a colour set while the task is still queued from being overwritten with white by
    // SetPieceRange.
    m_coloured[piece] = true;
}

void CStateOutlineGraphic::SetPieceRange(uint32_t piece, uint32_t start, uint32_t count)
{
    if (piece >= kMaxPieces) return;
    std::lock_guard<std::mutex> hold(m_pieceLock);
    m_pieces[piece].start = start;
    m_pieces[piece].count = count;
    if (!m_coloured[piece]) m_pieces[piece].colour = {1.0f, 1.0f, 1.0f, 1.0f};
}

void CStateOutlineGraphic::SetPieceColor(uint32_t piece, uint32_t argb) { SetPieceColor(piece, mapdraw::UnpackColor(argb)); }

// Returns a copy made under the lock, so start, count and colour belong together. An index of 10
// or more gives an empty range.
CStateOutlineGraphic::PieceDraw CStateOutlineGraphic::GetPieceDraw(uint32_t piece)
{
    if (piece >= kMaxPieces) return PieceDraw{};
    std::lock_guard<std::mutex> hold(m_pieceLock);
    return m_pieces[piece];
}

StateColor CStateOutlineGraphic::GetPieceColor(uint32_t piece)
{
    if (piece >= kMaxPieces) return StateColor{};
    std::lock_guard<std::mutex> hold(m_pieceLock);
    return m_pieces[piece].colour;
}

void CStateOutlineGraphic::SetVertexBuffer(CVertexBufferWrapper* buffer)
{
    if (m_buffer) m_buffer->Release();
    m_buffer = buffer;
}

HRESULT CStateOutlineGraphic::Render(CScene* scene)
{
    if (m_buffer && m_buffer->IsLoaded()) {
        // Mode 1, the strip, becomes 3 and mode 2, the segment list, becomes 2, matching Direct3D
        // 9's line strip and line list values.
        const int32_t topology = m_mode == 1 ? 3 : m_mode == 2 ? 2 : 1;
        if (SUCCEEDED(mapdraw::BindBuffer(m_buffer, m_kind, topology)))
            for (uint32_t i = 0; i < m_pieceCount; ++i) {
                PieceDraw piece;
                {
                    // Copying the record keeps the lock from being held through the draw calls.
                    std::lock_guard<std::mutex> hold(m_pieceLock);
                    piece = m_pieces[i];
                }
                mapdraw::SetColorize(piece.colour);
                mapdraw::Draw(piece.count, piece.start, "ERROR: (CStateOutlineGraphic) Rendering call failed.");
            }
    }
    return CSceneNode::Render(scene);
}

CStateOutlineGraphic* CreateStateOutlineGraphic(CScene* scene, const char* name, CStateOutline* outline)
{
    auto* graphic = new (std::nothrow) CStateOutlineGraphic(name);
    if (!graphic) {
        EchoDebugMessage("WARNING: CreateStateOutlineGraphic - Failed!!!");
        return nullptr;
    }
    // On success this reference passes to the caller; if CreateOutline fails, the Release below
    // gives it back.
    graphic->AddRef();
    graphic->Initialize(scene);
    if (FAILED(graphic->CreateOutline(outline))) {
        graphic->Release();
        EchoDebugMessage("WARNING: CreateStateOutlineGraphic - Failed!!!");
        return nullptr;
    }
    return graphic;
}
