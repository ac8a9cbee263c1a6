// The print shop with the render thread drawing the screen: the preview is drawn on that thread
// between its frames while this thread types the slogan, and the poster is printed on the
// default printer of a private cupsd the same way.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/CThread.h"
#include "engine/foundation/DebugLog.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/ui/CCustomListBox.h"
#include "game/screens/CPrintShopTemplateWnd.h"
#include "game/screens/CPrintShopWnd.h"
#include "game/screens/CPrintingWnd.h"
#include "game/screens/PrintDeviceWork.h"
#include "game/shell/GameScreens.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/game/screens/PrintShopDrawSupport.h"
#include "tests/platform/print/PrivateCups.h"
#include "tests/support/RenderThreadStart.h"
#include "tests/support/TempDir.h"

namespace bxtest {
namespace {

using Clock = std::chrono::steady_clock;

// How long this thread waits for the render thread to take a piece of device work. The
// program's 10 s is kept in a normal build; a sanitizer build on a loaded machine was seen to
// spend longer on one pass of the render thread's tasks without any stall, and a wait that
// never ends still fails there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kDeviceWorkMs = 120000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr int kDeviceWorkMs = 120000;
#else
constexpr int kDeviceWorkMs = 10000;
#endif
#else
constexpr int kDeviceWorkMs = 10000;
#endif

class PrintShopThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MWin::SetWindowHost(&host);
        savedTimeout = GetPrintDeviceWorkTimeout();
        SetPrintDeviceWorkTimeout(kDeviceWorkMs);
        SetDebugLogPath((dir / "debug.err").string().c_str());
        window = bx::d3d9::CreateSdlWindow("print shop thread", 128, 96, false);
        ASSERT_NE(window, nullptr);
        manager = new CDrawManager;
        manager->SetThreaded(1);
        SetDrawManager(manager);
        thread = new CThread(GfxThreadProc, new GfxThreadStart{window, 128, 96, 1, 0});
        SetGfxThread(thread);
        ASSERT_TRUE(PauseStartedGfxThread(thread));
        ASSERT_EQ(GetGfxThreadInitResult(), S_OK);
        {
            // While paused the device is lent to this thread.
            IRenderer* renderer = manager->GetRenderer();
            IGFXEffect* effect = nullptr;
            const std::string fx = (contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
            ASSERT_EQ(renderer->CreateEffectFromFile(&effect, fx.c_str(), nullptr, 0), S_OK);
            ASSERT_EQ(manager->InitializeScreenSpaceEffect(effect), S_OK);
            effect->Release();
            renderer->Release();
            bx::d3d9::ReleaseDeviceThread(manager->GetNativeDevice());
        }
        ASSERT_EQ(CreateResourceManager(), S_OK);
        ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
        LoadPrintShopContent(manager, strings);
        thread->Resume();
        root = new MWin(nullptr);
        root->SetSize(1024, 768);
        root->CreateDrawRoot();
        shop = static_cast<CPrintShopWnd*>(CreatePrintShopWnd(root));
    }
    void TearDown() override
    {
        if (thread) {
            EXPECT_TRUE(thread->Stop(1));
            SetGfxThread(nullptr);
            delete thread;
        }
        DestroyPosterWindows();
        if (manager) {
            manager->ReleaseRootNodes();
            ReleaseTextureTileInputLayout();
            IDirect3DDevice9* device = manager->GetNativeDevice();
            device->SetVertexDeclaration(nullptr);
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetIndices(nullptr);
            device->SetTexture(0, nullptr);
            device->SetRenderTarget(0, nullptr);
            bx::d3d9::ReleaseDeviceThread(device);
        }
        if (root) {
            root->DeleteAllChildren();
            delete root;
        }
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        if (manager) manager->ReleaseAllTasks();
        if (CResourceManager* m = GetResourceManager())
            while (m->Release() > 0) {
            }
        UnloadPrintShopContent();
        delete manager;
        SetDrawManager(nullptr);
        if (window) bx::d3d9::DestroySdlWindow(window);
        MWin::SetWindowHost(nullptr);
        SetPrintDeviceWorkTimeout(savedTimeout);
    }

    // The screen's draw tree handed to the render thread, as the game's frame does.
    void Frame()
    {
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        root->BuildDrawTree(top);
        manager->SetRootNode(top);
        top->Release();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Shown once its layout and pictures are in (loaded on the render thread; bounded).
    void Open()
    {
        shop->LoadLayout();
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (!shop->IsReady() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(shop->IsReady());
        static_cast<classEditFieldWin*>(shop)->Show();
        ASSERT_EQ(shop->GetList()->GetEntryCount(), 3);
    }
    void Type(char ch)
    {
        MWin* entry = shop->GetControl(CPrintShopWnd::kSlogan);
        MWin::SetFocus(entry);
        MWin::SendMessage(entry, MWinMsg::Word(MWinMsg::Character), static_cast<unsigned char>(ch), 0);
        Frame();
    }
    // The selected poster's size, once its art shows in the preview: the pending refresh runs at
    // the events of the frames in between (bounded).
    void WaitForArt(int* w, int* h)
    {
        CPrintShopTemplate* poster = shop->GetSelectedTemplate();
        ASSERT_NE(poster, nullptr);
        *w = poster->GetKVPackWidth();
        *h = poster->GetKVPackHeight();
        poster->Release();
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (NotWhite(PreviewPixels(*w, *h)) < size_t(*w) * *h / 4 && Clock::now() < end) {
            shop->HandleEvent(shop, MWinMsg::Word(MWinMsg::MouseMove), 0, 0);
            Frame();
        }
        ASSERT_GE(NotWhite(PreviewPixels(*w, *h)), size_t(*w) * *h / 4) << Log();
    }
    std::string Log() { return readFile(dir / "debug.err"); }

    PrintShopHost host;
    int savedTimeout = 10000;
    StringTableManager strings;
    TempDir dir;
    HWND window = nullptr;
    CDrawManager* manager = nullptr;
    CThread* thread = nullptr;
    MWin* root = nullptr;
    CPrintShopWnd* shop = nullptr;
};

TEST_F(PrintShopThreadTest, ThePreviewIsDrawnBetweenTheRenderThreadsFrames)
{
    Open();
    int w = 0, h = 0;
    WaitForArt(&w, &h);
    std::vector<uint32_t> before = PreviewPixels(w, h);
    for (char ch : std::string("Vote")) {
        Type(ch);
        const std::vector<uint32_t> after = PreviewPixels(w, h);
        EXPECT_NE(after, before) << ch;   // the slogan's pixels changed
        before = after;
    }
    // Each template in turn, its art drawn while the screen's frames go on.
    for (int32_t row : {1, 2, 0}) {
        SCOPED_TRACE(row);
        shop->GetList()->SelectById(row, 1);
        Frame();
        WaitForArt(&w, &h);
    }
    const size_t cached = GetResourceManager()->GetCachedCount();
    for (int i = 0; i < 20; ++i) Type(static_cast<char>('a' + i));
    EXPECT_EQ(GetResourceManager()->GetCachedCount(), cached);
    EXPECT_EQ(Log().find("FAILED"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("withdrawn"), std::string::npos) << Log();
}

// A preview drawing the render thread did not take in time (it was withdrawn) is drawn again
// at the screen's next events: the preview does not keep a picture without what was typed.
TEST_F(PrintShopThreadTest, AWithdrawnPreviewIsDrawnAtALaterEvent)
{
    Open();
    int w = 0, h = 0;
    WaitForArt(&w, &h);
    auto event = [&] {
        shop->HandleEvent(shop, MWinMsg::Word(MWinMsg::MouseMove), 0, 0);
        Frame();
    };
    for (int i = 0; i < 1000 && shop->IsPreviewRefreshPending(); ++i) event();
    ASSERT_FALSE(shop->IsPreviewRefreshPending());
    const std::vector<uint32_t> before = PreviewPixels(w, h);
    const int saved = GetPrintDeviceWorkTimeout();
    SetPrintDeviceWorkTimeout(200);
    ASSERT_TRUE(thread->Pause());
    Type('V');
    thread->Resume();
    SetPrintDeviceWorkTimeout(saved);
    ASSERT_NE(Log().find("Print shop preview was withdrawn"), std::string::npos) << Log();
    EXPECT_EQ(PreviewPixels(w, h), before);
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (PreviewPixels(w, h) == before && Clock::now() < end) event();
    EXPECT_NE(PreviewPixels(w, h), before) << "the typed letter never reached the preview";
}

TEST_F(PrintShopThreadTest, ThePosterIsPrintedWhileTheRenderThreadDraws)
{
    PrivateCups cups;
    ASSERT_TRUE(cups.running());
    ASSERT_TRUE(cups.addQueue("Posters"));
    ASSERT_TRUE(cups.setDefault("Posters"));
    Open();
    int w = 0, h = 0;
    WaitForArt(&w, &h);
    for (char ch : std::string("Win")) Type(ch);
    const size_t from = Log().size();
    EXPECT_TRUE(shop->StartPrint());
    const std::string log = Log().substr(from);
    const size_t started = log.find("Printing Started"), finished = log.find("Printing Finished");
    ASSERT_NE(started, std::string::npos) << log;
    ASSERT_NE(finished, std::string::npos) << log;
    EXPECT_LT(started, finished);
    EXPECT_EQ(log.find("FAILED"), std::string::npos) << log;
    EXPECT_TRUE(shop->GetPrintingNotice()->IsHiddenInTree());
    ASSERT_TRUE(cups.waitForOutput("Posters"));
    const std::string info = run("pdfinfo '" + cups.outputOf("Posters") + "'");
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    // The preview is drawn again after printing, and the frames go on.
    Frame();
    EXPECT_GE(NotWhite(PreviewPixels(w, h)), size_t(w) * h / 4);
}

} // namespace
} // namespace bxtest
