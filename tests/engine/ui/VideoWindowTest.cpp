// The video window on an offscreen device: opening movies and their pictures, frames drawn in
// the window's rectangle on a stepped clock, loops, holding and the end reported, skipping by
// click and key, hiding, both render tasks retried, a layout's "Bink" window, and a movie shown
// as a popup that closes at its end.
#include "tests/engine/ui/WindowDrawFixture.h"

#include <fstream>
#include <sstream>

#include "engine/foundation/DebugLog.h"
#include "engine/ui/CBinkVideoState.h"
#include "engine/ui/CCopyBinkToTexturesTask.h"
#include "engine/ui/CCreateBinkTextureTask.h"
#include "engine/ui/CMessageData.h"
#include "engine/ui/CPopupManager.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "engine/ui/classBinkWin.h"
#include "platform/win32/WinUser.h"
#include "tests/platform/bink/MovieMaker.h"

namespace bxtest {
namespace {

// Runs video windows on one thread with a clock that moves only when a test steps it. Each shell
// frame advances the clock, sends the frame update, runs the queued render tasks and draws, so a
// picture needs a few passes to travel from decoding through the texture copy to the screen. Tests
// read pixels back and compare them with the colours the movie maker gives each frame. Messages
// are caught in two places: a window callback that records them, and a host that keeps what is
// posted to the main window.
uint64_t g_now = 0;
uint64_t TestClock() { return g_now; }
// Lets the popup test's callback, a lambda without captures, reach the video it has to hide.
classBinkWin* g_endedVideo = nullptr;

struct VideoHost : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 128; }
    int32_t GetScreenHeight() override { return 96; }
    void PostToMainWindow(uint32_t message, WPARAM, LPARAM) override { posted.push_back(message); }
    // Filled when a video cannot tell its target window that it ended; the ending test reads it.
    std::vector<uint32_t> posted;
};

struct Received {
    MWin* window;
    uint32_t code, low;
};
std::vector<Received> g_received;
// The high half of the code word is the message and the low half the id of the window it is about.
// Returning 0 reports the message as not handled.
int32_t Record(MWin* window, uint32_t codeWord, WPARAM, LPARAM)
{
    g_received.push_back({window, codeWord >> 16, codeWord & 0xFFFF});
    return 0;
}
std::vector<Received> Of(uint32_t code)
{
    std::vector<Received> out;
    for (const Received& r : g_received)
        if (r.code == code) out.push_back(r);
    return out;
}

class VideoWindowTest : public WindowDrawTest {
protected:
    // The movies are encoded once for the whole suite, as no test changes them. The broken file
    // has a movie's name but 3000 bytes of filler, so the index finds it and opening it fails.
    static void SetUpTestSuite()
    {
        movies_ = new TempDir;
        ASSERT_TRUE(MakeMovie(*movies_ / "intro.bik", 64, 48, 10, 15));
        ASSERT_TRUE(MakeMovie(*movies_ / "short.bik", 32, 24, 10, 4));
        std::ofstream(*movies_ / "broken.bik") << std::string(3000, 'z');
    }
    static void TearDownTestSuite()
    {
        delete movies_;
        movies_ = nullptr;
    }
    void SetUp() override
    {
        WindowDrawTest::SetUp();
        MWin::SetWindowHost(&host_);
        g_received.clear();
        g_now = 5'000'000;
        BinkSetClock(TestClock);
        // Set before InitVideo, so that the missing sound driver's message lands in the file that
        // DebugLog reads.
        SetDebugLogPath((dir_.path() / "debug.err").string().c_str());
        EXPECT_FALSE(InitVideo(nullptr));   // no sound driver: logged, the movies play silent
        AddMovieFolder(movies_->str().c_str(), "*.bik");
        root_ = Window(nullptr, 0, 0, kWidth, kHeight);
        // Messages that a video passes up to its parent end in the record.
        root_->SetCallback(Record);
    }
    void TearDown() override
    {
        // The windows go first, because they may still hold open movies; the video code is shut
        // down after them.
        WindowDrawTest::TearDown();
        ShutdownVideo();
        EXPECT_EQ(GetMovieIndex(), nullptr);
        BinkSetClock(nullptr);
        SetDebugLogPath(static_cast<const char*>(nullptr));
        MWin::SetWindowHost(nullptr);
    }
    std::string DebugLog() const
    {
        std::ifstream in(dir_.path() / "debug.err");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    classBinkWin* Video(int x, int y, int width, int height)
    {
        auto* video = new classBinkWin(root_, MWin::NextWindowId());
        video->SetPosition(int16_t(x), int16_t(y));
        video->SetSize(int16_t(width), int16_t(height));
        video->Show();
        return video;
    }
    // One shell frame: the clock steps, the frame update, a task pass, then the draw.
    void Frame(uint64_t stepMicroseconds)
    {
        g_now += stepMicroseconds;
        // The update takes seconds, the clock counts microseconds.
        classEditFieldWin::BroadcastFrameUpdate(float(stepMicroseconds) / 1e6f);
        manager_->ExecuteTaskPass();
        DrawWindows();
    }
    static int Red(uint32_t p) { return int(p >> 16 & 0xFF); }
    static int Green(uint32_t p) { return int(p >> 8 & 0xFF); }
    static int Blue(uint32_t p) { return int(p & 0xFF); }
    // The movie frame (index from 0) is what the window shows at (left, top), stretched by scale.
    void ExpectFrame(int index, int left, int top, int width, int height, float scale)
    {
        int bad = 0;
        // Samples every fifth pixel and stays 2 pixels off the edges, where stretching can blend
        // in the surroundings.
        for (int y = top + 2; y < top + height - 2; y += 5)
            for (int x = left + 2; x < left + width - 2; x += 5) {
                const uint32_t p = At(x, y);
                // Maps the window's pixel back to the movie's. At scale 0.5, ten pixels from the
                // left edge is movie column 20, whose green should be 3 x 20 = 60. Green grows
                // with the column and blue with the row, both capped at 255, while red tells which
                // frame it is. The tolerances allow for lossy compression.
                const int mx = int(float(x - left) / scale), my = int(float(y - top) / scale);
                if (std::abs(Red(p) - FrameRed(index)) > 8 || std::abs(Green(p) - std::min(255, 3 * mx)) > 12 ||
                    std::abs(Blue(p) - std::min(255, 4 * my)) > 12)
                    ++bad;
            }
        EXPECT_EQ(bad, 0) << "frame " << index << " at (" << left + 10 << ", " << top + 10 << "): red "
                          << Red(At(left + 10, top + 10));
    }

    static TempDir* movies_;
    VideoHost host_;
    MWin* root_ = nullptr;
};
TempDir* VideoWindowTest::movies_ = nullptr;

TEST_F(VideoWindowTest, OpenMovieFindsMoviesPicturesAndFailures)
{
    classBinkWin* video = Video(0, 0, 64, 48);
    // The folder and the extension in the name do not matter: plain "intro" opens the same movie
    // further down.
    EXPECT_EQ(video->OpenMovie("Movies\\intro.bik", 30, 0, 1), S_OK) << DebugLog();
    ASSERT_NE(video->GetMovie(), nullptr);
    EXPECT_TRUE(video->GetFlags() & 0x80);
    EXPECT_FALSE(video->IsClosedMovie());
    EXPECT_EQ(video->GetTileCount(), 1);
    EXPECT_EQ(video->GetSummary().Width, 64u);
    EXPECT_EQ(video->GetMovie()->FrameRate, 30u);   // the rate given, not the file's 10
    EXPECT_EQ(video->GetBytesPerPixel(), 4);
    const int32_t backBuffer = video->GetFrameFormat();
    EXPECT_TRUE(backBuffer == 21 || backBuffer == 22);
    EXPECT_EQ(video->GetCopyFormat(), BINKSURFACE32);
    // The formats are chosen when a movie is opened, so the change shows after the next OpenMovie.
    video->SetWithAlpha(1);
    EXPECT_EQ(video->OpenMovie("intro", 30, 0, 1), S_OK);
    EXPECT_EQ(video->GetCopyFormat(), BINKSURFACE32A);
    EXPECT_EQ(video->GetFrameFormat(), 21);
    video->SetWithAlpha(0);

    // A name the index does not know: E_FAIL without a painter, the picture with one.
    EXPECT_EQ(video->OpenMovie("Gfx/UI/red.png", 30, 0, 1), E_FAIL);
    // A failed open does not keep the previous movie: it is closed and the window's 0x80 flag is
    // cleared.
    EXPECT_EQ(video->GetMovie(), nullptr);
    EXPECT_TRUE(video->IsClosedMovie());
    EXPECT_FALSE(video->GetFlags() & 0x80);
    auto* painter = new CTexturePainter;
    video->SetPainter(painter);   // the window holds the only reference
    EXPECT_EQ(video->OpenMovie("Gfx/UI/red.png", 30, 0, 1), S_OK);
    EXPECT_TRUE(video->IsPictureMode());
    // A few passes with the clock standing still give the picture time to load and be drawn.
    for (int i = 0; i < 4; ++i) Frame(0);
    // More than nine tenths of the 3072 pixels must be pure red, which leaves room for the edges.
    EXPECT_GT(Count(RECT{0, 0, 64, 48}, [](uint32_t p) { return p == 0xFF0000u; }), 64 * 48 * 9 / 10);

    // A file of the index that is no movie.
    EXPECT_EQ(video->OpenMovie("broken", 30, 0, 1), E_FAIL);
    const std::string log = DebugLog();
    // Written by InitVideo in SetUp, before this test body began.
    EXPECT_NE(log.find("Error initializing BinkSound."), std::string::npos);
    EXPECT_NE(log.find("Bink failed to load: " + movies_->str() + "\\broken.bik  Error: "), std::string::npos)
        << log;
}

TEST_F(VideoWindowTest, FramesShowInTheWindowsRectangleAtTheMoviesRate)
{
    // The first window has the movie's own size. The second shows the same movie at half size and
    // plays on its own.
    classBinkWin* video = Video(16, 8, 64, 48);
    classBinkWin* stretched = Video(0, 60, 32, 24);
    ASSERT_EQ(video->OpenMovie("intro", 10, 0, 0), S_OK);
    ASSERT_EQ(stretched->OpenMovie("intro", 10, 0, 0), S_OK);
    // The textures have to be made and the first frame copied before anything shows, so these
    // passes run without moving the clock.
    for (int i = 0; i < 3; ++i) Frame(0);
    ASSERT_TRUE(video->AreTexturesReady());
    ExpectFrame(0, 16, 8, 64, 48, 1.0f);
    ExpectFrame(0, 0, 60, 32, 24, 0.5f);
    EXPECT_EQ(At(8, 4), 0u);   // outside both windows: the clear colour
    EXPECT_EQ(At(100, 70), 0u);

    Frame(60'000);   // not due yet
    ExpectFrame(0, 16, 8, 64, 48, 1.0f);
    // 60 + 40 ms completes the first frame's 100 ms, so the second frame is due now.
    Frame(40'000);
    ExpectFrame(1, 16, 8, 64, 48, 1.0f);
    Frame(100'000);
    ExpectFrame(2, 16, 8, 64, 48, 1.0f);
    // Far behind: the late frames are skipped, not shown one by one.
    Frame(350'000);   // frame 4 was due 250 ms ago: frames 4 and 5 are decoded, not shown
    ExpectFrame(5, 16, 8, 64, 48, 1.0f);
    // The movie numbers its frames from 1. Frame 5 counted from 0 is its sixth, and after showing
    // it the movie has moved on to 7.
    EXPECT_EQ(video->GetMovie()->FrameNum, 7u);

    // Hiding closes the movie; the window is no longer drawn.
    video->Hide(1);
    EXPECT_EQ(video->GetMovie(), nullptr);
    Frame(100'000);
    EXPECT_EQ(At(40, 30), 0u);
    // After a device reset the quads are made again.
    stretched->OnDeviceRestored();
    EXPECT_TRUE(stretched->IsDirty());
    Frame(0);
    Frame(0);
    EXPECT_NE(At(10, 70), 0u);
}

TEST_F(VideoWindowTest, LoopsHoldingAndTheEndReported)
{
    MWin* target = Window(root_, 100, 0, 8, 8);
    target->SetCallback(Record);
    // With no callback to take the message, the end is posted to the main window instead.
    MWin* deaf = Window(root_, 110, 0, 8, 8);   // a target without a callback
    struct Case {
        const char* name;
        // A loops value of -1 leaves the loop count as opening the movie set it.
        int32_t loop, loops, hold;
        bool toTarget;
        int firstFrames;   // times frame 1 is shown
        bool ends;
    };
    for (const Case& c : {Case{"plays once, told to the target", 0, -1, 0, true, 1, true},
                          Case{"plays once, told to the main window", 0, -1, 0, false, 1, true},
                          Case{"loops", 1, -1, 0, true, 3, false}, Case{"two loops more", 0, 2, 0, true, 3, true},
                          Case{"holds the last frame", 0, -1, 1, true, 1, false}}) {
        SCOPED_TRACE(c.name);
        g_received.clear();
        host_.posted.clear();
        classBinkWin* video = Video(0, 0, 32, 24);
        // An opaque blue that the movie does not show at the sampled point, so it can be
        // recognised once the movie has ended.
        video->SetColorARGB(0xFF0000FFu);
        video->SetMessageTarget(c.toTarget ? target : deaf);
        video->SetHoldAtEnd(c.hold);
        ASSERT_EQ(video->OpenMovie("short", 10, c.loop, 0), S_OK);
        // The count is of repeats: 2 means one showing and two more, three in all.
        if (c.loops >= 0) video->SetLoopCount(c.loops);
        int firsts = 0, lastRed = -1;
        // Two passes start the movie and twelve steps of 100 ms follow. At four frames a round
        // that is enough for three full rounds.
        for (int i = 0; i < 14; ++i) {
            Frame(i < 2 ? 0 : 100'000);
            const int red = Red(At(12, 12));
            // Counts changes into the first frame's red, so a frame that stays up for several
            // draws counts once.
            if (red != lastRed && std::abs(red - FrameRed(0)) <= 8) ++firsts;
            lastRed = red;
        }
        // The endless movie may already have begun a fourth round by the last step, so its count
        // is a lower bound.
        if (c.loop)
            EXPECT_GE(firsts, c.firstFrames);
        else
            EXPECT_EQ(firsts, c.firstFrames);
        // Adds both channels, so an end told twice, or told to the window and the host together,
        // fails.
        const size_t told = Of(BinkWinMsg::MovieEnded).size() + host_.posted.size();
        EXPECT_EQ(told, c.ends ? 1u : 0u);
        if (c.ends && c.toTarget) {
            ASSERT_EQ(Of(BinkWinMsg::MovieEnded).size(), 1u);
            EXPECT_EQ(Of(BinkWinMsg::MovieEnded)[0].window, target);
            EXPECT_EQ(Of(BinkWinMsg::MovieEnded)[0].low, video->GetId());
        } else if (c.ends) {
            EXPECT_EQ(host_.posted, std::vector<uint32_t>{WM_USER});
        }
        if (c.ends) {
            EXPECT_EQ(At(12, 12), 0x0000FFu);   // the background in the window's colour
        }
        if (c.hold) {
            // Holding keeps the last of the four frames on screen: the movie counts as finished,
            // yet no end is reported.
            EXPECT_TRUE(video->IsFinished());
            EXPECT_LE(std::abs(Red(At(12, 12)) - FrameRed(3)), 8);
        }
        if (c.loop) {
            EXPECT_NE(video->GetMovie(), nullptr);
        }
        // The window is closed and really deleted before the next case, which puts its own video
        // in the same place.
        video->Hide(1);
        video->Close();
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
    }
}

TEST_F(VideoWindowTest, SkippingByClickAfterFrameTenAndByKey)
{
    // The same size as the host's screen, which is what makes a click able to skip.
    classBinkWin* video = Video(0, 0, 128, 96);   // covers the screen
    ASSERT_TRUE(video->CoversScreen());
    ASSERT_EQ(video->OpenMovie("intro", 10, 0, 0), S_OK);
    Frame(0);
    for (int i = 0; i < 8; ++i) Frame(100'000);
    ASSERT_LE(video->GetMovie()->FrameNum, 10u);
    // Too early to skip, so the click goes on to the parent with the video's id.
    MWin::SendMessage(video, MWinMsg::Word(MWinMsg::LeftClick), 0, 0);
    EXPECT_NE(video->GetMovie(), nullptr);   // the first ten frames cannot be skipped by a click
    ASSERT_EQ(Of(MWinMsg::LeftClick).size(), 1u);
    EXPECT_EQ(Of(MWinMsg::LeftClick)[0].low, video->GetId());
    for (int i = 0; i < 3; ++i) Frame(100'000);
    // The condition for skipping: the movie's own frame number must be past 10.
    ASSERT_GT(video->GetMovie()->FrameNum, 10u);
    MWin::SendMessage(video, MWinMsg::Word(MWinMsg::LeftClick), 0, 0);
    EXPECT_EQ(video->GetMovie(), nullptr);
    ASSERT_EQ(Of(BinkWinMsg::MovieSkipped).size(), 1u);
    EXPECT_EQ(Of(BinkWinMsg::MovieSkipped)[0].low, video->GetId());

    // A window smaller than the screen is never skipped by a click.
    classBinkWin* small = Video(0, 0, 64, 48);
    ASSERT_EQ(small->OpenMovie("intro", 10, 0, 0), S_OK);
    Frame(0);
    // Twelve steps pass the tenth frame, so the window's size is the remaining reason why the
    // click does not skip.
    for (int i = 0; i < 12; ++i) Frame(100'000);
    MWin::SendMessage(small, MWinMsg::Word(MWinMsg::LeftClick), 0, 0);
    EXPECT_NE(small->GetMovie(), nullptr);

    // Space, Escape and Enter skip at once, as characters or key presses; other keys do not.
    struct Key {
        uint32_t code, key;
        bool skips;
    };
    for (Key k : {Key{MWinMsg::Character, MWinKey::Space, true}, Key{MWinMsg::KeyDown, MWinKey::Escape, true},
                  Key{MWinMsg::KeyDown, MWinKey::Enter, true}, Key{MWinMsg::KeyDown, 'A', false},
                  Key{MWinMsg::Character, MWinKey::Tab, false}}) {
        SCOPED_TRACE(k.key);
        g_received.clear();
        // Opened again for each key, since a skip closes the movie.
        ASSERT_EQ(small->OpenMovie("intro", 10, 0, 0), S_OK);
        // The video answers 1 for keys that do not skip as well, so the result says nothing about
        // whether the movie was closed.
        EXPECT_EQ(MWin::SendMessage(small, MWinMsg::Word(k.code), k.key, 0), 1);
        EXPECT_EQ(small->GetMovie() == nullptr, k.skips);
        EXPECT_EQ(Of(BinkWinMsg::MovieSkipped).size(), k.skips ? 1u : 0u);
    }
}

TEST_F(VideoWindowTest, TexturesAndCopiesWaitForTheirDeviceObjectsAndFrames)
{
    classBinkWin* video = Video(0, 0, 64, 48);
    ASSERT_EQ(video->OpenMovie("intro", 10, 0, 0), S_OK);
    // Shared by the window and its render tasks: the tasks mark the textures ready and the frames
    // copied here.
    CBinkVideoState* state = video->GetVideoState();
    manager_->ExecuteTaskPass();
    EXPECT_TRUE(state->AreTexturesReady());
    // A tile task run before its texture exists on the device does not complete, and the
    // textures do not count as ready until the last tile's task has run.
    auto* fresh = new CBinkVideoState;
    fresh->AddRef();
    // Reset returns a generation number that the task carries along. A task whose number no longer
    // matches belongs to an earlier movie.
    const int32_t generation =
        fresh->Reset(nullptr, BINKSURFACE32, 4, 64, 48, {CBinkVideoState::TileRect{0, 0, 64, 48}});
    auto* create = new CCreateBinkTextureTask("VideoTestTile", 64, 48, 1, 21, 0, 0, fresh, generation);
    create->AddRef();
    ASSERT_NE(create->GetTexture(), nullptr);
    // Takes away the device object and keeps the texture wrapper, so the task finds nothing usable
    // and stays undone. The same task completes after the reload.
    create->GetTexture()->Unload();
    create->Execute();
    EXPECT_FALSE(create->IsDone());
    EXPECT_FALSE(fresh->AreTexturesReady());
    ASSERT_EQ(create->GetTexture()->Reload(), S_OK);
    create->Execute();
    EXPECT_TRUE(create->IsDone());
    EXPECT_TRUE(fresh->AreTexturesReady());
    create->Release();
    fresh->Release();

    // A copy while the movie is more than a frame behind copies nothing and is tried again.
    g_now += 500'000;
    // The clock has just jumped 500 ms, five frames at this movie's rate.
    auto* copy = new CCopyBinkToTexturesTask(state, video->GetGeneration());
    copy->AddRef();
    copy->Execute();
    EXPECT_FALSE(copy->IsDone());
    EXPECT_FALSE(state->TakeFrameCopied());
    // Going to a frame brings the movie level with the clock again, so the same task object now
    // succeeds.
    BinkGoto(video->GetMovie(), 1, 0);
    copy->Execute();
    EXPECT_TRUE(copy->IsDone());
    EXPECT_TRUE(state->TakeFrameCopied());
    copy->Release();

    // Tasks of a movie that was closed complete without touching anything.
    auto* stale = new CCopyBinkToTexturesTask(state, video->GetGeneration());
    stale->AddRef();
    // Closing after the task was made leaves the task with an old generation. It still has to
    // report done, or it would be tried again without end.
    video->CloseMovie();
    stale->Execute();
    EXPECT_TRUE(stale->IsDone());
    EXPECT_FALSE(state->TakeFrameCopied());
    stale->Release();
}

TEST_F(VideoWindowTest, LayoutMakesAVideoWindowAndAMoviePopupClosesAtItsEnd)
{
    // Registered types and cached layouts outlive a single window, so the test starts from an
    // empty table and clears both again once the layout has been checked.
    ClearUserTypes();
    ASSERT_EQ(RegisterUserType("Bink", CreateBinkWindow), S_OK);
    // Two objects: a screen of 128 x 96 and a child whose TAG is the registered type's name. The
    // position and size checked below come from the child's entry.
    const std::string layout =
        dir_.write("Movie.ini", "OBJECT\nOBJID MovieScreen\nEXPANDEDW 128\nEXPANDEDH 96\n!OBJECT\n"
                                "OBJECT\nOBJID Player\nPARENTID MovieScreen\nTAG Bink\nCHILD\nX 8\nY 4\n"
                                "EXPANDEDW 40\nEXPANDEDH 30\n!OBJECT\n")
            .string();
    auto* screen = new classEditFieldWin(root_);
    // The layout name and the control to look for are set before loading. Index 0 is the one asked
    // for again below.
    screen->SetLayoutName(layout.c_str());
    screen->SetControlName("Player", 0);
    screen->SetUsesLayout(1);
    screen->LoadLayout();
    screen->CreateControls();
    // The cast succeeds only if the registered factory made the control; a plain window would give
    // null.
    auto* player = dynamic_cast<classBinkWin*>(screen->GetControl(0));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetRect().left, 8);
    EXPECT_EQ(player->GetWidth(), 40);
    ClearUserTypes();
    ClearLayoutCache();

    // The popup: a full-screen movie whose end hides it, and the queue moves on.
    struct MoviePopups : CPopupManager {
        classBinkWin* video = nullptr;
        void ShowRequest(int32_t index) override
        {
            const PopupRequest& request = GetRequest(index);
            // Other kinds return without setting a current window, which is why the later request
            // of kind 2 leaves GetCurrent null.
            if (request.kind != 13 || !request.data) return;
            video->Show();
            video->BringToFront(1);
            // A movie that does not open also leaves the current window unset, so the popup does
            // not count as shown.
            if (video->OpenMovie(request.data->caption.c_str(), 30, 0, 1) != S_OK) return;
            m_current = video;
            m_currentKind = 13;
        }
    } popups;
    popups.video = Video(0, 0, 128, 96);
    popups.video->Hide(0);
    MWin* owner = Window(root_, 0, 0, 1, 1);
    owner->SetCallback([](MWin*, uint32_t codeWord, WPARAM, LPARAM) -> int32_t {
        // The video does not hide itself at its end; the owner does it on this message. Hiding
        // closes the movie and lets the popup count as finished.
        if (codeWord >> 16 == BinkWinMsg::MovieEnded) g_endedVideo->Hide(1);
        return 1;
    });
    // Must be set before the movie can end, since the callback uses it without a check.
    g_endedVideo = popups.video;
    popups.video->SetMessageTarget(owner);
    auto* payload = new CMessageData;
    payload->caption = "short.bik";
    PopupRequest request = PopupRequest::InitWithKind(13);
    request.SetData(payload);
    popups.QueueRequest(request, 0);
    // Waits behind the movie, to show that the queue moves on once the movie is hidden.
    popups.QueuePopup(2, 0);
    popups.Update();
    ASSERT_EQ(popups.GetCurrent(), popups.video);
    // At 30 frames per second a 100 ms step covers three frames, so the four-frame movie ends well
    // within ten passes. The loop stops early when the popup is gone.
    for (int i = 0; i < 10 && popups.IsShowing(); ++i) Frame(i < 2 ? 0 : 100'000);
    EXPECT_FALSE(popups.IsShowing());
    EXPECT_EQ(popups.video->GetMovie(), nullptr);
    // Hiding ended the movie's turn; this second Update is what takes up the next request.
    popups.Update();
    EXPECT_EQ(popups.GetCurrent(), nullptr);
    EXPECT_EQ(popups.GetSecondKind(), -1);
    EXPECT_EQ(popups.GetRequest(0).kind, 2);
    // Removes the request of kind 2, which was taken up but never shown a window.
    popups.Clear(0);
}

}   // namespace
}   // namespace bxtest
