// The registry of device-context kinds made outside the screen's GDI subset.
#include "platform/win32/GdiContexts.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace bx::gdi {
namespace {

// Keeps a process-wide list of context kinds behind one mutex. Registration appends to it, and
// lookup asks the kinds in registration order whether they own a handle.
std::mutex& kindsMutex()
{
    static std::mutex m;
    return m;
}

std::vector<const ContextKind*>& kinds()
{
    static std::vector<const ContextKind*> all;
    return all;
}

} // namespace

void RegisterContextKind(const ContextKind* kind)
{
    if (!kind) return;
    std::lock_guard<std::mutex> lock(kindsMutex());
    if (std::find(kinds().begin(), kinds().end(), kind) == kinds().end()) kinds().push_back(kind);
}

const ContextKind* FindContextKind(HDC hdc)
{
    if (!hdc) return nullptr;
    // The owns callbacks run over a copy, outside the lock, so one that registers or looks up a
    // kind itself cannot deadlock on this non-recursive mutex.
    std::vector<const ContextKind*> copy;
    {
        std::lock_guard<std::mutex> lock(kindsMutex());
        copy = kinds();
    }
    for (const ContextKind* kind : copy)
        if (kind->owns(hdc)) return kind;
    return nullptr;
}

} // namespace bx::gdi
