// The library's records of a chat-message reply: the messages with their authors and the
// date up to which the user has read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/api/Norvask.h"

class IXMLPropertyBucket;
namespace pug {
class xml_node;
}

struct MessageAuthorRecord {
    int32_t AccountID = 0;
    std::u16string AccountName;
};

struct MessageRecord {
    std::u16string PostDate;
    std::u16string MessageText;
    MessageAuthorRecord Author;   // AccountID 0 and no name when the reply names none

    // A "Message" element: both texts as read; its "Author" child, when present, gives Author.
    void Read(const IXMLPropertyBucket& bucket, pug::xml_node element);
    // Sets its own Size and the embedded author's, then fills every field.
    void ToEx(_QPL_MessageExW* out) const;
};

struct MessageDataRecord {
    std::u16string LastReadDate;
    std::vector<MessageRecord> Messages;

    // The "MessageData" element: LastReadDate as read; each "Message" child of "Messages"
    // read as a new message and appended.
    void Read(const IXMLPropertyBucket& bucket, pug::xml_node element);
    void Read(pug::xml_node element);
    // Fills the fields after Size as far as Size reaches; Messages is a new array (also for no
    // messages), each message's and author's Size set. Messages have a 16-bit form only.
    void ToEx(_QPL_MessageDataExW* out) const;
};
