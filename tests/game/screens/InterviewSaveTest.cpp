// The interview window's asked counts inside a whole saved game: a saved campaign brings them
// back, and the golden file still saves to its own bytes with the window's handler installed.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/MWin.h"
#include "game/campaign/classWorld.h"
#include "game/screens/CInterviewWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/shell/CBXShell.h"
#include "tests/game/saves/SaveTestWorld.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

// Linked in place of the game's own definitions: message boxes are dropped, hiding the game
// windows does nothing, and there is no main window.
void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

namespace {

const uint8_t* Data(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(InterviewSave, TheAskedCountsTravelInsideTheSavedGame)
{
    savetest::BuildCampaign();
    {
        MWin root(nullptr);
        auto* window = new CInterviewWnd(&root);
        // Constructing the window is enough for it to be found. The save and load calls below take
        // no window, so they depend on this registration.
        ASSERT_EQ(FindInterviewWnd(), window);
        window->SetAsked({{"NIGHTDESKQ1", 3}, {"NIGHTDESKQ2", 0}});
        const std::string saved = savetest::SaveToBytes();
        // Different counts are set between saving and loading, so the expectation can be met only
        // by what the load brings back.
        window->SetAsked({{"OTHER", 1}});
        ASSERT_TRUE(GetWorld()->LoadSaveGameBytes(Data(saved), saved.size()));
        EXPECT_EQ(window->GetAsked(), (std::map<std::string, int32_t>{{"NIGHTDESKQ1", 3}, {"NIGHTDESKQ2", 0}}));

        const std::string golden = bxtest::readFile(bxtest::fixture("game/saves/fixtures/Week20.BX3Save"));
        ASSERT_FALSE(golden.empty());
        ASSERT_TRUE(GetWorld()->LoadSaveGameBytes(Data(golden), golden.size()));
        // Compared inside EXPECT_TRUE so that a mismatch does not print two whole saved games.
        EXPECT_TRUE(savetest::SaveToBytes() == golden);
        root.DeleteAllChildren();
        // The windows are freed at once, so that the lookup after this block finds none; the
        // static delay is then restored.
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
    }
    EXPECT_EQ(FindInterviewWnd(), nullptr);
    savetest::ClearCampaign();
}

} // namespace
