// The candidate editor in the running program at its 1024x768 window, drawn offscreen on the main
// thread, reached as a player reaches it (title menu, world set-up, a new candidate, "Customize").
// A frame is one pass of the program's main loop: the scene's update and draw and the window tree.
// The open editor's frame with the figures' outlines off and on; a colour preview on the jacket
// until the figure is ready again, and a move of the nose's size slider with the frame that shows
// it ("frames" counts the frames each takes).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchMain.h"
#include "engine/scene/ISceneNode.h"
#include "engine/ui/MWin.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateGraphic.h"
#include "game/candidate/CCandidateSetupScene.h"
#include "game/candidate/CCandidateWnd.h"
#include "game/candidate/ICandidateGraphic.h"
#include "tests/game/screens/ProgramDriver.h"

namespace {

using roads::ProgramDriver;

bool FigureReady(ISceneNode* node)
{
    ICandidateGraphic* g = nullptr;
    if (!node || !node->QueryInterface(IID_ICandidateGraphic, reinterpret_cast<void**>(&g)) || !g) return false;
    const bool ready = g->IsReady();
    g->Release();
    return ready;
}

// The program, once per run, with the editor open on a new candidate.
struct OpenEditor {
    OpenEditor()
    {
        if (!driver.Start("-W") || !driver.WaitForScreen(GameScreen::MainMenu, 3000)) return;
        if (!driver.Click(GameScreen::MainMenu, "Title_Button_1") || !driver.WaitForScreen(GameScreen::WorldSetup)) return;
        if (!driver.Click(GameScreen::WorldSetup, "Create") || !driver.WaitForScreen(GameScreen::CandidateSetup, 1200)) return;
        if (!driver.Click(GameScreen::CandidateSetup, "CanNewBtn")) return;
        driver.WaitFor([] {
            MWin* customize = ProgramDriver::Control(GameScreen::CandidateSetup, "New_Custom_Button");
            return customize && !customize->IsHiddenInTree();
        }, 300);
        if (!driver.Click(GameScreen::CandidateSetup, "New_Name_First_Value")) return;
        driver.TypeText("Bench");
        if (!driver.Click(GameScreen::CandidateSetup, "New_Custom_Button") || !driver.WaitForScreen(GameScreen::Candidate, 600))
            return;
        editor = dynamic_cast<CCandidateWnd*>(GetGameScreen(GameScreen::Candidate));
        scene = dynamic_cast<CCandidateSetupScene*>(GetCandidateScene(0));
        if (scene) scene->Release();   // the editor holds it
        ready = editor && scene && editor->GetWorkingConfig() && UntilFigureReady() >= 0;
    }
    // Frames until the editor's figure is whole; -1 when it never is.
    int UntilFigureReady()
    {
        for (int frames = 1; frames <= 600; ++frames) {
            driver.Frame();
            if (FigureReady(scene->GetCandidateNode())) return frames;
        }
        return -1;
    }

    ProgramDriver driver;
    CCandidateWnd* editor = nullptr;
    CCandidateSetupScene* scene = nullptr;
    bool ready = false;
};

std::unique_ptr<OpenEditor>& TheSlot()
{
    static std::unique_ptr<OpenEditor> program;
    return program;
}

OpenEditor& Program()
{
    std::unique_ptr<OpenEditor>& program = TheSlot();
    if (!program) program = std::make_unique<OpenEditor>();
    return *program;
}

// Argument: the figures' outline copies off (0) or on (1), the figure rebuilt with the setting.
void BM_OpenEditorFrame(benchmark::State& state)
{
    OpenEditor& program = Program();
    if (!program.ready) {
        state.SkipWithError("the editor never opened");
        return;
    }
    const bool outlines = IsCandidateOutlinesOn();
    SetCandidateOutlines(static_cast<int32_t>(state.range(0)));
    program.scene->RebuildCandidate();
    if (program.UntilFigureReady() < 0) state.SkipWithError("the figure was never ready");
    for (auto _ : state) program.driver.Frame();
    SetCandidateOutlines(outlines ? 1 : 0);
}
BENCHMARK(BM_OpenEditorFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Each iteration makes one change, then counts the frames until the figure is whole again.
template <typename Change>
void FramesUntilReady(benchmark::State& state, OpenEditor& program, Change change)
{
    int64_t frames = 0;
    for (auto _ : state) {
        change();
        const int taken = program.UntilFigureReady();
        if (taken < 0) {
            state.SkipWithError("the figure was never ready");
            break;
        }
        frames += taken;
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}

// The jacket's colour previewed as the picker does it, then frames until the figure is whole.
void BM_ColourPreviewUntilReady(benchmark::State& state)
{
    OpenEditor& program = Program();
    if (!program.ready) {
        state.SkipWithError("the editor never opened");
        return;
    }
    uint32_t colour = 0xFF102030u;
    FramesUntilReady(state, program, [&] {
        colour ^= 0x00406080u;
        program.editor->GetWorkingConfig()->SetMaterialColor(4, colour);
        program.scene->RebuildCandidate();
    });
}
BENCHMARK(BM_ColourPreviewUntilReady)->Unit(benchmark::kMillisecond);

// The nose's size slider moved as its notification arrives, then frames until the figure is whole
// (a change of placement needs no rebuild: it shows on the next frame).
void BM_SliderChangeUntilShown(benchmark::State& state)
{
    OpenEditor& program = Program();
    if (!program.ready) {
        state.SkipWithError("the editor never opened");
        return;
    }
    CCandidateWnd* editor = program.editor;
    editor->SelectPart(CCandidateConfig::kNose, CCandidateWnd::kNoPart);
    int32_t position = 30;
    FramesUntilReady(state, program, [&] {
        position = 100 - position;
        editor->SetControlPosition(CCandidateWnd::kSizeSlider, position);
        editor->HandleEvent(editor, MWinMsg::Word(0x8301, CCandidateWnd::kSizeSlider), position, 0);
    });
}
BENCHMARK(BM_SliderChangeUntilShown)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The program goes before main returns, its installed copy in a temporary folder with it.
    return bxbench::RunBenchmarks(argc, argv, [] { TheSlot().reset(); });
}
