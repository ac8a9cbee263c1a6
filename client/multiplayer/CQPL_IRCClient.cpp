// The chat client's settings, connection and registration, channels, outgoing text, chat log
// and the IRC thread.
#include "client/multiplayer/CQPL_IRCClient.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "client/core/ClientFormat.h"
#include "client/core/HighResTimer.h"
#include "client/core/TextConversion.h"
#include "client/core/TextUtils.h"
#include "engine/foundation/CThread.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/raknet/TCPInterface.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Threads.h"

namespace {

// Building a std::u16string from a null pointer is undefined, so null arguments are turned into
// empty text here.
std::u16string TextOrEmpty(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

// Changes only a to z and ignores the locale, so command words compare the same on every system.
std::u16string UpperAscii(std::u16string text)
{
    for (auto& c : text)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return text;
}

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string EncodeUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate counts only when a low one follows. D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = U+1F600, and the extra ++i steps over the second unit.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        // The value's size picks one to four bytes: the lead byte holds the top bits, each further
        // byte six more. U+00E9 becomes C3 A9, U+1F600 becomes F0 9F 98 80.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A line sent to the server never carries its own line breaks or a NUL: any of them in a text,
// nick or channel would start a further command.
std::u16string WithoutLineBreaks(const std::u16string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (c != u'\r' && c != u'\n' && c != 0)
            out += c;
    return out;
}

// Skips null and anything already in the list, so a listener registered twice is still called once
// per event, and the order of registration is kept.
template <typename T>
void AddUnique(std::vector<T>& list, T item)
{
    if (!item)
        return;
    for (T existing : list)
        if (existing == item)
            return;
    list.push_back(item);
}

// Guards only the pointer below; the client's own state is under the client's lock.
std::mutex g_threadClientLock;
std::shared_ptr<CQPL_IRCClient> g_threadClient;

} // namespace

// Never fails: each byte that cannot be decoded yields one U+FFFD and decoding goes on with the
// next byte. The length rules, so a NUL inside the bytes is decoded like any other character.
std::u16string DecodeUtf8Lenient(const char* bytes, size_t length)
{
    std::u16string out;
    out.reserve(length);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < length) {
        const unsigned char b = p[i];
        char32_t c;
        size_t need;
        // The lead byte decides how many continuation bytes must follow. C0 and C1 could only
        // start overlong forms and F5 upwards only values past U+10FFFF, so they fall to the last
        // branch, as does a stray continuation byte.
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1F;
            need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F;
            need = 2;
        } else if (b >= 0xF0 && b <= 0xF4) {
            c = b & 0x07;
            need = 3;
        } else {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        bool ok = true;
        for (size_t k = 1; k <= need; ++k) {
            // The bounds test comes first so that a sequence cut off at the end is not read past
            // length; it ends as U+FFFD.
            if (i + k >= length || (p[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are invalid.
        if (ok && ((need == 2 && c < 0x800) || (need == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
                   (c >= 0xD800 && c <= 0xDFFF)))
            ok = false;
        if (!ok) {
            // Only the lead byte is skipped, so good text behind a broken sequence survives: E2 41
            // gives U+FFFD and then "A".
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // Values above the 16-bit range need a surrogate pair: U+1F600 less 0x10000 is 0xF600,
        // whose upper ten bits 0x3D give D83D and lower ten bits 0x200 give DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += need + 1;
    }
    return out;
}

CQPL_IRCClient::CQPL_IRCClient() = default;

// Stops the network interface and drops the channel records while the other members still exist.
CQPL_IRCClient::~CQPL_IRCClient()
{
    Disconnect();
}

// --- Settings ------------------------------------------------------------------------------

void CQPL_IRCClient::SetServerAndChannel(const char16_t* host, const char16_t* channelText)
{
    // The lock is recursive because public methods call each other while holding it, as this one
    // does with SetChannel.
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (host && *host)
        serverHost = host;
    // A null or empty host keeps the old one, but a null channel text clears the channel and its
    // key.
    SetChannel(channelText);
    // The port goes back to the default on each call, so a different port must be set afterwards.
    serverPort = kDefaultIRCServerPort;
}

void CQPL_IRCClient::SetChannel(const char16_t* text)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    channel = TextOrEmpty(text);
    channelKey.clear();
    // The text may carry the channel's key after the first blank: "#room secret" becomes channel
    // "#room" and key "secret". Without a blank the key stays empty.
    const size_t blank = channel.find(u' ');
    if (blank != std::u16string::npos) {
        channelKey = channel.substr(blank + 1);
        channel.resize(blank);
    }
}

void CQPL_IRCClient::SetUserInfo(const char16_t* newNick, const char16_t* fullName, const char16_t* user,
                                 const char16_t* pass)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (newNick && *newNick)
        nick = newNick;
    // A blank would end the nick early in the NICK and USER lines, so "my nick" becomes "my_nick".
    for (auto& c : nick)
        if (c == u' ')
            c = u'_';
    realName = TextOrEmpty(fullName);
    password = TextOrEmpty(pass);
    if (user && *user)
        userName = user;
    // Start refuses to connect without a real name, so one is derived: "user@host" gives "user", a
    // user name without "@" is taken whole, and with no user name the nick serves.
    if (realName.empty())
        realName = !userName.empty() ? userName.substr(0, userName.find(u'@')) : nick;
    // On a live connection the nick is announced at once; otherwise Register sends it when the
    // connection is made.
    if (connected) {
        const std::u16string line = u"NICK " + nick;
        SendLine(line);
        AppendToLog(line);
    }
}

// Replaces the whole list; null and empty entries are skipped. BuildOutgoing compares entries
// exactly with the upper-cased word behind the slash, so an entry must read "JOIN", not "/join" or
// "join".
void CQPL_IRCClient::SetAllowedCommands(const char16_t* const* list, int32_t count)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    allowedCommands.clear();
    for (int32_t i = 0; list && i < count; ++i)
        if (list[i] && *list[i])
            allowedCommands.emplace_back(list[i]);
}

// This list is consulted only while the allowed list is empty. When both are empty, even a
// restricted client lets every command through.
void CQPL_IRCClient::SetSupportedCommands(const char16_t* const* list, int32_t count)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    supportedCommands.clear();
    for (int32_t i = 0; list && i < count; ++i)
        if (list[i] && *list[i])
            supportedCommands.emplace_back(list[i]);
}

void CQPL_IRCClient::SetRestrictCommands(int32_t on)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    restrictCommands = on;
}

void CQPL_IRCClient::SetServerPort(uint32_t port)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    serverPort = port;
}

void CQPL_IRCClient::SetProcessingPeriod(uint32_t ms)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    // A period of 0 is raised to 1. Setting elapsedMs to the full period makes the next
    // AddConnectedTime on a live connection report that processing is due.
    periodMs = ms ? ms : 1;
    elapsedMs = periodMs;
}

// Generates getters that return a copy made under the lock, so a caller never holds a reference
// into a field another thread may be changing.
#define IRC_GETTER(type, name, field)                       \
    type CQPL_IRCClient::name() const                       \
    {                                                       \
        std::lock_guard<std::recursive_mutex> hold(lock);   \
        return field;                                       \
    }
IRC_GETTER(std::u16string, GetNick, nick)
IRC_GETTER(std::u16string, GetRealName, realName)
IRC_GETTER(std::u16string, GetUserName, userName)
IRC_GETTER(std::u16string, GetPassword, password)
IRC_GETTER(std::u16string, GetServerHost, serverHost)
IRC_GETTER(uint32_t, GetServerPort, serverPort)
IRC_GETTER(std::u16string, GetChannel, channel)
IRC_GETTER(std::u16string, GetChannelKey, channelKey)
IRC_GETTER(int32_t, GetRestrictCommands, restrictCommands)
IRC_GETTER(uint32_t, GetProcessingPeriod, periodMs)
#undef IRC_GETTER

std::vector<std::u16string> CQPL_IRCClient::GetChannelNames() const
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    std::vector<std::u16string> names;
    for (const auto& c : channels)
        names.push_back(c->name);
    return names;
}

// Copies the names out under the lock; for a channel without a record it returns false and leaves
// out as it was.
bool CQPL_IRCClient::GetChannelUsers(const std::u16string& channelName, std::vector<std::u16string>& out) const
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    const CQPL_IRCChannel* record = FindChannel(channelName);
    if (!record)
        return false;
    out = record->users;
    return true;
}

// --- Chat log ------------------------------------------------------------------------------

void CQPL_IRCClient::OpenLog(const char16_t* path)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    // An empty path switches logging off, since AppendToLog returns early when logPath is empty.
    logPath = TextOrEmpty(path);
    if (logPath.empty())
        return;
    const std::string native = ToUtf8(logPath.c_str());
    bx_remove(native.c_str());
    FILE* f = bx_fopen(native.c_str(), "w");
    if (!f)
        return;
    // The header's timestamp is the new file's own modification time, with the current time as the
    // fallback when fstat fails.
    std::fflush(f);
    struct stat info {};
    std::time_t when = std::time(nullptr);
    if (fstat(fileno(f), &info) == 0)
        when = info.st_mtime;
    std::tm local {};
    localtime_r(&when, &local);
    // tm_mon counts from 0 and tm_year from 1900, hence the two corrections.
    std::fprintf(f, "log file for server %s [Timestamp: %d-%d-%d %d:%d:%d]\n", EncodeUtf8(serverHost).c_str(),
                 local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    std::fclose(f);
}

// Opens and closes the file for each entry, so no handle stays open between calls and earlier
// entries are already handed to the system if the program ends abruptly. A file that cannot be
// opened just loses the entry.
void CQPL_IRCClient::AppendToLog(const std::u16string& text)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (logPath.empty())
        return;
    FILE* f = bx_fopen(ToUtf8(logPath.c_str()).c_str(), "a");
    if (!f)
        return;
    const std::string bytes = EncodeUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Text that already ends in a line break gets no second one; empty text is written as a blank
    // line.
    if (text.empty() || (text.back() != u'\n' && text.back() != u'\r'))
        std::fputc('\n', f);
    std::fclose(f);
}

// --- Connection ----------------------------------------------------------------------------

void CQPL_IRCClient::Start()
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Any earlier session is ended first, its channel records included. If one of the four
    // required settings is missing, started stays 0 and the next CheckConnection calls Start
    // again.
    Disconnect();
    if (serverHost.empty() || channel.empty() || nick.empty() || realName.empty())
        return;
    // Makes the first processing pass due as soon as the connection stands.
    elapsedMs = periodMs;
    // Set before the connection attempt, so that after a failure CheckConnection retries on the
    // existing interface and does not build a new one.
    started = 1;
    tcp = std::make_unique<RakNet::TCPInterface>();
    // Port 0 and no incoming connections: the interface is used for the outgoing connection only.
    tcp->Start(0, 0);
    ConnectToServer();
}

int CQPL_IRCClient::ConnectToServer()
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Everything left from a previous connection is dropped first, so old unfinished input cannot
    // mix with what the new server sends.
    connected = 0;
    chunksSinceConnect = 0;
    m_pending.clear();
    m_discarding = false;
    if (!tcp)
        return 0;
    serverAddress = tcp->Connect(EncodeUtf8(serverHost).c_str(), static_cast<uint16_t>(serverPort));
    // connected is still 0 here, which is what makes CheckConnection try again later.
    if (serverAddress == RakNet::UNASSIGNED_SYSTEM_ADDRESS) {
        ConsoleDebugMessage("IRC: could not connect to %s on port %u", EncodeUtf8(serverHost).c_str(), serverPort);
        return 0;
    }
    std::u16string line;
    FormatWString(line, u"Connected to %s on port %lu", serverHost.c_str(), static_cast<unsigned long>(serverPort));
    AppendToLog(line);
    connected = 1;
    // Has to be set before Register runs, because Register does nothing without it.
    registrationPending = 1;
    // Registration goes out once, at once: a server that speaks first still gets it.
    Register();
    return 1;
}

int CQPL_IRCClient::Register()
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (!registrationPending)
        return 0;
    // The real name goes last behind a colon because it may contain blanks; the server takes the
    // rest of the line as one parameter.
    const std::u16string user = u"USER " + nick + u" velmora " + serverHost + u" :" + realName;
    const std::u16string nickLine = u"NICK " + nick;
    SendLine(user);
    AppendToLog(user);
    SendLine(nickLine);
    AppendToLog(nickLine);
    return 1;
}

// Returns 1 when a join was waiting, even if no channel is set and nothing was sent; either way
// the request is used up.
int CQPL_IRCClient::JoinPendingChannel()
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (!joinPending)
        return 0;
    if (!channel.empty()) {
        // Copies keep the pointers valid during the call, even if the fields change. makeCurrent
        // is 0 since this already is the current channel.
        const std::u16string name = channel, key = channelKey;
        JoinChannel(name.c_str(), key.c_str(), 0);
    }
    joinPending = 0;
    return 1;
}

void CQPL_IRCClient::Disconnect()
{
    // The interface is moved out under the lock and stopped after this scope has released it, so
    // other threads need not wait for Stop. When Start is the caller, its own hold on the
    // recursive lock remains.
    std::unique_ptr<RakNet::TCPInterface> ending;
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        connected = 0;
        // With tcp null, SendLine and ConnectToServer return early, so nothing more goes out
        // through the interface being stopped.
        ending = std::move(tcp);
        serverAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
        started = 0;
        joinPending = 0;
        m_pending.clear();
        m_discarding = false;
        ClearChannels();
    }
    if (ending)
        ending->Stop();
}

void CQPL_IRCClient::CheckConnection()
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (!started) {
        // Start connects by itself, so there is nothing left to check in this call.
        Start();
        return;
    }
    // A connection that failed or was lost is made again on the same interface.
    if (tcp && (!connected || tcp->HasLostConnection() != RakNet::UNASSIGNED_SYSTEM_ADDRESS)) {
        // The new session has not joined any channel yet, so the old records and their user lists
        // no longer hold.
        ClearChannels();
        ConnectToServer();
    }
}

// Tells the IRC thread when a processing pass is due. Time counts only while connected.
bool CQPL_IRCClient::AddConnectedTime(uint32_t ms)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (!connected)
        return false;
    elapsedMs += ms;
    if (elapsedMs < periodMs)
        return false;
    // Time beyond the period is dropped, not carried over: with a period of 100, four steps of 30
    // reach 120, report true and start again from 0.
    elapsedMs = 0;
    return true;
}

// --- Channels ------------------------------------------------------------------------------

void CQPL_IRCClient::JoinChannel(const char16_t* channelText, const char16_t* keyText, int makeCurrent)
{
    std::u16string name = WithoutLineBreaks(TextOrEmpty(channelText));
    std::u16string key = WithoutLineBreaks(TextOrEmpty(keyText));
    if (name.empty())
        return;
    // A key written behind the channel name wins over keyText. Text that starts with a blank
    // leaves no name and is ignored.
    const size_t blank = name.find(u' ');
    if (blank != std::u16string::npos) {
        key = name.substr(blank + 1);
        name.resize(blank);
        if (name.empty())
            return;
    }
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (makeCurrent) {
        channel = name;
        channelKey = key;
    }
    const std::u16string line = key.empty() ? u"JOIN " + name : u"JOIN " + name + u" " + key;
    SendLine(line);
    AppendToLog(line);
    // The record is made when the JOIN is sent, without waiting for the server's answer.
    // AddChannel returns an existing record, so joining twice does not add a second.
    AddChannel(name);
}

void CQPL_IRCClient::PartChannel(const char16_t* channelText, const char16_t* message)
{
    const std::u16string name = WithoutLineBreaks(TextOrEmpty(channelText));
    if (name.empty())
        return;
    std::lock_guard<std::recursive_mutex> hold(lock);
    // After an erase the next record moves to index i, so i advances only when nothing was
    // removed.
    for (size_t i = 0; i < channels.size();) {
        if (CompareNoCase(channels[i]->name, name) == 0)
            channels.erase(channels.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    // When the current channel is left, the first one still recorded takes its place, or none if
    // no record remains. The key belonged to the old channel and is cleared.
    if (CompareNoCase(channel, name) == 0) {
        channel.clear();
        channelKey.clear();
        if (!channels.empty())
            channel = channels.front()->name;
    }
    const std::u16string text = TextOrEmpty(message);
    const std::u16string line = text.empty() ? u"PART " + name : u"PART " + name + u" :" + text;
    SendLine(line);
    AppendToLog(line);
}

void SwitchIRCChannel(CQPL_IRCClient* client, const char16_t* newChannel, const char16_t* message)
{
    if (!client)
        return;
    // Held across both calls so that no other thread sees the client between leaving and joining;
    // the calls lock again, which the recursive lock permits.
    std::lock_guard<std::recursive_mutex> hold(client->Lock());
    if (client->IsStarted()) {
        // A copy taken before PartChannel changes the current channel. If it is empty, PartChannel
        // does nothing and the join still follows.
        const std::u16string current = client->GetChannel();
        client->PartChannel(current.c_str(), message);
        client->JoinChannel(newChannel, nullptr, 1);
    } else {
        // Without a session there is nothing to send, so the channel is only stored, its key split
        // off by SetChannel.
        client->SetChannel(newChannel);
    }
}

// The result points into a record owned by channels and dies with it on PartChannel or
// ClearChannels. Callers hold the lock for as long as they use the pointer.
CQPL_IRCChannel* CQPL_IRCClient::FindChannel(const std::u16string& channelName) const
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    for (const auto& c : channels)
        if (CompareNoCase(c->name, channelName) == 0)
            return c.get();
    return nullptr;
}

// Returns the existing record or a new one, and null once kMaxChannels is reached. JoinChannel has
// sent its JOIN by then, so the cap limits only what is recorded.
CQPL_IRCChannel* CQPL_IRCClient::AddChannel(const std::u16string& channelName)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (CQPL_IRCChannel* found = FindChannel(channelName))
        return found;
    if (channels.size() >= kMaxChannels) {
        if (!m_channelCapLogged)
            ConsoleDebugMessage("IRC: %zu channels recorded; %s is not recorded", kMaxChannels,
                                EncodeUtf8(channelName).c_str());
        m_channelCapLogged = true;
        return nullptr;
    }
    channels.push_back(std::make_unique<CQPL_IRCChannel>(channelName));
    return channels.back().get();
}

void CQPL_IRCClient::ClearChannels()
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    channels.clear();
    // Lets the cap message be logged again for the next set of channels.
    m_channelCapLogged = false;
}

// Plain user-list listeners hear only about the current channel, channel listeners about the
// recorded ones. They run on the calling thread with the lock held, so a slow listener holds up
// other users of the client.
int CQPL_IRCClient::NotifyUserLists()
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (channels.empty())
        return 0;
    int handed = 0;
    CQPL_IRCChannel* current = FindChannel(channel);
    if (!userListListeners.empty() && current && current->usersChanged) {
        int32_t count = 0;
        char16_t** list = MakeUserListArray(current->users, count);
        if (list || current->users.empty()) {
            // These listeners share one array that is released right after the loop; one that
            // needs the names later must copy them. NotifyUsers, in contrast, gives its array
            // away.
            for (UserListListener listener : userListListeners)
                listener(list, count);
            if (list)
                FreeStringArray(&list, count);
            handed = 1;
        }
    }
    for (ChannelUserListListener listener : channelUserListListeners)
        for (const auto& record : channels)
            handed |= record->NotifyUsers(listener);
    // The flag stays set until here so that NotifyUsers can still find the change. With no channel
    // listener nothing else would clear it, and the same list would be handed out on every pass.
    if (!userListListeners.empty() && current)
        current->usersChanged = 0;
    return handed;
}

// --- Outgoing ------------------------------------------------------------------------------

int CQPL_IRCClient::BuildOutgoing(const char16_t* text, const char16_t* channelArgument, Outgoing& out)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    out = Outgoing();
    const std::u16string typed = TextOrEmpty(text);
    out.target = channelArgument && *channelArgument ? std::u16string(channelArgument) : channel;
    // Text without a leading slash is a chat message: "hi" in #room becomes "PRIVMSG #room :hi"
    // and is displayed as "[nick]: hi".
    if (typed.empty() || typed[0] != u'/') {
        out.command = u"PRIVMSG " + out.target + u" :" + typed;
        out.display = u"[" + nick + u"]: " + typed;
        return out.display.empty() ? 0 : 1;
    }
    out.isCommand = 1;
    const size_t blank = typed.find(u' ');
    // The word runs from behind the slash to the first blank: in "/msg other hi" the blank is at
    // 4, so substr(1, 3) gives "MSG" and args is "other hi".
    const std::u16string word = UpperAscii(typed.substr(1, blank == std::u16string::npos ? std::u16string::npos : blank - 1));
    const std::u16string args = blank == std::u16string::npos ? typed : typed.substr(blank + 1);
    if (restrictCommands) {
        const auto& inForce = allowedCommands.empty() ? supportedCommands : allowedCommands;
        // No list in force means no restriction, so the check starts out as allowed.
        bool allowed = inForce.empty();
        for (const auto& entry : inForce)
            allowed = allowed || entry == word;
        if (!allowed) {
            // Emptying the result leaves command empty, which is how SendUserText knows that
            // nothing may be sent.
            out = Outgoing();
            return 0;
        }
    }
    if (word == u"ME") {
        // An action is shown in the chat like a message, and SendUserText echoes only what is not
        // marked as a command.
        out.isCommand = 0;
        // The literal is split after \x01 because the hex escape would otherwise swallow the "A"
        // and "C" of ACTION as further digits.
        out.command = u"PRIVMSG " + out.target + u" :\x01" u"ACTION " + args + u" \x01";
        out.display = u"* " + nick + u" " + args;
    } else if (word == u"MSG") {
        // The first word is the recipient and the rest the message: "other hi" gives "PRIVMSG
        // other :hi". No display text is set, so a private message is not echoed.
        const size_t split = args.find(u' ');
        const std::u16string to = args.substr(0, split);
        const std::u16string message = split == std::u16string::npos ? args : args.substr(split + 1);
        out.command = u"PRIVMSG " + to + u" :" + message;
    } else if (word == u"PASS") {
        // Kept so that GetPassword returns the password last typed.
        password = args;
        out.command = word + u" " + args;
    } else {
        out.command = word + u" " + args;
    }
    // Reports whether there is text to display, not whether there is a command to send; MSG and
    // PASS return 0 with a command filled in.
    return out.display.empty() ? 0 : 1;
}

// Copies both lists under the lock and calls the listeners after releasing it, so a listener may
// register another without disturbing the loops.
void CQPL_IRCClient::Echo(const std::u16string& target, const std::u16string& text)
{
    std::vector<ChannelMessageListener> channelListeners;
    std::vector<MessageListener> listeners;
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        channelListeners = channelMessageListeners;
        listeners = messageListeners;
    }
    for (ChannelMessageListener listener : channelListeners)
        listener(target.c_str(), text.c_str());
    for (MessageListener listener : listeners)
        listener(text.c_str());
}

int CQPL_IRCClient::SendUserText(const char16_t* text, const char16_t* channelArgument, int terminate)
{
    Outgoing out;
    // The return value concerns only the display text, so the fields of out decide what happens
    // next.
    BuildOutgoing(text, channelArgument, out);
    // The echo comes first and does not depend on the connection: the user's own text appears even
    // when SendRawCommand then drops it.
    if (!out.isCommand && !out.display.empty())
        Echo(out.target, terminate ? out.display + u"\n\r" : out.display);
    if (out.command.empty())
        return 0;
    SendRawCommand(out.command, terminate);
    return 1;
}

void CQPL_IRCClient::SendRawCommand(const std::u16string& text, int terminate)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Without a connection the text is dropped, neither sent nor logged; nothing is queued for
    // later.
    if (!connected || text.empty())
        return;
    SendLine(text, terminate);
    // A password never reaches the log file.
    if (UpperAscii(text.substr(0, 5)) == u"PASS ")
        AppendToLog(u"PASS ********");
    else
        AppendToLog(WithoutLineBreaks(text));
}

void CQPL_IRCClient::SendLine(const std::u16string& line, int terminate)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (!tcp)
        return;
    // Line breaks are removed before the line end is added, so one call sends at most one line.
    // Text made only of such characters is not sent at all.
    std::string bytes = EncodeUtf8(WithoutLineBreaks(line));
    if (bytes.empty())
        return;
    // Without the line end the server sees an unfinished line, which the next bytes sent will
    // continue.
    if (terminate)
        bytes += "\r\n";
    tcp->Send(bytes.data(), static_cast<unsigned>(bytes.size()), serverAddress);
}

// --- Listeners -----------------------------------------------------------------------------

void CQPL_IRCClient::AddMessageListener(MessageListener listener)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    AddUnique(messageListeners, listener);
}

void CQPL_IRCClient::AddUserListListener(UserListListener listener)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    AddUnique(userListListeners, listener);
}

void CQPL_IRCClient::AddChannelMessageListener(ChannelMessageListener listener)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    AddUnique(channelMessageListeners, listener);
}

// Unlike the plain user-list listeners, these own the array they receive and have to release it.
void CQPL_IRCClient::AddChannelUserListListener(ChannelUserListListener listener)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    AddUnique(channelUserListListeners, listener);
}

// --- The IRC thread ------------------------------------------------------------------------

void SetIRCThreadClient(std::shared_ptr<CQPL_IRCClient> client)
{
    std::lock_guard<std::mutex> hold(g_threadClientLock);
    g_threadClient = std::move(client);
}

std::shared_ptr<CQPL_IRCClient> GetIRCThreadClient()
{
    std::lock_guard<std::mutex> hold(g_threadClientLock);
    return g_threadClient;
}

// Runs until the stop event is signaled: each round takes the current client, adds the elapsed
// time and, when the client's period is over, processes input and notifies listeners.
unsigned IRCThreadProc(void* parameter)
{
    auto* thread = static_cast<CThread*>(parameter);
    HighResTimer timer;
    StartHighResTimer(timer);
    double accumulated = 0.0;
    for (;;) {
        if (!thread) {
            Sleep(0);
            continue;
        }
        // Tested before the pause event, so a paused thread can still be stopped.
        if (thread->isStopEventSignaled(0))
            return 0;
        if (thread->isPauseEventSignaled(0)) {
            thread->SetIsReadyToPause(1);
            continue;
        }
        const std::shared_ptr<CQPL_IRCClient> client = GetIRCThreadClient();
        if (!client) {
            Sleep(30);
            continue;
        }
        accumulated += GetElapsedSecondsHighRes(timer);
        // Less than a millisecond is kept for the next round, as it would be cut to 0. Otherwise
        // the fraction is dropped: 0.0307 seconds counts as 30 ms.
        if (accumulated >= 0.001) {
            const auto ms = static_cast<uint32_t>(accumulated * 1000.0);
            accumulated = 0.0;
            if (client->AddConnectedTime(ms)) {
                // Input is processed first, so user lists it changes are handed out in the same
                // pass.
                client->ProcessIncoming();
                client->NotifyUserLists();
            }
        }
        // Also bounds how often the client is served: a processing period below about 30 ms brings
        // no faster passes.
        Sleep(30);
    }
}

// Makes the file-local encoder available to other files; an unpaired surrogate comes out as the
// bytes EF BF BD.
std::string EncodeUtf8Lenient(const std::u16string& text)
{
    return EncodeUtf8(text);
}
