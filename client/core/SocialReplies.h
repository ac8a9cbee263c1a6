// Readers of the account, friends and chat replies, each from the reply's response element,
// apart from the exchange so that they can be tested and fuzzed on their own.
#pragma once

#include <cstdint>
#include <vector>

#include "client/core/AccountDataRecord.h"
#include "client/core/AdditionalContentRecord.h"
#include "client/core/ChatRoomRecord.h"
#include "client/core/FriendRecord.h"
#include "client/core/MessageDataRecord.h"
#include "platform/pugxml/XmlNode.h"

struct IPLocationRecord;

// Entries taken from one list reply; the rest is dropped with a log line.
constexpr size_t kMaxSocialListEntries = 20000;

// The first element of that name below the node (the node itself counts), depth first.
pug::xml_node FindFirstElement(pug::xml_node node, const char* name);

// False when the reply names no "Account" (the record is left alone).
bool ReadAccountProfileReply(pug::xml_node response, AccountDataRecord& record);
void ReadAdditionalContentReply(pug::xml_node response, int32_t titleID, std::vector<AdditionalContentRecord>& out);
void ReadFriendsListReply(pug::xml_node response, std::vector<FriendRecord>& out, int32_t& frequency);
void ReadChatRoomListReply(pug::xml_node response, std::vector<ChatRoomRecord>& out, int32_t& frequency);
void ReadPostChatMessageReply(pug::xml_node response, ChatRoomRecord& room, MessageDataRecord& message);
void ReadChatMessageDataReply(pug::xml_node response, MessageDataRecord& message, int32_t& frequency);
// Texts only when present and not empty, the two numbers only when not 0.
void ReadIPLocationReply(pug::xml_node response, IPLocationRecord& out);
