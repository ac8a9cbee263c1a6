// A value between 0 and a range shown as a thumb on a track with the part before it filled:
// option sliders, the moving part of scroll bars, and (input off, no thumb) progress bars.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/ui/MWin.h"

class CTexturePainter;
class CVertexBufferWrapper;
class CIndexBufferWrapper;

// The value-changed event (0x8023) carries one of these sub-codes in its first parameter and the
// value in its second.
namespace SliderMsg {
constexpr uint32_t ValueChanged = 0x8023;
constexpr uint32_t StepBackVertical = 0x8024, StepForwardVertical = 0x8025;
constexpr uint32_t TrackBeforeVertical = 0x8026, TrackAfterVertical = 0x8027;
constexpr uint32_t StepBackHorizontal = 0x8028, StepForwardHorizontal = 0x8029;
constexpr uint32_t TrackBeforeHorizontal = 0x802A, TrackAfterHorizontal = 0x802B;
constexpr uint32_t Dragged = 0x8034, DragEnded = 0x8035;
constexpr uint32_t Clicked = 0x8036;   // to the target: (current value, value under the pointer)
}   // namespace SliderMsg

// Step flags of Step and Notify.
namespace SliderStep {
constexpr uint32_t Page = 1, Notch = 2, Forward = 4, Back = 8, Move = 16, SetTo = 32;
}   // namespace SliderStep

class Slider : public MWin {
public:
    static constexpr uint32_t kHorizontal = 0x40000;
    static constexpr uint32_t kVertical = 0x80000;
    static constexpr uint32_t kDragging = 0x100000;
    static constexpr uint32_t kThumbHidden = 0x200000;
    static constexpr uint32_t kAutoMove = 0x1000000;      // input moves the slider itself
    static constexpr uint32_t kInputIgnored = 0x2000000;  // progress bars

    Slider(MWin* parent, uint16_t id);
    ~Slider() override;

    void SetRange(int32_t range, int32_t notchCount);
    void SetValue(int32_t value);
    void Step(uint32_t flags);
    void SetThumbLength(int16_t length, int16_t grabLength);
    void ShowThumb(int32_t on);
    void SetThumbOffset(int32_t x, int32_t y);
    void SetThumbRect(const RECT& rect) { m_thumbRect = rect; }
    void AddListener(MWin* window);
    void RemoveListener(MWin* window);
    // Moves by the flags (SetTo: to value, unless already there, which ends it; Move: a step),
    // then tells the shown listeners and the message target.
    void Notify(uint16_t id, uint32_t subCode, uint32_t flags, int32_t value);
    void SetPageStep(int32_t step) { m_pageStep = step; }
    void SetLineStep(int32_t step) { m_lineStep = step; }
    // The thumb's pictures (a reference held; null drops them).
    void SetThumbPainter(CTexturePainter* painter);
    CTexturePainter* GetThumbPainter() const { return m_thumbPainter; }
    void SetThumbUsesPainter(int32_t on) { m_thumbUsesPainter = on; }
    // Whether tinting the slider tints its thumb too.
    void SetThumbTinted(int32_t on) { m_thumbTinted = on; }
    // The value the fill starts from (0 unless set): a bar whose origin lies inside the range
    // fills from the origin toward the value on either side, so a signed quantity shows its sign.
    void SetFillOrigin(int32_t value);
    int32_t GetFillOrigin() const { return m_fillOrigin; }

    int32_t GetValue() const { return m_value; }
    int32_t GetRange() const { return m_range; }
    int32_t GetNotchStep() const { return m_notchStep; }
    int32_t GetFillLength() const { return m_fillLength; }
    // The filled span along the track, in pixels from the track's start (empty at the origin).
    int32_t GetFillStart() const { return std::min(m_fillLength, m_fillOriginLength); }
    int32_t GetFillEnd() const { return std::max(m_fillLength, m_fillOriginLength); }
    int32_t GetThumbPosition() const { return m_thumbPosition; }
    uint16_t GetTrackLength() const { return m_trackLength; }
    bool IsHorizontal() const { return (m_flags & kHorizontal) != 0; }
    // The value under a point in the slider's own coordinates.
    int32_t ValueAt(POINT local, bool dragging) const;

    void SetSize(int16_t width, int16_t height) override;
    void UpdateDrawCoordinates() override;
    void UpdateBounds() override;
    void SetColor(uint8_t red, uint8_t green, uint8_t blue) override;
    void SetColorARGB(uint32_t argb) override;
    void CreateNode() override;

    static int32_t Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);
    int32_t HandleEvent(uint32_t codeWord, WPARAM first, LPARAM second);
    // Arrow keys (also handed over by a scroll bar): 1 for Left, Up, Right, Down and Enter.
    int32_t HandleKey(uint32_t key);

protected:
    void FillNode() override;

private:
    void ComputeTrack();
    void ComputePositions();
    RECT ThumbRectAt() const;   // the thumb in screen coordinates at the current value

    uint16_t m_trackLength = 0;
    int16_t m_thumbLength = 20;
    int16_t m_effectiveThumbLength = 20;
    int16_t m_grabLength = 20;
    int32_t m_range = 0;
    int32_t m_value = 0;
    int32_t m_notchStep = 1;
    int32_t m_notchCount = 0;
    int32_t m_fillLength = 0;
    int32_t m_fillOrigin = 0;
    int32_t m_fillOriginLength = 0;
    int32_t m_thumbPosition = 0;
    MWin* m_previousLock = nullptr;   // not owned
    int32_t m_pageStep = 1;
    int32_t m_lineStep = 1;
    std::vector<MWin*> m_listeners;   // not owned
    int32_t m_thumbOffsetX = 0, m_thumbOffsetY = 0;
    RECT m_thumbRect{0, 0, 20, 20};
    RECT m_thumbScreenRect{0, 0, 0, 0};
    CTexturePainter* m_thumbPainter = nullptr;      // one reference
    CVertexBufferWrapper* m_fillVertices = nullptr; // one reference each
    CIndexBufferWrapper* m_fillIndices = nullptr;
    int32_t m_fillBuilt = 0;
    int32_t m_thumbUsesPainter = 1;
    int32_t m_thumbTinted = 1;
};
