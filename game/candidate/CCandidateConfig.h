// A candidate's appearance configuration (declared here for the campaign; the candidate creator
// builds the class behind it).
#pragma once

#include <cstdint>

#include "engine/foundation/CCoreRefCount.h"

class CCandidateConfig : public CCoreRefCount {
public:
    // Random gender (rand() % 2) and a random choice for every part.
    void Randomize();
    int32_t GetGender() const;      // 1 = female
};

// A new empty configuration registered under the name (replacing an older one); one reference
// for the caller.
CCandidateConfig* CreateCandidateConfig(const char* name);
