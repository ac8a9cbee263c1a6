// Safe file names, full paths, extensions, unique suffixes and whole-file loading.
#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdio>
#include <string>

// out = folder (+ '\\') + text with the characters unsafe in file names replaced ('_', the
// colon as " -", blanks dropped unless keepBlanks) + '.' + extension. False for an empty text.
bool MakeSafeFileName(const char* text, std::string& out, int keepBlanks, const char* folder,
                      const char* extension);
// A name with '\\' or '/' stays as it is; a bare name goes into the current folder.
bool MakeFullPath(const char* name, std::string& out);
// The path rebuilt with the given extension (with or without its dot).
void ReplaceExtension(std::string& out, const std::string& path, const std::string& extension);
// Appends "_%ld-%ld" (low 32 bits of the performance counter, a process-wide running number).
bool AppendUniqueSuffix(std::string& s);
// The whole file in a new zero-terminated buffer (new[], size + 1 bytes); 0 or E_FAIL.
HRESULT LoadFile(const char* path, unsigned char** data, int* size);
// Copies a text file into out (line breaks translated); writes the bytes actually read.
bool AppendFileToStream(FILE* out, const char* path);
// The file's last-write time as local time; false for an empty path or a missing file.
bool GetFileLocalTime(const char* path, SYSTEMTIME* time);
