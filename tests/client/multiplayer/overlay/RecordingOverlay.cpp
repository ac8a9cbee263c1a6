// The tests' overlay module libNorvaskOverlay.so. Built whole, or (RECORDING_OVERLAY_PARTIAL)
// without the text, move and property functions, to stand for a module of an older make.
#include "RecordingOverlay.h"

#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "client/multiplayer/OverlayModule.h"

// Plays the overlay module for tests: the exported functions write their calls as text lines into
// one shared log and return fixed or configured answers. Creating a window hands out a rising
// handle, while callbacks and screen handlers are stored by handle for later use. The
// RecordingOverlay functions are the test's side: they set the answers, read or clear the log, and
// fire a stored callback from a separate thread. All of it shares one mutex-guarded state, and the
// mutex is not recursive, so no function may log or run a callback while holding it.
#define OVERLAY_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Every field is read and written under 'lock'. The two Copy strings back the pointers given to
// tests, so later recording cannot move the text under a reader.
struct State {
    std::mutex lock;
    std::string calls;
    std::string callsCopy;
    std::string rows;
    std::string rowsCopy;
    uint32_t count = 0;
    // Starts at 1 and only rises, so 0 stays free as the "no window" answer.
    uint32_t nextWindow = 1;
    int32_t width = 1280, height = 720, textHeight = 20;
    int32_t propertyValue = 0, propertyResult = 0;
    // Not advanced by creating a screen: each screen gets this same handle until a test configures
    // another.
    uint32_t nextScreen = 900;
    std::map<uint32_t, QPLOverlayWindowCallback> callbacks;
    std::map<uint32_t, QPLOverlayScreenHandler> screens;
};

State& S()
{
    // Created on first use and never deleted, so calls made while the process exits still find it.
    static State* state = new State();
    return *state;
}

std::string Utf8(const char16_t* text)
{
    // A null pointer becomes visible text, so callers need no check of their own.
    if (!text)
        return "(null)";
    std::string out;
    for (; *text; ++text) {
        const char16_t c = *text;
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800) {
            // Two bytes for 0x80 to 0x7FF: U+00E9 becomes C3 A9. From 0x800 on it takes three:
            // U+20AC becomes E2 82 AC.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Line breaks written as "\n", so that one call or row stays one line.
std::string Escaped(const char16_t* text)
{
    std::string out;
    for (char c : Utf8(text))
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

std::string Quote(const char16_t* text)
{
    // Null stays without quotes, so the log tells a null pointer from an empty text, which shows
    // as "".
    return text ? "\"" + Escaped(text) + "\"" : "(null)";
}

// Takes the lock itself, so callers must have released it; that is why they keep their own locking
// in inner blocks. Line and count change together and cannot drift apart.
void Record(const std::string& line)
{
    State& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    s.calls += line;
    s.calls += '\n';
    ++s.count;
}

// Widened to long long so that signed and unsigned 32-bit values both print unchanged: -1 as -1,
// 4294967295 as itself.
std::string N(long long v)
{
    return std::to_string(v);
}

// Plain and list windows draw from the same counter, so a handle is unique across both kinds. A
// null record still gets a handle and a line, only without the numbers.
uint32_t Create(const char* kind, const OverlayWindowRecord* r)
{
    State& s = S();
    uint32_t window = 0;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        window = s.nextWindow++;
    }
    std::string line = std::string(kind) + " " + N(window);
    if (r) {
        line += " " + N(r->Size) + " " + N(r->X) + " " + N(r->Y) + " " + N(r->Width) + " " + N(r->Height);
        for (int v : r->Module)
            line += " " + N(v);
    }
    Record(line);
    return window;
}

// Runs fn on a thread of the module's own and waits for it.
template <class Fn>
void OnModuleThread(Fn fn)
{
    // The join lets fn capture the caller's locals by reference, and means the callback's effects
    // are complete when this returns.
    std::thread t(fn);
    t.join();
}

} // namespace

OVERLAY_EXPORT uint32_t QPLCreateReactorWindow(void)
{
    Record("CreateReactorWindow");
    return 0;
}

OVERLAY_EXPORT void QPLOverlaySetListData(uint32_t window, const ConnectionListRow* rows, uint32_t count)
{
    // The rows are turned into text before the lock is taken, and none of the caller's pointers is
    // kept. Each call replaces the earlier rows; a count of 0 leaves them empty.
    std::string copy;
    for (uint32_t i = 0; i < count; ++i)
        copy += Escaped(rows[i].Title) + "|" + Escaped(rows[i].Body) + "|" + Escaped(rows[i].Extra) + "|" +
                N(rows[i].PlayerID) + "|" + N(rows[i].Reserved) + "\n";
    {
        State& s = S();
        std::lock_guard<std::mutex> hold(s.lock);
        s.rows = copy;
    }
    Record("SetListData " + N(window) + " " + N(count));
}

OVERLAY_EXPORT void QPLOverlayAddCallBack(uint32_t window, uint32_t reserved, QPLOverlayWindowCallback callback)
{
    {
        State& s = S();
        std::lock_guard<std::mutex> hold(s.lock);
        // One callback per window: registering again replaces the earlier one. The handle is not
        // checked against the created windows.
        s.callbacks[window] = callback;
    }
    Record("AddCallBack " + N(window) + " " + N(reserved));
}

OVERLAY_EXPORT uint32_t QPLOverlayCreateWindow(const OverlayWindowRecord* record)
{
    return Create("CreateWindow", record);
}

OVERLAY_EXPORT uint32_t QPLOverlayCreateListWindow(const OverlayWindowRecord* record)
{
    return Create("CreateListWindow", record);
}

// Answers from the configured size and adds no line to the call log, so reading the size does not
// change the recorded sequence or the count.
OVERLAY_EXPORT void QPLOverlayGetDimensions(int32_t* width, int32_t* height)
{
    State& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    *width = s.width;
    *height = s.height;
}

OVERLAY_EXPORT void QPLOverlaySizeWindow(uint32_t window, int32_t width, int32_t height)
{
    Record("SizeWindow " + N(window) + " " + N(width) + " " + N(height));
}

OVERLAY_EXPORT void QPLOverlayShowWindow(uint32_t window, int32_t show)
{
    Record("ShowWindow " + N(window) + " " + N(show));
}

OVERLAY_EXPORT void QPLOverlayDestroyWindow(uint32_t window)
{
    {
        State& s = S();
        std::lock_guard<std::mutex> hold(s.lock);
        // From here on raising this window finds no callback and returns 0. Destroying an unknown
        // handle does no harm and is still logged.
        s.callbacks.erase(window);
    }
    Record("DestroyWindow " + N(window));
}

OVERLAY_EXPORT int32_t QPLOverlayShowLoginDialog(int32_t value)
{
    Record("ShowLoginDialog " + N(value));
    // Differs from the 17 and 23 returned by two other functions, so a result shows which of them
    // answered.
    return 41;
}

OVERLAY_EXPORT int32_t QPLOverlayShowLoginDialogNonBlocking(void)
{
    Record("ShowLoginDialogNonBlocking");
    return 0;
}

OVERLAY_EXPORT int32_t QPLOverlayLoginResult(void*)
{
    Record("LoginResult");
    return 0;
}

OVERLAY_EXPORT uint32_t QPLCreateChildWindow(uint32_t, const OverlayWindowRecord*)
{
    Record("CreateChildWindow");
    return 0;
}

OVERLAY_EXPORT uint32_t QPLCreateXMLWindow(const char* path, uint32_t reserved, QPLOverlayScreenHandler handler)
{
    State& s = S();
    uint32_t screen = 0;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        // A configured 0 is returned and logged but stores no handler. Otherwise the handler is
        // kept under the handle, replacing one created earlier with the same number.
        screen = s.nextScreen;
        if (screen != 0)
            s.screens[screen] = handler;
    }
    Record(std::string("CreateXMLWindow ") + (path ? path : "(null)") + " " + N(reserved) + " -> " + N(screen));
    return screen;
}

OVERLAY_EXPORT void QPLShowAchievement(const char16_t* name, const char16_t* url, int32_t value)
{
    Record("ShowAchievement " + Quote(name) + " " + Quote(url) + " " + N(value));
}

OVERLAY_EXPORT int32_t QPLOverlayShowUpdateDialog(int32_t value)
{
    Record("ShowUpdateDialog " + N(value));
    return 0;
}

OVERLAY_EXPORT int32_t QPLOverlayShowUpdateDialogNonBlocking(void)
{
    Record("ShowUpdateDialogNonBlocking");
    return 0;
}

OVERLAY_EXPORT int32_t QPLOverlayUpdateResult(void*)
{
    Record("UpdateResult");
    return 0;
}

OVERLAY_EXPORT int32_t QPLOverlayTextBox(const char16_t*)
{
    Record("TextBox");
    return 0;
}

OVERLAY_EXPORT int32_t QPLOverlayMessageBox(const char16_t*)
{
    Record("MessageBox");
    return 0;
}

OVERLAY_EXPORT int32_t QPLOverlayShowModsUI(int32_t value)
{
    Record("ShowModsUI " + N(value));
    return 17;
}

OVERLAY_EXPORT int32_t QPLOverlayRegisterNotifications(void*)
{
    Record("RegisterNotifications");
    return 0;
}

OVERLAY_EXPORT int32_t QPLToggleAchievementsWindow(int32_t value)
{
    Record("ToggleAchievementsWindow " + N(value));
    return 23;
}

OVERLAY_EXPORT int32_t QPLShowCharactersWindow(int32_t)
{
    Record("ShowCharactersWindow");
    return 0;
}

#ifndef RECORDING_OVERLAY_PARTIAL
OVERLAY_EXPORT void QPLOverlayMoveWindow(uint32_t window, int32_t x, int32_t y)
{
    Record("MoveWindow " + N(window) + " " + N(x) + " " + N(y));
}

OVERLAY_EXPORT int32_t QPLOverlaySetText(uint32_t window, const char16_t* text, uint32_t control, int32_t flag)
{
    // Logged before the lock below is taken, because Record needs the same mutex.
    Record("SetText " + N(window) + " " + Quote(text) + " " + N(control) + " " + N(flag));
    State& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.textHeight;
}

OVERLAY_EXPORT int32_t QPLSetProperty(uint32_t window, const char16_t* control, const char16_t* property,
                                      int32_t number, const char16_t* text)
{
    Record("SetProperty " + N(window) + " " + Quote(control) + " " + Quote(property) + " " + N(number) + " " +
           Quote(text));
    return 0;
}

OVERLAY_EXPORT int32_t QPLGetProperty(uint32_t window, const char16_t* control, const char16_t* property,
                                      int32_t* value, void*)
{
    Record("GetProperty " + N(window) + " " + Quote(control) + " " + Quote(property));
    State& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    // A result of -1 leaves *value untouched, so the caller keeps what it had there. Any other
    // result, 0 included, writes the configured value first.
    if (s.propertyResult == -1)
        return -1;
    *value = s.propertyValue;
    return s.propertyResult;
}
#endif

OVERLAY_EXPORT const char* RecordingOverlayCalls(void)
{
    State& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    // The pointer refers to the copy, which only the next call of this function overwrites;
    // reading the rows or recording more calls leaves it valid.
    s.callsCopy = s.calls;
    return s.callsCopy.c_str();
}

OVERLAY_EXPORT void RecordingOverlayClear(void)
{
    // Handles, callbacks, screens and configured answers survive a clear. After windows 1 and 2
    // the next one is 3, even in a cleared log.
    State& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    s.calls.clear();
    s.rows.clear();
    s.count = 0;
}

OVERLAY_EXPORT void RecordingOverlayConfigure(int32_t width, int32_t height, int32_t textHeight,
                                             int32_t propertyValue, int32_t propertyResult, uint32_t screen)
{
    // Replaces all six answers at once, so a test that wants to change one must pass the others
    // again.
    State& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    s.width = width;
    s.height = height;
    s.textHeight = textHeight;
    s.propertyValue = propertyValue;
    s.propertyResult = propertyResult;
    s.nextScreen = screen;
}

OVERLAY_EXPORT int32_t RecordingOverlayRaiseWindow(uint32_t window, uint32_t value)
{
    // The callback is copied out under the lock and run after its release. It runs on another
    // thread while this one waits, so a callback that calls back into the module would otherwise
    // block both for good.
    QPLOverlayWindowCallback callback = nullptr;
    {
        State& s = S();
        std::lock_guard<std::mutex> hold(s.lock);
        const auto it = s.callbacks.find(window);
        if (it != s.callbacks.end())
            callback = it->second;
    }
    if (!callback)
        return 0;
    OnModuleThread([&] { callback(value); });
    return 1;
}

OVERLAY_EXPORT int32_t RecordingOverlayRaiseScreen(uint32_t screen, const char16_t* control, int32_t event,
                                                  int32_t value1, int32_t value2)
{
    QPLOverlayScreenHandler handler = nullptr;
    {
        State& s = S();
        std::lock_guard<std::mutex> hold(s.lock);
        // An unknown screen reaches the first handler, as a module's stray event would.
        const auto it = s.screens.find(screen);
        if (it != s.screens.end())
            handler = it->second;
        else if (!s.screens.empty())
            handler = s.screens.begin()->second;
    }
    if (!handler)
        return 0;
    OnModuleThread([&] { handler(screen, control, event, value1, value2); });
    return 1;
}

OVERLAY_EXPORT const char* RecordingOverlayRows(void)
{
    State& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    s.rowsCopy = s.rows;
    return s.rowsCopy.c_str();
}

OVERLAY_EXPORT uint32_t RecordingOverlayCallCount(void)
{
    State& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    // Counts since the last clear, one for each Record call.
    return s.count;
}
