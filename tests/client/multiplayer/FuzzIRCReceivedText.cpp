// Fuzz target: received bytes in chunks of varying size through the chat client's line buffer,
// line handling, channel records and delivery. The first byte picks the chunk sizes.
#include <cstddef>
#include <cstdint>

#include "client/core/TextConversion.h"
#include "client/multiplayer/CQPL_IRCClient.h"

namespace {

void OnText(const char16_t*) {}
void OnChannelText(const char16_t*, const char16_t*) {}
void OnUsers(char16_t**, int32_t) {}
void OnChannelUsers(const char16_t*, char16_t** users, int32_t count)
{
    if (users)
        FreeStringArray(&users, count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CQPL_IRCClient client;
    client.SetChannel(u"#lobby");
    client.AddMessageListener(OnText);
    client.AddChannelMessageListener(OnChannelText);
    client.AddUserListListener(OnUsers);
    client.AddChannelUserListListener(OnChannelUsers);
    uint32_t state = data[0] * 2654435761u + 1;
    size_t at = 1;
    while (at < size) {
        state = state * 1103515245u + 12345u;
        size_t chunk = 1 + (state >> 16) % 700;
        if (chunk > size - at)
            chunk = size - at;
        client.ProcessReceivedText(reinterpret_cast<const char*>(data + at), chunk);
        client.NotifyUserLists();
        at += chunk;
    }
    return 0;
}
