// The process-wide table of unlockable tags and its loading from the settings section
// "Unlockables".
#include "game/campaign/Unlockables.h"

#include <map>
#include <mutex>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PrefsFile.h"
#include "game/shell/Preferences.h"

namespace {

// Keeps one process-wide map from tag name to integer value behind a mutex, and copies each
// accepted change to the preferences. Registration has to come first: loading walks only the tags
// already in the map and setting refuses others, so a tag registered after the load stays at 0
// until it is set.
struct TagTable {
    std::mutex lock;
    std::map<std::string, int32_t> values;
};

TagTable& Table()
{
    // Built on the first call, so static initialisers in other files can already register tags;
    // the language lets only one thread construct it.
    static TagTable table;
    return table;
}

}  // namespace

void RegisterUnlockableTag(const char* tag)
{
    if (!tag || !*tag) return;
    TagTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    // emplace leaves an existing entry alone, so registering a tag again after the load does not
    // reset its value.
    t.values.emplace(tag, 0);
}

int32_t GetUnlockableTagValue(const char* tag)
{
    if (!tag || !*tag) return 1;
    TagTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.values.find(tag);
    if (it == t.values.end()) {
        DebugMessage("Unlockable tag %s is not registered.", tag);
        return 0;
    }
    return it->second;
}

void SetUnlockableTagValue(const char* tag, int32_t value)
{
    if (!tag || !*tag) return;
    TagTable& t = Table();
    {
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.values.find(tag);
        if (it == t.values.end()) {
            DebugMessage("Unlockable tag %s is not registered; its value is not stored.", tag);
            return;
        }
        it->second = value;
    }
    // The inner block has released the lock by now, so other threads can use the table during this
    // call.
    if (PrefsFile* prefs = GetPreferences()) prefs->WriteInt("Unlockables", tag, value);
}

size_t LoadUnlockableTagValues(PrefsFile* prefs)
{
    if (!prefs) prefs = GetPreferences();
    TagTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    // A tag without a stored key, or a run without preferences, gets 0 here, replacing what the
    // table held.
    for (auto& [tag, value] : t.values) value = prefs ? prefs->ReadInt("Unlockables", tag.c_str(), 0) : 0;
    return t.values.size();
}

std::vector<std::string> GetUnlockableTags()
{
    TagTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    std::vector<std::string> out;
    for (const auto& entry : t.values) out.push_back(entry.first);
    return out;
}
