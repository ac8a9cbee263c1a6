// The control factory: one control per layout record, picked by the record's window type,
// named, placed and sized after the record; and the registry of the game's own window types.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/WinTypes.h"

class MWin;
class MemManager;
struct UiObjectRecord;

// (parent, memory manager, window id) to a new window, or null.
using UserTypeCreateFn = MWin* (*)(MWin* parent, MemManager* memory, uint16_t id);

struct UserWindowType {
    int32_t typeId = 0;
    std::string name;
    UserTypeCreateFn create = nullptr;
};

// The new control, or null when the record creates no window or creation failed. Records that
// dress their parent (fonts, list entries, thumbs) may be changed. With convertPosition a record
// that is not relative to its parent is placed from screen into parent coordinates.
MWin* CreateControlFromRecord(MWin* parent, MemManager* memory, UiObjectRecord& record, int32_t convertPosition);

// Ids are given from 43 in registration order. S_OK, or E_FAIL for an empty or known name.
HRESULT RegisterUserType(const char* name, UserTypeCreateFn create);
// The registered type (names without regard to case), or null.
const UserWindowType* FindUserType(const char* name);
void ClearUserTypes();
