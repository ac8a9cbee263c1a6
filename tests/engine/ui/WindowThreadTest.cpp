// The draw tree rebuilt every frame on this thread while the render thread draws the previous
// one: texts change, windows come and go (closed and flushed), are hidden and shown, and every
// node and draw node is given back once the thread has stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/CThread.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IRenderer.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/ui/CMWinNode.h"
#include "engine/ui/CTextureStateData.h"
#include "engine/ui/MWin.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "engine/render/IGFXTexture.h"
#include "tests/support/RenderThreadStart.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace bxtest {
namespace {

// Hands freshly built draw trees from the test thread to a running render thread and checks that
// no node is left over. The order matters: the render thread is started and paused, device
// resources are made during the pause, then 300 trees are published while it draws, and only after
// it has stopped are nodes, windows and managers released. CountingDrawManager lets the test wait
// for frames that were really begun. PictureWindow gives the same buffers to each new node, so
// their references are shared between successive trees.
class CountingDrawManager : public CDrawManager {
public:
    HRESULT RenderFrame() override
    {
        // Counted on entry, so the number includes a frame that is still being drawn.
        ++frames;
        return CDrawManager::RenderFrame();
    }
    // Atomic because the render thread increments it while the test thread polls it.
    std::atomic<int> frames{0};
};

// A window that draws a picture of its own: a state picture built once, given to every new node.
class PictureWindow : public MWin {
public:
    PictureWindow(MWin* parent, const char* picture, RECT rect) : MWin(parent)
    {
        SetPosition(int16_t(rect.left), int16_t(rect.top));
        SetSize(int16_t(rect.right - rect.left), int16_t(rect.bottom - rect.top));
        // The window's own reference, given back by the Release in the destructor.
        data_->AddRef();
        data_->SetName("PictureWindow");
        data_->LoadTexture(picture, "");
        // The result is kept as the primitive count for later nodes. The buffers belong to this
        // window and may stay null, which is why the destructor tests them.
        count_ = data_->Build(rect, nullptr, 0.0f, 1, &vertices_, &indices_);
    }
    ~PictureWindow() override
    {
        if (vertices_) vertices_->Release();
        if (indices_) indices_->Release();
        data_->Release();
    }
    void CreateNode() override
    {
        // The base call comes first because the lines below fill in the node that GetNode returns.
        MWin::CreateNode();
        CTextureWrapper* texture = data_->GetTexture();
        GetNode()->SetQuad(vertices_, indices_);
        GetNode()->SetQuadTexture(texture);
        GetNode()->SetPrimitiveCount(count_);
        // Gives back the reference obtained from GetTexture once the node has been handed the
        // texture; a null texture is passed on to the node but not released.
        if (texture) texture->Release();
    }

private:
    CTextureStateData* data_ = new CTextureStateData;
    CVertexBufferWrapper* vertices_ = nullptr;
    CIndexBufferWrapper* indices_ = nullptr;
    int32_t count_ = 0;
};

TEST(WindowThread, DrawTreeRebuiltEveryFrameWhileTheRenderThreadDraws)
{
    HWND window = bx::d3d9::CreateSdlWindow("window thread", 128, 96, false);
    ASSERT_NE(window, nullptr);
    auto* manager = new CountingDrawManager;
    manager->SetThreaded(1);
    SetDrawManager(manager);
    auto* thread = new CThread(GfxThreadProc, new GfxThreadStart{window, 128, 96, 1, 0});
    SetGfxThread(thread);
    // The pause has to succeed before the initialization result is read and the renderer is used
    // from this thread.
    ASSERT_TRUE(PauseStartedGfxThread(thread));
    ASSERT_EQ(GetGfxThreadInitResult(), S_OK);
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "Gfx" / "UI");
    {
        // While paused the device is lent to this thread: the screen-space effect and a picture
        // are made here.
        IRenderer* renderer = manager->GetRenderer();
        IGFXTexture* texture = nullptr;
        ASSERT_EQ(renderer->CreateTexture(&texture, 4, 4, 1, 21, 0), S_OK);
        // The texture is made only to get a picture file on disk; PictureWindow later loads it by
        // name, so the object itself can be released at once.
        ASSERT_EQ(renderer->SaveTextureToFile((dir.path() / "Gfx" / "UI" / "plain.png").string().c_str(), texture, 3),
                  S_OK);
        texture->Release();
        IGFXEffect* effect = nullptr;
        const std::string fx = (contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
        ASSERT_EQ(renderer->CreateEffectFromFile(&effect, fx.c_str(), nullptr, 0), S_OK);
        ASSERT_EQ(manager->InitializeScreenSpaceEffect(effect), S_OK);
        effect->Release();
        renderer->Release();
        // Ends this thread's use of the device before Resume lets the render thread draw with it
        // again.
        bx::d3d9::ReleaseDeviceThread(manager->GetNativeDevice());
    }
    ASSERT_EQ(CreateResourceManager(), S_OK);
    ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
    ASSERT_EQ(AddResourceFolder((dir.path() / "Gfx").string().c_str(), "*.png"), S_OK);
    std::string face, font;
    ASSERT_TRUE(manager->GetFontManager()->AddPrivateFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &face));
    manager->GetFontManager()->FindOrCreateFont(&font, face.c_str(), -12, false, false, true, false);
    thread->Resume();

    auto* root = new MWin(nullptr);
    root->SetSize(128, 96);
    root->CreateDrawRoot();
    // No pointer is kept: the window belongs to the root's children and goes with
    // DeleteAllChildren at the end.
    new PictureWindow(root, "Gfx/UI/plain.png", RECT{0, 0, 128, 96});
    new PictureWindow(root, "Gfx/UI/missing.png", RECT{8, 8, 40, 40});   // a picture that never loads
    std::vector<MWin*> labels;
    for (int i = 0; i < 4; ++i) {
        MWin* label = new MWin(root);
        // The rows start at 4, 24, 44 and 64; with a height of 18 the last ends at 82, inside the
        // root's 96.
        label->SetPosition(int16_t(4), int16_t(4 + 20 * i));
        label->SetSize(100, 18);
        label->SetFontName(font.c_str());
        labels.push_back(label);
    }
    for (int frame = 0; frame < 300; ++frame) {
        // One label changes per frame and the other three keep their text, so a tree mixes changed
        // and unchanged labels.
        labels[frame % 4]->SetText(("Frame " + std::to_string(frame)).c_str());
        // Hidden on frames 0, 7, 14 and shown again on 3, 10, 17. Label 1 also gets new text on
        // frames 1 and 9, while it is hidden.
        if (frame % 7 == 0) labels[1]->Hide(0);
        if (frame % 7 == 3) labels[1]->Show();
        // A short-lived window each frame, closed and deleted by later flushes.
        MWin* passing = new MWin(root);
        passing->SetSize(10, 10);
        passing->SetFontName(font.c_str());
        passing->SetText("x");
        passing->Close();
        MWin::FlushPendingDeletions();

        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        ASSERT_NE(top, nullptr);
        // This thread's own reference keeps the node alive through the build and the handover.
        // After the Release below the render thread may be using the tree, so top must not be
        // touched again.
        top->AddRef();
        root->BuildDrawTree(top);
        manager->SetRootNode(top);
        top->Release();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // The bound turns a render thread that stops drawing into a failed expectation instead of an
    // endless wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (manager->frames < 20 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(manager->frames, 20);

    // The thread must have ended before the nodes and windows are taken apart, as it could
    // otherwise still be drawing them.
    EXPECT_TRUE(thread->Stop(1));
    SetGfxThread(nullptr);
    delete thread;
    manager->ReleaseRootNodes();
    ReleaseTextureTileInputLayout();   // the nodes' declaration keeps a reference of its own
    {
        // The device keeps what is bound to it, and the declaration and buffers keep the device.
        IDirect3DDevice9* device = manager->GetNativeDevice();
        device->SetVertexDeclaration(nullptr);
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
        device->SetTexture(0, nullptr);
        bx::d3d9::ReleaseDeviceThread(device);
    }
    root->DeleteAllChildren();
    delete root;
    // Delay 0 lets one flush delete whatever is still pending, and 5 is restored for later tests.
    MWin::SetDeletionDelay(0);
    MWin::FlushPendingDeletions();
    MWin::SetDeletionDelay(5);
    // Checked only here because both the manager's root nodes and the windows had to be released
    // first.
    EXPECT_EQ(GetDrawManagerNodesInUse(), 0u);
    // Release returns the remaining count, so the loop drops every outstanding reference before
    // the draw manager is deleted.
    if (CResourceManager* m = GetResourceManager())
        while (m->Release() > 0) {
        }
    delete manager;
    bx::d3d9::DestroySdlWindow(window);
}

} // namespace
} // namespace bxtest
