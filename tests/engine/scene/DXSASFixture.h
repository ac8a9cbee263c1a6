// An offscreen draw manager with the resource manager over the effect fixtures, an initialised
// effect-script engine, and a scene whose contents are two coloured halves.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/CDrawManager.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/DXSASManager.h"
#include "engine/scene/DXSASFactories.h"
#include "engine/render/IGFXTexture.h"
#include "engine/render/IRenderer.h"
#include "engine/scene/CDXSASDrawManagerNode.h"
#include "engine/scene/CDXSASEffect.h"
#include "engine/scene/CDXSASEngine.h"
#include "engine/scene/CScene.h"
#include "engine/scene/CSceneNode.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/render/HostDouble.h"
#include "tests/engine/scene/SceneDrawSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace bxtest {

// Clears the left half of whatever target is bound to one colour (the scene clears the rest).
class HalfNode : public CSceneNode {
public:
    explicit HalfNode(D3DCOLOR colour) : colour(colour) {}
    HRESULT Render(CScene*) override
    {
        IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
        D3DVIEWPORT9 viewport{};
        device->GetViewport(&viewport);
        // The rectangle follows the bound viewport, not the window, so the node works on any
        // target size: a 64 x 48 viewport gives columns 0 to 31 and all 48 rows.
        const D3DRECT rect{0, 0, static_cast<LONG>(viewport.Width / 2), static_cast<LONG>(viewport.Height)};
        ++renders;
        return device->Clear(1, &rect, D3DCLEAR_TARGET, colour, 1.0f, 0);
    }
    D3DCOLOR colour;
    int renders = 0;
};

// The owner's command the targets fixture names: records its option and the node it was given.
struct RenderModeCommand {
    static int32_t Execute(const char* option, CEffectWrapper*, CDrawManagerNode* node)
    {
        // A null option is stored as an empty string, because assigning a null pointer to
        // std::string is undefined.
        mode = option ? option : "";
        lastNode = node;
        return 1;
    }
    // Static because the engine is given Execute as a plain function, with no object to write to.
    // The values therefore outlive a single test.
    static inline std::string mode;
    static inline CDrawManagerNode* lastNode = nullptr;
};

// Gives each test its own window, device, resource folder, engine and scene. A test normally calls
// Add for its effects, then DrawFrame, then Pixel; derived fixtures change the size or
// multisampling by overriding the three virtual getters, which SetUp reads before the device is
// made.
class DXSASTest : public ::testing::Test {
protected:
    virtual int32_t Width() const { return 64; }
    virtual int32_t Height() const { return 48; }
    virtual int32_t Multisample() const { return 0; }

    // Each step depends on the ones before it: the tile needs the device, the resource folder
    // needs its files, and the engine and scene come last. A failed ASSERT leaves SetUp at once,
    // but gtest still runs TearDown, so members made late may still be null there.
    void SetUp() override
    {
        namespace fs = std::filesystem;
        window_ = bx::d3d9::CreateSdlWindow("dxsas test", Width(), Height(), false);
        ASSERT_NE(window_, nullptr);
        host_.window = window_;
        manager_ = new CDrawManager;
        // HalfNode reaches the device through the global draw manager, so the manager must be
        // registered before anything is drawn.
        SetDrawManager(manager_);
        int32_t windowed = 1, multisample = Multisample();
        ASSERT_EQ(manager_->InitializeDevice(window_, Width(), Height(), &windowed, &multisample), S_OK);
        device_ = manager_->GetNativeDevice();
        gfx_ = dir_.path() / "gfx";
        fs::create_directories(gfx_ / "fx");
        // The fixtures are copied into the temporary folder so that effects and the generated tile
        // sit under one resource root and the source tree stays untouched.
        for (const auto& entry : fs::directory_iterator(fixture("engine/scene/fixtures/dxsas")))
            fs::copy_file(entry.path(), gfx_ / "fx" / entry.path().filename());
        WriteTile(gfx_ / "tile.png");
        ASSERT_EQ(CreateResourceManager(), S_OK);
        ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
        for (const char* pattern : {"*.fx", "*.png"})
            ASSERT_EQ(AddResourceFolder(gfx_.string().c_str(), pattern), S_OK);
        engine_ = CreateDXSASEngine();
        ASSERT_NE(engine_, nullptr);
        engine_->SetResourcePath("gfx/");
        engine_->AddUserDefinedCommand("SetRenderMode", nullptr, RenderModeCommand::Execute);
        // The recorded mode is emptied before Init, so a test cannot mistake an option left by an
        // earlier test for its own.
        RenderModeCommand::mode.clear();
        ASSERT_EQ(engine_->Init(), S_OK) << log_.Read();
        scene_ = CreateScene();
        scene_->SetFlags(1);
        scene_->SetClearColor(0.2f, 0.4f, 0.6f, 1.0f);   // 51, 102, 153
        // Opaque orange (255, 128, 0), far from the clear colour in every channel, so a pixel
        // shows plainly which half it came from.
        half_ = new HalfNode(0xFFFF8000u);
        scene_->AddNode(half_);
    }

    // Takes things down in reverse: the node was created over the scene and engine, so it goes
    // first, and everything that may hold device objects goes before the manager. The window is
    // destroyed last because the device was initialised on it.
    void TearDown() override
    {
        if (node_) node_->Release();
        node_ = nullptr;
        if (scene_) scene_->Destroy();
        if (engine_) {
            engine_->Clear(false);
            engine_->Release();
        }
        CDXSASReportLeaks();
        DestroySceneResources();
        DestroyRenderStateManager();
        delete manager_;
        bx::d3d9::DestroySdlWindow(window_);
    }

    // An 8 x 8 tile: red rising with x, green with y.
    void WriteTile(const std::filesystem::path& path)
    {
        IRenderer* renderer = manager_->GetRenderer();
        IGFXTexture* texture = nullptr;
        ASSERT_EQ(renderer->CreateTexture(&texture, 8, 8, 1, 21, 0), S_OK);
        GFXLockedRect locked{};
        ASSERT_EQ(texture->LockRect(GFXMAP_WRITE, 0, &locked, nullptr), S_OK);
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                // Rows are stepped by the locked pitch, which may be wider than the 32 bytes of
                // eight pixels. Bytes run blue, green, red, alpha: x = 3, y = 5 lands at 5 * pitch
                // + 12 with green 160 and red 96. The largest value is 7 * 32 = 224, so no channel
                // wraps.
                auto* p = static_cast<uint8_t*>(locked.bits) + y * locked.pitch + 4 * x;
                p[0] = 0, p[1] = static_cast<uint8_t>(y * 32), p[2] = static_cast<uint8_t>(x * 32), p[3] = 255;
            }
        texture->UnlockRect(0);
        ASSERT_EQ(renderer->SaveTextureToFile(path.string().c_str(), texture, 3), S_OK);
        texture->Release();
        renderer->Release();
    }

    // The caller owns the returned reference and must release it, as Add does.
    CEffectWrapper* Effect(const char* file)
    {
        return GetResourceManager()->GetEffect((std::string("gfx/fx/") + file).c_str(), true, false);
    }
    // Adds the fixture under the name (enabled); the wrapper is held by the engine's effect.
    void Add(const char* file, const char* name, int32_t enabled = 1)
    {
        CEffectWrapper* wrapper = Effect(file);
        ASSERT_NE(wrapper, nullptr) << file;
        ASSERT_TRUE(wrapper->IsLoaded()) << file << log_.Read();
        ASSERT_EQ(engine_->AddEffect(wrapper, name, enabled), S_OK);
        wrapper->Release();
        // FindEffect also returns a reference, released below once the script class has been
        // checked.
        CDXSASEffect* effect = engine_->FindEffect(name);
        EXPECT_NE(effect->GetScriptClass(), 0) << file << " did not initialise:\n" << log_.Read();
        effect->Release();
    }
    // The node that draws the scene through the engine, its contents built from the scene.
    CDXSASDrawManagerNode* Node()
    {
        // Built on first use and then kept, and the draw tree is built only that once. Scene nodes
        // a test wants drawn should be added before the first call.
        if (!node_) {
            node_ = CreateDXSASDrawManagerNode(scene_, engine_);
            // The user's reference on top of the pool's own; TearDown gives it back.
            node_->AddRef();
            BuildDrawTree(scene_->GetRootNode(), nullptr, node_, scene_, nullptr);
        }
        return node_;
    }
    // One frame of the node on the device.
    void DrawFrame()
    {
        ASSERT_EQ(device_->BeginScene(), D3D_OK);
        Node()->Draw(nullptr);
        device_->EndScene();
    }
    uint32_t Pixel(int x, int y) { return ScenePixelAt(device_, x, y); }

    HostDouble host_;
    LogCapture log_;
    TempDir dir_;
    std::filesystem::path gfx_;
    HWND window_ = nullptr;
    CDrawManager* manager_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    CDXSASEngine* engine_ = nullptr;
    CScene* scene_ = nullptr;
    HalfNode* half_ = nullptr;
    CDXSASDrawManagerNode* node_ = nullptr;
};

// The effect-script engine's error lines in a log.
inline size_t DXSASErrors(const std::string& log)
{
    size_t n = 0, start = 0;
    while (start < log.size()) {
        // A last line without a newline still counts: its end becomes the log's size, and the next
        // start then lies past it and ends the loop.
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        if (line.find("DXSAS") != std::string::npos && line.find("ERROR") != std::string::npos) ++n;
        start = end + 1;
    }
    return n;
}

// Each channel within a tolerance of the expected byte.
inline bool Near(uint32_t pixel, uint32_t expected, int tolerance = 2)
{
    // Shifts 0, 8 and 16 cover blue, green and red; the top byte, alpha, is ignored.
    for (int shift = 0; shift < 24; shift += 8) {
        // Signed ints keep the differences from wrapping: 0x7F against 0x80 gives -1 and 1, both
        // within the default tolerance of 2.
        const int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((expected >> shift) & 0xFF);
        if (a - b > tolerance || b - a > tolerance) return false;
    }
    return true;
}

} // namespace bxtest
