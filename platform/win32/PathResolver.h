// The one path resolver of the project: content and code name files in mixed case and with
// '\' or '/', while Linux file systems are case-sensitive. Every file open in every layer goes
// through here (C and C++ streams, pugixml, minizip, libsndfile, FFmpeg, CreateFileA, ...).
//
// Rules: '\' and '/' both separate components; an exact match wins; otherwise each component
// is looked up ignoring letter case (ASCII and the common Latin, Greek and Cyrillic letters),
// and when several names of one folder match, the first in byte order is taken so every
// machine agrees. A path for a new file resolves its folders and keeps the new name in the
// case it was given (an existing file of that name in another case is reused, as Windows
// would open it). A drive prefix "X:" is ignored.
#pragma once

#include <cstdio>
#include <string>

namespace bx::path {

// Separators turned into '/', repeated separators kept as they are; no lookup.
std::string ToNative(const char* path);

// The existing file or folder the path names. false (and `out` = ToNative(path)) when some
// component does not exist.
bool ResolveExisting(const char* path, std::string& out);

// The path at which to create (or replace) the last component: every folder before it must
// exist (resolved as above); the last name is the existing entry that matches it ignoring
// case, else the name as given. false (and `out` = ToNative(path)) when a folder is missing.
bool ResolveForCreate(const char* path, std::string& out);

// Best effort for any use: the existing path when there is one, else the create form, else
// ToNative. This is what to hand to a library that opens the file itself.
std::string Resolve(const char* path);
inline std::string Resolve(const std::string& path) { return Resolve(path.c_str()); }

// Creates every missing folder of the path (the whole path is a folder), each new component
// in the given case. true when the folder exists afterwards.
bool CreateFolders(const char* path);

// Letter case folding used by the resolver and the case-blind comparisons of this layer:
// compares two UTF-8 texts code point by code point after folding (invalid bytes compare as
// themselves). <0, 0, >0 like strcmp.
int CompareNoCase(const char* a, const char* b);
int CompareNoCaseN(const char* a, const char* b, size_t maxBytes);
// The text's code points, each in its simple upper-case form (invalid bytes kept apart).
std::u32string FoldedCodePoints(const char* text);
// The simple upper-case (or lower-case) form of one code point.
char32_t FoldUpper(char32_t c);
char32_t FoldLower(char32_t c);

} // namespace bx::path

// fopen with the resolver: read modes ("r...") need an existing file; write and append modes
// create it with the given case in the resolved folder. The Windows "t" mode letter is accepted.
FILE* bx_fopen(const char* path, const char* mode);
// open(2) with the resolver (O_CREAT decides which form); -1 with errno on failure.
int bx_open(const char* path, int flags, int mode = 0644);
// remove/rename/stat-like helpers that resolve first.
int bx_remove(const char* path);
int bx_rename(const char* from, const char* to);
// true when the path names an existing file or folder.
bool bx_exists(const char* path);
