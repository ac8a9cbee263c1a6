// The front-end screens' fixture: a window root of the game's default display size, the shipped
// layout packs and string tables, the game's popup manager past its start-up hold, and a
// show-by-kind stand-in that opens the front-end screens the way the game's table does (every
// other kind opens a plain window).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/classEditFieldWin.h"
#include "game/shell/CBXPopupManager.h"
#include "tests/engine/ui/WindowTestSupport.h"

namespace bxtest {

// What the stand-in table does for a kind: true when the window opened (the request is then
// handled as the game's table does: stackable kinds leave the queue, others become current).
using KindOpener = std::function<bool(const PopupRequest& request, MWin** shown)>;
std::map<int32_t, KindOpener>& KindOpeners();
std::vector<int32_t>& ShownKinds();

class FrontEndFixture : public WindowFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // Points the window at the shipped pack of its name under content/Screens.
    void UsePack(classEditFieldWin* window, const char* pack);
    void LoadTable(const char* file);
    std::string Text(const char* table, const char* key) { return strings.GetString(table, key); }
    // A click in the middle of the window, through the window tree's input.
    void Click(MWin* control);
    bool Shown(const MWin* window) const { return window && !window->IsHiddenInTree(); }
    std::vector<int32_t> QueuedKinds() const;

    IKVPackManager* packs = nullptr;
    StringTableManager strings;
    CBXPopupManager popups;
};

}   // namespace bxtest
