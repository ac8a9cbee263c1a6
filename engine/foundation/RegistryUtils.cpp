// Registry values: texts and 32-bit numbers under a root key (the 32-bit registry view).
#include "engine/foundation/RegistryUtils.h"

#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"

#include <cstring>

// Reads and writes single registry values, opening and closing the key within each call, so no
// handle outlives it. The readers report failure through their result and leave a defined output,
// an empty text or the fallback. The writers go through CreateKey and give up silently.
// KEY_WOW64_32KEY is passed on both sides, so a value written here is found again by the readers.
bool ReadRegistryString(char* buffer, unsigned size, HKEY root, const char* key, const char* name)
{
    if (!buffer || size == 0) return false;
    buffer[0] = 0;
    HKEY handle = nullptr;
    if (RegOpenKeyExA(root, key, 0, KEY_READ | KEY_WOW64_32KEY, &handle) != ERROR_SUCCESS) return false;
    DWORD type = 0;
    DWORD bytes = size;
    // bytes goes in as the buffer size and comes back as the stored length. A text that does not
    // fit gives ERROR_MORE_DATA, so the caller gets failure and an empty buffer, not a cut text.
    const LONG r = RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &bytes);
    RegCloseKey(handle);
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        buffer[0] = 0;
        return false;
    }
    // A stored value need not carry its terminator: make sure the text ends inside the buffer.
    if (bytes >= size) bytes = size - 1;
    // "abc" stored with its terminator gives bytes 4, without it 3; the text ends correctly either
    // way.
    buffer[bytes] = 0;
    if (bytes <= 1 && buffer[0] == 0) return false;
    return true;
}

bool ReadRegistryDword(int* value, HKEY root, const char* key, const char* name, int fallback)
{
    if (!value) return false;
    HKEY handle = nullptr;
    if (RegOpenKeyExA(root, key, 0, KEY_READ | KEY_WOW64_32KEY, &handle) != ERROR_SUCCESS) {
        *value = fallback;
        return false;
    }
    DWORD type = 0;
    DWORD data = 0;
    DWORD bytes = sizeof data;
    const LONG r = RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &bytes);
    RegCloseKey(handle);
    // The type and size must both match, or data could hold part of some other kind of value.
    if (r != ERROR_SUCCESS || type != REG_DWORD || bytes != sizeof data) {
        *value = fallback;
        return false;
    }
    *value = static_cast<int>(data);
    return true;
}

namespace {
// Opens the key or creates it when missing. The caller closes the handle; null means failure.
HKEY CreateKey(HKEY root, const char* key)
{
    HKEY handle = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(root, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_WOW64_32KEY, nullptr, &handle,
                        &disposition) != ERROR_SUCCESS)
        return nullptr;
    return handle;
}
}  // namespace

void WriteRegistryString(const char* text, HKEY root, const char* key, const char* name)
{
    if (!text) return;
    HKEY handle = CreateKey(root, key);
    if (!handle) return;
    RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(handle);
}

void WriteRegistryDword(int value, HKEY root, const char* key, const char* name)
{
    HKEY handle = CreateKey(root, key);
    if (!handle) return;
    const DWORD data = static_cast<DWORD>(value);
    RegSetValueExA(handle, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    RegCloseKey(handle);
}
