// The candidate scenes on the shipped art on the offscreen device, without the render thread. At
// 320x240: a frame of the stage in victory (candidate and running mate hopping under the three
// confetti effects) and a frame of the studio (candidate and host at "Cam_Question"). At a game's
// 1024x768: a frame of the creator's set (backdrop, the title line-up and the pedestal candidate at
// "Cam_Title", outlines off and on), and a close-up picture's time from request to finished texture
// at three sizes, warm (appearance and models loaded) and cold (the configuration read from its file
// and the models from theirs). Each frame is the scenes' and particles' update and the draw until
// the device has finished (one pixel read back). "particles" counts the confetti drawn per frame.
// Its own main: the scenes come from the candidate tests' fixture.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/render/CResourceManager.h"
#include "engine/scene/CParticleEffectManager.h"
#include "engine/scene/IAnimationManager.h"
#include "game/candidate/CCandidateGraphic.h"
#include "game/candidate/CCandidateInterviewScene.h"
#include "game/candidate/CCandidateSetupScene.h"
#include "game/candidate/CCandidateStageScene.h"
#include "game/content/CCandidateFileList.h"
#include "game/candidate/CandidateGraphics.h"
#include "tests/game/candidate/CandidateSceneSupport.h"

namespace bxtest {
namespace {

class CandidateSceneBench : public CandidateSceneTest {
protected:
    using CandidateSceneTest::CandidateSceneTest;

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

    // A close-up's time from request to finished texture; arguments width, height and cold (1: the
    // configuration forgotten, the skinned models given up and every device object only the
    // resource cache holds freed before each picture, so the request reads the configuration and
    // the models again). Each picture is new (its own name); a first, untimed one loads everything.
    void Thumbnail(benchmark::State& state)
    {
        const int32_t width = static_cast<int32_t>(state.range(0)), height = static_cast<int32_t>(state.range(1));
        const bool cold = state.range(2) != 0;
        int n = 0;
        const auto picture = [&] {
            const std::string name = "bench" + std::to_string(width) + (cold ? "c" : "w") + std::to_string(n++);
            CCandidateConfig* config = GetCandidateConfigFromFile("GenericMale");
            CTextureWrapper* t = config ? CreateCandidateImage(name.c_str(), width, height, config, 0, nullptr) : nullptr;
            const bool done = t && UntilQueueEmpty();
            if (t) t->Release();
            if (config) config->Release();
            return done;
        };
        if (!picture()) {
            state.SkipWithError("no picture");
            return;
        }
        for (auto _ : state) {
            if (cold) {
                state.PauseTiming();
                ForgetCandidateConfigFile("GenericMale");
                OnRenderThread([] {
                    // The skinned models go first: they hold the model files' hierarchies.
                    CResourceManager* resources = GetResourceManager();
                    if (IAnimationManager* animation = resources->GetAnimationManager()) {
                        animation->Initialize();
                        animation->Release();
                    }
                    resources->DoMaintenance();
                });
                state.ResumeTiming();
            }
            if (!picture()) state.SkipWithError("a picture never finished");
        }
    }

    CCandidateConfig* config_ = nullptr;
};

// The creator's set and its pictures at the size the game runs at.
class CreatorSceneBench : public CandidateSceneBench {
protected:
    CreatorSceneBench() : CandidateSceneBench(1024, 768) {}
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::ClearRegisteredBenchmarks();
}

TEST_P(CreatorSceneBench, Frames)
{
    CreateParticleEffectManager();
    config_ = ColouredConfig();
    ASSERT_NE(config_, nullptr);
    benchmark::RegisterBenchmark("BM_CreatorFrame", [this](benchmark::State& s) { CreatorFrame(s); })
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("BM_CloseUpThumbnail", [this](benchmark::State& s) { Thumbnail(s); })
        ->ArgNames({"w", "h", "cold"})
        ->Args({64, 64, 0})
        ->Args({211, 256, 0})
        ->Args({512, 512, 0})
        ->Args({64, 64, 1})
        ->Args({211, 256, 1})
        ->Args({512, 512, 1})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::ClearRegisteredBenchmarks();
}

INSTANTIATE_TEST_SUITE_P(Offscreen, CandidateSceneBench, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(Offscreen, CreatorSceneBench, ::testing::Values(false));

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
