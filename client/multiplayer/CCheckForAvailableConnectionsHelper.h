// The availability check of NAT facilitators: how many more connections a server takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Free connections of the server at host and port (6000 for 0); 0 on failure or time-out.
uint32_t GetAvailableConnections(const std::u16string& host, uint32_t port);
// 1 and the chosen server when one of the listed servers (hosts and ports matched by position)
// answered with at least the required count, else 0.
int FindServerWithAvailableConnections(const std::vector<std::u16string>& hosts, const std::vector<uint32_t>& ports,
                                       uint32_t required, std::u16string& host, uint32_t& port);

// The start-up's local-connection check (when games connect through a facilitator): finds the
// local address through which this host reaches the internet and makes the connection layer
// use it.
void SelectLocalConnection();
