// Locking, read-back and upload of one texture level or surface.
#include "platform/d3d9/Image9.h"

#include <cstring>

namespace bx::d3d9 {

// Keeps a memory copy and a GL copy of one image in step through two flags: memoryValid_ says the
// bytes in memory_ may be used, and uploadPending_ says they still have to go to GL. A lock gets
// its bytes through Memory(), which reads back from GL when they are stale. Unlock and Write mark
// the bytes pending and raise this counter, and a later Flush uploads the whole image. ReadBack
// and Flush make GL calls, so a lock can need the context current just as Flush does.
std::atomic<uint64_t> g_uploadGeneration{1};

Image9::Image9(const FormatInfo* info, GLenum imageTarget, GLuint name, GLint level, uint32_t width, uint32_t height,
               uint32_t depth, bool memoryOnly)
    : info_(info), imageTarget_(imageTarget), name_(name), level_(level), width_(width), height_(height),
      depth_(depth), memoryOnly_(memoryOnly)
{
    // With no GL copy to read, the zeroed buffer is the content from the start. Other images leave
    // memory_ empty until it is first needed.
    if (memoryOnly_) {
        memory_.assign(SliceSize() * depth_, 0);
        memoryValid_ = true;
    }
}

std::vector<uint8_t>& Image9::Memory()
{
    if (!memoryValid_) ReadBack();
    return memory_;
}

void Image9::ReadBack()
{
    // GL writes straight into this buffer, so it must have its full size before the read below.
    memory_.resize(SliceSize() * depth_);
    memoryValid_ = true;
    // Images without a readable texture keep what memory_ holds, with newly added bytes zero, and
    // still count as valid.
    if (memoryOnly_ || name_ == 0 || imageTarget_ == GL_RENDERBUFFER) return;
    // Image calls name a single cube face, but glBindTexture takes only the cube map target
    // itself.
    GLenum bindTarget = imageTarget_;
    if (imageTarget_ >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && imageTarget_ <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z)
        bindTarget = GL_TEXTURE_CUBE_MAP;
    glActiveTexture(GL_TEXTURE0 + kScratchTextureUnit);
    glBindTexture(bindTarget, name_);
    // Alignment 1 makes GL write rows without padding; at its default of 4, a 15-byte row would
    // take 16 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (info_->compressed)
        glGetCompressedTexImage(imageTarget_, level_, memory_.data());
    else
        glGetTexImage(imageTarget_, level_, info_->glFormat, info_->glType, memory_.data());
}

bool Image9::Flush()
{
    if (!uploadPending_ || memoryOnly_ || name_ == 0 || imageTarget_ == GL_RENDERBUFFER) return false;
    // Clearing the flag makes further calls return at once until the next Unlock or Write sets it
    // again.
    uploadPending_ = false;
    GLenum bindTarget = imageTarget_;
    if (imageTarget_ >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && imageTarget_ <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z)
        bindTarget = GL_TEXTURE_CUBE_MAP;
    glActiveTexture(GL_TEXTURE0 + kScratchTextureUnit);
    glBindTexture(bindTarget, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Zero means rows are as long as the upload is wide; a length left by another upload would
    // skew the image.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const GLsizei size = static_cast<GLsizei>(memory_.size());
    if (imageTarget_ == GL_TEXTURE_3D) {
        if (info_->compressed)
            glCompressedTexSubImage3D(GL_TEXTURE_3D, level_, 0, 0, 0, width_, height_, depth_, info_->glInternal,
                                      size, memory_.data());
        else
            glTexSubImage3D(GL_TEXTURE_3D, level_, 0, 0, 0, width_, height_, depth_, info_->glFormat, info_->glType,
                            memory_.data());
    } else if (info_->compressed) {
        glCompressedTexSubImage2D(imageTarget_, level_, 0, 0, width_, height_, info_->glInternal, size,
                                  memory_.data());
    } else {
        glTexSubImage2D(imageTarget_, level_, 0, 0, width_, height_, info_->glFormat, info_->glType, memory_.data());
    }
    return true;
}

void Image9::Write(const uint8_t* bytes)
{
    memory_.assign(bytes, bytes + SliceSize() * depth_);
    memoryValid_ = true;
    // The bytes cover the whole image, so nothing has to be read back first, and a memory-only
    // image has no GL copy to update.
    uploadPending_ = !memoryOnly_;
    ++g_uploadGeneration;
}

HRESULT Image9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (!locked || locked_ || imageTarget_ == GL_RENDERBUFFER) return D3DERR_INVALIDCALL;
    RECT r = {0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
    if (rect) {
        // Left and top are known to be non-negative and right and bottom to be larger, so the
        // unsigned casts cannot wrap.
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            static_cast<uint32_t>(rect->right) > width_ || static_cast<uint32_t>(rect->bottom) > height_)
            return D3DERR_INVALIDCALL;
        // A pointer can address only the start of a 4x4 block, so left 8 is accepted and left 6 is
        // refused.
        if (info_->compressed && ((rect->left & 3) || (rect->top & 3))) return D3DERR_INVALIDCALL;
        r = *rect;
    }
    // Marking the memory valid before Memory() runs skips the read-back. The old bytes are not
    // cleared.
    if (flags & D3DLOCK_DISCARD) {
        memory_.resize(SliceSize() * depth_);
        memoryValid_ = true;
    }
    std::vector<uint8_t>& memory = Memory();
    const uint32_t pitch = Pitch();
    size_t offset;
    // Compressed offsets count blocks: with 8 bytes per block, left 8 and top 4 give one pitch
    // plus 2 * 8 = 16 bytes.
    if (info_->compressed)
        offset = static_cast<size_t>(r.top / 4) * pitch + static_cast<size_t>(r.left / 4) * info_->bytesPerBlock;
    else
        offset = static_cast<size_t>(r.top) * pitch + static_cast<size_t>(r.left) * info_->bytesPerBlock;
    locked->Pitch = static_cast<INT>(pitch);
    locked->pBits = memory.data() + offset;
    locked_ = true;
    lockFlags_ = flags;
    return D3D_OK;
}

HRESULT Image9::LockBox(D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags)
{
    if (!locked || locked_) return D3DERR_INVALIDCALL;
    // The field order is left, top, right, bottom, front, back, so this covers the whole volume.
    D3DBOX b = {0, 0, width_, height_, 0, depth_};
    if (box) {
        if (box->Left >= box->Right || box->Top >= box->Bottom || box->Front >= box->Back || box->Right > width_ ||
            box->Bottom > height_ || box->Back > depth_)
            return D3DERR_INVALIDCALL;
        if (info_->compressed && ((box->Left & 3) || (box->Top & 3))) return D3DERR_INVALIDCALL;
        b = *box;
    }
    if (flags & D3DLOCK_DISCARD) {
        memory_.resize(SliceSize() * depth_);
        memoryValid_ = true;
    }
    std::vector<uint8_t>& memory = Memory();
    const size_t pitch = Pitch();
    const size_t slice = SliceSize();
    const size_t x = info_->compressed ? (b.Left / 4) * info_->bytesPerBlock : b.Left * info_->bytesPerBlock;
    const size_t y = info_->compressed ? b.Top / 4 : b.Top;
    locked->RowPitch = static_cast<INT>(pitch);
    locked->SlicePitch = static_cast<INT>(slice);
    // With a slice of 1024, a pitch of 64 and 4 bytes per pixel, front 2, top 3, left 5 gives 2048
    // + 192 + 20 = 2260.
    locked->pBits = memory.data() + b.Front * slice + y * pitch + x;
    locked_ = true;
    lockFlags_ = flags;
    return D3D_OK;
}

HRESULT Image9::Unlock()
{
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    // A read-only lock causes no upload. Any other lock, even of a small rectangle, marks the
    // whole image, since Flush has no record of the part that was locked.
    if (!(lockFlags_ & D3DLOCK_READONLY) && !memoryOnly_) {
        uploadPending_ = true;
        ++g_uploadGeneration;
    }
    return D3D_OK;
}

} // namespace bx::d3d9
