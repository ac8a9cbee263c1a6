// The one tool-tip window of the program: a bordered box around a wrapped text, shown next to
// the control under the mouse, with the tool-tip text tables of the screens.
//
// A tool tip shows as soon as a control answers the router's query; the show delay is kept (set
// from the settings, its timer restarted at every hide) for a caller that wants to wait, but the
// window itself never holds a tip back.
#pragma once

#include "engine/ui/ToolTips.h"

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/TextureTileVertex.h"
#include "engine/ui/FormattedTextWin.h"
#include "engine/ui/ToolTipSwitch.h"

class CVertexBufferWrapper;
class StringTableManager;
class TickCounter;

class classToolTipWin : public FormattedTextWin {
public:
    static constexpr uint16_t kWindowId = 9999;

    classToolTipWin(MWin* parent, uint16_t id);
    ~classToolTipWin() override;

    // Sizes the window to the text laid out about three lines high, not wider than maxWidth
    // (when above 0); the window's position is the box's top-left corner.
    void LayoutToolTipText(const char* text, int32_t maxWidth);
    void SetBorderWidth(int16_t pixels);
    int16_t GetBorderWidth() const { return m_borderWidth; }
    void SetBackgroundColor(uint32_t argb) { m_backgroundColor = argb; RebuildQuads(); }
    void SetBorderColor(uint32_t argb) { m_borderColor = argb; RebuildQuads(); }
    // The quads' four corners as last built (bottom-left, top-left, bottom-right, top-right).
    const TextureTileVertex* GetBackgroundCorners() const { return m_backgroundCorners; }
    const TextureTileVertex* GetBorderCorners() const { return m_borderCorners; }
    int32_t GetLayoutCount() const { return m_layoutCount; }

    void UpdateDrawCoordinates() override;
    void CreateNode() override;
    int32_t Hide(int32_t notifyParent) override;
    void Show() override;

protected:
    void FillNode() override;

private:
    void RebuildQuads();

    CVertexBufferWrapper* m_backgroundQuad = nullptr;   // one reference each
    CVertexBufferWrapper* m_borderQuad = nullptr;
    TextureTileVertex m_backgroundCorners[4]{};
    TextureTileVertex m_borderCorners[4]{};
    int16_t m_borderWidth = 3;
    uint32_t m_backgroundColor = 0xFFFFFFFFu;
    uint32_t m_borderColor = 0xFF000000u;
    int32_t m_layoutWord = 80;
    void* m_shownFor = nullptr;
    int32_t m_layoutCount = 0;
};

// The tool-tip window (null until created). Its text tables are the ones general windows
// reach through GetToolTipTables().
classToolTipWin* GetToolTipWindow();
// Loads the tables from the file pattern, creates the window under the root window and makes
// both the general windows' tool-tip tables and presenter.
classToolTipWin* CreateToolTipWindow(const char* tableFile, const char* fontName);
// Deletes the window and the tables (shut-down, tests).
void DestroyToolTipWindow();
// 0 without a tool-tip window. A text is laid out (unless it is the text already shown) at
// (x, y) and shown in front; null hides the tip and restarts the delay.
int32_t ShowToolTip(const char* text, int32_t x, int32_t y, int32_t maxWidth);
// Above the control when there is room, else below, else pulled inside the screen; right of
// it when there is room, else pulled inside, else left of it.
void PlaceToolTipNear(const RECT& control, int32_t screenWidth, int32_t screenHeight);
void SetToolTipDelay(float seconds);
float GetToolTipDelay();
