// The GDI subset of fonts: screen device contexts, logical fonts and private font files made
// available to fontconfig by family name.
#include "platform/d3d9/D3DXGdi.h"

#include "platform/d3d9/D3DXFontFace.h"

#include "platform/win32/GdiContexts.h"
#include "platform/win32/PathResolver.h"

#include <fontconfig/fontconfig.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace {

// The HDC given out is this object's address. `screen` decides who may free it: ReleaseDC takes
// contexts from GetDC, DeleteDC those from CreateCompatibleDC. `font` is a borrowed handle, not
// owned.
struct DeviceContext {
    bool screen = false;
    HFONT font = nullptr;
};

struct LogicalFont {
    LOGFONTA desc;
};

// Guards the three collections below and the objects they point to; the helpers do not lock, so
// their callers must hold it.
std::mutex& gdiMutex()
{
    static std::mutex m;
    return m;
}

// The live contexts. A handle is valid exactly while its address is in this set.
std::set<DeviceContext*>& contexts()
{
    static std::set<DeviceContext*> all;
    return all;
}

std::set<LogicalFont*>& fonts()
{
    static std::set<LogicalFont*> all;
    return all;
}

// Registered private font files (resolved path -> registrations).
std::map<std::string, int>& registered()
{
    // An entry's count stays above zero; the entry is erased when its last registration is
    // removed.
    static std::map<std::string, int> files;
    return files;
}

DeviceContext* contextOf(HDC hdc)
{
    // The cast pointer is only compared with the set's entries, not dereferenced, so a stale or
    // foreign handle yields null.
    auto* dc = reinterpret_cast<DeviceContext*>(hdc);
    return contexts().count(dc) ? dc : nullptr;
}

int countFaces(const std::string& path)
{
    int count = 0;
    // Scans into a scratch set, leaving fontconfig's configuration unchanged. A failed scan counts
    // as 0 faces.
    FcFontSet* set = FcFontSetCreate();
    if (FcFileScan(set, nullptr, nullptr, nullptr, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue))
        count = set->nfont;
    FcFontSetDestroy(set);
    return count;
}

} // namespace

HDC GetDC(HWND)
{
    std::lock_guard<std::mutex> lock(gdiMutex());
    auto* dc = new DeviceContext();
    dc->screen = true;
    contexts().insert(dc);
    return reinterpret_cast<HDC>(dc);
}

int ReleaseDC(HWND, HDC hdc)
{
    std::lock_guard<std::mutex> lock(gdiMutex());
    DeviceContext* dc = contextOf(hdc);
    // A memory context is refused here with 0 and stays alive.
    if (!dc || !dc->screen) return 0;
    contexts().erase(dc);
    delete dc;
    return 1;
}

HDC CreateCompatibleDC(HDC)
{
    std::lock_guard<std::mutex> lock(gdiMutex());
    auto* dc = new DeviceContext();
    contexts().insert(dc);
    return reinterpret_cast<HDC>(dc);
}

BOOL DeleteDC(HDC hdc)
{
    // Contexts of another kind go to their own handler, before gdiMutex is taken.
    if (const bx::gdi::ContextKind* kind = bx::gdi::FindContextKind(hdc)) return kind->deleteDC(hdc);
    std::lock_guard<std::mutex> lock(gdiMutex());
    DeviceContext* dc = contextOf(hdc);
    if (!dc || dc->screen) return FALSE;
    contexts().erase(dc);
    delete dc;
    return TRUE;
}

HFONT CreateFontIndirectA(const LOGFONTA* logFont)
{
    if (!logFont) return nullptr;
    std::lock_guard<std::mutex> lock(gdiMutex());
    auto* font = new LogicalFont();
    font->desc = *logFont;
    // A caller may fill all 32 bytes without a terminator; this cuts the name to 31 characters.
    font->desc.lfFaceName[LF_FACESIZE - 1] = 0;
    fonts().insert(font);
    return reinterpret_cast<HFONT>(font);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName)
{
    LOGFONTA lf;
    // Zeroing leaves the face name empty when faceName is null, and terminated after the strncpy
    // below, which writes at most 31 bytes.
    std::memset(&lf, 0, sizeof(lf));
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Compared with zero before narrowing: a plain cast to BYTE would turn 256 into 0.
    lf.lfItalic = static_cast<BYTE>(italic != 0);
    lf.lfUnderline = static_cast<BYTE>(underline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    std::lock_guard<std::mutex> lock(gdiMutex());
    DeviceContext* dc = contextOf(hdc);
    auto* font = static_cast<LogicalFont*>(object);
    // Only live fonts can be selected; for anything else the context keeps its font and the result
    // is null.
    if (!dc || !fonts().count(font)) return nullptr;
    HFONT previous = dc->font;
    dc->font = reinterpret_cast<HFONT>(font);
    return previous;
}

BOOL DeleteObject(HGDIOBJ object)
{
    std::lock_guard<std::mutex> lock(gdiMutex());
    auto* font = static_cast<LogicalFont*>(object);
    // Membership is checked before the pointer is used, so deleting a font twice returns FALSE the
    // second time.
    if (!fonts().count(font)) return FALSE;
    // As in GDI, a font still selected into a device context cannot be deleted.
    for (DeviceContext* dc : contexts())
        if (dc->font == reinterpret_cast<HFONT>(font)) return FALSE;
    fonts().erase(font);
    delete font;
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    // Contexts of another kind answer for themselves. Otherwise hdc is not validated, and even a
    // null one gets the fixed screen values below.
    if (const bx::gdi::ContextKind* kind = bx::gdi::FindContextKind(hdc)) return kind->getDeviceCaps(hdc, index);
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case HORZRES: return 1920;
    case VERTRES: return 1080;
    case BITSPIXEL: return 32;
    default: return 0;
    }
}

int MulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    // Widened to 64 bits, where the product of two ints always fits.
    const long long product = static_cast<long long>(a) * b;
    long long q = product / c;
    const long long r = product % c;
    // Round half away from zero.
    if (2 * std::llabs(r) >= std::llabs(static_cast<long long>(c))) q += ((product < 0) != (c < 0)) ? -1 : 1;
    // -1 is also a legitimate quotient, so callers cannot tell overflow from it by the result
    // alone.
    if (q > INT_MAX || q < INT_MIN) return -1;
    return static_cast<int>(q);
}

int AddFontResourceExA(LPCSTR fileName, DWORD, PVOID)
{
    if (!fileName || !*fileName) return 0;
    std::string path;
    if (!bx::path::ResolveExisting(fileName, path)) return 0;
    std::lock_guard<std::mutex> lock(gdiMutex());
    // Taken after gdiMutex, as in RemoveFontResourceExA; taking the two in opposite orders could
    // deadlock.
    std::lock_guard<std::mutex> fontLock(d3dx::fontLibraryMutex());
    if (!FcInit()) return 0;
    // Counted before the file is added, so one without faces returns 0 and is not registered.
    const int faces = countFaces(path);
    if (faces <= 0) return 0;
    if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()))) return 0;
    ++registered()[path];
    return faces;
}

int AddFontResourceA(LPCSTR fileName)
{
    return AddFontResourceExA(fileName, 0, nullptr);
}

BOOL RemoveFontResourceExA(LPCSTR fileName, DWORD, PVOID)
{
    if (!fileName) return FALSE;
    std::string path;
    // When the file no longer resolves, the converted name serves as the key, and removal works if
    // it equals the path stored at registration.
    if (!bx::path::ResolveExisting(fileName, path)) path = bx::path::ToNative(fileName);
    std::lock_guard<std::mutex> lock(gdiMutex());
    std::lock_guard<std::mutex> fontLock(d3dx::fontLibraryMutex());
    auto found = registered().find(path);
    if (found == registered().end()) return FALSE;
    // With two registrations the first removal only lowers the count to 1 and fontconfig is
    // untouched.
    if (--found->second == 0) {
        // Erased before the rebuild, or the loop below would add this file back.
        registered().erase(found);
        // fontconfig removes application fonts only all together: add back the others.
        FcConfigAppFontClear(nullptr);
        for (const auto& [other, count] : registered())
            FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(other.c_str()));
    }
    return TRUE;
}

BOOL RemoveFontResourceA(LPCSTR fileName)
{
    return RemoveFontResourceExA(fileName, 0, nullptr);
}

namespace d3dx {

bool selectedFont(HDC hdc, LOGFONTA& out)
{
    std::lock_guard<std::mutex> lock(gdiMutex());
    DeviceContext* dc = contextOf(hdc);
    if (!dc || !dc->font) return false;
    // The stored handle is still live because DeleteObject refuses selected fonts. The description
    // is copied under the lock, so the caller's copy outlasts the font.
    out = reinterpret_cast<LogicalFont*>(dc->font)->desc;
    return true;
}

} // namespace d3dx
