// Makes sure the Windows layer's tests never touch the user's own folders: when the test runner
// did not give this program private XDG folders, it gets some here, before any test runs
// (child processes inherit them).
#include <cstdlib>
#include <string>

#include "tests/support/TempDir.h"

namespace {

struct PrivateFolders {
    bxtest::TempDir home;
    PrivateFolders()
    {
        if (std::getenv("XDG_CONFIG_HOME")) return;
        const std::string base = home.str();
        setenv("HOME", base.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (base + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (base + "/.local/share").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (base + "/Documents").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (base + "/run").c_str(), 1);
    }
};

PrivateFolders g_privateFolders;

} // namespace
