// Arithmetic and poll helpers of PartyTriple.
#include "game/campaign/PartyTriple.h"

#include <cmath>

PartyTriple PartyTriple::operator+(const PartyTriple& o) const
{
    return PartyTriple(v[0] + o.v[0], v[1] + o.v[1], v[2] + o.v[2]);
}

PartyTriple& PartyTriple::operator+=(const PartyTriple& o)
{
    for (int i = 0; i < 3; ++i) v[i] += o.v[i];
    return *this;
}

PartyTriple PartyTriple::operator/(float d) const { return PartyTriple(v[0] / d, v[1] / d, v[2] / d); }

PartyTriple& PartyTriple::operator/=(float d)
{
    for (float& x : v) x /= d;
    return *this;
}

PartyTriple PartyTriple::operator*(float m) const { return PartyTriple(v[0] * m, v[1] * m, v[2] * m); }

PartyTriple& PartyTriple::operator*=(float m)
{
    for (float& x : v) x *= m;
    return *this;
}

bool PartyTriple::operator==(const PartyTriple& o) const
{
    // The comparison is exact, so values that differ by a rounding step are unequal.
    return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2];
}

// Works on whole points by truncating twice, after the proportional part and after the extra
// third. For (45, 35, 20) the half is 10 and the parts are 5.625 and 4.375, giving 50 and 39;
// adding 3.33 gives 53 and 42, and 5 remain undecided.
void PartyTriple::DistributeUndecided()
{
    const float a = v[0], b = v[1];
    const float h = v[2] / 2.0f;
    const float sum = a + b;
    // An empty poll has no proportions to follow: both sides get half of the half.
    const float shareA = sum != 0.0f ? h * a / sum : h * 0.5f;
    const float shareB = sum != 0.0f ? h * b / sum : h * 0.5f;
    const float na = std::trunc(std::trunc(a + shareA) + h / 3.0f);
    const float nb = std::trunc(std::trunc(b + shareB) + h / 3.0f);
    v[0] = na;
    v[1] = nb;
    // Taking the rest of 100 puts the points lost by truncation here and keeps the total at 100.
    v[2] = 100.0f - na - nb;
}

int32_t PartyTriple::GetLargestIndex() const
{
    // A tie only counts when it is a tie for the lead: (0, 0, 5) is won by index 2.
    float best = -1.0f;
    int32_t result = 3;
    bool tied = false;
    for (int32_t i = 0; i < 3; ++i) {
        if (v[i] > best) {
            best = v[i];
            result = i;
            // A new leader cancels an earlier tie: (5, 5, 9) sets the flag at index 1 and clears
            // it at index 2, so the result is 2.
            tied = false;
        } else if (v[i] == best) {
            tied = true;
        }
    }
    return tied ? 3 : result;
}

float PartyTriple::GetAbsoluteTotal(bool capAt200) const
{
    float t = std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]);
    if (capAt200 && t > 200.0f) t = 200.0f;
    return t < 0.0f ? 0.0f : t;
}

void PartyTriple::FoldUndecided()
{
    // The sum is taken before either value changes, because both parts must use the old
    // proportions. (30, 10, 20) becomes (45, 15, 0), with the total still 60.
    const float sum = v[0] + v[1];
    if (sum == 0.0f) return;
    const float u = v[2];
    v[0] += u * v[0] / sum;
    v[1] += u * v[1] / sum;
    v[2] = 0.0f;
}
