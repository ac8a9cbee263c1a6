// The video window: plays a movie inside its rectangle (decoded on the main thread when due,
// copied into tile textures by render tasks, drawn stretched to the window), or shows the
// still picture of that name when there is no such movie. Full-screen movies can be skipped,
// and the owner is told when the movie ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/CBinkVideoState.h"
#include "engine/ui/classEditFieldWin.h"
#include "engine/render/TextureTileVertex.h"
#include "platform/bink/Bink.h"

class CVertexBufferWrapper;
class CIndexBufferWrapper;
class FileIndex;

// Messages the window sends.
namespace BinkWinMsg {
constexpr uint32_t MovieEnded = 0x0400;     // to the message target (one with a callback), else WM_USER to the main window
constexpr uint32_t MovieSkipped = 0x0401;   // to the parent
}   // namespace BinkWinMsg

// The movie index ("BINK" tag), created by InitVideo, which also connects the movies' sound to
// the digital driver (false when that failed, logged).
bool InitVideo(HDIGDRIVER driver);
void AddMovieFolder(const char* folder, const char* mask);
void ShutdownVideo();
FileIndex* GetMovieIndex();

class classBinkWin : public classEditFieldWin {
public:
    classBinkWin(MWin* parent, uint16_t id);
    ~classBinkWin() override;

    // 0 on success (a movie, or its picture in picture mode); E_FAIL otherwise.
    HRESULT OpenMovie(const char* sourcePath, int32_t frameRate, int32_t loop, int32_t soundOn);
    void CloseMovie();
    void Rewind();
    // Decodes the next frame when it is due (skipping late ones) and queues its copy.
    void AdvanceFrame();
    void SetTile(int32_t index, CTextureWrapper* texture);

    int32_t Hide(int32_t notifyParent) override;
    void UpdateDrawCoordinates() override;
    void CreateNode() override;
    void BuildDrawTree(CDrawManagerNode* parentNode) override;
    void SetColorARGB(uint32_t argb) override;
    virtual void OnDeviceRestored();

    // Plays again from frame 1 that many more times (-1: not counting).
    void SetLoopCount(int32_t loops) { m_loopsLeft = loops; }
    void SetLoop(int32_t on) { m_loop = on; }
    void SetHoldAtEnd(int32_t on) { m_holdAtEnd = on; }
    void SetWithAlpha(int32_t on) { m_withAlpha = on; }
    HBINK GetMovie() const { return m_movie; }
    int32_t IsFinished() const { return m_finished; }
    int32_t IsPictureMode() const { return m_pictureMode; }
    int32_t IsClosedMovie() const { return m_closedMovie; }
    uint32_t GetCopyFormat() const { return m_copyFormat; }
    int32_t GetBytesPerPixel() const { return m_bytesPerPixel; }
    int32_t GetFrameFormat() const { return m_frameFormat; }
    int32_t GetTileCount() const { return m_tileCount; }
    int32_t AreTexturesReady() const { return m_video->AreTexturesReady(); }
    const BINKSUMMARY& GetSummary() const { return m_summary; }
    CBinkVideoState* GetVideoState() const { return m_video; }
    int32_t GetGeneration() const { return m_generation; }

protected:
    static int32_t VideoCallback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);
    void SkipMovie(WPARAM first, LPARAM second);
    void CreateMovieTextures();
    void ComputeMovieQuads();
    void RebuildBackgroundQuad();
    void ReportEnd();

    HBINK m_movie = nullptr;
    uint32_t m_copyFormat = BINKSURFACE32;
    int32_t m_bytesPerPixel = 4;
    int32_t m_withAlpha = 0;
    int32_t m_loop = 0;
    int32_t m_finished = 0;
    int32_t m_holdAtEnd = 0;
    int32_t m_pictureMode = 0;
    std::string m_sourcePath;
    int32_t m_frameRate = 30;
    int32_t m_closedMovie = 1;
    int32_t m_loopsLeft = -1;
    int16_t m_screenX = 0, m_screenY = 0;
    BINKSUMMARY m_summary{};
    int32_t m_tileTextureWidth = 0, m_tileTextureHeight = 0;
    int32_t m_tileColumns = 0, m_tileRows = 0, m_tileCount = 0;
    std::vector<CBinkVideoState::TileRect> m_tileRects;
    int32_t m_frameFormat = 21;
    TextureTileVertex m_quadVertices[4]{};
    CVertexBufferWrapper* m_movieQuads = nullptr;        // one reference each
    CVertexBufferWrapper* m_backgroundQuad = nullptr;
    CIndexBufferWrapper* m_backgroundIndices = nullptr;
    CBinkVideoState* m_video;                            // one reference; the tasks hold theirs
    int32_t m_generation = 0;
    int32_t m_atEnd = 0;          // the last frame was decoded; the next draw-tree build decides
    int32_t m_endReported = 0;
};

// The control factory's and the game's creation function of the "Bink" user window type.
MWin* CreateBinkWindow(MWin* parent, MemManager* memory, uint16_t id);
