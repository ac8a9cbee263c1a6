// The exported structures against their historical 32-bit sizes and the offsets where the
// fields of later versions begin (the thresholds the families test against Size).
#include "tests/client/api/Layout32.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

// Compares the tables built by the C code with fixed numbers. Table() turns a null-terminated
// array into a map, and the two layout tests look up their expected names in it, so row order does
// not matter. The structures themselves are not declared here; just names and numbers cross from C
// to C++, which keeps the 4-byte pointer setting out of this translation unit. The last test calls
// a C function to tie the header's C build to this program.
extern "C" int HeaderC11Compiles(void);

namespace {

// The array must end with a null name, since no length is passed. A name listed twice keeps its
// last value and counts once.
std::map<std::string, size_t> Table(const Layout32Entry* entries)
{
    std::map<std::string, size_t> out;
    for (; entries->name; ++entries)
        out[entries->name] = entries->value;
    return out;
}

// The A and W forms are listed separately because they can differ: AppVersionA is 32 bytes and
// AppVersionW 36, ExceptionDataExA 1584 and ExceptionDataExW 2732.
TEST(Layout32, SizesMatchTheHistoricalLayout)
{
    // The size-field values the service's own documentation gives for each structure.
    const std::map<std::string, size_t> expected = {
        {"ExceptionDataExA", 1584}, {"ExceptionDataExW", 2732}, {"AppDataA", 96}, {"AppDataW", 96},
        {"AppDataExA", 112}, {"AppDataExW", 112}, {"BasicAppDataExA", 72}, {"BasicAppDataExW", 72},
        {"GameConnectionSettingsExA", 24}, {"GameConnectionSettingsExW", 24}, {"GameOptionsExA", 16},
        {"GameOptionsExW", 16}, {"AppVersionA", 32}, {"AppVersionW", 36}, {"AppVersionExA", 36},
        {"AppVersionExW", 40}, {"Response_DataA", 28}, {"Response_DataW", 28}, {"Response_DataExA", 40},
        {"Response_DataExW", 40}, {"GameDataA", 108}, {"GameDataW", 108}, {"GameDataExA", 128},
        {"GameDataExW", 128}, {"Server_DataExA", 12}, {"Server_DataExW", 12}, {"JoinGameParamsExA", 24},
        {"JoinGameParamsExW", 24}, {"QuickStartOptionsExA", 20}, {"QuickStartOptionsExW", 20},
        {"Player_UpdateDataExA", 36}, {"Player_UpdateDataExW", 36}, {"Player_EndGameDataExA", 52},
        {"Player_EndGameDataExW", 52}, {"PlayerDataA", 176}, {"PlayerDataW", 176}, {"PlayerDataExA", 196},
        {"PlayerDataExW", 196}, {"PlayerConnectionDataExA", 28}, {"PlayerConnectionDataExW", 28},
        {"AchievementA", 72}, {"AchievementW", 72}, {"AchievementExA", 76}, {"AchievementExW", 76},
        {"TournamentDataA", 68}, {"TournamentDataW", 68}, {"TournamentDataExA", 72}, {"TournamentDataExW", 72},
        {"TeamDataA", 40}, {"TeamDataExA", 44}, {"Entity_DataA", 16}, {"Entity_DataExA", 20},
        {"FileDataExA", 48}, {"FileDataExW", 48}, {"SaveGameOptionsExA", 16}, {"LibraryListRequestParamsExA", 28},
        {"SavedGameDataExA", 68}, {"SavedGameDataExW", 68}, {"FileRequestA", 24}, {"FileRequestExA", 28},
        {"FileRequestExW", 28}, {"TitleTypeDataExA", 16}, {"LaunchCommandExA", 12}, {"TitleDataExA", 48},
        {"TitleDataExW", 48}, {"AccountDataExA", 96}, {"AccountDataExW", 96}, {"AdditionalContentExA", 44},
        {"FriendExA", 80}, {"FriendExW", 80}, {"ChatRoomExA", 32}, {"MessageAuthorExA", 12}, {"MessageExA", 24},
        {"MessageDataExA", 16}, {"OnlineStatusExA", 12},
    };
    const auto actual = Table(kLayout32Sizes);
    // The loop below starts from the expected names, so it cannot see a surplus row in the C
    // table; the count does.
    EXPECT_EQ(actual.size(), expected.size());
    for (const auto& [name, size] : expected) {
        auto it = actual.find(name);
        // Must be fatal: the next line dereferences the iterator, which is invalid at end().
        ASSERT_NE(it, actual.end()) << name;
        EXPECT_EQ(it->second, size) << name;
    }
}

// With Size 116, ServerAddress at 112 is present (116 > 112), while ServerPort at 116 is not (116
// > 116 fails). A field inserted ahead of these would shift the offsets and break such checks for
// callers built earlier.
TEST(Layout32, LaterFieldsBeginWhereTheThresholdsSay)
{
    // "present when size > N": the field begins at N.
    const std::map<std::string, size_t> expected = {
        {"GameDataExA.ServerAddress", 112}, {"GameDataExA.ServerPort", 116}, {"GameDataExA.ReadyToJoin", 120},
        {"GameDataExA.GameStateID", 124}, {"PlayerDataExA.AllyID", 180}, {"PlayerDataExA.VictoryStatusID", 184},
        {"PlayerDataExA.ChampionID", 188}, {"PlayerDataExA.MMGroupRank", 192}, {"Player_UpdateDataExA.AllyID", 28},
        {"Player_UpdateDataExA.ChampionID", 32}, {"Player_EndGameDataExA.AllyID", 40},
        {"Player_EndGameDataExA.VictoryStatusID", 44}, {"Player_EndGameDataExA.ChampionID", 48},
        {"Response_DataExA.ResponseCode", 32}, {"Response_DataExA.WebServer", 36},
        {"AppDataExA.GetApplicationInfoAtStart", 100}, {"AppDataExA.BuildNumber", 104},
        {"BasicAppDataExA.GetApplicationInfoAtStart", 64}, {"BasicAppDataExA.BuildNumber", 68},
        {"QuickStartOptionsExA.ChampionID", 16}, {"TitleDataA.GameHashID", 32}, {"TitleDataExA.GameHashID", 40},
        {"AccountDataExA.CurrentTitle", 32}, {"FriendExA.CurrentTitle", 32},
        {"ExceptionDataExW.UserEmail", 1560}, {"ExceptionDataExW.CreateDate", 2532},
    };
    const auto actual = Table(kLayout32Offsets);
    for (const auto& [name, offset] : expected) {
        auto it = actual.find(name);
        // Stops at a name missing from the C table, such as one whose "Structure.Field" spelling
        // differs.
        ASSERT_NE(it, actual.end()) << name;
        EXPECT_EQ(it->second, offset) << name;
    }
}

TEST(Layout32, HeaderBuildsAsC11)
{
    // The call also makes the link fail when the C function is not built in.
    EXPECT_GT(HeaderC11Compiles(), 0);
}

} // namespace
