// ID3DXFont: FreeType glyphs packed into managed A8R8G8B8 atlas textures (white, coverage in
// alpha) and drawn as sprites at whole-pixel positions, clipped to the layout rectangle.
#include "platform/d3d9/D3DXFont.h"

#include "platform/d3d9/D3DXDeviceObject.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

constexpr UINT kAtlasSize = 512;

struct CachedGlyph {
    int atlas = -1;           // -1: nothing to draw (space, missing glyph)
    RECT source = {0, 0, 0, 0};
    int left = 0, top = 0, advance = 0;
};

class D3DXFont final : public d3dx::D3DXDeviceObject<D3DXFont, ID3DXFont, IID_ID3DXFont> {
public:
    D3DXFont(IDirect3DDevice9* device, const D3DXFONT_DESCA& desc, std::shared_ptr<d3dx::FontFace> face)
        : D3DXDeviceObject(device), desc_(desc), face_(std::move(face))
    {
    }
    ~D3DXFont()
    {
        for (IDirect3DTexture9* atlas : atlases_) atlas->Release();
        if (sprite_) sprite_->Release();
        if (dc_) {
            HGDIOBJ font = SelectObject(dc_, nullptr);
            DeleteDC(dc_);
            if (font) DeleteObject(font);
        }
    }

    HRESULT GetDescA(D3DXFONT_DESCA* desc) override
    {
        if (!desc) return D3DERR_INVALIDCALL;
        *desc = desc_;
        return S_OK;
    }

    BOOL GetTextMetricsA(TEXTMETRICA* tm) override
    {
        if (!tm) return FALSE;
        std::memset(tm, 0, sizeof(*tm));
        tm->tmHeight = face_->height();
        tm->tmAscent = face_->ascent();
        tm->tmDescent = face_->descent();
        tm->tmInternalLeading = face_->internalLeading();
        tm->tmAveCharWidth = face_->averageCharWidth();
        tm->tmMaxCharWidth = face_->maxCharWidth();
        tm->tmWeight = static_cast<LONG>(desc_.Weight ? desc_.Weight : FW_NORMAL);
        tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
        tm->tmFirstChar = 0x20;
        tm->tmLastChar = 0xff;
        tm->tmDefaultChar = '?';
        tm->tmBreakChar = ' ';
        tm->tmItalic = desc_.Italic ? 1 : 0;
        tm->tmPitchAndFamily = desc_.PitchAndFamily;
        tm->tmCharSet = desc_.CharSet;
        return TRUE;
    }

    HDC GetDC() override
    {
        if (!dc_) {
            dc_ = CreateCompatibleDC(nullptr);
            HFONT font = CreateFontA(desc_.Height, static_cast<int>(desc_.Width), 0, 0, static_cast<int>(desc_.Weight),
                                     desc_.Italic, 0, 0, desc_.CharSet, desc_.OutputPrecision, 0, desc_.Quality,
                                     desc_.PitchAndFamily, desc_.FaceName);
            SelectObject(dc_, font);
        }
        return dc_;
    }

    HRESULT GetGlyphData(UINT glyph, LPDIRECT3DTEXTURE9* texture, RECT* blackBox, POINT* cellInc) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        const CachedGlyph* g = cached(static_cast<char32_t>(glyph));
        if (!g) return E_OUTOFMEMORY;
        if (texture) {
            *texture = g->atlas >= 0 ? atlases_[static_cast<size_t>(g->atlas)] : nullptr;
            if (*texture) (*texture)->AddRef();
        }
        if (blackBox) *blackBox = g->source;
        if (cellInc) *cellInc = POINT{g->left, face_->ascent() - g->top};
        return S_OK;
    }

    HRESULT PreloadCharacters(UINT first, UINT last) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (UINT c = first; c <= last && c < 0x110000; ++c)
            if (!cached(static_cast<char32_t>(c))) return E_OUTOFMEMORY;
        return S_OK;
    }
    HRESULT PreloadGlyphs(UINT first, UINT last) override { return PreloadCharacters(first, last); }
    HRESULT PreloadTextA(LPCSTR text, INT count) override
    {
        if (!text) return D3DERR_INVALIDCALL;
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (char32_t c : d3dx::decodeText(text, count))
            if (!cached(c)) return E_OUTOFMEMORY;
        return S_OK;
    }

    INT DrawTextA(LPD3DXSPRITE sprite, LPCSTR text, INT count, LPRECT rect, DWORD format, D3DCOLOR color) override
    {
        if (!text) return 0;
        RECT empty = {0, 0, 0, 0};
        RECT& box = rect ? *rect : empty;
        if (!rect) format |= DT_NOCLIP;
        try {
            const std::u32string chars = d3dx::decodeText(text, count);
            const d3dx::TextLayout layout = d3dx::layoutText(*face_, chars, box, format);
            if (format & DT_CALCRECT) {
                box = layout.bounds;
                return layout.height;
            }
            if (layout.glyphs.empty()) return layout.height;
            // Measuring may run on another thread than drawing; the atlas cache is guarded.
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            ID3DXSprite* target = sprite;
            if (!target) {
                if (!sprite_ && FAILED(D3DXCreateSprite(device_, &sprite_))) return 0;
                target = sprite_;
                if (FAILED(target->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE))) return 0;
            }
            const bool clip = !(format & DT_NOCLIP);
            for (const d3dx::PlacedGlyph& placed : layout.glyphs) {
                const CachedGlyph* g = cached(placed.c);
                if (!g || g->atlas < 0) continue;
                RECT source = g->source;
                LONG x = placed.x + g->left, y = placed.baseline - g->top;
                if (clip) {
                    const LONG w = source.right - source.left, h = source.bottom - source.top;
                    const LONG cutLeft = std::max<LONG>(0, box.left - x), cutTop = std::max<LONG>(0, box.top - y);
                    const LONG cutRight = std::max<LONG>(0, x + w - box.right), cutBottom = std::max<LONG>(0, y + h - box.bottom);
                    if (cutLeft + cutRight >= w || cutTop + cutBottom >= h) continue;
                    source.left += cutLeft;
                    source.top += cutTop;
                    source.right -= cutRight;
                    source.bottom -= cutBottom;
                    x += cutLeft;
                    y += cutTop;
                }
                const D3DXVECTOR3 position(static_cast<float>(x), static_cast<float>(y), 0.0f);
                target->Draw(atlases_[static_cast<size_t>(g->atlas)], &source, nullptr, &position, color);
            }
            if (!sprite) target->End();
            return layout.height;
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }

    HRESULT OnLostDevice() override { return sprite_ ? sprite_->OnLostDevice() : S_OK; }
    HRESULT OnResetDevice() override { return sprite_ ? sprite_->OnResetDevice() : S_OK; }

private:
    // The glyph's place in an atlas, rasterised and uploaded the first time; null on failure.
    const CachedGlyph* cached(char32_t c)
    {
        auto found = glyphs_.find(c);
        if (found != glyphs_.end()) return &found->second;
        const d3dx::GlyphBitmap& bitmap = face_->glyph(c);
        CachedGlyph g;
        g.left = bitmap.left;
        g.top = bitmap.top;
        g.advance = bitmap.advance;
        if (bitmap.width > 0 && bitmap.height > 0 && static_cast<UINT>(bitmap.width) + 2 <= kAtlasSize &&
            static_cast<UINT>(bitmap.height) + 2 <= kAtlasSize) {
            if (!place(bitmap, g)) return nullptr;
        }
        return &glyphs_.emplace(c, g).first->second;
    }

    // Shelf packing with one pixel of clear border around each glyph.
    bool place(const d3dx::GlyphBitmap& bitmap, CachedGlyph& g)
    {
        const UINT w = static_cast<UINT>(bitmap.width) + 2, h = static_cast<UINT>(bitmap.height) + 2;
        if (atlases_.empty() || shelfX_ + w > kAtlasSize) {
            shelfX_ = 0;
            shelfY_ += shelfHeight_;
            shelfHeight_ = 0;
        }
        if (atlases_.empty() || shelfY_ + h > kAtlasSize) {
            IDirect3DTexture9* atlas = nullptr;
            if (FAILED(device_->CreateTexture(kAtlasSize, kAtlasSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &atlas,
                                              nullptr)))
                return false;
            D3DLOCKED_RECT locked;
            if (SUCCEEDED(atlas->LockRect(0, &locked, nullptr, 0))) {
                for (UINT y = 0; y < kAtlasSize; ++y)
                    std::memset(static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(locked.Pitch) * y, 0, kAtlasSize * 4);
                atlas->UnlockRect(0);
            }
            atlases_.push_back(atlas);
            shelfX_ = shelfY_ = shelfHeight_ = 0;
        }
        IDirect3DTexture9* atlas = atlases_.back();
        const RECT area = {static_cast<LONG>(shelfX_), static_cast<LONG>(shelfY_), static_cast<LONG>(shelfX_ + w),
                           static_cast<LONG>(shelfY_ + h)};
        D3DLOCKED_RECT locked;
        if (FAILED(atlas->LockRect(0, &locked, &area, 0))) return false;
        for (UINT y = 0; y < h; ++y) {
            BYTE* row = static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(locked.Pitch) * y;
            for (UINT x = 0; x < w; ++x) {
                const bool inside = x >= 1 && y >= 1 && x <= static_cast<UINT>(bitmap.width) && y <= static_cast<UINT>(bitmap.height);
                const BYTE coverage = inside ? bitmap.coverage[static_cast<size_t>(y - 1) * bitmap.width + (x - 1)] : 0;
                row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = 0xff;
                row[x * 4 + 3] = coverage;
            }
        }
        atlas->UnlockRect(0);
        g.atlas = static_cast<int>(atlases_.size() - 1);
        g.source = {area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
        shelfX_ += w;
        shelfHeight_ = std::max(shelfHeight_, h);
        return true;
    }

    std::recursive_mutex mutex_;
    D3DXFONT_DESCA desc_;
    std::shared_ptr<d3dx::FontFace> face_;
    ID3DXSprite* sprite_ = nullptr;
    HDC dc_ = nullptr;
    std::vector<IDirect3DTexture9*> atlases_;
    std::unordered_map<char32_t, CachedGlyph> glyphs_;
    UINT shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

} // namespace

HRESULT D3DXCreateFontIndirectA(LPDIRECT3DDEVICE9 device, const D3DXFONT_DESCA* desc, LPD3DXFONT* font)
{
    if (!device || !desc || !font) return D3DERR_INVALIDCALL;
    *font = nullptr;
    D3DXFONT_DESCA copy = *desc;
    copy.FaceName[LF_FACESIZE - 1] = 0;
    d3dx::FontRequest request;
    request.height = copy.Height;
    request.width = static_cast<LONG>(copy.Width);
    request.weight = static_cast<LONG>(copy.Weight);
    request.italic = copy.Italic != 0;
    request.face = copy.FaceName;
    try {
        std::shared_ptr<d3dx::FontFace> face = d3dx::FontFace::open(request);
        if (!face) return D3DXERR_INVALIDDATA;
        *font = new D3DXFont(device, copy, std::move(face));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT D3DXCreateFontA(LPDIRECT3DDEVICE9 device, INT height, UINT width, UINT weight, UINT mipLevels, BOOL italic,
                        DWORD charSet, DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName,
                        LPD3DXFONT* font)
{
    D3DXFONT_DESCA desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.Height = height;
    desc.Width = width;
    desc.Weight = weight;
    desc.MipLevels = mipLevels;
    desc.Italic = italic;
    desc.CharSet = static_cast<BYTE>(charSet);
    desc.OutputPrecision = static_cast<BYTE>(outputPrecision);
    desc.Quality = static_cast<BYTE>(quality);
    desc.PitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName) std::strncpy(desc.FaceName, faceName, LF_FACESIZE - 1);
    return D3DXCreateFontIndirectA(device, &desc, font);
}
