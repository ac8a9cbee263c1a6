// Which player a proxy address stands for: each forwarding the library connects through is
// recorded (target -> proxy address and port), so that an event about the proxy address can be
// turned back into the player's own address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/raknet/RakNetTypes.h"

// Replaces the entry of the same target (address and port) and appends the new one.
void RecordProxiedAddress(const RakNet::SystemAddress& target, const RakNet::SystemAddress& proxy);
// For a proxy address text (dotted IPv4, UTF-16) and port: the target's address text (no port)
// and port, true. False, both unchanged, when no entry names that proxy.
bool FindProxiedTarget(std::u16string& address, uint32_t& port);
void ClearProxyRegistry();
size_t ProxyRegistryCount();
