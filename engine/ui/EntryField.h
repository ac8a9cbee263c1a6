// The one-line text input: a memory-manager buffer whose maximum length grows in steps of 40
// unless fixed, a caret in insert or overwrite mode, password masking, digits-only and
// allowed-character fields, select-all by double click, and Enter, Tab and change events.
//
// Text is UTF-8. The shell hands a typed character over as its bytes, one character event each:
// the field gathers a lead byte and its continuation bytes and takes the whole valid sequence as
// one printable character; a stray or broken sequence is dropped. The caret, Backspace, Delete,
// the maximum length (in bytes) and the insert mode's overflow never split a character.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ui/MWin.h"

class MemManager;
class CVertexBufferWrapper;
class CIndexBufferWrapper;

namespace EntryFieldMsg {
constexpr uint32_t EnterPressed = 0x802C, TextChanged = 0x802D, TabPressed = 0x8055;
}   // namespace EntryFieldMsg

class EntryField : public MWin {
public:
    static constexpr uint32_t kPassword = 0x40000;
    static constexpr uint32_t kNumeric = 0x80000;
    static constexpr uint32_t kReadOnly = MWinFlag::ReadOnly;
    static constexpr int32_t kGrowth = 40;

    // Without a memory manager the field keeps a pool of its own.
    EntryField(MWin* parent, MemManager* memory, uint16_t id);
    ~EntryField() override;

    void SetText(const char* text) override;
    HRESULT SetMaxLength(int32_t length);
    int32_t GetMaxLength() const { return m_maxLength; }
    const char* GetBuffer() const { return m_buffer; }
    void SetPassword(int32_t on);
    void SetNumeric(int32_t on);
    void SetFixedLength(int32_t on) { m_fixedLength = on; }
    void SetAllowedCharacters(const char* characters);
    void SetKeepFocusOnEnter(int32_t on) { m_keepFocusOnEnter = on; }
    void SetInsertMode(int32_t on) { m_insertMode = on; }
    int32_t GetInsertMode() const { return m_insertMode; }
    void SetHighlightEnabled(int32_t on) { m_highlightEnabled = on; }
    // The highlight's colour; an alpha of 0 is taken as 128.
    void SetHighlightColor(uint32_t argb) { m_highlightColor = argb; }
    int32_t IsAllSelected() const { return m_selectAll; }
    int32_t GetCaret() const { return m_caret; }
    void SetCaret(int32_t caret);
    void SetTextExtra(int16_t horizontal, int16_t vertical) override;
    RECT GetScreenRect() override;
    void CreateNode() override;
    // What the node shows: masked, with the caret mark, cut to the part that keeps the caret in
    // the text rectangle.
    std::string MakeDisplayText();

    static int32_t Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);
    int32_t HandleEvent(uint32_t codeWord, WPARAM first, LPARAM second);
    // One key or character code typed; non-zero when the field changed its look.
    int32_t TypeCode(uint32_t code);

protected:
    void FillNode() override;

private:
    int32_t TextLength() const;
    bool Allocate(int32_t maxLength);
    void SyncText();
    void ChangeTail();
    void UpdateHighlight();
    int32_t TypeCharacter(const std::string& character);
    bool Accepts(const std::string& character) const;
    void Notify(uint32_t code);

    std::string m_displayText;
    char* m_buffer = nullptr;   // maxLength + 1 bytes from the memory manager
    int32_t m_maxLength = 0;
    int32_t m_selectAll = 0;
    int32_t m_firstShown = 0;
    int32_t m_caret = 0;
    MemManager* m_memory = nullptr;   // not owned, unless it is m_ownMemory
    std::unique_ptr<MemManager> m_ownMemory;
    int16_t m_offsetX = 0, m_offsetY = 0;
    int32_t m_insertMode = 1;
    int32_t m_fixedLength = 0;
    int32_t m_highlightEnabled = 1;
    std::string m_allowed;
    int32_t m_allowedOnly = 0;
    int32_t m_keepFocusOnEnter = 0;
    uint32_t m_highlightColor = 0;
    CVertexBufferWrapper* m_highlightVertices = nullptr;   // one reference each
    CIndexBufferWrapper* m_highlightIndices = nullptr;
    std::string m_pending;     // the bytes of a character still arriving
    size_t m_pendingNeed = 0;  // its whole length
};
