// File version information: the version resource of a Windows program file (PE), and the
// system folder whose files callers ask about.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/WinTypes.h"

#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_BAD_EXE_FORMAT 193L

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;   // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

// The folder of the system's shared libraries (no Windows files live there). Returns the
// length written, or the size needed (terminator included) when size is too small.
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
// Bytes of the file's version resource; 0 with ERROR_FILE_NOT_FOUND, ERROR_BAD_EXE_FORMAT
// (not a PE file) or ERROR_RESOURCE_TYPE_NOT_FOUND (no version resource).
DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle);
// Copies at most size bytes of the version resource into data.
BOOL GetFileVersionInfoA(LPCSTR file, DWORD handle, DWORD size, LPVOID data);
// Only the root block ("\\"): a pointer into block at its VS_FIXEDFILEINFO.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* value, LPUINT length);

namespace bx::win32 {
// The version resource inside the bytes of a PE file: its offset and size in the bytes; false
// when the bytes are no PE file (error ERROR_BAD_EXE_FORMAT) or hold no version resource
// (ERROR_RESOURCE_TYPE_NOT_FOUND). Every offset is checked against the bytes.
bool FindVersionResource(const uint8_t* bytes, size_t size, size_t* offset, size_t* length, DWORD* error);
} // namespace bx::win32
