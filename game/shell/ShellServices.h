// What the shell calls of the candidate creator: the figures' program-wide switches.
#pragma once

#include <cstdint>

// The candidates' idle animation switch ([GameOptions] "AnimatedBobbling").
void SetCandidateBobbling(int32_t on);
// The candidates' outlines ([Display] "DrawOutlines").
void SetCandidateOutlines(int32_t on);
