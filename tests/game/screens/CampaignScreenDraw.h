// The campaign screens drawn offscreen at 1280x720 from their shipped packs over a small world
// (one state, Ohio, two candidates): device, fonts, pictures and layout packs as the game sets them
// up, frames read back as pixels and written as screenshots for review.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/MWin.h"
#include "game/content/classCandidateFromFile.h"
#include "game/shell/GameFlowServices.h"
#include "tests/game/campaign/CampaignStandIns.h"

class CDrawManager;
class CThread;
class classEditFieldWin;

namespace screendraw {

constexpr int kWidth = 1280, kHeight = 720;

struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return kWidth; }
    int32_t GetScreenHeight() override { return kHeight; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

struct NoFlow : IGameFlowServices {
    void SetWorldActionMode(int32_t) override {}
};

class CampaignScreenDraw : public ::testing::Test {
protected:
    // The device and the screens' content, the string tables named (from "Data/English"), and the
    // world; `issues` issues on the map, named "Issue N" on screen when `displayNames`. Screenshots
    // go to the named folder under the test's working folder.
    void StartScreens(std::initializer_list<const char*> tables, const char* shotFolder, int issues, bool displayNames);
    void TearDown() override;

    // A few frames of the window tree (pictures load meanwhile), read back and written as a
    // screenshot under the name.
    void Draw(const char* shot);
    // How many pixels of the control's on-screen rectangle are not the cleared background.
    int Painted(const MWin* control) const;
    // Shows the window from its shipped pack; false when it cannot.
    bool Ready(classEditFieldWin* window);
    // Most of the window is painted.
    void ExpectPainted(const MWin* window);
    uint32_t PixelAt(int x, int y) const { return m_pixels[size_t(y) * kWidth + x]; }

    // The target's pixels read back and written as a screenshot under the name.
    void ReadBack(const char* shot);
    // Set before StartScreens: the frames are drawn (each cleared first) by a render thread.
    bool m_renderThread = false;
    // Waits until the draw manager's queue is empty (runs it here without a render thread).
    void RunTasks();

    Host m_host;
    HWND m_window = nullptr;
    CDrawManager* m_manager = nullptr;
    CThread* m_thread = nullptr;
    MWin* m_root = nullptr;
    StringTableManager m_strings;
    NoFlow m_flow;
    std::deque<classCandidateFromFile> m_defs;
    std::vector<uint32_t> m_pixels;
    TestState* m_ohio = nullptr;
    std::string m_shotFolder;
};

}  // namespace screendraw
