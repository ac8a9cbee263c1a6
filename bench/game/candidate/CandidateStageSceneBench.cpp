// The candidate scenes on the shipped art at 320x240 on the offscreen device, without the render
// thread: a frame of the stage in victory (candidate and running mate hopping under the three
// confetti effects), a frame of the studio (candidate and host at "Cam_Question") and a frame of
// the creator's set (backdrop, the title line-up and the pedestal candidate at "Cam_Title", outlines off and on); each
// frame is the scenes' and particles' update and the draw until the device has finished (one
// pixel read back); and a close-up picture's time from request to finished texture at three sizes. "particles" counts the confetti drawn per frame. Its own main: the scenes
// come from the candidate tests' fixture.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/scene/CParticleEffectManager.h"
#include "game/candidate/CCandidateGraphic.h"
#include "game/candidate/CCandidateInterviewScene.h"
#include "game/candidate/CCandidateSetupScene.h"
#include "game/candidate/CCandidateStageScene.h"
#include "game/content/CCandidateFileList.h"
#include "game/scene/CandidateGraphics.h"
#include "tests/game/candidate/CandidateSceneSupport.h"

namespace bxtest {
namespace {

class CandidateSceneBench : public CandidateSceneTest {
protected:
    void TearDown() override
    {
        if (config_) config_->Release();
        ReleaseCandidateScenes();
        DestroyParticleEffectManager();
        CandidateSceneTest::TearDown();
    }

    // One frame of the game, finished on the device.
    void FinishedFrame()
    {
        SceneFrame(1.0f / 60);
        benchmark::DoNotOptimize(RectPixels(0, 0, 0, 0));
    }

    void StageVictory(benchmark::State& state)
    {
        auto* stage = dynamic_cast<CCandidateStageScene*>(GetCandidateScene(CCandidateScene::kStage));
        shown_ = stage;
        stage->SetCameraName("Cam_Endgame");
        stage->CreateScene();
        if (!SceneFramesUntil([stage] { return stage->GetCameraName().empty(); })) {
            state.SkipWithError("the stage's camera was never set up");
            stage->Release();
            return;
        }
        GiveViewport();
        stage->SetStageMode(3);
        stage->SetCandidateConfig(config_);
        stage->SetRunningMateConfig(config_);
        stage->PlaceCandidates();
        SceneFramesUntil([stage] { return FigureReady(stage->GetCandidateNode()) && FigureReady(stage->GetRunningMateNode()); });
        stage->RequestAnimation(1);
        for (int i = 0; i < 90; ++i) SceneFrame(1.0f / 60);   // the confetti falling
        uint64_t particles = 0;
        for (auto _ : state) {
            FinishedFrame();
            particles += GetParticleEffectManager()->GetParticlesDrawn();
        }
        state.counters["particles"] =
            benchmark::Counter(static_cast<double>(particles), benchmark::Counter::kAvgIterations);
        state.counters["effects"] = static_cast<double>(GetParticleEffectManager()->GetEffectCount());
        stage->Release();
    }

    void StudioFrame(benchmark::State& state)
    {
        auto* interview = dynamic_cast<CCandidateInterviewScene*>(GetCandidateScene(CCandidateScene::kInterview));
        shown_ = interview;
        interview->SetCameraName("Cam_Question");
        interview->Build();
        interview->SetStudio("Stage_Studio.x");
        if (!SceneFramesUntil([interview] { return interview->GetCameraName().empty(); })) {
            state.SkipWithError("the studio's camera was never set up");
            interview->Release();
            return;
        }
        GiveViewport();
        CCandidateConfig* host = GetCandidateConfigFromFile("GenericMale");
        interview->SetCandidateConfig(config_);
        interview->SetHostConfig(host);
        interview->PlacePeople();
        SceneFramesUntil([interview] {
            return FigureReady(interview->GetCandidateNode()) && FigureReady(interview->GetHostNode());
        });
        interview->FaceEachOther();
        for (auto _ : state) FinishedFrame();
        if (host) host->Release();
        interview->Release();
    }

    // Argument: the candidates' outline copies off (0) or on (1), as the display setting makes them.
    void CreatorFrame(benchmark::State& state)
    {
        const bool outlines = IsCandidateOutlinesOn();
        SetCandidateOutlines(static_cast<int32_t>(state.range(0)));
        CCandidateFileList::Create();
        for (const char* name : {"AmbroseTellerman", "Archie", "DesmondWhitlock", "GarrisonThale"})
            CCandidateFileList::Get()->LoadCandidateFile(
                (contentDir() / "Data" / "English" / (std::string(name) + ".candidatexml")).string().c_str());
        auto* setup = dynamic_cast<CCandidateSetupScene*>(GetCandidateScene(CCandidateScene::kSetup));
        shown_ = setup;
        setup->SetCamera("Cam_Title", 0.0f, 0);
        setup->Build();
        if (SceneFramesUntil([setup] { return setup->GetCameraName().empty(); })) {
            GiveViewport();
            setup->SetConfig(config_, 1);
            setup->RebuildCandidate();
            SceneFramesUntil([setup] {
                for (int32_t i = 0; i < 4; ++i)
                    if (setup->GetTitleNode(i) && !FigureReady(setup->GetTitleNode(i))) return false;
                return FigureReady(setup->GetCandidateNode());
            });
            for (auto _ : state) FinishedFrame();
        } else {
            state.SkipWithError("the set's camera was never set up");
        }
        setup->Release();
        ReleaseCandidateScene(CCandidateScene::kSetup);
        CCandidateFileList::Destroy();
        SetCandidateOutlines(outlines ? 1 : 0);
    }

    // A close-up's time from request to finished texture, warm (appearance and models loaded by a
    // first picture); arguments width and height. Each picture is new (its own name).
    void Thumbnail(benchmark::State& state)
    {
        const int32_t width = static_cast<int32_t>(state.range(0)), height = static_cast<int32_t>(state.range(1));
        int n = 0;
        const auto picture = [&] {
            const std::string name = "bench" + std::to_string(width) + "_" + std::to_string(n++);
            CTextureWrapper* t = CreateCandidateImage(name.c_str(), width, height, config_, 0, nullptr);
            const bool done = t && UntilQueueEmpty();
            if (t) t->Release();
            return done;
        };
        if (!picture()) {
            state.SkipWithError("no picture");
            return;
        }
        for (auto _ : state)
            if (!picture()) state.SkipWithError("a picture never finished");
    }

    CCandidateConfig* config_ = nullptr;
};

TEST_P(CandidateSceneBench, Frames)
{
    CreateParticleEffectManager();
    config_ = ColouredConfig();
    ASSERT_NE(config_, nullptr);
    benchmark::RegisterBenchmark("BM_StageVictoryFrame", [this](benchmark::State& s) { StageVictory(s); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(120);
    benchmark::RegisterBenchmark("BM_StudioFrame", [this](benchmark::State& s) { StudioFrame(s); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(120);
    benchmark::RegisterBenchmark("BM_CreatorFrame", [this](benchmark::State& s) { CreatorFrame(s); })
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(120);
    benchmark::RegisterBenchmark("BM_CloseUpThumbnail", [this](benchmark::State& s) { Thumbnail(s); })
        ->Args({64, 64})
        ->Args({211, 256})
        ->Args({512, 512})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RunSpecifiedBenchmarks();
}

INSTANTIATE_TEST_SUITE_P(Offscreen, CandidateSceneBench, ::testing::Values(false));

} // namespace
} // namespace bxtest

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    benchmark::Initialize(&argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    benchmark::Shutdown();
    return result;
}
