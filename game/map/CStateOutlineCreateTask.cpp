// Writing a state's outline into a line batch.
#include "game/map/CStateOutlineCreateTask.h"

#include <algorithm>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CLineEngine.h"
#include "game/content/CStateOutline.h"
#include "game/map/CStateOutlineGraphic.h"

// Turns a state's outline into a vertex buffer in two stages. Construction copies the points,
// sizes the batch and picks a strip or separate segments. The run then fills the line batch once,
// reports each piece's vertex range to the graphic and hands over the finished buffer. It reads
// only the copied pieces, not the outline. Either pointer may be null: without an outline there
// are no pieces and the run ends early.
CStateOutlineCreateTask::CStateOutlineCreateTask(CStateOutline* outline, CStateOutlineGraphic* graphic)
    : m_graphic(graphic), m_outline(outline), m_lines(new BX::CLineEngine)
{
    // The render thread drops these references when the task ends while the main thread keeps
    // counting its own, so both counts must be locked from here on.
    if (m_graphic) {
        if (!m_graphic->IsThreadSafe()) m_graphic->SetThreadSafe(1);
        m_graphic->AddRef();
    }
    if (m_outline) {
        if (!m_outline->IsThreadSafe()) m_outline->SetThreadSafe(1);
        m_outline->AddRef();
    }
    m_multiPiece = m_outline && m_outline->GetPieceCount() > 1;
    if (m_outline) {
        const uint32_t pieces = std::min(m_outline->GetPieceCount(), CStateOutlineGraphic::kMaxPieces);
        for (uint32_t i = 0; i < pieces; ++i) {
            const uint32_t stored = std::min(m_outline->GetPiecePointCount(i), CStateOutline::kMaxPoints);
            std::vector<OutlinePoint>& points = m_pieces.emplace_back(stored);
            m_outline->GetPiecePoints(i, points.data(), stored);
        }
    }
    const uint32_t used = m_outline ? std::min(m_outline->GetUsedPointCount(), CStateOutline::kMaxPoints) : 0;
    // Separate segments repeat the inner points: a piece of 4 points makes 3 segments and so 6
    // vertices, which twice its point count covers. A strip needs one vertex per point.
    m_capacity = static_cast<int32_t>(used * (m_multiPiece ? 2 : 1));
    if (m_graphic) m_graphic->SetPrimitiveMode(m_multiPiece ? 2 : 1);
}

CStateOutlineCreateTask::~CStateOutlineCreateTask()
{
    delete m_lines;
    if (m_outline) m_outline->Release();
    if (m_graphic) m_graphic->Release();
}

void CStateOutlineCreateTask::Execute()
{
    if (m_firstRun) {
        // Cleared before any work, so a later run skips the filling and goes straight to End.
        m_firstRun = false;
        if (m_pieces.empty()) {
            ConsoleDebugMessage("CStateOutlineCreateTask - StateOutline contains no pieces!");
            Complete();
            return;
        }
        if (!m_lines->Init(std::max(m_capacity, 2), true)) {
            EchoDebugMessage("ERROR : CStateOutlineCreateTask - Could not create the line batch.");
            Complete();
            return;
        }
        m_lines->Begin(m_multiPiece ? 2 : 1, 0);
        m_lines->SetColour(0xFFFFFFFFu);
        for (uint32_t i = 0; i < m_pieces.size(); ++i) {
            const std::vector<OutlinePoint>& points = m_pieces[i];
            // With segments the last point only ends a line, hence one step less. An empty piece
            // then gives -1, the loop writes nothing and the range is recorded with count 0.
            const int32_t n = static_cast<int32_t>(points.size()) - (m_multiPiece ? 1 : 0);
            const int32_t start = m_lines->GetVertexCount();
            for (int32_t k = 0; k < n; ++k) {
                m_lines->AddVertex(GFXVector3{points[static_cast<size_t>(k)].x, points[static_cast<size_t>(k)].y, 0.0f});
                if (m_multiPiece)
                    m_lines->AddVertex(
                        GFXVector3{points[static_cast<size_t>(k + 1)].x, points[static_cast<size_t>(k + 1)].y, 0.0f});
            }
            if (m_graphic)
                m_graphic->SetPieceRange(i, static_cast<uint32_t>(start),
                                         static_cast<uint32_t>(m_lines->GetVertexCount() - start));
        }
    }
    // On false the task stays uncompleted, and the next run tries End again on the batch already
    // filled.
    if (!m_lines->End(false)) return;
    if (m_graphic) {
        // Comes after the SetPieceRange calls, so the ranges are in place before Render can find
        // this buffer.
        m_graphic->SetVertexBuffer(m_lines->GetVertexBuffer());
        m_graphic->SetVertexKind(1);
    }
    Complete();
}
