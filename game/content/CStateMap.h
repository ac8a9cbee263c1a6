// The loaded map of states with its issues and traits (declared here for the campaign; the
// map's content reader builds the object behind it).
#pragma once

#include <cstdint>

#include "engine/foundation/CCoreRefCount.h"

class CIssue;
class CState;

class CStateMap : public CCoreRefCount {
public:
    virtual const char* GetMapName() const = 0;
    virtual int32_t GetStateCount() const = 0;
    // The state at an index (one added reference when asked), null when out of range.
    virtual CState* GetState(int32_t index, bool addRef = false) const = 0;
    virtual int32_t GetIssueCount() const = 0;
    virtual int32_t GetTraitCount() const = 0;
    virtual CIssue* GetIssueAt(int32_t index) const = 0;
    virtual CIssue* GetTraitAt(int32_t index) const = 0;
    virtual int32_t FindIssueIndex(const char* name) const = 0;    // -1 when none
    virtual int32_t FindTraitIndex(const char* name) const = 0;    // -1 when none
};
