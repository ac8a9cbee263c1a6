// The skinned-model code's shared working palette of bone matrices (declared here for the
// renderer core's hierarchy allocator; the scene builds it).
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"

class ISkinnedModelWorkingPalette : public ICoreUnknown {
public:
    ~ISkinnedModelWorkingPalette() override = default;
    virtual uint32_t GetCapacity() = 0;          // in bone matrices
    virtual HRESULT Resize(uint32_t count) = 0;  // grows to count matrices; negative on failure
};
