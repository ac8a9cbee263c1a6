// The library's record of one achievement: read from reply elements, filled from the caller's
// 16-bit structures and converted into the exported forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/api/Norvask.h"

class IXMLPropertyBucket;
namespace pug {
class xml_node;
}

struct AchievementRecord {
    std::u16string Value;
    std::u16string AchievementData;   // stored as given; the request writer escapes it
    std::u16string AchievementName;
    std::u16string AchievementDescription;
    std::u16string AchievementImageURL;
    std::u16string AchievementImageGreyURL;
    int32_t AchievementID = 0;
    int32_t AchievementType = 1;
    int32_t ValueNumber = 1;      // the leading number of Value
    int32_t Quantity = 0;
    int32_t ReservedNumber = 1;   // carried between the exported structures only
    int32_t EntityID = 0;
    int32_t TournamentID = 0;
    int32_t PointsEarned = 0;
    int32_t GoalPoints = 0;
    int32_t FavorPointsEarned = 0;
    int32_t AchievementEarned = 0;   // 0 or 1
    int32_t IsProgressive = 0;       // 0 or 1

    AchievementRecord() = default;
    explicit AchievementRecord(int32_t achievementID) : AchievementID(achievementID) {}

    // Null or "" changes nothing; otherwise Value takes the text, and ValueNumber its decimal
    // value when the text begins with a digit ("25x" gives 25).
    void SetValue(const char16_t* text);
    // The text as given (null gives "").
    void SetAchievementData(const char16_t* text);
    // Only a text that is not empty is taken.
    void SetAchievementName(const char16_t* text);
    void SetAchievementDescription(const char16_t* text);
    // Null gives "".
    void SetAchievementImageURL(const char16_t* text);
    void SetAchievementImageGreyURL(const char16_t* text);

    // One "Achievement" element on a new record: numbers and truth values stored as read
    // (absent gives 0, TournamentID gives currentTournamentID). True when AchievementID is
    // not 0, the condition for keeping the record.
    bool Read(const IXMLPropertyBucket& bucket, int32_t currentTournamentID);
    // Reads the element into a new record and appends it to list when it is kept.
    static bool ReadInto(pug::xml_node element, int32_t currentTournamentID, std::vector<AchievementRecord>& list);

    // From the caller's structure (an extended one as far as its Size reaches): texts by the
    // setters' rules, every number copied. Null changes nothing.
    void FromStruct(const _QPL_AchievementW* in);
    void FromStruct(const _QPL_AchievementExW* in);
    void ToEx(_QPL_AchievementExA* out) const;
    void ToEx(_QPL_AchievementExW* out) const;
};
