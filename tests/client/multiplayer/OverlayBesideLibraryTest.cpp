// libnorvask.so finds the overlay module beside itself when it is loaded, and without one there
// every forwarded screen answers 0. Each case loads its own copy of the library from a folder of
// its own (a copy loaded from elsewhere is a distinct library to the loader).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using ShowScreen = int32_t (*)(int32_t);

// Loads the library copied into the folder (with the module when asked) and asks the
// achievements screen for its answer.
int32_t AchievementsAnswer(const bxtest::TempDir& dir, bool withModule)
{
    fs::copy_file(BX_NORVASK_FILE, dir.path() / "libnorvask.so");
    if (withModule)
        fs::copy_file(BX_OVERLAY_FILE, dir.path() / "libNorvaskOverlay.so");
    void* library = dlopen((dir.path() / "libnorvask.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library, nullptr) << dlerror();
    if (!library)
        return -1;
    auto show = reinterpret_cast<ShowScreen>(dlsym(library, "QPLShowAchievementsScreen"));
    EXPECT_NE(show, nullptr);
    return show ? show(0) : -1;   // the library stays loaded: its module and threads with it
}

} // namespace

TEST(OverlayBesideLibrary, TheModuleBesideTheLibraryIsBoundAtLoad)
{
    bxtest::TempDir without;
    EXPECT_EQ(AchievementsAnswer(without, false), 0);
    bxtest::TempDir with;
    EXPECT_EQ(AchievementsAnswer(with, true), 23);   // the recording module's answer
}
