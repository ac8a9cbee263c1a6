// Message identifiers of the peer and its plugins (0-102) and their names for logs.
// 0-12 are the peer's own connection-level messages and never reach the application; every
// identifier a caller may receive is 13 or above. The multiplayer engine's own identifiers
// begin at 103 (ID_USER_PACKET_ENUM).
#pragma once

namespace RakNet {

enum DefaultMessageIDTypes : unsigned char {
    ID_CONNECTED_PING = 0,
    ID_UNCONNECTED_PING = 1,
    ID_UNCONNECTED_PING_OPEN_CONNECTIONS = 2,
    ID_CONNECTED_PONG = 3,
    ID_CONNECTION_REQUEST = 4,
    ID_OUT_OF_BAND_INTERNAL = 5,
    ID_DETECT_LOST_CONNECTIONS = 6,
    ID_CONNECTION_CONFIRMED = 7,
    ID_RELIABILITY_ACK = 8,
    ID_OPEN_CONNECTION_REQUEST = 9,
    ID_OPEN_CONNECTION_REPLY = 10,
    ID_DISCONNECTION_CONFIRMED = 11,
    ID_UNCONNECTED_PONG_INTERNAL = 12,
    ID_ADVERTISE_SYSTEM = 13,
    ID_CONNECTION_REQUEST_ACCEPTED = 14,
    ID_CONNECTION_ATTEMPT_FAILED = 15,
    ID_ALREADY_CONNECTED = 16,
    ID_NEW_INCOMING_CONNECTION = 17,
    ID_NO_FREE_INCOMING_CONNECTIONS = 18,
    ID_DISCONNECTION_NOTIFICATION = 19,
    ID_CONNECTION_LOST = 20,
    ID_INVALID_PASSWORD = 21,
    ID_CONNECTION_BANNED = 22,
    ID_IP_RECENTLY_CONNECTED = 23,
    ID_MODIFIED_PACKET = 24,
    ID_TIMESTAMP = 25,
    ID_PONG = 26,
    ID_DOWNLOAD_PROGRESS = 27,
    ID_REMOTE_DISCONNECTION_NOTIFICATION = 28,
    ID_REMOTE_CONNECTION_LOST = 29,
    ID_REMOTE_NEW_INCOMING_CONNECTION = 30,
    ID_REMOTE_EXISTING_CONNECTION = 31,
    ID_REMOTE_STATIC_DATA = 32,
    ID_RECEIVED_STATIC_DATA = 33,
    ID_RESERVED_34 = 34,
    ID_RESERVED_35 = 35,
    ID_RESERVED_36 = 36,
    ID_RESERVED_37 = 37,
    ID_RESERVED_38 = 38,
    ID_RESERVED_39 = 39,
    ID_RESERVED_40 = 40,
    ID_RESERVED_41 = 41,
    ID_RESERVED_42 = 42,
    ID_RESERVED_43 = 43,
    ID_RESERVED_44 = 44,
    ID_RESERVED_45 = 45,
    ID_RESERVED_46 = 46,
    ID_RESERVED_47 = 47,
    ID_RESERVED_48 = 48,
    ID_RESERVED_49 = 49,
    ID_RESERVED_50 = 50,
    ID_RESERVED_51 = 51,
    ID_RESERVED_52 = 52,
    ID_RESERVED_53 = 53,
    ID_RESERVED_54 = 54,
    ID_RESERVED_55 = 55,
    ID_RESERVED_56 = 56,
    ID_RESERVED_57 = 57,
    ID_RESERVED_58 = 58,
    ID_RESERVED_59 = 59,
    ID_NAT_PUNCHTHROUGH_REQUEST = 60,
    ID_NAT_GET_MOST_RECENT_PORT = 61,
    ID_NAT_CONNECT_AT_TIME = 62,
    ID_NAT_SEND_OFFLINE_MESSAGE_AT_TIME = 63,
    ID_NAT_RESPOND_BOUND_ADDRESSES = 64,
    ID_NAT_PUNCH = 65,
    ID_NAT_CLIENT_READY = 66,
    ID_NAT_TARGET_NOT_CONNECTED = 67,
    ID_NAT_TARGET_UNRESPONSIVE = 68,
    ID_NAT_CONNECTION_TO_TARGET_LOST = 69,
    ID_NAT_ALREADY_IN_PROGRESS = 70,
    ID_NAT_PUNCHTHROUGH_FAILED = 71,
    ID_NAT_PUNCHTHROUGH_SUCCEEDED = 72,
    ID_DATABASE_QUERY_REQUEST = 73,
    ID_DATABASE_UPDATE_ROW = 74,
    ID_DATABASE_REMOVE_ROW = 75,
    ID_DATABASE_QUERY_REPLY = 76,
    ID_DATABASE_UNKNOWN_TABLE = 77,
    ID_DATABASE_INCORRECT_PASSWORD = 78,
    ID_UPNP_RESULT = 79,
    ID_DATABASE_ROW_NOT_OWNED = 80,          // the row belongs to another system
    ID_DATABASE_MALFORMED_REQUEST = 81,      // a broken message, unknown column or wrong type
    ID_DATABASE_NOT_ALLOWED = 82,            // the table forbids it, or the row's state does
    ID_RESERVED_83 = 83,
    ID_RESERVED_84 = 84,
    ID_RESERVED_85 = 85,
    ID_RESERVED_86 = 86,
    ID_RESERVED_87 = 87,
    ID_RESERVED_88 = 88,
    ID_RESERVED_89 = 89,
    ID_RESERVED_90 = 90,
    ID_RESERVED_91 = 91,
    ID_RESERVED_92 = 92,
    ID_RESERVED_93 = 93,
    ID_RESERVED_94 = 94,
    ID_INCOMPATIBLE_PROTOCOL_VERSION = 95,
    ID_RESERVED_96 = 96,
    ID_RESERVED_97 = 97,
    ID_RESERVED_98 = 98,
    ID_RESERVED_99 = 99,
    ID_RESERVED_100 = 100,
    ID_RESERVED_101 = 101,
    ID_UDP_PROXY_GENERAL = 102,
    ID_USER_PACKET_ENUM = 103,
};

// The name above for 0-102 ("ID_PONG"); null for 103 and above.
const char* GetMessageIdentifierName(unsigned char id);

// True for 0-12: messages the peer handles itself.
inline bool IsConnectionLevelMessage(unsigned char id) { return id <= 12; }
// What the peer itself tells its owner about connections (accepted, failed, new, gone, refused):
// never a message from another system, on a connection or out of band.
inline bool IsPeerNotification(unsigned char id)
{
    return IsConnectionLevelMessage(id) || (id >= ID_CONNECTION_REQUEST_ACCEPTED && id <= ID_INVALID_PASSWORD);
}

} // namespace RakNet
