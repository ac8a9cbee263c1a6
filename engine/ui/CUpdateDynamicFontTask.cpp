// The dynamic-font fit: smaller heights until the wrapped text fits the box.
#include "engine/ui/CUpdateDynamicFontTask.h"

#include "engine/render/CDrawManager.h"
#include "engine/render/CFontManager.h"
#include "platform/win32/WinTypes.h"

namespace {
// Searches downwards through a fixed list of font heights until the wrapped text fits the
// request's box. Execute publishes the font name and text under the lock and then calls Complete;
// TakeResult looks at IsDone first and hands each answer out once.
constexpr uint32_t kCalcRect = 0x100;
}   // namespace

int CUpdateDynamicFontTask::StartIndex(int32_t height)
{
    // Heights are negative, so a larger value is a smaller font: -30 passes over -36 and starts at
    // index 9, which is -28.
    if (height < kHeights[0]) return 0;
    for (int i = 1; i <= 20; ++i)
        if (kHeights[i] >= height) return i;
    return 0;
}

void CUpdateDynamicFontTask::Execute()
{
    CDrawManager* manager = GetDrawManager();
    CFontManager* fonts = manager ? manager->GetFontManager() : nullptr;
    if (m_request.text.empty() || !fonts) {
        Complete();
        return;
    }
    std::string font, wrapped;
    for (int i = StartIndex(m_request.height); i <= 20; ++i) {
        std::string name;
        if (FAILED(manager->GetFont(&name, m_request.face.c_str(), kHeights[i], m_request.weight, m_request.italic,
                                    true, true)))
            continue;
        font = name;
        wrapped.clear();
        if (FAILED(fonts->WrapText(font.c_str(), m_request.text.c_str(), m_request.maxWidth, &wrapped)))
            wrapped = m_request.text;
        RECT box{0, 0, m_request.maxWidth, m_request.maxHeight};
        fonts->CalcTextRect(font.c_str(), wrapped.c_str(), &box, m_request.format | kCalcRect, false, nullptr);
        // At -8 or above the search ends even if the text still overflows, so text that never fits
        // gets the last font tried. A height whose font cannot be made is passed over.
        if ((box.right - box.left <= m_request.maxWidth && box.bottom - box.top <= m_request.maxHeight) ||
            kHeights[i] >= -8)
            break;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_answered = !font.empty();
        m_fontName = font;
        m_text = wrapped;
    }
    Complete();
}

bool CUpdateDynamicFontTask::TakeResult(std::string* fontName, std::string* text)
{
    if (!IsDone()) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_answered) return false;
    if (fontName) *fontName = m_fontName;
    if (text) *text = m_text;
    m_answered = false;
    return true;
}
