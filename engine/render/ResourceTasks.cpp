// The renderer core's resource and utility tasks.
#include "engine/render/ResourceTasks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/FileIndex.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CSpriteWrapper.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/IGFXBuffer.h"
#include "engine/render/IGFXSurface.h"
#include "engine/render/IRenderer.h"
#include "platform/win32/Files.h"
#include "platform/win32/PathResolver.h"

namespace {

// The global draw manager's renderer for one call, released at the end of the scope.
class TaskRenderer {
public:
    // Stays null when there is no draw manager or it has no renderer, so a caller must test get()
    // before using the arrow.
    TaskRenderer()
    {
        if (CDrawManager* manager = GetDrawManager()) m_renderer = manager->GetRenderer();
    }
    ~TaskRenderer() { if (m_renderer) m_renderer->Release(); }
    IRenderer* operator->() const { return m_renderer; }
    IRenderer* get() const { return m_renderer; }
    TaskRenderer(const TaskRenderer&) = delete;
    TaskRenderer& operator=(const TaskRenderer&) = delete;

private:
    IRenderer* m_renderer = nullptr;
};

void* CopyBlock(const void* data, uint32_t bytes)
{
    if (!data || bytes == 0) return nullptr;
    void* copy = std::malloc(bytes);
    if (copy) std::memcpy(copy, data, bytes);
    return copy;
}

// Maps the buffer, copies at most its size and unmaps; true when the copy was made.
bool FillBuffer(IGFXBuffer* buffer, int32_t mode, bool wait, const void* data, uint32_t bytes)
{
    void* target = nullptr;
    if (FAILED(buffer->Map(mode, &target, wait)) || !target) return false;
    // Extra bytes are dropped: 4096 bytes offered to a 1024-byte buffer copy 1024. With less data
    // the rest of the buffer is not written.
    std::memcpy(target, data, std::min(bytes, buffer->GetByteSize()));
    buffer->Unmap();
    return true;
}

std::string FolderOf(const std::string& path)
{
    // Both separators count: "ui\a.dds" gives "ui", "a.dds" gives "." and "/a.dds" gives "/",
    // which would otherwise become an empty folder.
    const size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) return ".";
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

} // namespace

// Hands the callback a temporary path and puts the result in place of the target only after it
// succeeded, so a failed or half-finished write leaves the old file as it was.
HRESULT ReplaceFileSafely(const std::string& path, const std::function<HRESULT(const char* temporary)>& write)
{
    if (path.empty()) return E_INVALIDARG;
    char temporary[MAX_PATH] = {};
    // The temporary lies in the target's own folder because MoveFileExA without
    // MOVEFILE_COPY_ALLOWED cannot cross volumes. With 0 as the number, Windows picks a unique
    // name and creates the file at once, so it exists before the callback runs.
    if (GetTempFileNameA(FolderOf(path).c_str(), "bxs", 0, temporary) == 0) return E_FAIL;
    HRESULT hr = write(temporary);
    if (SUCCEEDED(hr) && !MoveFileExA(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING)) hr = E_FAIL;
    // Covers a failed write and a failed move alike; otherwise the file made above would stay
    // behind.
    if (FAILED(hr)) DeleteFileA(temporary);
    return hr;
}

// ---- buffers -----------------------------------------------------------------------------------

CUpdateVertexBufferTask::CUpdateVertexBufferTask(const void* data, uint32_t bytes, TaskFreeFunction freeFunction,
                                                 int32_t elementCount, CVertexBufferWrapper* buffer, int32_t mapMode,
                                                 bool wait)
    : m_buffer(buffer), m_bytes(bytes), m_mapMode(mapMode), m_elementCount(elementCount), m_wait(wait),
      m_free(freeFunction), m_ownsCopy(freeFunction == nullptr)
{
    if (m_buffer) m_buffer->AddRef();
    // Without a free function the data is copied now, so the caller may reuse its memory at once.
    // With one the task takes over the pointer itself, which must stay valid until the destructor
    // passes it to that function.
    m_data = m_ownsCopy ? CopyBlock(data, bytes) : const_cast<void*>(data);
    if (m_ownsCopy && !m_data) m_bytes = 0;
}

CUpdateVertexBufferTask::~CUpdateVertexBufferTask()
{
    if (m_ownsCopy) std::free(m_data);
    else if (m_free && m_data) m_free(m_data);
    if (m_buffer) m_buffer->Release();
}

void CUpdateVertexBufferTask::Execute()
{
    if (m_buffer && m_data && m_bytes) {
        if (!m_buffer->IsLoaded()) m_buffer->Reload();
        if (m_elementCount) m_buffer->SetVertexCount(m_elementCount);
        if (IGFXBuffer* buffer = m_buffer->GetBuffer(true)) {
            FillBuffer(buffer, m_mapMode, m_wait, m_data, m_bytes);
            buffer->Release();
        }
    }
    // Reached even when there was no buffer or the map failed, so an update is tried once; the
    // index-buffer task below stays open in those cases.
    Complete();
}

CUpdateIndexBufferTask::CUpdateIndexBufferTask(const void* data, uint32_t bytes, TaskFreeFunction freeFunction,
                                               int32_t elementCount, CIndexBufferWrapper* buffer, int32_t mapMode,
                                               bool wait)
    : m_buffer(buffer), m_bytes(bytes), m_elementCount(elementCount), m_mapMode(mapMode), m_wait(wait),
      m_free(freeFunction)
{
    if (m_buffer) m_buffer->AddRef();
    if (!m_free) {
        m_data = CopyBlock(data, bytes);
        m_free = std::free;
        if (!m_data) m_bytes = 0;
    } else {
        m_data = const_cast<void*>(data);
    }
}

// Fills the buffer with the running indices 0 to count - 1: a count of 6 with 16-bit indices makes
// 12 bytes holding 0 to 5. Counts above 65536 need index32, because a 16-bit index starts again at
// 0 there.
CUpdateIndexBufferTask::CUpdateIndexBufferTask(CIndexBufferWrapper* buffer, int32_t count, bool index32,
                                               int32_t mapMode, bool wait)
    : m_buffer(buffer), m_bytes(0), m_elementCount(count), m_index32(index32), m_mapMode(mapMode), m_wait(wait),
      m_free(std::free)
{
    if (m_buffer) m_buffer->AddRef();
    if (count <= 0) return;
    const size_t size = static_cast<size_t>(count) * (index32 ? 4 : 2);
    m_data = std::malloc(size);
    if (!m_data) return;
    m_bytes = static_cast<uint32_t>(size);
    for (int32_t i = 0; i < count; ++i) {
        if (index32) static_cast<uint32_t*>(m_data)[i] = static_cast<uint32_t>(i);
        else static_cast<uint16_t*>(m_data)[i] = static_cast<uint16_t>(i);
    }
}

CUpdateIndexBufferTask::~CUpdateIndexBufferTask()
{
    if (m_free && m_data) m_free(m_data);
    if (m_buffer) m_buffer->Release();
}

void CUpdateIndexBufferTask::Execute()
{
    // With nothing to copy a later pass could do no better, so the task ends here.
    if (!m_buffer || !m_data || !m_bytes) {
        Complete();
        return;
    }
    if (!m_buffer->IsLoaded()) m_buffer->Reload();
    if (m_elementCount) m_buffer->SetIndexCount(m_elementCount);
    IGFXBuffer* buffer = m_buffer->GetBuffer(true);
    // Returning without Complete leaves the task open for another pass; a failed map below has the
    // same effect.
    if (!buffer) return;
    const bool copied = FillBuffer(buffer, m_mapMode, m_wait, m_data, m_bytes);
    buffer->Release();
    if (copied) Complete();
}

// ---- texture packs and sprites -------------------------------------------------------------------

CLoadTexturePack::CLoadTexturePack(const char* packName, std::function<void()> loaded)
    : m_pack(packName ? packName : ""), m_notify(std::move(loaded))
{
    // An indexed path replaces the name once, so the loaded checks and the load itself all use the
    // same string. An unknown name stays as given.
    if (const char* indexed = GetGlobalFileIndex().Find(m_pack.c_str(), FILEINDEX_TAG_ALL)) m_pack = indexed;
}

// A pack that is already loaded completes the task on the spot and answers 1. With a follow-up
// attached it answers 0 without asking the resource manager.
int CLoadTexturePack::RefusesFollowUp()
{
    if (HasFollowUp()) return 0;
    CResourceManager* resources = GetResourceManager();
    if (resources && resources->IsTexturePackLoaded(m_pack.c_str())) {
        Complete();
        return 1;
    }
    return 0;
}

void CLoadTexturePack::Execute()
{
    CResourceManager* resources = GetResourceManager();
    if (!resources) return;
    // The test comes first so that a loaded pack is not loaded again; when loading fails the task
    // stays open.
    if (resources->IsTexturePackLoaded(m_pack.c_str()) || SUCCEEDED(resources->LoadTexturePack(m_pack.c_str())))
        Complete();
}

void CLoadTexturePack::OnComplete()
{
    // The lock is held while the callback runs, so DetachNotify waits for a running callback. The
    // callback itself must not call DetachNotify, since std::mutex cannot be locked twice by one
    // thread.
    std::lock_guard<std::mutex> guard(m_notifyLock);
    if (m_notify) m_notify();
}

void CLoadTexturePack::DetachNotify()
{
    std::lock_guard<std::mutex> guard(m_notifyLock);
    // Once this returns the callback will not start again, so whatever it captured may be
    // destroyed.
    m_notify = nullptr;
}

CCreateSpriteTask::CCreateSpriteTask(const char* name, CSpriteWrapper** result)
    : m_name(name ? name : ""), m_result(result)
{
}

void CCreateSpriteTask::Execute()
{
    CResourceManager* resources = GetResourceManager();
    CSpriteWrapper* sprite = resources ? resources->GetSprite(m_name.c_str(), false) : nullptr;
    if (!sprite) return;
    // The sprite's reference passes to the caller, whose pointer has to stay valid until the task
    // has run. Without a pointer the reference is dropped here.
    if (m_result) *m_result = sprite;
    else sprite->Release();
    Complete();
}

// ---- saving textures and screenshots -------------------------------------------------------------

namespace {

// Files that queued save tasks will write, by their file-system path without case, each with the
// number of saves pending.
std::mutex g_savesLock;
std::map<std::string, int32_t> g_saves;

// Forward slashes and ASCII lower case: how saved files and index names are compared.
std::string Folded(std::string text)
{
    for (char& c : text) c = c == '\\' ? '/' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

std::string SaveKey(const std::string& path)
{
    const std::string resolved = bx::path::Resolve(path);
    return Folded(resolved.empty() ? path : resolved);
}

} // namespace

bool IsTextureFileBeingSaved(const std::string& path)
{
    if (path.empty()) return false;
    const std::string key = SaveKey(path);
    std::lock_guard<std::mutex> guard(g_savesLock);
    return g_saves.count(key) != 0;
}

bool IsIndexNameBeingSaved(const std::string& name)
{
    if (name.empty()) return false;
    // The leading slash makes the match begin at a folder boundary: "ui/a.dds" fits
    // "c:/data/ui/a.dds" but not "c:/data/gui/a.dds".
    const std::string tail = "/" + Folded(name);
    std::lock_guard<std::mutex> guard(g_savesLock);
    for (const auto& [key, count] : g_saves)
        if (key.size() >= tail.size() && key.compare(key.size() - tail.size(), tail.size(), tail) == 0) return true;
    return false;
}

CSaveTextureToFileTask::CSaveTextureToFileTask(CTextureWrapper* texture, const char* path)
    : m_texture(texture), m_path(path ? path : "")
{
    if (m_texture) m_texture->AddRef();
    if (m_texture && !m_path.empty()) {
        const std::string key = SaveKey(m_path);
        std::lock_guard<std::mutex> guard(g_savesLock);
        // Counted when the task is built, not when it runs, so a queued save is already visible.
        // Two saves to one file make 2, and the first to finish leaves 1.
        ++g_saves[key];
        m_saving = true;
    }
}

CSaveTextureToFileTask::~CSaveTextureToFileTask()
{
    // Takes back the count of a task destroyed before it finished.
    EndSave();
    if (m_texture) m_texture->Release();
}

void CSaveTextureToFileTask::EndSave()
{
    // Execute and the destructor both come here; the flag keeps the count from being lowered
    // twice.
    if (!m_saving) return;
    m_saving = false;
    const std::string key = SaveKey(m_path);
    std::lock_guard<std::mutex> guard(g_savesLock);
    auto it = g_saves.find(key);
    // The entry must go at 0, since the queries test whether a key is present, not its number.
    if (it != g_saves.end() && --it->second <= 0) g_saves.erase(it);
}

int32_t CSaveTextureToFileTask::FormatOfPath(const char* path)
{
    static const struct {
        const char* extension;
        int32_t format;
    } kFormats[] = {{".bmp", 0}, {".jpg", 1}, {".tga", 2}, {".dds", 4}, {".ppm", 5}, {".dib", 6}, {".hdr", 7}, {".pfm", 8}};
    if (!path) return 3;
    // Only the file name is searched for a dot, so "v1.2/shot" has no extension and gives 3, while
    // "shot.TGA" gives 2.
    const char* file = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') file = p + 1;
    const char* dot = std::strrchr(file, '.');
    if (!dot) return 3;
    std::string extension(dot);
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (const auto& f : kFormats)
        if (extension == f.extension) return f.format;
    return 3;
}

void CSaveTextureToFileTask::Execute()
{
    if (!m_texture || m_path.empty()) {
        Complete();
        return;
    }
    // An unloaded texture leaves the task open and its file still marked as being saved.
    if (!m_texture->IsLoaded()) return;
    TaskRenderer renderer;
    if (!renderer.get()) {
        Complete();
        return;
    }
    // Taken from the real path, because the temporary file's extension says nothing about the
    // wanted format.
    const int32_t format = FormatOfPath(m_path.c_str());
    IGFXTexture* texture = m_texture->GetGFXObject();
    const HRESULT hr = ReplaceFileSafely(
        m_path, [&](const char* temporary) { return renderer->SaveTextureToFile(temporary, texture, format); });
    if (FAILED(hr)) {
        m_failed = true;
        DebugMessage("Could not save texture to %s (0x%08X); the old file is kept", m_path.c_str(),
                     static_cast<unsigned>(hr));
    } else if (CResourceManager* resources = AcquireResourceManager()) {
        // The cached texture of that path is stale now; the file becomes known to the index.
        resources->RemoveTexture(m_path.c_str(), false);
        resources->AddFile(m_path.c_str(), true);
        ReleaseResourceManager();
    }
    // Comes before Complete, so code that reacts to completion no longer finds the file marked as
    // being saved.
    EndSave();
    Complete();
}

CScreenShotTask::CScreenShotTask(const char* path, int32_t fileFormat) : m_path(path ? path : ""), m_format(fileFormat) {}

void CScreenShotTask::Execute()
{
    TaskRenderer renderer;
    // The messages about the back buffer and the save appear on the first pass alone, so repeated
    // attempts do not fill the log.
    const bool first = m_passes++ == 0;
    HRESULT hr = E_FAIL;
    if (renderer.get()) {
        IGFXSurface* back = nullptr;
        hr = renderer->GetBackBuffer(&back, 0, 0);
        if (FAILED(hr) || !back) {
            if (first) EchoDebugMessage("DrawManager::CreateScreenShotImage FAILED to get back buffer surface");
            hr = FAILED(hr) ? hr : E_FAIL;
        } else {
            hr = ReplaceFileSafely(
                m_path, [&](const char* temporary) { return renderer->SaveSurfaceToFile(temporary, back, m_format); });
            if (FAILED(hr) && first) EchoDebugMessage("DrawManager::CreateScreenShotImage FAILED to save surface to file");
        }
        if (back) back->Release();
    }
    if (SUCCEEDED(hr)) {
        Complete();
        return;
    }
    // A lost device refuses for a while; a save that can never succeed must not run forever.
    if (m_passes >= kMaxPasses) {
        // Giving up also completes the task, and m_failed tells it from a saved screenshot.
        m_failed = true;
        EchoDebugMessage("DrawManager::CreateScreenShotImage gave up on %s after %d attempts", m_path.c_str(), m_passes);
        Complete();
    }
}

// ---- camera, ambient colour and cursor ------------------------------------------------------------

CCameraSetViewTask::CCameraSetViewTask(const float view[16], const float projection[16])
{
    // Copied, because the task may run after the caller's arrays have changed. The size comes from
    // the member: view is a pointer here, whatever its declared 16.
    std::memcpy(m_view, view, sizeof m_view);
    std::memcpy(m_projection, projection, sizeof m_projection);
}

void CCameraSetViewTask::Execute()
{
    TaskRenderer renderer;
    if (renderer.get()) {
        D3DXMATRIX view, projection;
        std::memcpy(&view, m_view, sizeof m_view);
        std::memcpy(&projection, m_projection, sizeof m_projection);
        renderer->SetTransform(GFXTS_VIEW, &view);
        renderer->SetTransform(GFXTS_PROJECTION, &projection);
    }
    Complete();
}

void CUpdateAmbientColorTask::Execute()
{
    TaskRenderer renderer;
    const HRESULT hr = renderer.get() ? renderer->SetAmbientColor(m_color) : E_FAIL;
    if (SUCCEEDED(hr)) {
        Complete();
        return;
    }
    EchoDebugMessage("ERROR: Failed to set ambient color to %d", static_cast<int32_t>(m_color));
}

CUpdateMouseCursorImageTask::CUpdateMouseCursorImageTask(CTextureWrapper* image, CSurfaceWrapper* cursor,
                                                         int32_t frame, int32_t frameCount, uint32_t hotSpotX,
                                                         uint32_t hotSpotY)
    : m_image(image), m_cursor(cursor), m_frame(frame), m_frameCount(frameCount), m_hotSpotX(hotSpotX),
      m_hotSpotY(hotSpotY)
{
    if (m_image) m_image->AddRef();
    if (m_cursor) m_cursor->AddRef();
}

CUpdateMouseCursorImageTask::~CUpdateMouseCursorImageTask()
{
    if (m_image) m_image->Release();
    if (m_cursor) m_cursor->Release();
}

void CUpdateMouseCursorImageTask::Execute()
{
    // The task stays open until both the image and the cursor surface are loaded.
    if (!m_image || !m_image->IsLoaded() || !m_cursor || !m_cursor->IsLoaded()) return;
    TaskRenderer renderer;
    if (!renderer.get()) return;
    // A cursor folder's settings name the frames; a count below 1 is taken as one frame.
    const int32_t count = std::max(m_frameCount, 1);
    // The width of the picture itself comes first, as a texture can be wider than the picture in
    // it; GetWidth is used when that is not above 0.
    const int32_t imageWidth = m_image->GetImageWidth() > 0 ? m_image->GetImageWidth() : m_image->GetWidth();
    const int32_t frameWidth = imageWidth / count;
    // Frames lie side by side and count from 1: in a 128-wide image with 4 frames, frame 3 runs
    // from 64 to 96.
    m_source.left = frameWidth * (m_frame - 1);
    m_source.right = m_frame * frameWidth;
    m_source.top = 0;
    m_source.bottom = m_cursor->GetHeight();

    IGFXSurface* source = nullptr;
    m_image->GetSurfaceLevel(0, &source);
    IGFXSurface* target = m_cursor->GetSurface(true);
    const HRESULT copied = (source && target) ? renderer->LoadSurfaceFromSurface(target, nullptr, source, &m_source, 1)
                                              : E_FAIL;
    if (FAILED(copied)) {
        EchoDebugMessage("ERROR: FAILED to copy mouse cursor surface");
    } else {
        if (FAILED(renderer->SetCursorProperties(target, m_hotSpotX, m_hotSpotY)))
            EchoDebugMessage("ERROR: FAILED to set cursor properties");
    }
    if (source) source->Release();
    if (target) target->Release();
    // The copy alone decides; a refused cursor setting is logged but not tried again.
    if (SUCCEEDED(copied)) Complete();
}

// ---- texture tiles ---------------------------------------------------------------------------------

CUpdateTextureTilesTask::CUpdateTextureTilesTask(CVertexBufferWrapper* tiles) : m_tiles(tiles)
{
    if (m_tiles) m_tiles->AddRef();
}

CUpdateTextureTilesTask::~CUpdateTextureTilesTask()
{
    if (m_tiles) m_tiles->Release();
}

void CUpdateTextureTilesTask::SetColors(float red, float green, float blue, float alpha, bool alphaChanged)
{
    m_colors[0] = red;
    m_colors[1] = green;
    m_colors[2] = blue;
    m_colors[3] = alpha;
    m_alphaChanged = alphaChanged;
    m_colorChange = true;
}

void CUpdateTextureTilesTask::SetOffset(float x, float y)
{
    m_offsetX = x;
    m_offsetY = y;
    m_offsetChange = true;
}

void CUpdateTextureTilesTask::Execute()
{
    if (!m_colorChange && !m_offsetChange) return;
    if (!m_tiles || !m_tiles->IsLoaded() || m_tiles->GetVertexCount() <= 0) return;
    IGFXBuffer* buffer = m_tiles->GetBuffer(true);
    if (!buffer) return;
    void* mapped = nullptr;
    // Mapped for reading too, as the offset is added to the present position and untouched values
    // are written back.
    if (FAILED(buffer->Map(GFXMAP_READ_WRITE, &mapped, true)) || !mapped) {
        buffer->Release();
        return;
    }
    // Never past the buffer, whatever count was last written.
    const uint32_t count = std::min(static_cast<uint32_t>(m_tiles->GetVertexCount()), buffer->GetByteSize() / kVertexBytes);
    for (uint32_t i = 0; i < count; ++i) {
        auto* vertex = reinterpret_cast<uint8_t*>(mapped) + static_cast<size_t>(i) * kVertexBytes;
        // Floats 0 and 1 take the offset and 4 to 7 the colour; 2 and 3 go back unchanged.
        float values[8];
        std::memcpy(values, vertex, sizeof values);
        if (m_offsetChange) {
            // The offset is relative: x = 10 with an offset of 5 becomes 15, and a second task
            // would move it on from there. Colours replace the old values instead.
            values[0] += m_offsetX;
            values[1] += m_offsetY;
        }
        if (m_colorChange) std::memcpy(values + 4, m_colors, sizeof m_colors);
        std::memcpy(vertex, values, sizeof values);
    }
    buffer->Unmap();
    buffer->Release();
    Complete();
}
