// The unlockable tags: registration, values, and their loading from the settings section
// "Unlockables" (its own program: it links the real table, not the content tests' stand-in).
#include <gtest/gtest.h>

#include <fstream>

#include "engine/foundation/PrefsFile.h"
#include "game/campaign/Unlockables.h"
#include "tests/support/TempDir.h"

namespace {
PrefsFile* g_prefs = nullptr;
}  // namespace

PrefsFile* GetPreferences() { return g_prefs; }

namespace {

TEST(Unlockables, LoadedFromTheSettingsWithDefaultZero)
{
    bxtest::TempDir dir;
    const std::string path = (dir / "Prefs.ini").string();
    {
        std::ofstream out(path);
        out << "[Unlockables]\nSCN_MOON=1\nCAND_LINCOLN=3\n";
    }
    PrefsFile prefs(path.c_str(), true);
    g_prefs = &prefs;
    RegisterUnlockableTag("SCN_MOON");
    RegisterUnlockableTag("CAND_LINCOLN");
    RegisterUnlockableTag("CAND_ABSENT");
    RegisterUnlockableTag("");
    EXPECT_EQ(GetUnlockableTagValue("SCN_MOON"), 0);          // until loaded
    EXPECT_EQ(LoadUnlockableTagValues(nullptr), 3u);
    EXPECT_EQ(GetUnlockableTagValue("SCN_MOON"), 1);
    EXPECT_EQ(GetUnlockableTagValue("CAND_LINCOLN"), 3);
    EXPECT_EQ(GetUnlockableTagValue("CAND_ABSENT"), 0);
    EXPECT_EQ(GetUnlockableTagValue("NOT_REGISTERED"), 0);
    EXPECT_EQ(GetUnlockableTagValue(nullptr), 1);
    EXPECT_EQ(GetUnlockableTagValue(""), 1);
    // Registering again keeps the value; an unknown tag is never stored.
    RegisterUnlockableTag("SCN_MOON");
    EXPECT_EQ(GetUnlockableTagValue("SCN_MOON"), 1);
    SetUnlockableTagValue("NOT_REGISTERED", 5);
    EXPECT_EQ(GetUnlockableTagValue("NOT_REGISTERED"), 0);
    EXPECT_EQ(GetUnlockableTags(), (std::vector<std::string>{"CAND_ABSENT", "CAND_LINCOLN", "SCN_MOON"}));
    g_prefs = nullptr;
}

}  // namespace
