// The entry field: its buffer, typing with whole UTF-8 characters, the caret, select-all, the
// events, the highlight and the part of the text that keeps the caret in view.
#include "engine/ui/EntryField.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/MemManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/GFXTypes.h"
#include "engine/render/ResourceTasks.h"
#include "engine/ui/CEntryFieldNode.h"
#include "engine/ui/ControlGeometry.h"

namespace {
// Keeps one line of UTF-8 text in a byte buffer and turns window events into edits of it.
// HandleEvent sorts the events and passes codes to TypeCode, which carries out the editing keys
// itself and gathers typed bytes into whole characters for TypeCharacter. Edits are made in
// m_buffer, and SyncText then copies it to m_text, which drawing and clicks read, so the two must
// be brought together after an edit. The caret is a byte offset into that text. FillNode has
// MakeDisplayText choose the visible part, and the start it stores in m_firstShown is what a later
// click is measured from.
constexpr uint32_t kVerticallyCentred = 0x4;

// Continuation bytes have the top bits 10: 0xA9 & 0xC0 is 0x80, while the lead byte 0xC3 gives
// 0xC0.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the sequence a lead byte starts; 0 for a byte that cannot lead one.
size_t SequenceLength(unsigned char lead)
{
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    // A lead byte above 0xF4 would encode something beyond U+10FFFF.
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// A whole sequence that encodes a printable character: no overlong form, no surrogate, nothing
// beyond U+10FFFF, no C1 control.
bool IsPrintableSequence(const std::string& s)
{
    // The cast matters where char is signed: 0xC2 would otherwise compare as a negative number.
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    // An ASCII byte has a SequenceLength of 0 and so fails here; TypeCode deals with ASCII before
    // it comes to this check.
    if (s.empty() || s.size() != SequenceLength(b(0))) return false;
    for (size_t i = 1; i < s.size(); ++i)
        if (!IsContinuation(b(i))) return false;
    // C2 80 to C2 9F are the controls U+0080 to U+009F; C2 A0 is the first pair let through.
    if (s.size() == 2) return !(b(0) == 0xC2 && b(1) < 0xA0);
    // After E0 a second byte below A0 would encode less than U+0800, which fits in two bytes.
    // After ED one above 9F would start at U+D800, the first surrogate.
    if (s.size() == 3) return !(b(0) == 0xE0 && b(1) < 0xA0) && !(b(0) == 0xED && b(1) > 0x9F);
    // F0 needs at least 90 to reach U+10000, and F4 8F is the last pair within U+10FFFF.
    return !(b(0) == 0xF0 && b(1) < 0x90) && !(b(0) == 0xF4 && b(1) > 0x8F);
}

// Moves at least one byte, then over the continuation bytes. In 61 C3 A9, index 1 gives 3; at the
// end the index stays at the size.
size_t NextBoundary(const std::string& s, size_t i)
{
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && IsContinuation(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

// The reverse step: in 61 C3 A9, index 3 goes back over A9 to the lead byte at 1. Index 0 stays 0.
size_t PreviousBoundary(const std::string& s, size_t i)
{
    if (i == 0) return 0;
    --i;
    while (i > 0 && IsContinuation(static_cast<unsigned char>(s[i]))) --i;
    return i;
}

// The longest start of s of at most limit bytes that ends on a character boundary.
size_t CutAt(const std::string& s, size_t limit)
{
    // Past this test s[limit] exists. It is the first byte to be cut off, and if it is a
    // continuation byte the cut would split a character: 61 C3 A9 with a limit of 2 is cut at 1.
    if (s.size() <= limit) return s.size();
    while (limit > 0 && IsContinuation(static_cast<unsigned char>(s[limit]))) --limit;
    return limit;
}

// Counts the bytes before end that are not continuation bytes, which is one for each character in
// valid text.
size_t CountCharacters(const std::string& s, size_t end)
{
    size_t n = 0;
    for (size_t i = 0; i < end && i < s.size(); ++i)
        if (!IsContinuation(static_cast<unsigned char>(s[i]))) ++n;
    return n;
}

// The byte index of the n-th character.
size_t ByteOfCharacter(const std::string& s, size_t n)
{
    size_t i = 0;
    // A number past the last character ends at the size of the text, so the result can serve as a
    // caret position.
    while (n > 0 && i < s.size()) {
        i = NextBoundary(s, i);
        --n;
    }
    return i;
}
}   // namespace

EntryField::EntryField(MWin* parent, MemManager* memory, uint16_t id) : MWin(parent), m_memory(memory)
{
    m_name = "Entry Field";
    m_callback = Callback;
    m_id = id;
    if (!m_memory) {
        m_ownMemory = std::make_unique<MemManager>("EntryField");
        m_memory = m_ownMemory.get();
    }
    // An empty field: nothing of an earlier text is ever there to edit.
    m_maxLength = 39;
    // With the terminator this takes 40 bytes, and adding kGrowth later gives 80, 120 and so on.
    Allocate(m_maxLength);
    char name[64];
    std::snprintf(name, sizeof name, "EntryField%lu_HL", static_cast<unsigned long>(m_id));
    m_highlightVertices = MakeQuadBuffer(name);
    if (CResourceManager* resources = GetResourceManager()) {
        m_highlightIndices = resources->GetIndexBuffer(name, 4 * sizeof(uint16_t), false, 0, 0, true, false);
        if (CDrawManager* manager = GetDrawManager(); manager && m_highlightIndices) {
            auto* task = new CUpdateIndexBufferTask(m_highlightIndices, 4, false, GFXMAP_WRITE_DISCARD, true);
            // This function holds a reference of its own across QueueTask and drops it afterwards.
            task->AddRef();
            manager->QueueTask(task);
            task->Release();
        }
    }
    m_dirty = 1;
}

EntryField::~EntryField()
{
    // The buffer has to go back while its memory manager exists. Members are destroyed after this
    // body, so the field's own pool is still there; a manager passed in must outlive the field.
    if (m_buffer) m_memory->Free(reinterpret_cast<void**>(&m_buffer));
    if (m_highlightVertices) m_highlightVertices->Release();
    if (m_highlightIndices) m_highlightIndices->Release();
}

// Replaces the buffer with a zeroed one and does not carry the text over. The new block is
// obtained before the old one is freed, so on failure the buffer and m_maxLength stay as they
// were. A length of 0 is valid and leaves room for the terminator alone.
bool EntryField::Allocate(int32_t maxLength)
{
    if (maxLength < 0) return false;
    void* block = nullptr;
    if (FAILED(m_memory->Allocate(&block, static_cast<size_t>(maxLength) + 1, "EntryField", __LINE__))) return false;
    std::memset(block, 0, static_cast<size_t>(maxLength) + 1);
    if (m_buffer) m_memory->Free(reinterpret_cast<void**>(&m_buffer));
    m_buffer = static_cast<char*>(block);
    m_maxLength = maxLength;
    return true;
}

int32_t EntryField::TextLength() const { return m_buffer ? static_cast<int32_t>(std::strlen(m_buffer)) : 0; }

void EntryField::SyncText()
{
    m_text = m_buffer ? m_buffer : "";
    // The text may have become shorter than the caret's offset, so the caret is brought back
    // inside it.
    m_caret = std::clamp(m_caret, 0, static_cast<int32_t>(m_text.size()));
    m_dirty = 1;
}

// Replaces the text without asking Accepts, so the digits-only and allowed-character rules do not
// hold for text set here. A field that is not fixed grows until the text fits; a fixed one cuts
// it.
void EntryField::SetText(const char* text)
{
    // Bytes of a half-typed character belong to the old text and must not be completed in the new
    // one.
    m_pending.clear();
    m_dirty = 1;
    if (!text || !*text) {
        m_text.clear();
        if (m_buffer) m_buffer[0] = '\0';
        m_firstShown = m_caret = 0;
        return;
    }
    // Setting the same text again leaves the caret and the visible part where they are.
    if (m_buffer && std::strcmp(text, m_buffer) == 0) return;
    const size_t length = std::strlen(text);
    // Counted in 64 bits so the steps of 40 cannot overflow before the range check. A 39-byte text
    // in a field of 39 already grows it to 79; a 100-byte text takes it to 119.
    int64_t maxLength = m_maxLength;
    if (!m_fixedLength && static_cast<int64_t>(length) >= maxLength) {
        while (static_cast<int64_t>(length) >= maxLength) maxLength += kGrowth;
        if (maxLength >= std::numeric_limits<int32_t>::max()) return;
    }
    if (maxLength != m_maxLength || !m_buffer) {
        if (!Allocate(static_cast<int32_t>(maxLength))) return;
    }
    const std::string whole(text, length);
    // This shortens text in a fixed field only, since the growth above leaves the limit larger
    // than the length.
    const size_t kept = CutAt(whole, static_cast<size_t>(m_maxLength));
    std::memset(m_buffer, 0, static_cast<size_t>(m_maxLength) + 1);
    std::memcpy(m_buffer, text, kept);
    m_firstShown = m_caret = 0;
    SyncText();
    Redraw();
}

// Drops the text, then allocates for the new limit in bytes.
HRESULT EntryField::SetMaxLength(int32_t length)
{
    if (m_buffer) m_memory->Free(reinterpret_cast<void**>(&m_buffer));
    m_text.clear();
    m_firstShown = m_caret = 0;
    m_dirty = 1;
    if (!Allocate(length)) {
        // The wanted length is remembered without a buffer, so that SetText or TypeCharacter can
        // try the allocation again; a negative one becomes 0.
        m_maxLength = std::max(0, length);
        return E_FAIL;
    }
    return S_OK;
}

// Clamps the offset to the text and moves it back to the start of a character: in 61 C3 A9, 2
// becomes 1. The end of the text is a valid position.
void EntryField::SetCaret(int32_t caret)
{
    const std::string& s = m_text;
    size_t at = static_cast<size_t>(std::clamp(caret, 0, static_cast<int32_t>(s.size())));
    while (at > 0 && at < s.size() && IsContinuation(static_cast<unsigned char>(s[at]))) --at;
    m_caret = static_cast<int32_t>(at);
    m_dirty = 1;
}

// Changes the display only; the stored text stays readable, and MakeDisplayText puts in the
// asterisks.
void EntryField::SetPassword(int32_t on)
{
    if (on)
        m_flags |= kPassword;
    else
        m_flags &= ~kPassword;
    m_dirty = 1;
    Redraw();
}

// Affects later typing, through Accepts; text already in the field is not checked.
void EntryField::SetNumeric(int32_t on)
{
    if (on)
        m_flags |= kNumeric;
    else
        m_flags &= ~kNumeric;
    m_dirty = 1;
    Redraw();
}

void EntryField::SetAllowedCharacters(const char* characters)
{
    m_allowed = characters ? characters : "";
    // Null lifts the restriction, whereas a list without characters is still a restriction and
    // refuses whatever is typed.
    m_allowedOnly = characters != nullptr;
}

void EntryField::SetTextExtra(int16_t horizontal, int16_t vertical)
{
    m_offsetX = horizontal;
    m_offsetY = vertical;
}

// The area shared by the highlight, the fitting of the text and the hit test, so that a click
// lands on what is drawn. Only the left and top edges move, which makes the area smaller for
// positive offsets. Centred text ignores the vertical offset.
RECT EntryField::GetScreenRect()
{
    RECT r = GetRect();
    r.left += m_shadowOffset + m_offsetX;
    r.top += m_shadowOffset;
    if (!(m_textFormat & kVerticallyCentred)) r.top += m_offsetY;
    return r;
}

void EntryField::CreateNode()
{
    if (!m_initialised) Initialize();
    if (m_node) m_node->Release();
    m_node = new CEntryFieldNode;
    m_node->AddRef();
    m_node->SetName(m_name.c_str());
    m_dirty = 1;
}

void EntryField::Notify(uint32_t code) { CallTargetCallback(this, MWinMsg::Word(code, m_id), 0, 0); }

// The common end of edits made directly in m_buffer. SyncText has to run before Notify, so that a
// handler reads the new text, and Notify comes last, so that nothing here undoes what the handler
// changes.
void EntryField::ChangeTail()
{
    m_selectAll = 0;
    SyncText();
    Redraw();
    Notify(EntryFieldMsg::TextChanged);
}

void EntryField::UpdateHighlight()
{
    m_dirty = 1;
    if (!m_highlightVertices || !m_selectAll || !m_highlightEnabled) return;
    const RECT r = GetScreenRect();
    uint32_t colour = m_highlightColor;
    // A colour given without alpha would be invisible: 0x00336699 becomes 0x80336699.
    if ((colour >> 24) == 0) colour |= 0x80000000u;
    const float left = float(r.left) - 0.5f, top = float(r.top) - 0.5f;
    const float right = float(r.right) - 0.5f, bottom = float(r.bottom) - 0.5f;
    TextureTileVertex quad[4];
    // The corners run top left, top right, bottom left, bottom right, so any three neighbours form
    // a triangle; FillNode draws two.
    SetColouredVertex(&quad[0], left, top, colour, 0, 0);
    SetColouredVertex(&quad[1], right, top, colour, 1, 0);
    SetColouredVertex(&quad[2], left, bottom, colour, 0, 1);
    SetColouredVertex(&quad[3], right, bottom, colour, 1, 1);
    UpdateQuadBuffer(m_highlightVertices, quad, 4);
}

bool EntryField::Accepts(const std::string& character) const
{
    // Looks for the whole byte sequence, so a character of several bytes matches as a unit. This
    // test and the numeric one must both pass, so a minus sign also has to be in the list if there
    // is one.
    if (m_allowedOnly && m_allowed.find(character) == std::string::npos) return false;
    if (m_flags & kNumeric) {
        // A character of several bytes becomes a zero byte here, which is neither a minus nor a
        // digit.
        const char c = character.size() == 1 ? character[0] : '\0';
        if (c == '-') return m_caret == 0;
        return c >= '0' && c <= '9';
    }
    return true;
}

// Puts one whole character in by one of three ways: in place of a full selection, within the
// present buffer, or by way of SetText when the field has to grow. Returns 0 when the character is
// refused.
int32_t EntryField::TypeCharacter(const std::string& character)
{
    if (!Accepts(character)) return 0;
    const auto n = static_cast<int64_t>(character.size());
    if (m_selectAll) {
        // Checked before the buffer is cleared, so a character too long for the field leaves the
        // old text intact.
        if (!m_buffer || n > m_maxLength) return 0;
        std::memset(m_buffer, 0, static_cast<size_t>(m_maxLength) + 1);
        std::memcpy(m_buffer, character.data(), character.size());
        m_caret = static_cast<int32_t>(n);
        m_selectAll = 0;
        SyncText();
        UpdateHighlight();
        return 1;
    }
    if (!m_buffer) {
        // A failed SetMaxLength left no buffer: the field starts again, empty.
        if (m_maxLength <= 0) m_maxLength = 39;
        if (!Allocate(m_maxLength)) return 0;
        m_text.clear();
        m_caret = 0;
    }
    std::string text = m_buffer;
    const auto caret = static_cast<size_t>(std::clamp(m_caret, 0, static_cast<int32_t>(text.size())));
    // Asks whether the new character fits, not the whole text. With a limit of 5, x typed at
    // offset 2 of "abcde" passes as 3 <= 5, gives "abxcde" and is cut to "abxcd".
    if (static_cast<int64_t>(caret) + n <= m_maxLength) {
        // Overwriting removes the whole character at the caret first, as the old and new ones may
        // differ in byte length. At the end of the text there is nothing to remove.
        if (!m_insertMode && caret < text.size()) text.erase(caret, NextBoundary(text, caret) - caret);
        text.insert(caret, character);
        // What no longer fits falls off the end, a whole character at a time.
        text.resize(CutAt(text, static_cast<size_t>(m_maxLength)));
        std::memset(m_buffer, 0, static_cast<size_t>(m_maxLength) + 1);
        std::memcpy(m_buffer, text.data(), text.size());
        m_caret = static_cast<int32_t>(caret + character.size());
        ChangeTail();
        return 1;
    }
    if (m_fixedLength) return 0;
    if (!m_insertMode && caret < text.size()) text.erase(caret, NextBoundary(text, caret) - caret);
    text.insert(caret, character);
    // SetText puts the caret at 0, so the caret has to be placed after it. An x typed at offset 39
    // of a full 39-byte field grows it to 79 and leaves the caret at 40.
    SetText(text.c_str());
    SetCaret(static_cast<int32_t>(caret + character.size()));
    return 1;
}

int32_t EntryField::TypeCode(uint32_t code)
{
    // A read-only field stops here, so it ignores the caret keys and sends no Enter or Tab event
    // either.
    if (m_flags & kReadOnly) return 0;
    const std::string text = m_buffer ? m_buffer : "";
    const auto caret = static_cast<size_t>(std::clamp(m_caret, 0, static_cast<int32_t>(text.size())));
    switch (code) {
    case MWinKey::Escape: return 0;
    case MWinKey::Backspace:
        m_pending.clear();
        if (m_selectAll) {
            if (m_buffer) m_buffer[0] = '\0';
            m_caret = 0;
        } else if (caret > 0 && m_buffer) {
            const size_t start = PreviousBoundary(text, caret);
            std::string edited = text;
            edited.erase(start, caret - start);
            // The edited text is never longer than the old one, so it fits the buffer; the extra
            // byte is the terminator.
            std::memcpy(m_buffer, edited.c_str(), edited.size() + 1);
            m_caret = static_cast<int32_t>(start);
        }
        ChangeTail();
        return 1;
    case MWinKey::Tab: Notify(EntryFieldMsg::TabPressed); return 0;
    case MWinKey::End:
    case MWinKey::Home:
    case MWinKey::Left:
    case MWinKey::Right:
        m_pending.clear();
        if (code == MWinKey::End) m_caret = static_cast<int32_t>(text.size());
        if (code == MWinKey::Home) m_caret = 0;
        if (code == MWinKey::Left) m_caret = static_cast<int32_t>(PreviousBoundary(text, caret));
        if (code == MWinKey::Right && static_cast<int32_t>(caret) < m_maxLength && caret < text.size())
            m_caret = static_cast<int32_t>(NextBoundary(text, caret));
        // Moving the caret ends the selection but leaves the text alone, so no TextChanged is
        // sent.
        m_selectAll = 0;
        m_dirty = 1;
        Redraw();
        UpdateHighlight();
        return 1;
    case MWinKey::Insert: m_insertMode = !m_insertMode; return 1;
    case MWinKey::Delete:
        m_pending.clear();
        if (m_selectAll) {
            if (m_buffer) m_buffer[0] = '\0';
            m_caret = 0;
        } else if (static_cast<int32_t>(caret) < m_maxLength && caret < text.size()) {
            std::string edited = text;
            // The text behind closes up to the caret, which therefore keeps its offset.
            edited.erase(caret, NextBoundary(text, caret) - caret);
            std::memcpy(m_buffer, edited.c_str(), edited.size() + 1);
        }
        ChangeTail();
        return 1;
    case MWinKey::Enter:
        m_pending.clear();
        Notify(EntryFieldMsg::EnterPressed);
        // Focus is looked at after the event, because the handler may already have moved it to
        // another window.
        if (!m_keepFocusOnEnter && GetFocus() == this) KillFocus();
        return 1;
    default: break;
    }
    // Dropping the gathered bytes makes the rest of a broken sequence count as strays. The result
    // of 0 tells HandleEvent that there is nothing to redraw.
    const auto unprintable = [&]() {
        m_pending.clear();
        // A password field never writes what was typed into it.
        if (!(m_flags & kPassword)) DebugMessage("Tried to enter unprintable character: %u", code);
        return 0;
    };
    if (code > 0xFF) return unprintable();
    const auto byte = static_cast<unsigned char>(code);
    if (byte < 0x80) {
        // An ASCII byte ends an unfinished sequence, whose bytes are lost.
        m_pending.clear();
        if (byte < 0x20 || byte == 0x7F) return unprintable();
        return TypeCharacter(std::string(1, static_cast<char>(byte)));
    }
    if (IsContinuation(byte)) {
        if (m_pending.empty()) return unprintable();
        m_pending.push_back(static_cast<char>(byte));
        // Waits for the length the lead byte announced: for E2 82 AC the first two calls return 0
        // and the third types the character.
        if (m_pending.size() < m_pendingNeed) return 0;
        // Copied out because m_pending is cleared before the character is typed, and SetText may
        // clear it again during the typing.
        const std::string character = m_pending;
        m_pending.clear();
        if (!IsPrintableSequence(character)) return unprintable();
        return TypeCharacter(character);
    }
    // A new lead byte replaces a sequence that was never finished.
    m_pending.clear();
    m_pendingNeed = SequenceLength(byte);
    if (m_pendingNeed == 0) return unprintable();
    m_pending.push_back(static_cast<char>(byte));
    return 0;
}

std::string EntryField::MakeDisplayText()
{
    const std::string& text = m_text;
    const auto caret = static_cast<size_t>(std::clamp(m_caret, 0, static_cast<int32_t>(text.size())));
    std::string display;
    size_t caretAt = caret;
    if (m_flags & kPassword) {
        // One asterisk for each character, not each byte, so the caret offset has to be turned
        // into a character count as well.
        display.assign(CountCharacters(text, text.size()), '*');
        caretAt = CountCharacters(text, caret);
    } else {
        display = text;
    }
    const bool showCaret = (m_flags & MWinFlag::Focused) && !(m_flags & kReadOnly);
    if (showCaret) display.insert(caretAt, "|");
    // A fixed field is cut by bytes instead of by width, and m_firstShown is left unchanged.
    if (m_fixedLength) {
        display.resize(CutAt(display, static_cast<size_t>(std::max(0, m_maxLength))));
        return display;
    }
    CDrawManager* manager = GetDrawManager();
    CFontManager* fonts = manager ? manager->GetFontManager() : nullptr;
    if (!fonts || m_fontName.empty() || display.empty()) return display;
    const RECT rect = GetScreenRect();
    auto first = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(std::max(0, m_firstShown)), caretAt));
    // Snaps the start to a character: in 61 C3 A9, 2 goes forward to 3 and back to 1, while 1 goes
    // to 3 and returns to 1.
    first = static_cast<int32_t>(PreviousBoundary(display, NextBoundary(display, static_cast<size_t>(first))));
    if (static_cast<size_t>(first) > caretAt) first = static_cast<int32_t>(caretAt);
    const int32_t count = fonts->CountFittingChars(m_fontName.c_str(), display.c_str(), false, first, &rect, nullptr);
    if (count < 0) return display;
    int32_t end = first + count;
    // The caret mark is one byte and has to be in view together with the text before it.
    const auto caretEnd = static_cast<int32_t>(showCaret ? caretAt + 1 : caretAt);
    if (end < caretEnd || (end >= static_cast<int32_t>(display.size()) && first > 0)) {
        // The caret ran out of view, or text before the view could be shown again: fit back
        // from the caret's end.
        int32_t from = 0;
        const int32_t start = end < caretEnd ? caretEnd : static_cast<int32_t>(display.size());
        end = fonts->CountFittingChars(m_fontName.c_str(), display.c_str(), true, start, &rect, &from);
        if (end < 0) return display;
        first = std::min(from, static_cast<int32_t>(caretAt));
    }
    // Kept for the next drawing, which starts from the same place, and for LeftDown, which
    // measures its hit from here.
    m_firstShown = first;
    // Keeps end from falling before first, which would make the length passed to substr wrap round
    // to a huge value.
    end = std::clamp(end, first, static_cast<int32_t>(display.size()));
    return display.substr(static_cast<size_t>(first), static_cast<size_t>(end - first));
}

void EntryField::FillNode()
{
    MWin::FillNode();
    auto* node = static_cast<CEntryFieldNode*>(m_node);
    CMWinNode* overlay = node->GetOverlay();
    if (m_selectAll && m_highlightEnabled && m_highlightVertices && m_highlightIndices) {
        overlay->SetQuad(m_highlightVertices, m_highlightIndices);
        overlay->SetQuadTexture(nullptr);
        overlay->SetPrimitiveCount(2);
    } else {
        // Takes the highlight off the node once the selection is gone or the highlight is
        // disabled.
        overlay->ReleaseQuad();
    }
    overlay->Release();
    // Held in a member, so the pointer handed to the node stays valid after this call, until the
    // next fill.
    m_displayText = MakeDisplayText();
    m_node->SetText(m_displayText.c_str());
}

int32_t EntryField::Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    return window ? static_cast<EntryField*>(window)->HandleEvent(codeWord, first, second) : 0;
}

// Returns non-zero for an event the field has dealt with. A disabled field claims every event
// without acting on it.
int32_t EntryField::HandleEvent(uint32_t codeWord, WPARAM first, LPARAM second)
{
    using namespace MWinMsg;
    const uint32_t code = CodeOf(codeWord);
    if (m_disabled) return 1;
    if (code < Enter || code > KeyDown) return 0;
    switch (code) {
    case Enter:
    case Leave:
    case KeyUp: return 1;
    case LeftDoubleClick:
        m_selectAll = 1;
        UpdateHighlight();
        return 1;
    case LeftDown: {
        SetFocus(this);
        Redraw();
        CDrawManager* manager = GetDrawManager();
        CFontManager* fonts = manager ? manager->GetFontManager() : nullptr;
        const POINT local = UnpackPoint(second);
        const POINT at = LocalToScreen(local.x, local.y);
        const RECT rect = GetScreenRect();
        if (fonts && !m_fontName.empty()) {
            // The visible part of the shown text, as the last drawing cut it.
            const bool password = (m_flags & kPassword) != 0;
            // The hit test needs the string that was drawn, since asterisks and real letters
            // differ in width.
            const std::string shown = password ? std::string(CountCharacters(m_text, m_text.size()), '*') : m_text;
            const size_t first = std::min(static_cast<size_t>(std::max(0, m_firstShown)), shown.size());
            const int32_t hit = fonts->HitTestChar(m_fontName.c_str(), shown.c_str() + first, &rect, at.x, at.y,
                                                   m_textFormat);
            const size_t index = first + static_cast<size_t>(std::max(0, hit));
            // In a password field the hit counts asterisks, so it is turned back into a byte
            // offset: with C3 A9 61, asterisk 1 is byte 2.
            SetCaret(static_cast<int32_t>(password ? ByteOfCharacter(m_text, index) : index));
        } else {
            SetCaret(static_cast<int32_t>(m_text.size()));
        }
        m_dirty = 1;
        UpdateHighlight();
        return 1;
    }
    case LeftClick:
        m_dirty = 1;
        Redraw();
        UpdateHighlight();
        return 1;
    case Character: {
        if (first & MWinKey::CtrlBit) return 0;
        const auto c = static_cast<uint32_t>(first & MWinKey::NumberMask);
        // Codes from 256 to 271 are swallowed here, except 259 to 262, 266 and 268, which go on to
        // TypeCode: 263 stops, 266 continues.
        if (c >= 256 && c <= 271 && !(c >= 259 && c <= 262) && c != 266 && c != 268) return 1;
        // Backspace, tab, return and escape were taken as keys already: their characters are
        // no unprintable typing.
        if (c == 0x08 || c == 0x09 || c == 0x0D || c == 0x1B) return 1;
        if (TypeCode(c)) Redraw();
        return 1;
    }
    case KeyDown: {
        const auto key = static_cast<uint32_t>(first & MWinKey::NumberMask);
        switch (key) {
        case MWinKey::Backspace:
        case MWinKey::Tab:
        case MWinKey::End:
        case MWinKey::Home:
        case MWinKey::Left:
        case MWinKey::Right:
        case MWinKey::Insert:
        case MWinKey::Delete:
        case MWinKey::Enter:
            if (TypeCode(key)) Redraw();
            return 1;
        // Other keys are claimed without effect; their text arrives as Character events.
        default: return 1;
        }
    }
    case FocusGained:
    // The caret mark depends on the focus flag, so the field must be filled again.
    case FocusLost: m_dirty = 1; return NotifyParent(this, codeWord, first, second);
    default: return 0;
    }
}
