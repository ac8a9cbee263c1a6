// The print shop's preview on an offscreen device with the shipped content: one slogan keystroke
// (the poster filled, drawn into its target, copied into the preview picture and fitted) for a
// poster of 1024 x 768, and the first refresh of a template (its poster window made from its
// pack, then drawn). Goal: a keystroke within one frame at 60 frames a second on llvmpipe.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IRenderer.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/MWin.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/content/ContentFactories.h"
#include "game/screens/CPrintShopTemplate.h"
#include "game/screens/CPrintShopWnd.h"
#include "game/shell/GameScreens.h"
#include "game/shell/GameStrings.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/support/TestPaths.h"

// No main window here: the game's message senders post to none.
HWND GetMainWindowHandle() { return nullptr; }

namespace {

struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 1024; }
    int32_t GetScreenHeight() override { return 768; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

// One device and the print shop over the shipped content for the whole run; the first template
// made 1024 x 768 and selected.
struct Scene {
    Host host;
    StringTableManager strings;
    HWND window = nullptr;
    CDrawManager* manager = nullptr;
    MWin* root = nullptr;
    CPrintShopWnd* shop = nullptr;
    bool ready = false;

    Scene()
    {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        MWin::SetWindowHost(&host);
        window = bx::d3d9::CreateSdlWindow("print shop bench", 1024, 768, false);
        manager = new CDrawManager;
        SetDrawManager(manager);
        int32_t windowed = 1, multisample = 0;
        if (FAILED(manager->InitializeDevice(window, 1024, 768, &windowed, &multisample))) return;
        IRenderer* renderer = manager->GetRenderer();
        IGFXEffect* effect = nullptr;
        const std::string fx = (bxtest::contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
        renderer->CreateEffectFromFile(&effect, fx.c_str(), nullptr, 0);
        manager->InitializeScreenSpaceEffect(effect);
        if (effect) effect->Release();
        renderer->Release();
        CreateResourceManager();
        SetResourceBaseFolder("gfx");
        AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.png");
        manager->GetFontManager()->LoadPrivateFonts((bxtest::contentDir() / "fonts").string().c_str(), "*.ttf");
        strings.LoadFile((bxtest::contentDir() / "Data" / "English" / "PrintShopWnd.str").string().c_str());
        SetStringTables(&strings);
        IKVPackManager* packs = nullptr;
        if (!CreatePackManager(&packs, true)) return;
        SetGlobalPackManager(packs);
        RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), true);
        InstallContentFactories();
        CreatePrintShopTemplateList();
        LoadGenericXMLFile((bxtest::contentDir() / "Data" / "English" / "PrintShopTemplates.xml").string().c_str(), nullptr,
                           0, nullptr);
        if (CPrintShopTemplate* poster = GetPrintShopTemplate(0)) {
            poster->ReadAttribute("KVPackWidth", "1024");
            poster->ReadAttribute("KVPackHeight", "768");
            poster->Release();
        }
        root = new MWin(nullptr);
        root->SetSize(1024, 768);
        root->CreateDrawRoot();
        shop = static_cast<CPrintShopWnd*>(CreatePrintShopWnd(root));
        shop->LoadLayout();
        for (int pass = 0; pass < 50 && !shop->IsReady(); ++pass) manager->ExecuteTaskPass();
        if (!shop->IsReady()) return;
        static_cast<classEditFieldWin*>(shop)->Show();   // the first row selected and previewed
        ready = shop->UpdatePrintPreview() == S_OK;
    }

    void Type(char ch)
    {
        MWin* entry = shop->GetControl(CPrintShopWnd::kSlogan);
        MWin::SetFocus(entry);
        MWin::SendMessage(entry, MWinMsg::Word(MWinMsg::Character), static_cast<unsigned char>(ch), 0);
    }
};

Scene& TheScene()
{
    static Scene* scene = new Scene;   // lives to the end of the run
    return *scene;
}

void BM_SloganKeystroke(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no print shop");
        return;
    }
    int typed = 0;
    for (auto _ : state) {
        if (++typed == 150) {
            // The slogan stops at 200 characters: started again untimed.
            state.PauseTiming();
            scene.shop->SetEntryText(CPrintShopWnd::kSlogan, "", CPrintShopWnd::kSloganLength);
            typed = 1;
            state.ResumeTiming();
        }
        scene.Type(static_cast<char>('a' + typed % 26));
    }
}
BENCHMARK(BM_SloganKeystroke)->Unit(benchmark::kMillisecond);

// The template's poster window made afresh from its pack, filled and drawn.
void BM_FirstTemplateRefresh(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no print shop");
        return;
    }
    CPrintShopTemplate* poster = scene.shop->GetSelectedTemplate();
    for (auto _ : state) {
        state.PauseTiming();
        poster->DestroyWindow();
        MWin::FlushPendingDeletions();
        state.ResumeTiming();
        scene.shop->SelectTemplate(poster);
    }
    poster->Release();
}
BENCHMARK(BM_FirstTemplateRefresh)->Unit(benchmark::kMillisecond);

} // namespace
