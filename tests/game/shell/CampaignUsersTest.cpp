// The campaign users file seeded in a fresh user folder and kept afterwards, the interface lock
// starters, and the statistic texts with their number fallback and bounded copy.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringTableManager.h"
#include "game/campaign/GameSetupData.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CampaignUsers.h"
#include "tests/support/TempDir.h"

// Each test lends its own objects to global pointers (the string tables here, the hand-over
// process manager, the loaded users file) and sets or closes them to null again before it ends.
// The code under test finds its collaborators only through those globals, so a pointer left behind
// would refer to a dead local in the next test.
extern StringTableManager* g_aiStringTables;

namespace {

using bxtest::TempDir;

// Reads the disk directly instead of going through PrefsFile, so the checks see what was really
// written. A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CampaignUsers, AFreshFolderIsSeededOnceAndKeptAfterwards)
{
    TempDir home;
    ASSERT_TRUE(LoadCampaignUsers(home.str()));
    PrefsFile* users = GetCampaignUsersFile();
    ASSERT_NE(users, nullptr);
    ASSERT_NE(GetLadderSettingsFile(), nullptr);
    EXPECT_TRUE(GetLadderSettingsFile()->IsReadThrough());
    EXPECT_FALSE(users->IsReadThrough());

    const std::string text = ReadAll(home / "Campaign" / "CampaignUsers.Users");
    int portraits = 0, candidates = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 can match only at the start of the line, so this is a prefix test
        // and section headings are not counted.
        if (line.rfind("Port", 0) == 0) ++portraits;
        if (line.rfind("Cand", 0) == 0) ++candidates;
    }
    EXPECT_EQ(portraits, 16);
    EXPECT_EQ(candidates, 16);
    // The numbering has a gap: Port11 is absent while Port17 exists, so the count of 16 is not the
    // highest number.
    EXPECT_EQ(text.find("Port11="), std::string::npos);
    EXPECT_NE(text.find("Port17=Male51"), std::string::npos);
    EXPECT_NE(text.find("Cand16=Thornbury"), std::string::npos);
    EXPECT_LT(text.find("[LockedPortraits]"), text.find("[LockedCandidates]"));

    users->WriteString("LockedCandidates", "Cand3", "");   // unlocked by a player
    ASSERT_TRUE(LoadCampaignUsers(home.str()));             // an existing file is not seeded again
    // The file is fetched again instead of read through users, so the check does not depend on the
    // second load keeping the same object.
    EXPECT_EQ(GetCampaignUsersFile()->ReadString("LockedCandidates", "Cand3", "x"), "");
    CloseCampaignUsers();
    EXPECT_EQ(GetCampaignUsersFile(), nullptr);
    EXPECT_EQ(GetLadderSettingsFile(), nullptr);
}

TEST(CampaignUsers, LockStartersAttachTheirProcesses)
{
    StartLockUIProcess();   // no process manager: dropped
    CProcessManager manager;
    SetHandOverProcessManager(&manager);
    StartLockUIProcess();
    StartUnlockUIProcess();
    // Two, not three: the start made before a manager was set is not kept back and attached later.
    EXPECT_EQ(manager.GetProcessCount(), 2u);
    SetHandOverProcessManager(nullptr);
    manager.RemoveAll(true);
}

TEST(CampaignUsers, StatisticTextsFallBackToTheNumberAndFitTheBuffer)
{
    StringTableManager strings;
    strings.AddString("StatDescriptionText", "Votes", "Votes");
    // The key is the statistic's name with the value appended: value 1 finds Votes1, while value 3
    // has no entry and shows the fallback.
    strings.AddString("StatDescriptionText", "Votes1", "Popular vote");
    g_aiStringTables = &strings;

    char buffer[64];
    GetStatDescriptionText("Votes", 1, buffer, sizeof buffer, false);
    EXPECT_STREQ(buffer, "Popular vote");
    GetStatDescriptionText("Votes", 3, buffer, sizeof buffer, true);
    EXPECT_STREQ(buffer, "Votes: 3");
    EXPECT_EQ(GetStatDescriptionString("Votes", 1, true), "Votes: Popular vote");
    // The string form has no number fallback: the missing Votes3 gives the table's not-found text,
    // where the buffer form above wrote 3.
    EXPECT_EQ(GetStatDescriptionString("Votes", 3, false), "String Not Found");

    // Six bytes hold five characters and the terminator, so "Votes: Popular vote" is cut to
    // "Votes".
    char small[6];
    GetStatDescriptionText("Votes", 1, small, sizeof small, true);
    EXPECT_STREQ(small, "Votes");
    GetStatDescriptionText("Votes", 1, nullptr, 10, true);   // nothing to write into
    g_aiStringTables = nullptr;
}

} // namespace
