// The bouncing scalar of the map icons.
#include "game/content/CPulser.h"

#include <algorithm>

// Swings a value between two limits: Init sorts them and starts at the top, Update moves it and
// turns it round.
void CPulser::Init(float a, float b)
{
    m_minimum = std::min(a, b);
    m_maximum = std::max(a, b);
    Reset();
}

void CPulser::Update(float seconds)
{
    m_value += speed * seconds * m_direction;
    // Overshoot is dropped: 1.05 against a maximum of 1 becomes 1.
    if (m_value > m_maximum) {
        m_value = m_maximum;
        m_direction = -1.0f;
    } else if (m_value < m_minimum) {
        m_value = m_minimum;
        m_direction = 1.0f;
    }
}

void CPulser::Reset()
{
    m_value = m_maximum;
    m_direction = -1.0f;
}
