// The library's record of one friend: account, online state and the title being played.
#pragma once

#include <cstdint>
#include <string>

#include "client/api/Norvask.h"
#include "client/core/TitleDataRecord.h"

struct FriendRecord {
    int32_t AccountID = 0;
    int32_t OnlineStatus = 0;
    int32_t FriendState = 0;
    std::u16string AccountName;
    std::u16string AvatarImageURL;
    std::u16string LastOnlineDate;   // the server's text, not parsed
    TitleDataRecord CurrentTitle;    // as constructed when the reply names none

    // A "Friend" element: every field stored as read; a "CurrentTitle" child read as a new
    // title into CurrentTitle.
    void Read(const IXMLPropertyBucket& bucket, pug::xml_node element);
    void Read(pug::xml_node element);
    // Fills the fields after Size as far as Size reaches; the embedded title's Size is left to the
    // caller.
    void ToEx(_QPL_FriendExA* out) const;
    void ToEx(_QPL_FriendExW* out) const;
};
