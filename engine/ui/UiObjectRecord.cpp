// Layout records: reset values and the state picture tables.
#include "engine/ui/UiObjectRecord.h"

// Resets a layout record and looks up its per-state tables; a lookup that misses returns a neutral
// value and, by using find instead of operator[], adds no entry.
void UiObjectRecord::Reset()
{
    *this = UiObjectRecord();
}

void UiObjectRecord::AddImage(const char* path, uint32_t state, bool extra)
{
    if (!path || !path[0]) return;
    images[state] = path;
    // Counts calls, so replacing the extra picture of a state raises it again.
    if (extra) ++extraImageCount;
}

const std::string& UiObjectRecord::GetStateImagePath(uint32_t state) const
{
    // Static, because the function returns a reference that must outlive the call.
    static const std::string empty;
    auto it = images.find(state);
    return it == images.end() ? empty : it->second;
}

int32_t UiObjectRecord::GetStateAlphaValue(uint32_t state) const
{
    auto it = stateAlpha.find(state);
    return it == stateAlpha.end() ? 0 : it->second;
}

const std::string* UiObjectRecord::FindExpression(const char* key) const
{
    auto it = expressions.find(key ? key : "");
    return it == expressions.end() ? nullptr : &it->second;
}
