// Candidate figures and rendered pictures with a stand-in for the candidate creator's render
// tasks: the picture keys, one render task per key with the save as its follow-up, the cache, the
// appearance's values reaching the real figure, and the lit scene graphic.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerTask.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/scene/CSceneGraphic.h"
#include "engine/scene/CSceneNode.h"
#include "engine/scene/CScene.h"
#include "engine/scene/SceneNodeUtility.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateGraphic.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CandidateGraphicServices.h"
#include "game/candidate/CandidateGraphics.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/scene/SceneDrawSupport.h"
#include "tests/support/TempDir.h"

namespace bxtest {
namespace {

// Draws nothing: each run adds one to a counter that belongs to the creator and then reports
// completion, so a test can tell whether and how often the draw manager ran a task. The counter is
// reached by a raw pointer, so it must outlive each task that points to it.
class CountingTask : public CDrawManagerTask {
public:
    explicit CountingTask(int* runs) : runs_(runs) {}
    void Execute() override
    {
        ++*runs_;
        Complete();
    }

private:
    int* runs_;
};

// Installs itself as the global creator service when constructed and takes itself out when
// destroyed. As a member of the fixture it is in place before SetUp and stays until after
// TearDown, so each picture or figure made by a test passes through it and leaves its arguments
// here.
class StandInCreator : public ICandidateCreatorServices {
public:
    StandInCreator() { SetCandidateCreatorServices(this); }
    ~StandInCreator() override { SetCandidateCreatorServices(nullptr); }
    // Hands out a real figure, not a double, and remembers it so a test can read values the scene
    // node interface does not offer. No reference is taken, so the pointer is good only while
    // somebody else holds the node.
    ISceneNode* CreateCandidateGraphicNode() override { return figure = new CCandidateGraphic; }
    // Overload for candidate pictures. It counts only calls that bring a render target surface,
    // since the comparison adds 0 or 1.
    CDrawManagerTask* CreateThumbnailTask(CTextureWrapper*, CRenderTargetSurfaceWrapper* s, CCandidateConfig*,
                                          int32_t pose) override
    {
        poses.push_back(pose);
        surfaces += s != nullptr;
        // Borrowed pointer: the save test reads it while the task is still queued, before the pass
        // runs it.
        return last = new CountingTask(&runs);
    }
    // Overload for scene objects, told apart by the node and scene arguments. It leaves the
    // surface count alone, so that count speaks for candidate pictures only.
    CDrawManagerTask* CreateThumbnailTask(CTextureWrapper*, CRenderTargetSurfaceWrapper*, ISceneNode* node, CScene*,
                                          int32_t kind) override
    {
        kinds.push_back(kind);
        nodes.push_back(node);
        return last = new CountingTask(&runs);
    }
    CCandidateGraphic* figure = nullptr;
    CDrawManagerTask* last = nullptr;
    std::vector<int32_t> poses, kinds;
    std::vector<ISceneNode*> nodes;
    int surfaces = 0;
    int runs = 0;
};

// Runs the tests on a real device in a small window; only the creator of the render tasks is
// replaced.
class CandidateGraphicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_ = bx::d3d9::CreateSdlWindow("candidate graphics test", 64, 48, false);
        ASSERT_NE(window_, nullptr);
        manager_ = new CDrawManager;
        SetDrawManager(manager_);
        // The device setup takes both settings by address, so they need variables.
        int32_t windowed = 1, multisample = 0;
        ASSERT_EQ(manager_->InitializeDevice(window_, 64, 48, &windowed, &multisample), S_OK);
        CreateSceneResources();
        scene_ = CreateScene();
    }
    // Undoes SetUp from the scene back to the window, so that nothing is released after the device
    // it was made on. GoogleTest runs this even when an assertion in SetUp stopped early, hence
    // the null check on the scene.
    void TearDown() override
    {
        ShutdownSceneNodeUtility();
        if (scene_) scene_->Destroy();
        DestroySceneResources();
        DestroyRenderStateManager();
        delete manager_;
        bx::d3d9::DestroySdlWindow(window_);
    }

    HWND window_ = nullptr;
    CDrawManager* manager_ = nullptr;
    CScene* scene_ = nullptr;
    StandInCreator creator_;
    TempDir dir_;
};

// The key joins name, pose or kind text, and the two sizes with underscores, as in
// Mara_CLOSEUP_211_256. The second request with equal arguments finds that key and returns the
// same wrapper, so the creator sees pose 7 once and not twice.
TEST_F(CandidateGraphicsTest, KeysNameThePoseOrKindAndEachKeyRendersOnce)
{
    EXPECT_STREQ(CandidatePoseText(7), "CLOSEUP");
    EXPECT_STREQ(CandidatePoseText(2), "HEADONLY");
    EXPECT_STREQ(SceneObjectKindText(16), "INTERVIEW");
    // A kind without a text gives an empty string, not null; the scene object's key further down
    // depends on it.
    EXPECT_STREQ(SceneObjectKindText(3), "");

    CCandidateConfig config;
    CTextureWrapper* first = CreateCandidateImage("Mara", 211, 256, &config, 7, nullptr);
    ASSERT_NE(first, nullptr);
    CTextureWrapper* again = CreateCandidateImage("Mara", 211, 256, &config, 7, nullptr);
    EXPECT_EQ(again, first);
    EXPECT_EQ(creator_.poses, std::vector<int32_t>{7});
    EXPECT_EQ(creator_.surfaces, 1);
    EXPECT_EQ(creator_.runs, 1);   // unthreaded: run at once
    CTextureWrapper* cached = FindRegisteredPicture("Mara_CLOSEUP_211_256");
    EXPECT_EQ(cached, first);
    // All three pointers are the same wrapper, but each call handed out its own reference, so it
    // is released three times.
    for (CTextureWrapper* t : {first, again, cached}) t->Release();

    CSceneNode* object = new CSceneNode;
    object->AddRef();
    CTextureWrapper* icon = CreateSceneObjectImage("Billboard", 64, 64, object, scene_, 3, nullptr);
    ASSERT_NE(icon, nullptr);
    CTextureWrapper* byKey = FindRegisteredPicture("Billboard__64_64");   // no kind text: two underscores
    EXPECT_EQ(byKey, icon);
    EXPECT_EQ(creator_.kinds, std::vector<int32_t>{3});
    EXPECT_EQ(creator_.nodes, std::vector<ISceneNode*>{object});
    icon->Release();
    byKey->Release();
    object->Release();
}

TEST_F(CandidateGraphicsTest, ASaveFileFollowsTheRenderTask)
{
    const std::string file = (dir_.path() / "portrait.png").string();
    CCandidateConfig config;
    manager_->SetThreaded(1);   // keep the task queued to look at it
    CTextureWrapper* picture = CreateCandidateImage("Ellis", 64, 64, &config, 1, file.c_str());
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(creator_.last, nullptr);
    EXPECT_TRUE(creator_.last->HasFollowUp());
    EXPECT_EQ(creator_.runs, 0);
    // With threading off again, the pass is run by hand on this thread, so the counter and the
    // file can be checked straight after it.
    manager_->SetThreaded(0);
    manager_->ExecuteTaskPass();
    EXPECT_EQ(creator_.runs, 1);
    EXPECT_TRUE(std::filesystem::exists(file));
    picture->Release();
}

TEST_F(CandidateGraphicsTest, TheAppearanceReachesTheFigureInOrder)
{
    // Missing input gives a null result instead of a half-built figure.
    EXPECT_EQ(CreateCandidateGraphicFromConfig(scene_, nullptr, false), nullptr);
    EXPECT_EQ(CreateCandidateGraphic(nullptr, 0), nullptr);

    CCandidateConfig config;
    // The colour is packed as alpha, red, green, blue from the high byte down. Adding the slot
    // changes only the blue byte: slot 7 gives 0x80FF0007, which is expected below as (1, 0,
    // 7/255, 128/255).
    for (int32_t slot = 0; slot < 8; ++slot) config.SetMaterialColor(slot, 0x80FF0000u + static_cast<uint32_t>(slot));
    auto* head = new CCandidateElement;
    head->AddRef();
    head->SetAttachmentPoint("Neck");
    head->SetModelFileName("HeadOval.x");
    config.SetPartElement(CCandidateConfig::kHead, head);
    config.SetPartSize(CCandidateConfig::kHead, 1.5f);
    config.SetPartYaw(CCandidateConfig::kHead, 0.5f);
    // The test gives up its reference here, and the config's own keeps the element alive until the
    // figure is built from it.
    head->Release();

    ISceneNode* node = CreateCandidateGraphicFromConfig(scene_, &config, true);
    ASSERT_NE(node, nullptr);
    CCandidateGraphic* g = creator_.figure;
    ASSERT_EQ(static_cast<ISceneNode*>(static_cast<CSceneNode*>(g)), node);
    EXPECT_TRUE(g->IsInGame());   // the alternative lights are the campaign's
    EXPECT_STREQ(g->GetSourceName(), "");
    EXPECT_EQ(g->GetMaterialColor(0), D3DXVECTOR4(1, 0, 0, 128 / 255.0f));
    EXPECT_EQ(g->GetMaterialColor(7), D3DXVECTOR4(1, 0, 7 / 255.0f, 128 / 255.0f));
    EXPECT_EQ(g->GetPartModel(CCandidateConfig::kHead), "HeadOval.x");
    EXPECT_EQ(g->GetPartAttachmentPoint(CCandidateConfig::kHead), "Neck");
    // Six floats are filled in; the first is the part's size, 1.5 here.
    float placement[6] = {};
    g->GetPartPlacement(CCandidateConfig::kHead, placement);
    EXPECT_FLOAT_EQ(placement[0], 1.5f);
    D3DXMATRIX rotation;
    ASSERT_EQ(g->GetPartRotation(CCandidateConfig::kHead, &rotation), 1);
    // A turn about the vertical axis puts the cosine of its angle in the first matrix element,
    // about 0.878 for 0.5 radians.
    EXPECT_NEAR(rotation._11, std::cos(0.5f), 1e-5f);   // the yaw
    EXPECT_EQ(g->GetAmbientColor(), D3DXVECTOR4(0.1f, 0.1f, 0.1f, 1));
    EXPECT_EQ(g->GetLightPos(0), D3DXVECTOR3(-10, -100, -50));   // the alternative lights
    EXPECT_EQ(g->GetLightPos(1), D3DXVECTOR3(80, 54, 65));
    EXPECT_EQ(g->GetLightDiffuse(0), D3DXVECTOR3(1, 1, 1));
    EXPECT_EQ(g->GetLightDiffuse(1), D3DXVECTOR3(3, 3, 3));
    for (int32_t face = 0; face < 3; ++face) EXPECT_EQ(g->GetFaceTexture(face), nullptr);   // no eyes or mouth chosen
    // Compared with the config and not with a constant, so the check holds whatever the default
    // is.
    EXPECT_EQ(g->IsBearded(), config.GetBearded());
    EXPECT_TRUE(g->IsInitialized());
    EXPECT_EQ(node->GetRefCount(), 2);   // the caller's and the registry's
    node->Release();
}

TEST_F(CandidateGraphicsTest, TheSceneGraphicIsLitAsAsked)
{
    ISceneNode* node = CreateCandidateSceneGraphic(scene_, "Gfx/Scenes/FundRaiser.x", "Gfx/fx/scene.fx",
                                                   D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(4, 5, 6),
                                                   D3DXVECTOR3(0.2f, 0.3f, 0.4f), D3DXVECTOR3(0.9f, 0.8f, 0.7f));
    ASSERT_NE(node, nullptr);
    ISceneGraphic* graphic = nullptr;
    // A successful query adds a reference, which is released before the count of 2 is checked
    // below.
    ASSERT_TRUE(node->QueryInterface(IID_ISceneGraphic, reinterpret_cast<void**>(&graphic)));
    auto* scene = static_cast<CSceneGraphic*>(graphic);
    EXPECT_STREQ(scene->GetModelName(), "Gfx/Scenes/FundRaiser.x");
    EXPECT_STREQ(scene->GetEffectFile(), "Gfx/fx/scene.fx");
    EXPECT_FLOAT_EQ(scene->GetLightAmbient().y, 0.3f);
    // The colours are passed with three components; the fourth is filled in as 1.
    EXPECT_FLOAT_EQ(scene->GetLightDiffuse().w, 1.0f);
    // Light 1 takes the second position vector, (4, 5, 6), so its y is 5.
    EXPECT_FLOAT_EQ(scene->GetLightPosition(1).y, 5.0f);
    graphic->Release();
    EXPECT_EQ(node->GetRefCount(), 2);
    node->Release();
    EXPECT_EQ(CreateCandidateSceneGraphic(nullptr, "m", "e", {}, {}, {}, {}), nullptr);
}

} // namespace
} // namespace bxtest
