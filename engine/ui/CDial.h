// A round control whose pointer shows an angle (0 straight up, growing clockwise, in degrees),
// set by pressing and dragging around its centre, by the wheel and by a mirroring right click.
#pragma once

#include <cstdint>

#include "engine/render/TextureTileVertex.h"
#include "engine/ui/MWin.h"

class CVertexBufferWrapper;

namespace DialMsg {
constexpr uint32_t AngleChanged = 0x8056, MiddleAction = 0x8057;
}   // namespace DialMsg

class CDial : public MWin {
public:
    explicit CDial(MWin* parent);
    ~CDial() override;

    void Initialize() override;
    void SetAngleDegrees(float degrees);
    void SetAngleRadians(float radians);
    float GetAngleRadians() const;
    float GetAngleDegrees() const { return m_angle; }
    void SetSnapStep(float degrees);
    float GetSnapStep() const { return m_snapStep; }
    void SetPointerColor(uint32_t argb);
    void SetRightClickMirror(int32_t on) { m_mirror = on; }
    void SetInactive(int32_t on);
    int32_t GetLastNotification() const { return m_lastNotification; }
    // The angle under a point in the dial's own coordinates, in radians; false at the centre.
    bool AngleAt(POINT local, float* radians) const;
    // The angle in degrees with the snap step applied.
    float Snap(float degrees) const;
    // The pointer's four corners at the current angle, in screen coordinates.
    void GetPointer(TextureTileVertex out[4]) const;

    void CreateNode() override;
    static int32_t Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);
    int32_t HandleEvent(uint32_t codeWord, WPARAM first, LPARAM second);

protected:
    void FillNode() override;

private:
    void UpdatePointer();
    void NotifyParentOf(uint32_t code);
    bool SetAngleAt(LPARAM point);

    float m_angle = 0.0f;
    float m_radius = 0.0f;
    float m_centreX = 0.0f, m_centreY = 0.0f;
    float m_snapStep = 0.0f;
    CVertexBufferWrapper* m_pointer = nullptr;   // one reference
    TextureTileVertex m_corners[4]{};
    uint32_t m_pointerColor = 0xFF000000u;
    int32_t m_inactive = 0;
    MWin* m_previousLock = nullptr;   // not owned
    int32_t m_mirror = 0;
    int16_t m_lastNotification = -1;
    float m_pointerWidth = 0.0f;
    int32_t m_dragging = 0;
};
