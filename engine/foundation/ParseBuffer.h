// ParseBuffer: one text and a cursor over it, with the scanning steps the engine's text readers share.
#pragma once

#include <cstdint>

#include "engine/foundation/BxChar.h"
#include "platform/win32/WinTypes.h"

// The text either belongs to the buffer (drawn from the "Parse" memory pool) or is a caller's
// text read in place (AttachBuffer); an attached text must outlive the scanning and is never
// written, freed or enlarged by the buffer, except by the rewriting operations below, which
// callers only use on owned texts.
//
// Only the space character counts as a blank; tabs do not. Sizes, capacities and indices count
// characters (BXCHAR), so the same code serves the 8-bit and the 16-bit build.
class ParseBuffer {
public:
    static constexpr uint32_t kLineEndUnknown = 0xFFFFFFFFu;

    ParseBuffer();                                  // empty, 128 characters reserved
    ~ParseBuffer();                                 // returns an owned text to the pool
    ParseBuffer(const ParseBuffer&) = delete;
    ParseBuffer& operator=(const ParseBuffer&) = delete;

    // Storage. SetBufferSize is ignored while the text is the caller's; on an allocation failure
    // it logs and changes nothing; otherwise the buffer is zeroed and size, cursor and mark are 0.
    void SetBufferSize(uint32_t n);
    // Copies n characters (0: the text's length plus its terminator) into an owned buffer.
    void SetBuffer(const BXCHAR* text, uint32_t n);
    // Reads the caller's text in place (null: the buffer becomes empty). Returns length.
    uint32_t AttachBuffer(const BXCHAR* text, uint32_t length);
    void FreeStorage();
    void Clear();

    // Tests.
    bool AtEndOfText() const;
    bool AtEndOfLine() const;

    // Lines.
    void FindLineEnd();
    uint32_t LineLength();
    void FindCommentStart();   // "//" ends the line's content, except right after a ':'
    void TrimLineEnd();
    void NextLine();

    // Words and tokens.
    void SkipSpaces();
    void SkipWord();
    HRESULT SkipTo(BXCHAR c, bool ignoreEnd);
    // The next token between delimiters: its address and length, or null (length 0, start -1).
    // The cursor stops on the delimiter that ends the token.
    const BXCHAR* FindDelimiter(const BXCHAR* delimiters, int* length, int* start);
    // Writes text then blanks into [position, position + width); clipped to the buffer.
    void OverwriteAt(const BXCHAR* text, uint32_t position, uint32_t width);

    // Rewriting.
    void RemoveBlanks();       // the cursor returns to the mark
    void StripLineBreaks();
    void ExpandTabs(uint32_t n);

    // Evaluates the text as arithmetic, in single precision, with the engine's own rules:
    //  - evaluation starts after the first '=' of the text (when there is one), so
    //    "Width=640/2" gives 320; blanks are removed first;
    //  - there is NO precedence: an operator (+ - * / %) reduces the two newest values with the
    //    operator before it, once, then waits; so "2+3*4" is (2+3)*4 = 20 and "10-2-3" = 5;
    //    a final reduction applies the last waiting operator;
    //  - '(' waits; ')' reduces once and drops the newest waiting operator (its '(');
    //    a ')' with nothing waiting is ignored;
    //  - a '-' after anything but a letter, a digit or ')' is unary: 0 is pushed first, and that
    //    0 takes part in the pending reduction: "2*-3" is (2*0)-3 = -3;
    //  - '%' divides like '/'; a stray '(' reduces to 0;
    //  - every other character is a digit worth (code - '0'): digits after a letter or digit
    //    extend the newest value (v*10 + d), so only whole numbers can be written;
    //  - no value at all gives 0. Layout files depend on these rules: keep them.
    double EvaluateExpression();

    // Access.
    const BXCHAR* GetText() const { return m_text; }
    uint32_t GetSize() const { return m_size; }
    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetCursor() const { return m_cursor; }
    void SetCursor(uint32_t cursor) { m_cursor = cursor; }
    uint32_t GetLineEnd() const { return m_lineEnd; }
    void SetLineEnd(uint32_t lineEnd) { m_lineEnd = lineEnd; }
    uint32_t GetMark() const { return m_mark; }
    const BXCHAR* GetCursorText() const { return m_text ? m_text + m_cursor : nullptr; }
    BXCHAR CurrentChar() const { return CharAt(m_cursor); }
    BXCHAR CharAt(uint32_t index) const { return (m_text && index < m_size) ? m_text[index] : BXCHAR(0); }
    bool IsAttached() const { return (m_flags & kAttached) != 0; }

private:
    static constexpr uint32_t kAttached = 1;

    bool Allocate(uint32_t characters);
    void Release();

    uint32_t m_flags = 0;
    BXCHAR* m_text = nullptr;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
    uint32_t m_cursor = 0;
    uint32_t m_lineEnd = kLineEndUnknown;
    uint32_t m_mark = 0;
};
