// One level (or cube face) of a texture or surface: its GL home and its lockable memory copy.
#pragma once

#include <epoxy/gl.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/FormatTable.h"

namespace bx::d3d9 {

// Texture unit used for uploads and read-backs, so that the units the device binds for drawing
// (0..19) keep their textures.
inline constexpr GLuint kScratchTextureUnit = 23;

// Empties GL's error queue, so that the error read after an allocation is that allocation's
// own and not one an earlier call left behind.
inline void DrainGlErrors()
{
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Counts unlocks that left memory to upload, so the device re-flushes bound textures only then.
extern std::atomic<uint64_t> g_uploadGeneration;

// An Image9 belongs to a TextureStorage9. Lock hands out memory in Direct3D's layout; the GL
// copy is read back on a lock when the GPU may have written it, and written on the next use
// after an unlock that may have changed the memory.
class Image9 {
public:
    Image9(const FormatInfo* info, GLenum imageTarget, GLuint name, GLint level, uint32_t width, uint32_t height,
           uint32_t depth, bool memoryOnly);
    Image9(const Image9&) = delete;
    Image9& operator=(const Image9&) = delete;

    const FormatInfo& Info() const { return *info_; }
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    uint32_t Depth() const { return depth_; }
    GLenum ImageTarget() const { return imageTarget_; }
    GLuint Name() const { return name_; }
    GLint Level() const { return level_; }
    bool MemoryOnly() const { return memoryOnly_; }
    bool Locked() const { return locked_; }
    uint32_t Pitch() const { return RowPitch(*info_, width_); }
    size_t SliceSize() const { return ImageSize(*info_, width_, height_); }

    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT LockBox(D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags);
    HRESULT Unlock();

    // The GPU wrote the GL copy (rendering, StretchRect, ColorFill): the memory is stale.
    void GpuWrote()
    {
        Flush();
        memoryValid_ = false;
    }
    // Writes pending memory changes to GL; call with the context current, before GL reads it.
    bool Flush();   // true when it wrote
    // Makes the memory copy current and returns it (reading back from GL when needed).
    std::vector<uint8_t>& Memory();
    // Replaces the whole image from memory in Direct3D's layout (size SliceSize() * Depth()).
    void Write(const uint8_t* bytes);

private:
    void ReadBack();

    const FormatInfo* info_;
    GLenum imageTarget_;
    GLuint name_;
    GLint level_;
    uint32_t width_, height_, depth_;
    bool memoryOnly_;
    std::vector<uint8_t> memory_;
    bool memoryValid_ = false;
    bool uploadPending_ = false;
    bool locked_ = false;
    DWORD lockFlags_ = 0;
};

} // namespace bx::d3d9
