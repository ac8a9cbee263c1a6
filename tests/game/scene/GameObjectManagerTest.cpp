// The game-object manager (ids, first-in first-out slot reuse, masked lookups, names, copies made
// by the map display), the icon record's type predicates over all 88 types, the choice of the
// window that re-binds its keys, and the message record's object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/CBXGameObject.h"
#include "engine/scene/CGameObjectManager.h"
#include "engine/scene/IGameObjectGraphic.h"
#include "game/candidate/ICandidateGraphic.h"
#include "game/map/CMapIconManager.h"
#include "game/scene/CBXGameObjectManager.h"
#include "game/scene/CandidateWindowKeys.h"
#include "game/scene/MapIconData.h"
#include "game/campaign/CBXMessageData.h"
#include "game/shell/CBXShell.h"
#include "tests/engine/scene/SceneNodeDouble.h"

namespace {

// A template graphic that answers the game-object-graphic interface (or not), counted while alive.
int g_alive = 0;
// One object serves as scene node and as game-object graphic with a single reference count. The
// count starts at 0, so the first holder to add a reference becomes the owner and the last Release
// deletes the object. The constructor and destructor keep g_alive in step, which lets the fixture
// notice a leaked reference.
class TemplateGraphic : public bxtest::SceneNodeDouble<ISceneNode>, public IGameObjectGraphic {
public:
    TemplateGraphic(const char* model, bool graphic) : model_(model), graphic_(graphic) { ++g_alive; }
    ~TemplateGraphic() override { --g_alive; }
    // Only a template built with the graphic flag answers the game-object-graphic interface. Any
    // other request fails and leaves the output pointer untouched.
    bool QueryInterface(REFIID id, void** out) override
    {
        if (id != IID_IGameObjectGraphic || !graphic_) return false;
        *out = static_cast<IGameObjectGraphic*>(this);
        // The caller receives its own reference and has to release it.
        AddRef();
        return true;
    }
    LONG AddRef() override { return ++refs_; }
    LONG Release() override
    {
        // The count is copied first because the member must not be read once the object has
        // deleted itself.
        const LONG left = --refs_;
        if (!left) delete this;
        return left;
    }
    LONG GetRefCount() override { return refs_; }
    // The setters do nothing: the tests look only at which graphic an object holds and at its
    // model name.
    void SetColor(int32_t, float, float, float, float) override {}
    void SetTexture(int32_t, CTextureWrapper*) override {}
    void SetLightPosition0(float, float, float) override {}
    void SetLightPosition1(float, float, float) override {}
    void SetLightDiffuse0(float, float, float) override {}
    void SetLightDiffuse1(float, float, float) override {}
    void SetAmbientColor(float, float, float, float) override {}
    void SetDiffuseColor(float, float, float, float) override {}
    void SetOutlineWidths(float, float) override {}
    bool IsReady() override { return true; }
    void SetModelName(const char*) override {}
    // This is the path the manager hands to the copy maker when an object asks for its own
    // graphic.
    const char* GetModelName() override { return model_.c_str(); }
    int32_t GetKind() override { return 0; }
    ISkinnedModel* GetModel() override { return nullptr; }
    bool SetModelValue(const char*, float) override { return false; }

private:
    std::string model_;
    bool graphic_;
    LONG refs_ = 0;
};

// The map display's copy makers: copies are recorded and made as plain template graphics.
bool g_displayExists = true;
// Kind and model of each copy made. It is global, so SetUp empties it before each test.
std::vector<std::pair<int32_t, std::string>> g_copies;

// Returns null and records nothing while the display is switched off, so the list counts copies
// made and not copies asked for.
ISceneNode* CopyNode(int32_t kind, const char* model)
{
    if (!g_displayExists) return nullptr;
    g_copies.emplace_back(kind, model);
    auto* node = new TemplateGraphic(model, false);
    // The new node starts at 0 references; this one goes to the caller.
    node->AddRef();
    return node;
}
ISceneNode* CopyFigure(int32_t, CCandidateConfig*, int32_t, int32_t) { return nullptr; }

} // namespace

// Answers -1 in each case. It stands between the two unnamed namespaces because a member function
// can be defined only in a namespace that encloses its class.
int32_t CMapIconManager::GetSelectedIcon() const { return -1; }

namespace {

// Gives each test a fresh manager with three kinds and room for eight objects. Only kind 1 gets a
// template, which leaves kind 2 as a valid kind without a graphic.
class GameObjectManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory has to be installed before the manager is created, since
        // CreateGameObjectManager works through it.
        InstallGameObjectManager();
        CBXGameObjectManager::SetCopyMakers(&CopyNode, &CopyFigure);
        list_ = CreateGameObjectManager();
        ASSERT_NE(list_, nullptr);
        list_->Init(3, 8);
        // The template has no reference until SetTemplate takes one, so the manager owns it and
        // shared_ is merely a borrowed pointer for comparing.
        shared_ = new TemplateGraphic("Gfx\\Models\\hq.x", true);
        list_->SetTemplate(1, shared_);
        g_copies.clear();
    }
    // The manager goes first, because deleting it releases the template and the objects; only then
    // can g_alive be expected to be 0. The factory and the copy makers are global and are reset so
    // that they do not reach later tests.
    void TearDown() override
    {
        delete list_;
        SetGameObjectManagerFactory(nullptr);
        CBXGameObjectManager::SetCopyMakers(nullptr, nullptr);
        EXPECT_EQ(g_alive, 0);
    }
    // The cast holds because the installed factory makes the derived manager.
    CBXGameObjectManager& Manager() { return *static_cast<CBXGameObjectManager*>(list_); }

    CGameObjectManager* list_ = nullptr;
    TemplateGraphic* shared_ = nullptr;
};

TEST_F(GameObjectManagerTest, IdsAreSlotsWithHighByteFiveReusedFirstInFirstOut)
{
    const int32_t a = list_->CreateObject("a", 1, false);
    const int32_t b = list_->CreateObject("b", 1, false);
    const int32_t c = list_->CreateObject("c", 2, false);   // a kind without template: an object without graphic
    EXPECT_EQ(a, 0x05000000);
    EXPECT_EQ(b, 0x05000001);
    EXPECT_EQ(c, 0x05000002);

    CBXGameObject* viaId = list_->GetObject(0x05000001);
    // The same slot without the high byte finds the same object.
    CBXGameObject* viaSlot = list_->GetObject(0x00000001);
    ASSERT_NE(viaId, nullptr);
    EXPECT_EQ(viaId, viaSlot);
    EXPECT_EQ(viaId->GetGraphicNode(false), shared_);   // shared, not copied
    // The object's own name is not the "b" it was created under; that one is for FindObjectId.
    EXPECT_STREQ(viaId->GetName(), "BXGameObject_01");
    viaId->Release();
    viaSlot->Release();
    CBXGameObject* bare = list_->GetObject(c);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetGraphicNode(false), nullptr);
    bare->Release();
    // Slot 9 lies beyond the eight slots, so the lookup answers null.
    EXPECT_EQ(list_->GetObject(0x05000009), nullptr);

    // Slot 1 is freed before slot 0, so the queue holds 1, 0. Object "d" then takes slot 1 and "e"
    // slot 0, and with the queue empty "f" gets the next unused slot, 3. A stack would swap the
    // first two.
    list_->RemoveObject(b);
    list_->RemoveObject(a);
    list_->RemoveObject(a);   // twice: the free list keeps one entry for the slot
    EXPECT_EQ(Manager().GetFreeSlotCount(), 2u);
    EXPECT_EQ(list_->GetObject(a), nullptr);
    // Removal also forgets the name, and an unknown name gives -1.
    EXPECT_EQ(Manager().FindObjectId("a"), -1);
    EXPECT_EQ(list_->CreateObject("d", 1, false), b);   // the first slot freed comes back first
    EXPECT_EQ(list_->CreateObject("e", 1, false), a);
    EXPECT_EQ(list_->CreateObject("f", 1, false), 0x05000003);
    EXPECT_EQ(Manager().FindObjectId("e"), a);
    list_->RemoveObject(0x7FFFFFFF);   // out of range: nothing
}

// Asking for a copy sends the kind and the template's model name to the copy maker, and the object
// keeps the returned node instead of the shared template.
TEST_F(GameObjectManagerTest, CopiesAreMadeByTheMapDisplayFromTheTemplatesModel)
{
    const int32_t id = list_->CreateObject("copy", 1, true);
    ASSERT_EQ(g_copies.size(), 1u);
    EXPECT_EQ(g_copies[0], std::make_pair(1, std::string("Gfx\\Models\\hq.x")));
    CBXGameObject* object = list_->GetObject(id);
    ASSERT_NE(object, nullptr);
    ISceneNode* graphic = object->GetGraphicNode(false);
    EXPECT_NE(graphic, nullptr);
    EXPECT_NE(graphic, shared_);
    object->Release();
    // Without a map display the copy cannot be made: the object has no graphic, whether the
    // display's makers answer null or none are installed.
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "makers answer null" : "no makers");
        g_displayExists = false;
        if (!installed) CBXGameObjectManager::SetCopyMakers(nullptr, nullptr);
        CBXGameObject* bare = list_->GetObject(list_->CreateObject("bare", 1, true));
        // Switched back on before the assertions, because a failed one leaves the test at once and
        // the global would stay off for the tests after it.
        g_displayExists = true;
        ASSERT_NE(bare, nullptr);
        EXPECT_EQ(bare->GetGraphicNode(false), nullptr);
        bare->Release();
    }
    // Still the one copy from the start: neither round of the loop reached the recording line.
    EXPECT_EQ(g_copies.size(), 1u);
    list_->Clear();
    EXPECT_EQ(list_->GetObject(id), nullptr);
}

// Counts the matches of each predicate over types 0 to 87. The classes overlap, since the expected
// counts add up to 131 for 88 types, so a type may answer to more than one predicate.
TEST(MapIconData, AllEightyEightTypesClassify)
{
    struct Count {
        const char* name;
        // A pointer to a const member function lets one loop test all the predicates.
        bool (MAP_ICON_DATA::*predicate)() const;
        int expected;
    };
    const Count counts[] = {{"ad", &MAP_ICON_DATA::IsAd, 6},           {"structure", &MAP_ICON_DATA::IsStructure, 18},
                            {"candidate", &MAP_ICON_DATA::IsCandidate, 4}, {"agent", &MAP_ICON_DATA::IsAgent, 6},
                            {"running mate", &MAP_ICON_DATA::IsRunningMate, 4},
                            {"question mark", &MAP_ICON_DATA::IsQuestionMark, 3},
                            {"activist", &MAP_ICON_DATA::IsActivist, 46}, {"interview", &MAP_ICON_DATA::IsInterview, 2},
                            {"rep", &MAP_ICON_DATA::IsRepType, 42}};
    for (const Count& c : counts) {
        int n = 0;
        MAP_ICON_DATA icon;
        // The record's own type field is the loop variable, and each true answer adds 1.
        for (icon.iconType = 0; icon.iconType < 88; ++icon.iconType) n += (icon.*c.predicate)();
        EXPECT_EQ(n, c.expected) << c.name;
    }
    struct Row {
        int32_t type;
        bool activist, rep, candidate;
    };
    // The rows sit on the edges of the ranges. Activists run from 39 to 84, which is 46 types as
    // counted above; 61 and 62 show where activists begin to be reps as well, and 86 is a rep but
    // no activist.
    for (const Row& r : {Row{0, false, true, true}, Row{1, false, false, true}, Row{38, false, false, false},
                         Row{39, true, false, false}, Row{61, true, false, false}, Row{62, true, true, false},
                         Row{84, true, true, false}, Row{85, false, false, false}, Row{86, false, true, false},
                         Row{87, false, false, false}}) {
        MAP_ICON_DATA icon;
        icon.iconType = r.type;
        EXPECT_EQ(icon.IsActivist(), r.activist) << r.type;
        EXPECT_EQ(icon.IsRepType(), r.rep) << r.type;
        EXPECT_EQ(icon.IsCandidate(), r.candidate) << r.type;
    }
    MAP_ICON_DATA icon;
    icon.SetScale(2, 0.5f);
    icon.flags = 3;
    EXPECT_TRUE(icon.HasFlag0());
    EXPECT_EQ(icon.GetScale(), 2.0f);   // no shell: the model scale
    // One call replaces the icon-mode scale too, which was 0.5 until here.
    icon.SetUniformScale(3);
    EXPECT_EQ(icon.iconModeScale, 3.0f);
}

// Records which window re-bound its keys.
std::string g_refreshed;
// Which windows count as shown. The cases below fill it by position, so the order of the fields
// matters.
struct Windows {
    bool popup = false, candidate = false, snapshot = false, main = false, map = false, editor = false;
};
// The lambdas capture nothing and read this global, so a case changes what is shown by assigning
// to it.
Windows g_windows;

TEST(CandidateWindowKeys, TheFirstShownWindowInOrderRebindsItsKeys)
{
    // A reference to the shared targets, not a copy, so the changes apply to the code under test
    // and are undone at the end.
    CandidateWindowKeyTargets& t = GetCandidateWindowKeyTargets();
    t.snapshotPopupShown = [] { return g_windows.popup; };
    t.candidateWindowShown = [] { return g_windows.candidate; };
    t.candidateSnapshotControlShown = [] { return g_windows.snapshot; };
    t.mainScreenShown = [] { return g_windows.main; };
    t.mapDisplayShown = [] { return g_windows.map; };
    t.refreshMapDisplayKeys = [] { g_refreshed = "map"; };
    t.mapEditorShown = [] { return g_windows.editor; };
    t.refreshMapEditorKeys = [] { g_refreshed = "editor"; };
    static const IMKey table[] = {{65, 0, 1, 1, 0}, {0, 0, 0, -1, 0}};
    // Both windows get the same table, so the cases tell the two bindings apart by the name of the
    // key map.
    t.candidateKeys = t.candidateSnapshotKeys = table;

    RefreshCandidateWindowKeys();   // no key-map manager: nothing
    EXPECT_EQ(g_refreshed, "");
    CKeyMapManager keys;
    SetKeyMapManager(&keys);
    struct Case {
        Windows shown;
        const char* refreshed;
        const char* activeMap;
    };
    // The popup stops everything, even with other windows shown. Next comes the candidate window,
    // whose map name depends on the snapshot control. The map display wins over the editor when
    // both are shown, and the last row shows that it counts for nothing without the main screen.
    const Case cases[] = {
        {{true, true, false, true, true, true}, "", nullptr},                        // the snapshot popup
        // The candidate window's own binding is its refresh: no other window re-binds.
        {{false, true, false, true, true, true}, "", "CandidateWndKeys"},
        {{false, true, true, false, false, false}, "", "CandidateWndSnapshotKeys"},
        {{false, false, false, true, true, true}, "map", nullptr},
        {{false, false, false, true, false, true}, "editor", nullptr},               // map display hidden
        {{false, false, false, false, true, false}, "", nullptr},
    };
    for (const Case& c : cases) {
        // Empties the manager so that the active count of a case does not include the map bound by
        // the case before.
        keys.Clear();
        g_windows = c.shown;
        g_refreshed.clear();
        RefreshCandidateWindowKeys();
        EXPECT_EQ(g_refreshed, c.refreshed);
        EXPECT_EQ(keys.GetActiveCount(), c.activeMap ? 1u : 0u) << c.refreshed;
        if (c.activeMap) {
            const CKeyMap* map = keys.FindKeyMap(c.activeMap);
            ASSERT_NE(map, nullptr) << c.activeMap;
            // Bit 0 of the field marks the map as active.
            EXPECT_TRUE(map->active & 1);
        }
    }
    // The manager is a local variable, so the global pointer to it is cleared before it goes out
    // of scope.
    SetKeyMapManager(nullptr);
    t = CandidateWindowKeyTargets();
}

// A fresh record answers -1 until an object is set.
TEST(BXMessageData, GetObjectReturnsTheObjectField)
{
    CBXMessageData data;
    EXPECT_EQ(data.GetObject(), -1);
    data.SetObject(1);
    EXPECT_EQ(data.GetObject(), 1);
}

} // namespace
