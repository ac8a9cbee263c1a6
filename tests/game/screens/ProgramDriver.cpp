#include "tests/game/screens/ProgramDriver.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <typeinfo>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerTask.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/ui/CCustomListBoxEntry.h"
#include "engine/ui/CModelViewWindow.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/MWin.h"
#include "engine/ui/classBinkWin.h"
#include "engine/ui/classEFFrame.h"
#include "engine/ui/classEditFieldWin.h"
#include "game/shell/CBXShell.h"
#include "game/shell/Preferences.h"
#include "game/shell/ShellRootWindow.h"
#include "game/shell/SteamPlatform.h"
#include "platform/d3d9/D3DXImage.h"
#include "platform/win32/WinUser.h"
#include "platform/win32/Windows.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

namespace roads {

namespace {

// A task that does nothing but mark the render thread's pass in which it ran.
class FrameMark : public CDrawManagerTask {
public:
    const char* GetName() override { return "FrameMark"; }
    void Execute() override { Complete(); }
};

// Bounded waits on the render thread: 1 ms steps, at most 20 s; in a sanitizer build one pass of
// the render thread that draws a screen's first pictures was seen to take 95 s (thread sanitizer),
// and the address sanitizer on a machine at load 40-60 slows it several times over too, so there
// the bound is 300 s (a wait that never ends still fails).
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kRenderThreadSteps = 300000;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
constexpr int kRenderThreadSteps = 300000;
#else
constexpr int kRenderThreadSteps = 20000;
#endif
#else
constexpr int kRenderThreadSteps = 20000;
#endif

// A picture file as 0xFFRRGGBB pixels, rows top down.
bool ReadPicture(const fs::path& file, std::vector<uint32_t>& pixels, int& width, int& height)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    d3dx::Image image;
    if (bytes.empty() || d3dx::decodeImage(bytes.data(), bytes.size(), image) != D3D_OK || image.surfaces.empty())
        return false;
    std::vector<d3dx::Color4> colours(size_t(image.width) * image.height);
    if (!d3dx::decodePixels(image.format, image.surface(0, 0).data(), d3dx::rowPitch(image.format, image.width),
                            image.width, image.height, colours.data()))
        return false;
    width = int(image.width);
    height = int(image.height);
    pixels.resize(colours.size());
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (size_t i = 0; i < colours.size(); ++i)
        pixels[i] = 0xFF000000u | byte(colours[i].r) << 16 | byte(colours[i].g) << 8 | byte(colours[i].b);
    return true;
}

// Two colours the same but for filtering's rounding.
bool Near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 6) return false;
    return true;
}

// Whether a window draws anything of its own: a picture, a text, or a view or movie it renders;
// the screens and their layouts' plain frames only hold what draws.
bool DrawsItself(MWin* window)
{
    if (CTexturePainter* painter = window->GetPainter(); painter && painter->GetTileCount() > 0) return true;
    if (window->GetText() && window->GetText()[0]) return true;
    if (dynamic_cast<CModelViewWindow*>(window) || dynamic_cast<classBinkWin*>(window) ||
        dynamic_cast<CCustomListBoxEntry*>(window))
        return true;
    return !(typeid(*window) == typeid(MWin) || typeid(*window) == typeid(classEFFrame) ||
             dynamic_cast<classEditFieldWin*>(window));
}

// The screen rectangles of the shown windows that draw something (the splash aside).
void CollectDrawnRects(MWin* window, std::vector<RECT>& rects)
{
    if (!window || window->IsHiddenInTree()) return;
    if (window->GetParent() == MWin::GetRootWindow() && std::string(window->GetName()) == kSplashWindowName) return;
    if (window->GetParent() && DrawsItself(window)) rects.push_back(window->GetScreenRect());
    for (unsigned i = 0; i < window->GetChildCount(); ++i) CollectDrawnRects(window->GetChild(i), rects);
}

}  // namespace

fs::path ArtefactFolder()
{
    // (fixed at the first call, before the program's start moves the working folder)
    static const fs::path folder = [] {
        if (const char* dir = std::getenv("BX_ARTEFACT_DIR"); dir && *dir) return fs::path(dir) / "front_end_roads";
        return fs::current_path() / "artefacts" / "front_end_roads";
    }();
    return folder;
}

ProgramDriver::ProgramDriver() : ProgramDriver(fs::path()) {}

ProgramDriver::ProgramDriver(const fs::path& homeFolder) : home_(homeFolder.empty() ? root_.path() / "home" : homeFolder)
{
    previousFolder_ = fs::current_path();
    ArtefactFolder();
    fs::create_directories(Install().parent_path());
    fs::copy(bxtest::contentDir(), Install(), fs::copy_options::recursive);
    const fs::path& home = home_;
    fs::create_directories(home);
    fs::create_directories(root_.path() / "runtime");
    fs::permissions(root_.path() / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_.path() / "runtime").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("BX_MESSAGEBOX", "stderr", 1);
    fs::current_path(Install());
}

ProgramDriver::~ProgramDriver()
{
    Stop();
    std::error_code ignored;
    fs::current_path(previousFolder_, ignored);
}

fs::path ProgramDriver::UserFolder() const
{
    return home_ / "Documents" / "My Games" / "Ballotrix";
}

std::string ProgramDriver::Log() const { return bxtest::readFile(UserFolder() / "debug.err"); }

bool ProgramDriver::Start(const std::string& commandLine)
{
    // The entry's order, without its single-instance check (the test is the only instance).
    SteamPlatform* steam = SteamPlatform::Instance();
    if (!steam || !steam->IsOk()) return false;
    std::string line = commandLine;
    shell_ = CreateGameShell(line.c_str());
    if (!shell_) return false;
    DeleteFileA(shell_->GetDebugLogPath());
    shell_->LogVersionBanner();
    if (!shell_->CheckWorkingFolder(1)) return false;
    shell_->PreInitialize();
    shell_->InitializeFacebook();
    InstallShellOnlineParts(*shell_);
    shell_->GetCurrentFolder();
    DebugMessage("Entering WinMain");
    shell_->ReadPreferences();
    // A test of the campaign's flow and world, not of its pixels, may draw without multisampling
    // (CTest's BX_TEST_MULTISAMPLE): four samples a pixel double what llvmpipe spends on a frame,
    // and these runs are most of the test stages' CPU. The preference is the player's own, read
    // again as the program reads it.
    if (const char* samples = std::getenv("BX_TEST_MULTISAMPLE"); samples && *samples) {
        if (PrefsFile* prefs = GetPreferences()) prefs->WriteInt("Video", "Multisample", std::atoi(samples));
        shell_->ReadPreferences();
    }
    if (!shell_->ParseCommandLine(line.data())) return false;
    if (!CheckSystem(*shell_)) return false;
    shell_->LoadStringTables();
    shell_->SetResourceFolders();
    if (shell_->InitializeShellWindow(nullptr, SW_SHOWDEFAULT) == E_FAIL) return false;
    shell_->CreateRootWindow();
    window_ = bx::win32::GetDisplayWindow(shell_->GetWindowHandle());
    return window_ != nullptr;
}

bool ProgramDriver::Frame()
{
    if (quit_ || !shell_) return false;
    const auto started = std::chrono::steady_clock::now();
    CBasicGameShell::PumpMessagePass(&quit_);
    if (quit_) return false;
    if (CDrawManager* drawManager = GetDrawManager(); drawManager && drawManager->IsDeviceLost()) shell_->OnDeviceReset();
    if (!shell_->IsQuitting()) shell_->GameLoop();
    ++frames_;
    frameMs_.push_back(std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - started).count());
    return true;
}

bool ProgramDriver::WaitFor(const std::function<bool()>& condition, int maxFrames)
{
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        if (!Frame()) return condition();
    }
    return condition();
}

bool ProgramDriver::Shown(GameScreen screen)
{
    MWin* window = GetGameScreen(screen);
    return window && !window->IsHiddenInTree();
}

bool ProgramDriver::WaitForScreen(GameScreen screen, int maxFrames)
{
    return WaitFor([screen] { return Shown(screen); }, maxFrames);
}

MWin* ProgramDriver::Control(GameScreen screen, const char* name)
{
    MWin* window = GetGameScreen(screen);
    return window ? window->FindByName(name) : nullptr;
}

void ProgramDriver::PushMouse(uint32_t type, int x, int y)
{
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.windowID = SDL_GetWindowID(window_);
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.windowID = SDL_GetWindowID(window_);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

bool ProgramDriver::Click(GameScreen screen, const char* name)
{
    MWin* control = Control(screen, name);
    if (!control || control->IsHiddenInTree()) return false;
    const RECT r = control->GetScreenRect();
    return ClickAt(screen, name, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
}

bool ProgramDriver::ClickAt(GameScreen screen, const char* name, int dx, int dy)
{
    return ClickWindow(Control(screen, name), dx, dy);
}

bool ProgramDriver::ClickWindow(MWin* control, int dx, int dy)
{
    if (!control || control->IsHiddenInTree()) return false;
    const RECT r = control->GetScreenRect();
    if (dx < 0) dx = (r.right - r.left) / 2, dy = (r.bottom - r.top) / 2;
    const int x = r.left + dx, y = r.top + dy;
    PushMouse(SDL_MOUSEMOTION, x, y);
    Frame();
    PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    Frame();
    PushMouse(SDL_MOUSEBUTTONUP, x, y);
    Frame();
    // The pointer leaves, so that the next click enters its control afresh.
    PushMouse(SDL_MOUSEMOTION, 1, 1);
    Frame();
    return true;
}

bool ProgramDriver::Hover(GameScreen screen, const char* name)
{
    if (!name) {
        PushMouse(SDL_MOUSEMOTION, 1, 1);
        Frame();
        return true;
    }
    MWin* control = Control(screen, name);
    if (!control || control->IsHiddenInTree()) return false;
    const RECT r = control->GetScreenRect();
    PushMouse(SDL_MOUSEMOTION, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Frame();
    return true;
}

void ProgramDriver::TypeText(const std::string& text)
{
    for (char c : text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = SDL_GetWindowID(window_);
        event.text.text[0] = c;
        SDL_PushEvent(&event);
        Frame();
    }
}

void ProgramDriver::Key(SDL_Keycode key)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(window_);
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
    Frame();
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
    Frame();
}

fs::path ProgramDriver::Shot(const std::string& road, const std::string& step)
{
    const fs::path folder = ArtefactFolder();
    fs::create_directories(folder);
    const fs::path file = folder / (road + "_" + step + ".png");
    std::error_code ignored;
    fs::remove(file, ignored);
    for (int i = 0; i < 8; ++i) Frame();   // pictures of a new screen load over a few frames
    // With the render thread the main loop runs ahead of the loading: it waits (bounded) until
    // every shown screen has its packs.
    WaitFor([] {
        for (int s = 0; s < static_cast<int>(GameScreen::Count); ++s)
            if (auto* screen = dynamic_cast<classEditFieldWin*>(GetGameScreen(static_cast<GameScreen>(s))))
                if (!screen->IsHiddenInTree() && !screen->IsReady()) return false;
        return true;
    }, 600);
    shot_.clear();
    shotWidth_ = shotHeight_ = 0;
    CDrawManager* manager = GetDrawManager();
    if (!manager) return file;
    if (!manager->IsThreaded()) {
        if (manager->TakeScreenShot(file.c_str(), D3DXIFF_PNG) != 0) return file;
        WaitFor([&] { return fs::exists(file); }, 200);
    } else {
        // The main loop stands still meanwhile, so that the frame saved is of its last tree.
        if (!WaitForPresentedFrame() || manager->TakeScreenShot(file.c_str(), D3DXIFF_PNG) != 0) return file;
        for (int i = 0; i < kRenderThreadSteps && !fs::exists(file); ++i) SDL_Delay(1);
    }
    ReadShot(file);
    return file;
}

bool ProgramDriver::RunOnRenderThread(CDrawManagerTask* task)
{
    CDrawManager* manager = GetDrawManager();
    if (!manager || !task) return false;
    task->AddRef();
    manager->QueueTask(task);
    bool done = false;
    for (int i = 0; i < kRenderThreadSteps && !(done = task->IsDone()); ++i) SDL_Delay(1);
    task->Release();
    return done;
}

bool ProgramDriver::WaitForPresentedFrame()
{
    // Tasks run at the start of the render thread's pass, before its frame: the pass that runs
    // the second mark comes after a whole frame drawn from the latest tree.
    for (int i = 0; i < 2; ++i)
        if (!RunOnRenderThread(new FrameMark)) return false;
    return true;
}

void ProgramDriver::ReadShot(const fs::path& file)
{
    shotWidth_ = shotHeight_ = 0;
    if (!ReadPicture(file, shot_, shotWidth_, shotHeight_)) shot_.clear();
}

uint32_t ProgramDriver::ShotPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= shotWidth_ || y >= shotHeight_) return 0;
    return shot_[size_t(y) * shotWidth_ + x];
}

uint32_t ProgramDriver::SplashPixel(int x, int y) const
{
    if (splash_.empty()) ReadPicture(Install() / "Gfx" / "SplashScreen.png", splash_, splashWidth_, splashHeight_);
    if (splash_.empty() || shotWidth_ <= 0 || shotHeight_ <= 0) return 0;
    const int sx = std::clamp(x * splashWidth_ / shotWidth_, 0, splashWidth_ - 1);
    const int sy = std::clamp(y * splashHeight_ / shotHeight_, 0, splashHeight_ - 1);
    return splash_[size_t(sy) * splashWidth_ + sx];
}

int ProgramDriver::ShotColours() const
{
    std::set<uint32_t> seen;
    for (size_t i = 0; i < shot_.size() && seen.size() < 1000; i += 7) {
        const int x = int(i % shotWidth_), y = int(i / shotWidth_);
        if (!Near(shot_[i], SplashPixel(x, y))) seen.insert(shot_[i]);
    }
    return int(seen.size());
}

ProgramDriver::BareGround ProgramDriver::CheckBareGround(int step) const
{
    BareGround result;
    std::vector<RECT> drawn;
    CollectDrawnRects(MWin::GetRootWindow(), drawn);
    // The pointer (the program may draw its own) and the frame's one-pixel edge aside.
    POINT mouse{-100, -100};
    if (IWindowHost* host = MWin::GetWindowHost()) mouse = host->GetMousePosition();
    for (int y = 1; y < shotHeight_ - 1; y += step) {
        for (int x = 1; x < shotWidth_ - 1; x += step) {
            if (x >= mouse.x - 8 && x < mouse.x + 48 && y >= mouse.y - 8 && y < mouse.y + 48) continue;
            // (a window's edge may be filtered into its neighbour by a pixel)
            const bool covered = std::any_of(drawn.begin(), drawn.end(), [&](const RECT& r) {
                return x >= r.left - 2 && x < r.right + 2 && y >= r.top - 2 && y < r.bottom + 2;
            });
            if (covered) continue;
            ++result.points;
            const uint32_t shown = ShotPixel(x, y), splash = SplashPixel(x, y);
            if (Near(shown, splash)) continue;
            if (result.differing++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d) shows %08x, the splash %08x", x, y, shown, splash);
                result.example = text;
            }
        }
    }
    return result;
}

std::pair<int, int> ProgramDriver::SplashPoints(int step) const
{
    int splash = 0, points = 0;
    for (int y = 1; y < shotHeight_ - 1; y += step)
        for (int x = 1; x < shotWidth_ - 1; x += step, ++points) splash += Near(ShotPixel(x, y), SplashPixel(x, y)) ? 1 : 0;
    return {splash, points};
}

void ProgramDriver::KeepLog(const std::string& road) const
{
    fs::create_directories(ArtefactFolder());
    std::ofstream(ArtefactFolder() / (road + ".log")) << Log();
}

void ProgramDriver::Stop()
{
    if (!shell_) return;
    if (!quit_) {
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
        for (int i = 0; i < 200 && Frame(); ++i) {
        }
    }
    DebugMessage("Main Shell terminating normally");
    delete shell_;
    SetGameShell(nullptr);
    shell_ = nullptr;
}

}  // namespace roads
