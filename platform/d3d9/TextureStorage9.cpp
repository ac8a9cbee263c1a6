// Creation of GL textures and renderbuffers in Direct3D formats, and their mip chains.
#include "platform/d3d9/TextureStorage9.h"

#include <algorithm>

namespace bx::d3d9 {

// Allocates the GL texture or renderbuffer for a Direct3D format and size, and keeps one Image9
// for each face and level the application can see. Create must succeed before the rest is used: it
// fixes the level counts and the image order that Image relies on. Flush pushes unlocked images to
// GL and GpuWrote marks an image as changed by the GPU; for AUTOGENMIPMAP textures both end in
// GenerateMips. GL work on textures goes through one scratch texture unit and needs the current
// context.
uint32_t FullMipCount(uint32_t width, uint32_t height, uint32_t depth)
{
    // The largest side decides the count: 256x64x1 gives 9 levels, 256 down to 1. Odd sizes round
    // down, so 300 also gives 9.
    uint32_t size = std::max({width, height, depth});
    uint32_t count = 1;
    while (size > 1) {
        size >>= 1;
        ++count;
    }
    return count;
}

TextureStorage9::~TextureStorage9()
{
    // The images were built with name_, so they go before the GL object is deleted.
    images_.clear();
    // Zero means a memory-only texture, a failed or missing Create, or a call to Abandon; there is
    // nothing to delete.
    if (name_ == 0) return;
    if (kind_ == Kind::Renderbuffer)
        glDeleteRenderbuffers(1, &name_);
    else
        glDeleteTextures(1, &name_);
}

HRESULT TextureStorage9::Create(Kind kind, D3DFORMAT format, uint32_t width, uint32_t height, uint32_t depth,
                                uint32_t levels, DWORD usage, D3DPOOL pool, uint32_t samples)
{
    info_ = FindFormat(format);
    if (!info_ || info_->bytesPerBlock == 0 || width == 0 || height == 0 || depth == 0) return D3DERR_INVALIDCALL;
    kind_ = kind;
    usage_ = usage;
    pool_ = pool;
    samples_ = samples;
    // System-memory and scratch textures get no GL object, so GL support for their format is not
    // required. A renderbuffer gets one whatever its pool.
    const bool memoryOnly = (pool == D3DPOOL_SYSTEMMEM || pool == D3DPOOL_SCRATCH) && kind != Kind::Renderbuffer;
    if (!memoryOnly && !IsFormatSupported(format)) return D3DERR_INVALIDCALL;
    if (info_->compressed && kind == Kind::Volume) return D3DERR_INVALIDCALL;

    GLint maxSize = 0;
    glGetIntegerv(kind == Kind::Volume ? GL_MAX_3D_TEXTURE_SIZE
                  : kind == Kind::Cube ? GL_MAX_CUBE_MAP_TEXTURE_SIZE
                                       : GL_MAX_TEXTURE_SIZE,
                  &maxSize);
    if (maxSize > 0 && (width > static_cast<uint32_t>(maxSize) || height > static_cast<uint32_t>(maxSize) ||
                        depth > static_cast<uint32_t>(maxSize)))
        return D3DERR_INVALIDCALL;

    const uint32_t full = FullMipCount(width, height, kind == Kind::Volume ? depth : 1);
    if (kind == Kind::Renderbuffer) levels = 1;
    if (levels == 0 || levels > full) levels = (usage & D3DUSAGE_AUTOGENMIPMAP) || levels == 0 ? full : full;
    // GL gets the whole chain, but the application sees and locks only level 0.
    if (usage & D3DUSAGE_AUTOGENMIPMAP) {
        glLevels_ = full;
        levels_ = 1;
    } else {
        glLevels_ = levels;
        levels_ = levels;
    }

    // An error left over from earlier calls would otherwise be taken for a failed allocation by
    // the glGetError checks below.
    DrainGlErrors();
    if (kind == Kind::Renderbuffer) {
        target_ = GL_RENDERBUFFER;
        glGenRenderbuffers(1, &name_);
        glBindRenderbuffer(GL_RENDERBUFFER, name_);
        if (samples > 1)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samples), info_->glInternal,
                                             width, height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, info_->glInternal, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        images_.push_back(std::make_unique<Image9>(info_, GL_RENDERBUFFER, name_, 0, width, height, 1, false));
        return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY;
    }

    target_ = kind == Kind::Cube ? GL_TEXTURE_CUBE_MAP : kind == Kind::Volume ? GL_TEXTURE_3D : GL_TEXTURE_2D;
    const uint32_t faces = FaceCount();
    if (!memoryOnly) {
        glGenTextures(1, &name_);
        // Binding on the scratch unit leaves the textures bound on the other units alone. The
        // scratch unit stays active afterwards.
        glActiveTexture(GL_TEXTURE0 + kScratchTextureUnit);
        glBindTexture(target_, name_);
        for (uint32_t face = 0; face < faces; ++face) {
            const GLenum imageTarget = kind == Kind::Cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target_;
            for (uint32_t level = 0; level < glLevels_; ++level) {
                // Sides stop at 1 while the longer one goes on shrinking: level 5 of 256x16 is
                // 8x1.
                const uint32_t w = std::max(1u, width >> level), h = std::max(1u, height >> level);
                const uint32_t d = kind == Kind::Volume ? std::max(1u, depth >> level) : 1;
                if (kind == Kind::Volume)
                    glTexImage3D(GL_TEXTURE_3D, level, info_->glInternal, w, h, d, 0, info_->glFormat, info_->glType,
                                 nullptr);
                else if (info_->compressed)
                    glCompressedTexImage2D(imageTarget, level, info_->glInternal, w, h, 0,
                                           static_cast<GLsizei>(ImageSize(*info_, w, h)), nullptr);
                else
                    glTexImage2D(imageTarget, level, info_->glInternal, w, h, 0, info_->glFormat, info_->glType,
                                 nullptr);
            }
        }
        glTexParameteri(target_, GL_TEXTURE_BASE_LEVEL, 0);
        // GL's default maximum level is 1000; without this limit a chain that stops early would
        // count as incomplete when sampled with mipmaps.
        glTexParameteri(target_, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(glLevels_ - 1));
        if (!info_->depth) {
            const GLint swizzle[4] = {info_->swizzle[0], info_->swizzle[1], info_->swizzle[2], info_->swizzle[3]};
            glTexParameteriv(target_, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        }
        if (glGetError() != GL_NO_ERROR) return D3DERR_OUTOFVIDEOMEMORY;
    }
    // Runs for memory-only textures too, with name_ still 0. Faces form the outer loop because
    // Image computes its index from that order.
    for (uint32_t face = 0; face < faces; ++face) {
        const GLenum imageTarget = kind == Kind::Cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target_;
        for (uint32_t level = 0; level < levels_; ++level) {
            const uint32_t w = std::max(1u, width >> level), h = std::max(1u, height >> level);
            const uint32_t d = kind == Kind::Volume ? std::max(1u, depth >> level) : 1;
            images_.push_back(std::make_unique<Image9>(info_, imageTarget, name_, level, w, h, d, memoryOnly));
        }
    }
    return D3D_OK;
}

Image9* TextureStorage9::Image(uint32_t face, uint32_t level) const
{
    // Both bounds are checked because a level that is too large would land in the next face. With
    // 5 levels, face 2 level 3 is index 13.
    if (face >= FaceCount() || level >= levels_) return nullptr;
    return images_[face * levels_ + level].get();
}

void TextureStorage9::Flush()
{
    bool wrote = false;
    for (auto& image : images_) {
        // A locked image is passed over and stays for a later Flush, since the application may
        // still be writing to it.
        if (!image->Locked() && image->Flush()) wrote = true;
    }
    // Runs once after all images are written, so the chain is built from the final contents.
    if (wrote && (usage_ & D3DUSAGE_AUTOGENMIPMAP)) GenerateMips();
}

void TextureStorage9::GpuWrote(uint32_t face, uint32_t level)
{
    if (Image9* image = Image(face, level)) image->GpuWrote();
    // The lower levels derive from level 0, so only a write there makes them stale.
    if ((usage_ & D3DUSAGE_AUTOGENMIPMAP) && level == 0) GenerateMips();
}

void TextureStorage9::GenerateMips()
{
    if (name_ == 0 || kind_ == Kind::Renderbuffer || glLevels_ < 2 || info_->compressed) return;
    glActiveTexture(GL_TEXTURE0 + kScratchTextureUnit);
    glBindTexture(target_, name_);
    glGenerateMipmap(target_);
}

} // namespace bx::d3d9
