// The interface of a state's outline graphic: the map editor's coloured outline lines.
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"
#include "game/map/IStateMeshGraphic.h"

// {D086E938-796B-4B21-88C1-895528490E4A}
inline constexpr GUID IID_IStateOutlineGraphic = {0xd086e938, 0x796b, 0x4b21, {0x88, 0xc1, 0x89, 0x55, 0x28, 0x49, 0x0e, 0x4a}};

class IStateOutlineGraphic : public ICoreUnknown {
public:
    virtual uint32_t GetNameHash() = 0;
    virtual void SetStateIndex(int32_t index) = 0;
    virtual int32_t GetStateIndex() = 0;
    virtual void SetPieceColor(uint32_t piece, const StateColor& color) = 0;
    virtual void SetPieceColor(uint32_t piece, uint32_t argb) = 0;
    virtual StateColor GetPieceColor(uint32_t piece) = 0;
};
