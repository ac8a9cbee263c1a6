// The font manager: fonts by name, layout from the width tables, drawing with shadows,
// outlines, underlines and the ellipsis, and the private font files.
#include "engine/render/CFontManager.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CFontTask.h"
#include "engine/render/CFontWrapper.h"

namespace {

// Keeps fonts in a map under generated names and answers drawing, measuring, wrapping and
// hit-testing calls by name. FindOrCreateFont stores a wrapper at once and leaves its D3DX font to
// a CFontTask, so a name can exist before it is usable; until the wrapper is loaded, lookups give
// null and the text calls return their failure value. Text calls take a reference through
// GetFontWrapper or GetFont and must release it on every path out. One mutex, which is not
// recursive, guards the font map and the private font map, and lookups drop it before any drawing
// or measuring starts.
constexpr DWORD kCentre = 0x1, kRight = 0x2, kBottom = 0x8, kNoClip = 0x100, kCalcRect = 0x400;
constexpr const char kEllipsis[] = "\xE2\x80\xA6";   // U+2026, one character of three bytes

// The zero byte counts as white space too, so a terminator ends a word just as a blank does.
bool IsWhite(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0; }
// UTF-8 continuation bytes have 10 as their top two bits, 0x80 to 0xBF; any other byte starts a
// character.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

RECT Offset(const RECT& r, int32_t dx, int32_t dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

} // namespace

// Takes no lock, so no other thread may still be using the manager. The map's reference should be
// the last one: a count left after Release means a caller still holds the wrapper, which is logged
// by name.
CFontManager::~CFontManager()
{
    for (auto& [name, font] : m_fonts) {
        const LONG left = font->Release();
        if (left != 0) DebugMessage("Leaky font: %s  (%ld Refs)", name.c_str(), static_cast<long>(left));
    }
    m_fonts.clear();
    for (auto& [face, path] : m_privateFonts) RemoveFontResourceA(path.c_str());
}

HRESULT CFontManager::FindOrCreateFont(std::string* name, const char* face, int32_t height, bool bold, bool italic,
                                       bool create, bool immediate)
{
    if (!face || !*face) return E_FAIL;
    CFontWrapper* made = nullptr;
    {
        // Search and insertion share one lock, so two threads asking for the same font cannot both
        // create it. The lock ends with this block, before the task runs or is queued. A second
        // caller may therefore get S_OK and a name while the font is still unloaded.
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto& [key, font] : m_fonts) {
            if (font->Matches(face, height, bold, italic)) {
                if (name) *name = key;
                return S_OK;
            }
        }
        if (!create) return E_FAIL;
        made = new CFontWrapper(face, height, bold, italic);
        made->AddRef();   // the map's
        m_fonts[made->GetName()] = made;
        if (name) *name = made->GetName();
    }
    // This reference keeps the task alive until IsDone has been read below, whatever happens to it
    // in Execute or in the queue.
    auto* task = new CFontTask(made);
    task->AddRef();
    CDrawManager* manager = GetDrawManager();
    if (immediate && manager && manager->IsDeviceThread()) task->Execute();
    // A creation that did not complete at once (no device yet, or another thread holds it)
    // goes to the queue so that the font still loads.
    if (!task->IsDone() && manager) manager->QueueTask(task);
    task->Release();
    return S_OK;
}

HRESULT CFontManager::CreateFontByPointSize(std::string* name, const char* face, int32_t points, bool bold,
                                            bool italic)
{
    if (!face || !*face) return E_FAIL;
    HDC dc = GetDC(nullptr);
    // A point is 1/72 inch, so 12 points at 96 dots per inch give 12 * 96 / 72 = 16 pixels. It is
    // passed on as -16, because a negative height asks for the character height rather than the
    // cell height.
    const int height = MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ReleaseDC(nullptr, dc);
    return FindOrCreateFont(name, face, -height, bold, italic, true, false);
}

CFontWrapper* CFontManager::GetFontWrapper(const char* name)
{
    if (!name) return nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_fonts.find(name);
    if (found == m_fonts.end()) return nullptr;
    if (!found->second->IsLoaded()) {
        DebugMessage("WARNING: CFontManager::GetFontWrapper( %s ) called before it's loaded.", name);
        return nullptr;
    }
    // The reference is added while the lock is still held, and it belongs to the caller, who must
    // release it.
    found->second->AddRef();
    return found->second;
}

ID3DXFont* CFontManager::GetFont(const char* name)
{
    CFontWrapper* wrapper = GetFontWrapper(name);
    if (!wrapper) return nullptr;
    // The font gets its own reference, so it outlives the wrapper reference dropped on the next
    // line; the caller releases only the font.
    ID3DXFont* font = wrapper->GetFont(true);
    wrapper->Release();
    return font;
}

INT CFontManager::DrawTextShadowed(const char* name, const char* text, const RECT* rect, DWORD format,
                                   D3DCOLOR colour, ID3DXSprite* sprite, int32_t shadow, bool outline,
                                   D3DCOLOR shadowColour, int32_t shift, bool underline, int32_t underlineOffset)
{
    ID3DXFont* font = GetFont(name);
    if (!font) return E_INVALIDARG;
    if (!text || !rect) {
        font->Release();
        return E_INVALIDARG;
    }
    const INT count = static_cast<INT>(std::strlen(text));
    const int32_t d = shadow;
    if (d != 0) {
        if (outline) {
            // Four copies, one towards each corner, make the outline. With shift 5 and shadow 2
            // they are moved by 3 or 7 across and by -2 or 2 down, around the text's own shift of
            // 5.
            const int32_t offsets[4][2] = {{shift - d, -d}, {shift + d, -d}, {shift + d, d}, {shift - d, d}};
            for (const auto& o : offsets) {
                RECT r = Offset(*rect, o[0], o[1]);
                font->DrawTextA(sprite, text, count, &r, format, shadowColour);
            }
        } else {
            RECT r = Offset(*rect, shift + d, d);
            font->DrawTextA(sprite, text, count, &r, format, shadowColour);
        }
    }
    // Drawn after the shadows so that it covers them. Its result is the one returned; those of the
    // shadow and underline calls are dropped.
    RECT main = Offset(*rect, shift, 0);
    const INT result = font->DrawTextA(sprite, text, count, &main, format, colour);
    if (underline && count > 0) {
        // One underscore per character, so that the line is as long as the text.
        size_t characters = 0;
        for (INT i = 0; i < count; ++i)
            if (!IsContinuation(static_cast<unsigned char>(text[i]))) ++characters;
        const std::string line(characters, '_');
        RECT r = *rect;
        // The underscores are aligned to the bottom of the rectangle, so moving that edge moves
        // the line: a positive offset lowers it, a negative one raises it.
        r.bottom += underlineOffset;
        font->DrawTextA(sprite, line.c_str(), static_cast<INT>(line.size()), &r, format | kBottom, colour);
    }
    font->Release();
    return result;
}

INT CFontManager::DrawTextEllipsis(const char* name, const char* text, const RECT* rect, DWORD format,
                                   D3DCOLOR colour, ID3DXSprite* sprite, int32_t shadow, bool outline,
                                   D3DCOLOR shadowColour, bool underline, int32_t underlineOffset)
{
    CFontWrapper* wrapper = GetFontWrapper(name);
    if (!wrapper) return E_FAIL;
    ID3DXFont* font = wrapper->GetFont(true);
    if (!font || !text || !rect) {
        if (font) font->Release();
        wrapper->Release();
        return E_FAIL;
    }
    const int32_t w = rect->right - rect->left, h = rect->bottom - rect->top;
    RECT measured = *rect;
    // Measured without clipping, to learn the full size of the text. CalcTextRect adds the
    // calculation flag itself, so it is removed here. When measuring fails nothing is drawn and
    // the result is 0.
    if (CalcTextRect(name, text, &measured, (format | kNoClip) & ~kCalcRect, false, nullptr) != S_OK) {
        font->Release();
        wrapper->Release();
        return 0;
    }
    D3DXFONT_DESCA desc{};
    font->GetDescA(&desc);
    const int32_t mw = measured.right - measured.left, mh = measured.bottom - measured.top;
    // A small overrun is tolerated: up to the font's Width across and its absolute Height down.
    // With a Width of 8 and a rectangle 100 wide, text of 108 still counts as fitting and 109 is
    // shortened. Height can be negative, hence the abs.
    const bool fits = !(mw - w > static_cast<int32_t>(desc.Width) || mh - h > std::abs(desc.Height));
    std::string shown;
    if (!fits) {
        const size_t length = std::strlen(text);
        // The ellipsis is paid for first, so the loop compares the text's running width with what
        // remains of a single line.
        const int32_t budget = w - wrapper->ByteWidth(kEllipsis, 3, 0);
        // Character starts in order, to cut between characters only.
        std::vector<size_t> starts;
        int32_t sum = 0;
        // Stays at the full length when the sum never passes the budget, as with text that is only
        // too tall; the ellipsis then follows the whole text.
        size_t keep = length;
        for (size_t i = 0; i < length; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (!IsContinuation(c)) starts.push_back(i);
            sum += wrapper->ByteWidth(text, length, i);
            if (sum > budget) {
                // Keep the characters before this one, less one more.
                const size_t index = starts.size() - 1;   // this character
                // With characters 10 wide and a budget of 35, the fourth (index 3) brings the sum
                // to 40, so keep is starts[2] and two characters remain. If the first or second
                // character already overflows, only the ellipsis is shown.
                keep = index >= 2 ? starts[index - 1] : 0;
                break;
            }
        }
        shown.assign(text, keep);
        shown += kEllipsis;
        // The mask takes out kCentre, kRight and kNoClip among others, so shortened text starts at
        // the left edge and is clipped to the rectangle.
        format &= ~0x113u;
    } else {
        shown = text;
        format |= kNoClip;
    }
    // Both references can go before drawing, because DrawTextShadowed looks the font up again by
    // name.
    font->Release();
    wrapper->Release();
    return DrawTextShadowed(name, shown.c_str(), rect, format, colour, sprite, shadow, outline, shadowColour, 0,
                            underline, underlineOffset);
}

HRESULT CFontManager::CalcTextRect(const char* name, const char* text, RECT* rect, DWORD format,
                                   bool keepTrailingSpaces, int32_t* trailingWidth)
{
    CFontWrapper* wrapper = GetFontWrapper(name);
    if (!wrapper) return E_INVALIDARG;
    if (!text || !rect) {
        wrapper->Release();
        return E_INVALIDARG;
    }
    ID3DXFont* font = wrapper->GetFont(true);
    const INT height = font->DrawTextA(nullptr, text, static_cast<INT>(std::strlen(text)), rect, format | kCalcRect,
                                       0xFFFFFFFF);
    font->Release();
    if (height == 0) {
        wrapper->Release();
        return E_FAIL;
    }
    if (keepTrailingSpaces) {
        size_t length = std::strlen(text), spaces = 0;
        while (spaces < length && text[length - 1 - spaces] == ' ') ++spaces;
        if (spaces > 0) {
            const int32_t width = static_cast<int32_t>(spaces) * wrapper->GetCharWidth(' ');
            if (format & kCentre) {
                rect->left -= width / 2;
                // The odd pixel goes to the right: three spaces of 5 make 15, so left moves by 7
                // and right by 8, and the full 15 is added.
                rect->right += width / 2 + (width & 1);
            } else if (format & kRight) {
                rect->left -= width;
            } else {
                rect->right += width;
            }
            // Written only when trailing spaces were counted, so the caller has to set a starting
            // value.
            if (trailingWidth) *trailingWidth = width;
        }
    }
    wrapper->Release();
    return S_OK;
}

INT CFontManager::MeasureText(const char* name, const char* text, RECT* rect, DWORD format)
{
    // The calculation flag is added below and refused from the caller. Errors come back as
    // E_INVALIDARG, which is negative as an INT, so a caller can tell them from a height by
    // testing for values of 0 or less.
    if (format & kCalcRect) return E_INVALIDARG;
    ID3DXFont* font = GetFont(name);
    if (!font) return E_INVALIDARG;
    INT height = E_INVALIDARG;
    if (text && rect) height = font->DrawTextA(nullptr, text, static_cast<INT>(std::strlen(text)), rect,
                                               format | kCalcRect, 0xFFFFFFFF);
    font->Release();
    return height;
}

// Adds up byte widths and keeps the widest run between white space, then adds seven space widths
// as a margin. The white byte that ends a word is counted with it: for "go home" with widths 20, 5
// and 40 the runs are 25 and 40, the total is 65 and the result is 40 + 35 = 75. Null text gives
// the margin alone, and total is left unwritten when the font is unavailable.
int32_t CFontManager::GetLongestWordWidth(const char* name, const char* text, int32_t* total)
{
    CFontWrapper* wrapper = GetFontWrapper(name);
    if (!wrapper) return 0;
    int32_t longest = 0, word = 0, sum = 0;
    const size_t length = text ? std::strlen(text) : 0;
    // The zero byte ends the last word.
    for (size_t i = 0; i <= length; ++i) {
        const int32_t width = i < length ? wrapper->ByteWidth(text, length, i) : 0;
        sum += width;
        word += width;
        if (i == length || IsWhite(static_cast<unsigned char>(text[i]))) {
            longest = std::max(longest, word);
            word = 0;
        }
    }
    if (total) *total = sum;
    const int32_t result = longest + 7 * wrapper->GetCharWidth(' ');
    wrapper->Release();
    return result;
}

// Walks the text once, summing widths, and on overflow turns an earlier white byte into a line
// feed and restarts behind it. With characters 10 wide and maxWidth 50, "aaa bbb" overflows at its
// sixth byte, the space at index 3 becomes the break, and the walk resumes at index 4.
HRESULT CFontManager::WrapText(const char* name, const char* text, int32_t maxWidth, std::string* wrapped)
{
    CFontWrapper* wrapper = GetFontWrapper(name);
    if (!wrapper) return E_FAIL;
    if (maxWidth == 0 || !text || !wrapped) {
        wrapper->Release();
        return E_FAIL;
    }
    // Bytes are only replaced, never inserted or removed, so length and the saved indices stay
    // valid throughout. On the E_FAIL from an unbreakable line, the string keeps the breaks made
    // so far.
    std::string& out = *wrapped;
    out = text;
    const size_t length = out.size();
    int32_t lineWidth = 0, sinceBreak = 0;
    size_t lastBreak = 0, breakBefore = 0, lineStart = 0;
    HRESULT result = S_OK;
    for (size_t i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(out[i]);
        // A lone carriage return becomes a line feed; one followed by a line feed is left, so the
        // pair survives.
        if (c == '\r' && (i + 1 >= length || out[i + 1] != '\n')) out[i] = '\n', c = '\n';
        const int32_t width = wrapper->ByteWidth(out.data(), length, i);
        lineWidth += width;
        if (IsWhite(c)) {
            if (c == '\n' || c == '\r') {
                lineWidth = 0;
                lineStart = i;
            }
            // The two latest breaks are remembered, because the newest may be the very byte that
            // overflows the line.
            breakBefore = lastBreak;
            lastBreak = i;
            sinceBreak = 0;
        } else {
            sinceBreak += width;
        }
        if (lineWidth > maxWidth) {
            const int32_t excess = lineWidth - maxWidth;
            size_t at = lastBreak;
            // Too little text follows the newest break to remove the excess, so the one before it
            // is used. For "aa bb " with characters 10 wide and maxWidth 55, the last space makes
            // 60: sinceBreak is 0, the excess is 5, and the break goes to index 2.
            if (sinceBreak < excess && breakBefore > lineStart) at = breakBefore;
            // No usable break lies after the line's start. This is an error unless the overflow
            // came on the final byte, where the result stays S_OK.
            if (at == lineStart) {
                if (i + 1 < length) {
                    RawDebugMessage("Error formatting string. Let DX take care of it:%s\n\n", text);
                    result = E_FAIL;
                }
                break;
            }
            if (out[at] != '\n' && out[at] != '\r') out[at] = '\n';
            lineWidth = 0;
            sinceBreak = 0;
            lineStart = at;
            lastBreak = breakBefore = at;
            i = at;   // resumes after the break
        }
    }
    wrapper->Release();
    return result;
}

int32_t CFontManager::HitTestChar(const char* name, const char* text, const RECT* rect, int32_t x, int32_t y,
                                  DWORD format)
{
    CFontWrapper* wrapper = GetFontWrapper(name);
    if (!wrapper) return 0;
    if (!text || !rect) {
        wrapper->Release();
        return 0;
    }
    const auto length = static_cast<int32_t>(std::strlen(text));
    RECT probe = *rect;
    // The height of a sample text stands for one line; an error from MeasureText is negative, so
    // the wrapper's stored line height replaces it.
    int32_t lineHeight = MeasureText(name, "Ag", &probe, format);
    if (lineHeight <= 0) lineHeight = wrapper->GetLineHeight();
    RECT r = *rect;
    CalcTextRect(name, text, &r, format, true, nullptr);
    // Only the low 16 bits count, read as signed: 65535 becomes -1 and falls left of or above a
    // rectangle at the origin.
    x = static_cast<int16_t>(x);
    y = static_cast<int16_t>(y);
    int32_t answer = length;
    if (x < r.left || y < r.top) {
        answer = 0;
    } else if (x > r.right || y > r.bottom || lineHeight <= 0) {
        answer = length;
    } else {
        const int32_t wanted = (y - r.top) / lineHeight;
        const int32_t width = std::max<int32_t>(1, r.right - r.left);
        int32_t line = 0, sum = 0;
        for (int32_t i = 0; i < length; ++i) {
            const int32_t w = wrapper->ByteWidth(text, static_cast<size_t>(length), static_cast<size_t>(i));
            sum += w;
            if (sum > width) {
                ++line;
                sum = w;
            }
            // Only a character's lead byte answers.
            if (line == wanted && r.left + sum >= x && !IsContinuation(static_cast<unsigned char>(text[i]))) {
                answer = i;
                break;
            }
        }
    }
    wrapper->Release();
    return answer;
}

int32_t CFontManager::CountFittingChars(const char* name, const char* text, bool fromEnd, int32_t start,
                                        const RECT* rect, int32_t* first)
{
    if (!rect || rect->right - rect->left == 0 || !text) return -1;
    CFontWrapper* wrapper = GetFontWrapper(name);
    if (!wrapper) return -1;
    const int32_t lineHeight = wrapper->GetLineHeight();
    if (lineHeight <= 0) {
        wrapper->Release();
        return -1;
    }
    const auto length = static_cast<int32_t>(std::strlen(text));
    const int32_t width = rect->right - rect->left, height = rect->bottom - rect->top;
    // The rectangle is treated as one long line: 100 wide and 50 high with a line height of 16
    // gives three lines and a budget of 300. A rectangle lower than one line still counts as one.
    const int32_t budget = width * std::max(1, height / lineHeight);
    auto widthAt = [&](int32_t i) { return wrapper->ByteWidth(text, static_cast<size_t>(length), static_cast<size_t>(i)); };
    // Counts forward from `from`, stopping after the character whose width makes the sum reach
    // the budget (its continuation bytes included).
    auto countForward = [&](int32_t from, int32_t* sum) {
        int32_t i = from;
        while (i < length) {
            *sum += widthAt(i);
            ++i;
            if (*sum >= budget) {
                while (i < length && IsContinuation(static_cast<unsigned char>(text[i]))) ++i;
                break;
            }
        }
        return i - from;
    };
    // Moves first back over whole characters that keep the sum below the budget.
    auto walkBack = [&](int32_t from, int32_t* sum, int32_t* firstOut) {
        int32_t i = from;
        while (i > 0) {
            int32_t lead = i - 1;
            while (lead > 0 && IsContinuation(static_cast<unsigned char>(text[lead]))) --lead;
            const int32_t w = widthAt(lead);
            // The sum must stay below the budget, except that the text's first character may fill
            // it exactly. With widths of 10 and a budget of 30, walking back over five characters
            // stops at index 3, while a text of three is taken whole.
            if (lead == 0 ? *sum + w > budget : *sum + w >= budget) break;
            *sum += w;
            i = lead;
        }
        *firstOut = i;
    };
    int32_t result = 0, firstIndex = 0, sum = 0;
    start = std::max(0, start);
    if (!fromEnd) {
        // Going forward the result is a number of bytes from start and first is 0; with fromEnd
        // the result is the end index and first is where the visible part begins.
        result = countForward(std::min(start, length), &sum);
    } else if (start < length) {
        firstIndex = start;
        result = start + countForward(start, &sum);
        // The text ran out before the budget did, so characters ahead of start fill the remaining
        // room.
        if (result >= length && sum < budget && start > 0) walkBack(start, &sum, &firstIndex);
    } else {
        result = length;
        walkBack(length, &sum, &firstIndex);
    }
    if (first) *first = firstIndex;
    wrapper->Release();
    return result;
}

bool CFontManager::AddPrivateFont(const char* path, std::string* face)
{
    std::string family;
    if (!path || !ReadTrueTypeFamilyName(path, &family) || family.empty()) return false;
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_privateFonts.find(family);
    if (found != m_privateFonts.end()) {
        // Adding the same file again succeeds without registering it twice. A different file with
        // the same family name gets the first free suffix, such as "Name_1", as its key.
        if (found->second == path) {
            if (face) *face = family;
            return true;
        }
        for (int n = 1;; ++n) {
            std::string candidate = family + "_" + std::to_string(n);
            if (!m_privateFonts.count(candidate)) {
                family = candidate;
                break;
            }
        }
    }
    // The map is written only after the system accepted the file, so a refused file leaves no
    // entry behind.
    if (AddFontResourceA(path) == 0) return false;
    m_privateFonts[family] = path;
    if (face) *face = family;
    return true;
}

int32_t CFontManager::LoadPrivateFonts(const char* folder, const char* pattern)
{
    namespace fs = std::filesystem;
    if (!folder || !pattern) return 0;
    std::error_code ec;
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string file = it->path().filename().string();
        if (fnmatch(pattern, file.c_str(), FNM_CASEFOLD) == 0) files.push_back(it->path().string());
    }
    // The order matters because files sharing a family name are given their suffixes in the order
    // they are added.
    std::sort(files.begin(), files.end());   // one order on every machine
    int32_t added = 0;
    for (const std::string& file : files)
        if (AddPrivateFont(file.c_str(), nullptr)) ++added;
    return added;
}

bool CFontManager::RemovePrivateFont(const char* face)
{
    if (!face) return false;
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_privateFonts.find(face);
    if (found == m_privateFonts.end()) return false;
    return RemoveFontResourceA(found->second.c_str()) != 0;
}

// Direct3D 9 needs fonts to give up their device resources before the device is reset, so this has
// to run before Reset and OnResetDevice after it succeeds. Wrappers without a font yet are passed
// over, and GetFont(false) adds no reference to release.
void CFontManager::OnLostDevice()
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& [name, wrapper] : m_fonts)
        if (ID3DXFont* font = wrapper->GetFont(false)) font->OnLostDevice();
}

void CFontManager::OnResetDevice()
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& [name, wrapper] : m_fonts)
        if (ID3DXFont* font = wrapper->GetFont(false)) font->OnResetDevice();
}

size_t CFontManager::GetFontCount()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_fonts.size();
}

std::string CFontManager::GetPrivateFontPath(const char* face)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = face ? m_privateFonts.find(face) : m_privateFonts.end();
    return found == m_privateFonts.end() ? std::string() : found->second;
}
