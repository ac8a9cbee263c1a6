// The texture wrapper: loading through the draw manager, UV scale and the alpha map.
#include "engine/render/CTextureWrapper.h"

#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/IGFXSurface.h"
#include "engine/render/IGFXTexture.h"

namespace {
// Holds one reference to a device texture and keeps a CPU copy of its alpha, one byte per texel,
// so that hit tests need not lock the texture. Reload asks the draw manager to load;
// SetLoadedTexture takes the resulting texture and rebuilds the map through ReadAlphaMap.
// ComputeUVScale then works out how much of the texture the image covers, and IsOpaqueAt reads the
// map. Invalidate and Restore drop and reload textures whose usage is not managed, relying on
// creation parameters that survive the release.
constexpr int32_t kUsageManaged = 0;
// Textures with this usage are not locked for reading, so their alpha map stays zero.
constexpr int32_t kUsageRenderTarget = 3;

// The first character lands in the lowest byte: 'D','X','T','1' gives 0x31545844. Going through
// uint8_t stops a negative char from spreading its sign into the higher bytes.
constexpr int32_t FourCC(char a, char b, char c, char d)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(a)) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24));
}

// Little-endian whatever the host: bytes 34 12 give 0x1234.
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// One 4x4 block's alphas (row-major) of the compressed formats.
void DecodeBlockAlpha(int32_t format, const uint8_t* block, uint8_t alpha[16])
{
    if (format == FourCC('D', 'X', 'T', '1')) {
        // Punch-through: index 3 is transparent when colour 0 is not above colour 1.
        const bool punch = Read16(block) <= Read16(block + 2);
        // Bytes 4 to 7 hold sixteen 2-bit indices, texel 0 in the lowest bits. With bits = 0xC,
        // texel 1 has index 3 and is transparent in punch-through mode. The cast on byte 7 avoids
        // shifting into the sign of an int.
        const uint32_t bits = block[4] | (block[5] << 8) | (block[6] << 16) | (static_cast<uint32_t>(block[7]) << 24);
        for (int i = 0; i < 16; ++i) alpha[i] = (punch && ((bits >> (2 * i)) & 3u) == 3u) ? 0 : 255;
        return;
    }
    if (format == FourCC('D', 'X', 'T', '2') || format == FourCC('D', 'X', 'T', '3')) {
        for (int i = 0; i < 16; ++i) {
            // Two texels share a byte, the even one in the low half: texel 5 is the high nibble of
            // block[2].
            const uint8_t nibble = static_cast<uint8_t>((block[i / 2] >> ((i & 1) * 4)) & 0xF);
            // 17 stretches 0..15 exactly over 0..255, so 8 becomes 136 and 15 becomes 255.
            alpha[i] = static_cast<uint8_t>(nibble * 17);
        }
        return;
    }
    // DXT4/DXT5: two end points and 3-bit indices.
    const uint32_t a0 = block[0], a1 = block[1];
    uint32_t table[8] = {a0, a1};
    // The order of the end points selects the mode. Above, six values are interpolated: 210 and 0
    // give 180 in table[2] down to 30 in table[7]. Otherwise, equality included, there are four: 0
    // and 250 give 50 to 200 in table[2] to table[5], and the last two entries are fixed at 0 and
    // 255.
    if (a0 > a1) {
        for (uint32_t i = 1; i < 7; ++i) table[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (uint32_t i = 1; i < 5; ++i) table[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        table[6] = 0;
        table[7] = 255;
    }
    // Sixteen 3-bit indices fill 48 bits, more than a 32-bit value holds. Some straddle a byte
    // boundary, so the six bytes are joined first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) alpha[i] = static_cast<uint8_t>(table[(bits >> (3 * i)) & 7u]);
}

// Reports the size of one 4x4 block; for other formats blockBytes is left untouched.
bool IsBlockFormat(int32_t format, uint32_t* blockBytes)
{
    if (format == FourCC('D', 'X', 'T', '1')) { *blockBytes = 8; return true; }
    if (format == FourCC('D', 'X', 'T', '2') || format == FourCC('D', 'X', 'T', '3') ||
        format == FourCC('D', 'X', 'T', '4') || format == FourCC('D', 'X', 'T', '5')) {
        *blockBytes = 16;
        return true;
    }
    return false;
}

// Bytes per texel and a reader of one texel's alpha for the uncompressed formats.
bool TexelAlpha(int32_t format, uint32_t* bytes, uint8_t (**read)(const uint8_t*))
{
    // Multi-byte texels are little-endian, so alpha in the top bits sits in the last byte. Formats
    // without alpha read as 255, that is, opaque.
    switch (format) {
    case 21:   // A8R8G8B8
    case 32:   // A8B8G8R8
        *bytes = 4; *read = [](const uint8_t* t) -> uint8_t { return t[3]; }; return true;
    // Two alpha bits times 85 give 0, 85, 170 or 255.
    case 35:   // A2R10G10B10
    case 31:   // A2B10G10R10
        *bytes = 4; *read = [](const uint8_t* t) -> uint8_t { return static_cast<uint8_t>((t[3] >> 6) * 85); }; return true;
    case 20: *bytes = 3; *read = [](const uint8_t*) -> uint8_t { return 255; }; return true;   // R8G8B8
    case 22: case 33: case 34:   // X8R8G8B8, X8B8G8R8, G16R16
        *bytes = 4; *read = [](const uint8_t*) -> uint8_t { return 255; }; return true;
    case 23: case 24: case 30:   // R5G6B5, X1R5G5B5, X4R4G4B4
        *bytes = 2; *read = [](const uint8_t*) -> uint8_t { return 255; }; return true;
    case 25:   // A1R5G5B5
        *bytes = 2; *read = [](const uint8_t* t) -> uint8_t { return (t[1] & 0x80) ? 255 : 0; }; return true;
    case 26:   // A4R4G4B4
        *bytes = 2; *read = [](const uint8_t* t) -> uint8_t { return static_cast<uint8_t>((t[1] >> 4) * 17); }; return true;
    case 29:   // A8R3G3B2
    case 40:   // A8P8
    case 51:   // A8L8
        *bytes = 2; *read = [](const uint8_t* t) -> uint8_t { return t[1]; }; return true;
    // The palette is not consulted for P8, so its texels count as opaque.
    case 27: case 41: case 50:   // R3G3B2, P8, L8
        *bytes = 1; *read = [](const uint8_t*) -> uint8_t { return 255; }; return true;
    case 28:   // A8
        *bytes = 1; *read = [](const uint8_t* t) -> uint8_t { return t[0]; }; return true;
    case 52:   // A4L4
        *bytes = 1; *read = [](const uint8_t* t) -> uint8_t { return static_cast<uint8_t>((t[0] >> 4) * 17); }; return true;
    // Keeps the high byte of the 16-bit alpha; a value below 256 therefore becomes 0.
    case 36:   // A16B16G16R16
        *bytes = 8; *read = [](const uint8_t* t) -> uint8_t { return t[7]; }; return true;
    default: return false;
    }
}
} // namespace

// The map must have room for width * height bytes and is packed without padding, whatever the
// pitch. The false returns come before the first write, so the caller's previous contents survive
// them.
bool ReadAlphaMap(int32_t format, const uint8_t* bits, int32_t pitch, uint32_t width, uint32_t height,
                  uint8_t* map)
{
    if (!bits || !map || pitch <= 0 || width == 0 || height == 0) return false;
    uint32_t blockBytes = 0;
    if (IsBlockFormat(format, &blockBytes)) {
        // Rounds up to whole blocks: a width of 5 needs two.
        const uint32_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
        // For compressed formats the pitch spans one row of blocks, not one row of texels. The
        // 64-bit product cannot wrap for large widths.
        if (static_cast<uint64_t>(blocksWide) * blockBytes > static_cast<uint64_t>(pitch)) return false;
        uint8_t alpha[16];
        for (uint32_t by = 0; by < blocksHigh; ++by) {
            const uint8_t* row = bits + static_cast<size_t>(by) * static_cast<size_t>(pitch);
            for (uint32_t bx = 0; bx < blocksWide; ++bx) {
                DecodeBlockAlpha(format, row + static_cast<size_t>(bx) * blockBytes, alpha);
                for (uint32_t y = 0; y < 4; ++y) {
                    const uint32_t py = by * 4 + y;
                    // Edge blocks reach past the image; their surplus rows and columns are dropped
                    // so that nothing is written outside the map.
                    if (py >= height) break;
                    for (uint32_t x = 0; x < 4; ++x) {
                        const uint32_t px = bx * 4 + x;
                        if (px >= width) break;
                        map[static_cast<size_t>(py) * width + px] = alpha[y * 4 + x];
                    }
                }
            }
        }
        return true;
    }
    uint32_t texelBytes = 0;
    uint8_t (*read)(const uint8_t*) = nullptr;
    if (!TexelAlpha(format, &texelBytes, &read)) return false;
    // A pitch shorter than one row of texels would make the last reads run into the next row, or
    // past the end on the final one.
    if (static_cast<uint64_t>(width) * texelBytes > static_cast<uint64_t>(pitch)) return false;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = bits + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        uint8_t* out = map + static_cast<size_t>(y) * width;
        for (uint32_t x = 0; x < width; ++x) out[x] = read(row + static_cast<size_t>(x) * texelBytes);
    }
    return true;
}

CTextureWrapper::CTextureWrapper()
{
    // Naming the class fixes the call to this version, since a derived part does not exist yet
    // during construction.
    CTextureWrapper::ResetParameters();
}

CTextureWrapper::~CTextureWrapper()
{
    // Virtual dispatch no longer reaches a derived class here, so an override of Unload has to
    // have done its own work earlier.
    CTextureWrapper::Unload();
}

void CTextureWrapper::ResetParameters()
{
    CGraphicWrapper::ResetParameters();
    m_imageWidth = m_imageHeight = 0;
    // A zero scale is a placeholder; m_scaleValid stays 0 until ComputeUVScale succeeds.
    m_uScale = m_vScale = 0.0f;
    m_scaleValid = 0;
}

void CTextureWrapper::RestoreDefaults()
{
    // clear alone keeps the capacity; shrink_to_fit asks for the memory back as well.
    m_alphaMap.clear();
    m_alphaMap.shrink_to_fit();
    m_alphaWidth = m_alphaHeight = 0;
    m_mipLevels = -1;
    m_format = 32;
    // This default differs from kUsageManaged, so Restore on a wrapper in this state goes to
    // Reload.
    m_usage = 1;
    m_blank = 1;
    m_imageWidth = m_imageHeight = 0;
    m_uScale = m_vScale = 0.0f;
    m_scaleValid = 0;
}

void CTextureWrapper::Unload()
{
    // ReleaseObject leaves the alpha map and creation parameters alone; RestoreDefaults clears
    // them at the end.
    ReleaseObject();
    CGraphicWrapper::Unload();
    RestoreDefaults();
}

HRESULT CTextureWrapper::Restore()
{
    // Counterpart of Invalidate: what that released is loaded again, and a managed texture is left
    // as it is.
    return m_usage != kUsageManaged ? Reload() : S_OK;
}

HRESULT CTextureWrapper::Invalidate()
{
    return m_usage != kUsageManaged ? ReleaseObject() : S_OK;
}

HRESULT CTextureWrapper::ReleaseObject()
{
    if (m_texture) {
        // Release returns the references that remain. A count above zero means another holder
        // still has the texture; this is only logged, and the wrapper gives up its pointer anyway.
        const LONG left = m_texture->Release();
        m_texture = nullptr;
        if (left > 0)
            DebugMessage("WARNING: Texture Wrapper is being unloaded, but the texture inside it leaked: %s  Refs: %d",
                         GetPath().c_str(), static_cast<int>(left));
    }
    SetLoaded(0);
    return S_OK;
}

HRESULT CTextureWrapper::Reload()
{
    CDrawManager* manager = GetDrawManager();
    // Passes the wrapper itself, whose stored parameters describe what to load. Without a draw
    // manager the result is E_FAIL.
    return manager ? manager->LoadTexture(this, nullptr) : E_FAIL;
}

IGFXTexture* CTextureWrapper::GetTexture(bool addRef)
{
    // With addRef the caller owns a reference and must release it; without it the pointer is
    // borrowed and lasts no longer than the wrapper's own reference.
    if (m_texture && addRef) m_texture->AddRef();
    return m_texture;
}

HRESULT CTextureWrapper::GetSurfaceLevel(uint32_t level, IGFXSurface** out)
{
    if (!m_texture || !out) return E_FAIL;
    *out = m_texture->GetTextureSurfaceLevel(level);
    return *out ? S_OK : E_FAIL;
}

void CTextureWrapper::SetCreationParameters(int32_t width, int32_t height, int32_t mipLevels, int32_t format,
                                            int32_t usage, int32_t blank)
{
    m_mipLevels = mipLevels;
    m_format = format;
    m_usage = usage;
    m_blank = blank;
    // The size is taken only for a blank texture. Otherwise width and height are ignored, and
    // ComputeUVScale later sets them from the loaded texture.
    if (blank) SetWidthHeight(width, height);
}

void CTextureWrapper::SetLoadedTexture(IGFXTexture* texture)
{
    // The loaded flag stays off while the texture and map are being replaced. With a null texture
    // the function ends in that state, with an empty map.
    SetLoaded(0);
    if (m_texture) {
        m_texture->Release();
        m_texture = nullptr;
    }
    m_alphaMap.clear();
    m_alphaWidth = m_alphaHeight = 0;
    if (!texture) return;
    // The wrapper takes its own reference; the caller keeps the one it had.
    texture->AddRef();
    m_texture = texture;

    GFXSurfaceDesc desc{};
    if (SUCCEEDED(texture->GetLevelDesc(0, &desc)) && desc.width > 0 && desc.height > 0) {
        // Zero means transparent, so if the lock fails or ReadAlphaMap rejects the format,
        // IsOpaqueAt answers false across the texture.
        m_alphaMap.assign(static_cast<size_t>(desc.width) * desc.height, 0);
        m_alphaWidth = desc.width;
        m_alphaHeight = desc.height;
        if (m_usage != kUsageRenderTarget) {
            GFXLockedRect locked{};
            if (SUCCEEDED(texture->LockRect(GFXMAP_READ, 0, &locked, nullptr))) {
                ReadAlphaMap(desc.format, static_cast<const uint8_t*>(locked.bits), locked.pitch, desc.width,
                             desc.height, m_alphaMap.data());
                texture->UnlockRect(0);
            }
        }
    }
    // Reached even when the description or the lock failed: the texture counts as loaded, with an
    // empty or zero map.
    SetLoaded(1);
}

void CTextureWrapper::ComputeUVScale()
{
    // Cleared first so that the early returns below leave the scale marked as not valid.
    m_scaleValid = 0;
    if (m_blank) {
        if (m_width <= 0 || m_height <= 0) return;
        // Works on a copy so that the fields not set here keep their values when the info is
        // stored again.
        GFXImageInfo info = GetImageInfo();
        info.width = static_cast<uint32_t>(m_width);
        info.height = static_cast<uint32_t>(m_height);
        info.mipLevels = static_cast<uint32_t>(m_mipLevels);
        info.format = m_format;
        info.resourceType = GFXRT_TEXTURE;
        SetImageInfo(&info);
        m_imageWidth = m_width;
        m_imageHeight = m_height;
        m_uScale = m_vScale = 1.0f;
    } else {
        const GFXImageInfo& info = GetImageInfo();
        if (!m_texture || info.width == 0 || info.height == 0) return;
        m_imageWidth = static_cast<int32_t>(info.width);
        m_imageHeight = static_cast<int32_t>(info.height);
        GFXSurfaceDesc desc{};
        // Without a description the texture is taken to be exactly as large as the image.
        if (FAILED(m_texture->GetLevelDesc(0, &desc))) {
            SetWidthHeight(m_imageWidth, m_imageHeight);
            m_uScale = m_vScale = 1.0f;
        } else {
            SetWidthHeight(static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height));
            // The image may fill just part of a larger texture: 100x60 inside 128x64 gives 0.78125
            // and 0.9375. An image at least as large in both directions was fitted to the texture,
            // so the scale is 1.
            if (m_imageWidth < m_width || m_imageHeight < m_height) {
                m_uScale = static_cast<float>(m_imageWidth) / static_cast<float>(m_width);
                m_vScale = static_cast<float>(m_imageHeight) / static_cast<float>(m_height);
            } else {
                m_uScale = m_vScale = 1.0f;
            }
        }
    }
    m_scaleValid = 1;
}

bool CTextureWrapper::IsOpaqueAt(POINT point)
{
    // Ruling out negative coordinates here is what makes the unsigned casts below valid.
    if (m_alphaMap.empty() || point.x < 0 || point.y < 0 || point.x >= m_width || point.y >= m_height) return false;
    // The map has the device texture's size, which a blank texture's requested size may not be.
    const auto x = static_cast<uint32_t>(point.x), y = static_cast<uint32_t>(point.y);
    if (x >= m_alphaWidth || y >= m_alphaHeight) return false;
    // Any alpha above zero counts as opaque, even 1. The map is row-major: point (3, 2) in a map
    // 128 wide is entry 259.
    return m_alphaMap[static_cast<size_t>(y) * m_alphaWidth + x] > 0;
}
