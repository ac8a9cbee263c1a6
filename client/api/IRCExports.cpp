// The chat exports: the three initialisations with their forwarders to the application's
// callbacks, the user's identity, channels, sending, start and stop, and the shut-down.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/core/BlockRegistry.h"
#include "client/api/Norvask.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/StringTableStore.h"
#include "client/core/TextConversion.h"
#include "client/core/TextUtils.h"
#include "client/multiplayer/CQPL_IRCClient.h"
#include "engine/foundation/CThread.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/Files.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Shell.h"
#include "platform/win32/Threads.h"

namespace {

// Runs one chat client and one worker thread behind C exports in UTF-8 (A) and UTF-16 (W) form. An
// initialisation stores the application's callbacks in globals, builds and configures the client,
// publishes it in g_client and creates the thread; QPLStartIRC then connects and resumes that
// thread. Incoming text goes from the client's listeners through the Forward functions to the
// stored callbacks, outgoing text from the exports through CurrentClient to the client.
// Initialisation has to come first: without a client, sending and starting return 0. Where both
// locks are held, g_controlLock is taken before g_pointerLock.
enum class InitForm { OneChannel, MultiChannel, Client };

// The application's callbacks: plain globals set by the initialisations, read on the IRC thread.
std::atomic<QPL_IRCMessageCallbackA> g_messageA{nullptr};
// Each event has an A slot and a W slot. An initialisation writes the slots of its own character
// form and leaves the other form's slots as they were; the forwarders look at the A slot first.
std::atomic<QPL_IRCMessageCallbackW> g_messageW{nullptr};
std::atomic<QPL_IRCUserListCallbackA> g_userListA{nullptr};
std::atomic<QPL_IRCUserListCallbackW> g_userListW{nullptr};
// The channel slots serve both the multi-channel and the client initialisation, so a later call of
// either kind replaces the callbacks of an earlier one in the same character form.
std::atomic<QPL_IRCChannelMessageCallbackA> g_channelMessageA{nullptr};
std::atomic<QPL_IRCChannelMessageCallbackW> g_channelMessageW{nullptr};
std::atomic<QPL_IRCChannelUserListCallbackA> g_channelUserListA{nullptr};
std::atomic<QPL_IRCChannelUserListCallbackW> g_channelUserListW{nullptr};

// Serialises the initialisations, the shut-down, start and stop (they replace the client, its
// thread or its connection); the pointers themselves are read under g_pointerLock.
std::mutex g_controlLock;
// QPLStartIRC, QPLStopIRC and QPLUninitializeIRC copy the pointers under this lock and let go of
// it before they pause threads or touch the connection, so CurrentClient does not wait for that
// work.
std::mutex g_pointerLock;
// Shared ownership lets an export finish its call on the client it fetched even when
// QPLUninitializeIRC empties this pointer meanwhile; the object goes away with its last holder.
std::shared_ptr<CQPL_IRCClient> g_client;
// An owning raw pointer: InitializeIRC creates the thread and QPLUninitializeIRC deletes it once
// it has stopped. Code that uses the thread after releasing g_pointerLock must still hold
// g_controlLock, or the object could be deleted under it.
CThread* g_thread = nullptr;

// Returns a counted copy, so the caller should keep it in a local for the whole operation and test
// it for null once, instead of calling this again between steps.
std::shared_ptr<CQPL_IRCClient> CurrentClient()
{
    std::lock_guard<std::mutex> hold(g_pointerLock);
    return g_client;
}

// Null and "" both give an empty text, so callers of the A exports cannot tell the two apart after
// the conversion.
std::u16string FromUtf8(const char* text)
{
    std::u16string out;
    if (text && *text)
        out = DecodeUtf8Lenient(text, std::strlen(text));
    return out;
}

// The null test is needed because building a std::u16string from a null pointer is undefined.
std::u16string FromWide(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

// --- Forwarders ----------------------------------------------------------------------------

void ForwardIRCMessage(const char16_t* text)
{
    // The callback is loaded once into a local and called from there. Loading it again for the
    // call could yield null if an initialisation replaced it in between. With both forms set, the
    // A callback gets the line and the W callback does not.
    if (auto a = g_messageA.load()) {
        const std::string converted = EncodeUtf8Lenient(FromWide(text));
        a(converted.c_str());
    } else if (auto w = g_messageW.load()) {
        w(text);
    }
}

// Same choice as in ForwardIRCMessage. The converted texts live in locals, so an A callback has to
// copy what it wants to keep after it returns; the W callback gets the client's own pointers.
void ForwardIRCChannelMessage(const char16_t* channel, const char16_t* text)
{
    if (auto a = g_channelMessageA.load()) {
        const std::string c = EncodeUtf8Lenient(FromWide(channel));
        const std::string t = EncodeUtf8Lenient(FromWide(text));
        a(c.c_str(), t.c_str());
    } else if (auto w = g_channelMessageW.load()) {
        w(channel, text);
    }
}

// A list the application owns and releases with QPLFreeIRCUserListA/W: the array and each
// name from the library's block registry. Null for an empty list or when memory is out.
template <class CH>
CH** RegistryList(const std::vector<std::basic_string<CH>>& names)
{
    if (names.empty())
        return nullptr;
    // The array holds exactly names.size() pointers and no closing null, so the receiver depends
    // on the count passed beside it.
    auto** list = static_cast<CH**>(AllocateArray(names.size(), sizeof(CH*)));
    if (!list)
        return nullptr;
    for (size_t i = 0; i < names.size(); ++i) {
        // One element more than the name, for the terminator. The copy below writes just size()
        // characters, so the terminator relies on AllocateArray handing out zeroed memory: "Bob"
        // takes four elements, of which three are written.
        list[i] = static_cast<CH*>(AllocateArray(names[i].size() + 1, sizeof(CH)));
        if (!list[i]) {
            // Undoes a partly built list: if the third name fails (i = 2), list[0] and list[1] are
            // released, then the array. The caller therefore sees a complete list or null.
            for (size_t k = 0; k < i; ++k)
                BlockRegistry::Release(list[k], "IRC user list");
            BlockRegistry::Release(list, "IRC user list");
            return nullptr;
        }
        std::memcpy(list[i], names[i].data(), names[i].size() * sizeof(CH));
    }
    return list;
}

// Keeps one entry per source element, a null element becoming an empty name, so the result has
// count entries and the forwarders can go on using the original count. A null list or a count of
// zero or less gives an empty vector.
std::vector<std::u16string> WideNames(char16_t** list, int32_t count)
{
    std::vector<std::u16string> names;
    for (int32_t i = 0; list && i < count; ++i)
        names.push_back(FromWide(list[i]));
    return names;
}

std::vector<std::string> Utf8Names(char16_t** list, int32_t count)
{
    std::vector<std::string> names;
    for (int32_t i = 0; list && i < count; ++i)
        names.push_back(EncodeUtf8Lenient(FromWide(list[i])));
    return names;
}

// The library's array: borrowed by the W callback (the library releases it afterwards); the A
// callback receives a new list of its own.
void ForwardIRCUserList(char16_t** list, int32_t count)
{
    // The A callback becomes the owner of the converted list. When RegistryList returns null the
    // count is sent as 0 as well, so the application does not walk a null array.
    if (auto a = g_userListA.load()) {
        char** converted = RegistryList(Utf8Names(list, count));
        a(converted, converted ? count : 0);
    } else if (auto w = g_userListW.load()) {
        w(list, count);
    }
}

// The array is handed over by the channel record: released here, after the callback received
// a list of its own (A: UTF-8, W: UTF-16).
void ForwardIRCChannelUserList(const char16_t* channel, char16_t** list, int32_t count)
{
    if (auto a = g_channelUserListA.load()) {
        const std::string c = EncodeUtf8Lenient(FromWide(channel));
        char** converted = RegistryList(Utf8Names(list, count));
        a(c.c_str(), converted, converted ? count : 0);
    } else if (auto w = g_channelUserListW.load()) {
        // Unlike ForwardIRCUserList, the W callback gets a copy here, because the source array is
        // released at the end of this function while the application may hold on to its list.
        char16_t** copy = RegistryList(WideNames(list, count));
        w(channel, copy, copy ? count : 0);
    }
    // Stands outside the callback choice, so the array is released even when no callback is set;
    // returning early above would leak it.
    if (list)
        FreeStringArray(&list, count);
}

// --- Initialisation ------------------------------------------------------------------------

const std::u16string& GetIRCStringTablePath()
{
    // Computed on the first call and kept for the life of the process, so a message folder that
    // changes later has no effect. With no client or an empty MessageFolder the current directory
    // is used instead.
    static const std::u16string path = [] {
        std::u16string folder;
        if (QPL_CLIENT* client = GetQPLClient())
            folder = client->AppData().MessageFolder;
        if (folder.empty()) {
            char here[4096];
            if (GetCurrentDirectoryA(sizeof here, here) > 0)
                folder = ToUtf16(here);
        }
        return folder + u"\\IRCMessages.xml";
    }();
    return path;
}

// Takes the client's DataFolder when a client with one exists, else a folder below the common
// application data. When Windows cannot name that folder the result is an empty text, which
// InitializeIRC passes on to OpenLog.
std::u16string DefaultLogPath()
{
    if (QPL_CLIENT* client = GetQPLClient())
        if (!client->AppData().DataFolder.empty())
            return client->AppData().DataFolder + u"\\IRCChatLog.txt";
    char16_t base[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, base)))
        return std::u16string();
    const std::u16string folder = std::u16string(base) + u"\\Velmora\\Norvask";
    // The log folder may not exist on a first run, and opening a file does not create its parent
    // folders.
    bx::path::CreateFolders(ToUtf8(folder.c_str()).c_str());
    return folder + u"\\IRCChatLog.txt";
}

// "host" or "host:port".
void SplitServer(const std::u16string& server, std::u16string& host, uint32_t& port)
{
    // Both results are set before any check, so each early return leaves the whole text as host
    // together with the default port.
    host = server;
    port = kDefaultIRCServerPort;
    const size_t colon = server.rfind(u':');
    // Looks at the last colon and wants one to five characters after it. "host:6667" has 9 - 4 = 5
    // and goes on; "host:123456" has 11 - 4 = 7 and is kept whole. The limit also keeps value at
    // 99999 or less, so it cannot overflow.
    if (colon == std::u16string::npos || colon + 1 >= server.size() || server.size() - colon > 6)
        return;
    uint32_t value = 0;
    for (size_t i = colon + 1; i < server.size(); ++i) {
        if (server[i] < u'0' || server[i] > u'9')
            return;
        value = value * 10 + (server[i] - u'0');
    }
    // Port 0 and values above 65535 are refused: "host:70000" stays the host text as it is, with
    // the default port.
    if (value == 0 || value > 65535)
        return;
    host = server.substr(0, colon);
    port = value;
}

// The one-channel form listens to the events without a channel name, the other two forms to those
// with one. The forwarders read the callback globals at call time, which is why the exports can
// store new callbacks before coming here.
void RegisterForwarders(CQPL_IRCClient& client, InitForm form)
{
    if (form == InitForm::OneChannel) {
        client.AddMessageListener(ForwardIRCMessage);
        client.AddUserListListener(ForwardIRCUserList);
    } else {
        client.AddChannelMessageListener(ForwardIRCChannelMessage);
        client.AddChannelUserListListener(ForwardIRCChannelUserList);
    }
}

// Creates and configures the client on the first call. On a later call just the listeners are
// registered; server, channel, log file and command lists are ignored until QPLUninitializeIRC has
// removed the client. Both paths end by making sure the thread exists and knows the client.
int32_t InitializeIRC(InitForm form, const std::u16string& server, const std::u16string& channel,
                      const std::u16string& logFile, int32_t restrict, const std::vector<std::u16string>* allowed,
                      const std::vector<std::u16string>* supported)
{
    std::lock_guard<std::mutex> control(g_controlLock);
    std::shared_ptr<CQPL_IRCClient> client = CurrentClient();
    if (client) {
        ConsoleDebugMessage(form == InitForm::OneChannel ? "InitializeIRC already initialized, setting callbacks."
                                                         : "InitializeMultiChannelIRC already initialized, setting callbacks.");
        RegisterForwarders(*client, form);
    } else {
        client = std::make_shared<CQPL_IRCClient>();
        ConsoleDebugMessage(form == InitForm::OneChannel ? "InitializeIRC with default channel %s"
                                                         : "InitializeMultiChannelIRC with default channel %s",
                            EncodeUtf8Lenient(channel).c_str());
        std::u16string host;
        uint32_t port = kDefaultIRCServerPort;
        // An empty server text selects the built-in host. The default goes through SplitServer
        // too, so it may carry a port of its own.
        SplitServer(server.empty() ? std::u16string(kDefaultIRCServerHost) : server, host, port);
        client->SetServerAndChannel(host.c_str(), channel.c_str());
        client->SetServerPort(port);
        client->OpenLog((logFile.empty() ? DefaultLogPath() : logFile).c_str());
        RegisterForwarders(*client, form);
        const std::u16string& table = GetIRCStringTablePath();
        // The table is loaded only when its registration reports success.
        if (RegisterStringTableFile(table.c_str()))
            LoadStringTableFile(table.c_str());
        if (form == InitForm::MultiChannel) {
            client->SetRestrictCommands(0);
        } else if (form == InitForm::Client) {
            client->SetRestrictCommands(restrict);
            auto apply = [&](const std::vector<std::u16string>* list, bool isAllowed) {
                // With restrict 0 both lists are ignored, and an empty list is not passed on, so
                // the client keeps the set it already has instead of getting an empty one.
                if (!restrict || !list || list->empty())
                    return;
                // The pointers borrow from the strings in *list, which the initialisation export
                // keeps in a local until InitializeIRC returns.
                std::vector<const char16_t*> items;
                for (const auto& s : *list)
                    items.push_back(s.c_str());
                if (isAllowed)
                    client->SetAllowedCommands(items.data(), static_cast<int32_t>(items.size()));
                else
                    client->SetSupportedCommands(items.data(), static_cast<int32_t>(items.size()));
            };
            apply(allowed, true);
            apply(supported, false);
        }
        client->MarkLockReady();
        // Published last, so CurrentClient cannot hand out a half-configured client. The guard
        // ends with this block, which matters because the mutex is not recursive and is locked
        // again right below.
        std::lock_guard<std::mutex> hold(g_pointerLock);
        g_client = client;
    }
    std::lock_guard<std::mutex> hold(g_pointerLock);
    // The thread is created once and reused by later initialisations; QPLUninitializeIRC sets the
    // pointer to null, after which the next call makes a new one.
    if (!g_thread) {
        g_thread = new CThread(IRCThreadProc, nullptr, 0, 1);
        g_thread->SetName("IRC");
    }
    // Done on each call, so the thread procedure works with the same client that the exports use.
    SetIRCThreadClient(g_client);
    return 1;
}

// Entries of a command array; null entries and a null array give none.
template <typename Char, typename Convert>
std::vector<std::u16string> CommandList(const Char* const* list, int32_t count, Convert convert)
{
    // Unlike WideNames this drops null entries, so the result can be shorter than count: "A",
    // null, "B" with count 3 gives two commands. No caller depends on matching positions.
    std::vector<std::u16string> out;
    for (int32_t i = 0; list && i < count; ++i)
        if (list[i])
            out.push_back(convert(list[i]));
    return out;
}

// Acts on the channel name #testxml in any case and on no other. It sends each localized message
// as chat text on the caller's thread with a pause of 30 ms after each, so 100 messages block the
// calling export for at least 3 seconds.
void RunTestHook(CQPL_IRCClient& client, const std::u16string& channel)
{
    QPL_CLIENT* online = GetQPLClient();
    if (!online || CompareNoCase(channel, u"#testxml") != 0)
        return;
    std::vector<std::u16string> lines;
    online->ListLocalizedMessages(lines);
    for (const auto& line : lines) {
        // Tested for every line, since the connection can drop during the long run; the remaining
        // lines are then skipped but still waited for.
        if (client.IsConnected())
            client.SendUserText(line.c_str(), nullptr, 1);
        Sleep(30);
    }
}

// The nick is taken by value because an empty one is replaced with the current player's name.
// Without a QPL client it stays empty and is passed on like that.
void SetUserInfo(std::u16string nick, const std::u16string& fullName, const std::u16string& userName,
                 const std::u16string& password)
{
    if (nick.empty())
        if (QPL_CLIENT* online = GetQPLClient())
            nick = online->FindCharacterById(online->GetPlayerID()).PlayerName;
    if (auto client = CurrentClient())
        client->SetUserInfo(nick.c_str(), fullName.c_str(), userName.c_str(), password.c_str());
}

// A null channel pointer reaches SendUserText as null, which is how the exports without a channel
// argument call it. Text is refused with 0, not queued, while there is no connection.
int32_t SendText(const std::u16string& text, const std::u16string* channel, int32_t terminate)
{
    auto client = CurrentClient();
    if (!client || !client->IsConnected())
        return 0;
    return client->SendUserText(text.c_str(), channel ? channel->c_str() : nullptr, terminate);
}

} // namespace

QPL_API int32_t QPLInitializeIRCA(const char* server, const char* channel, const char* logFile,
                                  QPL_IRCMessageCallbackA onMessage, QPL_IRCUserListCallbackA onUserList)
{
    // The callbacks are stored before InitializeIRC registers the forwarders, so the first event
    // to arrive already finds them. Passing null switches the A callback off.
    g_messageA = onMessage;
    g_userListA = onUserList;
    return InitializeIRC(InitForm::OneChannel, FromUtf8(server), FromUtf8(channel), FromUtf8(logFile), 1, nullptr, nullptr);
}

QPL_API int32_t QPLInitializeIRCW(const char16_t* server, const char16_t* channel, const char16_t* logFile,
                                  QPL_IRCMessageCallbackW onMessage, QPL_IRCUserListCallbackW onUserList)
{
    g_messageW = onMessage;
    g_userListW = onUserList;
    return InitializeIRC(InitForm::OneChannel, FromWide(server), FromWide(channel), FromWide(logFile), 1, nullptr, nullptr);
}

QPL_API int32_t QPLInitializeMultiChannelIRCA(const char* server, const char* channel, const char* logFile,
                                              QPL_IRCChannelMessageCallbackA onMessage,
                                              QPL_IRCChannelUserListCallbackA onUserList)
{
    g_channelMessageA = onMessage;
    g_channelUserListA = onUserList;
    return InitializeIRC(InitForm::MultiChannel, FromUtf8(server), FromUtf8(channel), FromUtf8(logFile), 0, nullptr, nullptr);
}

QPL_API int32_t QPLInitializeMultiChannelIRCW(const char16_t* server, const char16_t* channel, const char16_t* logFile,
                                              QPL_IRCChannelMessageCallbackW onMessage,
                                              QPL_IRCChannelUserListCallbackW onUserList)
{
    g_channelMessageW = onMessage;
    g_channelUserListW = onUserList;
    return InitializeIRC(InitForm::MultiChannel, FromWide(server), FromWide(channel), FromWide(logFile), 0, nullptr, nullptr);
}

QPL_API int32_t QPLInitializeIRCClientA(const char* server, const char* channel, const char* logFile,
                                        QPL_IRCChannelMessageCallbackA onMessage,
                                        QPL_IRCChannelUserListCallbackA onUserList, int32_t restrictCommands,
                                        const char* const* allowed, int32_t allowedCount,
                                        const char* const* supported, int32_t supportedCount)
{
    g_channelMessageA = onMessage;
    g_channelUserListA = onUserList;
    // These vectors own the converted commands; InitializeIRC gets their addresses, so they have
    // to outlive the call.
    const auto a = CommandList(allowed, allowedCount, FromUtf8);
    const auto s = CommandList(supported, supportedCount, FromUtf8);
    return InitializeIRC(InitForm::Client, FromUtf8(server), FromUtf8(channel), FromUtf8(logFile), restrictCommands, &a, &s);
}

QPL_API int32_t QPLInitializeIRCClientW(const char16_t* server, const char16_t* channel, const char16_t* logFile,
                                        QPL_IRCChannelMessageCallbackW onMessage,
                                        QPL_IRCChannelUserListCallbackW onUserList, int32_t restrictCommands,
                                        const char16_t* const* allowed, int32_t allowedCount,
                                        const char16_t* const* supported, int32_t supportedCount)
{
    g_channelMessageW = onMessage;
    g_channelUserListW = onUserList;
    const auto a = CommandList(allowed, allowedCount, FromWide);
    const auto s = CommandList(supported, supportedCount, FromWide);
    return InitializeIRC(InitForm::Client, FromWide(server), FromWide(channel), FromWide(logFile), restrictCommands, &a, &s);
}

QPL_API void QPLUninitializeIRC(void)
{
    std::lock_guard<std::mutex> control(g_controlLock);
    CThread* thread;
    std::shared_ptr<CQPL_IRCClient> client;
    {
        // Both globals are emptied in one step, so new calls find no client while this one works
        // on the local copies.
        std::lock_guard<std::mutex> hold(g_pointerLock);
        thread = g_thread;
        g_thread = nullptr;
        client = std::move(g_client);
    }
    if (thread) {
        // A thread that does not end in time keeps its object (reclaimed at exit).
        if (thread->Stop(1))
            delete thread;
        else
            ConsoleDebugMessage("QPLUninitializeIRC: the IRC thread did not stop in time");
    }
    // The thread is stopped before its client is taken away and disconnected, so in the normal
    // case no processing step is running when the connection closes. The local shared pointer
    // keeps the client alive until then.
    SetIRCThreadClient(nullptr);
    if (client)
        client->Disconnect();
}

QPL_API void QPLSetIRCUserInfoA(const char* nick, const char* fullName, const char* userName, const char* password)
{
    SetUserInfo(FromUtf8(nick), FromUtf8(fullName), FromUtf8(userName), FromUtf8(password));
}

QPL_API void QPLSetIRCUserInfoW(const char16_t* nick, const char16_t* fullName, const char16_t* userName,
                                const char16_t* password)
{
    ConsoleDebugMessage("QPLSetIRCUserInfo %s", EncodeUtf8Lenient(FromWide(nick)).c_str());
    SetUserInfo(FromWide(nick), FromWide(fullName), FromWide(userName), FromWide(password));
}

QPL_API void QPLSwitchIRCChannelA(const char* channel, const char* partMessage)
{
    auto client = CurrentClient();
    if (!client)
        return;
    // Null arguments become empty texts here, whereas the W form hands its pointers on unchanged.
    const std::u16string c = FromUtf8(channel), m = FromUtf8(partMessage);
    SwitchIRCChannel(client.get(), c.c_str(), m.c_str());
    if (channel)
        RunTestHook(*client, c);
}

QPL_API void QPLSwitchIRCChannelW(const char16_t* channel, const char16_t* partMessage)
{
    auto client = CurrentClient();
    if (!client)
        return;
    SwitchIRCChannel(client.get(), channel, partMessage);
    // The test on channel is needed: the argument is turned into a std::u16string, which must not
    // be built from null.
    if (channel)
        RunTestHook(*client, channel);
}

QPL_API void QPLLeaveIRCChannelA(const char* channel, const char* partMessage)
{
    if (auto client = CurrentClient())
        client->PartChannel(FromUtf8(channel).c_str(), FromUtf8(partMessage).c_str());
}

QPL_API void QPLLeaveIRCChannelW(const char16_t* channel, const char16_t* partMessage)
{
    if (auto client = CurrentClient())
        client->PartChannel(channel, partMessage);
}

QPL_API void QPLJoinIRCChannelW(const char16_t* channel)
{
    auto client = CurrentClient();
    if (!client)
        return;
    client->JoinChannel(channel, nullptr, 0);
    // FromWide makes a null channel an empty text, which does not match the test name, so no
    // separate check is needed.
    RunTestHook(*client, FromWide(channel));
}

QPL_API int32_t QPLSendIRCMessageA(const char* text, int32_t terminate)
{
    return SendText(FromUtf8(text), nullptr, terminate);
}

QPL_API int32_t QPLSendIRCMessageW(const char16_t* text, int32_t terminate)
{
    return SendText(FromWide(text), nullptr, terminate);
}

QPL_API int32_t QPLSendIRCMessageToChannelA(const char* text, const char* channel, int32_t terminate)
{
    // A null channel becomes an empty text, so SendUserText receives a pointer to "" and not the
    // null that QPLSendIRCMessageA passes.
    const std::u16string c = FromUtf8(channel);
    return SendText(FromUtf8(text), &c, terminate);
}

QPL_API int32_t QPLSendIRCMessageToChannelW(const char16_t* text, const char16_t* channel, int32_t terminate)
{
    const std::u16string c = FromWide(channel);
    return SendText(FromWide(text), &c, terminate);
}

QPL_API int32_t QPLStartIRC(void)
{
    std::lock_guard<std::mutex> control(g_controlLock);
    CThread* thread;
    std::shared_ptr<CQPL_IRCClient> client;
    {
        // Just the copying happens under g_pointerLock. g_controlLock stays held to the end, which
        // keeps QPLUninitializeIRC from deleting the thread while it is paused and resumed here.
        std::lock_guard<std::mutex> hold(g_pointerLock);
        thread = g_thread;
        client = g_client;
    }
    if (!client || !thread)
        return 0;
    // The processing step never runs while the connection is replaced.
    if (!thread->IsSuspended())
        thread->Pause();
    // A client that was started before has its connection checked; otherwise it is started. Either
    // way the thread is resumed afterwards, even when connecting failed.
    if (client->IsStarted())
        client->CheckConnection();
    else
        client->Start();
    thread->Resume();
    // A start whose connection failed reports 0; the next call tries again.
    return client->IsStarted() && client->IsConnected() && thread->IsRunning(50) ? 1 : 0;
}

QPL_API void QPLStopIRC(void)
{
    std::lock_guard<std::mutex> control(g_controlLock);
    CThread* thread;
    std::shared_ptr<CQPL_IRCClient> client;
    {
        std::lock_guard<std::mutex> hold(g_pointerLock);
        thread = g_thread;
        client = g_client;
    }
    // The thread is paused first so that it does not work on a connection being closed. Client and
    // thread both stay in place, so QPLStartIRC can be called again without a new initialisation.
    if (thread && !thread->IsSuspended())
        thread->Pause();
    if (client)
        client->Disconnect();
}
