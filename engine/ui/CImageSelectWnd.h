// A browsing strip: a fixed row of picture frames shows a window onto a longer, circular list
// of pictures; arrow buttons, the wheel and clicks page through it or pick a picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/MWin.h"

class classEFFrame;

namespace ImageSelectMsg {
constexpr uint32_t FrameClicked = 0x8051, Scrolled = 0x8052;
}   // namespace ImageSelectMsg

class CImageSelectWnd : public MWin {
public:
    static constexpr uint16_t kFirstFrameId = 4;
    // Button ids: page forward, page back, one forward, one back.
    static constexpr uint16_t kPageForward = 0, kPageBack = 1, kOneForward = 2, kOneBack = 3;

    explicit CImageSelectWnd(MWin* parent);
    ~CImageSelectWnd() override;

    void AddFrame(classEFFrame* frame);
    void AddImage(const char* fileName);
    void ClearImages();
    void Scroll(int32_t delta);
    void UpdateVisibleImages();

    int32_t GetFirstImage() const { return m_first; }
    int32_t GetImageCount() const { return m_imageCount; }
    int32_t GetFrameCount() const { return m_frameCount; }
    classEFFrame* GetFrame(int32_t index) const;
    int32_t IsHorizontal() const { return m_horizontal; }

    // The id a layout's button gets from its name.
    static uint16_t ButtonIdFromName(const char* name);

    void SetSize(int16_t width, int16_t height) override;

    static int32_t Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);
    int32_t HandleEvent(uint32_t codeWord, WPARAM first, LPARAM second);

private:
    int32_t m_first = 0;
    int32_t m_imageCount = 0;
    int32_t m_frameCount = 0;
    std::string m_text;
    std::vector<std::string> m_images;
    std::vector<classEFFrame*> m_frames;   // child windows
    int32_t m_horizontal = 1;
};
