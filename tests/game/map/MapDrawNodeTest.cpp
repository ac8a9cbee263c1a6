// The map's draw nodes without a device: the pool (chunks of 50, lowest slot first, releases on
// two threads), the render-mode names and the command, the frame's tree built from a scene tree
// (hidden subtrees, culling, deferred nodes) and which scene nodes each render mode draws.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/scene/CBXGameObject.h"
#include "engine/scene/CBoundBox.h"
#include "engine/scene/CFrustum.h"
#include "engine/scene/CSceneNode.h"
#include "game/map/CMapDisplayDrawManagerNode.h"
#include "game/map/IMapGlowNode.h"
#include "game/map/IMapGraphic.h"

namespace {

// Shared by the node classes below, which append a name per draw, so comparing it with a list
// checks both which nodes drew and in what order. It outlives each test, so clear it just before
// the draw being measured.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// A scene node that notes its draws.
class NoteNode : public CSceneNode {
public:
    explicit NoteNode(const char* name) { SetName(name); }
    HRESULT Render(CScene*) override
    {
        Log().push_back(GetName());
        return S_OK;
    }
};

class GlowNode : public NoteNode, public IMapGlowNode {
public:
    using NoteNode::NoteNode;
    // The cast matters because out is a void pointer: the caller reads it as IMapGlowNode, which
    // sits at a different address from the CSceneNode part of the object. The reference added
    // belongs to the caller. A null out or another id falls through to the base class.
    bool QueryInterface(REFIID id, void** out) override
    {
        if (out && id == IID_IMapGlowNode) {
            *out = static_cast<IMapGlowNode*>(this);
            AddRef();
            return true;
        }
        return CSceneNode::QueryInterface(id, out);
    }
    // Both bases declare the reference methods, so these forward to the scene node's count. A
    // reference taken through either interface then lands in the same counter.
    LONG AddRef() override { return CSceneNode::AddRef(); }
    LONG Release() override { return CSceneNode::Release(); }
    LONG GetRefCount() override { return CSceneNode::GetRefCount(); }
};

// Stands for a map graphic. Its two ways of drawing log differently, "map" from Render and "plain
// map" from RenderPlain, so a test can tell which one a mode called.
class PlainNode : public NoteNode, public IMapGraphic {
public:
    using NoteNode::NoteNode;
    bool QueryInterface(REFIID id, void** out) override
    {
        if (out && id == IID_IMapGraphic) {
            *out = static_cast<IMapGraphic*>(this);
            AddRef();
            return true;
        }
        return CSceneNode::QueryInterface(id, out);
    }
    LONG AddRef() override { return CSceneNode::AddRef(); }
    LONG Release() override { return CSceneNode::Release(); }
    LONG GetRefCount() override { return CSceneNode::GetRefCount(); }
    HRESULT RenderPlain(CScene*) override
    {
        Log().push_back(std::string("plain ") + GetName());
        return S_OK;
    }
};

class ObjectNode : public CBXGameObject {
public:
    explicit ObjectNode(const char* name) : CBXGameObject(0, nullptr) { SetName(name); }
    HRESULT Render(CScene*) override
    {
        Log().push_back(GetName());
        return S_OK;
    }
};

// Returns the node with one reference owned by the caller. Calling Release straight on the result
// leaves the node to its parent, which is how the trees below are built; keep the pointer only if
// you release it later.
template <class T>
T* Make(const char* name, ISceneNode* parent)
{
    T* node = new T(name);
    node->AddRef();
    if (parent) parent->AddChild(node);
    return node;
}

TEST(MapDrawNodePool, TheFiftyFirstNodeOpensChunkTwoAndFreedSlotsComeBackLowestFirst)
{
    // The pool is shared by the whole program, so a node still held from elsewhere would shift the
    // chunk and slot numbers checked below.
    ASSERT_EQ(GetMapDrawNodesInUse(), 0u);
    std::vector<CMapDisplayDrawManagerNode*> nodes;
    for (int i = 0; i < 51; ++i) {
        CMapDisplayDrawManagerNode* node = AcquireMapDrawNode(nullptr, nullptr, -1);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetRefCount(), 2);   // the pool's and the caller's
        nodes.push_back(node);
    }
    // Chunks count from 1 and slots from 0: index 49 is the fiftieth node and still fits chunk 1,
    // while index 50 takes slot 0 of chunk 2.
    EXPECT_EQ(nodes[49]->GetPoolChunkNumber(), 1);
    EXPECT_EQ(nodes[50]->GetPoolChunkNumber(), 2);
    EXPECT_EQ(nodes[50]->GetPoolSlotIndex(), 0);
    EXPECT_EQ(GetMapDrawNodeChunkCount(), 2u);
    EXPECT_EQ(GetMapDrawNodesInUse(), 51u);

    // The mode is changed before the release so that reuse can show it reset. Slot 30 is freed
    // before slot 12, so a pool handing slots back in the order they were freed would return 30
    // first and fail.
    nodes[30]->SetRenderMode(3);
    nodes[30]->Release();
    nodes[12]->Release();
    EXPECT_EQ(GetMapDrawNodesInUse(), 49u);
    CMapDisplayDrawManagerNode* first = AcquireMapDrawNode(nullptr, nullptr, -1);
    CMapDisplayDrawManagerNode* second = AcquireMapDrawNode(nullptr, nullptr, -1);
    EXPECT_EQ(first, nodes[12]);
    EXPECT_EQ(second, nodes[30]);
    EXPECT_EQ(second->GetRenderMode(), 0) << "a reused node starts in mode 0";
    nodes[12] = first;
    nodes[30] = second;
    for (CMapDisplayDrawManagerNode* node : nodes) node->Release();
    EXPECT_EQ(GetMapDrawNodesInUse(), 0u);
}

TEST(MapDrawNodePool, FramesBuiltHereAndReleasedOnAnotherThreadAllComeBack)
{
    ISceneNode* root = Make<NoteNode>("root", nullptr);
    // Sixty leaves and the root give the 61 draw nodes expected per frame. With the top node, a
    // frame takes 62 from the pool and so spans more than one chunk.
    for (int i = 0; i < 60; ++i) Make<NoteNode>("leaf", root)->Release();
    std::vector<CMapDisplayDrawManagerNode*> frames;
    std::thread renderer;
    for (int frame = 0; frame < 40; ++frame) {
        CMapDisplayDrawManagerNode* top = AcquireMapDrawNode(nullptr, nullptr, -1);
        ASSERT_EQ(BuildMapDrawNodes(root, top->GetDeferredList(), top, nullptr, nullptr), 61);
        // The "render thread" lets go of the previous frame while this one is built.
        if (renderer.joinable()) renderer.join();
        // Each thread needs a reference of its own. Whichever releases last gives the frame's
        // nodes back, so that may happen on either thread.
        top->AddRef();
        // Assigning to a std::thread that is still joinable ends the program, hence the join
        // above. That join comes after the build, so the previous frame's release can overlap this
        // frame's acquisitions.
        renderer = std::thread([top] { top->Release(); });
        top->Release();
    }
    renderer.join();
    EXPECT_EQ(GetMapDrawNodesInUse(), 0u);
    // One node shared by two users released on two threads goes back exactly once.
    for (int i = 0; i < 100; ++i) {
        // Acquiring leaves a count of 2, the pool's and the caller's, and AddRef makes it 3. The
        // two releases race down to the pool's own reference, and the slot must be returned once
        // by whichever gets there last.
        CMapDisplayDrawManagerNode* node = AcquireMapDrawNode(nullptr, nullptr, -1);
        node->AddRef();
        std::thread a([node] { node->Release(); }), b([node] { node->Release(); });
        a.join();
        b.join();
        ASSERT_EQ(GetMapDrawNodesInUse(), 0u);
    }
    root->Release();
}

TEST(MapRenderModes, NamesAnyCaseSelectTheirModeAndOthersChangeNothing)
{
    // A result of -1 means no such mode. "render" is the start of several valid names and still
    // gives -1, so a name has to match in full, though in any case.
    const std::pair<const char*, int32_t> table[] = {
        {"render_entire_scene", 0}, {"render_scene", 1}, {"RENDER_MAPGLOW", 2}, {"Render_Model", 3},
        {"render_background", 4},   {"render_pause", 5}, {"render", -1},       {"", -1},
        {nullptr, -1},
    };
    for (const auto& [name, mode] : table) EXPECT_EQ(MapRenderModeFromName(name), mode) << (name ? name : "null");

    CMapDisplayDrawManagerNode* top = AcquireMapDrawNode(nullptr, nullptr, 1);
    CMapDisplayDrawManagerNode* child = AcquireMapDrawNode(nullptr, nullptr, 1);
    CMapDisplayDrawManagerNode* grandchild = AcquireMapDrawNode(nullptr, nullptr, 1);
    top->AddChild(child);
    child->AddChild(grandchild);
    // The command returns 1 for known and unknown names alike, so only the nodes' modes show
    // whether it took effect. Reading the grandchild proves the mode travels more than one level
    // down.
    EXPECT_EQ(OnSetRenderModeCommand("RENDER_MAPGLOW", nullptr, top), 1);
    EXPECT_EQ(grandchild->GetRenderMode(), 2);
    EXPECT_EQ(OnSetRenderModeCommand("render_nothing", nullptr, top), 1);
    EXPECT_EQ(top->GetRenderMode(), 2);
    // Setting -1 on the parent must not overwrite the mode its child already has.
    top->SetRenderMode(-1);
    EXPECT_EQ(child->GetRenderMode(), 2);
    // A node of another kind is left alone.
    CDXSASDrawManagerNode* other = CreateDXSASDrawManagerNode(nullptr, nullptr);
    EXPECT_EQ(OnSetRenderModeCommand("render_scene", nullptr, other), 1);
    EXPECT_EQ(OnSetRenderModeUpdate(), 1);
    grandchild->Release();
    child->Release();
    top->Release();
    EXPECT_EQ(GetMapDrawNodesInUse(), 0u);
}

// Builds one scene tree holding each kind of node: root has the children map (with anim below it),
// halo, token, late and hidden (with under-hidden below it). Draw turns it into a frame of draw
// nodes, sets the mode, draws and returns the logged names.
class MapDrawModes : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log().clear();
        root_ = Make<NoteNode>("root", nullptr);
        map_ = Make<PlainNode>("map", root_);
        Make<NoteNode>("anim", map_)->Release();
        Make<GlowNode>("halo", root_)->Release();
        Make<ObjectNode>("token", root_)->Release();
        NoteNode* late = Make<NoteNode>("late", root_);
        late->SetDeferred(true);
        late->Release();
        NoteNode* hidden = Make<NoteNode>("hidden", root_);
        hidden->SetHidden(true);
        Make<NoteNode>("under-hidden", hidden)->Release();
        hidden->Release();
    }
    void TearDown() override
    {
        // The fixture kept its own references to the map and the root; the other nodes were left
        // to their parents in SetUp.
        map_->Release();
        root_->Release();
        EXPECT_EQ(GetMapDrawNodesInUse(), 0u);
    }
    // The frame drawn in the mode (set through the command, as the post effect does).
    std::vector<std::string> Draw(const char* mode, bool popupStarting = false)
    {
        CMapDisplayDrawManagerNode* top = AcquireMapDrawNode(nullptr, nullptr, -1);
        top->SetPopupGlowStarting(popupStarting);
        made_ = BuildMapDrawNodes(root_, top->GetDeferredList(), top, nullptr, nullptr);
        OnSetRenderModeCommand(mode, nullptr, top);
        // Cleared after the build and the command, so the list holds only what Draw itself logs.
        // It is returned by value, so a later frame does not alter an earlier result.
        Log().clear();
        top->Draw(nullptr);
        top->Release();
        return Log();
    }
    using Names = std::vector<std::string>;
    ISceneNode* root_ = nullptr;
    PlainNode* map_ = nullptr;
    int32_t made_ = 0;
};

TEST_F(MapDrawModes, EachModeDrawsItsNodesAndHiddenSubtreesGetNoNodes)
{
    EXPECT_EQ(Draw("render_entire_scene"), (Names{"root", "map", "anim", "halo", "token", "late"}));
    EXPECT_EQ(made_, 6) << "the hidden node and its child get no draw nodes";
    // Ordinary nodes draw in the scene, model and background modes alike. The scene mode leaves
    // out halo and token, the model mode halo and late, and the background mode token and late.
    EXPECT_EQ(Draw("render_scene"), (Names{"root", "map", "anim", "late"}));
    EXPECT_EQ(Draw("render_mapglow"), (Names{"plain map"}));
    EXPECT_EQ(Draw("render_model"), (Names{"root", "map", "anim", "token"}));
    EXPECT_EQ(Draw("render_background"), (Names{"root", "map", "anim", "halo"}));
    EXPECT_EQ(Draw("render_pause"), Names{});
    // The first frame of a popup brings the game objects into the other passes.
    EXPECT_EQ(Draw("render_scene", true), (Names{"root", "map", "anim", "token", "late"}));
    EXPECT_EQ(Draw("render_mapglow", true), (Names{"plain map", "token"}));
}

TEST_F(MapDrawModes, APausedNodeStillHasItsChildrenDrawnInTheirOwnModes)
{
    CMapDisplayDrawManagerNode* top = AcquireMapDrawNode(nullptr, nullptr, -1);
    BuildMapDrawNodes(root_, top->GetDeferredList(), top, nullptr, nullptr);
    // The top node stands above the scene, so its first child is the draw node made for the
    // scene's root.
    auto* rootNode = dynamic_cast<CMapDisplayDrawManagerNode*>(top->GetChild(0));
    ASSERT_NE(rootNode, nullptr);
    rootNode->SetRenderMode(1);
    rootNode->SetRenderMode(5);
    // The root's draw node stays in mode 5 while its children get mode 1. The expected list is
    // therefore the render_scene list with only "root" missing; halo and token stay out because of
    // mode 1.
    for (unsigned i = 0; i < rootNode->GetNumChildren(); ++i)
        static_cast<CMapDisplayDrawManagerNode*>(rootNode->GetChild(i))->SetRenderMode(1);
    Log().clear();
    top->Draw(nullptr);
    top->Release();
    EXPECT_EQ(Log(), (Names{"map", "anim", "late"}));
}

TEST_F(MapDrawModes, SubtreesOutsideTheFrustumAreSkippedButNeverTheRoot)
{
    CBoundBox far;
    // Far outside the frustum below: for the plane (-1, 0, 0, 50) the nearest corner gives -500 +
    // 50 = -450, which is negative. The root gets the same box as the map, yet its draw node must
    // still be made.
    far.SetMinMax(D3DXVECTOR3(500, 500, 500), D3DXVECTOR3(510, 510, 510));
    map_->SetLocalBounds(&far);
    root_->SetLocalBounds(&far);
    // A box frustum around the origin: six planes a x + b y + c z + d >= 0 inside.
    CFrustum frustum{};
    const float planes[6][4] = {{1, 0, 0, 50}, {-1, 0, 0, 50}, {0, 1, 0, 50}, {0, -1, 0, 50}, {0, 0, 1, 50}, {0, 0, -1, 50}};
    for (int i = 0; i < 6; ++i) frustum.planes[i] = D3DXPLANE(planes[i][0], planes[i][1], planes[i][2], planes[i][3]);
    CMapDisplayDrawManagerNode* top = AcquireMapDrawNode(nullptr, nullptr, -1);
    // Root, halo, token and the deferred node: the map and its child are culled.
    EXPECT_EQ(BuildMapDrawNodes(root_, top->GetDeferredList(), top, nullptr, &frustum), 4);
    top->Release();
    EXPECT_EQ(GetMapDrawNodesInUse(), 0u);
}

} // namespace
