// The state's mesh record shared by the game thread (colours) and the render thread (graphics
// handed over and replaced by the mesh task).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "game/content/CState.h"
#include "game/content/CStateMesh.h"
#include "game/map/CStateMeshGraphic.h"

namespace {

struct StateWithMesh {
    CState* state = new CState;
    CStateMesh* mesh = new CStateMesh;
    StateWithMesh()
    {
        state->AddRef();
        mesh->AddRef();
        state->SetStateMesh(mesh);   // takes over the reference
    }
    ~StateWithMesh() { state->Release(); }
};

} // namespace

TEST(StateMeshHandOver, AGraphicHandedOverLaterStartsInTheColoursAlreadySet)
{
    StateWithMesh s;
    s.state->SetMeshColor({0.2f, 0.4f, 0.6f, 1.0f});
    s.state->ApplyHighlightColor(true);
    auto* graphic = new CStateMeshGraphic("Late");
    graphic->AddRef();
    graphic->AddRef();   // one for the mesh record
    s.mesh->SetMeshGraphic(graphic);
    EXPECT_FLOAT_EQ(graphic->GetFillColor().g, 0.4f);
    EXPECT_FLOAT_EQ(graphic->GetBorderColor().r, s.state->GetHighlightColor()[0]);
    // Later colours still reach the graphic in place.
    s.state->SetMeshColor({0.9f, 0.1f, 0.1f, 1.0f});
    EXPECT_FLOAT_EQ(graphic->GetFillColor().r, 0.9f);
    s.mesh->SetMeshGraphic(nullptr);
    EXPECT_EQ(graphic->GetRefCount(), 1);
    graphic->Release();
}

// The render thread keeps replacing the graphic (a rebuild lets the old one go on that thread)
// while the game thread recolours the state and reads the graphic's colours as a draw would.
TEST(StateMeshHandOver, ColoursAndRebuildsFromTwoThreads)
{
    StateWithMesh s;
    std::atomic<bool> done{false};
    std::thread render([&] {
        for (int i = 0; i < 2000; ++i) {
            auto* graphic = new CStateMeshGraphic("Rebuilt");
            graphic->AddRef();
            s.mesh->SetMeshGraphic(graphic);
            if (IStateMeshGraphic* held = s.mesh->GetMeshGraphic(true)) {
                (void)held->GetFillColor();
                held->Release();
            }
        }
        done = true;
    });
    int rounds = 0;
    while (!done || rounds < 100) {
        const float v = static_cast<float>(rounds % 256) / 255.0f;
        s.state->SetMeshColor({v, v, v, 1.0f});
        s.state->ApplyHighlightColor(rounds % 2 == 0);
        ++rounds;
    }
    render.join();
    s.state->SetMeshColor({0.5f, 0.25f, 0.125f, 1.0f});
    IStateMeshGraphic* last = s.mesh->GetMeshGraphic(true);
    ASSERT_NE(last, nullptr);
    EXPECT_FLOAT_EQ(last->GetFillColor().b, 0.125f);
    last->Release();
}
