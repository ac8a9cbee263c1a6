// The edge strips of the main screen: resting the mouse on one scrolls the map in the strip's
// direction; the main screen reads each strip's velocity on its timer and pans the map by it.
#pragma once

#include <cstdint>

#include "engine/ui/MWin.h"
#include "platform/d3d9/D3DXMath.h"

class MemManager;

// The eight directions by index: up, up-right, right, down-right, down, down-left, left, up-left.
extern const D3DXVECTOR3 EdgeScrollDirections[8];

class CEdgeScroll : public MWin {
public:
    explicit CEdgeScroll(MWin* parent);

    // Once: the velocity cleared and the direction taken from where the strip lies in its
    // parent (top or bottom strips scroll in y, left or right ones in x, square corners in both).
    void Initialize() override;
    // Clears the velocity; a strip not yet set up is set up first, so the placement never
    // replaces a direction given here.
    void SetDirection(const D3DXVECTOR3& direction);
    // Indexes above 7 are ignored.
    void SetDirectionByIndex(uint32_t index);

    const D3DXVECTOR3& GetDirection() const { return m_direction; }
    const D3DXVECTOR3& GetVelocity() const { return m_velocity; }

    // The strip's event callback: a move over it sets the velocity (direction x speed x 10), a
    // leave stops it; both handled. Any other event stops it too, unhandled.
    static int32_t HandleEvent(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);

private:
    D3DXVECTOR3 m_direction{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_velocity{0.0f, 0.0f, 0.0f};
};

void SetEdgeScrollSpeed(float speed);
float GetEdgeScrollSpeed();
// The layout's creator of "EdgeScroll": a strip under the parent with the identifier.
MWin* CreateEdgeScroll(MWin* parent, MemManager* memory, uint16_t id);
