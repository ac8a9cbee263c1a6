// The news ticker's frame with 50 pending texts (update and the hand-over of the visible ones to
// the draw node), and the popup manager's show of a ready window with 40 queued requests.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/ui/IWindowHost.h"
#include "engine/ui/MWin.h"
#include "engine/ui/classEditFieldWin.h"
#include "game/screens/CTicker.h"
#include "game/screens/CTickerNode.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/MilestoneEvents.h"

namespace {

SIZE EightPerChar(const std::string&, const std::string& text) { return SIZE{static_cast<LONG>(8 * text.size()), 16}; }

void BM_TickerFrameWith50Texts(benchmark::State& state)
{
    CTicker ticker;
    ticker.SetMeasure(EightPerChar);
    ticker.SetRect(RECT{0, 690, 1280, 710});
    auto refill = [&] {
        while (ticker.GetEntries().size() < 50) ticker.AddText("[Week 12] Ad campaign launched in Ohio by the challenger");
    };
    refill();
    auto* node = new CTickerNode;
    node->AddRef();
    for (auto _ : state) {
        ticker.Update(16);
        node->SetEntries(ticker.GetVisibleEntries());
        benchmark::DoNotOptimize(node->GetEntries().data());
        if (ticker.GetEntries().size() < 50) {
            state.PauseTiming();
            refill();
            state.ResumeTiming();
        }
    }
    node->Release();
}
BENCHMARK(BM_TickerFrameWith50Texts);

struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 1280; }
    int32_t GetScreenHeight() override { return 720; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

// A ready dialog that shows without a layout.
class ReadyDialog : public classEditFieldWin {
public:
    using classEditFieldWin::classEditFieldWin;
    int32_t IsReady() override { return 1; }
    void Show() override { MWin::Show(); }
};

// One show of the front request (kind 25) while 40 requests wait, then its close and the
// manager's removal of the request, and the request queued again at the back.
void BM_ShowByKindWith40Queued(benchmark::State& state)
{
    Host host;
    MWin::SetWindowHost(&host);
    auto* root = new MWin(nullptr);
    root->SetSize(1280, 720);
    auto* dialog = new ReadyDialog(root);
    CloseMilestoneEvents();
    SignalMilestone(Milestone::InitialWindowsCreated);
    {
        CBXPopupManager popups;
        popups.SetKindWindow(25, dialog);
        for (int i = 0; i < 40; ++i) popups.QueuePopup(25, 0);
        for (auto _ : state) {
            popups.ShowByKind(0);
            dialog->MWin::Hide(0);
            popups.Update();
            popups.QueuePopup(25, 0);
        }
        popups.Clear(0);
    }
    CloseMilestoneEvents();
    root->DeleteAllChildren();
    delete root;
    MWin::SetWindowHost(nullptr);
}
BENCHMARK(BM_ShowByKindWith40Queued);

} // namespace


// The program's window services the popup table reaches.
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
