// Candidate packages (".candidate"): a custom candidate's candidate file and appearance
// configuration in one text file, to hand to other players, and unpacked back into the user's
// candidates and configurations folders.
#pragma once

#include <string>

class classCandidateFromFile;

// Packs the candidate's two files into "<packages folder>\<file name>.candidate". 1 when the
// package was written; 0 for a null candidate or when no package was written (the reason goes
// to the debug log; an older package stays untouched).
int ExportCandidatePackage(classCandidateFromFile* candidate);
// Unpacks a package into the candidates and configurations folders, both files or none. 1 with
// the candidate's first and last name; 0, with a log line naming the package and the reason,
// when the package is refused.
int ImportCandidatePackage(const char* packagePath, std::string* firstName, std::string* lastName);

// Packages larger than this are refused before they are read (the file transfer's cap).
constexpr size_t kMaxCandidatePackageBytes = 4u * 1024u * 1024u;
