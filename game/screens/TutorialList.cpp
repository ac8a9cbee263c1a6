// The process-wide tutorial list.
#include "game/screens/TutorialList.h"

#include "game/content/ContentFactories.h"
#include "game/screens/CTutorialEntry.h"

namespace {
// The shell never clears the list it fills at start-up: what is still listed when the program
// ends is released with it.
struct EntryStore {
    std::vector<CTutorialEntry*> entries;
    ~EntryStore()
    {
        for (CTutorialEntry* entry : entries) entry->Release();
    }
};

std::vector<CTutorialEntry*>& Entries()
{
    static EntryStore store;
    return store.entries;
}
} // namespace

CTutorialEntry* TutorialList::AddEntry(const char* name, const char* sourceFile)
{
    if (!name) return nullptr;
    auto* entry = new CTutorialEntry;
    entry->AddRef();   // the list's
    entry->SetName(name);
    entry->SetSourceFile(sourceFile ? sourceFile : "");
    entry->SetNumber(static_cast<int32_t>(Entries().size()));
    Entries().push_back(entry);
    entry->AddRef();   // the caller's
    return entry;
}

const std::vector<CTutorialEntry*>& TutorialList::GetEntries() { return Entries(); }

size_t TutorialList::GetCount() { return Entries().size(); }

void TutorialList::Clear()
{
    std::vector<CTutorialEntry*> entries;
    entries.swap(Entries());
    for (CTutorialEntry* entry : entries) entry->Release();
}

void CreateTutorialList()
{
    RegisterDataDefCreator(kElemTutorialEntry, [](const char* name) -> CDataDefObject* {
        return TutorialList::AddEntry(name ? name : "", "");
    });
}

void DestroyTutorialList() { TutorialList::Clear(); }
