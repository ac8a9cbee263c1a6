// A picture frame that cycles through its pictures, fading each in and out on the frame
// updates; the next picture is a random other one (a cosmetic draw).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/classEFFrame.h"

class CSlideShowFrame : public classEFFrame {
public:
    explicit CSlideShowFrame(MWin* parent);
    ~CSlideShowFrame() override;

    void Reset();
    void AddImage(const char* fileName);
    void SetFadeRange(float low, float high);
    void SetFadeSpeed(float levelPerSecond) { m_fadeSpeed = levelPerSecond; }
    void SetTint(float red, float green, float blue);

    int32_t GetCurrentIndex() const { return m_current; }
    int32_t GetImageCount() const { return m_count; }
    float GetLevel() const { return m_level; }
    float GetDirection() const { return m_direction; }
    float GetFadeSpeed() const { return m_fadeSpeed; }

    void CreateNode() override;
    // One frame update of that many milliseconds.
    int32_t Advance(uint32_t milliseconds);

    static int32_t Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);

private:
    void ShowImage(int32_t index);

    std::vector<std::string> m_images;
    int32_t m_current = 0;
    int32_t m_count = 0;
    float m_red = 1.0f, m_green = 1.0f, m_blue = 1.0f;
    float m_level = 0.0f;
    float m_frameTime = 0.0f;
    float m_fadeSpeed = 50.0f / 255.0f;
    float m_direction = 1.0f;
    float m_low = 0.0f, m_high = 1.0f;
};
