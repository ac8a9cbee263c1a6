// What a video window shares with its render tasks: the open movie, the tile textures and their
// rectangles, and the flags the render thread raises. The tasks hold a reference to this rather
// than to the window, which may be deleted while they are queued.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"
#include "platform/bink/Bink.h"

class CTextureWrapper;

class CBinkVideoState : public CCoreRefCount {
public:
    struct TileRect {
        int32_t x, y, width, height;
    };

    CBinkVideoState() { SetThreadSafe(1); }   // held by the window and by render tasks
    ~CBinkVideoState() override;

    // A new movie (or none): the old tiles go, a new generation starts, and tasks of the old
    // one complete without touching anything. Returns the new generation.
    int32_t Reset(HBINK movie, uint32_t copyFormat, int32_t bytesPerPixel, int32_t tileWidth, int32_t tileHeight,
                  const std::vector<TileRect>& rects);
    // Detaches the movie (closed by the caller afterwards); no copy runs once this returns.
    HBINK DetachMovie();

    // Render thread: the tile's texture (a reference kept), texturesReady once every tile has one.
    void SetTile(int32_t generation, int32_t index, CTextureWrapper* texture);
    // Render thread: the finished frame into every tile. 0 while the textures are not ready or
    // the frame is to be skipped (try again), 1 when copied or when the movie is gone.
    int32_t CopyFrameToTextures(int32_t generation);

    int32_t IsCurrent(int32_t generation);
    int32_t AreTexturesReady() const { return m_texturesReady.load(std::memory_order_acquire); }
    // True once after a frame was copied (the window redraws).
    bool TakeFrameCopied() { return m_frameCopied.exchange(0) != 0; }
    // The tile textures, each with a reference for the caller (empty before all exist).
    std::vector<CTextureWrapper*> GetTiles();
    void SetColor(uint32_t argb) { m_color.store(argb); }
    uint32_t GetColor() const { return m_color.load(); }
    int32_t GetBytesPerPixel();
    void GetTileSize(int32_t* width, int32_t* height);
    // At most one copy waits at a time: it copies whatever frame is finished when it runs.
    bool BeginCopy() { return m_copyPending.exchange(1) == 0; }
    void EndCopy() { m_copyPending.store(0); }
    bool IsCopyPending() const { return m_copyPending.load() != 0; }

private:
    void ReleaseTiles();

    std::mutex m_lock;
    HBINK m_movie = nullptr;
    int32_t m_generation = 0;
    uint32_t m_copyFormat = BINKSURFACE32;
    int32_t m_bytesPerPixel = 4;
    int32_t m_tileWidth = 0, m_tileHeight = 0;
    std::vector<TileRect> m_rects;
    std::vector<CTextureWrapper*> m_tiles;   // one reference each
    std::atomic<int32_t> m_texturesReady{0};
    std::atomic<int32_t> m_frameCopied{0};
    std::atomic<int32_t> m_copyPending{0};
    std::atomic<uint32_t> m_color{0xFF000000u};
};
