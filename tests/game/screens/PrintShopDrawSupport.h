// What the print shop's draw tests share: the shipped content the screen reads (fonts, texts,
// layout packs, templates), pictures read back from named textures and whole window trees drawn
// off screen into PNG files for review. The device work runs where the device may be used, so
// the helpers serve the tests with and without the render thread alike.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/IGFXSurface.h"
#include "engine/render/IRenderer.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/MWin.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/content/ContentFactories.h"
#include "game/screens/CPrintShopTemplate.h"
#include "game/screens/OffscreenNodeDraw.h"
#include "game/screens/PrintDeviceWork.h"
#include "game/shell/GameStrings.h"
#include "tests/support/TestPaths.h"

namespace bxtest {

struct PrintShopHost : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 1024; }
    int32_t GetScreenHeight() override { return 768; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

// The fonts, the screen's texts, every layout pack and the shipped templates.
inline void LoadPrintShopContent(CDrawManager* manager, StringTableManager& strings)
{
    ASSERT_GT(manager->GetFontManager()->LoadPrivateFonts((contentDir() / "fonts").string().c_str(), "*.ttf"), 0);
    ASSERT_EQ(strings.LoadFile((contentDir() / "Data" / "English" / "PrintShopWnd.str").string().c_str()), S_OK);
    SetStringTables(&strings);
    IKVPackManager* packs = nullptr;
    ASSERT_TRUE(CreatePackManager(&packs, true));
    SetGlobalPackManager(packs);
    ClearLayoutCache();
    ClearUserTypes();
    ASSERT_GE(RegisterLayoutPacks((contentDir() / "Screens").string().c_str(), true), 1);
    // The rows' pictures ("gfx\PrintShop\...").
    ASSERT_EQ(AddResourceFolder((contentDir() / "Gfx").string().c_str(), "*.png"), S_OK);
    InstallContentFactories();
    CreatePrintShopTemplateList();
    ASSERT_EQ(LoadGenericXMLFile((contentDir() / "Data" / "English" / "PrintShopTemplates.xml").string().c_str(), nullptr,
                                 0, nullptr),
              S_OK);
}

// The poster windows first (while the toolkit exists), the rest after the windows went.
inline void DestroyPosterWindows()
{
    for (uint32_t i = 0; i < GetPrintShopTemplateCount(); ++i) {
        CPrintShopTemplate* t = GetPrintShopTemplate(i);
        t->DestroyWindow();
        t->Release();
    }
}
inline void UnloadPrintShopContent()
{
    DestroyPrintShopTemplateList();
    ClearUserTypes();
    ClearLayoutCache();
    SetGlobalPackManager(nullptr);
    CKVObjectDef::SetImagesFromPack(false);
    SetStringTables(nullptr);
}

// A texture's top level as 0xRRGGBB values row by row (empty when it cannot be read).
inline std::vector<uint32_t> TexturePixels(CTextureWrapper* texture, int w, int h)
{
    std::vector<uint32_t> out;
    if (!texture) return out;
    RunPrintDeviceWork("Test read-back", [&]() -> HRESULT {
        IGFXSurface* surface = nullptr;
        if (SUCCEEDED(texture->GetSurfaceLevel(0, &surface)) && surface) {
            GFXLockedRect locked{};
            if (SUCCEEDED(surface->LockRect(&locked, nullptr, GFXMAP_READ))) {
                out.reserve(size_t(w) * h);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        uint32_t p = 0;
                        std::memcpy(&p, static_cast<const char*>(locked.bits) + y * locked.pitch + 4 * x, 4);
                        out.push_back(p & 0x00FFFFFFu);
                    }
                surface->UnlockRect();
            }
            surface->Release();
        }
        return S_OK;
    });
    return out;
}

// The print shop's preview picture of a w by h poster.
inline std::vector<uint32_t> PreviewPixels(int w, int h)
{
    const std::string name = "PrintShopPreview_" + std::to_string(w) + "_" + std::to_string(h);
    CTextureWrapper* texture = GetResourceManager()->GetUnmanagedTexture(name.c_str(), w, h, 1, 21, 3, false, false);
    std::vector<uint32_t> out = TexturePixels(texture, w, h);
    if (texture) texture->Release();
    return out;
}

inline size_t NotWhite(const std::vector<uint32_t>& pixels)
{
    size_t n = 0;
    for (uint32_t p : pixels) n += p != 0xFFFFFFu;
    return n;
}

// The folder the review pictures go to (under the build folder).
inline std::filesystem::path ShotFolder()
{
    const std::filesystem::path shots = std::filesystem::current_path() / "print-shop-shots";
    std::filesystem::create_directories(shots);
    return shots;
}

// The window tree drawn off screen at w by h on white, saved as a PNG file; its pixels.
inline std::vector<uint32_t> DrawWindowShot(MWin* window, int w, int h, const std::filesystem::path& file)
{
    CDrawManager* manager = GetDrawManager();
    CResourceManager* resources = GetResourceManager();
    CDrawManagerNode* node = CreateDrawManagerNode(nullptr);
    node->AddRef();
    window->BuildDrawTree(node);
    CTextureWrapper* texture = nullptr;
    const HRESULT hr = RunPrintDeviceWork("Test shot", [&]() -> HRESULT {
        CRenderTargetSurfaceWrapper* target = resources->GetRenderTargetSurface("TestShotTarget", w, h, 21, 0, 0, true);
        CDepthStencilSurfaceWrapper* depth =
            resources->GetDepthStencilSurface("TestShotDepth", float(w), float(h), 75, 0, 0, false, true);
        texture = resources->GetUnmanagedTexture("TestShotPicture", w, h, 1, 21, 3, true, false);
        if (target && !target->IsLoaded()) target->Reload();
        if (depth && !depth->IsLoaded()) depth->Reload();
        if (texture && !texture->IsLoaded()) texture->Reload();
        IRenderer* renderer = manager->GetRenderer();
        HRESULT result = target && depth && texture && renderer
                             ? DrawNodeOffscreen(renderer, manager, node, target, depth, w, h, "Test shot")
                             : E_FAIL;
        if (SUCCEEDED(result)) {
            IGFXSurface* from = target->GetSurface(true);
            IGFXSurface* to = nullptr;
            texture->GetSurfaceLevel(0, &to);
            result = from && to ? renderer->StretchRect(from, nullptr, to, nullptr, 1) : E_FAIL;
            if (SUCCEEDED(result)) result = renderer->SaveTextureToFile(file.string().c_str(), texture->GetGFXObject(), 3);
            if (to) to->Release();
            if (from) from->Release();
        }
        if (renderer) renderer->Release();
        if (depth) depth->Release();
        if (target) target->Release();
        return result;
    });
    node->Release();
    EXPECT_EQ(hr, S_OK) << file;
    std::vector<uint32_t> pixels = SUCCEEDED(hr) ? TexturePixels(texture, w, h) : std::vector<uint32_t>{};
    if (texture) texture->Release();
    return pixels;
}

// Pixels that differ between two pictures of one size within the rectangle.
inline size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int w, RECT r)
{
    size_t n = 0;
    if (a.size() != b.size()) return a.size() + b.size();
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += a[size_t(y) * w + x] != b[size_t(y) * w + x];
    return n;
}

} // namespace bxtest
