// Program options read from a command-line text against a caller's table of option records.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/BxChar.h"

// What an option does with its value.
enum : int32_t {
    CMDLINE_TEXT = 1,        // text into the caller's buffer of `size` characters (cut, terminated)
    CMDLINE_INTEGER = 2,     // signed decimal into an int32_t (a value starting with '-' is the next option)
    CMDLINE_SETBITS = 4,     // *int32_t |= bits, no value
    CMDLINE_CLEARBITS = 8,   // *int32_t &= ~bits, no value
    CMDLINE_HEAPTEXT = 16,   // text into a heap buffer the record owns; the target (BXCHAR**) receives it
};

class CommandLineOption;
using CommandLineOptionTable = std::vector<CommandLineOption*>;   // in lookup order

// One option record. The record must outlive the parse; a kind-16 record frees its text when
// it goes (the target then points to freed memory, so read it through GetText first).
class CommandLineOption {
public:
    static constexpr int kNameSize = 30;   // at most 29 characters are kept

    CommandLineOption(const BXCHAR* name, void* target, uint32_t bits, uint32_t size, int32_t kind,
                      int32_t* given = nullptr);
    ~CommandLineOption();
    CommandLineOption(const CommandLineOption&) = delete;
    CommandLineOption& operator=(const CommandLineOption&) = delete;

    // The heap text of a kind-16 record; an empty text when none was given.
    const BXCHAR* GetText() const;

    const BXCHAR* GetName() const { return m_name; }
    int32_t GetKind() const { return m_kind; }
    uint32_t GetSize() const { return m_size; }

private:
    friend void ParseCommandLineOptions(const BXCHAR* text, const CommandLineOptionTable& options, unsigned flags);
    void AssignText(const BXCHAR* value, uint32_t length);   // kinds 1 and 16
    void AssignInteger(int32_t value);                       // kind 2
    void ApplyFlags();                                       // kinds 4 and 8
    void MarkGiven();

    BXCHAR m_name[kNameSize] = {};
    void* m_target;
    uint32_t m_bits;
    uint32_t m_size;
    int32_t m_kind;
    int32_t* m_given;
    BXCHAR* m_heapText = nullptr;   // kind 16: the text this record allocated
};

enum : unsigned {
    CMDLINE_PREFIX_OPTIONAL = 1,   // a word may start with '-' or '/', or with neither
};

// Reads every word of `text` against `options` (names compared without regard to case, the
// first match wins). Never fails: unknown names and, without CMDLINE_PREFIX_OPTIONAL, words
// without a '-' or '/' are logged and skipped. A repeated option takes the later value.
void ParseCommandLineOptions(const BXCHAR* text, const CommandLineOptionTable& options, unsigned flags);
