// A scalar that bounces between two limits at a set speed, for pulsing map icons.
#pragma once

class CPulser {
public:
    virtual ~CPulser() = default;

    // Limits in either order; starts at the maximum going down.
    void Init(float a, float b);
    // Moves by speed x seconds; turns (and clamps) only once a limit is passed.
    void Update(float seconds);
    void Reset();

    float GetValue() const { return m_value; }
    float GetMinimum() const { return m_minimum; }
    float GetMaximum() const { return m_maximum; }
    float GetDirection() const { return m_direction; }
    float speed = 0.25f;   // value units per second

private:
    float m_value = 1.0f;
    float m_minimum = 0.0f;
    float m_maximum = 1.0f;
    float m_direction = -1.0f;
};
