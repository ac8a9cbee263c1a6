// The command-line parser: option records and the word-by-word reading of a command line.
#include "engine/foundation/CommandLineOption.h"

#include <climits>
#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/ParseBuffer.h"
#include "engine/foundation/Redaction.h"
#include "engine/foundation/StringUtils.h"

namespace {

constexpr BXCHAR kBlank = BXCHAR(' ');
constexpr uint32_t kLoggedCharacters = 39;

BXCHAR FoldAscii(BXCHAR c)
{
    return (c >= BXCHAR('a') && c <= BXCHAR('z')) ? BXCHAR(c - BXCHAR('a') + BXCHAR('A')) : c;
}

bool NameEquals(const BXCHAR* name, const BXCHAR* word, uint32_t length)
{
    uint32_t i = 0;
    for (; i < length; ++i) {
        if (name[i] == 0 || FoldAscii(name[i]) != FoldAscii(word[i])) return false;
    }
    return name[i] == 0;
}

// atol's reading: blanks, an optional sign, decimal digits; saturated to 32 bits.
int32_t ReadDecimal(const BXCHAR* text)
{
    while (*text == kBlank || *text == BXCHAR('\t')) ++text;
    bool negative = false;
    if (*text == BXCHAR('+') || *text == BXCHAR('-')) negative = *text++ == BXCHAR('-');
    int64_t value = 0;
    while (*text >= BXCHAR('0') && *text <= BXCHAR('9')) {
        value = value * 10 + (*text++ - BXCHAR('0'));
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    return static_cast<int32_t>(value);
}

// Skips the word at the cursor (and the blanks after it) and logs it, cut to 39 characters.
// A word that stands where a secret option's value was refused is most likely that value
// (a password beginning with '-'): it is logged redacted.
void SkipAndLog(ParseBuffer& buffer, const BXCHAR* format, bool secret)
{
    uint32_t start = buffer.GetCursor();
    buffer.SkipWord();
    uint32_t length = buffer.GetCursor() - start;
    if (length > kLoggedCharacters) length = kLoggedCharacters;
    BXString word(buffer.GetText() + start, length);
    if (secret) {
        const std::string redacted = kRedactedText;
        word.assign(redacted.begin(), redacted.end());
    }
    DebugMessage(format, word.c_str());
}

} // namespace

CommandLineOption::CommandLineOption(const BXCHAR* name, void* target, uint32_t bits, uint32_t size, int32_t kind,
                                     int32_t* given)
    : m_target(target), m_bits(bits), m_size(size), m_kind(kind), m_given(given)
{
    if (name != nullptr)
        for (int i = 0; i < kNameSize - 1 && name[i] != 0; ++i) m_name[i] = name[i];
}

CommandLineOption::~CommandLineOption()
{
    delete[] m_heapText;
}

const BXCHAR* CommandLineOption::GetText() const
{
    static const BXCHAR empty[1] = {0};
    return (m_kind == CMDLINE_HEAPTEXT && m_heapText != nullptr) ? m_heapText : empty;
}

void CommandLineOption::AssignText(const BXCHAR* value, uint32_t length)
{
    if (length == 0 || m_target == nullptr) return;
    BXCHAR* destination;
    if (m_kind == CMDLINE_HEAPTEXT) {
        // A repeated option replaces the record's earlier text instead of leaking it.
        delete[] m_heapText;
        m_heapText = new BXCHAR[length + 1];
        m_size = length + 1;
        *static_cast<BXCHAR**>(m_target) = m_heapText;
        destination = m_heapText;
    } else {
        if (m_size == 0) return;
        destination = static_cast<BXCHAR*>(m_target);
    }
    std::memset(destination, 0, static_cast<size_t>(m_size) * sizeof(BXCHAR));
    uint32_t count = length < m_size - 1 ? length : m_size - 1;
    std::memcpy(destination, value, static_cast<size_t>(count) * sizeof(BXCHAR));
}

void CommandLineOption::AssignInteger(int32_t value)
{
    if (m_target != nullptr) *static_cast<int32_t*>(m_target) = value;
}

void CommandLineOption::ApplyFlags()
{
    if (m_target == nullptr) return;
    uint32_t& word = *static_cast<uint32_t*>(m_target);
    if (m_kind == CMDLINE_SETBITS)
        word |= m_bits;
    else
        word &= ~m_bits;
}

void CommandLineOption::MarkGiven()
{
    if (m_given != nullptr) *m_given = 1;
}

void ParseCommandLineOptions(const BXCHAR* text, const CommandLineOptionTable& options, unsigned flags)
{
    if (text == nullptr) return;
    ParseBuffer buffer;
    buffer.SetBuffer(text, 0);
    buffer.SkipSpaces();
    const bool prefixOptional = (flags & CMDLINE_PREFIX_OPTIONAL) != 0;
    bool secretValueRefused = false;   // the last option was secret and took no value

    while (!buffer.AtEndOfText()) {
        // Prefix. Without the prefix-optional flag a word must carry one; the prefix itself is
        // never part of the name in either mode.
        BXCHAR first = buffer.CurrentChar();
        if (first == BXCHAR('-') || first == BXCHAR('/')) {
            buffer.SetCursor(buffer.GetCursor() + 1);
        } else if (!prefixOptional) {
            SkipAndLog(buffer, BXTEXT("Invalid command line parameter (missing '-'): %s"), secretValueRefused);
            secretValueRefused = false;
            continue;
        }

        // Name: up to the first blank; empty when the word is a quoted value.
        const BXCHAR* nameStart = buffer.GetCursorText();
        uint32_t nameLength = 0;
        if (buffer.CurrentChar() != BXCHAR('"'))
            while (buffer.CharAt(buffer.GetCursor() + nameLength) != 0 &&
                   buffer.CharAt(buffer.GetCursor() + nameLength) != kBlank)
                ++nameLength;

        CommandLineOption* match = nullptr;
        for (CommandLineOption* option : options) {
            if (option != nullptr && NameEquals(option->GetName(), nameStart, nameLength)) {
                match = option;
                break;
            }
        }
        if (match == nullptr) {
            SkipAndLog(buffer, BXTEXT("Unknown command line parameter: %s"), secretValueRefused);
            secretValueRefused = false;
            continue;
        }

        buffer.SkipWord();   // the cursor now stands on the value, if any
        const uint32_t valueStart = buffer.GetCursor();
        secretValueRefused = false;
        const BXCHAR c = buffer.CurrentChar();
        switch (match->m_kind) {
        case CMDLINE_TEXT:
        case CMDLINE_HEAPTEXT: {
            if (c == BXCHAR('-') && !(valueStart > 0 && buffer.CharAt(valueStart - 1) == BXCHAR('"'))) {
                secretValueRefused = IsSecretName(ToUtf8(match->GetName()).c_str());
                break;
            }
            if (c == BXCHAR('"')) {
                uint32_t start = valueStart + 1;
                uint32_t end = start;
                while (buffer.CharAt(end) != 0 && buffer.CharAt(end) != BXCHAR('"')) ++end;
                match->AssignText(buffer.GetText() + start, end - start);
                // The value runs to the end; only the option's name is logged (it may be secret).
                if (buffer.CharAt(end) != BXCHAR('"'))
                    DebugMessage(BXTEXT("Missing closing quote in command line parameter: %s"), match->GetName());
                buffer.SetCursor(buffer.CharAt(end) == BXCHAR('"') ? end + 1 : end);
                buffer.SkipSpaces();
            } else {
                buffer.SkipWord();
                uint32_t end = buffer.GetCursor();
                if (!buffer.AtEndOfText() && end > valueStart && buffer.CharAt(end - 1) == kBlank) --end;
                match->AssignText(buffer.GetText() + valueStart, end - valueStart);
            }
            break;
        }
        case CMDLINE_INTEGER:
            if (c == BXCHAR('-') || buffer.AtEndOfText()) break;
            match->AssignInteger(ReadDecimal(buffer.GetCursorText()));
            buffer.SkipWord();
            break;
        case CMDLINE_SETBITS:
        case CMDLINE_CLEARBITS:
            match->ApplyFlags();
            break;
        default:
            break;
        }
        match->MarkGiven();
    }
}
