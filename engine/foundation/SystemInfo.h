// The operating-system description and the forced local network address.
#pragma once

#include <string>

// "<PRETTY_NAME of /etc/os-release> (build <kernel release>), 64-bit"; false, out unchanged,
// when neither can be read.
bool GetOsVersionText(std::string& out);
// The same from given texts (empty parts left out), for tests and other systems.
std::string ComposeOsVersionText(const std::string& prettyName, const std::string& kernelRelease,
                                 int pointerBits);

// The local address the multiplayer engine binds to when it must choose one: null when none.
const char* GetForcedLocalAddress();
const char16_t* GetForcedLocalAddressW();
// Null or empty clears it; texts longer than 255 characters are refused (false). Both copies
// always change together.
bool SetForcedLocalAddress(const char* text);
