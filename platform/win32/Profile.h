// INI profile functions with Windows' semantics: section and key names without regard to
// case, surrounding blanks trimmed, a value in matching quotes loses them, defaults, buffer
// truncation and the return counts Windows gives; the file is created on first write,
// comments and blank lines survive a rewrite, and every rewrite replaces the file atomically
// under a per-user lock (so two writers lose nothing). A file name without a folder is taken
// from the current folder. Lines starting with ';' or '#' are comments. Files may use CRLF or
// LF (kept on rewrite, as is a UTF-8 byte-order mark); a new file is written with CRLF.
#pragma once

#include "platform/win32/WinTypes.h"

// Copies the value (or the default; a null default is "", and trailing blanks of the default
// are dropped) and returns the characters copied without the terminator. When it does not
// fit, the text is cut and terminated and size - 1 comes back.
// A null key lists the section's key names, a null section lists every section name: each
// name ends with a zero, the list with a second zero; when the list does not fit, the buffer
// is filled (the last name may be cut), ends with two zeros, and size - 2 comes back.
// A size of 0 returns 0.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName);
// The value as a decimal number (leading blanks and a sign allowed, reading stops at the
// first other character; a value with no digits gives 0); the default when the key is missing.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// Writes key=value (replacing the value in place, keeping the key's spelling); a null value
// deletes the key, a null key deletes the section. A new section goes at the end of the file,
// a new key after the last key line of its section.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
// Every "key=value" line of a section (comments left out), each ending with a zero, the list
// with a second zero; cut as for the name lists (size - 2).
DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName);
// Every section name, as GetPrivateProfileStringA with a null section.
DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR fileName);
// Replaces a section's lines with the given zero-separated "key=value" list (created when missing).
BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR lines, LPCSTR fileName);
