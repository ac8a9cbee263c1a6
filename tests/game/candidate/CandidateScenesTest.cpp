// The shared candidate scenes: the cache's references and leak report, and the creator's backdrop
// built from the shipped art with and without the render thread (the drawing thread's camera set-up
// applied by the game's thread, title line-up at "Cam_Title", each figure in its configuration's
// jacket at its spot, the zoom along its spline, the special candidate chosen from the setup
// options, the pedestal candidate's edits and pushes, the versus pair), with a PNG per view in
// "candidate-figure-pictures" under the build folder.
#include "tests/game/candidate/CandidateSceneSupport.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <vector>

#include "engine/foundation/PrefsFile.h"
#include "engine/scene/CSceneGraphic.h"
#include "engine/scene/ISceneNode.h"
#include "game/candidate/CCandidateGraphic.h"
#include "game/candidate/CCandidateInterviewScene.h"
#include "game/candidate/CCandidateScene.h"
#include "game/candidate/CCandidateSetupScene.h"
#include "game/candidate/CCandidateStageScene.h"
#include "game/candidate/CandidatePortraits.h"
#include "game/candidate/ICandidateGraphic.h"
#include "game/content/classCandidateFromFile.h"
#include "game/content/CCandidateFileList.h"
#include "tests/engine/foundation/FoundationTestLog.h"

namespace bxtest {
namespace {

// Compares all sixteen elements with an absolute tolerance of 1e-3, so one call covers both the
// rotation rows and the position in row 3. The checks are not fatal: each element that is off is
// reported with its row and column.
void ExpectMatrixNear(const D3DXMATRIX& a, const D3DXMATRIX& b, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-3f) << what << " [" << r << "][" << c << "]";
}

// The tolerance of 1e-3 holds for each axis separately, not for the distance between the points.
void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

// Follows the reference counts of the scene cache. Each successful GetCandidateScene hands the
// caller a reference that it must release, while the cache holds one of its own.
TEST(CandidateSceneCache, OneSceneAKindLeaksReportedAndAReleasedSceneComesBackUnbuilt)
{
    LogCapture log;
    CCandidateScene* a = GetCandidateScene(0);
    CCandidateScene* b = GetCandidateScene(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    a->Release();
    b->Release();
    // Reading the count after both releases is valid only because the cache still keeps the scene
    // alive.
    EXPECT_EQ(a->GetRefCount(), 1);   // the cache's own
    // Kinds 0 to 2 exist. A kind past them yields null, and releasing it must add no line to the
    // log, which the leak count further down confirms.
    EXPECT_EQ(GetCandidateScene(3), nullptr);
    ReleaseCandidateScene(3);          // ignored

    CCandidateScene* stage = GetCandidateScene(1);
    CCandidateScene* interview = GetCandidateScene(2);
    EXPECT_NE(dynamic_cast<CCandidateStageScene*>(stage), nullptr);
    EXPECT_NE(dynamic_cast<CCandidateInterviewScene*>(interview), nullptr);
    // The test has called no Build on the three cached scenes, so the update has to succeed with
    // them as they are.
    EXPECT_EQ(UpdateCandidateScenes(0.0f), S_OK);
    stage->Release();
    interview->Release();

    // This reference is kept on purpose while the cache lets go of its own, which is the "1 extra
    // refs" the log must show.
    CCandidateScene* held = GetCandidateScene(0);
    ReleaseCandidateScene(0);
    EXPECT_NE(log.Read().find("CandidateManager LEAK: Candidate Scene.  Type=0  1 extra refs"), std::string::npos)
        << log.Read();
    auto* fresh = dynamic_cast<CCandidateSetupScene*>(GetCandidateScene(0));
    ASSERT_NE(fresh, nullptr);
    // The held scene is still alive, so its address cannot have been reused and a different
    // pointer really means a different scene.
    EXPECT_NE(static_cast<CCandidateScene*>(fresh), held);
    EXPECT_FALSE(fresh->IsBuilt());
    fresh->Release();
    held->Release();
    ReleaseCandidateScenes();
    // Still exactly one report: the stage, interview and fresh scenes were back to the cache's
    // single reference when they were dropped, so they add none.
    EXPECT_EQ(CountOf(log.Read(), "CandidateManager LEAK"), 1u);

    // The manager's reset forgets the slots without releasing them.
    CCandidateScene* forgotten = GetCandidateScene(2);
    // After the reset the forgotten scene still carries two references, the caller's and the one
    // the cache took. Nobody else will give them back, so the test releases it twice. The new
    // scene needs only one release, since the cache drops its own.
    ResetCandidateManager();
    CCandidateScene* again = GetCandidateScene(2);
    EXPECT_NE(again, forgotten);
    EXPECT_EQ(forgotten->GetRefCount(), 2);
    forgotten->Release();
    forgotten->Release();
    again->Release();
    ReleaseCandidateScenes();
}

// Works on a scene that is never built, so camera names, pending moves and spots are all seen in
// their state before the set-up.
TEST(CandidateSceneCache, APendingMoveOfNothingIsNoMove)
{
    auto* scene = dynamic_cast<CCandidateSetupScene*>(GetCandidateScene(0));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->HasPendingCameraMove(), 0);
    // Unbuilt: the name is kept for the set-up, nothing is queued.
    EXPECT_EQ(scene->SetCamera("Cam_Title", 0.0f, 0), S_OK);
    EXPECT_EQ(scene->GetCameraName(), "Cam_Title");
    EXPECT_EQ(scene->HasPendingCameraMove(), 0);
    // An empty name succeeds but changes nothing: the name given earlier stays.
    EXPECT_EQ(scene->SetCamera("", 1.0f, 0), S_OK);
    EXPECT_EQ(scene->GetCameraName(), "Cam_Title");
    D3DXMATRIX spot;
    // The search fails, yet it still fills in the matrix with a fallback place, so a caller that
    // ignores the result gets a usable transform. Its position is read from the fourth row, as
    // D3DX matrices keep it.
    EXPECT_FALSE(scene->FindSpot("Candidate", &spot));
    ExpectNear(D3DXVECTOR3(spot._41, spot._42, spot._43), D3DXVECTOR3(30.758f, 22.843f, 9.224f), "fallback spot");
    scene->Release();
    ReleaseCandidateScenes();
}

// Fixture for the creator's backdrop. It loads the candidate files, takes one reference on the
// setup scene and makes it the scene that the base class draws. The bool parameter of the suite
// selects direct or threaded drawing.
class SetupSceneTest : public CandidateSceneTest {
protected:
    void SetUp() override
    {
        CandidateSceneTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before going on.
        if (HasFatalFailure()) return;
        // The list must exist before the loop below reaches it through Get().
        CCandidateFileList::Create();
        for (const char* name : {"AmbroseTellerman", "Archie", "DesmondWhitlock", "GarrisonThale"})
            ASSERT_EQ(CCandidateFileList::Get()->LoadCandidateFile(
                          (contentDir() / "Data" / "English" / (std::string(name) + ".candidatexml")).string().c_str()),
                      1)
                << name;
        setup_ = dynamic_cast<CCandidateSetupScene*>(GetCandidateScene(0));
        ASSERT_NE(setup_, nullptr);
        // A borrowed copy: only setup_ owns the reference, and only setup_ is released in
        // TearDown.
        shown_ = setup_;
    }

    void TearDown() override
    {
        // Our reference goes before the cache is emptied, otherwise the cache would count it as an
        // extra one and log a leak. The pointer is null when SetUp stopped early.
        if (setup_) setup_->Release();
        ReleaseCandidateScenes();
        CCandidateFileList::Destroy();
        CandidateSceneTest::TearDown();
    }

    void SetupFrame() { SceneFrame(); }
    // Gives up with false after 600 frames of 1/60 s, which is ten seconds of scene time.
    bool SetupFramesUntil(const std::function<bool()>& done) { return SceneFramesUntil(done); }

    // Built, its camera set up at the frame and the window's viewport given.
    void BuildAt(const char* camera)
    {
        // The name is given before the build because an unbuilt scene keeps it for its set-up.
        setup_->SetCamera(camera, 0.0f, 0);
        setup_->Build();
        // The second call must change nothing; the title test counts the nodes to prove it.
        setup_->Build();
        ASSERT_TRUE(setup_->IsBuilt());
        // The camera's name becomes empty once the game's update has applied the set-up, so an
        // empty name means the camera stands at its frame. Only then is the viewport given.
        ASSERT_TRUE(SetupFramesUntil([this] { return setup_->GetCameraName().empty(); }));
        GiveViewport();
    }

    CCandidateSetupScene* setup_ = nullptr;
};

// Checks the title view from placement to pixels: camera pose, nodes on their spots, the
// remembered candidate, and finally that each figure changes the picture.
TEST_P(SetupSceneTest, TitleLineUpStandsOnItsSpotsBeforeTheTitleCamera)
{
    // Written before the build, since the figure in the middle is chosen from this option.
    prefs_->WriteString("SetupOptions", "CandidateName", "AmbroseTellerman");
    BuildAt("Cam_Title");
    CCamera* camera = setup_->GetScene()->GetCamera();
    D3DXVECTOR3 expected, direction, position, looking;
    // The expected pose is read from the named frame of the scene, so the test holds no
    // coordinates of the art.
    ASSERT_TRUE(setup_->CameraPoseFromFrame("Cam_Title", &expected, &direction));
    camera->GetPathPose(&position, &looking);
    ExpectNear(position, expected, "camera at Cam_Title");
    ExpectNear(looking, direction, "camera direction");
    EXPECT_EQ(setup_->HasPendingCameraMove(), 0);

    // The order is that of the title indices: entry i is the spot of GetTitleNode(i), and index 4
    // is the special candidate in the middle.
    const char* spots[5] = {"Candidate_Left_1", "Candidate_Left_2", "Candidate_Right_1", "Candidate_Right_2",
                            "Candidate_Middle"};
    ISceneNode* root = setup_->GetScene()->GetRootNode();
    // BuildAt builds twice, so a second line-up would show up here as a count of 2.
    uint32_t titleZero = 0;
    for (uint32_t i = 0; i < root->GetChildCount(); ++i)
        titleZero += std::string(root->GetChild(i)->GetName()) == "TitleCandidate0";
    EXPECT_EQ(titleZero, 1u) << "built once";
    for (int32_t i = 0; i < 5; ++i) {
        ISceneNode* node = setup_->GetTitleNode(i);
        ASSERT_NE(node, nullptr) << i;
        D3DXMATRIX spot, local;
        ASSERT_TRUE(setup_->FindSpot(spots[i], &spot));
        node->GetLocalTransform(&local);
        ExpectMatrixNear(local, spot, spots[i]);
    }
    // The two trapdoors are found by name and must sit exactly on their hinges, as the figures do
    // on their spots.
    for (auto [trap, hinge] : {std::pair{"CreateCandidateTrapLeft", "Left_Hinge"}, {"CreateCandidateTrapRight", "Right_Hinge"}}) {
        ISceneNode* node = root->FindByName(trap);
        ASSERT_NE(node, nullptr) << trap;
        D3DXMATRIX spot, local;
        ASSERT_TRUE(setup_->FindSpot(hinge, &spot));
        node->GetLocalTransform(&local);
        ExpectMatrixNear(local, spot, hinge);
    }
    // Placing the special candidate also stores its name, which later serves as the fallback
    // choice.
    EXPECT_EQ(prefs_->ReadString("SetupOptions", "LastTitleScreenCandidate", ""), "AmbroseTellerman");

    // Every figure of the line-up, the custom one in the middle too, shows at its place.
    ASSERT_TRUE(SetupFramesUntil([this] {
        for (int32_t i = 0; i < 5; ++i) {
            ICandidateGraphic* g = nullptr;
            // A successful query returns a reference, so readiness is read first and the reference
            // released before either way out of the loop.
            if (!setup_->GetTitleNode(i)->QueryInterface(IID_ICandidateGraphic, reinterpret_cast<void**>(&g))) return false;
            const bool ready = g->IsReady();
            g->Release();
            if (!ready) return false;
        }
        return true;
    }));
    // Against mid-grey, a dark figure as well as a bright one differs from the empty background.
    setup_->GetScene()->SetClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    SetupFrame();
    Save("setup_title");
    // The boxes are sampled first with the figures shown and then with all five hidden; each box
    // must differ between the two frames. The box comes from the node's bounds and transform, not
    // from what is drawn, so a hidden figure can still be sampled.
    std::vector<std::vector<uint32_t>> shown(5);
    for (int32_t i = 0; i < 5; ++i) shown[i] = BoxPixels(setup_->GetTitleNode(i));
    for (int32_t i = 0; i < 5; ++i) setup_->GetTitleNode(i)->SetHidden(true);
    SetupFrame();
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_NE(BoxPixels(setup_->GetTitleNode(i)), shown[i]) << "title " << i;
        setup_->GetTitleNode(i)->SetHidden(false);
    }
}

// Guards the split between the threads: the drawing thread only leaves its set-up as a pending
// move, and the camera changes in the game's own update.
TEST_P(SetupSceneTest, TheDrawingThreadsSetUpReachesTheCameraAtTheGamesNextUpdate)
{
    // BuildAt cannot be used here, because its frames include the game's update, which would apply
    // the move at once.
    setup_->SetCamera("Cam_Title", 0.0f, 0);
    setup_->Build();
    ASSERT_TRUE(setup_->IsBuilt());
    CCamera* camera = setup_->GetScene()->GetCamera();
    const float fieldOfView = camera->GetFieldOfView();
    // The set-up brings the field of view to pi/8, about 0.3927. If the camera already started
    // there, the check at the end would pass without any move.
    ASSERT_GT(std::fabs(fieldOfView - 3.14159265f / 8), 1e-3f);
    // Only the drawing thread's passes, no game update: the set-up has run once it waits as a
    // move, and the game's thread, reading the camera meanwhile, finds it as it was.
    bool recorded = false;
    for (int pass = 0; pass < 600 && !recorded; ++pass) {
        OnRenderThread([this] {
            // Without a render thread the test has to run the waiting tasks itself; with one, this
            // job is empty.
            if (!thread_) manager_->ExecuteTaskPass();
        });
        recorded = setup_->HasPendingCameraMove() != 0;
        // Checked on each pass, including the one in which the move first appears as pending.
        EXPECT_FLOAT_EQ(camera->GetFieldOfView(), fieldOfView) << pass;
    }
    ASSERT_TRUE(recorded);
    // The name stays until the move is applied, then becomes empty; BuildAt waits for that change.
    EXPECT_EQ(setup_->GetCameraName(), "Cam_Title");
    // Zero seconds are enough, as applying the move does not depend on time passing.
    UpdateCandidateScenes(0.0f);
    EXPECT_NEAR(camera->GetFieldOfView(), 3.14159265f / 8, 1e-5f);
    D3DXVECTOR3 expected, direction, position, looking;
    ASSERT_TRUE(setup_->CameraPoseFromFrame("Cam_Title", &expected, &direction));
    camera->GetPathPose(&position, &looking);
    ExpectNear(position, expected, "camera at Cam_Title");
    EXPECT_EQ(setup_->GetCameraName(), "");
    EXPECT_EQ(setup_->HasPendingCameraMove(), 0);
}

TEST_P(SetupSceneTest, EveryTitleFigureWearsItsConfigurationsJacketAtItsSpot)
{
    // Jackets of hues a pixel tells apart, given to the configurations the line-up is made from
    // (cached under the installation's path, the file's name or the candidate's key); the stock
    // jackets are dark.
    struct Figure {
        const char* key;
        uint32_t jacket;
        // The letter that Hue is expected to return for a pixel of this jacket.
        char hue;
    };
    // Listed by title index, so figures[i] describes the node GetTitleNode(i).
    const Figure figures[5] = {{"desmondWhitlock", 0xff00ff00, 'g'},
                               {"HalVerrick", 0xff0000ff, 'b'},
                               {"GarrisonThale", 0xff00ffff, 'c'},
                               {"OwenMarchetti", 0xffffff00, 'y'},
                               {"AmbroseTellerman", 0xffff00ff, 'm'}};
    for (const Figure& f : figures)
        for (const std::string& key : {std::string(f.key), std::string(f.key) + ".candidatecfgxml",
                                       "Data/Configs/" + std::string(f.key) + ".candidatecfgxml"})
            if (CCandidateConfig* config = GetCandidateConfigFromFile(key.c_str())) {
                // The colour is set on the configuration before the line-up is built, so the
                // figures pick it up. For HalVerrick the keys tried are "HalVerrick",
                // "HalVerrick.candidatecfgxml" and "Data/Configs/HalVerrick.candidatecfgxml"; a
                // key that yields null is skipped.
                config->SetMaterialColor(4, f.jacket);
                config->Release();
            }
    prefs_->WriteString("SetupOptions", "CandidateName", "AmbroseTellerman");
    BuildAt("Cam_Title");
    ASSERT_TRUE(SetupFramesUntil([this] {
        for (int32_t i = 0; i < 5; ++i)
            if (!FigureReady(setup_->GetTitleNode(i))) return false;
        return true;
    }));
    setup_->GetScene()->SetClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    SetupFrame();
    Save("setup_title_jackets");
    for (int32_t i = 0; i < 5; ++i) {
        // A hue that never occurs reads as 0 from the map, so the comparisons below need no lookup
        // first.
        std::map<char, int> hues;
        for (uint32_t p : BoxPixels(setup_->GetTitleNode(i))) ++hues[Hue(p)];
        // Pixels are sampled every third one in both directions, so five samples stand for roughly
        // 45 pixels of jacket.
        EXPECT_GE(hues[figures[i].hue], 5) << figures[i].key;
        for (const Figure& other : figures)
            if (other.hue != figures[i].hue) {
                // Boxes may overlap, so a neighbour's hue is allowed in this one as long as it
                // stays rarer than the figure's own.
                EXPECT_LT(hues[other.hue], hues[figures[i].hue]) << figures[i].key << " shows " << other.key << "'s jacket";
            }
    }
}

// Drives the zoom by calling Update with chosen times, so that each value can be worked out, and
// compares the camera with the three named stops.
TEST_P(SetupSceneTest, ZoomFollowsItsSplineAndThePedestalCandidateGrows)
{
    BuildAt("Cam_Candidate");
    CCandidateConfig* config = GetCandidateConfigFromFile("GenericMale");
    ASSERT_NE(config, nullptr);
    setup_->SetConfig(config, 0);
    config->Release();
    setup_->RebuildCandidate();
    ISceneNode* pedestal = setup_->GetCandidateNode();
    ASSERT_NE(pedestal, nullptr);
    ASSERT_TRUE(SetupFramesUntil([pedestal] {
        ICandidateGraphic* g = nullptr;
        // The pointer starts as null, so a failed query simply counts as not ready and nothing is
        // released.
        pedestal->QueryInterface(IID_ICandidateGraphic, reinterpret_cast<void**>(&g));
        const bool ready = g && g->IsReady();
        if (g) g->Release();
        return ready;
    }));
    CCamera* camera = setup_->GetScene()->GetCamera();
    D3DXVECTOR3 stops[3], directions[3], position, direction;
    // In order of zoom level: levels 0, 1 and 2 stand for zoom 0, 0.5 and 1.
    const char* names[3] = {"Cam_Candidate_Min", "Cam_Candidate", "Cam_Candidate_Max"};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(setup_->CameraPoseFromFrame(names[i], &stops[i], &directions[i]));

    struct Step {
        int32_t level;
        float seconds;
        float zoom;
    };
    // Level 0 from the middle: 0.5 -> 0.3 -> 0 (never past); level 2 while still moving is ignored.
    setup_->SetZoomLevel(0);
    // The zoom falls by 0.2 in 0.1 s, a rate of 2 per second.
    setup_->Update(0.1f);
    EXPECT_NEAR(setup_->GetZoom(), 0.3f, 1e-5f);
    // At 0.3 the zoom is still on its way to 0, so the request is dropped and both level and
    // target stay at 0.
    setup_->SetZoomLevel(2);
    EXPECT_EQ(setup_->GetZoomLevel(), 0);
    EXPECT_FLOAT_EQ(setup_->GetZoomTarget(), 0.0f);
    // At 2 per second a whole second would lead to 0.3 - 2 = -1.7, so this shows that the zoom
    // stops at its target.
    setup_->Update(1.0f);
    EXPECT_FLOAT_EQ(setup_->GetZoom(), 0.0f);
    camera->GetPathPose(&position, &direction);
    ExpectNear(position, stops[0], "zoom 0 at the Min stop");
    SetupFrame();
    Save("setup_zoom0");
    const float far = ScreenHeight(pedestal);

    setup_->SetZoomLevel(2);
    // The full range from 0 to 1 takes half a second, so 2 s is again more than enough and must
    // end at exactly 1.
    setup_->Update(2.0f);
    EXPECT_FLOAT_EQ(setup_->GetZoom(), 1.0f);
    camera->GetPathPose(&position, &direction);
    ExpectNear(position, stops[2], "zoom 1 at the Max stop");
    SetupFrame();
    Save("setup_zoom2");
    // The figure must be at least 5% taller on the screen than at zoom 0, so the move is a real
    // approach and not just a changed number.
    EXPECT_GT(ScreenHeight(pedestal), far * 1.05f);

    // A camera change puts the zoom back in the middle and moves there over its time.
    EXPECT_EQ(setup_->SetCamera("Cam_Candidate", 0.25f, 0), S_OK);
    // The zoom is reset as soon as the call is made, while the camera's own move waits until the
    // next update takes it up.
    EXPECT_EQ(setup_->GetZoomLevel(), 1);
    EXPECT_FLOAT_EQ(setup_->GetZoom(), 0.5f);
    EXPECT_EQ(setup_->HasPendingCameraMove(), 1);
    setup_->Update(0.0f);
    EXPECT_EQ(setup_->HasPendingCameraMove(), 0);
    EXPECT_TRUE(camera->GetMotionPath() != nullptr) << "a timed move follows a path";
    // Thirty frames of 1/60 s make 0.5 s, twice the 0.25 s of the move, so the path has ended.
    for (int i = 0; i < 30; ++i) setup_->GetScene()->Update(1.0f / 60);
    camera->GetPathPose(&position, &direction);
    ExpectNear(position, stops[1], "middle stop after the move");
}

// Runs the choice of the middle figure through pairs of stored options, all on one built scene.
// Each call has to replace what the row before it left.
TEST_P(SetupSceneTest, SpecialCandidateComesFromTheSetupOptions)
{
    struct Case {
        const char* name;
        // The stored last candidate before the choice; lastAfter is what must be stored once it
        // has been made.
        const char* last;
        const char* shown;        // nullptr: no special candidate
        const char* lastAfter;
    };
    // Kept in a variable that outlives the table, because the table stores only the pointer to its
    // characters.
    const std::string longName(5000, 'A');
    // The wanted name is tried first, then the last one. "owenmarchetti" already stands in the
    // line-up, whatever its case, so the last name, AmbroseTellerman, is shown. In the final row
    // both names are in the line-up, so the middle stays empty. An unknown name is still stored as
    // the last one, but the 5000-letter name is not.
    const Case cases[] = {
        {"Archie", "", "Archie", "Archie"},
        {"owenmarchetti", "AmbroseTellerman", "AmbroseTellerman", "AmbroseTellerman"},   // a title figure's name
        {"", "Archie", "Archie", "Archie"},
        {"NoSuchCandidate", "", nullptr, "NoSuchCandidate"},
        {longName.c_str(), "", nullptr, ""},
        {"DesmondWhitlock", "OwenMarchetti", nullptr, "OwenMarchetti"},                // never one figure twice
    };
    BuildAt("Cam_Title");
    for (const Case& c : cases) {
        prefs_->WriteString("SetupOptions", "CandidateName", c.name);
        prefs_->WriteString("SetupOptions", "LastTitleScreenCandidate", c.last);
        setup_->SetSpecialTitleCandidate();
        ISceneNode* special = setup_->GetTitleNode(4);
        // Rows without a figure matter after rows with one: the old node must be gone, not left
        // standing.
        EXPECT_EQ(special != nullptr, c.shown != nullptr) << c.name;
        if (special && c.shown) {
            EXPECT_STREQ(special->GetName(), "SpecialTitleCandidate");
            ICandidateGraphic* g = nullptr;
            ASSERT_TRUE(special->QueryInterface(IID_ICandidateGraphic, reinterpret_cast<void**>(&g)));
            EXPECT_NE(std::string(g->GetSourceName()).find(c.shown), std::string::npos) << g->GetSourceName();
            g->Release();
            D3DXMATRIX spot, local;
            ASSERT_TRUE(setup_->FindSpot("Candidate_Middle", &spot));
            special->GetLocalTransform(&local);
            ExpectMatrixNear(local, spot, "middle");
        }
        EXPECT_EQ(prefs_->ReadString("SetupOptions", "LastTitleScreenCandidate", ""), c.lastAfter) << c.name;
    }
}

// Takes one built scene through the edits of the pedestal figure in turn. The later steps rely on
// the pose and configuration that the earlier ones left.
TEST_P(SetupSceneTest, PedestalEditsPushesAndTheVersusPair)
{
    BuildAt("Cam_Candidate");
    CCandidateConfig* config = GetCandidateConfigFromFile("GenericMale");
    ASSERT_NE(config, nullptr);
    setup_->SetConfig(config, 1);
    setup_->RebuildCandidate();
    ISceneNode* pedestal = setup_->GetCandidateNode();
    ASSERT_NE(pedestal, nullptr);
    EXPECT_STREQ(pedestal->GetName(), "PedestalCandidate");
    D3DXMATRIX spot, before, after;
    ASSERT_TRUE(setup_->FindSpot("Candidate", &spot));

    // The player's turn survives a rebuild; the spot's place comes back.
    setup_->RotateCandidate(0.5f);
    pedestal->GetLocalTransform(&before);
    setup_->RebuildCandidate();
    // The node is fetched again, because a rebuild need not keep the one that the old pointer
    // refers to.
    pedestal = setup_->GetCandidateNode();
    pedestal->GetLocalTransform(&after);
    ExpectMatrixNear(after, before, "rotation kept");

    // Facing the camera turns the figure in place: left is right turned half round, front a quarter.
    D3DXMATRIX right, left, front, half, quarter;
    setup_->FaceCameraRight();
    pedestal->GetLocalTransform(&right);
    setup_->FaceCameraLeft();
    pedestal->GetLocalTransform(&left);
    setup_->FaceCameraFront();
    pedestal->GetLocalTransform(&front);
    D3DXMatrixRotationY(&half, 3.14159265f);
    D3DXMatrixRotationY(&quarter, 3.14159265f / 2);
    // With row vectors the left factor acts first, so the extra turn happens in the model's own
    // space and the position is untouched. Comparing whole matrices therefore also proves that the
    // figure did not move.
    ExpectMatrixNear(left, half * right, "facing left");
    ExpectMatrixNear(front, quarter * right, "facing front");
    EXPECT_NEAR(right._41, spot._41, 1e-4f);
    EXPECT_NEAR(right._43, spot._43, 1e-4f);

    // The party switches the backdrop's party materials.
    auto* backdrop = dynamic_cast<CSceneGraphic*>(
        static_cast<CSceneNode*>(setup_->GetScene()->GetRootNode()->FindByName("CreateCandidateBG")));
    ASSERT_NE(backdrop, nullptr);
    // Party 1 comes before party 0, so each attribute is seen both on and off: 0 and 1 first, then
    // 1 and 0.
    for (int32_t party : {1, 0}) {
        setup_->SetParty(party);
        EXPECT_EQ(backdrop->GetDrawAttribute1(), party == 0 ? 1 : 0) << party;
        EXPECT_EQ(backdrop->GetDrawAttribute2(), party == 1 ? 1 : 0) << party;
    }

    // Size on the left eye changes only the eye picture's scale.
    auto* figure = static_cast<CCandidateGraphic*>(static_cast<CSceneNode*>(pedestal));
    D3DXMATRIX identity, eyeBefore, eyeAfter;
    D3DXMatrixIdentity(&identity);
    // Taken before the size changes, to compare with the same call afterwards.
    eyeBefore = figure->GetPartLocalTransform(CCandidateConfig::kEyeLeft, identity, true, true);
    config->SetPartSize(CCandidateConfig::kEyeLeft, 2.0f);
    setup_->ApplyPartSize(CCandidateConfig::kEyeLeft);
    const D3DXVECTOR2 scale = figure->GetFaceScale(0);
    // The size multiplies girth and height separately: at size 2 the picture is scaled by twice
    // the girth across and twice the height upwards.
    EXPECT_FLOAT_EQ(scale.x, 2.0f * config->GetPartGirth(CCandidateConfig::kEyeLeft));
    EXPECT_FLOAT_EQ(scale.y, 2.0f * config->GetPartHeight(CCandidateConfig::kEyeLeft));
    eyeAfter = figure->GetPartLocalTransform(CCandidateConfig::kEyeLeft, identity, true, true);
    ExpectMatrixNear(eyeAfter, eyeBefore, "eye part unchanged");

    // A poke straight along the model's z pushes (0, strength).
    D3DXMATRIX local, inverse;
    pedestal->GetLocalTransform(&local);
    local._41 = local._42 = local._43 = 0.0f;
    D3DXMatrixInverse(&inverse, nullptr, &local);
    D3DXVECTOR3 along;
    const D3DXVECTOR3 z(0, 0, 1);
    // The z axis is taken through the inverse of the figure's rotation, so turning the result by
    // that rotation gives (0, 0, 1) again and the whole strength of 10 lands on z.
    D3DXVec3TransformNormal(&along, &z, &inverse);
    D3DXVECTOR3 a0, a1;
    // Cleared before each push, so the value read back comes from that push alone.
    figure->SetBobAcceleration(D3DXVECTOR3(0, 0, 0));
    setup_->PokeCandidate(CCandidateSetupScene::kPedestalIndex, along, 10.0f);
    figure->GetBobAcceleration(&a1);
    EXPECT_NEAR(a1.x, 0.0f, 1e-4f);
    EXPECT_NEAR(a1.z, 10.0f, 1e-4f);
    figure->SetBobAcceleration(D3DXVECTOR3(0, 0, 0));
    setup_->NudgeCandidate(1.0f, -2.0f);
    figure->GetBobAcceleration(&a0);
    EXPECT_FLOAT_EQ(a0.x, 1.0f);
    EXPECT_FLOAT_EQ(a0.z, -2.0f);
    // An index without a figure, above or below the range, answers kNoPart.
    EXPECT_EQ(setup_->PickPart(6, D3DXVECTOR3(0, 0, 0), z), CCandidateSetupScene::kNoPart);
    EXPECT_EQ(setup_->PickPart(-1, D3DXVECTOR3(0, 0, 0), z), CCandidateSetupScene::kNoPart);

    // The loading screen's pair stands on its spots; none leaves the side empty.
    EXPECT_EQ(setup_->SetVersusLeft(config), S_OK);
    EXPECT_EQ(setup_->SetVersusRight(config), S_OK);
    for (int side = 0; side < 2; ++side) {
        ISceneNode* node = setup_->GetVersusNode(side);
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetName(), side ? "VSCandidate_Right" : "VSCandidate_Left");
        D3DXMATRIX versus, placed;
        ASSERT_TRUE(setup_->FindSpot(side ? "Loading_Right_1" : "Loading_Left_1", &versus));
        node->GetLocalTransform(&placed);
        ExpectMatrixNear(placed, versus, "versus spot");
    }
    setup_->SetCamera("Cam_Title", 0.0f, 0);
    // Applies the untimed camera move before the frames are drawn.
    setup_->Update(0.0f);
    ASSERT_TRUE(SetupFramesUntil([this] {
        for (int side = 0; side < 2; ++side) {
            ICandidateGraphic* g = nullptr;
            setup_->GetVersusNode(side)->QueryInterface(IID_ICandidateGraphic, reinterpret_cast<void**>(&g));
            const bool ready = g && g->IsReady();
            if (g) g->Release();
            if (!ready) return false;
        }
        return true;
    }));
    SetupFrame();
    Save("setup_versus");
    EXPECT_EQ(setup_->SetVersusLeft(nullptr), S_OK);
    EXPECT_EQ(setup_->GetVersusNode(0), nullptr);
    config->Release();
}

// Compares a wobble with bobbing switched on to one with it switched off.
TEST_P(SetupSceneTest, WobblePushesEveryTitleFigureALittleOnlyWhileBobbingIsOn)
{
    prefs_->WriteString("SetupOptions", "CandidateName", "AmbroseTellerman");
    BuildAt("Cam_Title");
    // The switch is shared beyond this scene, so its value is kept and put back at the end.
    const bool bobbing = IsCandidateBobblingOn();
    // Sets the switch, clears the acceleration of each figure, wobbles once and collects the
    // results. Missing figures are skipped, so the size of the result tells how many took part.
    const auto pushes = [this](bool on) {
        SetCandidateBobbling(on ? 1 : 0);
        std::vector<D3DXVECTOR3> out;
        for (int32_t i = 0; i < CCandidateSetupScene::kTitleCount; ++i) {
            ICandidateGraphic* g = nullptr;
            ISceneNode* node = setup_->GetTitleNode(i);
            if (!node || !node->QueryInterface(IID_ICandidateGraphic, reinterpret_cast<void**>(&g))) continue;
            g->SetBobAcceleration(D3DXVECTOR3(0, 0, 0));
            g->Release();
        }
        setup_->WobbleTitleCandidates();
        for (int32_t i = 0; i < CCandidateSetupScene::kTitleCount; ++i) {
            ICandidateGraphic* g = nullptr;
            ISceneNode* node = setup_->GetTitleNode(i);
            if (!node || !node->QueryInterface(IID_ICandidateGraphic, reinterpret_cast<void**>(&g))) continue;
            D3DXVECTOR3 a;
            g->GetBobAcceleration(&a);
            out.push_back(a);
            g->Release();
        }
        return out;
    };
    const std::vector<D3DXVECTOR3> on = pushes(true);
    ASSERT_EQ(on.size(), 5u) << "four named figures and the special one";
    float total = 0.0f;
    for (const D3DXVECTOR3& a : on) {
        // A sideways push of at most 1 each way, never up.
        EXPECT_LE(std::fabs(a.x), 1.0f);
        EXPECT_LE(std::fabs(a.z), 1.0f);
        EXPECT_EQ(a.y, 0.0f);
        total += std::fabs(a.x) + std::fabs(a.z);
    }
    // All-zero pushes would satisfy the limits above, so the sum proves that something really
    // moved.
    EXPECT_GT(total, 0.0f);
    for (const D3DXVECTOR3& a : pushes(false)) EXPECT_EQ(a, D3DXVECTOR3(0, 0, 0));
    SetCandidateBobbling(bobbing ? 1 : 0);
}

// Follows a portrait from the first request to the file: the path is returned at once, and the
// picture is on disk after the queue has been emptied.
TEST_P(SetupSceneTest, AStockCandidateWithoutAPortraitGetsOneDrawnFromItsAppearance)
{
    const std::filesystem::path user = dir_.path() / "user";
    std::filesystem::create_directories(user);
    // The folder and the service are both set before the first request, since that request starts
    // the drawing.
    SetTestUserFolder(user.string().c_str());
    RegisterCandidatePortraitService();
    classCandidateFromFile* archie = CCandidateFileList::Get()->FindCandidate("Archie");
    ASSERT_NE(archie, nullptr);
    EXPECT_EQ(archie->GetImagePath(), "Gfx\\Candidates\\Archie.png");
    EXPECT_TRUE(UntilQueueEmpty());
    const Picture p = ReadPng((user / "Gfx" / "Candidates" / "Archie.png").string());
    EXPECT_EQ(p.width, 211);
    EXPECT_EQ(p.height, 256);
    int covered = 0, coloured = 0;
    // A pixel is covered when its alpha is not zero, and coloured when its red, green or blue is
    // not zero as well.
    for (uint32_t pixel : p.pixels) {
        covered += (pixel >> 24) != 0;
        coloured += (pixel >> 24) != 0 && (pixel & 0xffffff) != 0;
    }
    // The limit is 54016 / 10 = 5401 pixels in whole numbers, a tenth of the picture.
    EXPECT_GT(covered, 211 * 256 / 10) << "the figure fills a good part of its portrait";
    // Rules out a figure drawn as a plain black outline, which would pass the check on coverage.
    EXPECT_GT(coloured, 0);
    // Asked again, the file on disk answers.
    EXPECT_EQ(archie->GetImagePath(), "Gfx\\Candidates\\Archie.png");
    archie->Release();
    // The service and the user folder are global settings, so they are taken back for the tests
    // that follow.
    classCandidateFromFile::SetPortraitService(nullptr);
    SetTestUserFolder(nullptr);
}

// Each test runs twice, as "Direct" and as "Threaded". Save adds "_threaded" to the file name in
// the second case, so the two sets of pictures do not overwrite each other.
INSTANTIATE_TEST_SUITE_P(Rendering, SetupSceneTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Threaded" : "Direct"; });

} // namespace
} // namespace bxtest
