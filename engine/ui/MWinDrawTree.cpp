// The base window's part in drawing: its node, the draw tree built from the window tree each
// frame, and the text sprite of a draw tree's root.
#include <string>

#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CSpriteWrapper.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/render/CDrawManager.h"
#include "engine/ui/CMWinNode.h"
#include "engine/ui/CUpdateDynamicFontTask.h"
#include "engine/ui/MWin.h"

void MWin::CreateNode()
{
    if (!m_initialised) Initialize();
    if (m_node) m_node->Release();
    m_node = new CMWinNode;
    m_node->AddRef();
    m_node->SetName(m_name.c_str());
    m_dirty = 1;
}

void MWin::BuildDrawTree(CDrawManagerNode* parentNode)
{
    if (m_closed || !parentNode || IsHiddenInTree()) return;
    if (m_fontTask) TakeDynamicFont();
    if (!m_node || m_dirty) CreateNode();
    CDrawManagerNode* drawNode = CreateDrawManagerNode(m_node);
    if (!drawNode) return;
    drawNode->AddRef();
    parentNode->AddChild(drawNode);
    if (m_dirty) FillNode();
    for (MWin* child : SnapshotChildren()) child->BuildDrawTree(drawNode);
    drawNode->Release();
}

void MWin::FillNode()
{
    if (!m_painter) m_dirty = 0;
    else if (SUCCEEDED(m_painter->UpdateNode(m_node))) m_dirty = 0;
    m_node->SetText(m_text.c_str());
    m_node->SetDrawRoot(FindDrawRoot());
    const RECT rect = GetScreenRect();
    m_node->SetDrawState(m_fontName.c_str(), &rect, m_textFormat, m_textColor, m_shadowOffset, m_shadowColor,
                         HasTextOutline(), 0, 0, 0, 0);
}

void MWin::CreateDrawRoot()
{
    ReleaseDrawRoot();
    // The wrapper is handed out at once and its sprite made by a render task: the main thread
    // never waits for, nor races with, the render thread over the pointer.
    if (CResourceManager* resources = GetResourceManager())
        m_drawRoot = resources->GetSprite((m_name + "_DrawRoot").c_str(), true);
}

void MWin::ReleaseDrawRoot()
{
    if (m_drawRoot) m_drawRoot->Release();
    m_drawRoot = nullptr;
}

CSpriteWrapper* MWin::FindDrawRoot()
{
    for (MWin* window = this; window; window = window->m_parent)
        if (window->m_drawRoot) return window->m_drawRoot;
    return nullptr;
}

void MWin::SetDynamicFont(int32_t on, const char* face, int32_t height, int32_t weight, int32_t italic)
{
    m_fontSet = on;
    m_fontFace = face ? face : "";
    m_fontHeight = height;
    m_fontWeight = weight;
    m_fontItalic = italic;
}

void MWin::QueueDynamicFontFit()
{
    CDrawManager* manager = GetDrawManager();
    if (!m_fontSet || !manager) return;
    if (m_fontTask) m_fontTask->Release();   // an older fit's answer is no longer wanted
    CUpdateDynamicFontTask::Request request;
    request.face = m_fontFace;
    request.text = m_text;
    request.height = m_fontHeight;
    request.weight = m_fontWeight;
    request.italic = m_fontItalic;
    request.maxWidth = m_width;
    request.maxHeight = m_height;
    request.format = m_textFormat;
    m_fontTask = new CUpdateDynamicFontTask(std::move(request));
    m_fontTask->AddRef();
    manager->QueueTask(m_fontTask);
}

void MWin::TakeDynamicFont()
{
    std::string font, text;
    if (m_fontTask->TakeResult(&font, &text)) {
        m_fontName = font;
        m_auxText = text;
        m_dirty = 1;
    }
    if (m_fontTask->IsDone()) {
        m_fontTask->Release();
        m_fontTask = nullptr;
    }
}
