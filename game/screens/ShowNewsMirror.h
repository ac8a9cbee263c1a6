// The "ShowNews" setting is shown in two places: the news window's check box and a yes/no row of
// the options screen. The options screen installs its receiver while it exists, and the news
// window passes every change on through it; without one the call does nothing. Kept in the header
// so that neither window needs the other's library.
#pragma once

#include <cstdint>

using ShowNewsReceiver = void (*)(int32_t on);

inline ShowNewsReceiver& ShowNewsMirrorHook()
{
    static ShowNewsReceiver receiver = nullptr;
    return receiver;
}

// False when no options screen takes it.
inline bool MirrorShowNews(int32_t on)
{
    const ShowNewsReceiver receiver = ShowNewsMirrorHook();
    if (!receiver) return false;
    receiver(on);
    return true;
}
