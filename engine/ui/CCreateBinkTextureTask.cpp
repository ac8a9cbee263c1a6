// Tile texture creation of the video window.
#include "engine/ui/CCreateBinkTextureTask.h"

#include <cstring>

#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/GFXTypes.h"
#include "engine/render/IGFXTexture.h"
#include "engine/ui/CBinkVideoState.h"

// Prepares one movie tile: the constructor asks for the texture, and Execute waits for its device
// object, paints it in the state's colour and passes it to SetTile. A task of an older generation
// completes without painting, so it does not hold up the tasks behind it.
CCreateBinkTextureTask::CCreateBinkTextureTask(const char* name, int32_t width, int32_t height, int32_t levels,
                                               int32_t format, int32_t usage, int32_t index, CBinkVideoState* video,
                                               int32_t generation)
    : m_video(video), m_texture(nullptr), m_index(index), m_generation(generation), m_width(width), m_height(height)
{
    if (m_video) m_video->AddRef();
    if (CResourceManager* resources = GetResourceManager())
        m_texture = resources->GetUnmanagedTexture(name, width, height, levels, format, usage, true, true);
}

CCreateBinkTextureTask::~CCreateBinkTextureTask()
{
    if (m_texture) m_texture->Release();
    if (m_video) m_video->Release();
}

void CCreateBinkTextureTask::Execute()
{
    if (!m_video || !m_texture || !m_video->IsCurrent(m_generation)) {
        Complete();   // an old movie's tile, or nothing to make: the chain goes on
        return;
    }
    IGFXTexture* texture = m_texture->GetGFXObject();
    if (!texture) return;   // not on the device yet: next pass
    GFXLockedRect locked{};
    // A failed lock costs only the fill; the tile is still handed over, because the textures count
    // as ready only when every tile has arrived.
    if (SUCCEEDED(texture->LockRect(GFXMAP_WRITE, 0, &locked, nullptr))) {
        const int32_t bytes = m_video->GetBytesPerPixel();
        const uint32_t argb = m_video->GetColor();
        // Keeps the top 5, 6 and 5 bits of red, green and blue: 0xFFFF8040 gives 0xF800 | 0x0400 |
        // 0x0008 = 0xFC08.
        const uint16_t rgb565 = uint16_t((argb >> 8 & 0xF800) | (argb >> 5 & 0x07E0) | (argb >> 3 & 0x001F));
        auto* row = static_cast<uint8_t*>(locked.bits);
        // Rows advance by the pitch, which can be larger than the width in bytes.
        for (int32_t y = 0; row && y < m_height; ++y, row += locked.pitch)
            for (int32_t x = 0; x < m_width && (x + 1) * bytes <= locked.pitch; ++x) {
                if (bytes == 4)
                    std::memcpy(row + 4 * x, &argb, 4);
                else
                    std::memcpy(row + 2 * x, &rgb565, 2);
            }
        texture->UnlockRect(0);
    }
    m_video->SetTile(m_generation, m_index, m_texture);
    Complete();
}
