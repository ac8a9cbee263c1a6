// The 3-D view windows without a device: camera handling through routed mouse messages, frame
// updates, borrowed scenes, emptying the scene, the background node's vertices and interfaces,
// and the effect operations and tasks without an engine.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/CProcess.h"
#include "engine/foundation/CProcessManager.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "engine/scene/CSceneNode.h"
#include "engine/ui/CBackgroundNode.h"
#include "engine/ui/CModelViewWindowTasks.h"
#include "engine/ui/CSceneViewWindow.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/ui/WindowTestSupport.h"

namespace bxtest {
namespace {

// Drives a 3-D view window without a device and checks its camera, scene, processes and effect
// calls, then a background node by itself. The fixture puts a shown view and a recording window
// under a recording root, and host_ supplies the wheel and modifier values. Mouse input goes
// through the root's routing and frame updates through a static broadcast. Rotation and zoom are
// read after camera_->Update(0.0f), which brings the camera up to date without time passing. The
// log, host, capture and deletion delay are static, so SetUp and TearDown must reset them for the
// next test.
constexpr float kTurn = 6.2831853f;

// Returns whatever the test last put in wheel and modifiers, so both must be set before the wheel
// message is sent.
struct WheelHost : TestHost {
    int16_t wheel = 0;
    uint16_t modifiers = 0;
    int16_t GetWheelDelta() override { return wheel; }
    uint16_t GetModifierWord() override { return modifiers; }
};

class CountingNode : public CSceneNode {
public:
    HRESULT Update(float seconds) override
    {
        ++updates;
        return CSceneNode::Update(seconds);
    }
    int updates = 0;
};

// Counts updates and adds up their milliseconds, which shows both that a process ran and what time
// step it was given.
class CountingProcess : public CProcess {
public:
    CountingProcess() : CProcess(7) {}
    void OnUpdate(unsigned long ms) override
    {
        CProcess::OnUpdate(ms);
        ++updates;
        elapsed += ms;
    }
    int updates = 0;
    unsigned long elapsed = 0;
};

// A screen of 1024 x 768 with a scene view window at (100, 50), 400 x 300, shown, its camera set
// up, and a recording window beside it.
class ViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageLog::Get() = MessageLog{};
        // The host goes in before the first window is made and comes out after the last is
        // flushed, since host_ dies with the fixture.
        MWin::SetWindowHost(&host_);
        MWin::SetDeletionDelay(5);
        root_ = new MWin(nullptr);
        root_->SetSize(1024, 768);
        root_->SetCallback(RecordingCallback);
        view_ = new CSceneViewWindow(root_);
        view_->SetPosition(100, 50);
        view_->SetSize(400, 300);
        view_->Show();
        view_->UpdateDrawCoordinates();
        other_ = new MWin(root_);
        other_->SetId(MWin::NextWindowId());
        other_->SetPosition(600, 50);
        other_->SetSize(200, 200);
        other_->SetCallback(RecordingCallback);
        camera_ = view_->GetCamera();
        ASSERT_NE(camera_, nullptr);
        camera_->Update(0.0f);
    }
    void TearDown() override
    {
        // Released first, so that the capture does not point at a window about to be deleted.
        MWin::ReleaseCapture();
        root_->DeleteAllChildren();
        delete root_;
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        MWin::SetWindowHost(nullptr);
        MessageLog::Get() = MessageLog{};
    }
    LRESULT Mouse(uint32_t code, int32_t x, int32_t y)
    {
        return MWin::RouteInputMessage(root_, MWinMsg::Word(code), 0, MWinMsg::PackPoint(x, y));
    }
    // The yaw the camera turns by over a middle drag from (x, y) to (x + dx, y).
    float DragYaw(int32_t x, int32_t y, int32_t dx)
    {
        // The difference is not folded back into one turn, so a drag must not cross the place
        // where the yaw wraps.
        const float before = camera_->GetYaw();
        Mouse(MWinMsg::MiddleDown, x, y);
        Mouse(MWinMsg::MouseMove, x + dx, y);
        Mouse(MWinMsg::MiddleUp, x + dx, y);
        camera_->Update(0.0f);
        return camera_->GetYaw() - before;
    }
    void Frames(int count, float seconds)
    {
        for (int i = 0; i < count; ++i) classEditFieldWin::BroadcastFrameUpdate(seconds);
    }

    WheelHost host_;
    MWin* root_ = nullptr;
    CSceneViewWindow* view_ = nullptr;
    MWin* other_ = nullptr;
    // Belongs to the scene view_ shows; after AttachScene or ClearScene changes that scene, fetch
    // it again.
    CCamera* camera_ = nullptr;
};

TEST_F(ViewWindowTest, TheCameraFollowsTheWindowRectangle)
{
    D3DVIEWPORT9 viewport{};
    camera_->GetViewport(&viewport);
    EXPECT_EQ(viewport.X, 100u);
    EXPECT_EQ(viewport.Y, 50u);
    EXPECT_EQ(viewport.Width, 400u);
    EXPECT_EQ(viewport.Height, 300u);
    EXPECT_FLOAT_EQ(camera_->GetNearPlane(), 10.0f);
    EXPECT_FLOAT_EQ(camera_->GetFarPlane(), 2000.0f);
    EXPECT_FLOAT_EQ(camera_->GetAspectRatio(), 400.0f / 300.0f);
    const D3DVIEWPORT9& own = view_->GetViewport();
    EXPECT_EQ(own.X, 100u);
    EXPECT_EQ(own.Width, 400u);
    EXPECT_FLOAT_EQ(own.MinZ, 0.0f);
    EXPECT_FLOAT_EQ(own.MaxZ, 1.0f);
    EXPECT_FLOAT_EQ(camera_->GetMinDistance(), 10.0f);
    EXPECT_FLOAT_EQ(camera_->GetMaxDistance(), 500.0f);
    EXPECT_NEAR(camera_->GetPitch(), 1.5707964f - 0.7853982f, 1e-5);
    // The pitch stops at a quarter turn either way.
    camera_->AddRotation(5.0f, 0.0f, false);
    camera_->Update(0.0f);
    EXPECT_NEAR(camera_->GetPitch(), 1.5707964f, 1e-5);
    camera_->AddRotation(-10.0f, 0.0f, false);
    camera_->Update(0.0f);
    EXPECT_NEAR(camera_->GetPitch(), -1.5707964f, 1e-5);
    // A moved window moves the viewport with it.
    view_->SetPosition(0, 0);
    view_->UpdateDrawCoordinates();
    camera_->GetViewport(&viewport);
    EXPECT_EQ(viewport.X, 0u);
    EXPECT_EQ(viewport.Y, 0u);
}

TEST_F(ViewWindowTest, AWheelNotchZoomsByTenAndAHundredTimesThatWithShift)
{
    // The fixture's camera stops at 500, which would cut off the 2000 used below; the new range
    // also has room for the 1000-unit step.
    camera_->SetDistanceLimits(0.0f, 5000.0f);
    // A notch is 120: 240 / 120 = 2 notches give -20, while 60 is half a notch and moves nothing.
    // With 0x8000 in the modifier word, 120 gives -10 * 100 = -1000.
    struct Case {
        int16_t wheel;
        uint16_t modifiers;
        float step;
    } cases[] = {{120, 0, -10.0f}, {-120, 0, 10.0f}, {240, 0, -20.0f}, {120, 0x8000, -1000.0f}, {60, 0, 0.0f}};
    for (const Case& c : cases) {
        camera_->SetDistance(2000.0f, true);
        host_.wheel = c.wheel;
        host_.modifiers = c.modifiers;
        Mouse(MWinMsg::Wheel, 300, 200);
        camera_->Update(0.0f);
        EXPECT_FLOAT_EQ(camera_->GetDistance(), 2000.0f + c.step) << c.wheel << " " << c.modifiers;
    }
}

TEST_F(ViewWindowTest, AMiddleDragOrbitsTheOtherWayInTheUpperHalfAndHoldsTheCapture)
{
    view_->SetAutoRotateEnabled(0);
    // The view spans y 50 to 350, so 300 is in its lower half and 100 in its upper. A move of 20
    // at 0.005 radians a unit gives 0.1, with the sign turned between the halves.
    const float lower = DragYaw(200, 300, 20);   // below the middle (50 + 150)
    const float upper = DragYaw(200, 100, 20);
    EXPECT_NEAR(lower, -0.1f, 1e-4);
    EXPECT_NEAR(upper, 0.1f, 1e-4);

    // A vertical drag tilts; the drag holds the capture, so the window under the pointer hears
    // nothing, until the button comes up.
    const float pitch = camera_->GetPitch();
    Mouse(MWinMsg::MiddleDown, 200, 300);
    EXPECT_EQ(MWin::GetCapture(), view_);
    MessageLog::Get().Clear();
    // x 700 is right of the view, which ends at 500, and y 290 is below other_, which ends at 250.
    // The window under the pointer is root_, whose callback would record the move if the capture
    // did not keep it.
    Mouse(MWinMsg::MouseMove, 700, 290);
    Mouse(MWinMsg::MouseMove, 710, 290);
    EXPECT_TRUE(MessageLog::Get().WindowsOf(MWinMsg::MouseMove).empty());
    EXPECT_TRUE(MessageLog::Get().WindowsOf(MWinMsg::Enter).empty());
    Mouse(MWinMsg::MiddleUp, 710, 290);
    EXPECT_EQ(MWin::GetCapture(), nullptr);
    camera_->Update(0.0f);
    // Only the vertical part counts here: 290 - 300 = -10, times 0.005 is -0.05. The second move
    // keeps y at 290 and adds none.
    EXPECT_NEAR(camera_->GetPitch() - pitch, -0.005f * 10.0f, 1e-4);
    // Without rotation enabled a drag leaves the camera alone.
    view_->SetRotateEnabled(0);
    EXPECT_FLOAT_EQ(DragYaw(200, 300, 20), 0.0f);
}

TEST_F(ViewWindowTest, ALeftDragPansOnlyWhenEnabledByAtMostTenUnitsAnEvent)
{
    view_->SetAutoRotateEnabled(0);
    // Returns how far the focus moved over a drag with a single move event, so the limit per event
    // can be read directly.
    auto drag = [&](int32_t dx, int32_t dy) {
        const D3DXVECTOR2 before(camera_->GetFocusX(), camera_->GetFocusY());
        Mouse(MWinMsg::LeftDown, 300, 200);
        Mouse(MWinMsg::MouseMove, 300 + dx, 200 + dy);
        Mouse(MWinMsg::LeftUp, 300 + dx, 200 + dy);
        const D3DXVECTOR2 moved = D3DXVECTOR2(camera_->GetFocusX(), camera_->GetFocusY()) - before;
        return D3DXVec2Length(&moved);
    };
    EXPECT_FLOAT_EQ(drag(150, 100), 0.0f);
    view_->SetPanEnabled(1);
    // The pointer moves about 180 units, the length of (150, 100), but the one event pans by 10 at
    // most.
    EXPECT_NEAR(drag(150, 100), 10.0f, 1e-3);
    const float small = drag(2, 0);
    EXPECT_GT(small, 0.0f);
    EXPECT_LT(small, 10.0f);
    EXPECT_EQ(MWin::GetCapture(), nullptr);
}

TEST_F(ViewWindowTest, TenSecondsOfFrameUpdatesTurnTheCameraOnce)
{
    // The yaw is kept within a turn: the steps are summed.
    auto turned = [&](int frames) {
        float total = 0.0f, last = camera_->GetYaw();
        for (int i = 0; i < frames; ++i) {
            Frames(1, 0.1f);
            camera_->Update(0.0f);
            float step = camera_->GetYaw() - last;
            // A step over half a turn can only be a wrap: from 6.25 to 0.03 is -6.22, and adding
            // 6.283 gives the true 0.063.
            if (step > kTurn / 2) step -= kTurn;
            if (step < -kTurn / 2) step += kTurn;
            total += step;
            last = camera_->GetYaw();
        }
        return total;
    };
    EXPECT_NEAR(turned(100), kTurn, 1e-3);
    // Speed 0 stops the turning, and so does a hidden window, which hears no frame updates.
    view_->SetAutoRotateSpeed(0.0f);
    EXPECT_NEAR(turned(10), 0.0f, 1e-6);
    // Turning is switched on again so that the zero below comes from hiding alone. 0.00062831852
    // times 10000 ms is one turn.
    view_->SetAutoRotateSpeed(0.00062831852f);
    view_->Hide(0);
    EXPECT_NEAR(turned(10), 0.0f, 1e-6);
}

TEST_F(ViewWindowTest, FrameUpdatesRunTheSceneAndProcessesUnlessPausedOrBorrowed)
{
    auto* node = new CountingNode;
    ASSERT_EQ(view_->AddSceneNode(node, nullptr), S_OK);
    auto* process = new CountingProcess;
    view_->GetProcessManager()->Attach(SmartPtr<CProcess>(process));
    Frames(3, 0.05f);
    EXPECT_EQ(node->updates, 3);
    EXPECT_EQ(process->updates, 3);
    // Seconds become milliseconds: 3 * 0.05 * 1000 = 150.
    EXPECT_EQ(process->elapsed, 150ul);

    view_->SetPaused(1);
    Frames(3, 0.05f);
    EXPECT_EQ(node->updates, 3);
    EXPECT_EQ(process->updates, 3);
    view_->SetPaused(0);

    // A borrowed scene is advanced by its window, but processes run only with its own scene.
    CScene* borrowed = CreateScene();
    auto* borrowedNode = new CountingNode;
    borrowed->AddNode(borrowedNode);
    auto* eye = new CSceneNode;
    eye->AddRef();
    borrowed->AddNode(eye);
    CProcessManager processes;
    auto* borrowedProcess = new CountingProcess;
    processes.Attach(SmartPtr<CProcess>(borrowedProcess));
    ASSERT_EQ(view_->AttachScene(borrowed, eye, &processes), S_OK);
    EXPECT_EQ(view_->GetScene(), borrowed);
    EXPECT_EQ(view_->GetCamera(), borrowed->GetCamera());
    EXPECT_EQ(view_->GetProcessManager(), &processes);
    EXPECT_EQ(eye->GetRefCount(), 3);   // ours, the tree's, the window's
    view_->UpdateDrawCoordinates();
    // AttachScene brought in another scene and with it another camera, so the old pointer no
    // longer applies.
    camera_ = view_->GetCamera();
    Frames(2, 0.05f);
    EXPECT_EQ(borrowedNode->updates, 2);
    EXPECT_EQ(borrowedProcess->updates, 0);
    // The eye node follows the camera.
    D3DXVECTOR3 at;
    camera_->GetEye(&at);
    D3DXMATRIX local;
    eye->GetLocalTransform(&local);
    // A D3DX matrix keeps the translation in its fourth row, so _41 to _43 are the node's
    // position.
    EXPECT_FLOAT_EQ(local._41, at.x);
    EXPECT_FLOAT_EQ(local._42, at.y);
    EXPECT_FLOAT_EQ(local._43, at.z);

    // Back to a scene of its own: the borrowed ones are left to their owner.
    ASSERT_EQ(view_->ClearScene(), S_OK);
    EXPECT_NE(view_->GetScene(), borrowed);
    EXPECT_EQ(view_->IsSceneExternal(), 0);
    EXPECT_EQ(view_->GetEyeNode(), nullptr);
    EXPECT_NE(view_->GetProcessManager(), &processes);
    EXPECT_EQ(eye->GetRefCount(), 2);
    EXPECT_EQ(borrowed->GetRootNode()->GetChildCount(), 2u);
    EXPECT_EQ(processes.GetProcessCount(), 1u);
    eye->Release();
    borrowed->Destroy();
}

TEST_F(ViewWindowTest, ClearSceneLeavesExactlyTheEyeNodeAndReleasesOnlyTheWindowsReferences)
{
    // Adds a reference for the test, so every node outlives ClearScene and its count can still be
    // read; the loop near the end gives them back.
    auto keep = [](ISceneNode* node) {
        node->AddRef();
        return node;
    };
    ISceneNode* eye = keep(new CSceneNode);
    eye->SetName("Eye");
    ISceneNode* plain = keep(new CSceneNode);       // added by the window
    ISceneNode* parent = keep(new CSceneNode);      // put in by the window, not held by it
    parent->SetName("Parent");
    ISceneNode* child = keep(new CSceneNode);       // added under the parent
    ISceneNode* direct = keep(new CSceneNode);      // added through the scene
    // With a null scene only the eye node is taken up; the window stays with its own scene.
    ASSERT_EQ(view_->AttachScene(nullptr, eye, nullptr), S_OK);
    ASSERT_EQ(view_->AddSceneNode(eye, nullptr), S_OK);
    ASSERT_EQ(view_->AddSceneNode(plain, nullptr), S_OK);
    ASSERT_EQ(view_->AddSceneNode(child, parent), S_OK);
    ASSERT_EQ(view_->GetScene()->AddNode(direct), S_OK);
    auto* process = new CountingProcess;
    // Keeps the process alive after the manager drops it, so the test can see that it was removed
    // without being marked dead.
    const SmartPtr<CProcess> held(process);
    view_->GetProcessManager()->Attach(held);
    // Fetched once and used after ClearScene as well: the window's own scene is emptied, not
    // replaced.
    ISceneNode* root = view_->GetScene()->GetRootNode();
    // Under the root are eye, plain, parent and direct. child is not counted, since it hangs under
    // parent, which its AddSceneNode call put into the tree as well.
    ASSERT_EQ(root->GetChildCount(), 4u);
    EXPECT_EQ(parent->GetRefCount(), 2);   // ours and the tree's

    ASSERT_EQ(view_->ClearScene(), S_OK);
    ASSERT_EQ(root->GetChildCount(), 1u);
    EXPECT_EQ(root->GetChild(0), eye);
    EXPECT_EQ(view_->GetProcessManager()->GetProcessCount(), 0u);
    EXPECT_FALSE(process->IsDead());
    EXPECT_EQ(plain->GetRefCount(), 1);
    EXPECT_EQ(parent->GetRefCount(), 1);
    EXPECT_EQ(child->GetRefCount(), 2);    // ours and its parent's
    EXPECT_EQ(direct->GetRefCount(), 1);
    // The eye node: ours, the tree's, the window's as the eye and as a node it added.
    EXPECT_EQ(eye->GetRefCount(), 4);
    ASSERT_EQ(view_->GetHeldNodes().size(), 1u);

    // Removing takes the node from its parent and drops the window's reference, once.
    EXPECT_EQ(view_->RemoveSceneNode(nullptr), E_INVALIDARG);
    // Drops two of eye's four references, the tree's and the one for an added node. Ours and the
    // one as the eye remain, and a second removal finds nothing more to drop.
    EXPECT_EQ(view_->RemoveSceneNode(eye), S_OK);
    EXPECT_EQ(root->GetChildCount(), 0u);
    EXPECT_EQ(eye->GetRefCount(), 2);
    EXPECT_EQ(view_->RemoveSceneNode(eye), S_OK);
    EXPECT_EQ(eye->GetRefCount(), 2);
    // child goes first while parent still holds it, so parent's last release then frees it. eye
    // keeps the window's reference until view_ is deleted.
    for (ISceneNode* node : {child, parent, direct, plain, eye}) node->Release();
    EXPECT_EQ(view_->AddSceneNode(nullptr, nullptr), E_FAIL);
}

TEST_F(ViewWindowTest, ClicksAreSwallowedAndTheWindowIsReadyWithoutALayout)
{
    EXPECT_EQ(MWin::SendMessage(view_, MWinMsg::Word(MWinMsg::LeftClick), 0, MWinMsg::PackPoint(5, 5)), 0);
    EXPECT_EQ(MWin::SendMessage(view_, MWinMsg::Word(MWinMsg::RightClick), 0, MWinMsg::PackPoint(5, 5)), 0);
    EXPECT_EQ(MWin::SendMessage(view_, MWinMsg::Word(MWinMsg::ButtonClicked), 0, 0), 1);
    EXPECT_EQ(MWin::SendMessage(view_, MWinMsg::Word(MWinMsg::KeyDown), 'A', 0), 0);
    EXPECT_EQ(view_->IsReady(), 1);
    EXPECT_STREQ(view_->GetName(), "SceneViewWnd");
    EXPECT_EQ(view_->GetParent(), root_);
    EXPECT_EQ(view_->IsInFrameUpdates(), 1);
    auto* model = new CModelViewWindow(root_);
    EXPECT_STREQ(model->GetName(), "ModelView");
    EXPECT_EQ(model->IsReady(), 1);
}

TEST_F(ViewWindowTest, EffectOperationsWithoutAnEngineLogAndChangeNothing)
{
    LogCapture log;
    EXPECT_EQ(view_->EnableDXSASEffect("Glow", 1), E_FAIL);
    EXPECT_EQ(view_->SetDXSASEffectUIParameterValueInt("Glow", "ActiveTechnique", 2), E_FAIL);
    // Adding a command succeeds even with no engine, unlike the two calls above.
    EXPECT_EQ(view_->AddDXSASUserDefinedCommand("SetRenderMode", nullptr, nullptr), S_OK);
    // Through the tasks too, which complete either way.
    auto* task = new CModelViewWindowEnableDXSASEffectTask(view_, "Glow", 1);
    task->AddRef();
    task->Execute();
    EXPECT_TRUE(task->IsDone());
    task->Release();
    const std::string text = log.Read();
    EXPECT_EQ(CountOf(text, "CModelViewWindow failed to enable DXSAS effect because DXSAS engine was not initialized"),
              2u)
        << text;
    // Matched letter for letter, so this text changes only together with the logged one.
    EXPECT_EQ(CountOf(text, "CModelViewWindow failed to set DXSAS UI parameter becuase the DXSAS engine was not "
                            "initialized"),
              1u);
    CDXSASEngine* engine = view_->GetDXSASEngine();
    EXPECT_EQ(engine, nullptr);
}

TEST_F(ViewWindowTest, ATaskLeftQueuedByADeletedWindowCompletesWithoutIt)
{
    LogCapture log;
    auto* view = new CModelViewWindow(root_);
    CDrawManagerTask* tasks[] = {
        new CModelViewWindowInitDXSASEngineTask(view),
        new CModelViewWindowAddDXSASUserDefinedCommandTask(view, "SetRenderMode", nullptr, nullptr),
        new CModelViewWindowAddDXSASEffectTask(view, nullptr, "Glow", 1),
        new CModelViewWindowEnableDXSASEffectTask(view, "Glow", 1),
        new CModelViewWindowSetDXSASEffectUIParameterValueIntTask(view, "Glow", "ActiveTechnique", 1),
    };
    for (CDrawManagerTask* task : tasks) task->AddRef();
    delete view;
    for (CDrawManagerTask* task : tasks) {
        task->Execute();
        EXPECT_TRUE(task->IsDone());
        task->Release();
    }
    // The calls in the test above log a failure without an engine; a count of 0 here shows that
    // the tasks made no such call.
    EXPECT_EQ(CountOf(log.Read(), "DXSAS"), 0u) << log.Read();
}

TEST(BackgroundNode, VerticesColourAndInterfaces)
{
    auto* node = new CBackgroundNode;
    node->AddRef();
    ASSERT_EQ(node->SetRect(RECT{0, 0, 640, 480}), S_OK);
    // Points at the node's own vertices, not a copy: the colour set below shows through it.
    const TextureTileVertex* v = node->GetVertices();
    // Direct3D 9 puts pixel centres on whole numbers, so the corners shift by half a pixel: 0
    // becomes -0.5 and 640 becomes 639.5. The order is bottom left, top left, bottom right, top
    // right.
    const float expected[4][4] = {{-0.5f, 479.5f, 0, 1}, {-0.5f, -0.5f, 0, 0}, {639.5f, 479.5f, 1, 1},
                                  {639.5f, -0.5f, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].z, 0.0f);
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;   // the picture upright
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
    }

    const float red[4] = {1, 0, 0, 0.5f};
    // There is one colour, so only index 0 is accepted; a refused call leaves the vertices as they
    // were, with green still 1.
    EXPECT_EQ(node->SetColor(1, red), E_INVALIDARG);
    EXPECT_EQ(node->SetColor(0, nullptr), E_INVALIDARG);
    EXPECT_FLOAT_EQ(v[0].green, 1.0f);
    EXPECT_EQ(node->SetColor(0, red), S_OK);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].red, 1.0f);
        EXPECT_FLOAT_EQ(v[i].green, 0.0f);
        EXPECT_FLOAT_EQ(v[i].alpha, 0.5f);
    }
    float out[4] = {};
    const float* stored = node->GetColor(0, out);
    EXPECT_FLOAT_EQ(out[3], 0.5f);
    EXPECT_FLOAT_EQ(stored[0], 1.0f);
    EXPECT_EQ(node->GetColorCount(), 1);

    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, 2, 2, 2);
    node->SetTransform(&scale);
    EXPECT_FLOAT_EQ(node->GetTransform()->_11, 2.0f);
    EXPECT_FLOAT_EQ(v[3].x, 639.5f);   // only stored
    RECT bounds{};
    EXPECT_EQ(node->GetScreenBounds(&bounds), E_NOTIMPL);

    void* side = nullptr;
    // Returns true on success, not an HRESULT, and adds a reference each time. side must be cast
    // to the interface asked for, because with several bases their addresses may differ.
    ASSERT_TRUE(node->QueryInterface(IID_IBackground, &side));
    EXPECT_EQ(static_cast<IBackground*>(side), static_cast<IBackground*>(node));
    static_cast<IBackground*>(side)->Release();
    ASSERT_TRUE(node->QueryInterface(IID_IColoredNode, &side));
    EXPECT_EQ(static_cast<IColoredNode*>(side), static_cast<IColoredNode*>(node));
    static_cast<IColoredNode*>(side)->Release();
    ASSERT_TRUE(node->QueryInterface(IID_ISceneNode, &side));
    static_cast<ISceneNode*>(side)->Release();
    EXPECT_FALSE(node->QueryInterface(GUID{1, 2, 3, {4}}, &side));
    // Each successful query was paired with a Release and the refused one added nothing, so our
    // reference alone is left.
    EXPECT_EQ(node->GetRefCount(), 1);

    // Nothing to draw yet.
    EXPECT_EQ(node->Render(nullptr), E_FAIL);
    EXPECT_EQ(node->Initialize(nullptr), S_OK);
    EXPECT_TRUE(node->IsInitialized());
    node->Release();
}

} // namespace
} // namespace bxtest
