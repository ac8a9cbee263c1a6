// The print shop's preview drawn on an offscreen device: the selected poster drawn into its
// picture, each typed character drawing it again into the same target and picture; the poster
// printed on the default printer of a private cupsd.
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/render/IGFXSurface.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "engine/ui/LayoutPacks.h"
#include "game/content/ContentFactories.h"
#include "game/shell/GameStrings.h"
#include "game/screens/CPrintShopTemplate.h"
#include "game/screens/CPrintShopWnd.h"
#include "game/screens/CPrintingWnd.h"
#include "game/shell/GameScreens.h"
#include "tests/engine/ui/WindowDrawFixture.h"
#include "tests/platform/print/PrivateCups.h"
#include "tests/support/TestPaths.h"

using namespace bxtest;

namespace {

struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 1024; }
    int32_t GetScreenHeight() override { return 768; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

class PrintShopPreviewTest : public WindowDrawTest {
protected:
    void SetUp() override
    {
        MWin::SetWindowHost(&host);
        WindowDrawTest::SetUp();
        SetDebugLogPath((dir / "debug.err").string().c_str());
        ASSERT_GT(manager_->GetFontManager()->LoadPrivateFonts((contentDir() / "fonts").string().c_str(), "*.ttf"), 0);
        ASSERT_EQ(strings.LoadFile((contentDir() / "Data" / "English" / "PrintShopWnd.str").string().c_str()), S_OK);
        SetStringTables(&strings);
        IKVPackManager* packs = nullptr;
        ASSERT_TRUE(CreatePackManager(&packs, true));
        SetGlobalPackManager(packs);
        ClearLayoutCache();
        ClearUserTypes();
        ASSERT_GE(RegisterLayoutPacks((contentDir() / "Screens").string().c_str(), true), 1);
        InstallContentFactories();
        CreatePrintShopTemplateList();
        ASSERT_EQ(LoadGenericXMLFile((contentDir() / "Data" / "English" / "PrintShopTemplates.xml").string().c_str(),
                                     nullptr, 0, nullptr),
                  S_OK);
        root = new MWin(nullptr);
        root->SetSize(1024, 768);
        root->CreateDrawRoot();
        shop = static_cast<CPrintShopWnd*>(CreatePrintShopWnd(root));
    }
    void TearDown() override
    {
        for (uint32_t i = 0; i < GetPrintShopTemplateCount(); ++i) {
            CPrintShopTemplate* t = GetPrintShopTemplate(i);
            t->DestroyWindow();
            t->Release();
        }
        WindowDrawTest::TearDown();
        DestroyPrintShopTemplateList();
        ClearUserTypes();
        ClearLayoutCache();
        SetGlobalPackManager(nullptr);
        CKVObjectDef::SetImagesFromPack(false);
        SetStringTables(nullptr);
        MWin::SetWindowHost(nullptr);
    }
    // The preview picture's pixels (0xRRGGBB), read from the picture the screen shows.
    std::vector<uint32_t> PreviewPixels(int w, int h)
    {
        std::vector<uint32_t> out;
        const std::string name = "PrintShopPreview_" + std::to_string(w) + "_" + std::to_string(h);
        CTextureWrapper* texture = GetResourceManager()->GetUnmanagedTexture(name.c_str(), w, h, 1, 21, 3, false, false);
        if (!texture) return out;
        IGFXSurface* surface = nullptr;
        if (SUCCEEDED(texture->GetSurfaceLevel(0, &surface)) && surface) {
            GFXLockedRect locked{};
            if (SUCCEEDED(surface->LockRect(&locked, nullptr, GFXMAP_READ))) {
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
        texture->Release();
        return out;
    }
    static size_t NotWhite(const std::vector<uint32_t>& pixels)
    {
        size_t n = 0;
        for (uint32_t p : pixels) n += p != 0xFFFFFFu;
        return n;
    }

    void Open()
    {
        shop->LoadLayout();
        for (int pass = 0; pass < 50 && !shop->IsReady(); ++pass) manager_->ExecuteTaskPass();   // the pack's pictures
        ASSERT_TRUE(shop->IsReady());
        static_cast<classEditFieldWin*>(shop)->Show();
    }
    std::string Log() { return readFile(dir / "debug.err"); }

    Host host;
    StringTableManager strings;
    TempDir dir;
    MWin* root = nullptr;
    CPrintShopWnd* shop = nullptr;
};

TEST_F(PrintShopPreviewTest, TheSelectedPosterIsDrawnAndRedrawnForEachCharacter)
{
    Open();
    ASSERT_EQ(shop->GetList()->GetEntryCount(), 3);
    CPrintShopTemplate* poster = shop->GetSelectedTemplate();
    ASSERT_NE(poster, nullptr);
    const int w = poster->GetKVPackWidth(), h = poster->GetKVPackHeight();
    poster->Release();

    const std::vector<uint32_t> empty = PreviewPixels(w, h);
    ASSERT_EQ(empty.size(), size_t(w) * h);
    EXPECT_GT(NotWhite(empty), 0u);   // the poster's own art
    MWin* picture = shop->GetControl(CPrintShopWnd::kPreview);
    ASSERT_NE(picture->GetPainter(), nullptr);

    MWin* entry = shop->GetControl(CPrintShopWnd::kSlogan);
    MWin::SetFocus(entry);
    std::vector<uint32_t> before = empty;
    for (const char* text : {"V", "o", "t", "e"}) {
        MWin::SendMessage(entry, MWinMsg::Word(MWinMsg::Character), static_cast<unsigned char>(*text), 0);
        const std::vector<uint32_t> after = PreviewPixels(w, h);
        EXPECT_NE(after, before) << text;   // the slogan's pixels changed
        before = after;
    }
    EXPECT_EQ(std::string(shop->GetEntryText(CPrintShopWnd::kSlogan)), "Vote");
    // Fifty more keystrokes reuse the preview's target, depth surface and picture.
    const size_t cached = GetResourceManager()->GetCachedCount();
    for (int i = 0; i < 50; ++i)
        MWin::SendMessage(entry, MWinMsg::Word(MWinMsg::Character), static_cast<unsigned char>('a' + i % 26), 0);
    EXPECT_EQ(GetResourceManager()->GetCachedCount(), cached);
    // The preview as drawn, for review (under the build folder).
    const std::string name = "PrintShopPreview_" + std::to_string(w) + "_" + std::to_string(h);
    if (CTextureWrapper* texture = GetResourceManager()->GetUnmanagedTexture(name.c_str(), w, h, 1, 21, 3, false, false)) {
        const std::filesystem::path shots = std::filesystem::current_path() / "print-shop-shots";
        std::filesystem::create_directories(shots);
        EXPECT_EQ(renderer_->SaveTextureToFile((shots / "preview.png").string().c_str(), texture->GetGFXObject(), 3), S_OK);
        texture->Release();
    }
    EXPECT_EQ(readFile(dir / "debug.err").find("FAILED"), std::string::npos) << readFile(dir / "debug.err");
}

TEST_F(PrintShopPreviewTest, TheSelectedPosterIsPrintedOnTheDefaultPrinter)
{
    PrivateCups cups;
    ASSERT_TRUE(cups.running());
    Open();
    ASSERT_EQ(shop->GetList()->GetEntryCount(), 3);
    CPrintingWnd* notice = shop->GetPrintingNotice();
    ASSERT_NE(notice, nullptr);

    // No default printer: the line, and the notice hidden again.
    EXPECT_TRUE(shop->StartPrint());
    EXPECT_NE(Log().find("FAILED to print because there is no default printer"), std::string::npos) << Log();
    EXPECT_TRUE(notice->IsHiddenInTree());

    const struct {
        int32_t row;
        const char* queue;
        const char* orientation;
    } cases[] = {{0, "Posters", "Page Orientation: Portrait"}, {1, "Stickers", "Page Orientation: Landscape"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue);
        ASSERT_TRUE(cups.addQueue(c.queue));
        ASSERT_TRUE(cups.setDefault(c.queue));
        shop->GetList()->SelectById(c.row, 1);
        MWin* entry = shop->GetControl(CPrintShopWnd::kSlogan);
        for (char ch : std::string("Win"))
            MWin::SendMessage(entry, MWinMsg::Word(MWinMsg::Character), static_cast<unsigned char>(ch), 0);
        const size_t from = Log().size();
        EXPECT_TRUE(shop->StartPrint());
        const std::string log = Log().substr(from);
        const size_t started = log.find("Printing Started");
        const size_t finished = log.find("Printing Finished");
        ASSERT_NE(started, std::string::npos) << log;
        ASSERT_NE(finished, std::string::npos) << log;
        EXPECT_LT(started, finished);
        EXPECT_NE(log.find(c.orientation), std::string::npos) << log;
        EXPECT_EQ(log.find("FAILED"), std::string::npos) << log;
        EXPECT_TRUE(notice->IsHiddenInTree());

        ASSERT_TRUE(cups.waitForOutput(c.queue));
        const std::string info = run("pdfinfo '" + cups.outputOf(c.queue) + "'");
        EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
        // The poster's art is on the paper.
        TempDir pages;
        run("pdftoppm -r 36 -f 1 -l 1 -singlefile '" + cups.outputOf(c.queue) + "' '" + (pages / "page").string() + "'");
        const std::string ppm = readFile(pages / "page.ppm");
        size_t coloured = 0;
        for (size_t i = ppm.size() / 4; i < ppm.size(); ++i) coloured += static_cast<unsigned char>(ppm[i]) < 200;
        EXPECT_GT(coloured, 1000u);
    }
}

}   // namespace
