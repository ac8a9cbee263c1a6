// ID3DXFont: text drawn from FreeType glyphs cached in texture atlases, through a sprite, with
// DrawText's layout flags; measuring with DT_CALCRECT gives exactly the rectangle drawn into.
#pragma once

#include "platform/d3d9/D3DXCommon.h"
#include "platform/d3d9/D3DXFontFace.h"
#include "platform/d3d9/D3DXGdi.h"
#include "platform/d3d9/D3DXSprite.h"

struct D3DXFONT_DESCA {
    INT Height;             // < 0: character height in pixels; > 0: cell height
    UINT Width;
    UINT Weight;
    UINT MipLevels;
    BOOL Italic;
    BYTE CharSet;
    BYTE OutputPrecision;
    BYTE Quality;
    BYTE PitchAndFamily;
    CHAR FaceName[LF_FACESIZE];
};
using D3DXFONT_DESC = D3DXFONT_DESCA;
using LPD3DXFONT_DESCA = D3DXFONT_DESCA*;
using LPD3DXFONT_DESC = D3DXFONT_DESCA*;

// {D79DBB70-5F21-4D36-BBC2-FF525C213CDC}
inline constexpr GUID IID_ID3DXFont = {0xd79dbb70, 0x5f21, 0x4d36, {0xbb, 0xc2, 0xff, 0x52, 0x5c, 0x21, 0x3c, 0xdc}};

struct ID3DXFont : public IUnknown {
    virtual HRESULT GetDevice(LPDIRECT3DDEVICE9* device) = 0;
    virtual HRESULT GetDescA(D3DXFONT_DESCA* desc) = 0;
    virtual BOOL GetTextMetricsA(TEXTMETRICA* metrics) = 0;
    // A device context with this font's logical font selected (for text meshes).
    virtual HDC GetDC() = 0;
    // Where a character's glyph lies in the atlas (glyph: a character code here).
    virtual HRESULT GetGlyphData(UINT glyph, LPDIRECT3DTEXTURE9* texture, RECT* blackBox, POINT* cellInc) = 0;
    virtual HRESULT PreloadCharacters(UINT first, UINT last) = 0;
    virtual HRESULT PreloadGlyphs(UINT first, UINT last) = 0;
    virtual HRESULT PreloadTextA(LPCSTR text, INT count) = 0;
    // Draws (or with DT_CALCRECT measures) count bytes of text (-1: up to the zero byte) in rect.
    // Returns the text's height (with DT_VCENTER or DT_BOTTOM: from rect's top to the text's
    // bottom), 0 on failure. sprite may be null: the font then uses its own.
    virtual INT DrawTextA(LPD3DXSPRITE sprite, LPCSTR text, INT count, LPRECT rect, DWORD format, D3DCOLOR color) = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;

    HRESULT GetDesc(D3DXFONT_DESCA* desc) { return GetDescA(desc); }
    BOOL GetTextMetrics(TEXTMETRICA* metrics) { return GetTextMetricsA(metrics); }
    HRESULT PreloadText(LPCSTR text, INT count) { return PreloadTextA(text, count); }
    INT DrawText(LPD3DXSPRITE sprite, LPCSTR text, INT count, LPRECT rect, DWORD format, D3DCOLOR color)
    {
        return DrawTextA(sprite, text, count, rect, format, color);
    }
};
using LPD3DXFONT = ID3DXFont*;

HRESULT D3DXCreateFontA(LPDIRECT3DDEVICE9 device, INT height, UINT width, UINT weight, UINT mipLevels, BOOL italic,
                        DWORD charSet, DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName,
                        LPD3DXFONT* font);
HRESULT D3DXCreateFontIndirectA(LPDIRECT3DDEVICE9 device, const D3DXFONT_DESCA* desc, LPD3DXFONT* font);
#define D3DXCreateFont D3DXCreateFontA
#define D3DXCreateFontIndirect D3DXCreateFontIndirectA
