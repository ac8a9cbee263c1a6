// The definition of one of the ten structure kinds (nothing, headquarters, consulting offices and
// outreach centres at levels 1..3): costs, weekly income and bonuses, name and description.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/CCoreRefCount.h"

// Money is in thousands of dollars.
class CHeadquarters : public CCoreRefCount {
public:
    CHeadquarters() = default;
    ~CHeadquarters() override = default;

    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    int32_t GetSecondId() const { return m_secondId; }
    void SetSecondId(int32_t id) { m_secondId = id; }
    int32_t GetLevel() const { return m_level; }
    void SetLevel(int32_t level) { m_level = level; }
    int32_t GetPoliticalCapital() const { return m_politicalCapital; }   // weekly, offices
    void SetPoliticalCapital(int32_t v) { m_politicalCapital = v; }
    int32_t GetPRClout() const { return m_prClout; }                     // weekly, outreach centres
    void SetPRClout(int32_t v) { m_prClout = v; }
    int32_t GetFourthValue() const { return m_fourth; }
    void SetFourthValue(int32_t v) { m_fourth = v; }
    int32_t GetFifthValue() const { return m_fifth; }
    void SetFifthValue(int32_t v) { m_fifth = v; }
    int32_t GetCost() const { return m_cost; }
    void SetCost(int32_t v) { m_cost = v; }
    // Paid to the owner of a headquarters each week.
    int32_t GetAmount() const { return m_amount; }
    void SetAmount(int32_t v) { m_amount = v; }
    float GetBaseAwareness() const { return m_baseAwareness; }
    void SetBaseAwareness(float v) { m_baseAwareness = v; }
    const std::string& GetName() const { return m_name; }
    void SetName(const char* text) { m_name = text ? text : ""; }
    const std::string& GetDescription() const { return m_description; }
    void SetDescription(const char* text) { m_description = text ? text : ""; }

private:
    int32_t m_id = -1;
    int32_t m_secondId = -1;
    int32_t m_level = -1;
    int32_t m_politicalCapital = 0;
    int32_t m_prClout = 0;
    int32_t m_fourth = 0;
    int32_t m_fifth = 0;
    int32_t m_cost = 0;
    int32_t m_amount = 0;
    float m_baseAwareness = 0.0f;
    std::string m_name;
    std::string m_description;
};
