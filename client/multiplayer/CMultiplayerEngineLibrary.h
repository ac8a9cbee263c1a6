// What only the client library's build of the multiplayer engine has: the library's settings file
// as the proxy roles read it, the coordinator password and the proxy server's timings (and, through
// the engine's own header, the UTF-16 text forms of its fields and addresses).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/multiplayer/MultiplayerWideTexts.h"

class PrefsFile;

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
