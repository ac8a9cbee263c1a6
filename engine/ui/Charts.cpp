// The chart windows and the pictograph's hand-over of its geometry.
#include "engine/ui/Charts.h"

#include "engine/render/CIndexBufferWrapper.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/ui/CMWinNode.h"

// Holds the chart windows' constructors and destructors and the pictograph's geometry. SetGeometry
// swaps the referenced buffers and marks the window dirty; FillNode later copies buffers, texture,
// text and draw state into the node and clears the mark. The pie windows only name themselves
// here.
CPictoGraph::CPictoGraph(MWin* parent) : MWin(parent)
{
    m_name = "Pictograph";
    if (parent) SetSize(parent->GetWidth(), parent->GetHeight());
    SetTextExtra(5, 5);
}

CPictoGraph::~CPictoGraph() { SetGeometry(nullptr, nullptr, 0); }

void CPictoGraph::SetGeometry(CVertexBufferWrapper* vertices, CIndexBufferWrapper* indices, int32_t primitiveCount)
{
    // Both new buffers are referenced before the old ones are released, so handing in the same
    // pair again is harmless.
    if (vertices) vertices->AddRef();
    if (indices) indices->AddRef();
    if (m_vertices) m_vertices->Release();
    if (m_indices) m_indices->Release();
    m_vertices = vertices;
    m_indices = indices;
    m_primitiveCount = primitiveCount;
    m_dirty = 1;
}

void CPictoGraph::FillNode()
{
    m_node->SetQuad(m_vertices, m_indices);
    // A zero value or a zero per-row count gives the node no primitives, though the buffers stay
    // set.
    m_node->SetPrimitiveCount(m_perRow && m_value ? m_primitiveCount : 0);
    CTextureWrapper* texture = m_painter ? m_painter->GetStateTexture(1) : nullptr;
    m_node->SetQuadTexture(texture);
    // GetStateTexture's reference is given back here, after the node has received the texture.
    if (texture) texture->Release();
    m_node->SetText(m_text.c_str());
    m_node->SetDrawRoot(FindDrawRoot());
    const RECT rect = GetScreenRect();
    m_node->SetDrawState(m_fontName.c_str(), &rect, m_textFormat, m_textColor, m_shadowOffset, m_shadowColor,
                         HasTextOutline(), 0, 0, 0, 0);
    m_dirty = 0;
}

CPieBar::CPieBar(MWin* parent) : MWin(parent) { m_name = "PieBar"; }
CPieBar::~CPieBar() = default;

CPieGraph::CPieGraph(MWin* parent) : MWin(parent) { m_name = "PieGraph"; }
CPieGraph::~CPieGraph() = default;
