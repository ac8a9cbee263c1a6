// The video window's shared movie state and the copy of frames into its tile textures.
#include "engine/ui/CBinkVideoState.h"

#include <algorithm>

#include "engine/render/CTextureWrapper.h"
#include "engine/render/GFXTypes.h"
#include "engine/render/IGFXTexture.h"

// Holds the movie handle and the tile textures its frames are copied into, shared between threads
// under one mutex. Reset starts a new generation with empty slots, SetTile fills them, and once
// all are filled CopyFrameToTextures may write and GetTiles hands them out. SetTile and
// CopyFrameToTextures carry the generation they were started for, so work left over from an
// earlier movie is ignored.
CBinkVideoState::~CBinkVideoState() { ReleaseTiles(); }

// Takes no lock itself: Reset calls it with the mutex held, and locking a std::mutex twice would
// deadlock.
void CBinkVideoState::ReleaseTiles()
{
    for (CTextureWrapper* t : m_tiles)
        if (t) t->Release();
    m_tiles.clear();
}

int32_t CBinkVideoState::Reset(HBINK movie, uint32_t copyFormat, int32_t bytesPerPixel, int32_t tileWidth,
                               int32_t tileHeight, const std::vector<TileRect>& rects)
{
    std::lock_guard<std::mutex> guard(m_lock);
    ReleaseTiles();
    m_movie = movie;
    m_copyFormat = copyFormat;
    m_bytesPerPixel = bytesPerPixel;
    m_tileWidth = tileWidth;
    m_tileHeight = tileHeight;
    m_rects = rects;
    m_tiles.assign(rects.size(), nullptr);
    m_texturesReady.store(0, std::memory_order_release);
    m_frameCopied.store(0);
    // If the generation was 4, the caller gets 5 and a late SetTile carrying 4 does nothing.
    return ++m_generation;
}

// Hands the movie to the caller. The lock waits for a copy in progress, and later copies find no
// movie, so the handle is not used here afterwards. The tiles stay until Reset or destruction.
HBINK CBinkVideoState::DetachMovie()
{
    std::lock_guard<std::mutex> guard(m_lock);
    HBINK movie = m_movie;
    m_movie = nullptr;
    ++m_generation;
    return movie;
}

// The answer can be outdated once the lock is released, which is why SetTile and
// CopyFrameToTextures compare again under their own lock.
int32_t CBinkVideoState::IsCurrent(int32_t generation)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return generation == m_generation;
}

void CBinkVideoState::SetTile(int32_t generation, int32_t index, CTextureWrapper* texture)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (generation != m_generation || !texture || index < 0 || size_t(index) >= m_tiles.size()) return;
    // Added before the old one is released, so setting the same texture again cannot destroy it.
    texture->AddRef();
    if (m_tiles[size_t(index)]) m_tiles[size_t(index)]->Release();
    m_tiles[size_t(index)] = texture;
    const bool all = std::all_of(m_tiles.begin(), m_tiles.end(), [](CTextureWrapper* t) { return t != nullptr; });
    if (all) m_texturesReady.store(1, std::memory_order_release);
}

std::vector<CTextureWrapper*> CBinkVideoState::GetTiles()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_texturesReady.load(std::memory_order_acquire)) return {};
    // Ready means that no slot is null. The caller must release every texture in the returned
    // list.
    for (CTextureWrapper* t : m_tiles) t->AddRef();
    return m_tiles;
}

int32_t CBinkVideoState::GetBytesPerPixel()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bytesPerPixel;
}

void CBinkVideoState::GetTileSize(int32_t* width, int32_t* height)
{
    std::lock_guard<std::mutex> guard(m_lock);
    *width = m_tileWidth;
    *height = m_tileHeight;
}

int32_t CBinkVideoState::CopyFrameToTextures(int32_t generation)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // 1 means there is nothing left to do, also for an outdated request; 0 means the frame was not
    // copied because tiles are missing or Bink wants it skipped.
    if (generation != m_generation || !m_movie) return 1;
    if (!m_texturesReady.load(std::memory_order_acquire) || BinkShouldSkip(m_movie)) return 0;
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        IGFXTexture* texture = m_tiles[i] ? m_tiles[i]->GetGFXObject() : nullptr;
        if (!texture) continue;
        GFXLockedRect locked{};
        // A tile that cannot be locked is passed over and the others are still filled.
        if (FAILED(texture->LockRect(GFXMAP_WRITE, 0, &locked, nullptr))) continue;
        const TileRect& r = m_rects[i];
        if (locked.bits && locked.pitch > 0)
            BinkCopyToBufferRect(m_movie, locked.bits, U32(locked.pitch), U32(m_tileHeight), 0, 0, U32(r.x), U32(r.y),
                                 U32(r.width), U32(r.height), m_copyFormat | 0x80080000u);
        texture->UnlockRect(0);
    }
    m_frameCopied.store(1);
    return 1;
}
