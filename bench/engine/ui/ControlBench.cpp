// Benchmarks of the controls against a 60 fps frame (16 ms): adding 10,000 sorted items to a
// list box and drawing one page of it; formatting a 50 KB text in a formatted text window;
// typing into a 200-character entry field with one draw-tree build per key (run with
// SDL_VIDEODRIVER=offscreen).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IRenderer.h"
#include "engine/ui/EntryField.h"
#include "engine/ui/FormattedTextWin.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/MWin.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/support/TestPaths.h"

namespace {

// Lobby-like names in no order: a deterministic mix of letters.
std::string Name(uint32_t k)
{
    // Unsigned arithmetic wraps by definition, so a given k yields the same name on every run. For
    // k = 0 the start value is 12345, and 12345 % 26 = 21 makes the first letter V.
    uint32_t x = k * 2654435761u + 12345u;
    std::string name;
    for (int i = 0; i < 8; ++i) {
        name.push_back(static_cast<char>((i == 0 ? 'A' : 'a') + x % 26));
        x = x * 1103515245u + 12345u;
    }
    // The number keeps names distinct even if two values of k give the same eight letters.
    return name + " " + std::to_string(k);
}

// Brings up a device, one font and a root window for the benchmarks that draw or format text. The
// draw manager must be set and initialized before the renderer, fonts and draw root are asked for,
// and font holds the name that the controls later pass to SetFontName.
struct Screen {
    Screen()
    {
        window = bx::d3d9::CreateSdlWindow("control bench", 1280, 720, false);
        manager = new CDrawManager;
        SetDrawManager(manager);
        int32_t windowed = 1, multisample = 0;
        manager->InitializeDevice(window, 1280, 720, &windowed, &multisample);
        IRenderer* renderer = manager->GetRenderer();
        IGFXEffect* effect = nullptr;
        renderer->CreateEffectFromFile(&effect, (bxtest::contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string().c_str(),
                                       nullptr, 0);
        manager->InitializeScreenSpaceEffect(effect);
        if (effect) effect->Release();
        // The renderer reference obtained above is given back once the effect has been created and
        // handed over.
        renderer->Release();
        CreateResourceManager();
        CFontManager* fonts = manager->GetFontManager();
        std::string face;
        // The face name comes back from the font file and is then used to look up the font, so it
        // is not written out here.
        fonts->AddPrivateFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &face);
        fonts->FindOrCreateFont(&font, face.c_str(), -14, false, false, true, true);
        root = new MWin(nullptr);
        root->SetSize(1280, 720);
        root->CreateDrawRoot();
        manager->ExecuteTaskPass();
    }
    // Draws one frame on the calling thread. The local reference keeps the top node alive while
    // the tree is built; once it has been passed to SetRootNode and released, this function must
    // not touch it again.
    void Frame()
    {
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        root->BuildDrawTree(top);
        manager->SetRootNode(top);
        top->Release();
        manager->RenderFrame();
    }
    HWND window = nullptr;
    CDrawManager* manager = nullptr;
    std::string font;
    MWin* root = nullptr;
};

// Created on the first call and shared afterwards, so a benchmark must delete the controls it adds
// to the root or they would stay in later frames.
Screen& TheScreen()
{
    static Screen screen;
    return screen;
}

void BM_AddSortedItems(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    std::vector<std::string> names;
    // Names are made ahead of the loop, so building strings is not counted as adding items.
    for (uint32_t k = 0; k < count; ++k) names.push_back(Name(k));
    ListBox list(nullptr, nullptr, 1);
    list.SetLineHeight(16);
    list.SetSize(300, 480);
    for (auto _ : state) {
        for (uint32_t k = 0; k < count; ++k) list.AddItem(names[k].c_str(), int32_t(k), ListBox::kSorted, 0, 0);
        benchmark::DoNotOptimize(list.GetItemCount());
        state.PauseTiming();   // emptying the list is not adding to it
        list.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddSortedItems)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ClearItems(benchmark::State& state)
{
    ListBox list(nullptr, nullptr, 1);
    for (auto _ : state) {
        state.PauseTiming();
        // Refilled with the clock paused; only the Clear below is measured, with 10,000 items in
        // the list every time.
        for (uint32_t k = 0; k < 10000; ++k) list.AddItem(Name(k).c_str(), int32_t(k), ListBox::kSorted, 0, 0);
        state.ResumeTiming();
        list.Clear();
    }
}
BENCHMARK(BM_ClearItems)->Unit(benchmark::kMillisecond);

void BM_DrawListPage(benchmark::State& state)
{
    Screen& s = TheScreen();
    auto* list = new ListBox(s.root, nullptr, 2);
    list->SetFontName(s.font.c_str());
    list->SetTextFormat(0x20);
    list->SetLineHeight(16);
    list->SetSize(300, 480);
    // Appended rather than sorted, since filling the list is only setup here.
    for (uint32_t k = 0; k < 10000; ++k) list->AddItem(Name(k).c_str(), int32_t(k), ListBox::kEnd, 0, 0);
    // Starts in the middle of the list; at 16 pixels a line, a height of 480 has room for 30 of
    // the 10,000 items.
    list->SetTop(5000);
    for (auto _ : state) {
        // Marked dirty for every frame, so the measurement does not depend on how an unchanged
        // list is treated.
        list->SetDirty();
        s.Frame();
    }
    delete list;
}
BENCHMARK(BM_DrawListPage)->Unit(benchmark::kMillisecond);

void BM_Format50KText(benchmark::State& state)
{
    Screen& s = TheScreen();
    auto* text = new FormattedTextWin(s.root, 3);
    text->SetFontName(s.font.c_str());
    text->SetTextFormat(0x10);
    text->SetSize(600, 400);
    std::string body[2];
    for (int v = 0; v < 2; ++v) {
        // The second text starts one name later, so the two differ from their first word. Every
        // twelfth name ends a line, and filling stops at the first name that reaches 51,200 bytes.
        for (uint32_t k = 0; body[v].size() < 50 * 1024; ++k) body[v] += Name(k + v) + (k % 12 == 11 ? "\n" : " ");
    }
    int v = 0;
    for (auto _ : state) {
        text->SetText(body[v ^= 1].c_str());   // a different text each time: formatted again
        benchmark::DoNotOptimize(text->GetLineCount());
    }
    delete text;
}
BENCHMARK(BM_Format50KText)->Unit(benchmark::kMillisecond);

void BM_TypeIntoEntryField(benchmark::State& state)
{
    Screen& s = TheScreen();
    auto* field = new EntryField(s.root, nullptr, 4);
    field->SetFontName(s.font.c_str());
    field->SetTextFormat(0x24);
    field->SetPosition(10, 600);
    field->SetSize(300, 24);
    field->SetText(std::string(199, 'x').c_str());
    MWin::SetFocus(field);
    // Puts the caret at the end, so that Backspace later removes the letter just typed. The field
    // is given the focus first.
    MWin::SendMessage(field, MWinMsg::Word(MWinMsg::KeyDown), MWinKey::End, 0);
    int n = 0;
    for (auto _ : state) {
        // Type a letter and take it back: the field stays at 200 characters.
        const uint32_t code = (++n & 1) ? uint32_t('a' + n % 26) : MWinKey::Backspace;
        // Letters go as character messages and Backspace as a key press. With n = 1 a "b" brings
        // the 199 characters to 200, and with n = 2 it is taken away again.
        MWin::SendMessage(field, MWinMsg::Word((n & 1) ? MWinMsg::Character : MWinMsg::KeyDown), code, 0);
        s.Frame();
    }
    // The focus is dropped before the field that holds it is deleted.
    MWin::KillFocus();
    delete field;
}
BENCHMARK(BM_TypeIntoEntryField)->Unit(benchmark::kMicrosecond);

}   // namespace
