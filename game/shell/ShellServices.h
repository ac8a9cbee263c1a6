// What the shell calls of the candidate creator that its folder does not declare yet; the
// candidate creator defines it ("CandidateCreatorAbsent.cpp" answers until then).
#pragma once

#include <cstdint>

// The candidates' idle animation switch.
void SetCandidateBobbling(int32_t on);
