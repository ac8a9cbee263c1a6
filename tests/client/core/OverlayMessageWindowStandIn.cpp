// Stand-in for the overlay's message window: records each text (UTF-8) instead of showing it.
#include "OverlayMessageWindowStandIn.h"

#include "client/core/OverlayMessageWindow.h"
#include "engine/foundation/StringUtils.h"

namespace clienttest {

OverlayTexts& Overlay()
{
    static OverlayTexts texts;
    return texts;
}

} // namespace clienttest

void ShowOverlayMessageWindow(const std::u16string& text)
{
    std::lock_guard<std::mutex> hold(clienttest::Overlay().lock);
    clienttest::Overlay().shown.push_back(ToUtf8(text.c_str()));
}
