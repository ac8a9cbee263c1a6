// The game's table of unlockable tags: content registers the tags it names, the ladder and
// the setup screens read and unlock them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PrefsFile;

// Registers the tag with the value 0 when it is not known yet; a known tag keeps its value.
void RegisterUnlockableTag(const char* tag);
// 1 for a null or empty tag; 0 (with a warning) for a tag that is not registered; otherwise
// the stored value.
int32_t GetUnlockableTagValue(const char* tag);
// Stores the value of a registered tag (and records it in the preferences); a tag that is not
// registered is refused with a warning.
void SetUnlockableTagValue(const char* tag, int32_t value);
// Every registered tag takes its value from the settings section "Unlockables" (key = the tag,
// default 0) of the given settings (the shell's preferences when null); once, at start-up.
// Returns the number of tags.
size_t LoadUnlockableTagValues(PrefsFile* prefs);
// The registered tags in name order.
std::vector<std::string> GetUnlockableTags();
