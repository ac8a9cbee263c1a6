// The control tag list: registry values and "CustomTags.ini" in the tool's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/foundation/RegistryUtils.h"
#include "engine/ui/ControlTagList.h"
#include "platform/win32/Registry.h"
#include "support/TempDir.h"

namespace {

// The tool's own values, CustomTag and TagVersion, lie under this key for the current user. The
// other key is machine-wide and holds the folder in "Path".
const char kToolKey[] = "SOFTWARE\\Velmora\\KelvaView";
const char kInstallKey[] = "SOFTWARE\\Velmora\\Pellucor\\KelvaView";

class ControlTagListTest : public ::testing::Test {
protected:
    // Removes both keys before and after each test, so no value carries over from one to the next.
    void SetUp() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, kToolKey);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kInstallKey);
    }
    void TearDown() override { SetUp(); }

    // Points "Path" at the temporary folder, which is what makes the tool count as installed.
    void Install() { WriteRegistryString(m_tool.str().c_str(), HKEY_LOCAL_MACHINE, kInstallKey, "Path"); }
    // Gives -1 for a missing value, which keeps it apart from a stored 0.
    int Read(const char* name)
    {
        int value = -1;
        ReadRegistryDword(&value, HKEY_CURRENT_USER, kToolKey, name, -1);
        return value;
    }
    std::filesystem::path List() const { return m_tool / "CustomTags.ini"; }

    bxtest::TempDir m_tool;
};

TEST_F(ControlTagListTest, WithoutTheToolOnlyCustomTagIsSet)
{
    WriteControlTagList();
    EXPECT_EQ(Read("CustomTag"), 1);
    EXPECT_EQ(Read("TagVersion"), -1);
    EXPECT_TRUE(std::filesystem::is_empty(m_tool.path()));

    // A CustomTag that is already there is kept: 5 does not go back to 1.
    WriteRegistryDword(5, HKEY_CURRENT_USER, kToolKey, "CustomTag");
    WriteControlTagList();
    EXPECT_EQ(Read("CustomTag"), 5);
}

TEST_F(ControlTagListTest, WritesTheListOnceperVersion)
{
    Install();
    WriteControlTagList();
    const std::string list = bxtest::readFile(List());
    EXPECT_EQ(list.size(), 237u);
    // The last tag has no line break after it, so 22 breaks mean 23 tags.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 22);
    EXPECT_EQ(list.substr(0, 13), "StaticString\n");
    EXPECT_EQ(list.substr(list.size() - 7), "\nPieBar");
    EXPECT_EQ(Read("TagVersion"), 7);

    // Version 7: an existing file is left alone, a missing one is created empty.
    m_tool.write("CustomTags.ini", "mine");
    WriteControlTagList();
    EXPECT_EQ(bxtest::readFile(List()), "mine");
    std::filesystem::remove(List());
    WriteControlTagList();
    EXPECT_TRUE(std::filesystem::exists(List()));
    EXPECT_EQ(std::filesystem::file_size(List()), 0u);

    // An older version: rewritten.
    WriteRegistryDword(6, HKEY_CURRENT_USER, kToolKey, "TagVersion");
    m_tool.write("CustomTags.ini", "an older and longer list of tags than this program knows, not cut short by the rewrite");
    WriteControlTagList();
    EXPECT_EQ(bxtest::readFile(List()), list);
    EXPECT_EQ(Read("TagVersion"), 7);
}

// Writes to /dev/full fail for lack of space, and the link makes the list's path lead there. The
// version is then left at 0 rather than 7, so the next call finds an older version and writes the
// list again. Systems without that device skip the test.
TEST_F(ControlTagListTest, FailedWriteAsksForAnotherTry)
{
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Install();
    std::filesystem::create_symlink("/dev/full", List());
    WriteControlTagList();
    EXPECT_EQ(Read("TagVersion"), 0);
}

} // namespace
