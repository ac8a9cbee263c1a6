// ParseBuffer: storage, line and token scanning, rewriting and the layout expression evaluator.
#include "engine/foundation/ParseBuffer.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/MemManager.h"

namespace {

// Keeps one text and a cursor over it, and moves by index through lines, words and delimited
// tokens. The scanning steps share m_cursor and m_lineEnd: a line search sets the end, and the
// skipping steps stop there. Storage comes from one locked pool or is a caller's text read in
// place, which the rewriting steps first copy into owned storage. The expression evaluator is
// built from the same steps: it removes blanks, finds the line end, seeks the '=' and then reduces
// two stacks.
constexpr BXCHAR kBlank = BXCHAR(' ');

// The "Parse" pool has no lock of its own; parse buffers are used on several threads (the
// render thread reads effect scripts), so every allocation and release is serialised here.
std::mutex& ParsePoolLock()
{
    static std::mutex lock;
    return lock;
}

MemManager& ParsePool()
{
    // Built on the first call, so a ParseBuffer constructed during static initialisation already
    // finds its pool.
    static MemManager pool("Parse");
    return pool;
}

bool IsLineBreak(BXCHAR c) { return c == BXCHAR('\r') || c == BXCHAR('\n'); }

bool IsLetterOrDigit(BXCHAR c)
{
    return (c >= BXCHAR('0') && c <= BXCHAR('9')) || (c >= BXCHAR('a') && c <= BXCHAR('z')) ||
           (c >= BXCHAR('A') && c <= BXCHAR('Z'));
}

uint32_t TextLength(const BXCHAR* text)
{
    uint32_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

} // namespace

ParseBuffer::ParseBuffer()
{
    SetBufferSize(128);
}

ParseBuffer::~ParseBuffer()
{
    FreeStorage();
}

bool ParseBuffer::Allocate(uint32_t characters)
{
    void* block = nullptr;
    long result;
    {
        // The guard's scope must close before Release() below, which takes the same non-recursive
        // mutex and would otherwise deadlock.
        std::lock_guard<std::mutex> guard(ParsePoolLock());
        result = ParsePool().Allocate(&block, static_cast<unsigned long>(characters) * sizeof(BXCHAR), __FILE__, __LINE__);
    }
    if (result != 0 || block == nullptr) return false;
    // The old text is given up only once the new block exists, so a failed allocation leaves the
    // buffer as it was.
    Release();
    m_text = static_cast<BXCHAR*>(block);
    m_capacity = characters;
    return true;
}

void ParseBuffer::Release()
{
    // An attached text belongs to the caller and is only forgotten, never freed. Size and cursor
    // are left to the calling method.
    if (m_text != nullptr && !IsAttached()) {
        void* block = m_text;
        std::lock_guard<std::mutex> guard(ParsePoolLock());
        ParsePool().Free(&block);
    }
    m_text = nullptr;
    m_capacity = 0;
    m_flags &= ~kAttached;
}

void ParseBuffer::SetBufferSize(uint32_t n)
{
    if (IsAttached()) return;
    // The null test matters for n = 0 after FreeStorage: 0 < 0 is false, yet a one-character block
    // is still needed for the memset below.
    if (m_capacity < n || m_text == nullptr) {
        // The bound keeps n + 1 from wrapping to 0. The extra character is room for a terminator,
        // so the constructor's 128 gives a capacity of 129.
        if (n > 0x7FFFFFFFu || !Allocate(n + 1)) {
            DebugError("Memory Allocation failed in ParseBuffer::SetBufferSize");
            return;
        }
    }
    std::memset(m_text, 0, static_cast<size_t>(m_capacity) * sizeof(BXCHAR));
    m_size = 0;
    m_cursor = 0;
    m_mark = 0;
    m_lineEnd = kLineEndUnknown;
}

void ParseBuffer::SetBuffer(const BXCHAR* text, uint32_t n)
{
    if (text == nullptr) {
        SetBufferSize(0);
        return;
    }
    // The measured length includes the terminator, so "ab" gives a size of 3.
    if (n == 0) n = TextLength(text) + 1;
    if (n > 0x7FFFFFFFu) {   // no text of the engine comes near; refuse before copying
        DebugError("Memory Allocation failed in ParseBuffer::SetBufferSize");
        return;
    }
    // Copy first: the text may be this buffer's own (or the attached caller's) characters.
    std::vector<BXCHAR> copy(text, text + n);
    // Detach by hand first, because SetBufferSize does nothing while the text is attached.
    if (IsAttached()) {
        m_text = nullptr;
        m_capacity = 0;
        m_flags &= ~kAttached;
    }
    SetBufferSize(n);
    // A block that already holds exactly n characters is kept by the call above. With capacity 129
    // and n = 129 nothing is allocated there, and this second call asks for 130 and gets 131.
    if (m_capacity < n + 1) SetBufferSize(n + 1);   // room for a terminator after the copy
    if (m_capacity < n + 1) return;                 // allocation failed and was logged
    std::memcpy(m_text, copy.data(), static_cast<size_t>(n) * sizeof(BXCHAR));
    m_size = n;
}

uint32_t ParseBuffer::AttachBuffer(const BXCHAR* text, uint32_t length)
{
    // Owned storage goes back to the pool first, so text must not point into it.
    FreeStorage();
    if (text == nullptr) {
        m_size = m_cursor = m_mark = 0;
        m_lineEnd = kLineEndUnknown;
        return 0;
    }
    m_flags |= kAttached;
    // The const is cast away only to share the member; the rewriting methods copy an attached text
    // before they change it.
    m_text = const_cast<BXCHAR*>(text);
    m_cursor = 0;
    m_size = m_capacity = length;
    m_lineEnd = kLineEndUnknown;
    m_mark = 0;
    return length;
}

void ParseBuffer::FreeStorage()
{
    Release();
    m_size = 0;
    m_cursor = 0;
}

void ParseBuffer::Clear()
{
    if (m_text != nullptr && !IsAttached())
        std::memset(m_text, 0, static_cast<size_t>(m_capacity) * sizeof(BXCHAR));
    m_size = 0;
}

bool ParseBuffer::AtEndOfText() const
{
    // The order protects the read: the character is looked at only when the index is in range and
    // a text exists. A zero character ends the text even before m_size.
    return m_cursor >= m_size || m_text == nullptr || m_text[m_cursor] == 0;
}

bool ParseBuffer::AtEndOfLine() const
{
    // While m_lineEnd is kLineEndUnknown, the largest 32-bit value, only the end of the text ends
    // the line.
    return AtEndOfText() || m_cursor >= m_lineEnd;
}

void ParseBuffer::FindLineEnd()
{
    uint32_t i = m_cursor;
    while (i < m_size && m_text[i] != 0 && !IsLineBreak(m_text[i])) ++i;
    // The clamp matters when SetCursor has put the cursor beyond the text, since i then starts
    // above m_size.
    m_lineEnd = i < m_size ? i : m_size;
}

uint32_t ParseBuffer::LineLength()
{
    // A known line end is reused, so after moving the cursor to another line call FindLineEnd
    // first.
    if (m_lineEnd == kLineEndUnknown) FindLineEnd();
    return m_lineEnd >= m_cursor ? m_lineEnd - m_cursor : 0;
}

void ParseBuffer::FindCommentStart()
{
    uint32_t i = m_cursor;
    while (i < m_size) {
        BXCHAR c = m_text[i];
        if (c == 0 || IsLineBreak(c)) break;
        if (c == BXCHAR(':') && i + 2 < m_size && m_text[i + 1] == BXCHAR('/') && m_text[i + 2] == BXCHAR('/')) {
            i += 3;   // "://" as in a web address is not a comment
            continue;
        }
        if (c == BXCHAR('/') && i + 1 < m_size && m_text[i + 1] == BXCHAR('/')) break;
        ++i;
    }
    // The comment start becomes the line end, so the skipping steps stop before it. "a=1 // note"
    // gives 4, and TrimLineEnd then drops the blank and gives 3.
    m_lineEnd = i < m_size ? i : m_size;
}

void ParseBuffer::TrimLineEnd()
{
    // At least one character after the cursor is kept, so a line of blanks shrinks to a single
    // blank.
    if (m_lineEnd == kLineEndUnknown) FindLineEnd();
    while (m_lineEnd > m_cursor + 1 && m_lineEnd <= m_size && m_text[m_lineEnd - 1] == kBlank) --m_lineEnd;
}

void ParseBuffer::NextLine()
{
    // Search again even when a line end is known: FindCommentStart may have set it to a comment,
    // and the cursor must get past that to the real break.
    FindLineEnd();
    m_cursor = m_lineEnd;
    while (m_cursor < m_size && IsLineBreak(m_text[m_cursor])) ++m_cursor;
    // All consecutive breaks were skipped, so "\r\n" counts once and empty lines vanish: from the
    // start of "a\r\n\r\nb" the cursor lands on 5.
    FindLineEnd();
    m_mark = m_cursor;
}

void ParseBuffer::SkipSpaces()
{
    while (!AtEndOfLine() && m_text[m_cursor] == kBlank) ++m_cursor;
}

void ParseBuffer::SkipWord()
{
    while (!AtEndOfLine() && m_text[m_cursor] != kBlank) ++m_cursor;
    SkipSpaces();
}

HRESULT ParseBuffer::SkipTo(BXCHAR c, bool ignoreEnd)
{
    if (ignoreEnd) {
        while (!AtEndOfText() && m_text[m_cursor] != c) ++m_cursor;
        // This mode reports success even when c was not found; the caller tells by AtEndOfText.
        return S_OK;
    }
    while (!AtEndOfLine() && m_text[m_cursor] != c) ++m_cursor;
    return AtEndOfLine() ? E_FAIL : S_OK;
}

const BXCHAR* ParseBuffer::FindDelimiter(const BXCHAR* delimiters, int* length, int* start)
{
    int tokenStart = -1;
    if (length) *length = 0;
    if (start) *start = -1;
    if (delimiters == nullptr || AtEndOfText()) return nullptr;
    // Line breaks end a token only if they are among the delimiters. With "," on ",,ab,c" the
    // leading commas are skipped and the result is start 2, length 2, cursor 4. The returned
    // address points into the text and is not terminated there, so use the length.
    while (!AtEndOfText()) {
        BXCHAR c = m_text[m_cursor];
        bool isDelimiter = false;
        for (const BXCHAR* d = delimiters; *d != 0; ++d)
            if (*d == c) { isDelimiter = true; break; }
        if (isDelimiter) {
            if (tokenStart >= 0) {
                if (length) *length = static_cast<int>(m_cursor) - tokenStart;
                if (start) *start = tokenStart;
                return m_text + tokenStart;
            }
        } else if (tokenStart < 0) {
            tokenStart = static_cast<int>(m_cursor);
        }
        ++m_cursor;
    }
    if (tokenStart < 0) return nullptr;
    if (length) *length = static_cast<int>(m_cursor) - tokenStart;
    if (start) *start = tokenStart;
    return m_text + tokenStart;
}

void ParseBuffer::OverwriteAt(const BXCHAR* text, uint32_t position, uint32_t width)
{
    if (m_text == nullptr) return;
    if (IsAttached()) SetBuffer(m_text, m_size);
    // The copy may have been refused, leaving the text attached, or have failed, leaving none; the
    // caller's characters must not be written either way.
    if (m_text == nullptr || IsAttached()) return;
    uint32_t end = position + width;
    // Never past the buffer, and its last character stays the terminator.
    const uint32_t limit = m_capacity > 0 ? m_capacity - 1 : 0;
    // The first test catches a wrapped sum: position 10 with width 0xFFFFFFFF gives 9, and the end
    // becomes the limit.
    if (end < position || end > limit) end = limit;
    uint32_t i = position;
    if (text != nullptr)
        for (; i < end && *text != 0; ++i, ++text) m_text[i] = *text;
    for (; i < end; ++i) m_text[i] = kBlank;
    if (end > m_size) m_size = end;
}

void ParseBuffer::RemoveBlanks()
{
    if (m_text == nullptr) return;
    if (IsAttached()) {
        // SetBuffer resets both indices, and the mark is needed at the end to place the cursor.
        uint32_t cursor = m_cursor, mark = m_mark;
        SetBuffer(m_text, m_size);
        m_cursor = cursor;
        m_mark = mark;
    }
    if (IsAttached() || m_text == nullptr) return;
    uint32_t out = 0;
    for (uint32_t i = 0; i < m_size; ++i)
        if (m_text[i] != kBlank) m_text[out++] = m_text[i];
    // Clearing the tail ends the shortened text with a zero if anything was removed.
    for (uint32_t i = out; i < m_size; ++i) m_text[i] = 0;
    m_size = out;
    m_cursor = m_mark;
}

void ParseBuffer::StripLineBreaks()
{
    if (m_text == nullptr) return;
    if (IsAttached()) SetBuffer(m_text, m_size);
    if (IsAttached() || m_text == nullptr) return;
    uint32_t out = 0;
    for (uint32_t i = 0; i < m_size; ++i)
        if (!IsLineBreak(m_text[i])) m_text[out++] = m_text[i];
    for (uint32_t i = out; i < m_size; ++i) m_text[i] = 0;
    m_size = out;
}

void ParseBuffer::ExpandTabs(uint32_t n)
{
    if (m_text == nullptr) return;
    std::vector<BXCHAR> expanded;
    expanded.reserve(m_size + 1);
    for (uint32_t i = 0; i < m_size; ++i) {
        // Each tab becomes n blanks whatever its column: "a\tb" with n = 4 becomes 6 characters.
        if (m_text[i] == BXCHAR('\t'))
            expanded.insert(expanded.end(), n, kBlank);
        else
            expanded.push_back(m_text[i]);
    }
    // SetBuffer would take a count of 0 as a request to measure the text, so an empty result is
    // handled here.
    if (expanded.empty()) {
        SetBufferSize(0);
        return;
    }
    SetBuffer(expanded.data(), static_cast<uint32_t>(expanded.size()));
}

double ParseBuffer::EvaluateExpression()
{
    m_cursor = 0;
    m_mark = 0;
    RemoveBlanks();
    m_cursor = 0;
    // SkipTo stops at m_lineEnd, so the end must be found after the blanks are gone. Only an '='
    // on the first line is therefore seen.
    FindLineEnd();
    if (SkipTo(BXCHAR('='), false) != S_OK || AtEndOfText()) m_cursor = 0;
    // Starting on the '=' itself is harmless: '=' is ignored below.

    std::vector<float> values;
    std::vector<BXCHAR> operators;
    // Needs two values and one operator, which both callers check. The right operand is popped
    // first, so "10-4" computes 10 - 4.
    auto reduce = [&]() {
        BXCHAR op = operators.back();
        operators.pop_back();
        float b = values.back();
        values.pop_back();
        float a = values.back();
        values.pop_back();
        float r;
        switch (op) {
        case BXCHAR('+'): r = a + b; break;
        case BXCHAR('-'): r = a - b; break;
        case BXCHAR('*'): r = a * b; break;
        case BXCHAR('/'):
        case BXCHAR('%'): r = a / b; break;
        default: r = 0.0f; break;
        }
        values.push_back(r);
    };

    // Starting as '=' makes a leading '-' unary: "-5" pushes 0 and ends as 0 - 5.
    BXCHAR previous = BXCHAR('=');
    while (!AtEndOfText()) {
        BXCHAR c = m_text[m_cursor];
        if (c == BXCHAR('(')) {
            operators.push_back(c);
        } else if (c == BXCHAR('+') || c == BXCHAR('-') || c == BXCHAR('*') || c == BXCHAR('/') ||
                   c == BXCHAR('%') || c == BXCHAR(')')) {
            if (c == BXCHAR('-') && !IsLetterOrDigit(previous) && previous != BXCHAR(')')) values.push_back(0.0f);
            // A waiting '(' blocks the reduction, keeping outer values out of the group. In
            // "2*(3+4)" the '+' only waits, ')' makes 7 and drops the '(', and the last reduction
            // gives 14.
            if (values.size() >= 2 && !operators.empty() && operators.back() != BXCHAR('(')) reduce();
            if (c == BXCHAR(')')) {
                if (!operators.empty()) operators.pop_back();
            } else {
                operators.push_back(c);
            }
        } else if (c != BXCHAR('=')) {
            float digit = static_cast<float>(static_cast<int>(c) - static_cast<int>('0'));
            if (IsLetterOrDigit(previous) && !values.empty())
                values.back() = values.back() * 10.0f + digit;
            else
                values.push_back(digit);
        }
        previous = c;
        ++m_cursor;
    }
    if (values.size() >= 2 && !operators.empty()) reduce();
    return values.empty() ? 0.0 : static_cast<double>(values.back());
}
