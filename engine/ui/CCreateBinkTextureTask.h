// Render task that creates one tile texture of a video window, fills it with the window's
// colour and hands it over; retried each pass until the texture exists on the device.
#pragma once

#include <cstdint>

#include "engine/render/CDrawManagerTask.h"

class CBinkVideoState;
class CTextureWrapper;

class CCreateBinkTextureTask : public CDrawManagerTask {
public:
    CCreateBinkTextureTask(const char* name, int32_t width, int32_t height, int32_t levels, int32_t format,
                           int32_t usage, int32_t index, CBinkVideoState* video, int32_t generation);
    ~CCreateBinkTextureTask() override;
    const char* GetName() override { return "CreateBinkTextureTask"; }
    void Execute() override;
    CTextureWrapper* GetTexture() const { return m_texture; }

private:
    CBinkVideoState* m_video;     // one reference
    CTextureWrapper* m_texture;   // one reference, null when it could not be made
    int32_t m_index;
    int32_t m_generation;
    int32_t m_width, m_height;
};
