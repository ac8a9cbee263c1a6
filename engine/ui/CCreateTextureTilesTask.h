// The device task that builds a painter's tiles once the state's texture has loaded.
#pragma once

#include <cstdint>

#include "engine/render/CDrawManagerTask.h"

class CTexturePainter;

class CCreateTextureTilesTask : public CDrawManagerTask {
public:
    CCreateTextureTilesTask(CTexturePainter* painter, uint32_t state);   // a reference held
    ~CCreateTextureTilesTask() override;
    const char* GetName() override { return "CreateTextureTilesTask"; }
    // Dropped without completing when nobody but the task holds the painter any more.
    void Execute() override;

private:
    CTexturePainter* m_painter;
    uint32_t m_state;
};
