// The client library's chat client: one TCP connection to the application's IRC server, the
// registration, the current channel and further ones with their user lists, the application's
// text and slash commands turned into IRC commands, received lines turned into display texts
// for the listeners, and the chat log.
//
// Locking: 'lock' (re-entrant) guards the settings, the channel records, the connection and
// the chat log. Received lines and user lists reach the listeners on the IRC thread with the
// lock held, so a listener may send text or join channels; the echo of the application's own
// text runs on the caller's thread without it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/multiplayer/CQPL_IRCChannel.h"
#include "platform/raknet/RakNetTypes.h"

namespace RakNet {
class TCPInterface;
}
class CThread;

// The chat server used when the application names none.
inline constexpr const char16_t* kDefaultIRCServerHost = u"chat.velmora.net";
inline constexpr uint32_t kDefaultIRCServerPort = 6667;

// One received line taken apart: an optional prefix (":nick!user@host" or ":server"), the
// command word or three-digit reply number, and the parameters (the last one may hold blanks).
struct IRCMessage {
    std::u16string prefix;                  // without the ':'
    std::u16string command;                 // as received (upper case for commands)
    std::vector<std::u16string> params;     // the trailing parameter last, without its ':'
    bool hasTrailing = false;

    // The nick of a "nick!user@host" prefix; empty for a server prefix or none.
    std::u16string Nick() const;
    // True when the prefix names a server (no '!' or '@'), or there is none.
    bool FromServer() const;
    // The parameter at i, or the last one; an empty text when there is none.
    const std::u16string& Param(size_t i) const;
    const std::u16string& Last() const;
};
// Splits one line (without its line end). False for a line with no command.
bool ParseIRCMessage(const std::u16string& line, IRCMessage& out);

class CQPL_IRCClient {
public:
    using MessageListener = void (*)(const char16_t* text);
    using UserListListener = void (*)(char16_t** users, int32_t count);
    using ChannelMessageListener = void (*)(const char16_t* channel, const char16_t* text);
    using ChannelUserListListener = CQPL_IRCChannel::ChannelUserListListener;

    // Bytes of one received line (line end included); a longer line is dropped whole (logged).
    static constexpr size_t kMaxLineBytes = 4096;
    // Channel records kept; further channels the server reports are not recorded (logged).
    static constexpr size_t kMaxChannels = 256;

    CQPL_IRCClient();
    ~CQPL_IRCClient();
    CQPL_IRCClient(const CQPL_IRCClient&) = delete;
    CQPL_IRCClient& operator=(const CQPL_IRCClient&) = delete;

    // --- Settings.
    void SetServerAndChannel(const char16_t* host, const char16_t* channelText);
    void SetChannel(const char16_t* text);
    void SetUserInfo(const char16_t* newNick, const char16_t* fullName, const char16_t* user, const char16_t* pass);
    void SetAllowedCommands(const char16_t* const* list, int32_t count);
    void SetSupportedCommands(const char16_t* const* list, int32_t count);
    void SetRestrictCommands(int32_t on);
    void SetServerPort(uint32_t port);
    // Milliseconds of connected time between processing steps (default 500; at least 1).
    void SetProcessingPeriod(uint32_t ms);
    void MarkLockReady() { lockReady = 1; }

    // Copies of the settings and state (under the lock).
    std::u16string GetNick() const;
    std::u16string GetRealName() const;
    std::u16string GetUserName() const;
    std::u16string GetPassword() const;
    std::u16string GetServerHost() const;
    uint32_t GetServerPort() const;
    std::u16string GetChannel() const;
    std::u16string GetChannelKey() const;
    int32_t GetRestrictCommands() const;
    uint32_t GetProcessingPeriod() const;
    int IsConnected() const { return connected.load(); }
    int IsStarted() const { return started.load(); }
    int IsRegistrationPending() const { return registrationPending.load(); }
    // Names of the channel records, in list order; the users of one (false when none).
    std::vector<std::u16string> GetChannelNames() const;
    bool GetChannelUsers(const std::u16string& channelName, std::vector<std::u16string>& out) const;

    // --- Chat log.
    void OpenLog(const char16_t* path);
    void AppendToLog(const std::u16string& text);

    // --- Connection.
    void Start();
    int ConnectToServer();
    int Register();
    int JoinPendingChannel();
    void Disconnect();
    void CheckConnection();

    // --- Channels.
    void JoinChannel(const char16_t* channelText, const char16_t* key, int makeCurrent);
    void PartChannel(const char16_t* channelText, const char16_t* message);
    CQPL_IRCChannel* FindChannel(const std::u16string& channelName) const;
    // The found record or a new one; null only when the channel cap is reached.
    CQPL_IRCChannel* AddChannel(const std::u16string& channelName);
    void ClearChannels();
    int NotifyUserLists();

    // --- Outgoing.
    struct Outgoing {
        std::u16string command;      // without line end
        std::u16string display;
        std::u16string target;
        int isCommand = 0;
    };
    int BuildOutgoing(const char16_t* text, const char16_t* channelArgument, Outgoing& out);
    int SendUserText(const char16_t* text, const char16_t* channelArgument, int terminate);
    void SendRawCommand(const std::u16string& text, int terminate);
    // Sends the line with CR, LF and NUL removed, then CR LF when terminate is set; nothing
    // when the line is empty or the client is not started.
    void SendLine(const std::u16string& line, int terminate = 1);

    // --- Incoming (the processing step of the IRC thread).
    void ProcessIncoming();
    // Takes received bytes: complete lines are handled and delivered; a partial line waits for
    // the next chunk.
    void ProcessReceivedText(const char* bytes, size_t length);
    // Handles one line (line end removed or not); returns 1 with the display text in 'line'
    // and its channel, or 0 when nothing is to be shown.
    int HandleLine(std::u16string& line, std::u16string& channelOut);
    std::u16string FormatJoinLeave(const std::u16string& sender, const char16_t* key, const std::u16string& channelName) const;

    // --- Listeners (a pointer already listed is not added again).
    void AddMessageListener(MessageListener listener);
    void AddUserListListener(UserListListener listener);
    void AddChannelMessageListener(ChannelMessageListener listener);
    void AddChannelUserListListener(ChannelUserListListener listener);

    std::recursive_mutex& Lock() { return lock; }

private:
    void HandleMode(const IRCMessage& m);
    void HandleNick(const std::u16string& sender, const std::u16string& newName);
    void HandleQuit(const std::u16string& sender);
    void HandleNamesReply(const IRCMessage& m);
    void HandleCtcpRequest(const std::u16string& sender, const std::u16string& body);
    void RetryNick();
    void Deliver(const std::vector<std::pair<std::u16string, std::u16string>>& lines);
    void HandleCompleteLine(const char* bytes, size_t length,
                            std::vector<std::pair<std::u16string, std::u16string>>& shown);
    // Part of SendUserText: the echo to the listeners.
    void Echo(const std::u16string& target, const std::u16string& text);

    mutable std::recursive_mutex lock;
    std::atomic<int> connected{0};
    std::atomic<int> registrationPending{0};
    int joinPending = 0;
    int chunksSinceConnect = 0;
    std::u16string nick = u"Guest";
    std::u16string realName = u"Guest";
    std::u16string userName = u"anonymous";
    std::u16string password;
    std::u16string serverHost = kDefaultIRCServerHost;
    uint32_t serverPort = kDefaultIRCServerPort;
    std::u16string channel;
    std::u16string channelKey;
    std::vector<std::unique_ptr<CQPL_IRCChannel>> channels;
    RakNet::SystemAddress serverAddress;
    std::unique_ptr<RakNet::TCPInterface> tcp;
    std::atomic<int> lockReady{0};
    std::u16string logPath;
    std::vector<std::u16string> allowedCommands;
    std::vector<std::u16string> supportedCommands{u"ACTION", u"ME", u"PASS", u"IGNORE", u"MSG"};
    int32_t restrictCommands = 1;
    std::atomic<int> started{0};
    uint32_t periodMs = 500;
    uint32_t elapsedMs = 500;
    std::vector<MessageListener> messageListeners;
    std::vector<UserListListener> userListListeners;
    std::vector<ChannelMessageListener> channelMessageListeners;
    std::vector<ChannelUserListListener> channelUserListListeners;

    std::string m_pending;          // received bytes of a line not yet complete
    bool m_discarding = false;      // the current line passed kMaxLineBytes: skip to its end
    bool m_channelCapLogged = false;

    friend unsigned IRCThreadProc(void* thread);
    // The processing step's pacing: milliseconds of connected time are added; true when a
    // step is due.
    bool AddConnectedTime(uint32_t ms);
};

// The IRC thread's body: its parameter is the CThread itself; the client is the one set with
// SetIRCThreadClient.
unsigned IRCThreadProc(void* thread);
// The client the IRC thread serves (held by the thread while it works on it).
void SetIRCThreadClient(std::shared_ptr<CQPL_IRCClient> client);
std::shared_ptr<CQPL_IRCClient> GetIRCThreadClient();

// Parts the current channel and joins the new one as current while started; otherwise only
// sets the channel. Nothing without a client.
void SwitchIRCChannel(CQPL_IRCClient* client, const char16_t* newChannel, const char16_t* message);

// UTF-8 bytes to UTF-16; each byte of an invalid or incomplete sequence becomes U+FFFD.
std::u16string DecodeUtf8Lenient(const char* bytes, size_t length);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string EncodeUtf8Lenient(const std::u16string& text);
