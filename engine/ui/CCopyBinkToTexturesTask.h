// Render task that copies a video window's finished movie frame into its tile textures;
// retried while the textures are not ready or the frame is to be skipped.
#pragma once

#include <cstdint>

#include "engine/render/CDrawManagerTask.h"

class CBinkVideoState;

class CCopyBinkToTexturesTask : public CDrawManagerTask {
public:
    CCopyBinkToTexturesTask(CBinkVideoState* video, int32_t generation);
    ~CCopyBinkToTexturesTask() override;
    const char* GetName() override { return "CopyBinkToTexturesTask"; }
    void Execute() override;

private:
    CBinkVideoState* m_video;   // one reference
    int32_t m_generation;
};
