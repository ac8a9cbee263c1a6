// Registry values: texts and 32-bit numbers under a root key.
#pragma once

#include "platform/win32/WinTypes.h"

// False with an empty buffer when the key or value cannot be read or the value is empty.
bool ReadRegistryString(char* buffer, unsigned size, HKEY root, const char* key, const char* name);
// False with *value = fallback when the value cannot be read.
bool ReadRegistryDword(int* value, HKEY root, const char* key, const char* name, int fallback);
// Create the key when missing and write; failures are not reported.
void WriteRegistryString(const char* text, HKEY root, const char* key, const char* name);
void WriteRegistryDword(int value, HKEY root, const char* key, const char* name);
