// Fits a text window's font to its box on the render thread: the largest of a fixed ladder of
// character heights at which the word-wrapped text fits.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "engine/render/CDrawManagerTask.h"

// The task works on a copy of what it needs of the window and keeps its answer; the window takes
// the answer on the main thread (TakeResult) when it next builds its node. So the render thread
// never writes to a window, and a window deleted meanwhile is simply never asked.
class CUpdateDynamicFontTask : public CDrawManagerTask {
public:
    struct Request {
        std::string face;
        std::string text;
        int32_t height = 0;   // the current character height (negative)
        int32_t weight = 0;
        int32_t italic = 0;
        int32_t maxWidth = 0;
        int32_t maxHeight = 0;
        uint32_t format = 0;
    };
    static constexpr int32_t kHeights[21] = {-128, -112, -100, -96, -84, -72, -64, -48, -36, -28, -26,
                                             -24,  -22,  -20,  -18, -16, -14, -12, -10, -8,  0};

    explicit CUpdateDynamicFontTask(Request request) : m_request(std::move(request)) {}
    const char* GetName() override { return "UpdateDynamicFontTask"; }
    void Execute() override;
    // The font name and wrapped text once the task is done with an answer; false before, or
    // when there was nothing to fit.
    bool TakeResult(std::string* fontName, std::string* text);
    // The first height tried for a current height.
    static int StartIndex(int32_t height);

private:
    Request m_request;
    std::mutex m_lock;   // the answer: written on the render thread, taken on the main thread
    bool m_answered = false;
    std::string m_fontName;
    std::string m_text;
};
