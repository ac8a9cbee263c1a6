// The main window and its Direct3D display through the shell: the full-screen fall-back, the
// frame read back, and a lost device that comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/CDrawManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/scene/CModelBatch.h"
#include "engine/scene/SceneNodeUtility.h"
#include "game/shell/CBXShell.h"
#include "game/shell/CBXShellDrawManagerHost.h"
#include "game/shell/CBXShellWindowHost.h"
#include "game/shell/RootWindowEvents.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/D3DXGdi.h"
#include "platform/win32/Windows.h"
#include "tests/game/shell/ShellStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

// Puts a real window and Direct3D 9 device through the shell and judges the result by the pixels,
// the log and the files written. One shell is made on first use, after the current folder has been
// moved to the installation folder, and all tests share it. Each test sets the size and mode
// fields first, because InitializeShellWindow works from them, then draws, reads the back buffer
// and calls TearDownWindow. The fields keep their values from test to test, so a test sets those
// it depends on.
CBXShell& Shell()
{
    static CBXShell* shell = [] {
        const fs::path install = shellstandins::Home() / "install";
        fs::create_directories(install);
        fs::current_path(install);
        auto* made = new CBXShell();
        SetGameShell(made);
        return made;
    }();
    return *shell;
}

// Reads the whole log as it stands now; if there is no log the result is an empty text.
std::string Log()
{
    std::ifstream in(shellstandins::UserFolder() / "debug.err");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Takes the main window and the draw manager down again, so the next test starts afresh.
void TearDownWindow()
{
    Shell().ShutdownGraphics();
    if (HWND window = Shell().m_mainWindow) {
        ReleaseDC(window, Shell().m_deviceContext);
        Shell().m_deviceContext = nullptr;
        Shell().m_mainWindow = nullptr;
        DestroyWindow(window);
    }
    UnregisterClassA(Shell().GetTitle(), nullptr);
}

// One frame of the game's draw manager over the program's root, which has no windows yet.
HRESULT RenderGameFrame()
{
    SetGameRootNode();
    return GetDrawManager()->RenderFrame();
}

// The back buffer's pixels, row by row.
std::vector<uint32_t> FramePixels(uint32_t* width)
{
    std::vector<uint32_t> pixels;
    IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
    IDirect3DSurface9* target = nullptr;
    if (device->GetRenderTarget(0, &target) != D3D_OK) return pixels;
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    *width = desc.Width;
    IDirect3DSurface9* copy = nullptr;
    if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) == D3D_OK &&
        device->GetRenderTargetData(target, copy) == D3D_OK) {
        D3DLOCKED_RECT locked{};
        if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            pixels.resize(size_t(desc.Width) * desc.Height);
            // Row by row, because the pitch may be larger than the width times 4.
            for (uint32_t y = 0; y < desc.Height; ++y)
                std::memcpy(&pixels[size_t(y) * desc.Width], static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch,
                            desc.Width * 4);
            copy->UnlockRect();
        }
    }
    // Both surfaces are released on every path from here, since a reference left on the back
    // buffer would make a later device reset fail.
    if (copy) copy->Release();
    target->Release();
    return pixels;
}

// The bounds of the pixels darker than the background (none: an empty rectangle).
RECT DarkArea()
{
    uint32_t width = 0;
    const std::vector<uint32_t> pixels = FramePixels(&width);
    // Starts inside out, so the first dark pixel sets all four sides. The right and bottom sides
    // lie one past the last pixel: a single dark pixel at (5, 7) gives 5, 7, 6, 8.
    RECT area{INT32_MAX, INT32_MAX, -1, -1};
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The lowest byte is enough: the background has 0x0a there and black has 0. With no pixels
        // at all the loop does not run, so the division by a width of 0 below cannot happen.
        if ((pixels[i] & 0xffu) >= 0x0au) continue;
        const LONG x = LONG(i % width), y = LONG(i / width);
        area.left = std::min(area.left, x);
        area.top = std::min(area.top, y);
        area.right = std::max(area.right, x + 1);
        area.bottom = std::max(area.bottom, y + 1);
    }
    if (area.right < 0) area = RECT{0, 0, 0, 0};
    return area;
}

// In a 640 by 480 frame this is row 240, column 320, so 1280 bytes into the row. A failure gives
// 0, which cannot be taken for the opaque background.
uint32_t CentrePixel()
{
    IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
    IDirect3DSurface9* target = nullptr;
    if (device->GetRenderTarget(0, &target) != D3D_OK) return 0;
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    uint32_t pixel = 0;
    if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) == D3D_OK &&
        device->GetRenderTargetData(target, copy) == D3D_OK) {
        D3DLOCKED_RECT locked{};
        if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            std::memcpy(&pixel, static_cast<const uint8_t*>(locked.pBits) + (desc.Height / 2) * locked.Pitch + (desc.Width / 2) * 4, 4);
            copy->UnlockRect();
        }
    }
    if (copy) copy->Release();
    target->Release();
    return pixel;
}

TEST(ShellDisplay, FullScreenFallsBackOnceToTheSafeWindowThenGivesUp)
{
    Shell().m_fullscreen = 1;
    Shell().m_width = 1280;
    Shell().m_height = 1024;
    bx::d3d9::SetDeviceCreationSampleLimit(-1);   // no device can be made
    EXPECT_EQ(Shell().InitializeShellWindow(nullptr, SW_SHOW), E_FAIL);
    // Restored before the first check that can leave the test early, because the limit applies to
    // the whole program and would stop the later tests from making a device.
    bx::d3d9::SetDeviceCreationSampleLimit(bx::d3d9::kNoDeviceCreationSampleLimit);
    const std::string log = Log();
    const size_t safe = log.find("InitializeDirect3D Failed. Attempting to change to safe resolution.");
    ASSERT_NE(safe, std::string::npos);
    // The search starts at the first message, so it also proves the order: the safe window was
    // tried before giving up.
    EXPECT_NE(log.find("InitializeDirect3D Failed. Aborting.", safe), std::string::npos);
    // The safe settings stay in the shell's fields even though the second attempt failed too.
    EXPECT_EQ(Shell().m_width, 1024);
    EXPECT_EQ(Shell().m_fullscreen, 0);
    TearDownWindow();
}

TEST(ShellDisplay, TheFrameIsTheBackgroundAndALostDeviceComesBack)
{
    Shell().m_fullscreen = 0;
    Shell().m_width = 640;
    Shell().m_height = 480;
    Shell().m_multisample = 0;   // a multisampled back buffer cannot be read back
    ASSERT_EQ(Shell().InitializeShellWindow(nullptr, SW_SHOW), 0);
    RECT client{};
    GetClientRect(Shell().GetWindowHandle(), &client);
    // A client area starts at 0, 0, so right and bottom are its size. It has to be exactly what
    // was asked for, with the caption and borders added outside it.
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    EXPECT_TRUE(GetWindowLongA(Shell().GetWindowHandle(), GWL_STYLE) & WS_CAPTION);   // smaller than the monitor
    ASSERT_EQ(RenderGameFrame(), D3D_OK);
    EXPECT_EQ(CentrePixel(), 0xff0a0a0au);

    bx::d3d9::SimulateDeviceLoss(GetDrawManager()->GetNativeDevice());
    // The result is not checked: this frame is only there for the draw manager to notice the loss.
    RenderGameFrame();
    ASSERT_TRUE(GetDrawManager()->IsDeviceLost());
    // Coming back may take several tries. The limit of five makes a device that stays lost fail at
    // the next check instead of hanging the test.
    for (int pass = 0; pass < 5 && GetDrawManager()->IsDeviceLost(); ++pass) Shell().OnDeviceReset();
    ASSERT_FALSE(GetDrawManager()->IsDeviceLost());
    EXPECT_EQ(RenderGameFrame(), D3D_OK);
    EXPECT_EQ(CentrePixel(), 0xff0a0a0au);
    TearDownWindow();
}

TEST(ShellDisplay, TheFrameRateIsWrittenInBlackAtTheTopLeftOnlyWhenSwitchedOn)
{
    // Called for its effect on the current folder, since the font paths below are relative.
    Shell();   // in the installation folder
    fs::create_directories("fonts");
    fs::copy_file(bxtest::contentDir() / "fonts" / "lithogrb.ttf", "fonts/lithogrb.ttf", fs::copy_options::overwrite_existing);
    ASSERT_EQ(CreateResourceManager(), S_OK);
    Shell().m_fullscreen = 0;
    Shell().m_width = 640;
    Shell().m_height = 480;
    Shell().m_multisample = 0;
    ASSERT_EQ(Shell().InitializeShellWindow(nullptr, SW_SHOW), 0);
    Shell().LoadFonts();
    Shell().QueueFrameRateSprite();
    // The frame is not cleared between passes (only the toolkit's windows paint it): off first.
    for (int32_t display : {0, 2, 1}) {
        Shell().m_frameRateDisplay = display;
        // Several passes, so that a sprite which needs a frame to be set up has time to appear
        // before the pixels are read.
        for (int frame = 0; frame < 3; ++frame) {
            GetDrawManager()->ExecuteTaskPass();
            ASSERT_EQ(RenderGameFrame(), D3D_OK);
        }
        // The sprite exists at every setting; the setting decides only whether anything is drawn.
        EXPECT_TRUE(Shell().HasFrameRateSprite());
        const RECT dark = DarkArea();
        if (display == 1) {
            EXPECT_GE(dark.left, 0);
            EXPECT_GE(dark.top, 70);
            EXPECT_LE(dark.right, 200);
            EXPECT_LE(dark.bottom, 150);
            // Without a least width, an empty rectangle could slip through some of the limits
            // above.
            EXPECT_GT(dark.right - dark.left, 10) << "no figures drawn";
        } else {
            EXPECT_EQ(dark.right, 0) << "display value " << display;
        }
    }
    // A lost device drops the sprite (the reset queues a new one).
    Shell().OnDeviceLost();
    EXPECT_FALSE(Shell().HasFrameRateSprite());
    Shell().UnloadFonts();
    TearDownWindow();
    fs::remove_all("fonts");
}

TEST(ShellDisplay, AWindowAsLargeAsTheMonitorIsBorderless)
{
    Shell().m_fullscreen = 0;
    // The size comes from the monitor the test runs on, since equal size is what takes the caption
    // away; the 640 by 480 window above keeps it.
    Shell().m_width = GetSystemMetrics(SM_CXSCREEN);
    Shell().m_height = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_EQ(Shell().InitializeShellWindow(nullptr, SW_SHOW), 0);
    EXPECT_FALSE(GetWindowLongA(Shell().GetWindowHandle(), GWL_STYLE) & WS_CAPTION);
    RECT rect{};
    GetWindowRect(Shell().GetWindowHandle(), &rect);
    EXPECT_EQ(rect.right - rect.left, Shell().m_width);
    TearDownWindow();
}

TEST(ShellDisplay, EveryFortiethPassTheRegistriesLetGoOfTheGraphicsOnlyTheyHold)
{
    Shell().m_fullscreen = 0;
    Shell().m_width = 640;
    Shell().m_height = 480;
    Shell().m_multisample = 0;
    ASSERT_EQ(Shell().InitializeShellWindow(nullptr, SW_SHOW), 0);
    const int32_t initialised = Shell().m_gameLoopInitialised;
    // With the flag set, GameLoop takes the set-up as done and goes straight to its passes. The
    // old value is put back at the end.
    Shell().m_gameLoopInitialised = 1;   // the game's own set-up plays no part here
    CModelBatch* unused = CreateModelBatch("Gfx\\fx\\none.fx");
    CModelBatch* held = CreateModelBatch("Gfx\\fx\\none.fx");
    RegisterBatch("unused", unused);
    RegisterBatch("held", held);
    // After this only the registry refers to the first batch, while the test keeps its own
    // reference to the second. Both still count as registered until the clean-up pass.
    unused->Release();
    uint32_t batches = 0;
    GetSceneNodeUtilityCounts(nullptr, &batches, nullptr);
    EXPECT_EQ(batches, 2u);
    // Any 40 passes in a row include a fortieth one wherever the shared counter stands; 41 leaves
    // one to spare.
    for (int pass = 0; pass < 41; ++pass) Shell().GameLoop();
    GetSceneNodeUtilityCounts(nullptr, &batches, nullptr);
    EXPECT_EQ(batches, 1u);
    ISceneNodeBatch* found = FindRegisteredBatch("held");
    EXPECT_EQ(found, static_cast<ISceneNodeBatch*>(held));
    // The lookup hands out a reference of its own, which is given back apart from the one the test
    // has held since creation.
    if (found) found->Release();
    held->Release();
    ShutdownSceneNodeUtility();
    Shell().m_gameLoopInitialised = initialised;
    TearDownWindow();
}

TEST(ShellDisplay, PrintScreenWritesTheFrameIntoTheScreenShotsFolder)
{
    Shell().m_fullscreen = 0;
    Shell().m_width = 640;
    Shell().m_height = 480;
    Shell().m_multisample = 0;
    ASSERT_EQ(Shell().InitializeShellWindow(nullptr, SW_SHOW), 0);
    InstallRootWindowEvents();
    const fs::path folder = shellstandins::UserFolder() / "ScreenShots";
    // The preference's formats: png (3) and bmp (1), whose header and pixels are read back here.
    for (const int32_t format : {3, 1}) {
        SCOPED_TRACE(format);
        std::error_code ignored;
        // With the error code a missing folder is not an exception. Starting without one means
        // that the file found later can only come from this press.
        fs::remove_all(folder, ignored);
        Shell().m_screenShotFormat = format;
        ASSERT_EQ(RenderGameFrame(), D3D_OK);
        // The time is taken on both sides of the press, so the seconds in the file name can be
        // checked without assuming an exact moment.
        const int64_t before = static_cast<int64_t>(std::time(nullptr));
        ASSERT_TRUE(TakeGameScreenShot());
        const int64_t after = static_cast<int64_t>(std::time(nullptr));
        // The press only asks for the picture; the file appears during a later frame, so a few are
        // drawn until there is one.
        for (int pass = 0; pass < 5 && (!fs::exists(folder) || fs::is_empty(folder)); ++pass) {
            GetDrawManager()->ExecuteTaskPass();
            ASSERT_EQ(RenderGameFrame(), D3D_OK);
        }
        ASSERT_TRUE(fs::exists(folder));
        std::vector<fs::path> shots;
        for (const auto& entry : fs::directory_iterator(folder)) shots.push_back(entry.path());
        ASSERT_EQ(shots.size(), 1u);
        // "<title>_<seconds>.<extension>", taken at the press.
        const std::string name = shots[0].filename().string();
        const std::string prefix = std::string(Shell().GetTitle()) + "_";
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix.
        ASSERT_EQ(name.rfind(prefix, 0), 0u) << name;
        // The conversion stops at the dot, so "1700000000.png" gives 1700000000.
        const int64_t seconds = std::stoll(name.substr(prefix.size()));
        EXPECT_GE(seconds, before);
        EXPECT_LE(seconds, after);
        const std::string bytes = bxtest::readFile(shots[0]);
        if (format == 3) {
            EXPECT_EQ(shots[0].extension(), ".png");
            EXPECT_EQ(bytes.substr(0, 4), "\x89PNG");
            continue;
        }
        EXPECT_EQ(shots[0].extension(), ".bmp");
        ASSERT_GT(bytes.size(), 54u);
        ASSERT_EQ(bytes.substr(0, 2), "BM");
        // Copied instead of cast, because the header's numbers do not lie on 4-byte boundaries.
        auto field = [&](size_t at) {
            int32_t v;
            std::memcpy(&v, bytes.data() + at, 4);
            return v;
        };
        EXPECT_EQ(field(18), 640);
        // A bitmap stored from the top row down has a negative height, so only the size is
        // compared.
        EXPECT_EQ(std::abs(field(22)), 480);
        // The bit count is a 16-bit field; the mask drops the two bytes of the next field that
        // were read along with it.
        const int32_t bytesPerPixel = (field(28) & 0xffff) / 8;
        ASSERT_GE(bytesPerPixel, 3);
        // Bitmap rows are padded to a multiple of 4 bytes. With 3 bytes a pixel, 640 pixels make
        // 1920, which needs no padding.
        const size_t rowBytes = (size_t(640) * bytesPerPixel + 3) / 4 * 4;
        // With pixels starting at byte 54 and 3 bytes each, this is 54 + 240 * 1920 + 960 =
        // 461814. Row 240 lies in the middle whichever way up the rows are stored.
        const size_t centre = size_t(field(10)) + 240 * rowBytes + 320 * size_t(bytesPerPixel);
        ASSERT_LE(centre + 3, bytes.size());
        // All three colours of the background are equal, so their order in the file does not
        // matter.
        for (int c = 0; c < 3; ++c) EXPECT_EQ(static_cast<uint8_t>(bytes[centre + c]), 0x0a) << "the frame's background";
    }
    RemoveRootWindowEvents();
    TearDownWindow();
}

} // namespace
