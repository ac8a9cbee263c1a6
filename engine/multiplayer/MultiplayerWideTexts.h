// The UTF-16 text forms of the engine's fields and addresses, which the client library's build
// of the engine (16-bit texts) reads and writes.
#pragma once

#include <cstddef>
#include <string>

#include "platform/raknet/BitStream.h"
#include "platform/raknet/RakNetTypes.h"

// Text field of a UTF-16 text: byte count twice the character count, the UTF-16LE units.
void WriteEngineString(RakNet::BitStream& out, const char16_t* text, size_t length);
// A text field of either width into a UTF-16 text; false, the stream unmoved, when broken.
bool ReadEngineString(RakNet::BitStream& in, std::u16string& text);
// ... or into an 8-bit (UTF-8) text.
bool ReadEngineString(RakNet::BitStream& in, std::string& text);
// "host:port" as UTF-16 (no default port: a text without port fails).
bool ParseSystemAddress(RakNet::SystemAddress& address, const char16_t* text);
// "a.b.c.d" or "a.b.c.d:port", "UNASSIGNED_SYSTEM_ADDRESS" for the unassigned address.
std::u16string SystemAddressToTextW(const RakNet::SystemAddress& address, bool withPort);
std::u16string GuidToTextW(const RakNet::RakNetGUID& guid);
