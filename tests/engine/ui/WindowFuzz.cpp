// Fuzz target: random routed messages, shows, hides, closes, deletions, focus, capture and
// lock changes and flushes over a small window tree; no global window may outlive its window.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "engine/ui/MWin.h"

namespace {

// Addresses of the windows that exist now. Lookups compare the pointer only, so a stale one can be
// tested without being dereferenced.
std::set<MWin*> g_live;

// Registration sits in the constructor and destructor, so windows deleted inside MWin's own code
// are tracked as well.
struct FuzzWin : MWin {
    explicit FuzzWin(MWin* parent) : MWin(parent) { g_live.insert(this); }
    ~FuzzWin() override { g_live.erase(this); }
};

// Depends only on the code and the window id, which keeps a run repeatable. Code 0x8001 is
// divisible by 3, so window id 3 answers 1 and id 4 answers 0.
int32_t Answer(MWin* window, uint32_t codeWord, WPARAM, LPARAM)
{
    return ((codeWord >> 16) + window->GetId()) % 3 == 0 ? 1 : 0;
}

// Null is fine; a pointer to a window no longer alive aborts, which the fuzzer reports as a crash.
void Check(MWin* window)
{
    if (window && !g_live.count(window)) std::abort();
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* root = new FuzzWin(nullptr);
    root->SetSize(640, 480);
    root->SetCallback(Answer);
    std::vector<MWin*> windows{root};
    size_t at = 0;
    // Gives zeros once the input is used up, so an operation begun on the last byte can still
    // finish.
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    // windows keeps the addresses of deleted windows, hence the filter. The root is never closed
    // or deleted inside the loop, so alive is not empty and the modulo never divides by zero.
    auto pick = [&]() -> MWin* {
        std::vector<MWin*> alive;
        for (MWin* w : windows)
            if (g_live.count(w)) alive.push_back(w);
        return alive[next() % alive.size()];
    };
    static const uint32_t codes[] = {0x8001, 0x8002, 0x8004, 0x8006, 0x800E, 0x8012, 0x8016, 0x8100, 0x0400, 0x8023};
    while (at < size) {
        const uint8_t op = next() % 14;
        MWin* w = pick();
        switch (op) {
        case 0:
            if (g_live.size() < 24) {
                auto* child = new FuzzWin(w);
                child->SetId(MWin::NextWindowId());
                // Reaches 255 * 3 = 765 and 255 * 2 = 510, so children may also lie partly or
                // fully outside a 640x480 root.
                child->SetPosition(int16_t(next() * 3), int16_t(next() * 2));
                child->SetSize(int16_t(next()), int16_t(next()));
                if (next() & 1) child->SetCallback(Answer);
                child->SetFlags((next() & 3) ? 0 : 0x4000);
                child->SetNavigation(next() & 3, next() & 3);
                child->SetAcceptsWheel(next() & 1);
                windows.push_back(child);
            }
            break;
        case 1: {
            const uint32_t code = codes[next() % (sizeof(codes) / sizeof(codes[0]))];
            MWin::RouteInputMessage(next() & 1 ? root : w, code << 16, next(), MWinMsg::PackPoint(next() * 3, next() * 2));
            break;
        }
        case 2: w->Show(); break;
        case 3: w->Hide(next() & 1); break;
        case 4:
            if (w != root) w->Close();
            break;
        case 5:
            if (w != root) delete w;
            break;
        case 6: MWin::FlushPendingDeletions(); break;
        case 7: MWin::SetFocus(w); break;
        case 8: (next() & 1) ? (void)MWin::SetCapture(w) : (void)MWin::ReleaseCapture(); break;
        case 9: (next() & 1) ? (void)MWin::LockFocus(w) : MWin::UnlockFocus(w); break;
        case 10: w->UpdateTransparency(); break;
        case 11: {
            MWin* other = pick();
            if (w != root) other->AdoptChild(w, next() & 1);   // refused for the window itself or an ancestor
            break;
        }
        case 12: w->MoveFocusToNeighbour(next() % 5); break;
        case 13:
            if (w != root) {
                w->DeleteAllChildren();
            }
            break;
        }
        // Checked after every operation, so a failure points at the step that left the pointer
        // behind.
        Check(MWin::GetFocus());
        Check(MWin::GetCapture());
        Check(MWin::GetFocusLock());
        Check(MWin::GetHoverWindow());
    }
    MWin::ReleaseCapture();
    // No delay lets the flush delete closed windows at once. The delay is static and outlives this
    // call, so it is set back to 5 for the next input.
    MWin::SetDeletionDelay(0);
    MWin::FlushPendingDeletions();
    MWin::SetDeletionDelay(5);
    // Whatever is left, including windows orphaned by a deleted parent.
    while (!g_live.empty()) {
        // Takes the first entry afresh each round, because the deletions erase from the set and
        // would invalidate a kept iterator.
        MWin* w = *g_live.begin();
        w->DeleteAllChildren();
        delete w;
    }
    // With no window left, all five globals must be null, or the next input in this process would
    // start with stale state.
    if (MWin::GetFocus() || MWin::GetCapture() || MWin::GetFocusLock() || MWin::GetHoverWindow() ||
        MWin::GetRootWindow())
        std::abort();
    return 0;
}
