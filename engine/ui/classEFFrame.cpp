// Frames of layouts and their run-time pictures.
#include "engine/ui/classEFFrame.h"

#include "engine/foundation/DebugLog.h"
#include "engine/render/CGraphicWrapper.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/render/CTextureWrapper.h"

// Shows a run-time picture in a layout frame and forwards the messages its callback gets to the
// parent. Both SetPictureFrame overloads drop the painter's old textures, install the new picture
// as state 1 and apply the frame's opacity. m_pictureName remembers the current picture, so asking
// for the same name again does no work.
classEFFrame::classEFFrame(MWin* parent) : MWin(parent)
{
    SetCallback(ForwardToParent);
}

int32_t classEFFrame::ForwardToParent(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    return static_cast<int32_t>(MWin::NotifyParent(window, codeWord, first, second));
}

void classEFFrame::SetColor(uint8_t red, uint8_t green, uint8_t blue)
{
    if (m_colorEnabled && m_painter) {
        SetDirty();
        // The opacity comes from m_alpha: with 255, the colour 255, 128, 0 becomes 0xFFFF8000.
        // Children are coloured below even when this frame's own colour is disabled.
        m_color = (static_cast<uint32_t>(m_alpha) << 24) | (static_cast<uint32_t>(red) << 16) |
                  (static_cast<uint32_t>(green) << 8) | blue;
        m_painter->SetColour(m_color, false);
    }
    for (MWin* child : SnapshotChildren()) child->SetColor(red, green, blue);
}

void classEFFrame::SetColorARGB(uint32_t argb)
{
    // The top byte is dropped, so 0x80FF0000 sets plain red and leaves the opacity alone.
    SetColor(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb));
}

void classEFFrame::ClearPicture()
{
    SetDirty();
    if (m_painter) {
        m_painter->SetPackName("");
        m_painter->ReleaseAll();
    }
    // Forgetting the name lets the same picture be set again later.
    m_pictureName.clear();
}

void classEFFrame::SetPictureFrame(const char* fileName)
{
    if (!fileName) {
        ClearPicture();
        return;
    }
    if (m_pictureName == fileName) return;
    SetDirty();
    m_pictureName = fileName;
    if (m_painter) {
        m_painter->SetPackName("");
        m_painter->ReleaseAll();
        m_painter->CreateStateTexture(fileName, 1, 0);
        m_painter->SetState(1);
        m_painter->SetCurrentStateAlpha(m_alpha);
    } else {
        EchoDebugMessage("SetPictureFrame ver 1: TexturePainter is NULL. File: %s", fileName);
    }
    SetNodeState(1);
}

void classEFFrame::SetPictureFrame(CGraphicWrapper* graphic, int32_t forceReload)
{
    if (!graphic) {
        ClearPicture();
        return;
    }
    // Held for the whole call, because ReleaseAll may drop the painter's reference to this same
    // graphic.
    graphic->AddRef();
    // An emptied name differs from the graphic's path, so the same picture is installed again.
    if (forceReload) m_pictureName.clear();
    const std::string name = graphic->GetPath();
    if (name != m_pictureName) {
        SetDirty();
        m_pictureName = name;
        if (m_painter) {
            m_painter->SetPackName("");
            m_painter->ReleaseAll();
            if (auto* texture = dynamic_cast<CTextureWrapper*>(graphic)) m_painter->SetStateTextureWrapper(texture, 1, 0);
            m_painter->SetState(1);
            m_painter->SetCurrentStateAlpha(m_alpha);
        } else {
            EchoDebugMessage("SetPictureFrame ver 2: TexturePainter is NULL. File: %s", name.c_str());
        }
        SetNodeState(1);
    }
    graphic->Release();
}
