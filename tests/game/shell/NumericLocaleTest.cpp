// The program's locale for a player whose locale writes numbers with a decimal comma: text takes
// the player's locale, numbers keep the decimal point the data files and settings use. The comma
// locale is built into a private folder, so the test needs no locale installed on the machine.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/shell/ProgramLocale.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Runs a program, its output into a file; its exit code, or -1.
int Spawn(std::vector<std::string> arguments, const fs::path& output)
{
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    char path[] = "PATH=/usr/bin:/bin:/usr/sbin:/sbin";
    char* envp[] = {path, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Puts the environment and the process locale back as they were.
class NumericLocale : public testing::Test {
protected:
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        for (const char* name : {"LOCPATH", "LC_ALL"}) unsetenv(name);
    }
};

TEST_F(NumericLocale, ACommaLocaleStillReadsAndWritesNumbersWithADecimalPoint)
{
    if (!fs::exists("/usr/share/i18n/locales/de_DE"))
        GTEST_SKIP() << "the de_DE locale source is missing (package locales): the comma locale cannot be built";
    bxtest::TempDir root;
    const fs::path locales = root / "locales";
    fs::create_directories(locales);
    const int built = Spawn({"localedef", "-i", "de_DE", "-f", "UTF-8", (locales / "de_DE.UTF-8").string()},
                            root / "localedef.out");
    if (built == -1 || built == 127)
        GTEST_SKIP() << "localedef cannot be run (package libc-bin): " << bxtest::readFile(root / "localedef.out");

    setenv("LOCPATH", locales.c_str(), 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    // The comma locale must really be in force for the user's categories, or the test proves nothing.
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr) << bxtest::readFile(root / "localedef.out");
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    std::setlocale(LC_ALL, "C");

    UseProgramLocale();
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "de_DE.UTF-8");
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    EXPECT_EQ(std::strtod("0.5", nullptr), 0.5);
    float read = 0;
    ASSERT_EQ(std::sscanf("1.25", "%f", &read), 1);
    EXPECT_EQ(read, 1.25f);
    char written[32];
    std::snprintf(written, sizeof written, "%.2f", 2.5);
    EXPECT_STREQ(written, "2.50");
}

} // namespace
