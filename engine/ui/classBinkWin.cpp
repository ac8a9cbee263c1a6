// The video window: opening movies or their pictures, pacing and decoding, the tiles and quads,
// skipping and the end of a movie.
#include "engine/ui/classBinkWin.h"

#include <algorithm>
#include <cstdio>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/FileIndex.h"
#include "engine/foundation/SoundManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CResourceManager.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/IRenderer.h"
#include "engine/render/PixelFormatUtility.h"
#include "engine/render/ResourceTasks.h"
#include "engine/ui/CBinkWinNode.h"
#include "engine/ui/CCopyBinkToTexturesTask.h"
#include "engine/ui/CCreateBinkTextureTask.h"
#include "engine/ui/ControlGeometry.h"
#include "engine/ui/IWindowHost.h"
#include "platform/win32/WinUser.h"

namespace {

// Plays a movie in a window, or shows a still picture when the movie index has no entry of that
// name. OpenMovie opens the movie, starts a new generation in the shared video state and queues
// the creation of the tile textures. Frame updates then drive AdvanceFrame, which decodes a due
// frame and queues its copy into the tiles. BuildDrawTree puts the tiles, the picture or the plain
// background into a draw node, and decides after the last frame whether to loop, hold or report
// the end. Queued tasks share m_video with the window, so the movie is detached from it before it
// is closed.
FileIndex* g_movieIndex = nullptr;
constexpr uint32_t kMovieTag = MakeFileTag('B', 'I', 'N', 'K');
constexpr uint32_t kMovieOpen = 0x80;   // window flag while a movie is open
constexpr int32_t kFormatA8R8G8B8 = 21, kFormatX8R8G8B8 = 22;

// The file name without folder and extension.
std::string MovieName(const std::string& path)
{
    // Both slash kinds count as separators, and only the last extension goes:
    // "movies\intro.v2.bik" gives "intro.v2". A name whose only dot comes first, such as ".bik",
    // is kept whole.
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

int32_t BackBufferFormat()
{
    // The renderer comes with a reference that is given back here. Without a manager or renderer
    // the answer is 22, so OpenMovie then works with four bytes per pixel.
    CDrawManager* manager = GetDrawManager();
    IRenderer* renderer = manager ? manager->GetRenderer() : nullptr;
    if (!renderer) return kFormatX8R8G8B8;
    const int32_t format = renderer->GetBackBufferFormat();
    renderer->Release();
    return format;
}

// Four corners in strip order: bottom-left, top-left, bottom-right, top-right.
void Corners(TextureTileVertex out[4], float left, float top, float right, float bottom, uint32_t argb, float u,
             float v)
{
    // The half pixel shift lines texels up with pixel centres under Direct3D 9 rules: an edge at 0
    // goes to -0.5 and one at 640 to 639.5. u and v are the used part of the texture, 1 for all of
    // it.
    SetColouredVertex(&out[0], left - 0.5f, bottom - 0.5f, argb, 0, v);
    SetColouredVertex(&out[1], left - 0.5f, top - 0.5f, argb, 0, 0);
    SetColouredVertex(&out[2], right - 0.5f, bottom - 0.5f, argb, u, v);
    SetColouredVertex(&out[3], right - 0.5f, top - 0.5f, argb, u, 0);
}

}   // namespace

bool InitVideo(HDIGDRIVER driver)
{
    // The index is made before the sound is connected, so movies can still be found when the sound
    // fails. A second call keeps the index and its folders.
    if (!g_movieIndex) g_movieIndex = new FileIndex;
    if (!BinkSetSoundSystem(BinkOpenMiles, reinterpret_cast<uintptr_t>(driver))) {
        DebugMessage("Error initializing BinkSound.");
        DebugMessage("%s", BinkGetError());
        return false;
    }
    return true;
}

void AddMovieFolder(const char* folder, const char* mask)
{
    if (!folder || !mask) return;
    // Folders may be added before InitVideo has run; whichever comes first creates the index.
    if (!g_movieIndex) g_movieIndex = new FileIndex;
    g_movieIndex->AddFolder(folder, mask, true, kMovieTag, false);
}

void ShutdownVideo()
{
    delete g_movieIndex;
    // With the pointer cleared, OpenMovie finds no movie and turns to the picture, and a later
    // InitVideo or AddMovieFolder starts with an empty index.
    g_movieIndex = nullptr;
    BinkSetSoundSystem(nullptr, 0);
}

FileIndex* GetMovieIndex() { return g_movieIndex; }

MWin* CreateBinkWindow(MWin* parent, MemManager*, uint16_t id) { return new classBinkWin(parent, id); }

classBinkWin::classBinkWin(MWin* parent, uint16_t id) : classEditFieldWin(parent), m_video(new CBinkVideoState)
{
    m_video->AddRef();
    m_name = "Bink Win";
    m_navFlags &= ~1u;
    // The id is set before the buffer names are built from it, so windows with different ids ask
    // for different buffers: id 7 gives "Bink Win_7_Quad".
    SetId(id);
    SetCallback(VideoCallback);
    char name[160];
    std::snprintf(name, sizeof name, "%s_%ld_Quad", m_name.c_str(), long(m_id));
    m_backgroundQuad = MakeQuadBuffer(name);
    std::snprintf(name, sizeof name, "%s_%ld_QuadIndices", m_name.c_str(), long(m_id));
    if (CResourceManager* resources = GetResourceManager())
        m_backgroundIndices = resources->GetIndexBuffer(name, 4 * sizeof(uint16_t), false, 0, 0, true, false);
    if (CDrawManager* manager = GetDrawManager(); manager && m_backgroundIndices) {
        // The four indices are written by a queued task. The local reference keeps the task alive
        // while it is handed to the queue.
        auto* task = new CUpdateIndexBufferTask(m_backgroundIndices, 4, false, GFXMAP_WRITE_DISCARD, true);
        task->AddRef();
        manager->QueueTask(task);
        task->Release();
    }
    SetPosition(0, 0);
    // This also fills the background quad with opaque black, so it has to come after m_video and
    // m_backgroundQuad are set.
    SetColorARGB(0xFF000000u);
    m_hasRecords = 1;
    m_usesLayout = 1;
    StartFrameUpdates();
}

classBinkWin::~classBinkWin()
{
    // Updates stop first so that no frame is decoded during the teardown. m_video goes last
    // because CloseMovie still needs it; it can outlive the window while tasks hold references.
    StopFrameUpdates();
    CloseMovie();
    if (m_movieQuads) m_movieQuads->Release();
    if (m_backgroundQuad) m_backgroundQuad->Release();
    if (m_backgroundIndices) m_backgroundIndices->Release();
    m_video->Release();
}

void classBinkWin::SetColorARGB(uint32_t argb)
{
    MWin::SetColorARGB(argb);
    // The colour is stored in the quad's vertices, so changing it means filling the buffer again,
    // after the base class has taken the new value.
    m_video->SetColor(argb);
    RebuildBackgroundQuad();
}

HRESULT classBinkWin::OpenMovie(const char* sourcePath, int32_t frameRate, int32_t loop, int32_t soundOn)
{
    const RECT screen = GetRect();
    m_screenX = int16_t(screen.left);
    m_screenY = int16_t(screen.top);
    m_dirty = 1;
    m_loopsLeft = -1;
    // Closing resets m_loop and m_loopsLeft, so the loop argument is stored only afterwards, and
    // SetLoopCount has to be called after OpenMovie to have an effect.
    CloseMovie();
    const std::string source = sourcePath ? sourcePath : "";
    // The lookup uses the bare name, so the folder and extension asked for do not matter:
    // "video\Intro.avi" finds whatever is indexed as "Intro".
    const char* found = g_movieIndex ? g_movieIndex->Find(MovieName(source).c_str(), kMovieTag) : nullptr;
    if (found) {
        const std::string path = found;   // the index may change while the movie plays
        m_loop = loop;
        m_sourcePath = source;
        m_frameRate = frameRate;
        m_pictureMode = 0;
        // m_withAlpha is read here and when the movie is opened, so SetWithAlpha works only before
        // OpenMovie. Without alpha the textures take the back buffer's format.
        m_frameFormat = m_withAlpha ? kFormatA8R8G8B8 : BackBufferFormat();
        if (m_frameFormat == kFormatA8R8G8B8 || m_frameFormat == kFormatX8R8G8B8) {
            m_bytesPerPixel = 4;
            m_copyFormat = m_withAlpha ? BINKSURFACE32A : BINKSURFACE32;
        } else {
            m_bytesPerPixel = 2;
            // Two-byte formats are told apart by their bit counts: red 5 and green 5 give 555, red
            // 5 with any other green gives 565, and any other red gives 655.
            const bool red5 = GetPixelFormatRedBits() == 5, green5 = GetPixelFormatGreenBits() == 5;
            m_copyFormat = red5 && green5 ? BINKSURFACE555 : red5 ? BINKSURFACE565 : BINKSURFACE655;
        }
        // Bink takes the rate when it opens a movie, so it is set first. A rate of 0 or less
        // becomes 1 frame per second.
        BinkSetFrameRate(U32(std::max(1, frameRate)), 1);
        m_movie = BinkOpen(path.c_str(), m_withAlpha ? 0x183000u : 0x83000u);
        if (!m_movie) {
            DebugMessage("Bink failed to load: %s  Error: %s", path.c_str(), BinkGetError());
            return E_FAIL;
        }
        // The summary supplies the frame size that both the tile textures and the quads are
        // computed from.
        BinkGetSummary(m_movie, &m_summary);
        m_flags |= kMovieOpen;
        m_closedMovie = 0;
        m_finished = 0;
        m_atEnd = 0;
        m_endReported = 0;
        // This creates the vertex buffer and tile rectangles that ComputeMovieQuads fills and
        // reads, so the order matters.
        CreateMovieTextures();
        ComputeMovieQuads();
        BinkSetSoundOnOff(m_movie, soundOn);
        const SoundManager* sound = GetSoundManager();
        const float volume = sound ? sound->GetSfxVolume() : 1.0f;
        // The volume is limited to 0 to 1 and scaled to at most 32767: 0.5 gives 16383. Without a
        // sound manager the movie plays at full volume.
        BinkSetVolume(m_movie, 0, S32(std::clamp(volume, 0.0f, 1.0f) * 32767.0f));
        return S_OK;
    }
    // No movie was found, so the full source name is loaded as the picture of state 1. In picture
    // mode BuildDrawTree draws through the painter and VideoCallback forwards every message.
    if (!m_painter) return E_FAIL;
    m_painter->SetPackName("");
    m_painter->SetDrawRect(GetRect());
    m_painter->CreateStateTexture(source.c_str(), 1, 0xFFFFFFFFu);
    m_painter->SetState(1);
    m_pictureMode = 1;
    return S_OK;
}

void classBinkWin::CloseMovie()
{
    m_loopsLeft = -1;
    m_loop = 0;
    // The loop settings above are reset even with no movie open; the rest is skipped, so Hide,
    // SkipMovie and the destructor need not check first.
    if (!m_movie) return;
    // The render thread lets go of the movie before it is closed.
    m_video->DetachMovie();
    BinkClose(m_movie);
    m_flags &= ~kMovieOpen;
    m_movie = nullptr;
    m_closedMovie = 1;
    m_atEnd = 0;
    m_dirty = 1;
}

void classBinkWin::Rewind()
{
    if (!m_movie) return;
    BinkGoto(m_movie, 1, 0);
    // AdvanceFrame does nothing while either flag is set, so both are cleared. m_endReported stays
    // as it is: the end is reported at most once per OpenMovie.
    m_atEnd = 0;
    m_finished = 0;
}

void classBinkWin::AdvanceFrame()
{
    // BinkWait is nonzero while the next frame is not yet due, so this may be called more often
    // than the movie's frame rate.
    if (!m_movie || m_finished || m_atEnd || BinkWait(m_movie)) return;
    BinkDoFrame(m_movie);
    // Late frames are still decoded, because later frames build on them, but only the last one
    // reached is copied. The loop stops at the final frame so that the end test below sees it.
    while (BinkShouldSkip(m_movie) && m_movie->FrameNum < m_movie->Frames) {
        BinkNextFrame(m_movie);
        BinkDoFrame(m_movie);
    }
    // If BeginCopy refuses, this frame is decoded but not copied. Once it has agreed, either the
    // queued task or, without a draw manager, the EndCopy below has to finish the copy.
    if (m_video->BeginCopy()) {
        if (CDrawManager* manager = GetDrawManager()) {
            auto* task = new CCopyBinkToTexturesTask(m_video, m_generation);
            task->AddRef();
            manager->QueueTask(task);
            task->Release();
        } else {
            m_video->EndCopy();
        }
    }
    // At the last frame, such as 300 of 300, the movie is not moved on, which would wrap it to the
    // start. Holding marks it finished at once, so neither frame updates nor the loop choice in
    // BuildDrawTree touch it again.
    if (m_movie->FrameNum >= m_movie->Frames) {
        m_atEnd = 1;
        if (m_holdAtEnd) m_finished = 1;
    } else {
        BinkNextFrame(m_movie);
    }
}

void classBinkWin::SetTile(int32_t index, CTextureWrapper* texture)
{
    if (index < 0 || index >= m_tileCount || !texture) return;
    // The window's current generation goes along with the texture, tying the tile to the movie
    // that is open now.
    m_video->SetTile(m_generation, index, texture);
}

void classBinkWin::CreateMovieTextures()
{
    // One tile of the frame's size.
    m_tileTextureWidth = int32_t(m_summary.Width);
    m_tileTextureHeight = int32_t(m_summary.Height);
    // The tile is as large as the frame, so a 640x480 movie gives one column, one row and one
    // tile. A zero size gives no tiles instead of a division by zero.
    m_tileColumns = m_tileTextureWidth > 0 ? int32_t(m_summary.Width) / m_tileTextureWidth : 0;
    m_tileRows = m_tileTextureHeight > 0 ? int32_t(m_summary.Height) / m_tileTextureHeight : 0;
    m_tileCount = m_tileColumns * m_tileRows;
    m_tileRects.clear();
    for (int32_t row = 0; row < m_tileRows; ++row)
        for (int32_t column = 0; column < m_tileColumns; ++column) {
            const int32_t x = column * m_tileTextureWidth, y = row * m_tileTextureHeight;
            m_tileRects.push_back({x, y, std::min(m_tileTextureWidth, int32_t(m_summary.Width) - x),
                                   std::min(m_tileTextureHeight, int32_t(m_summary.Height) - y)});
        }
    // The number returned here goes with each texture and copy task, tying them to this movie
    // rather than an earlier one.
    m_generation = m_video->Reset(m_movie, m_copyFormat, m_bytesPerPixel, m_tileTextureWidth, m_tileTextureHeight,
                                  m_tileRects);

    char name[512];
    std::snprintf(name, sizeof name, "%s_%ld_Movie_%s", m_name.c_str(), long(m_id), m_sourcePath.c_str());
    if (m_movieQuads) m_movieQuads->Release();
    m_movieQuads = nullptr;
    if (CResourceManager* resources = GetResourceManager())
        m_movieQuads = resources->GetVertexBuffer(name, uint32_t(4 * sizeof(TextureTileVertex) * size_t(m_tileCount)),
                                                  0, 0, true, false);

    CDrawManager* manager = GetDrawManager();
    if (!manager) return;
    CCreateBinkTextureTask* chain = nullptr;
    for (int32_t m = 0; m < m_tileCount; ++m) {
        std::snprintf(name, sizeof name, "%s_bink_%lu_texture_%luX%lu_%lu", m_name.c_str(), (unsigned long)m_id,
                      (unsigned long)m_tileTextureWidth, (unsigned long)m_tileTextureHeight, (unsigned long)m);
        auto* task = new CCreateBinkTextureTask(name, m_tileTextureWidth, m_tileTextureHeight, 1, m_frameFormat, 0, m,
                                                m_video, m_generation);
        // The first task heads the chain and the others follow it, so a single QueueTask call
        // starts them all. With no tiles nothing is queued.
        if (!chain) {
            chain = task;
            chain->AddRef();
        } else {
            chain->AddFollowUpTask(task);
        }
    }
    if (chain) {
        manager->QueueTask(chain);
        chain->Release();
    }
}

void classBinkWin::ComputeMovieQuads()
{
    if (!m_movieQuads || m_tileCount <= 0 || m_summary.Width == 0 || m_summary.Height == 0) return;
    const RECT screen = GetRect();
    // Frame pixels are scaled to the window: a 640x480 movie in a 1280x720 window gives sx 2 and
    // sy 1.5. The check above keeps zero sizes out of these divisions.
    const float sx = float(m_width) / float(m_summary.Width), sy = float(m_height) / float(m_summary.Height);
    std::vector<TextureTileVertex> vertices(size_t(m_tileCount) * 4);
    for (int32_t i = 0; i < m_tileCount; ++i) {
        const CBinkVideoState::TileRect& r = m_tileRects[size_t(i)];
        const float left = float(screen.left) + std::min(float(r.x) * sx, float(m_width));
        const float top = float(screen.top) + std::min(float(r.y) * sy, float(m_height));
        const float right = float(screen.left) + std::min(float(r.x + r.width) * sx, float(m_width));
        const float bottom = float(screen.top) + std::min(float(r.y + r.height) * sy, float(m_height));
        // Texture coordinates cover just the part of the tile that holds picture, which is all of
        // it (1) when the tile is the frame's size.
        const float u = std::min(1.0f, float(r.width) / float(m_tileTextureWidth));
        const float v = std::min(1.0f, float(r.height) / float(m_tileTextureHeight));
        Corners(&vertices[size_t(i) * 4], left, top, right, bottom, 0xFFFFFFFFu, u, v);
    }
    UpdateQuadBuffer(m_movieQuads, vertices.data(), int32_t(vertices.size()));
}

void classBinkWin::RebuildBackgroundQuad()
{
    const RECT r = GetRect();
    Corners(m_quadVertices, float(r.left), float(r.top), float(r.right), float(r.bottom), m_color, 1, 1);
    UpdateQuadBuffer(m_backgroundQuad, m_quadVertices, 4);
}

void classBinkWin::UpdateDrawCoordinates()
{
    classEditFieldWin::UpdateDrawCoordinates();
    // Both quads hold screen coordinates, so a moved or resized window has to fill them again
    // after the base class has updated its own.
    RebuildBackgroundQuad();
    if (m_movie) ComputeMovieQuads();
}

void classBinkWin::OnDeviceRestored()
{
    if (m_movie) ComputeMovieQuads();
    m_dirty = 1;
}

int32_t classBinkWin::Hide(int32_t notifyParent)
{
    const int32_t result = MWin::Hide(notifyParent);
    // A hidden window keeps no movie open; showing it again needs another OpenMovie to play.
    CloseMovie();
    return result;
}

void classBinkWin::CreateNode()
{
    if (!m_initialised) Initialize();
    if (m_node) m_node->Release();
    m_node = new CBinkWinNode;
    m_node->AddRef();
    m_node->SetName(m_name.c_str());
    // The new node is empty, so the window is marked for BuildDrawTree to fill it.
    m_dirty = 1;
}

void classBinkWin::ReportEnd()
{
    if (m_endReported) return;
    // Set before the callback runs, so that a callback which opens another movie leaves the flag
    // cleared for that movie's own end.
    m_endReported = 1;
    if (HasCallback(m_messageTarget)) {
        CallOwnCallback(m_messageTarget, MWinMsg::Word(BinkWinMsg::MovieEnded, m_id), 0, 0);
    } else if (IWindowHost* host = GetWindowHost()) {
        host->PostToMainWindow(WM_USER, 0, 0);
    }
}

void classBinkWin::BuildDrawTree(CDrawManagerNode* parentNode)
{
    if (m_closed || !parentNode || IsHiddenInTree()) return;
    // A copy finished since the last build means new tile contents, which need a fresh node.
    // Otherwise the existing node is used again.
    if (m_video->TakeFrameCopied()) m_dirty = 1;
    if (!m_node || m_dirty) CreateNode();
    CDrawManagerNode* drawNode = CreateDrawManagerNode(m_node);
    if (!drawNode) return;
    drawNode->AddRef();
    parentNode->AddChild(drawNode);
    if (m_dirty) {
        auto* node = static_cast<CBinkWinNode*>(m_node);
        CMWinNode* overlay = node->GetOverlay();
        node->ReleaseQuad();
        bool ended = false;
        if (m_movie) {
            AdvanceFrame();
            if (m_atEnd && !m_finished) {
                // A loop count of 0 or more takes precedence over m_loop. SetLoopCount(2) plays
                // the movie three times: the count goes 2, 1, 0, and the next end is final.
                if (m_loopsLeft >= 0) {
                    if (m_loopsLeft == 0) {
                        m_loop = 0;
                        ended = !m_holdAtEnd;
                        m_finished = m_holdAtEnd;
                    } else {
                        --m_loopsLeft;
                        Rewind();
                        AdvanceFrame();
                    }
                } else if (m_loop) {
                    Rewind();
                    AdvanceFrame();
                } else if (m_holdAtEnd) {
                    m_finished = 1;
                } else {
                    ended = true;
                }
            }
            if (ended) {
                overlay->SetQuad(m_backgroundQuad, m_backgroundIndices);
                overlay->SetPrimitiveCount(2);
                // Cleared before ReportEnd, because a callback that opens another movie sets
                // m_dirty again and that must not be lost.
                m_dirty = 0;
                ReportEnd();
            } else if (m_video->AreTexturesReady()) {
                // The quads are strips and need no indices, with two triangles per tile. Until the
                // textures are ready m_dirty stays set, so the next build tries again.
                node->SetQuad(m_movieQuads, nullptr);
                const std::vector<CTextureWrapper*> tiles = m_video->GetTiles();
                node->SetTiles(tiles);
                for (CTextureWrapper* t : tiles) t->Release();   // the node took its own
                node->SetPrimitiveCount(2 * m_tileCount);
                m_dirty = 0;
            }
        } else if (m_painter && m_pictureMode) {
            // The picture is tried again at each build until the painter succeeds.
            if (SUCCEEDED(m_painter->UpdateNode(overlay))) m_dirty = 0;
        } else {
            overlay->SetQuad(m_backgroundQuad, m_backgroundIndices);
            overlay->SetPrimitiveCount(2);
            // The window stays dirty until both buffers are loaded, so the background is set again
            // on later builds.
            if (m_backgroundQuad && m_backgroundQuad->IsLoaded() && m_backgroundIndices &&
                m_backgroundIndices->IsLoaded())
                m_dirty = 0;
        }
        m_node->SetText(m_text.c_str());
        m_node->SetDrawRoot(FindDrawRoot());
        const RECT rect = GetScreenRect();
        m_node->SetDrawState(m_fontName.c_str(), &rect, m_textFormat, m_textColor, m_shadowOffset, m_shadowColor,
                             HasTextOutline(), 0, 0, 0, 0);
    }
    // Children hang below this window's draw node. The snapshot keeps the loop valid if the child
    // list changes while they build.
    for (MWin* child : SnapshotChildren()) child->BuildDrawTree(drawNode);
    drawNode->Release();
}

void classBinkWin::SkipMovie(WPARAM first, LPARAM second)
{
    // The movie is closed before the parent is told, so a parent that opens the next one in its
    // handler does not have it closed again.
    CloseMovie();
    NotifyParent(this, MWinMsg::Word(BinkWinMsg::MovieSkipped, m_id), first, second);
}

int32_t classBinkWin::VideoCallback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    auto* self = static_cast<classBinkWin*>(window);
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    if (self->m_pictureMode) return int32_t(NotifyParent(self, MWinMsg::Word(code, self->m_id), first, second));
    if (code < MWinMsg::LeftClick || code > MWinMsg::FrameUpdate) return 0;
    switch (code) {
    case MWinMsg::LeftClick:
        // A click skips only a full-screen movie past frame 10, so from frame 11 on; any other
        // click goes to the parent under this window's id.
        if (self->CoversScreen() && self->m_movie && self->m_movie->FrameNum > 10) {
            self->SkipMovie(first, second);
            return 1;
        }
        return int32_t(NotifyParent(self, MWinMsg::Word(code, self->m_id), first, second));
    case MWinMsg::Character:
    case MWinMsg::KeyDown: {
        const uint32_t key = uint32_t(first) & MWinKey::NumberMask;
        // Space, Escape and Enter skip at any frame, without the click's conditions. Other keys
        // are consumed too and do not reach the parent from here.
        if (key == MWinKey::Space || key == MWinKey::Escape || key == MWinKey::Enter) self->SkipMovie(first, second);
        return 1;
    }
    case MWinMsg::FrameUpdate:
        if (!self->m_finished) self->AdvanceFrame();
        return 0;
    default:
        return 0;
    }
}
