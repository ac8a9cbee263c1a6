// Offline messages: datagrams between peers without a connection, on the same sockets as
// connected traffic. Every offline datagram is its identifier byte, then the 16-byte marker
// below, then its fields; a datagram whose bytes 1-16 are not the marker is never offline.
//
// Layouts after identifier and marker (integers big-endian):
//   ID_OPEN_CONNECTION_REQUEST puts its protocol version byte before the marker, and is padded
//     with zeros to the length of the longest answer it may draw (OPEN_CONNECTION_REQUEST_SIZE)
//   ID_UNCONNECTED_PING, ID_UNCONNECTED_PING_OPEN_CONNECTIONS: u64 send time, sender's GUID
//   ID_UNCONNECTED_PONG_INTERNAL: u64 send time of the ping, responder's GUID, the responder's
//     offline ping response (the rest of the datagram)
//   ID_OUT_OF_BAND_INTERNAL: sender's GUID, identifier byte, data (the rest)
// The application receives a pong as ID_PONG, the u64 time, the response; an out-of-band
// message as its identifier byte and its data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace RakNet {

class BitStream;

constexpr size_t OFFLINE_MARKER_SIZE = 16;
// Our own value: random bytes, chosen once; fixed for every version that must talk to another.
inline constexpr unsigned char OFFLINE_MESSAGE_MARKER[OFFLINE_MARKER_SIZE] = {
    0x42, 0x58, 0x8E, 0x17, 0xD3, 0x6A, 0xF0, 0x2C, 0x91, 0x5B, 0x0E, 0xC7, 0x64, 0xA9, 0x3D, 0xE2};

// Identifier and marker.
constexpr size_t OFFLINE_HEADER_SIZE = 1 + OFFLINE_MARKER_SIZE;
constexpr size_t UNCONNECTED_PING_SIZE = OFFLINE_HEADER_SIZE + 8 + 16;
constexpr size_t UNCONNECTED_PONG_HEADER_SIZE = OFFLINE_HEADER_SIZE + 8 + 16;
constexpr size_t OUT_OF_BAND_HEADER_SIZE = OFFLINE_HEADER_SIZE + 16;
// No offline datagram we send is longer, nor any connected one: with a 12-byte routing header
// and a 16-byte sender header in front it still fits the smallest receive buffer of any socket
// layer (1,492 bytes) and the common Ethernet path.
constexpr size_t MAX_OFFLINE_DATAGRAM_SIZE = 1464;
// A system we have no connection with may be anyone's forged address: what the peer sends back
// to one datagram of it is at most this many times as long as that datagram, so that nobody can
// aim the peer's answers at a third party as an amplifier.
constexpr size_t MAX_OFFLINE_ANSWER_FACTOR = 2;
// Longest offline ping response: SetOfflinePingResponse keeps at most this many bytes, so that a
// pong is never longer than twice the shortest ping.
constexpr size_t MAX_OFFLINE_PING_RESPONSE = UNCONNECTED_PING_SIZE * MAX_OFFLINE_ANSWER_FACTOR - UNCONNECTED_PONG_HEADER_SIZE;
// An open-connection request: identifier, version, marker, zeros up to the length of the
// answers it draws (the longest, the incompatible-version one: identifier, version, marker, GUID).
constexpr size_t OPEN_CONNECTION_REQUEST_SIZE = 2 + OFFLINE_MARKER_SIZE + 16;
// Longest data of one out-of-band message (after its identifier byte).
constexpr size_t MAX_OUT_OF_BAND_DATA = MAX_OFFLINE_DATAGRAM_SIZE - OUT_OF_BAND_HEADER_SIZE - 1;

// Whether 'data' is an offline datagram (long enough, marker in place).
bool IsOfflineDatagram(const unsigned char* data, size_t length);
// Writes the identifier and the marker: the start of every offline datagram.
void WriteOfflineHeader(BitStream& stream, unsigned char identifier);
// Writes a whole open-connection request for the protocol version.
void WriteOpenConnectionRequest(BitStream& stream, unsigned char version);
// Whether 'data' is a whole open-connection request (length, marker and padding in place).
bool IsOpenConnectionRequest(const unsigned char* data, size_t length);
// Why a message of 'identifier' may not arrive out of band; null for the identifiers of the
// peer's user (ID_USER_PACKET_ENUM and above), which the peer's owner narrows further with
// RakPeer::SetOutOfBandIdentifiers.
const char* OutOfBandRefusal(unsigned char identifier);
// Whether an answer of 'answerLength' bytes to a datagram of 'requestLength' bytes from an
// unconnected sender keeps within MAX_OFFLINE_ANSWER_FACTOR.
inline bool OfflineAnswerFits(size_t answerLength, size_t requestLength)
{
    return answerLength <= requestLength * MAX_OFFLINE_ANSWER_FACTOR;
}

} // namespace RakNet
