// The shell factory: the one game shell, or, for "/hash", the data version written to
// "hash.txt" and no shell.
#include "game/shell/CBXShell.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "platform/win32/PathResolver.h"

namespace {

// Whether a word of the command line is exactly "/hash" (a path through a folder named
// "hashes" is not the option).
bool AsksForHash(const char* commandLine)
{
    if (!commandLine) return false;
    std::string word;
    for (const char* c = commandLine;; ++c) {
        if (*c == '\0' || std::isspace(static_cast<unsigned char>(*c))) {
            if (word == "/hash" || word == "\"/hash\"") return true;
            word.clear();
            if (*c == '\0') return false;
        } else {
            word.push_back(*c);
        }
    }
}

} // namespace

CBXShell* CreateGameShell(const char* commandLine)
{
    if (GetBXShell()) return GetBXShell();
    auto* shell = new CBXShell();
    if (AsksForHash(commandLine)) {
        shell->ComputeDataHash();
        const std::string& hash = shell->GetDataHash();
        if (FILE* out = bx_fopen("hash.txt", "w")) {
            std::fprintf(out, "_T(\"%s\")\n", hash.c_str());
            std::fclose(out);
        }
        std::fputs("Outputting data has to hash.txt\n", stdout);
        std::fflush(stdout);
        delete shell;   // nothing else of the program runs in this mode
        return nullptr;
    }
    SetGameShell(shell);
    return shell;
}
