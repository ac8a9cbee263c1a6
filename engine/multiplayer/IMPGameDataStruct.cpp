// The row interface's own fields.
#include "engine/multiplayer/IMPGameDataStruct.h"

#include <cstring>

// Fills the row's two text fields through one bounded copy, which stores null as an empty string.
IMPGameDataStruct::IMPGameDataStruct() = default;

void IMPGameDataStruct::CopyText(char* field, const char* text)
{
    if (!text) text = "";
    // A 300-character text is cut to 259, putting the terminator in the last byte, field[259].
    const size_t length = strnlen(text, kTextCapacity - 1);
    std::memcpy(field, text, length);
    field[length] = '\0';
}

void IMPGameDataStruct::SetAddressText(const char* text) { CopyText(m_addressText, text); }
void IMPGameDataStruct::SetGuidText(const char* text) { CopyText(m_guidText, text); }
