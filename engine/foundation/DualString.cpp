// A text kept as UTF-8 and as a UTF-16 copy.
#include "engine/foundation/DualString.h"

#include "engine/foundation/StringUtils.h"

#include <cstdlib>
#include <cstring>

// Holds one text as two heap copies, UTF-8 and UTF-16, that Set replaces together after freeing
// the old pair.
DualString::DualString(const char* text)
{
    Set(text, text ? std::strlen(text) : 0);
}

DualString::~DualString()
{
    Clear();
}

void DualString::Clear()
{
    std::free(m_narrow);
    std::free(m_wide);
    m_narrow = nullptr;
    m_wide = nullptr;
    m_length = 0;
}

void DualString::Set(const char* text, size_t length)
{
    // The old copies go first, so text must not point into this object's own buffers.
    Clear();
    if (!text || !*text || length == 0) return;
    length = strnlen(text, length);   // never read past the caller's terminator
    m_narrow = static_cast<char*>(std::calloc(length + 1, 1));
    if (!m_narrow) return;
    std::memcpy(m_narrow, text, length);
    m_length = std::strlen(m_narrow);
    int units = 0;
    // If the conversion fails the UTF-8 copy stays, and GetWide falls back to an empty text.
    if (!ConvertUtf8ToWide(m_narrow, static_cast<unsigned>(m_length), &m_wide, &units)) {
        std::free(m_wide);
        m_wide = nullptr;
    }
}
