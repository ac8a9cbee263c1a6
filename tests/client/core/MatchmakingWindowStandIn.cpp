// Stand-in for the overlay's matchmaking window: records every text it is asked to show.
#include "MatchmakingWindowStandIn.h"

#include "client/core/MatchmakingWindow.h"

namespace clienttest {

MatchmakingTexts& MatchmakingWindowTexts()
{
    static MatchmakingTexts texts;
    return texts;
}

} // namespace clienttest

void CMatchmakingWindow::Show(const std::u16string& text)
{
    clienttest::MatchmakingTexts& texts = clienttest::MatchmakingWindowTexts();
    std::lock_guard<std::mutex> hold(texts.lock);
    texts.shown.push_back(text);
}
