// Key maps: manager operations, the order of active maps, the built-in maps and their
// callbacks, and keys reaching them through a root callback that asks the focus window first.
#include <gtest/gtest.h>

#include "engine/ui/CKeyMapManager.h"
#include "tests/engine/ui/WindowTestSupport.h"

using namespace bxtest;

namespace {

std::vector<std::pair<int32_t, intptr_t>> g_calls;
int32_t Recording(MWin*, int32_t command, intptr_t pressed)
{
    g_calls.emplace_back(command, pressed);
    return 0;
}

// What the game's root callback does with keys: the focus window first, then the key maps.
int32_t KeyRoot(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    const uint32_t code = codeWord >> 16;
    if (code != MWinMsg::KeyDown && code != MWinMsg::KeyUp) return RecordingCallback(window, codeWord, first, second);
    MWin* focus = MWin::GetFocus();
    if (focus && focus->IsHiddenInTree()) MWin::KillFocus();
    else if (focus && MWin::SendMessage(focus, codeWord, first, second)) return 1;
    if (CKeyMapManager* keys = GetKeyMapManager())
        return keys->ProcessKey(static_cast<int32_t>(first & MWinKey::NumberMask & 0xFFFF), static_cast<int32_t>(second), 1,
                                code == MWinMsg::KeyDown ? 1 : 0) == S_OK;
    return 0;
}

class KeyMaps : public WindowFixture {
public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        g_calls.clear();
        SetKeyMapManager(&manager);
    }
    void TearDown() override
    {
        WindowFixture::TearDown();
        SetKeyMapManager(nullptr);
    }
    LRESULT Key(uint32_t code, uint32_t key, uint32_t modifiers = 0)
    {
        return MWin::CallOwnCallback(root_, MWinMsg::Word(code), key, modifiers);
    }
    CKeyMapManager manager;
};

TEST_F(KeyMaps, ManagerOperations)
{
    const IMKey table[] = {{65, 0, 7, 1, 0x10}, {66, 0x8000, 7, 1, 0}, {67, 0, 8, 2, 0}, {0, 0, 0, -1, 0}};
    CKeyMap* map = manager.CreateKeyMap("Editor", Recording, root_, table, ~int32_t(5));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(g_calls.front(), std::make_pair(-1, reinterpret_cast<intptr_t>(map)));   // the bound notice
    EXPECT_EQ(map->bindings.size(), 3u);
    EXPECT_EQ(map->commands.size(), 2u);   // one per distinct command
    EXPECT_EQ(map->value, ~int32_t(5));
    EXPECT_EQ(manager.FindKeyMap("editor"), nullptr);   // exact names
    EXPECT_EQ(manager.FindKeyMap("Editor"), map);
    EXPECT_EQ(manager.BindKeyMap("nope", root_, Recording), E_FAIL);
    EXPECT_EQ(manager.ActivateMap("nope", 0), E_FAIL);

    // Inactive maps see nothing.
    EXPECT_EQ(manager.ProcessKey(65, 0, 1, 1), E_FAIL);
    EXPECT_EQ(manager.ActivateMap("Editor", 0), S_OK);
    EXPECT_EQ(manager.ActivateMap("Editor", 0), S_OK);
    EXPECT_EQ(manager.GetActiveCount(), 1u);

    g_calls.clear();
    EXPECT_EQ(manager.ProcessKey(65, 0, 1, 1), S_OK);
    EXPECT_EQ(map->state, 0x10u);
    EXPECT_EQ(map->IsPressed(7), 1);
    EXPECT_EQ(manager.ProcessKey(65, 0, 1, 0), S_OK);
    EXPECT_EQ(map->state, 0u);
    EXPECT_EQ(manager.ProcessKey(65, 0x8000, 1, 1), E_FAIL);   // modifiers match exactly
    EXPECT_EQ(manager.ProcessKey(66, 0x8000, 1, 1), S_OK);
    EXPECT_EQ(manager.ProcessKey(67, 0, 1, 1), E_FAIL);   // event mask
    EXPECT_EQ(manager.ProcessKey(67, 0, 3, 1), S_OK);
    EXPECT_EQ(g_calls, (std::vector<std::pair<int32_t, intptr_t>>{{7, 1}, {7, 0}, {7, 1}, {8, 1}}));

    // An empty table gives a map without bindings; the first activated map wins a shared key.
    const IMKey empty[] = {{0, 0, 0, -1, 0}};
    CKeyMap* bare = manager.CreateKeyMap("Bare", nullptr, nullptr, empty, -1);
    EXPECT_TRUE(bare->bindings.empty());
    CKeyMap* second = manager.CreateKeyMap("Second", Recording, nullptr, table, -1);
    manager.ActivateMap("Second", 0);
    second->state = 0;
    manager.ProcessKey(65, 0, 1, 1);
    EXPECT_EQ(map->state, 0x10u);
    EXPECT_EQ(second->state, 0u);
    EXPECT_EQ(manager.ActivateMap("Second", 1), S_OK);   // exclusive
    EXPECT_EQ(manager.GetActiveCount(), 1u);
    EXPECT_FALSE(map->active & 1);
    manager.ProcessKey(65, 0, 1, 1);
    EXPECT_EQ(second->state, 0x10u);
    EXPECT_EQ(manager.DeleteKeyMap("Second"), S_OK);
    EXPECT_EQ(manager.GetActiveCount(), 0u);
    EXPECT_EQ(manager.DeleteKeyMap("Second"), E_FAIL);
    EXPECT_EQ(manager.DeactivateMap("Second"), E_FAIL);
}

TEST_F(KeyMaps, BuiltInMapsThroughTheRootCallback)
{
    root_->SetCallback(KeyRoot);
    MWin* popup = Make(root_, "popup", 100, 100, 200, 100);
    MWin* field = Make(root_, "field", 400, 100, 200, 100);
    manager.CreateKeyMap(kPopupKeyMapName, PopupKeyMapCallback, popup, kPopupKeyMapTable, ~int32_t(popup->GetId()));
    manager.CreateKeyMap(kDefaultEditFieldKeyMapName, DefaultEditFieldKeyMapCallback, field,
                         kDefaultEditFieldKeyMapTable, -1);
    manager.ActivateMap(kDefaultEditFieldKeyMapName, 0);
    manager.ActivateMap(kPopupKeyMapName, 0);

    // Space: the edit field's map was activated first and takes it; command 2 does nothing.
    EXPECT_EQ(Key(MWinMsg::KeyDown, MWinKey::Space), 1);
    EXPECT_FALSE(field->IsHiddenInTree());
    // Shift+Escape matches neither built-in map.
    EXPECT_EQ(Key(MWinMsg::KeyDown, MWinKey::Escape | MWinKey::CtrlBit, 0x8000), 0);
    // The focus window answers first.
    Log().handles[field].insert(MWinMsg::KeyDown);
    MWin::SetFocus(field);
    EXPECT_EQ(Key(MWinMsg::KeyDown, MWinKey::Escape), 1);
    EXPECT_FALSE(field->IsHiddenInTree());
    MWin::KillFocus();
    // Escape, no focus: the first active map (the edit field's) hides its window.
    EXPECT_EQ(Key(MWinMsg::KeyDown, MWinKey::Escape), 1);
    EXPECT_TRUE(field->IsHiddenInTree());
    manager.DeactivateMap(kDefaultEditFieldKeyMapName);
    // Y on the popup hides it; the release does nothing more.
    EXPECT_EQ(Key(MWinMsg::KeyDown, 'Y'), 1);
    EXPECT_TRUE(popup->IsHiddenInTree());
    popup->Show();
    EXPECT_EQ(Key(MWinMsg::KeyUp, 'Y'), 1);
    EXPECT_FALSE(popup->IsHiddenInTree());

    // A deleted window is forgotten by its map.
    delete popup;
    EXPECT_EQ(manager.FindKeyMap(kPopupKeyMapName)->window, nullptr);
    EXPECT_EQ(Key(MWinMsg::KeyDown, 'N'), 1);
}

}   // namespace
