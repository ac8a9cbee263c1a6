// The login callback slot.
#include "client/core/LoginCallbackSlot.h"

#include <atomic>

namespace {

// One atomic pointer carries the callback between threads; invoking loads it once, so emptying the
// slot between test and call cannot cause a null call.
std::atomic<QPLLoginCallback> g_loginCallback{nullptr};

} // namespace

void SetLoginCallback(QPLLoginCallback callback) { g_loginCallback.store(callback); }

QPLLoginCallback GetLoginCallback() { return g_loginCallback.load(); }

void InvokeLoginCallback(int32_t loggedIn)
{
    if (QPLLoginCallback callback = g_loginCallback.load())
        callback(loggedIn);
}
