// The activists that move a side's vote multiplier in their state: the rating adjustment shared by
// the kook, the media darling, the jaded consultant, the definer, the smear merchant and the spin
// doctor.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/campaign/CPoliticalActivist.h"

class CRatingsAdjustor : public CPoliticalActivist {
public:
    using NamedValue = std::pair<std::string, float>;

    // Adds (enable) or takes back (disable) the amount on the rated side's vote multiplier in the
    // current state, only while that multiplier is above -(side + 0.1); marks the state dirty.
    bool Enable(bool enable) override;
    bool Load(std::istream& in) override;
    bool Save(std::ostream& out) const override;

    virtual void SetAdjustment(float amount, bool flag);
    virtual void SetRatedPlayer(int32_t player) { m_ratedPlayer = player; }
    float GetAmount() const { return m_amount; }
    int32_t GetRatedPlayer() const { return m_ratedPlayer; }
    bool GetFlag() const { return m_flag; }
    const std::vector<NamedValue>& GetNamedValues() const { return m_values; }

protected:
    explicit CRatingsAdjustor(int32_t kind) : CPoliticalActivist(kind) {}
    bool AdjustRating(bool enable);

    float m_amount = 0.0f;
    int32_t m_ratedPlayer = -1;
    bool m_flag = false;
    std::vector<NamedValue> m_values;   // no rule fills it; kept through saves
};
