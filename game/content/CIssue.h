// An issue or trait of the map (declared here for the campaign; the map's content reader builds
// the object behind it).
#pragma once

#include <cstdint>

// The operations the campaign rules call. Importances are absolute values 0..100 read from the
// issue's data; positions are 16-bit signed; a state index of 100 or more reads the defaults.
class CIssue {
public:
    virtual ~CIssue() = default;
    virtual const char* GetName() const = 0;
    virtual bool IsTrait() const = 0;
    virtual bool IsScaleModifier() const = 0;
    // Party 0..2; 0 for another index or an importance above 100.
    virtual int32_t GetDefaultImportance(int32_t party) const = 0;
    // Party 0..2; 0 for another index.
    virtual int16_t GetDefaultPosition(int32_t party) const = 0;
    // The per-state value when set, else the default; for a party above 2 the total of three.
    virtual int16_t GetStateImportance(int32_t state, int32_t party) const = 0;
    virtual int16_t GetStatePosition(int32_t state, int32_t party) const = 0;
    // Sets the national importance of party 0..2 (and marks the world's votes dirty).
    virtual void SetImportance(int32_t party, int32_t value) = 0;
    // Refills the per-state values of the first count states from the national ones.
    virtual void FillStateValues(int32_t count, bool overwrite) = 0;
};
