// Windows drawn on an offscreen device: a draw manager with the screen-space effect, the
// resource manager over a folder of small pictures the test writes, a font, and the back
// buffer read after each frame.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CResourceManager.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXTexture.h"
#include "engine/render/IRenderer.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/ui/CMWinNode.h"
#include "engine/ui/CTextureStateData.h"
#include "engine/ui/MWin.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace bxtest {

// The device keeps what is bound to it, and the declaration and buffers keep the device: the
// bindings go before the draw manager does.
inline void UnbindDevice(IDirect3DDevice9* device)
{
    if (!device) return;
    device->SetVertexDeclaration(nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    device->SetTexture(0, nullptr);
}

// SetUp makes the window, the device and the pictures; a test then builds windows or nodes and
// draws them with DrawWindows or DrawNodes. Both end in DrawTree, which renders one frame and has
// ReadBack fill pixels_, the source for At and Count. The pixels therefore show the last drawn
// frame only. Nodes and state data made through the helpers are listed in nodes_ and states_ with
// one reference each, which TearDown gives back.
class WindowDrawTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 128, kHeight = 96;

    void SetUp() override
    {
        window_ = bx::d3d9::CreateSdlWindow("window draw test", kWidth, kHeight, false);
        ASSERT_NE(window_, nullptr);
        manager_ = new CDrawManager;
        SetDrawManager(manager_);
        int32_t windowed = 1, multisample = 0;
        ASSERT_EQ(manager_->InitializeDevice(window_, kWidth, kHeight, &windowed, &multisample), S_OK);
        renderer_ = manager_->GetRenderer();
        IGFXEffect* effect = nullptr;
        const std::string fx = (contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
        ASSERT_EQ(renderer_->CreateEffectFromFile(&effect, fx.c_str(), nullptr, 0), S_OK);
        ASSERT_EQ(manager_->InitializeScreenSpaceEffect(effect), S_OK);
        effect->Release();

        gfx_ = dir_.path() / "Gfx";
        std::filesystem::create_directories(gfx_ / "UI");
        Solid("red", 0xFFFF0000u);
        Solid("green", 0xFF00FF00u);
        Solid("blue", 0xFF0000FFu);
        Solid("yellow", 0xFFFFFF00u);
        WritePicture("checker", 8, 6, Texel);
        // At 12 by 12 the sums in Texel pass 255. For x = 11 the red part is 340, whose extra bit
        // falls into the full alpha byte and leaves 84. For y = 7 the green part is 285, leaving
        // 29 and setting red's lowest bit. The colours stay distinct, but expected values should
        // come from Texel and not from the plain sums.
        WritePicture("frame", 12, 12, Texel);
        WritePicture("square", 8, 8, Texel);
        ASSERT_EQ(CreateResourceManager(), S_OK);
        ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
        ASSERT_EQ(AddResourceFolder(gfx_.string().c_str(), "*.png"), S_OK);
    }

    void TearDown() override
    {
        // The references taken by Keep go first, while the textures, buffers and device behind the
        // nodes still exist.
        for (CMWinNode* n : nodes_) n->Release();
        nodes_.clear();
        // Null when a test drew nodes alone and made no window.
        if (MWin* root = MWin::GetRootWindow()) {
            root->DeleteAllChildren();
            delete root;
        }
        // Deletes the waiting windows now, before the device goes, and then sets the static delay
        // to 5 for later tests.
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        manager_->ReleaseRootNodes();
        ReleaseTextureTileInputLayout();   // the nodes' declaration keeps a reference of its own
        UnbindDevice(manager_->GetNativeDevice());
        for (CTextureStateData* d : states_) d->Release();
        states_.clear();
        // Releases until the count is 0, whatever references are still out, so that the resources
        // are gone before the renderer and the manager.
        if (CResourceManager* m = GetResourceManager())
            while (m->Release() > 0) {
            }
        if (renderer_) renderer_->Release();
        // The manager goes before the window that its device was created for.
        delete manager_;
        bx::d3d9::DestroySdlWindow(window_);
    }

    // The test pictures' texel colours: distinct in every texel of a small picture.
    static uint32_t Texel(int x, int y) { return 0xFF000000u | uint32_t(30 * x + 10) << 16 | uint32_t(40 * y + 5) << 8 | 0x60; }

    // Fills a texture by calling argb for each texel and saves it as a PNG under gfx_, so tests
    // load it like any other picture file. A failed ASSERT leaves only this function: the caller
    // carries on, with the test marked as failed.
    void WritePicture(const char* name, int width, int height, const std::function<uint32_t(int, int)>& argb)
    {
        IGFXTexture* texture = nullptr;
        ASSERT_EQ(renderer_->CreateTexture(&texture, width, height, 1, 21, 0), S_OK);
        GFXLockedRect locked{};
        ASSERT_EQ(texture->LockRect(GFXMAP_WRITE, 0, &locked, nullptr), S_OK);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t c = argb(x, y);
                // Steps by the locked pitch, since a row may be longer than width times 4 bytes.
                std::memcpy(static_cast<char*>(locked.bits) + y * locked.pitch + 4 * x, &c, 4);
            }
        texture->UnlockRect(0);
        ASSERT_EQ(renderer_->SaveTextureToFile((gfx_ / "UI" / (std::string(name) + ".png")).string().c_str(), texture, 3),
                  S_OK);
        texture->Release();
    }
    void Solid(const char* name, uint32_t argb)
    {
        WritePicture(name, 4, 4, [argb](int, int) { return argb; });
    }
    // Leads to the file WritePicture saved: "red" gives Gfx/UI/red.png.
    static std::string PicturePath(const char* name) { return std::string("Gfx/UI/") + name + ".png"; }

    // A window at (x, y) in its parent; the first one is the root.
    MWin* Window(MWin* parent, int x, int y, int width, int height)
    {
        // Not deleted by the caller: TearDown deletes the root and its children. Position and size
        // are narrowed to 16 bits, so they must fit that range.
        auto* w = new MWin(parent);
        w->SetPosition(int16_t(x), int16_t(y));
        w->SetSize(int16_t(width), int16_t(height));
        return w;
    }
    CTexturePainter* Picture(MWin* window, const char* name, const CTexturePainter::ImageLayout* layout = nullptr)
    {
        auto* painter = new CTexturePainter;
        // The layout is set before the state texture is created; without one the painter keeps its
        // own default.
        if (layout) painter->SetImageLayout(*layout);
        window->SetPainter(painter);
        EXPECT_EQ(painter->CreateStateTexture(PicturePath(name).c_str(), 1, 0), S_OK);
        return painter;
    }
    // Loads a font file from the system, which must be installed at this path, and returns the
    // name under which the manager knows the font. The face name read from the file is what the
    // second call searches by.
    std::string Font(int32_t height)
    {
        CFontManager* fonts = manager_->GetFontManager();
        std::string face, name;
        EXPECT_TRUE(fonts->AddPrivateFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &face));
        EXPECT_EQ(fonts->FindOrCreateFont(&name, face.c_str(), height, false, false, true, true), S_OK);
        // Runs the queued tasks here, before the name is handed to a test that will draw with it.
        manager_->ExecuteTaskPass();
        return name;
    }

    // A node that draws a state picture built straight from its data (one reference kept here).
    CMWinNode* StateNode(CMWinNode* node, const char* picture, RECT rect, const int32_t* insets, float angle,
                         uint32_t style)
    {
        auto* data = new CTextureStateData;
        data->AddRef();
        states_.push_back(data);
        data->SetName(picture);
        EXPECT_EQ(data->LoadTexture(PicturePath(picture).c_str(), ""), S_OK);
        CVertexBufferWrapper* vb = nullptr;
        CIndexBufferWrapper* ib = nullptr;
        // Hands back the primitive count as its result and the buffers through the last two
        // arguments. Either buffer may stay null, which is why the releases below test for it.
        const int32_t count = data->Build(rect, insets, angle, style, &vb, &ib);
        CTextureWrapper* texture = data->GetTexture();
        node->SetQuad(vb, ib);
        node->SetQuadTexture(texture);
        node->SetPrimitiveCount(count);
        // The node has been given the texture and buffers by now, so the local references are
        // dropped.
        if (texture) texture->Release();
        if (vb) vb->Release();
        if (ib) ib->Release();
        return Keep(node);
    }
    // Takes one reference that TearDown releases, so the node outlives the tree it is drawn in. It
    // returns the same pointer with its own type, so a new node can be wrapped in place.
    template <typename T>
    T* Keep(T* node)
    {
        node->AddRef();
        nodes_.push_back(node);
        return node;
    }

    // One engine frame over a draw tree on a black back buffer, then the pixels read back.
    void DrawTree(CDrawManagerNode* top)
    {
        manager_->SetRootNode(top);
        // Uses up the caller's reference, after the manager has been given the tree. Callers must
        // AddRef a new top node first and not touch it afterwards.
        top->Release();
        manager_->ClearTarget(clear_);
        ASSERT_EQ(manager_->RenderFrame(), S_OK);
        ReadBack();
    }
    void DrawWindows()
    {
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        // Needs a root window, so at least one call of Window has to come before.
        MWin::GetRootWindow()->BuildDrawTree(top);
        DrawTree(top);
    }
    void DrawNodes(const std::vector<CMWinNode*>& nodes)
    {
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        // Children are added in the order of the list, each node behind a draw node of its own.
        for (CMWinNode* n : nodes) top->AddChild(CreateDrawManagerNode(n));
        DrawTree(top);
    }
    void ReadBack()
    {
        // Wipes the last frame, so a failed copy reads as black and not as the earlier picture.
        pixels_.assign(size_t(kWidth) * kHeight, 0);
        IDirect3DDevice9* device = manager_->GetNativeDevice();
        IDirect3DSurface9* target = nullptr;
        ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        // The copy has to match the target's size and format and lie in system memory for
        // GetRenderTargetData to accept it.
        ASSERT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr),
                  D3D_OK);
        if (device->GetRenderTargetData(target, copy) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        uint32_t p = 0;
                        std::memcpy(&p, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                        pixels_[size_t(y) * kWidth + x] = p & 0x00FFFFFFu;
                    }
                copy->UnlockRect();
            }
        }
        copy->Release();
        target->Release();
    }
    // Unchecked: x must lie in 0 to 127 and y in 0 to 95, and a frame must have been read first.
    uint32_t At(int x, int y) const { return pixels_[size_t(y) * kWidth + x]; }
    // Pixels of the colour within the rectangle (right and bottom excluded).
    int Count(RECT r, const std::function<bool(uint32_t)>& match) const
    {
        int n = 0;
        // The rectangle is cut to the screen before At is called: from -5 to 4 across, only
        // columns 0 to 3 are looked at. The int argument is spelled out because RECT fields are of
        // type LONG.
        for (int y = std::max<int>(0, r.top); y < std::min<int>(kHeight, r.bottom); ++y)
            for (int x = std::max<int>(0, r.left); x < std::min<int>(kWidth, r.right); ++x)
                if (match(At(x, y))) ++n;
        return n;
    }

    HWND window_ = nullptr;
    CDrawManager* manager_ = nullptr;
    IRenderer* renderer_ = nullptr;
    TempDir dir_;
    std::filesystem::path gfx_;
    std::vector<uint32_t> pixels_;
    // The colour DrawTree clears to, which a test may change before drawing. ReadBack drops the
    // alpha, so this default reads as 0.
    uint32_t clear_ = 0xFF000000u;
    std::vector<CMWinNode*> nodes_;
    std::vector<CTextureStateData*> states_;
};

} // namespace bxtest
