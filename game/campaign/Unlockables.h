// The game's table of unlockable tags: content registers the tags it names, the ladder and
// the setup screens read and unlock them.
#pragma once

#include <cstdint>

// Registers the tag with the value 0 when it is not known yet; a known tag keeps its value.
void RegisterUnlockableTag(const char* tag);
// 1 for a null or empty tag; 0 (with a warning) for a tag that is not registered; otherwise
// the stored value.
int32_t GetUnlockableTagValue(const char* tag);
// Stores the value of a registered tag (and records it in the preferences); a tag that is not
// registered is refused with a warning.
void SetUnlockableTagValue(const char* tag, int32_t value);
