// The operating-system description and the process-wide forced local network address.
#include "engine/foundation/SystemInfo.h"

#include "engine/foundation/StringUtils.h"
#include "platform/raknet/RakNetTypes.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// The first line of a small system file, without its line break.
std::string ReadFirstLine(const char* path)
{
    // A file that cannot be opened or has no line gives an empty string, which GetOsVersionText
    // takes as "not known".
    FILE* f = std::fopen(path, "r");
    if (!f) return {};
    char line[512] = {};
    const bool ok = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!ok) return {};
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// PRETTY_NAME of an os-release file, quotes removed.
std::string ReadPrettyName(const char* path)
{
    FILE* f = std::fopen(path, "r");
    if (!f) return {};
    char line[512];
    std::string result;
    while (std::fgets(line, sizeof line, f)) {
        std::string s = line;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        // rfind with position 0 can match just at the start, so this is a prefix test; the 12
        // erased below is the length of "PRETTY_NAME=".
        if (s.rfind("PRETTY_NAME=", 0) != 0) continue;
        s.erase(0, 12);
        // Quotes go only as a matching pair, and the size test keeps a lone quote character from
        // counting as both ends.
        if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
            s = s.substr(1, s.size() - 2);
        result = s;
        break;
    }
    std::fclose(f);
    return result;
}

std::mutex g_addressMutex;
char g_address[256];
char16_t g_addressWide[256];

}  // namespace

std::string ComposeOsVersionText(const std::string& prettyName, const std::string& kernelRelease, int pointerBits)
{
    // "Linux", "r1" and 64 give "Linux (build r1), 64-bit". With both texts empty the result stays
    // empty, without a bit suffix.
    std::string text = prettyName;
    if (!kernelRelease.empty()) {
        if (!text.empty()) text += ' ';
        text += "(build " + kernelRelease + ")";
    }
    if (!text.empty()) text += pointerBits == 64 ? ", 64-bit" : ", 32-bit";
    return text;
}

bool GetOsVersionText(std::string& out)
{
    std::string pretty = ReadPrettyName("/etc/os-release");
    // The second path is also tried when the first file exists but has no usable PRETTY_NAME.
    if (pretty.empty()) pretty = ReadPrettyName("/usr/lib/os-release");
    const std::string kernel = ReadFirstLine("/proc/sys/kernel/osrelease");
    if (pretty.empty() && kernel.empty()) return false;
    // The bit count is the pointer size of this process, not a property read from the system.
    out = ComposeOsVersionText(pretty.empty() ? "Linux" : pretty, kernel, static_cast<int>(sizeof(void*) * 8));
    return true;
}

const char* GetForcedLocalAddress()
{
    std::lock_guard<std::mutex> guard(g_addressMutex);
    // The pointer leads into the static buffer, so callers must not free it, and its text changes
    // with the next successful SetForcedLocalAddress.
    return g_address[0] ? g_address : nullptr;
}

const char16_t* GetForcedLocalAddressW()
{
    std::lock_guard<std::mutex> guard(g_addressMutex);
    return g_addressWide[0] ? g_addressWide : nullptr;
}

bool SetForcedLocalAddress(const char* text)
{
    std::lock_guard<std::mutex> guard(g_addressMutex);
    if (!text || !*text) {
        g_address[0] = 0;
        g_addressWide[0] = 0;
        RakNet::SetForcedLocalhostAddress(nullptr);
        return true;
    }
    // Setting the same address again returns before the buffers or the network layer are touched.
    if (std::strcmp(text, g_address) == 0) return true;
    const size_t length = std::strlen(text);
    std::u16string wide;
    // Both copies change together or not at all.
    if (length >= sizeof g_address || !Utf8ToWideString(text, wide) ||
        wide.size() >= sizeof g_addressWide / sizeof g_addressWide[0])
        return false;
    // The checks above leave room for the terminator, which both copies include.
    std::memcpy(g_address, text, length + 1);
    std::memcpy(g_addressWide, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    // The network peer's address parser resolves "localhost" to it.
    RakNet::SetForcedLocalhostAddress(g_address);
    return true;
}
