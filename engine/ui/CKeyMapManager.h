// Key maps: named binding tables that turn key presses into numbered commands for a window,
// and the manager that holds them and offers keys to the active ones in activation order.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/win32/WinTypes.h"

class MWin;
struct CKeyMap;

// One binding.
struct IMKey {
    int32_t key;         // key number
    int32_t modifiers;   // modifier word, matched exactly
    int32_t command;
    int32_t eventMask;   // -1 in a table row ends the table
    int32_t stateBits;   // set in the map's state while the key is down
};

// One per distinct command of a map.
struct IMVirtualKey {
    int32_t command;
    int32_t pressed;
};

// (window, command, pressed); command -1 is the bound notice, with the map in the last argument.
using KeyMapCallback = int32_t (*)(MWin* window, int32_t command, intptr_t pressed);

struct CKeyMap {
    char name[41] = {};
    int32_t nameHash = 0;
    std::vector<IMKey> bindings;
    std::vector<IMVirtualKey> commands;
    KeyMapCallback callback = nullptr;
    MWin* window = nullptr;
    int32_t value = -1;
    uint32_t active = 0;
    uint32_t state = 0;

    // Rows up to the one whose eventMask is -1; null is an empty table.
    void SetBindings(const IMKey* table);
    void Bind(MWin* window, KeyMapCallback callback);
    int32_t IsPressed(int32_t command) const;
};

class CKeyMapManager {
public:
    CKeyMapManager() = default;
    ~CKeyMapManager() { Clear(); }
    CKeyMapManager(const CKeyMapManager&) = delete;
    CKeyMapManager& operator=(const CKeyMapManager&) = delete;

    CKeyMap* CreateKeyMap(const char* name, KeyMapCallback callback, MWin* window, const IMKey* table, int32_t value);
    CKeyMap* FindKeyMap(const char* name) const;
    HRESULT BindKeyMap(const char* name, MWin* window, KeyMapCallback callback);
    HRESULT ActivateMap(const char* name, int32_t exclusive);
    HRESULT DeactivateMap(const char* name);
    void DeactivateAllMaps();
    HRESULT DeleteKeyMap(const char* name);
    // S_OK when a binding of an active map matched, E_FAIL otherwise.
    HRESULT ProcessKey(int32_t key, int32_t modifiers, int32_t eventMask, int32_t pressed);
    void Clear();
    size_t GetActiveCount() const { return m_active.size(); }
    // Forgets which keys are down: every map's state bits and pressed commands.
    void ResetKeyState();
    // A map bound to a window that is going away forgets it.
    void ForgetWindow(MWin* window);

private:
    std::deque<CKeyMap*> m_maps;
    std::deque<CKeyMap*> m_active;
};

// The one manager the shell creates and registers; null while none is.
void SetKeyMapManager(CKeyMapManager* manager);
CKeyMapManager* GetKeyMapManager();

// The built-in tables and their callbacks.
extern const IMKey kPopupKeyMapTable[];
extern const IMKey kDefaultEditFieldKeyMapTable[];
constexpr const char* kPopupKeyMapName = "PopupKeyMap";
constexpr const char* kDefaultEditFieldKeyMapName = "DefaultEditFieldKeyMap";
// Hides the window (telling its parent) on a press of commands 1 to 4.
int32_t PopupKeyMapCallback(MWin* window, int32_t command, intptr_t pressed);
// Hides the window (telling its parent) on a press of command 1.
int32_t DefaultEditFieldKeyMapCallback(MWin* window, int32_t command, intptr_t pressed);
