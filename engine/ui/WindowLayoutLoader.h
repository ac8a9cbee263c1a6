// The window layout loader: a layout name ("screens\CampaignWnd.kvpack") becomes a list of
// layout records, one per object of its "package.ini", breadth first from the root, built once
// per name (compared without regard to case) and shared by every window of that layout.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UiObjectRecord.h"

class CKVObjectDef;
class classEditFieldWin;

using UiObjectRecordList = std::vector<UiObjectRecord>;
// A cached list stays alive while a window holds it, even past ClearLayoutCache.
using UiObjectRecordListPtr = std::shared_ptr<const UiObjectRecordList>;

// The layout's records, from the cache or built now; null for a null or empty name. A layout
// that cannot be found is cached as an empty list and not looked for again.
UiObjectRecordListPtr AcquireLayoutRecords(const char* name);
// The records handed to the window's SetLayoutRecords; a null or empty name does nothing.
void LoadWindowLayout(const char* name, classEditFieldWin* window);
// Builds the records of a definition tree read from path (whose extension tells a pack from a
// plain layout) into out, under the layout lock; nothing is cached.
void BuildLayoutRecords(CKVObjectDef* root, const std::string& path, UiObjectRecordList& out);
// Forgets every cached layout.
void ClearLayoutCache();
size_t GetLayoutCacheSize();

// The window type of a layout TAG (without regard to case): 17 for none, 0 for a name that is
// not built in (a user type).
int32_t TypeFromTag(const char* tag);
// The picture name of a visual state (1 normal, 2 pressed, 3 hover, 4 disabled, 6 and up extra).
std::string GetStateImage(const CKVObjectDef* def, uint32_t state);
// Opacity 0-255 of a state's picture.
uint32_t GetStateAlpha(const CKVObjectDef* def, uint32_t state);
