// The 3-D view that shows the creator's backdrop inside a screen (the editor, the candidate
// setup, the title menu): a click on the pedestal candidate opens the editor page of the part
// under the mouse (picking), a click knocks every spring-mounted head under the mouse (knocking,
// with the left or the right button), and the wheel moves between the backdrop's zoom stops.
#pragma once

#include <cstdint>

#include "engine/ui/CSceneViewWindow.h"

class MemManager;

class CCandidateEditorViewWindow : public CSceneViewWindow {
public:
    static constexpr const char* kTypeName = "CandidateEditorViewWindow";

    explicit CCandidateEditorViewWindow(MWin* parent);
    ~CCandidateEditorViewWindow() override;

    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;
    // Wheel messages reach the view only while it zooms with them.
    int32_t AcceptsWheel() override { return m_wheelZoom; }

    // Picking and knocking exclude each other: turning one on turns the other off; turning one
    // off leaves the other as it is.
    void SetPicking(int32_t on);
    void SetKnocking(int32_t on);
    void SetRightKnocking(int32_t on) { m_rightKnocking = on ? 1 : 0; }
    void SetWheelZoom(int32_t on) { m_wheelZoom = on ? 1 : 0; }
    int32_t IsPicking() const { return m_picking; }
    int32_t IsKnocking() const { return m_knocking; }
    int32_t IsRightKnocking() const { return m_rightKnocking; }
    int32_t IsWheelZoom() const { return m_wheelZoom; }

    // The layout type's maker: made, initialised and shown; null when it could not be made.
    static MWin* CreateFromLayout(MWin* parent, MemManager* memory, uint16_t id);

private:
    void OnPress(int32_t x, int32_t y, bool pick, bool knock);

    int32_t m_picking = 0;
    int32_t m_knocking = 0;
    int32_t m_rightKnocking = 0;
    int32_t m_wheelZoom = 0;
};

// Lets layouts hold the view (type "CandidateEditorViewWindow"); the shell calls it at start.
void RegisterCandidateEditorViewWindow();
