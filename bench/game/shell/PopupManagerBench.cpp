// One frame of the game's popup manager with 40 queued requests: the common frame (a popup
// showing, the rest waiting) and the frame pair in which the shown popup closes and the next
// one opens.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/ui/IWindowHost.h"
#include "engine/ui/MWin.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/MilestoneEvents.h"

namespace {

constexpr int32_t kQueued = 40;

MWin* g_parent = nullptr;
std::vector<MWin*> g_windows;   // one per kind, reused

struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 1024; }
    int32_t GetScreenHeight() override { return 768; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

} // namespace

// Each kind has its window; showing it makes it the current popup.
void CBXPopupManager::ShowRequest(int32_t position)
{
    const int32_t kind = GetRequest(position).kind;
    if (kind < 0 || kind >= static_cast<int32_t>(g_windows.size())) return;
    MWin* window = g_windows[static_cast<size_t>(kind)];
    window->Show();
    if (position == 0) m_currentKind = kind;
    m_current = window;
}

namespace {

struct Scene {
    Scene()
    {
        MWin::SetWindowHost(&host);
        root = new MWin(nullptr);
        root->SetSize(1024, 768);
        g_parent = root;
        for (int32_t kind = 0; kind < 44; ++kind) {
            auto* window = new MWin(root);
            window->SetSize(200, 100);
            g_windows.push_back(window);
        }
        SignalMilestone(Milestone::InitialWindowsCreated);
        for (int32_t i = 0; i < kQueued; ++i) popups.QueuePopup(20 + i % 8, 0);   // no over kinds among them
        popups.Update();
    }
    ~Scene()
    {
        popups.Clear(0);
        root->DeleteAllChildren();
        delete root;
        g_windows.clear();
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetWindowHost(nullptr);
        CloseMilestoneEvents();
    }
    Host host;
    MWin* root = nullptr;
    CBXPopupManager popups;
};

void PopupFrameWhileOneShows(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        scene.popups.Update();
        benchmark::DoNotOptimize(scene.popups.GetCurrent());
    }
}
BENCHMARK(PopupFrameWhileOneShows);

void PopupFramesCloseAndOpenNext(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        const int32_t kind = scene.popups.GetCurrentKind();
        scene.popups.GetCurrent()->Hide(0);
        scene.popups.Update();   // the closed popup's request leaves
        scene.popups.QueuePopup(kind, 0);
        scene.popups.Update();   // the next one opens
        benchmark::DoNotOptimize(scene.popups.GetCurrent());
    }
    state.counters["queued"] = static_cast<double>(scene.popups.GetQueueLength());
}
BENCHMARK(PopupFramesCloseAndOpenNext);

} // namespace
