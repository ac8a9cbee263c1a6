// The library's record of an account profile: name, avatar, location, the current title and
// the account's titles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/api/Norvask.h"
#include "client/core/TitleDataRecord.h"

struct AccountDataRecord {
    std::u16string AccountName;
    std::u16string Email;           // no reply fills it; the crash report's fallback address
    std::u16string ReservedText1;   // exported, always empty
    std::u16string AvatarImageURL;
    std::u16string Location;
    int32_t AccountID = 0;
    TitleDataRecord CurrentTitle;
    std::vector<TitleDataRecord> MyTitles;
    std::u16string ReservedText2;   // exported, always empty
    std::u16string ReservedText3;   // exported, always empty

    // Null gives an empty field.
    void SetAccountName(const char16_t* text);
    void SetAvatarImageURL(const char16_t* text);
    void SetLocation(const char16_t* text);
    void SetCurrentTitle(const TitleDataRecord& title) { CurrentTitle = title; }

    // The "Account" element of a GetAccountProfile reply: AccountID and the three texts stored
    // as read; a "CurrentTitle" child read as a new title into CurrentTitle; each "MyTitle"
    // child of "MyTitles" read as a new title and appended to MyTitles.
    void Read(const IXMLPropertyBucket& bucket, pug::xml_node element);
    void Read(pug::xml_node element);
    // Fills the fields after Size as far as Size reaches; the embedded title's Size is left to the
    // caller. MyTitles is a new zero-filled array (also for no titles), each element's Size set.
    void ToEx(_QPL_AccountDataExA* out) const;
    void ToEx(_QPL_AccountDataExW* out) const;
};
