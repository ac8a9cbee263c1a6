// The game program run in this process as a player starts it (a copy of the shipped content, a
// private home, offscreen video, no sound), driven only by SDL events pushed into its window: a
// control of the shown screen is found by its layout name and clicked at its centre, text and keys
// are typed, and the driver waits for a screen by frames (bounded). Each screen reached is saved
// as a PNG named by road and step in the artefact folder.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/shell/GameScreens.h"
#include "tests/support/TempDir.h"

class CBXShell;
class CDrawManagerTask;
class MWin;

namespace roads {

class ProgramDriver {
public:
    // Prepares the installation copy and the home; nothing runs yet.
    ProgramDriver();
    // The same with the player's home in the given folder, which outlives the driver: a later
    // start of the program (in another process) finds what this one left there.
    explicit ProgramDriver(const std::filesystem::path& home);
    ~ProgramDriver();

    // In a folder whose name begins with "gfx": no picture's key may depend on the folders above
    // the installation.
    std::filesystem::path Install() const { return root_.path() / "gfxgames" / "Ballotrix"; }
    std::filesystem::path UserFolder() const;
    std::string Log() const;

    // The program's start-up in its own order, up to the main loop; false when it ended early.
    bool Start(const std::string& commandLine);
    // One pass of the main loop; false once the program has quit.
    bool Frame();
    // Frames until the condition holds (at most maxFrames); whether it held.
    bool WaitFor(const std::function<bool()>& condition, int maxFrames);
    bool WaitForScreen(GameScreen screen, int maxFrames = 600);
    // The screen is made and shown.
    static bool Shown(GameScreen screen);
    static MWin* Control(GameScreen screen, const char* name);

    // A left click at the centre of the named control of the screen (shown, or the click fails).
    bool Click(GameScreen screen, const char* name);
    // A left click at the point (x, y) inside the named control (a row of a list box).
    bool ClickAt(GameScreen screen, const char* name, int x, int y);
    // A left click inside a control of a window that is not one of the shell's screens (a popup
    // made on demand): at (x, y) inside it, or at its centre when x is negative.
    bool ClickWindow(MWin* control, int x = -1, int y = -1);
    // The pointer comes to rest at the centre of the named control (shown, or it fails), or
    // leaves every control for the display's top-left corner when name is null.
    bool Hover(GameScreen screen, const char* name);
    void TypeText(const std::string& text);
    void Key(SDL_Keycode key);

    // Saves the back buffer as "<road>_<step>.png" in the artefact folder (after a few frames, so
    // that the saved frame is the shown screen's); answers the file.
    std::filesystem::path Shot(const std::string& road, const std::string& step);
    // The pixel (0xAARRGGBB) of the last shot at the point; 0 when out of range.
    uint32_t ShotPixel(int x, int y) const;
    // How many distinct colours the last shot holds where it differs from the splash picture
    // under every screen (a frame where nothing but the splash draws has none).
    int ShotColours() const;
    // Where no window of the shown screens lies, the last shot must show the splash picture: an
    // earlier screen's pixels there mean the frame kept what an earlier frame drew.
    struct BareGround {
        int points = 0;       // sampled points that no shown window covers
        int differing = 0;    // of those, the ones that do not show the splash
        std::string example;  // the first differing point and its colours
    };
    BareGround CheckBareGround(int step = 8) const;
    // Of the last shot's points (every step pixels each way), how many show the splash picture,
    // and how many were looked at: a screen with a backdrop of its own shows few.
    std::pair<int, int> SplashPoints(int step = 8) const;
    int ShotWidth() const { return shotWidth_; }
    int ShotHeight() const { return shotHeight_; }
    long Frames() const { return frames_; }
    // The wall time of each frame so far (events, game loop and draw), in milliseconds.
    const std::vector<float>& FrameMilliseconds() const { return frameMs_; }

    // Copies the program's log beside the screenshots as "<road>.log".
    void KeepLog(const std::string& road) const;
    // Ends the program as its loop does on the quit message.
    void Stop();

private:
    void PushMouse(uint32_t type, int x, int y);
    // With the render thread: waits (bounded) until it has presented a frame of the tree the
    // main thread built last, so that a screenshot taken next shows it.
    bool WaitForPresentedFrame();
    // Queues a draw-manager task and waits (bounded) until the render thread ran it.
    bool RunOnRenderThread(CDrawManagerTask* task);
    void ReadShot(const std::filesystem::path& file);
    // The splash picture scaled to the shot's size (read once).
    uint32_t SplashPixel(int x, int y) const;

    bxtest::TempDir root_;
    std::filesystem::path home_;
    std::filesystem::path previousFolder_;
    CBXShell* shell_ = nullptr;
    SDL_Window* window_ = nullptr;
    bool quit_ = false;
    long frames_ = 0;
    std::vector<float> frameMs_;
    std::vector<uint32_t> shot_;
    int shotWidth_ = 0, shotHeight_ = 0;
    mutable std::vector<uint32_t> splash_;
    mutable int splashWidth_ = 0, splashHeight_ = 0;
};

// Where screenshots go: $BX_ARTEFACT_DIR, else "artefacts/front_end_roads" under the working folder.
std::filesystem::path ArtefactFolder();

}  // namespace roads
