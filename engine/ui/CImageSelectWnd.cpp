// The image strip: frames, paging and picking.
#include "engine/ui/CImageSelectWnd.h"

#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/ui/classEFFrame.h"

// Shows a run of images from a circular list in a fixed set of frames, starting at m_first. Wheel
// and arrow buttons go through Scroll, which moves that start, refreshes the frames and reports to
// the message target. Frames get consecutive ids when added, and a click is turned back into a
// frame index from its id. Adding or clearing images does not repaint by itself;
// UpdateVisibleImages does.
CImageSelectWnd::CImageSelectWnd(MWin* parent) : MWin(parent)
{
    m_name = "Image Select Wnd";
    m_callback = Callback;
    m_acceptsWheel = 1;
}

CImageSelectWnd::~CImageSelectWnd()
{
    // The list holds plain pointers to child windows, so it is emptied before they are deleted.
    m_frames.clear();
    // Its frames and arrows go with it.
    DeleteAllChildren();
}

uint16_t CImageSelectWnd::ButtonIdFromName(const char* name)
{
    if (!name) return 0;
    // "One" contributes 2 and a backward direction 1: "LeftOne" gives 3, "Right" gives 0. A null
    // name also gives 0.
    uint16_t id = std::strstr(name, "One") ? 2 : 0;
    if (std::strstr(name, "Left") || std::strstr(name, "Up")) id += 1;
    return id;
}

void CImageSelectWnd::AddFrame(classEFFrame* frame)
{
    if (!frame) return;
    // The id is the first frame id plus the frame's index, so the count may only grow afterwards.
    frame->SetId(static_cast<uint16_t>(kFirstFrameId + m_frameCount));
    frame->SetMessageTarget(this);
    m_frames.push_back(frame);
    ++m_frameCount;
}

void CImageSelectWnd::AddImage(const char* fileName)
{
    m_images.emplace_back(fileName ? fileName : "");
    m_imageCount = static_cast<int32_t>(m_images.size());
}

void CImageSelectWnd::ClearImages()
{
    m_images.clear();
    m_imageCount = 0;
    m_first = 0;
}

classEFFrame* CImageSelectWnd::GetFrame(int32_t index) const
{
    return index >= 0 && index < m_frameCount ? m_frames[static_cast<size_t>(index)] : nullptr;
}

void CImageSelectWnd::Scroll(int32_t delta)
{
    if (m_imageCount > 0) {
        // A step longer than the list still lands inside it; an overshoot forward starts again at 0.
        int32_t first = m_first + delta;
        // C++ keeps the sign in a remainder, hence the second step: with 10 images, going back 5
        // from 2 gives -3 and lands on 7.
        if (first < 0) first = ((first % m_imageCount) + m_imageCount) % m_imageCount;
        else if (first >= m_imageCount) first = 0;
        m_first = first;
    } else {
        m_first = 0;
    }
    UpdateVisibleImages();
    // Sent after the frames are refreshed, and also when the list is empty, with 0 as the start.
    CallTargetCallback(this, MWinMsg::Word(ImageSelectMsg::Scrolled, m_id), static_cast<WPARAM>(m_first), 0);
}

void CImageSelectWnd::UpdateVisibleImages()
{
    // Guards the remainder below against a zero count; the frames keep their present pictures.
    if (m_imageCount <= 0) return;
    for (int32_t i = 0; i < m_frameCount; ++i) {
        classEFFrame* frame = m_frames[static_cast<size_t>(i)];
        CTexturePainter* painter = frame->GetPainter();
        if (!painter) {
            EchoDebugMessage("ImageSelectWnd:UpdateVisibleImages: Texture Painter is NULL");
            continue;
        }
        // Images repeat when there are more frames than images: 3 images in 5 frames from start 2
        // show 2, 0, 1, 2, 0.
        const std::string& image = m_images[static_cast<size_t>((i + m_first) % m_imageCount)];
        frame->SetPictureName(image.c_str());
        painter->SetPackName("");
        // The old textures go before the new one is made for state 1, the state selected below.
        painter->ReleaseAll();
        painter->CreateStateTexture(image.c_str(), 1, 0);
        painter->SetState(1);
        frame->SetNodeState(1);
        frame->SetDirty();
    }
}

void CImageSelectWnd::SetSize(int16_t width, int16_t height)
{
    MWin::SetSize(width, height);
    // A square strip counts as horizontal.
    m_horizontal = width >= height ? 1 : 0;
}

int32_t CImageSelectWnd::Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    return window ? static_cast<CImageSelectWnd*>(window)->HandleEvent(codeWord, first, second) : 0;
}

int32_t CImageSelectWnd::HandleEvent(uint32_t codeWord, WPARAM first, LPARAM second)
{
    using namespace MWinMsg;
    if (m_disabled) return 1;
    const uint32_t code = CodeOf(codeWord);
    const uint32_t low = codeWord & 0xFFFF;
    if (code < MouseMove || code > ButtonClicked) return 0;
    switch (code) {
    case MouseMove:
        return 1;
    case LeftClick:
        // Events for the strip itself are ruled out, even if its own id lies within the frame
        // range. The target gets an index starting at 0.
        if (low >= kFirstFrameId && low < kFirstFrameId + static_cast<uint32_t>(m_frameCount) && low != m_id)
            CallTargetCallback(this, Word(ImageSelectMsg::FrameClicked, m_id), low - kFirstFrameId, second);
        return 1;
    case Wheel: {
        const int32_t delta = static_cast<int16_t>((first >> 16) & 0xFFFF);
        // One wheel event moves one page, however many notches it carries: 120 and 240 both go
        // forward by the number of frames.
        Scroll(delta >= 120 ? m_frameCount : -m_frameCount);
        return 1;
    }
    case ButtonClicked:
        switch (low) {
        case kPageForward: Scroll(m_frameCount); break;
        case kPageBack: Scroll(-m_frameCount); break;
        case kOneForward: Scroll(1); break;
        case kOneBack: Scroll(-1); break;
        default: break;
        }
        return 1;
    default:
        return 0;
    }
}
