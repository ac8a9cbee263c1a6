// The creator's dialogs' fixture (CreatorDialogsFixture.h).
#include "tests/game/candidate/CreatorDialogsFixture.h"

#include <filesystem>
#include <fstream>

#include "engine/ui/LayoutPacks.h"
#include "platform/win32/PathResolver.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TestPaths.h"

namespace creatortest {

int32_t StandInEditor::SaveConfig(const char* path)
{
    // Each call is recorded, a null path as an empty string, so a save that writes no file still
    // counts.
    saves.emplace_back(path ? path : "");
    // As the editor does: the look and its portrait.
    if (path && *path) std::ofstream(bx::path::Resolve(path)) << "<CandidateConfig/>";
    // Success is reported even if the stream could not open, for instance because the folder is
    // missing.
    return 1;
}

void CreatorDialogsFixture::SetUp()
{
    FrontEndFixture::SetUp();
    for (const char* table : {"ColorSelectWnd.str", "SaveLoadConfigsWnd.str", "SnapshotPopupWnd.str", "Errors.str",
                              "MessageBox.str"})
        LoadTable(table);
    contenttest::UseFolders(bxtest::contentDir().string(), user.str());
    // With no pack registered the assertion leaves SetUp here, and editor and box stay null.
    ASSERT_GT(RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), false), 0);
    editor = new StandInEditor(root_);
    box = new RecordingBox(root_);
}

void CreatorDialogsFixture::TearDown()
{
    // The base goes first because the check below looks for the editor after the windows are torn
    // down.
    FrontEndFixture::TearDown();
    EXPECT_EQ(FindCandidateWnd(), nullptr) << "the editor forgets itself when it goes";
}

void CreatorDialogsFixture::Write(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode keeps line endings as given; the temporary stream closes within this statement,
    // so the file is ready on return.
    std::ofstream(path, std::ios::binary) << text;
}

}   // namespace creatortest
