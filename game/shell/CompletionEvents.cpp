// The process-local table behind completion tokens.
#include "game/shell/CompletionEvents.h"

#include <mutex>
#include <unordered_map>

#include "platform/win32/Handles.h"
#include "platform/win32/Synch.h"

namespace {

// Maps 32-bit tokens to duplicated event handles. Registering stores a duplicate under a new
// token; signalling and forgetting both remove it through Take, which leaves the caller to close
// it. The mutex covers table access only, so events are set and closed outside it.
struct TokenTable {
    std::mutex lock;
    std::unordered_map<uint32_t, HANDLE> events;   // duplicated handles, closed when forgotten
    uint32_t next = 1;
};

TokenTable& Table()
{
    // Never deleted, so calls made during static destruction still find a valid table.
    static auto* table = new TokenTable();
    return *table;
}

HANDLE Take(uint32_t token)
{
    if (token == 0) return nullptr;
    TokenTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.events.find(token);
    if (found == table.events.end()) return nullptr;
    HANDLE event = found->second;
    // Erasing under the lock gives the handle to one caller only, so racing calls cannot close it
    // twice.
    table.events.erase(found);
    return event;
}

} // namespace

uint32_t RegisterCompletionEvent(HANDLE event)
{
    if (!event) return 0;
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) return 0;
    TokenTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    // Tokens count up, skip 0 and any still in use.
    while (table.next == 0 || table.events.count(table.next)) ++table.next;
    // After 0xFFFFFFFF the counter wraps to 0, which the loop above skips.
    const uint32_t token = table.next++;
    table.events[token] = copy;
    return token;
}

bool SignalCompletionEvent(uint32_t token)
{
    HANDLE event = Take(token);
    if (!event) return false;
    const bool signalled = SetEvent(event) != FALSE;
    CloseHandle(event);
    return signalled;
}

void ForgetCompletionEvent(uint32_t token)
{
    if (HANDLE event = Take(token)) CloseHandle(event);
}

void ClearCompletionToken(uint8_t* record, size_t size)
{
    if (!record || size < 8) return;
    for (size_t i = 4; i < 8; ++i) record[i] = 0;
}
