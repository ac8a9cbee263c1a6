// Shell folders: the documents folder is $XDG_DOCUMENTS_DIR (else the XDG user-dirs entry,
// else ~/Documents); every application-data folder (roaming, local and all-users) is
// $XDG_DATA_HOME (else ~/.local/share), which is the user's own: nothing is ever placed in a
// folder that other users can write.
#pragma once

#include "platform/win32/WinTypes.h"

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_COMMON_DOCUMENTS 0x002e
#define CSIDL_PROFILE 0x0028
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00

#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// Fills `path` (MAX_PATH characters) with the folder, without a trailing separator.
// S_OK; E_INVALIDARG for an unknown folder; with CSIDL_FLAG_CREATE the folder is created
// (mode 0700) when missing, otherwise a missing folder still answers its path.
HRESULT SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, LPSTR path);
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);
// TRUE on success; `create` creates the folder when missing.
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int folder, BOOL create);
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int folder, BOOL create);
// Creates a folder and every missing parent: ERROR_SUCCESS, ERROR_ALREADY_EXISTS, or the error.
int SHCreateDirectoryExA(HWND owner, LPCSTR path, const SECURITY_ATTRIBUTES* attributes);
