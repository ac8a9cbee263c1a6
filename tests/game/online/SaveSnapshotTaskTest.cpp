// The snapshot's save on an offscreen device: the task writes "Snapshots\<name>_Facebook.png"
// under the user folder (the game's form of the path) and hands the upload to the main thread
// as a process; a save that fails (or has no picture) hands over state 4 and no path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "engine/foundation/CProcess.h"
#include "engine/render/CTextureWrapper.h"
#include "game/online/FacebookShellOperations.h"
#include "game/online/PostToFacebookWnd.h"
#include "game/online/SaveTextureToFileForFacebookTask.h"
#include "game/online/UpdatePostToFacebookProcess.h"
#include "tests/engine/render/ResourceFixture.h"

// The program's string tables (the shell factory's): none here.
class StringTableManager;
StringTableManager* GetStringTables() { return nullptr; }

namespace {

namespace fs = std::filesystem;

class SaveSnapshotTaskTest : public bxtest::ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        ops = std::make_unique<FacebookShellOperations>(
            nullptr,
            [this](SmartPtr<CProcess> process) {
                std::lock_guard<std::mutex> hold(lock);
                handed.push_back(process);
            },
            nullptr, dir_.str());
    }
    void TearDown() override
    {
        handed.clear();
        ResourceTest::TearDown();
    }
    void Run(CDrawManagerTask* task)
    {
        manager_->SetThreaded(1);
        manager_->QueueTask(task);
        for (int pass = 0; pass < 10 && manager_->GetActiveTaskCount() + manager_->GetPendingTaskCount() > 0; ++pass)
            manager_->ExecuteTaskPass();
    }
    const UpdatePostToFacebookProcess* Handed(size_t i)
    {
        std::lock_guard<std::mutex> hold(lock);
        return i < handed.size() ? dynamic_cast<UpdatePostToFacebookProcess*>(handed[i].Get()) : nullptr;
    }

    std::unique_ptr<FacebookShellOperations> ops;
    std::mutex lock;
    std::vector<SmartPtr<CProcess>> handed;
};

TEST_F(SaveSnapshotTaskTest, TheSavedPictureGoesToTheUploadAndAFailedSaveToState4)
{
    CTextureWrapper* picture = resources_->GetTexture("Gfx/UI/Button.png", true, false, false, -1);
    ASSERT_NE(picture, nullptr);
    fs::create_directories(dir_.path() / "Snapshots");
    const std::string path = dir_.str() + "\\Snapshots\\Harriet_Facebook.png";

    auto* save = new SaveTextureToFileForFacebookTask(picture, path.c_str(), ops.get());
    EXPECT_STREQ(save->GetName(), "CSaveTextureToFileTask");
    Run(save);
    const fs::path written = dir_.path() / "Snapshots" / "Harriet_Facebook.png";
    ASSERT_TRUE(fs::exists(written));
    std::ifstream in(written, std::ios::binary);
    std::string magic(8, '\0');
    in.read(magic.data(), 8);
    EXPECT_EQ(magic, std::string("\x89PNG\r\n\x1a\n", 8));
    ASSERT_NE(Handed(0), nullptr);
    EXPECT_EQ(Handed(0)->GetState(), PostToFacebookWnd::kUploading);
    EXPECT_EQ(Handed(0)->GetType(), 23);

    // The Snapshots folder cannot take the file (a folder of that name is in the way), and a
    // save without a picture: both end in state 4, nothing to upload.
    fs::create_directories(dir_.path() / "Snapshots" / "Busy_Facebook.png" / "inside");
    Run(new SaveTextureToFileForFacebookTask(picture, (dir_.str() + "\\Snapshots\\Busy_Facebook.png").c_str(), ops.get()));
    Run(new SaveTextureToFileForFacebookTask(nullptr, path.c_str(), ops.get()));
    for (size_t i : {1u, 2u}) {
        ASSERT_NE(Handed(i), nullptr) << i;
        EXPECT_EQ(Handed(i)->GetState(), PostToFacebookWnd::kFailed) << i;
    }
    picture->Release();
}

} // namespace
