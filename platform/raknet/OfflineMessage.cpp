// The offline marker: recognising and writing the start of an offline datagram.
#include "platform/raknet/OfflineMessage.h"

#include <cstring>

#include "platform/raknet/BitStream.h"

namespace RakNet {

bool IsOfflineDatagram(const unsigned char* data, size_t length)
{
    return data && length >= OFFLINE_HEADER_SIZE &&
           std::memcmp(data + 1, OFFLINE_MESSAGE_MARKER, OFFLINE_MARKER_SIZE) == 0;
}

void WriteOfflineHeader(BitStream& stream, unsigned char identifier)
{
    stream.Write(static_cast<uint8_t>(identifier));
    stream.Write(OFFLINE_MESSAGE_MARKER, OFFLINE_MARKER_SIZE);
}

} // namespace RakNet
