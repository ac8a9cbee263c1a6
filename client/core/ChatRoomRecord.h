// The library's record of one chat room of the friends service.
#pragma once

#include <cstdint>
#include <string>

#include "client/api/Norvask.h"

class IXMLPropertyBucket;

struct ChatRoomRecord {
    std::u16string ChatRoomID;   // a text, not a number
    std::u16string LastPostDate;
    std::u16string LastAccountName;
    std::u16string Title;
    int32_t OwnerID = 0;
    int32_t LastAccountID = 0;
    int32_t NewMessagesAvailable = 0;   // 0 or 1

    // A "ChatRoom" element: every field stored as read (absent: "" or 0).
    void Read(const IXMLPropertyBucket& bucket);
    void ToEx(_QPL_ChatRoomExA* out) const;
    void ToEx(_QPL_ChatRoomExW* out) const;
};
