// What only the client library's build of the multiplayer engine has: the UTF-16 text forms of
// the engine's fields and addresses, the library's settings file as the proxy roles read it,
// the coordinator password and the proxy server's timings.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/raknet/BitStream.h"
#include "platform/raknet/RakNetTypes.h"

class PrefsFile;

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

// The library's settings file (opened by the client core or a host program; null: none). The
// caller keeps it alive while engines run.
void SetLibrarySettingsFile(PrefsFile* file);
PrefsFile* GetLibrarySettingsFile();

// The password a proxy server presents to its coordinators and a coordinator requires: the
// "Setup" key "ProxyCoordinatorPassword" when the settings file has one, else the built-in
// default. Never logged.
std::string GetCoordinatorPassword();

// Set once any engine of the process enabled a proxy server; never cleared.
bool IsProxyServerEnabled();

// The proxy server's waits (milliseconds): before a reconnect while a set-up runs, the second
// wait, and the watchdog's interval. Tests shorten them.
// Read by the proxy server's threads: each value may change at any time.
struct ProxyServerTimings {
    std::atomic<uint32_t> reconnectWaitMs{10000};
    std::atomic<uint32_t> reconnectSecondWaitMs{30000};
    std::atomic<uint32_t> watchdogIntervalMs{120000};
};
ProxyServerTimings& GetProxyServerTimings();
