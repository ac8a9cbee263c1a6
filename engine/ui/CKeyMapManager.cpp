// Key maps and their manager.
#include "engine/ui/CKeyMapManager.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/StringUtils.h"
#include "engine/ui/MWin.h"

namespace {
CKeyMapManager* g_manager = nullptr;
}

// Each row reads key, modifiers, command, eventMask, stateBits: {32, 0, 2, 1, 2} turns key 32 with
// modifier word 0 into command 2. The last row's eventMask of -1 stops SetBindings, so new rows go
// above it.
const IMKey kPopupKeyMapTable[] = {
    {256, 0, 1, 1, 1}, {32, 0, 2, 1, 2}, {89, 0, 3, 1, 3}, {78, 0, 4, 1, 4}, {0, 0, 0, -1, 0}};
const IMKey kDefaultEditFieldKeyMapTable[] = {{256, 0, 1, 1, 1}, {32, 0, 2, 1, 2}, {0, 0, 0, -1, 0}};

void SetKeyMapManager(CKeyMapManager* manager) { g_manager = manager; }
CKeyMapManager* GetKeyMapManager() { return g_manager; }

int32_t PopupKeyMapCallback(MWin* window, int32_t command, intptr_t pressed)
{
    // The range check also turns away the bound notice, whose command is -1 and whose last
    // argument is a map pointer rather than a pressed flag.
    if (window && pressed == 1 && command >= 1 && command <= 4) window->Hide(1);
    return 0;
}

int32_t DefaultEditFieldKeyMapCallback(MWin* window, int32_t command, intptr_t pressed)
{
    if (window && pressed == 1 && command == 1) window->Hide(1);
    return 0;
}

void CKeyMap::SetBindings(const IMKey* table)
{
    bindings.clear();
    commands.clear();
    for (const IMKey* row = table; row && row->eventMask != -1; ++row) {
        bindings.push_back(*row);
        // Rows that share a command share one pressed entry, so IsPressed has a single answer
        // however many keys lead to that command.
        const bool known = std::any_of(commands.begin(), commands.end(),
                                       [&](const IMVirtualKey& c) { return c.command == row->command; });
        if (!known) commands.push_back({row->command, 0});
    }
}

void CKeyMap::Bind(MWin* boundWindow, KeyMapCallback boundCallback)
{
    window = boundWindow;
    callback = boundCallback;
    // Sent after both fields are stored, so the callback already sees the map with its new window.
    if (callback) callback(window, -1, reinterpret_cast<intptr_t>(this));
}

int32_t CKeyMap::IsPressed(int32_t command) const
{
    for (const IMVirtualKey& c : commands)
        if (c.command == command) return c.pressed;
    // A command the map does not have reads as not pressed.
    return 0;
}

CKeyMap* CKeyMapManager::CreateKeyMap(const char* name, KeyMapCallback callback, MWin* window, const IMKey* table,
                                      int32_t value)
{
    auto* map = new CKeyMap;
    // At most 40 characters go into the 41 zeroed bytes, which leaves the terminator in place; a
    // null name stays empty.
    if (name) std::strncpy(map->name, name, 40);
    map->nameHash = static_cast<int32_t>(HashStringNoCase(map->name, 40));
    m_maps.push_back(map);
    map->value = value;
    // The bindings are filled before Bind, because Bind calls the callback at once and hands it
    // this map.
    map->SetBindings(table);
    map->Bind(window, callback);
    return map;
}

CKeyMap* CKeyMapManager::FindKeyMap(const char* name) const
{
    if (!name) return nullptr;
    // Maps are searched in creation order, so the first of two with the same name is the one
    // found.
    for (CKeyMap* map : m_maps)
        if (std::strncmp(map->name, name, 41) == 0) return map;
    return nullptr;
}

HRESULT CKeyMapManager::BindKeyMap(const char* name, MWin* window, KeyMapCallback callback)
{
    CKeyMap* map = FindKeyMap(name);
    if (!map) return E_FAIL;
    map->Bind(window, callback);
    return S_OK;
}

HRESULT CKeyMapManager::ActivateMap(const char* name, int32_t exclusive)
{
    // This comes before the lookup, so an unknown name with exclusive set still leaves every map
    // inactive.
    if (exclusive == 1) DeactivateAllMaps();
    CKeyMap* map = FindKeyMap(name);
    if (!map) return E_FAIL;
    map->active |= 1;
    // A map that is already active keeps its place, and that place decides when ProcessKey offers
    // it a key.
    if (std::find(m_active.begin(), m_active.end(), map) == m_active.end()) m_active.push_back(map);
    return S_OK;
}

HRESULT CKeyMapManager::DeactivateMap(const char* name)
{
    CKeyMap* map = FindKeyMap(name);
    if (!map) return E_FAIL;
    // Only bit 0 is cleared, in step with the removal from m_active.
    map->active &= ~1u;
    m_active.erase(std::remove(m_active.begin(), m_active.end(), map), m_active.end());
    return S_OK;
}

void CKeyMapManager::DeactivateAllMaps()
{
    for (CKeyMap* map : m_maps) map->active &= ~1u;
    m_active.clear();
}

HRESULT CKeyMapManager::DeleteKeyMap(const char* name)
{
    CKeyMap* map = FindKeyMap(name);
    if (!map) return E_FAIL;
    // The pointer leaves both lists before the delete, as ProcessKey walks m_active without
    // checking its entries.
    m_active.erase(std::remove(m_active.begin(), m_active.end(), map), m_active.end());
    m_maps.erase(std::remove(m_maps.begin(), m_maps.end(), map), m_maps.end());
    delete map;
    return S_OK;
}

HRESULT CKeyMapManager::ProcessKey(int32_t key, int32_t modifiers, int32_t eventMask, int32_t pressed)
{
    for (CKeyMap* map : m_active) {
        for (const IMKey& binding : map->bindings) {
            // The event mask needs just one bit in common, while key and modifiers must be equal.
            // The first match in activation order takes the key, and later maps never see it.
            if (!(eventMask & binding.eventMask) || binding.key != key || binding.modifiers != modifiers) continue;
            // Pressed flags and state bits change before the callback runs, so IsPressed called
            // from there gives the new value.
            for (IMVirtualKey& c : map->commands)
                if (c.command == binding.command) c.pressed = pressed;
            if (binding.stateBits) {
                if (pressed)
                    map->state |= static_cast<uint32_t>(binding.stateBits);
                else
                    map->state &= ~static_cast<uint32_t>(binding.stateBits);
            }
            // The callback may change the maps (a hidden window deactivates its own).
            if (map->callback) map->callback(map->window, binding.command, pressed);
            // Leaving at once matters: after the callback has changed the maps, both loops could
            // hold dead iterators.
            return S_OK;
        }
    }
    return E_FAIL;
}

void CKeyMapManager::Clear()
{
    for (CKeyMap* map : m_maps) delete map;
    m_maps.clear();
    m_active.clear();
}

void CKeyMapManager::ResetKeyState()
{
    for (CKeyMap* map : m_maps) {
        map->state = 0;
        for (IMVirtualKey& command : map->commands) command.pressed = 0;
    }
}

void CKeyMapManager::ForgetWindow(MWin* window)
{
    for (CKeyMap* map : m_maps)
        if (map->window == window) {
            // The map stays and its keys still match and update its flags, but nothing is called
            // until it is bound again.
            map->window = nullptr;
            map->callback = nullptr;
        }
}
