// PNG and JPEG through libpng's simplified API and libjpeg, to and from BGRA rows.
#include "platform/d3d9/D3DXImage.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace d3dx {

// ---- PNG ---------------------------------------------------------------------------------------

HRESULT decodePng(const BYTE* data, size_t size, Image& image, bool infoOnly)
{
    png_image png;
    // The simplified API wants the structure zeroed and the version set before its first call.
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) return D3DXERR_INVALIDDATA;
    // The header alone has been read here, so an absurd size is refused before any pixel memory is
    // allocated. From this point an early return must free the libpng state.
    if (!sizeAcceptable(png.width, png.height)) {
        png_image_free(&png);
        return D3DXERR_INVALIDDATA;
    }
    // Until it is overwritten below, png.format describes the file, so both flags are read now.
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    const bool colour = (png.format & PNG_FORMAT_FLAG_COLOR) != 0;
    image.width = png.width;
    image.height = png.height;
    image.fileFormat = D3DXIFF_PNG;
    // Records the file's own channels for info queries, while image.format names the 32-bit layout
    // that the decoder produces.
    image.fileFormatPixels = colour ? (alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8) : (alpha ? D3DFMT_A8L8 : D3DFMT_L8);
    image.format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    if (infoOnly) {
        png_image_free(&png);
        return S_OK;
    }
    // Asks libpng to convert whatever the file holds into 8-bit BGRA; pixels without alpha come
    // out opaque.
    png.format = PNG_FORMAT_BGRA;
    // Made in place: assigning a filled prototype would zero the pixels and then copy them.
    image.surfaces.clear();
    image.surfaces.emplace_back(static_cast<size_t>(png.width) * png.height * 4);
    // The stride counts components, which are single bytes in this format. On success libpng
    // releases its own state, so the success path has no free.
    if (!png_image_finish_read(&png, nullptr, image.surfaces[0].data(), static_cast<png_int_32>(png.width * 4),
                               nullptr)) {
        png_image_free(&png);
        return D3DXERR_INVALIDDATA;
    }
    return S_OK;
}

HRESULT encodePng(const std::vector<BYTE>& bgra, UINT width, UINT height, bool alpha, std::vector<BYTE>& out)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    std::vector<BYTE> rows;
    const void* pixels = bgra.data();
    png_int_32 stride = static_cast<png_int_32>(width * 4);
    if (alpha) {
        png.format = PNG_FORMAT_BGRA;
    } else {
        png.format = PNG_FORMAT_BGR;
        rows.resize(static_cast<size_t>(width) * height * 3);
        // Drops the fourth byte of each pixel: pixel 1 moves from bytes 4 to 6 of the source to
        // bytes 3 to 5.
        for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) std::memcpy(&rows[i * 3], &bgra[i * 4], 3);
        pixels = rows.data();
        stride = static_cast<png_int_32>(width * 3);
    }
    png_alloc_size_t bytes = 0;
    // With a null buffer libpng reports just the size needed; the second call writes into the
    // vector sized from it.
    if (!png_image_write_to_memory(&png, nullptr, &bytes, 0, pixels, stride, nullptr)) return E_FAIL;
    out.resize(bytes);
    if (!png_image_write_to_memory(&png, out.data(), &bytes, 0, pixels, stride, nullptr)) return E_FAIL;
    out.resize(bytes);
    return S_OK;
}

// ---- JPEG --------------------------------------------------------------------------------------

namespace {

// The manager has to stay the first member: the callbacks receive a pointer to it and cast that
// back to the whole structure.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool truncated = false;
};

// libjpeg requires that error_exit does not return, and its default ends the process. The jump
// lands in the setjmp block of the running decode or encode.
void jpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr) {}

// Warnings are not printed; running out of data (libjpeg pads the rest with grey) is an error.
void jpegWarning(j_common_ptr info, int level)
{
    // Negative levels are warnings and the others trace messages. The flag is merely set here, and
    // other warnings let decoding go on.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError*>(info->err)->truncated = true;
}

// Kept free of C++ objects with destructors between setjmp and any longjmp.
bool jpegDecode(const BYTE* data, size_t size, Image& image, bool infoOnly, BYTE** pixels, UINT* w, UINT* h)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.output_message = jpegQuiet;
    error.manager.emit_message = jpegWarning;
    // Volatile because it changes after setjmp and is read after a longjmp; an ordinary local
    // would then have an indeterminate value.
    BYTE* volatile buffer = nullptr;
    // Set before the first libjpeg call that can fail. The buffer may still be null here, which
    // free accepts.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (!sizeAcceptable(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    image.width = info.image_width;
    image.height = info.image_height;
    image.fileFormat = D3DXIFF_JPG;
    image.fileFormatPixels = D3DFMT_X8R8G8B8;
    image.format = D3DFMT_X8R8G8B8;
    if (infoOnly) {
        jpeg_destroy_decompress(&info);
        return true;
    }
    // Has to be chosen between reading the header and starting the decompression. It is a
    // libjpeg-turbo extension giving four bytes per pixel, the last one padding.
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    const size_t stride = static_cast<size_t>(info.output_width) * 4;
    buffer = static_cast<BYTE*>(std::malloc(stride * info.output_height));
    if (!buffer) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the next
    // row.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = buffer + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    // Tested after the loop because missing data shows up while scanlines are read; the padded
    // picture is then thrown away.
    if (error.truncated) {
        jpeg_destroy_decompress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_finish_decompress(&info);
    *w = info.output_width;
    *h = info.output_height;
    jpeg_destroy_decompress(&info);
    *pixels = buffer;
    // The malloc block now belongs to the caller, which must release it with free.
    return true;
}

} // namespace

// Does the vector work outside jpegDecode, where a longjmp can no longer skip a destructor.
HRESULT decodeJpeg(const BYTE* data, size_t size, Image& image, bool infoOnly)
{
    BYTE* pixels = nullptr;
    UINT w = 0, h = 0;
    if (!jpegDecode(data, size, image, infoOnly, &pixels, &w, &h)) return D3DXERR_INVALIDDATA;
    if (infoOnly) return S_OK;
    image.surfaces.clear();
    image.surfaces.emplace_back(pixels, pixels + static_cast<size_t>(w) * h * 4);
    std::free(pixels);
    // Byte 3 of each pixel is padding, so it is set to opaque for code that reads it as alpha.
    for (size_t i = 3; i < image.surfaces[0].size(); i += 4) image.surfaces[0][i] = 0xff;
    return S_OK;
}

HRESULT encodeJpeg(const std::vector<BYTE>& bgra, UINT width, UINT height, std::vector<BYTE>& out)
{
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.output_message = jpegQuiet;
    unsigned char* volatile buffer = nullptr;
    unsigned long bytes = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return E_FAIL;
    }
    jpeg_create_compress(&info);
    unsigned char* target = nullptr;
    // Starting from a null target, libjpeg allocates the output buffer itself and grows it as
    // needed.
    jpeg_mem_dest(&info, &target, &bytes);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    // The defaults depend on in_color_space, so that is set first; the quality call then adjusts
    // the tables made here.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The cast is needed because libjpeg's row type is not const; compression just reads the
        // row.
        JSAMPROW row = const_cast<BYTE*>(bgra.data()) + static_cast<size_t>(info.next_scanline) * width * 4;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    buffer = target;
    jpeg_destroy_compress(&info);
    // Finishing the compression stored the final pointer and length. Destroying the compressor
    // does not release this buffer, so it is copied and then freed by hand.
    out.assign(target, target + bytes);
    std::free(target);
    return S_OK;
}

} // namespace d3dx
