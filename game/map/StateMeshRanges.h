// Where each part of a state's slab lies in the unlit and lit strip batches.
#pragma once

#include <cstdint>

// Starts and counts are vertex positions and numbers in the batch that holds the part: the lit
// walls in the lit batch, everything else in the unlit batch. The totals sum each batch's counts.
struct StateMeshRanges {
    uint32_t terrainTopStart = 0;
    uint32_t terrainTopCount = 0;
    uint32_t fitTopStart = 0;
    uint32_t fitTopCount = 0;
    uint32_t borderStart = 0;
    uint32_t borderCount = 0;
    uint32_t unlitWallStart = 0;
    uint32_t unlitWallCount = 0;
    uint32_t unlitTotal = 0;
    uint32_t litWallStart = 0;
    uint32_t litWallCount = 0;
    uint32_t litTotal = 0;
};
static_assert(sizeof(StateMeshRanges) == 48);
