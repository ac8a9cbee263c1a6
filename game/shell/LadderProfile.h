// The campaign users file keeps a ladder run's progress under "<candidate>LadderProfile". The
// candidate's name comes from a candidate file, which players write and share, so the same rule
// decides the section wherever it is read or written: the name cut to 100 bytes on a character
// boundary, and no section at all for a name that could open or close one.
#pragma once

#include <string>

#include "engine/foundation/Utf8Cut.h"

constexpr size_t kLadderProfileNameLength = 100;

inline bool IsLadderProfileName(const std::string& candidateName)
{
    if (candidateName.empty()) return false;
    for (const char c : candidateName)
        if (static_cast<unsigned char>(c) < 0x20 || c == '[' || c == ']' || c == 0x7F) return false;
    return true;
}

inline std::string LadderProfileSection(const std::string& candidateName)
{
    return Utf8Prefix(candidateName, kLadderProfileNameLength) + "LadderProfile";
}
