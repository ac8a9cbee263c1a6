// Files and folders: CreateFileA and the handle operations, attributes, find (with Windows'
// mask rules and a case-blind sorted order), copy/move/delete, folders, the current folder
// and path queries. Every path accepts '\' and '/' and is found regardless of letter case
// (platform/win32/PathResolver.h); a new file keeps the case it was given.
#pragma once

#include "platform/win32/WinTypes.h"
#include "platform/win32/Handles.h"

// Access, sharing, creation dispositions and flags of CreateFileA.
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_READ_DATA 0x0001
#define FILE_WRITE_DATA 0x0002
#define FILE_APPEND_DATA 0x0004
#define FILE_READ_ATTRIBUTES 0x0080
#define FILE_WRITE_ATTRIBUTES 0x0100
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_DEVICE 0x00000040
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

#define FILE_TYPE_UNKNOWN 0x0000
#define FILE_TYPE_DISK 0x0001
#define FILE_TYPE_CHAR 0x0002
#define FILE_TYPE_PIPE 0x0003

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008

#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define STD_ERROR_HANDLE ((DWORD)-12)

struct OVERLAPPED;                         // asynchronous I/O is not offered: pass null
using LPOVERLAPPED = OVERLAPPED*;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;
using PWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};
enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard = 0 };

// Opening files. Sharing modes are accepted and not enforced (POSIX has no mandatory locks).
// FILE_FLAG_DELETE_ON_CLOSE removes the file when the handle closes; FILE_FLAG_WRITE_THROUGH
// opens with O_DSYNC; FILE_FLAG_OVERLAPPED fails with ERROR_NOT_SUPPORTED. A folder opens only
// with FILE_FLAG_BACKUP_SEMANTICS. CREATE_ALWAYS and OPEN_ALWAYS on an existing file set
// ERROR_ALREADY_EXISTS while succeeding, as Windows does.
HANDLE CreateFileA(LPCSTR path, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
HANDLE CreateFileW(LPCWSTR path, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
// Reading at the end of the file succeeds with 0 bytes read. The overlapped pointer must be null.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped);
// Returns the new position's low 32 bits (high bits through *distanceHigh when given);
// INVALID_SET_FILE_POINTER with the last error set on failure (ERROR_NEGATIVE_SEEK).
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD moveMethod);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);
DWORD GetFileType(HANDLE file);
HANDLE GetStdHandle(DWORD which);

// Attributes: FILE_ATTRIBUTE_DIRECTORY for folders, HIDDEN for names starting with '.',
// READONLY when the owner cannot write, SYSTEM for anything that is neither a regular file
// nor a folder (devices, sockets, pipes), NORMAL when nothing else applies (files also carry
// ARCHIVE, as Windows reports them). INVALID_FILE_ATTRIBUTES when the path does not exist.
DWORD GetFileAttributesA(LPCSTR path);
DWORD GetFileAttributesW(LPCWSTR path);
BOOL GetFileAttributesExA(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID information);
// Only READONLY is kept (as the owner's write permission); the others are accepted.
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);

// Finding files. The last path component is a mask: '*' any run, '?' one character; '*' and
// "*.*" match every name; "*." matches names without a dot; a trailing ".*" also matches the
// name without any extension; matching ignores letter case. "." and ".." come back for
// folders other than the root, as Windows returns them. Entries come sorted by name without
// regard to case (then byte order), so every machine lists a folder alike.
// ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND when the folder is missing.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE find);

// The mask rule of FindFirstFileA for one name (a helper of this layer).
bool FileNameMatchesMask(const char* name, const char* mask);

// Copying, moving, deleting.
BOOL DeleteFileA(LPCSTR path);
BOOL DeleteFileW(LPCWSTR path);
// Fails with ERROR_ALREADY_EXISTS when the target exists (Windows' MoveFile never replaces).
BOOL MoveFileA(LPCSTR from, LPCSTR to);
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
// failIfExists: ERROR_FILE_EXISTS when the target exists. The copy keeps the write time.
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists);

// Folders. CreateDirectoryA creates one level (ERROR_ALREADY_EXISTS, ERROR_PATH_NOT_FOUND).
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES attributes);
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);
// Fails with ERROR_DIR_NOT_EMPTY unless the folder is empty.
BOOL RemoveDirectoryA(LPCSTR path);

// Current folder: the length copied (without the terminator), or, when the buffer is too
// small, the size needed (with the terminator) and nothing copied.
DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);

// Path queries: the same return rule as GetCurrentDirectoryA.
// GetFullPathNameA joins a relative path to the current folder and removes "." and ".."
// (the target need not exist); *filePart (when given) points at the last component.
DWORD GetFullPathNameA(LPCSTR path, DWORD bufferLength, LPSTR buffer, LPSTR* filePart);
// The existing path with every component in its stored letter case ('/' separators).
DWORD GetLongPathNameA(LPCSTR shortPath, LPSTR longPath, DWORD bufferLength);
DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD bufferLength);
// The temporary folder ($TMPDIR, else /tmp), with a trailing '/'.
DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer);
// A new empty file "<prefix up to 3 chars><hex>.tmp" in the folder (unique 0); returns the number used.
UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR tempFileName);

// Shell path helpers (shlwapi).
BOOL PathFileExistsA(LPCSTR path);
BOOL PathIsDirectoryA(LPCSTR path);
BOOL PathIsRelativeA(LPCSTR path);

// Environment.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);

// Disk space of the file system holding the folder.
BOOL GetDiskFreeSpaceExA(LPCSTR folder, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total, PULARGE_INTEGER totalFree);
