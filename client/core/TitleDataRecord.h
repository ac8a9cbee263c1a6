// The library's record of one title (a game) of an account or a friend, with its title types
// and launch commands, read from a reply element and converted into the exported forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/api/Norvask.h"

class IXMLPropertyBucket;
namespace pug {
class xml_node;
}

struct TitleTypeDataRecord {
    std::u16string TitleTypeName;
    int32_t TitleTypeID = 0;
    int32_t TitleID = 0;

    // One "TitleType" element: every field stored as read (absent: "" and 0).
    void Read(const IXMLPropertyBucket& bucket);
    // Fills the fields after Size; the text is a new library block.
    void ToEx(_QPL_TitleTypeDataExA* out) const;
    void ToEx(_QPL_TitleTypeDataExW* out) const;
};

struct LaunchCommandRecord {
    std::u16string Command;
    int32_t CommandType = 0;

    void Read(const IXMLPropertyBucket& bucket);
    void ToEx(_QPL_LaunchCommandExA* out) const;
    void ToEx(_QPL_LaunchCommandExW* out) const;
};

struct TitleDataRecord {
    static constexpr int32_t kDefaultGamesFrequency = 30;   // seconds between game-list polls

    std::u16string TitleName;
    int32_t TitleID = 0;
    int64_t GameHashID = 0;
    int32_t Experience = 0;
    int32_t QuickStartType = 0;
    std::vector<TitleTypeDataRecord> TitleTypes;
    std::vector<LaunchCommandRecord> LaunchCommands;
    int32_t GetAvailableGamesFrequency = kDefaultGamesFrequency;   // not exported

    // A title element: the numbers and the name stored as read; the frequency only when the
    // reply gives one that is not 0; the "TitleType" children of "TitleTypes" and the
    // "LaunchCommand" children of "LaunchCommands" appended in document order.
    void Read(const IXMLPropertyBucket& bucket, pug::xml_node element);
    void Read(pug::xml_node element);   // builds the element's bucket first
    // Fills the fields after Size as far as Size reaches (0: all). Texts are new library blocks;
    // the type and command arrays are new arrays with each element's Size set, null for a count of
    // 0.
    void ToEx(_QPL_TitleDataExA* out) const;
    void ToEx(_QPL_TitleDataExW* out) const;
};
