// Three floats by party (Left, Right, Independent) or by side (0, 1, undecided): polls,
// importances and strengths travel in this form.
#pragma once

#include <cstdint>

// Which order a triple is in, by where it comes from. By party (0 Left, 1 Right; the Left slot is
// the side whose candidate is of the Left party): a state's poll (classState::ComputePoll), the
// national poll and the poll history, issue importances, positions and stances, issue impact,
// strength comparison, the outcome tallies, the national electoral totals and the election
// news. By side (0 player 0, 1 player 1): the vote table (classWorld::GetStateSupport), state
// outcomes and winners, the projected tallies (classWorld::TallyElectionResults with the
// projection flag). The two orders of a pair of sides are exchanged only by
// classWorld::SwapSideAndPartyOrder.
struct PartyTriple {
    float v[3] = {0.0f, 0.0f, 0.0f};

    PartyTriple() = default;
    PartyTriple(float a, float b, float c) : v{a, b, c} {}

    float& operator[](int i) { return v[i]; }
    float operator[](int i) const { return v[i]; }

    void Clear() { v[0] = v[1] = v[2] = 0.0f; }
    PartyTriple operator+(const PartyTriple& o) const;
    PartyTriple& operator+=(const PartyTriple& o);
    PartyTriple operator/(float d) const;
    PartyTriple& operator/=(float d);
    PartyTriple operator*(float m) const;
    PartyTriple& operator*=(float m);
    bool operator==(const PartyTriple& o) const;

    // On a poll (A, B, U): each side gets its proportional part of half the undecided share
    // plus a third of that half, truncated; the third value is what remains of 100. With A and
    // B both 0 the half is split evenly.
    void DistributeUndecided();
    // Index of the largest value; 3 when two values tie for the lead or none exceeds -1.
    int32_t GetLargestIndex() const;
    // |v0| + |v1| + |v2|, never below 0, at most 200 when capped.
    float GetAbsoluteTotal(bool capAt200 = false) const;
    // Moves the third value into the first two in proportion to them (nothing when they sum
    // to 0).
    void FoldUndecided();
};
