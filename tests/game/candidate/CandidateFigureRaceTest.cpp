// The candidate figure drawn on the render thread while the main thread updates it, moves its
// parts and changes its materials (run under ThreadSanitizer too).
#include "tests/game/candidate/CandidateFigureSupport.h"

namespace bxtest {
namespace {

// The render thread updates and draws the scene frame after frame (as the draw manager's scene
// node does) while the main thread moves parts, changes materials, pushes the spring and reads
// the face position.
class FigureRaceTest : public FigureTest {
public:
    void DrawOnce() { Frame(); }
};

TEST_P(FigureRaceTest, DrawingWhileTheMainThreadChangesTheFigure)
{
    CCandidateGraphic* g = MakeFigure();
    ASSERT_TRUE(UntilReady(g));
    // The looks the main thread switches between, made once (the batch registry keeps them).
    for (int look = 3; look >= 0; --look) {
        g->SetMaterialColor(4, 0.1f * static_cast<float>(look), 0, 0, 1);
        ASSERT_TRUE(UntilReady(g));
    }
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    class Drawing : public CDrawManagerTask {
    public:
        Drawing(FigureRaceTest* t, std::atomic<bool>& s, std::atomic<int>& f) : test_(t), stop_(s), frames_(f) {}
        void Execute() override
        {
            while (!stop_.load()) {
                test_->DrawOnce();
                frames_.fetch_add(1);
            }
            Complete();
        }

    private:
        FigureRaceTest* test_;
        std::atomic<bool>& stop_;
        std::atomic<int>& frames_;
    };
    auto* drawing = new Drawing(this, stop, frames);
    drawing->AddRef();
    manager_->QueueTask(drawing);
    // Changes keep coming until the render thread has drawn a good number of frames among them.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (int i = 0; (i < 40 || frames.load() < 20) && std::chrono::steady_clock::now() < end; ++i) {
        g->SetPartSize(CCandidateGraphic::kHead, 1.0f + 0.01f * static_cast<float>(i % 5));
        g->SetPartLeftRight(CCandidateGraphic::kProp, 0.01f * static_cast<float>(i % 7));
        g->AddBobPush(0.1f, 0.05f);
        if (i % 10 == 0) g->SetMaterialColor(4, 0.1f * static_cast<float>((i / 10) % 4), 0, 0, 1);
        g->SetShowBody(i % 3 != 0);
        D3DXVECTOR3 face;
        g->GetFacePosition(&face);
        std::this_thread::yield();
    }
    stop.store(true);
    OnRenderThread([] {});   // the drawing task has finished once this one runs
    drawing->Release();
    EXPECT_GE(frames.load(), 20);
}

INSTANTIATE_TEST_SUITE_P(RenderThread, FigureRaceTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return "Threaded"; });

} // namespace
} // namespace bxtest
