// Slide shows: picking, fading and showing their pictures.
#include "engine/ui/CSlideShowFrame.h"

#include <cmath>

#include "engine/foundation/MersenneTwister.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/ui/CSlideShowFrameNode.h"

CSlideShowFrame::CSlideShowFrame(MWin* parent) : classEFFrame(parent)
{
    m_name = "SlideShow";
    SetCallback(Callback);
    Reset();
}

CSlideShowFrame::~CSlideShowFrame() { Reset(); }

// Returns everything but the fade range to its starting value; m_low and m_high stay as
// SetFadeRange left them.
void CSlideShowFrame::Reset()
{
    m_images.clear();
    m_direction = 1.0f;
    m_frameTime = 0.0f;
    m_current = 0;
    m_count = 0;
    // About 0.196 a second, so a fade from 0 to 1 takes 5.1 seconds.
    m_fadeSpeed = 50.0f / 255.0f;
    m_level = 0.0f;
    m_red = m_green = m_blue = 1.0f;
    m_dirty = 1;
}

void CSlideShowFrame::AddImage(const char* fileName)
{
    m_images.emplace_back(fileName ? fileName : "");
    m_count = static_cast<int32_t>(m_images.size());
}

void CSlideShowFrame::SetFadeRange(float low, float high)
{
    m_low = low;
    m_high = high;
    m_dirty = 1;
}

void CSlideShowFrame::SetTint(float red, float green, float blue)
{
    m_red = red;
    m_green = green;
    m_blue = blue;
}

void CSlideShowFrame::CreateNode()
{
    if (!m_initialised) Initialize();
    if (m_node) m_node->Release();
    m_node = new CSlideShowFrameNode;
    // The frame's own reference, given back when the node is made anew.
    m_node->AddRef();
    m_node->SetName(m_name.c_str());
    m_dirty = 1;
}

int32_t CSlideShowFrame::Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    if (MWinMsg::CodeOf(codeWord) != MWinMsg::FrameUpdate) return ForwardToParent(window, codeWord, first, second);
    return static_cast<CSlideShowFrame*>(window)->Advance(static_cast<uint32_t>(first));
}

namespace {
uint8_t Channel(float value)
{
    // Limited before the cast, as converting a float outside the byte's range is undefined. The
    // fraction is cut off: 0.5 gives 127.
    const float scaled = value * 255.0f;
    return static_cast<uint8_t>(scaled <= 0.0f ? 0 : scaled >= 255.0f ? 255 : scaled);
}
}   // namespace

void CSlideShowFrame::ShowImage(int32_t index)
{
    m_current = index;
    m_pictureName = m_images[static_cast<size_t>(index)];
    if (m_painter) {
        m_painter->SetPackName("");
        // The old picture goes first, so state 1 starts afresh. The tint has to follow the
        // creation, because SetColourRGBA reaches only the states that exist.
        m_painter->ReleaseAll();
        m_painter->CreateStateTexture(m_pictureName.c_str(), 1, 0);
        m_painter->SetState(1);
        m_painter->SetColourRGBA(Channel(m_red), Channel(m_green), Channel(m_blue), Channel(m_level));
    }
    SetNodeState(1);
}

int32_t CSlideShowFrame::Advance(uint32_t milliseconds)
{
    if (std::fabs(m_level) <= m_low) {
        // A lone picture stays as it is; this also guarantees that the draw below can find a
        // different index and end.
        if (m_count < 2) return 1;
        int32_t next = m_current;
        MersenneTwister& random = CosmeticMersenneTwister();
        while (next == m_current) next = static_cast<int32_t>(random.RandomBelow(static_cast<unsigned long>(m_count)));
        ShowImage(next);
        m_level = m_low;
        m_direction = 1.0f;
    } else if (m_level > m_high) {
        m_level = m_high;
        m_direction = -1.0f;
    }
    m_frameTime = static_cast<float>(milliseconds) / 1000.0f;
    if (m_painter) m_painter->SetColourRGBA(Channel(m_red), Channel(m_green), Channel(m_blue), Channel(m_level));
    // The step is scaled by the frame's time, so the fade's pace does not depend on the frame
    // rate. The level just painted is the one before this step.
    m_level += m_fadeSpeed * m_frameTime * m_direction;
    // With a low limit of 0, the test at the top needs a level of exactly 0; a level left below it
    // would never count as faded out.
    if (m_level < 0.0f) m_level = 0.0f;
    m_dirty = 1;
    return 1;
}
