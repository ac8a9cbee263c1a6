// The program itself on a started campaign, driven in this process as a player drives it (the
// shipped content, offscreen video, a fixed seed, the computer on the other side): the frame rate
// of the main screen and of the screens a player opens from it, the End Week turn from the click
// to the next week on the main screen (the opponent's part and its popups included), and a quick
// save loaded from the game menu until the campaign runs again. The benchmark frames are the
// program's own main-loop passes (events, the game's loop, the draw and the present), so what the
// program does per frame beyond the screen benchmarks is in them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/BenchMain.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CCustomListBoxEntry.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/CSaveLoadEntryWnd.h"
#include "game/screens/CSaveLoadWnd.h"
#include "game/shell/GameScreens.h"
#include "tests/game/screens/PlaythroughPlayer.h"
#include "tests/game/screens/ProgramDriver.h"
#include "tests/support/TempDir.h"

namespace {

using roads::ProgramDriver;

constexpr unsigned kSeed = 20121106;
constexpr int kFramesPerFigure = 120;

// One program per process (one world per process): started at the first benchmark, in week 1 of a
// campaign, kept for the others.
struct Program {
    Program()
    {
        if (!driver.Start("-W")) {
            why = "the program did not start";
            return;
        }
        if (!player.StartCampaign(kSeed, why)) return;
        player.AnswerPopups();
        ready = true;
    }
    // The popups the player answers keep a picture of each kind, and the driver makes their
    // folder as it starts: beside the program, not in the working folder.
    struct Pictures {
        Pictures() { setenv("BX_ARTEFACT_DIR", folder.path().c_str(), 1); }
        bxtest::TempDir folder;
    } pictures;
    ProgramDriver driver;
    playthrough::Player player{driver, "program_turn_bench"};
    std::string why;
    bool ready = false;
};

std::unique_ptr<Program>& TheSlot()
{
    static std::unique_ptr<Program> program;
    return program;
}

Program& TheProgram()
{
    std::unique_ptr<Program>& program = TheSlot();
    if (!program) program = std::make_unique<Program>();
    return *program;
}

bool Ready(benchmark::State& state)
{
    Program& program = TheProgram();
    if (!program.ready) state.SkipWithError(("no campaign: " + program.why).c_str());
    return program.ready;
}

// Frames of the screen as it stands; one iteration is one pass of the program's main loop.
void Frames(benchmark::State& state)
{
    ProgramDriver& driver = TheProgram().driver;
    for (auto _ : state)
        if (!driver.Frame()) {
            state.SkipWithError("the program quit");
            break;
        }
}

void MainScreenFrame(benchmark::State& state)
{
    if (!Ready(state)) return;
    if (!ProgramDriver::Shown(GameScreen::Main)) return state.SkipWithError("no main screen");
    Frames(state);
}
BENCHMARK(MainScreenFrame)->Unit(benchmark::kMillisecond)->Iterations(kFramesPerFigure)->UseRealTime();

// A screen opened from the main screen by its button, its frames, then closed again.
struct Opened {
    const char* opener;
    GameScreen screen;
    const char* closer;
};

void OpenedScreenFrame(benchmark::State& state, Opened opened)
{
    if (!Ready(state)) return;
    Program& program = TheProgram();
    program.player.AnswerPopups();
    // The news fills at the first week's end: a run of this figure alone plays that week first.
    if (opened.screen == GameScreen::News && GetWorld()->GetCurrentWeek() <= 1) {
        std::string why;
        if (!program.player.EndWeek(why)) return state.SkipWithError(why.c_str());
        program.player.AnswerPopups();
    }
    if (!program.driver.Click(GameScreen::Main, opened.opener) || !program.driver.WaitForScreen(opened.screen, 300))
        return state.SkipWithError((std::string(opened.opener) + " opened nothing").c_str());
    // A first opening may bring its help pad: it is closed, and the screen settles for a few frames.
    program.player.AnswerPopups();
    program.driver.WaitFor([] { return false; }, 10);
    Frames(state);
    program.driver.Click(opened.screen, opened.closer);
    program.driver.WaitFor([&] { return !ProgramDriver::Shown(opened.screen); }, 120);
}
BENCHMARK_CAPTURE(OpenedScreenFrame, StateDetails,
                  Opened{CMainWnd::kControlNames[CMainWnd::kStateDetailsButton], GameScreen::StateDetails, "State_Done_Button"})
    ->Unit(benchmark::kMillisecond)->Iterations(kFramesPerFigure)->UseRealTime();
BENCHMARK_CAPTURE(OpenedScreenFrame, SpeechDialog, Opened{"Action_GiveSpeech_Button", GameScreen::Campaign, "BackBtn"})
    ->Unit(benchmark::kMillisecond)->Iterations(kFramesPerFigure)->UseRealTime();
BENCHMARK_CAPTURE(OpenedScreenFrame, AdDialog, Opened{"Action_CreateAD_Button", GameScreen::CreateAd, "BackBtn"})
    ->Unit(benchmark::kMillisecond)->Iterations(kFramesPerFigure)->UseRealTime();
BENCHMARK_CAPTURE(OpenedScreenFrame, Polls, Opened{"Infobar_Polls_Button", GameScreen::ExitPoll, "MainMenuBtn"})
    ->Unit(benchmark::kMillisecond)->Iterations(kFramesPerFigure)->UseRealTime();
BENCHMARK_CAPTURE(OpenedScreenFrame, Assets, Opened{"Candidate_Assets_Button", GameScreen::AssetInfo, "DoneButton"})
    ->Unit(benchmark::kMillisecond)->Iterations(kFramesPerFigure)->UseRealTime();

// From the End Week click to the next week on the main screen, the opponent's popups answered
// as they come (the player's own answering takes a frame each). The frames a week takes (the
// click's own four among them) tell a change of the turn's flow apart from a busy machine.
void EndWeek(benchmark::State& state)
{
    if (!Ready(state)) return;
    Program& program = TheProgram();
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        program.player.AnswerPopups();
        const long before = program.driver.Frames();
        state.ResumeTiming();
        std::string why;
        if (!program.player.EndWeek(why)) {
            state.SkipWithError(why.c_str());
            break;
        }
        frames += program.driver.Frames() - before;
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(EndWeek)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
// The news of the weeks played (the News button waits for the first week's end).
BENCHMARK_CAPTURE(OpenedScreenFrame, News, Opened{"Infobar_News_Button", GameScreen::News, "DoneBtn"})
    ->Unit(benchmark::kMillisecond)->Iterations(kFramesPerFigure)->UseRealTime();

// A quick save, then its load: from the Load click on the save screen until the campaign runs
// again in its week on the main screen (the save screen gone, the loading screen gone).
void LoadQuickSave(benchmark::State& state)
{
    if (!Ready(state)) return;
    Program& program = TheProgram();
    ProgramDriver& driver = program.driver;
    const uint32_t week = GetWorld()->GetCurrentWeek();
    std::string why;
    if (!program.player.QuickSave(why)) return state.SkipWithError(why.c_str());
    if (!driver.WaitFor([] { return ProgramDriver::Shown(GameScreen::Main) && !ProgramDriver::Shown(GameScreen::Options); }, 600))
        return state.SkipWithError("the quick save did not end");
    const std::string name = playthrough::SaveGameText("QuickSave");
    auto running = [week] {
        const classWorld* world = GetWorld();
        return GetGame()->IsCampaignRunning() && world && world->GetCurrentWeek() == week &&
               ProgramDriver::Shown(GameScreen::Main) && !ProgramDriver::Shown(GameScreen::SaveLoad) &&
               !ProgramDriver::Shown(GameScreen::Loading);
    };
    for (auto _ : state) {
        program.player.AnswerPopups();
        CSaveLoadWnd* screen = program.player.OpenSaveScreen() ? FindSaveLoadWnd() : nullptr;
        CCustomListBox* list = screen ? screen->GetList() : nullptr;
        MWin* row = nullptr;
        if (list)
            for (CCustomListBoxEntry* entry : list->GetEntries())
                if (auto* save = dynamic_cast<CSaveLoadEntryWnd*>(entry); save && save->GetSaveName() == name) row = save;
        MWin* load = ProgramDriver::Control(GameScreen::SaveLoad, "LoadSave_Button_2");
        if (!row || !driver.ClickWindow(row) || !driver.WaitFor([&] { return load && !load->IsDisabled(); }, 3000))
            return state.SkipWithError(("the quick save could not be chosen: " + playthrough::CampaignState()).c_str());
        const auto clicked = std::chrono::steady_clock::now();
        if (!driver.Click(GameScreen::SaveLoad, "LoadSave_Button_2") ||
            !driver.WaitFor([] { return ProgramDriver::Shown(GameScreen::Loading); }, 120) || !driver.WaitFor(running, 3000))
            return state.SkipWithError(("the load did not end: " + playthrough::CampaignState()).c_str());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count());
    }
}
BENCHMARK(LoadQuickSave)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv)
{
    // The program goes before main returns, its installed copy in a temporary folder with it.
    return bxbench::RunBenchmarks(argc, argv, [] { TheSlot().reset(); });
}
