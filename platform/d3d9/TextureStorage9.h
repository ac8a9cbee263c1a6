// The GL object behind a texture or stand-alone surface, with one Image9 per level and face.
#pragma once

#include <memory>
#include <vector>

#include "platform/d3d9/Image9.h"

namespace bx::d3d9 {

class TextureStorage9 {
public:
    enum class Kind { Texture2D, Cube, Volume, Renderbuffer };

    TextureStorage9() = default;
    TextureStorage9(const TextureStorage9&) = delete;
    TextureStorage9& operator=(const TextureStorage9&) = delete;
    ~TextureStorage9();   // deletes the GL object: the device's context must be current

    // Creates the GL object (none for memory-only pools). levels 0 asks for the full chain;
    // samples > 1 only for Renderbuffer. Returns D3DERR_INVALIDCALL or D3DERR_OUTOFVIDEOMEMORY.
    HRESULT Create(Kind kind, D3DFORMAT format, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                   DWORD usage, D3DPOOL pool, uint32_t samples);

    Kind GetKind() const { return kind_; }
    GLenum Target() const { return target_; }
    GLuint Name() const { return name_; }
    const FormatInfo& Info() const { return *info_; }
    D3DFORMAT Format() const { return info_->format; }
    DWORD Usage() const { return usage_; }
    D3DPOOL Pool() const { return pool_; }
    uint32_t LevelCount() const { return levels_; }
    uint32_t Samples() const { return samples_; }
    uint32_t FaceCount() const { return kind_ == Kind::Cube ? 6 : 1; }
    Image9* Image(uint32_t face, uint32_t level) const;
    bool MemoryOnly() const { return name_ == 0; }
    // Forgets the GL object without deleting it (the context cannot be made current here).
    void Abandon() { name_ = 0; }

    // Writes every pending unlock to GL (before sampling or copying from it).
    void Flush();
    // The GPU wrote level 0 of a face; regenerates the chain for AUTOGENMIPMAP textures.
    void GpuWrote(uint32_t face, uint32_t level);
    void GenerateMips();

    DWORD lod = 0;          // SetLOD of a managed texture
    DWORD appliedLod = 0;   // the base level last given to GL
    D3DTEXTUREFILTERTYPE autoGenFilter = D3DTEXF_LINEAR;

private:
    Kind kind_ = Kind::Texture2D;
    const FormatInfo* info_ = nullptr;
    GLenum target_ = 0;
    GLuint name_ = 0;
    DWORD usage_ = 0;
    D3DPOOL pool_ = D3DPOOL_DEFAULT;
    uint32_t levels_ = 0;
    uint32_t glLevels_ = 0;
    uint32_t samples_ = 0;
    std::vector<std::unique_ptr<Image9>> images_;   // face-major: images_[face * levels_ + level]
};

uint32_t FullMipCount(uint32_t width, uint32_t height, uint32_t depth);

} // namespace bx::d3d9
