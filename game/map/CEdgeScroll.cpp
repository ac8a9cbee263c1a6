// The main screen's edge-scroll strips.
#include "game/map/CEdgeScroll.h"


// Turns mouse events over a strip into a scroll velocity that others read. The direction comes
// from the strip's placement or from this table, and HandleEvent scales it by the shared speed on
// a move and zeroes the velocity on other events. Diagonal entries are not normalised, so they
// scroll faster than straight ones.
const D3DXVECTOR3 EdgeScrollDirections[8] = {{0, 1, 0},  {1, 1, 0},   {1, 0, 0},  {1, -1, 0},
                                             {0, -1, 0}, {-1, -1, 0}, {-1, 0, 0}, {-1, 1, 0}};

namespace {
float g_speed = 10.0f;
constexpr uint32_t kHide = 0x8005;
} // namespace

void SetEdgeScrollSpeed(float speed) { g_speed = speed; }
float GetEdgeScrollSpeed() { return g_speed; }

CEdgeScroll::CEdgeScroll(MWin* parent) : MWin(parent) {}

void CEdgeScroll::Initialize()
{
    if (m_initialised) return;
    m_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const bool wide = m_width >= m_height, tall = m_height >= m_width;
    // A strip 800 wide and 8 high at y 0 gets y = 1 and keeps x; a square one passes both tests.
    if (wide) m_direction.y = m_y <= 0 ? 1.0f : -1.0f;
    if (tall) m_direction.x = m_x <= 0 ? -1.0f : 1.0f;
    MWin::Initialize();
}

void CEdgeScroll::SetDirection(const D3DXVECTOR3& direction)
{
    m_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    if (!m_initialised) MWin::Initialize();
    m_direction = direction;
}

void CEdgeScroll::SetDirectionByIndex(uint32_t index)
{
    if (index > 7) return;
    SetDirection(EdgeScrollDirections[index]);
}

int32_t CEdgeScroll::HandleEvent(MWin* window, uint32_t codeWord, WPARAM, LPARAM)
{
    auto* strip = dynamic_cast<CEdgeScroll*>(window);
    if (!strip) return 0;
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    if (code == MWinMsg::MouseMove) {
        // At the initial speed of 10, direction (1, 0, 0) gives velocity (100, 0, 0). A changed
        // speed applies from the next move.
        strip->m_velocity = strip->m_direction * (g_speed * 10.0f);
        return 1;
    }
    strip->m_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return code == MWinMsg::Leave || code == kHide ? 1 : 0;
}

MWin* CreateEdgeScroll(MWin* parent, MemManager*, uint16_t id)
{
    auto* strip = new CEdgeScroll(parent);
    strip->SetId(id);
    strip->SetCallback(&CEdgeScroll::HandleEvent);
    return strip;
}
