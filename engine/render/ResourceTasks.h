// The renderer core's own render tasks: buffer fills, texture packs, sprites, saving textures
// and screenshots, camera matrices, the ambient colour and the animated cursor's frame.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "engine/render/CDrawManagerTask.h"

class CVertexBufferWrapper;
class CIndexBufferWrapper;
class CSpriteWrapper;
class CTextureWrapper;
class CSurfaceWrapper;

// Frees a data block the task was given.
using TaskFreeFunction = void (*)(void* block);

// Copies data into a vertex buffer; completes also when the buffer cannot be mapped.
class CUpdateVertexBufferTask : public CDrawManagerTask {
public:
    // Without a free function the data is copied into a block the task owns.
    CUpdateVertexBufferTask(const void* data, uint32_t bytes, TaskFreeFunction freeFunction, int32_t elementCount,
                            CVertexBufferWrapper* buffer, int32_t mapMode, bool wait);
    ~CUpdateVertexBufferTask() override;
    const char* GetName() override { return "UpdateVertexBufferTask"; }
    void Execute() override;

private:
    CVertexBufferWrapper* m_buffer;
    void* m_data = nullptr;
    uint32_t m_bytes;
    int32_t m_mapMode;
    int32_t m_elementCount;
    bool m_wait;
    TaskFreeFunction m_free;
    bool m_ownsCopy;
};

// Copies indices into an index buffer; retried until the copy succeeds.
class CUpdateIndexBufferTask : public CDrawManagerTask {
public:
    CUpdateIndexBufferTask(const void* data, uint32_t bytes, TaskFreeFunction freeFunction, int32_t elementCount,
                           CIndexBufferWrapper* buffer, int32_t mapMode, bool wait);
    // The indices 0 .. count - 1, 32-bit with index32, else 16-bit.
    CUpdateIndexBufferTask(CIndexBufferWrapper* buffer, int32_t count, bool index32, int32_t mapMode, bool wait);
    ~CUpdateIndexBufferTask() override;
    const char* GetName() override { return "UpdateIndexBufferTask"; }
    void Execute() override;

    const void* GetData() const { return m_data; }
    uint32_t GetByteSize() const { return m_bytes; }
    bool GetWait() const { return m_wait; }

private:
    CIndexBufferWrapper* m_buffer;
    void* m_data = nullptr;
    uint32_t m_bytes;
    int32_t m_elementCount;
    bool m_index32 = false;
    int32_t m_mapMode;
    bool m_wait;
    TaskFreeFunction m_free;
};

// Registers a texture pack with the resource manager, retried until it loads.
class CLoadTexturePack : public CDrawManagerTask {
public:
    // The pack name is looked up in the global file index first; loaded (may be empty) is
    // called on the render thread once the pack is registered.
    CLoadTexturePack(const char* packName, std::function<void()> loaded);
    const char* GetName() override { return "LoadTexturePackTask"; }
    int RefusesFollowUp() override;
    void Execute() override;
    void OnComplete() override;
    const std::string& GetPackName() const { return m_pack; }
    // The window that asked is going away: the completion is no longer told.
    void DetachNotify();

private:
    std::string m_pack;
    std::mutex m_notifyLock;   // completion runs on the render thread
    std::function<void()> m_notify;
};

class CCreateSpriteTask : public CDrawManagerTask {
public:
    // The sprite's reference goes into the slot when one is given.
    CCreateSpriteTask(const char* name, CSpriteWrapper** result);
    const char* GetName() override { return "CreateSpriteTask"; }
    void Execute() override;

private:
    std::string m_name;
    CSpriteWrapper** m_result;
};

// Writes a loaded texture to a file through a temporary file of its own in the target folder,
// which replaces the target only once it was written completely; a save that fails keeps the
// old file, logs once, sets Failed and completes.
// Whether a queued save task has yet to write the file of this path: a picture made on the render
// thread may be asked for by its file before the save ran, and its load then waits for the save.
bool IsTextureFileBeingSaved(const std::string& path);
// Whether a queued save will write a file that the index will know by the name (a key below a
// root folder, such as "Gfx\\Candidates\\Name.png"): the picture is on its way, not missing.
bool IsIndexNameBeingSaved(const std::string& name);

class CSaveTextureToFileTask : public CDrawManagerTask {
public:
    CSaveTextureToFileTask(CTextureWrapper* texture, const char* path);
    ~CSaveTextureToFileTask() override;
    const char* GetName() override { return "CSaveTextureToFileTask"; }
    void Execute() override;
    bool Failed() const { return m_failed; }

    // The image file format of an extension (".bmp" 0, ".jpg" 1, ".tga" 2, ".dds" 4, ".ppm" 5,
    // ".dib" 6, ".hdr" 7, ".pfm" 8; anything else 3, PNG), compared without regard to case.
    static int32_t FormatOfPath(const char* path);

private:
    // The file is written (or will never be): loads of it stop waiting.
    void EndSave();

    CTextureWrapper* m_texture;
    std::string m_path;
    bool m_failed = false;
    bool m_saving = false;
};

class CCameraSetViewTask : public CDrawManagerTask {
public:
    CCameraSetViewTask(const float view[16], const float projection[16]);
    const char* GetName() override { return "CameraSetViewTask"; }
    void Execute() override;

private:
    float m_view[16];
    float m_projection[16];
};

class CUpdateAmbientColorTask : public CDrawManagerTask {
public:
    explicit CUpdateAmbientColorTask(uint32_t color) : m_color(color) {}
    const char* GetName() override { return "UpdateAmbientLight"; }
    void Execute() override;

private:
    uint32_t m_color;
};

// Saves the back buffer to a file. Retried while the back buffer cannot be had or saved (a lost
// device answers so for a while), but dropped with one line after kMaxPasses passes.
class CScreenShotTask : public CDrawManagerTask {
public:
    static constexpr int kMaxPasses = 600;   // about ten seconds of frames
    CScreenShotTask(const char* path, int32_t fileFormat);
    const char* GetName() override { return "ScreenShotTask"; }
    void Execute() override;
    bool Failed() const { return m_failed; }

private:
    std::string m_path;
    int32_t m_format;
    int m_passes = 0;
    bool m_failed = false;
};

// Shows one frame of an animated cursor image (frames side by side) on the device cursor.
class CUpdateMouseCursorImageTask : public CDrawManagerTask {
public:
    CUpdateMouseCursorImageTask(CTextureWrapper* image, CSurfaceWrapper* cursor, int32_t frame, int32_t frameCount,
                                uint32_t hotSpotX, uint32_t hotSpotY);
    ~CUpdateMouseCursorImageTask() override;
    void Execute() override;
    // The source rectangle of the frame (after the first Execute).
    const RECT& GetSourceRect() const { return m_source; }

private:
    CTextureWrapper* m_image;
    CSurfaceWrapper* m_cursor;
    int32_t m_frame;
    int32_t m_frameCount;
    uint32_t m_hotSpotX;
    uint32_t m_hotSpotY;
    RECT m_source{};
};

// Shifts and/or recolours the 40-byte vertices of a window's texture tiles in place (position
// x, y, z, w, then red, green, blue, alpha as floats, then u, v). Without either change it stays
// queued doing nothing; the creator always sets one.
class CUpdateTextureTilesTask : public CDrawManagerTask {
public:
    static constexpr uint32_t kVertexBytes = 40;
    explicit CUpdateTextureTilesTask(CVertexBufferWrapper* tiles);
    ~CUpdateTextureTilesTask() override;
    const char* GetName() override { return "UpdateTextureTilesTask"; }
    void Execute() override;
    // Colour components 0 to 1; alphaChanged tells whether the alpha is new.
    void SetColors(float red, float green, float blue, float alpha, bool alphaChanged);
    void SetOffset(float x, float y);

private:
    CVertexBufferWrapper* m_tiles;
    bool m_colorChange = false;
    bool m_offsetChange = false;
    bool m_alphaChanged = false;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    float m_colors[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// Writes path completely through a fresh temporary file of its folder (write fills it), then
// puts it in place of path; the old file stays when anything fails. S_OK or the failure.
HRESULT ReplaceFileSafely(const std::string& path, const std::function<HRESULT(const char* temporary)>& write);
