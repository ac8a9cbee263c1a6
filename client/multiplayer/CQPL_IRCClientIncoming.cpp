// The chat client's receiving half: received bytes become lines, each line is taken apart into
// prefix, command and parameters, answered or applied to the channel records, and the lines to
// show reach the listeners in their display form.
#include "client/multiplayer/CQPL_IRCClient.h"

#include <cstring>

#include "client/core/StringTableStore.h"
#include "client/core/TextUtils.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/raknet/TCPInterface.h"

namespace {

// Drains the TCP connection under the client's lock and carries each chunk through to the
// listeners. ProcessIncoming passes chunks to ProcessReceivedText, which joins them into lines in
// m_pending; HandleCompleteLine decodes and logs a line, and HandleLine acts on its command word.
// That step may send a reply, update channel records or the client's nick, and leaves a display
// text or nothing. The texts of a chunk go out through Deliver after its last line is handled, so
// listeners see records that already reflect later lines of the same chunk. The helpers that
// change the records take no lock themselves and rely on HandleLine holding it.
const std::u16string kEmpty;

// A target that opens with any other character counts as a nick, so HandleLine shows a PRIVMSG to
// it as a private message.
bool IsChannelName(const std::u16string& text)
{
    return !text.empty() && (text[0] == u'#' || text[0] == u'&');
}

// HandleLine relies on this test when it reads cmd[0] to cmd[2] as digits.
bool IsNumeric(const std::u16string& command)
{
    return command.size() == 3 && command[0] >= u'0' && command[0] <= u'9' && command[1] >= u'0' &&
           command[1] <= u'9' && command[2] >= u'0' && command[2] <= u'9';
}

// The texts' placeholders replaced in one pass, so that a value is never searched again.
std::u16string ReplaceUserAndChannel(const std::u16string& text, const std::u16string& user,
                                     const std::u16string& channelName)
{
    static const std::u16string kUser = u"[USER]", kChannel = u"[CHANNEL]";
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        // compare clips at the end of the text, so a cut-off "[USE" fails to match and is copied
        // as it stands. A user called "[CHANNEL]" also comes through unchanged, because i advances
        // over the template and not over out.
        if (text.compare(i, kUser.size(), kUser) == 0) {
            out += user;
            i += kUser.size();
        } else if (text.compare(i, kChannel.size(), kChannel) == 0) {
            out += channelName;
            i += kChannel.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Removes the user from the record under any of the forms a list holds ("name", "@name",
// "+name"): 1 when one was removed.
int RemoveAnyForm(CQPL_IRCChannel& record, const std::u16string& user)
{
    // The || stops at the first form found, so one entry goes per call.
    return record.RemoveUser(user) || record.RemoveUser(u"@" + user) || record.RemoveUser(u"+" + user);
}

// A token the client may repeat to the server: letters and digits only, at most 32 of them.
bool IsPlainToken(const std::u16string& word)
{
    // The word becomes a parameter of an outgoing NOTICE, where a blank or a leading ':' would
    // change how the line is split.
    if (word.empty() || word.size() > 32)
        return false;
    for (char16_t c : word)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    return true;
}

// A nick the client may address a reply to: no blanks, separators or control characters.
bool IsPlainNick(const std::u16string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    // The name stands as the target of a reply line: a blank would end it early and a comma would
    // make it a list of targets. The first test covers the control characters below the blank,
    // 0x7F the remaining ASCII one.
    for (char16_t c : name)
        if (c <= u' ' || c == u':' || c == u',' || c == u'!' || c == u'@' || c == u'#' || c == 0x7F)
            return false;
    return true;
}

std::u16string UpperAscii(std::u16string text)
{
    // Letters outside a to z stay as they are, so the result does not depend on the locale.
    for (auto& c : text)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return text;
}

} // namespace

// --- Parsing -------------------------------------------------------------------------------

std::u16string IRCMessage::Nick() const
{
    // The '@' is tried second, for the short form "nick@host". A bare prefix such as "alice" has
    // neither mark and gives an empty text; HandleLine then takes the whole prefix as the sender.
    const size_t bang = prefix.find(u'!');
    if (bang != std::u16string::npos)
        return prefix.substr(0, bang);
    const size_t at = prefix.find(u'@');
    return at != std::u16string::npos ? prefix.substr(0, at) : std::u16string();
}

bool IRCMessage::FromServer() const
{
    return prefix.find(u'!') == std::u16string::npos && prefix.find(u'@') == std::u16string::npos;
}

const std::u16string& IRCMessage::Param(size_t i) const
{
    // An index past the end gives the empty text, not the last parameter. kEmpty has static
    // storage, so that reference stays valid; one into params lasts only as long as the message is
    // left unchanged.
    return i < params.size() ? params[i] : kEmpty;
}

const std::u16string& IRCMessage::Last() const
{
    return params.empty() ? kEmpty : params.back();
}

bool ParseIRCMessage(const std::u16string& line, IRCMessage& out)
{
    // Clears what an earlier parse left in out. For example, ":al!u@h PRIVMSG #c :hi there" gives
    // the prefix "al!u@h", the command "PRIVMSG" and the parameters "#c" and "hi there".
    out = IRCMessage();
    size_t at = 0;
    const size_t n = line.size();
    // Message tags ("@a=b;c ") carry nothing the client uses.
    if (at < n && line[at] == u'@') {
        at = line.find(u' ', at);
        if (at == std::u16string::npos)
            return false;
    }
    while (at < n && line[at] == u' ')
        ++at;
    if (at < n && line[at] == u':') {
        const size_t end = line.find(u' ', at);
        // Without a blank after it, the prefix takes the rest of the line; at then stands at n,
        // the command comes out empty and the parse fails.
        out.prefix = line.substr(at + 1, end == std::u16string::npos ? std::u16string::npos : end - at - 1);
        at = end == std::u16string::npos ? n : end;
    }
    while (at < n && line[at] == u' ')
        ++at;
    size_t end = line.find(u' ', at);
    if (end == std::u16string::npos)
        end = n;
    // HandleLine compares with upper-case words, so "privmsg" must become "PRIVMSG" here.
    out.command = UpperAscii(line.substr(at, end - at));
    if (out.command.empty())
        return false;
    at = end;
    for (;;) {
        while (at < n && line[at] == u' ')
            ++at;
        if (at >= n)
            break;
        // A ':' at the start of a parameter makes the rest of the line one parameter, with its
        // blanks and further colons. A lone ':' adds an empty parameter, which still counts in
        // params.size().
        if (line[at] == u':') {
            out.params.push_back(line.substr(at + 1));
            out.hasTrailing = true;
            break;
        }
        end = line.find(u' ', at);
        if (end == std::u16string::npos)
            end = n;
        out.params.push_back(line.substr(at, end - at));
        at = end;
    }
    return true;
}

// --- The processing step -------------------------------------------------------------------

void CQPL_IRCClient::ProcessIncoming()
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (!connected || !tcp)
        return;
    while (RakNet::Packet* packet = tcp->Receive()) {
        ++chunksSinceConnect;
        ProcessReceivedText(reinterpret_cast<const char*>(packet->data), packet->length);
        tcp->DeallocatePacket(packet);
        if (!tcp)
            return;   // a listener stopped the client
    }
    // Looked at after the queue is drained, so lines that arrived before the break are still
    // handled.
    if (tcp->HasLostConnection() != RakNet::UNASSIGNED_SYSTEM_ADDRESS) {
        connected = 0;
        AppendToLog(u"Connection to " + serverHost + u" lost");
        ConsoleDebugMessage("IRC: the connection to the chat server was lost");
    }
}

void CQPL_IRCClient::ProcessReceivedText(const char* bytes, size_t length)
{
    if (!bytes || length == 0)
        return;
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Display texts are collected here and delivered after the loop, so no message listener runs
    // while m_pending is half worked through.
    std::vector<std::pair<std::u16string, std::u16string>> shown;
    size_t at = 0;
    while (at < length) {
        const void* found = std::memchr(bytes + at, '\n', length - at);
        const size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - bytes) : length;
        // A chunk may end anywhere. "PING :a\r\nPRI" completes one line and leaves "PRI" in
        // m_pending for the next chunk to continue.
        if (!m_discarding) {
            m_pending.append(bytes + at, end - at);
            // The count includes a '\r' but not the '\n'. Checking before the line is complete
            // keeps a stream without line ends from growing m_pending further with each chunk.
            if (m_pending.size() > kMaxLineBytes) {
                ConsoleDebugMessage("IRC: a received line of more than %zu bytes was dropped", kMaxLineBytes);
                AppendToLog(u"(a received line of more than 4096 bytes was dropped)");
                m_pending.clear();
                m_discarding = true;
            }
        }
        if (!found)
            break;
        if (!m_discarding)
            HandleCompleteLine(m_pending.data(), m_pending.size(), shown);
        // The line end also ends the discarding, so the line after an overlong one is handled
        // normally.
        m_pending.clear();
        m_discarding = false;
        at = end + 1;
    }
    Deliver(shown);
}

void CQPL_IRCClient::HandleCompleteLine(const char* bytes, size_t length,
                                        std::vector<std::pair<std::u16string, std::u16string>>& shown)
{
    // Decoding waits for the whole line, so a UTF-8 sequence split between two chunks is not taken
    // for an invalid one.
    std::u16string line = DecodeUtf8Lenient(bytes, length);
    std::u16string clean;
    clean.reserve(line.size());
    // The listeners get the text as a C string, which an embedded NUL would cut short.
    for (char16_t c : line)
        if (c != 0 && c != u'\r')
            clean += c;
    if (clean.empty())
        return;
    // Logged before HandleLine, which replaces the text by its display form or empties it, so the
    // log holds the line as received.
    AppendToLog(clean);
    std::u16string lineChannel;
    if (HandleLine(clean, lineChannel))
        shown.emplace_back(std::move(clean), std::move(lineChannel));
}

void CQPL_IRCClient::Deliver(const std::vector<std::pair<std::u16string, std::u16string>>& lines)
{
    if (lines.empty())
        return;
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Copies: a listener may add listeners while it runs.
    const auto channelListeners = channelMessageListeners;
    const auto listeners = messageListeners;
    // For each line the channel listeners run before the plain ones. The channel is an empty text
    // for lines that belong to no channel.
    for (const auto& [text, lineChannel] : lines) {
        for (ChannelMessageListener listener : channelListeners)
            listener(lineChannel.c_str(), text.c_str());
        for (MessageListener listener : listeners)
            listener(text.c_str());
    }
}

// --- One line ------------------------------------------------------------------------------

int CQPL_IRCClient::HandleLine(std::u16string& line, std::u16string& channelOut)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    channelOut.clear();
    while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r'))
        line.pop_back();
    IRCMessage m;
    if (!ParseIRCMessage(line, m)) {
        line.clear();
        return 0;
    }
    const std::u16string& cmd = m.command;
    std::u16string sender = m.Nick();
    // Covers prefixes without '!' or '@', such as a server name or a bare nick.
    if (sender.empty())
        sender = m.prefix;
    std::u16string shown;

    if (cmd == u"ERROR") {
        // A successful parse means the line is not empty, so line[0] exists. This form shows the
        // raw line without its leading ':'.
        shown = line[0] == u':' ? line.substr(1) : line;
    } else if (cmd == u"PING") {
        // The reply must carry the server's own token: "PING :abc" is answered with "PONG :abc".
        // The host name stands in when no token came.
        const std::u16string reply = u"PONG :" + (m.params.empty() ? serverHost : m.params.back());
        SendLine(reply);
        AppendToLog(reply);
    } else if (cmd == u"PONG") {
        // Nothing: the client sends no PING of its own.
    } else if (IsNumeric(cmd)) {
        // "001" gives 1 and "376" gives 3 * 100 + 7 * 10 + 6 = 376.
        const int number = (cmd[0] - u'0') * 100 + (cmd[1] - u'0') * 10 + (cmd[2] - u'0');
        switch (number) {
        case 1:
        case 375:
            registrationPending = 0;
            break;
        case 376:
        case 422:   // no message of the day: registration is just as complete
            registrationPending = 0;
            // Set before the call, so that JoinPendingChannel finds the request pending.
            joinPending = 1;
            JoinPendingChannel();
            break;
        case 332: {
            // Parameter 0 of a numeric reply is the client's own nick, so the channel is at 1.
            // ":srv 332 me #a :Hi all" is shown as "#a :Hi all", even when the channel cap keeps
            // AddChannel from making a record.
            const std::u16string& name = m.Param(1);
            if (IsChannelName(name)) {
                AddChannel(name);
                shown = name + u" :" + m.Last();
                channelOut = name;
            } else {
                shown = line[0] == u':' ? line.substr(1) : line;
            }
            break;
        }
        case 353:
            HandleNamesReply(m);
            break;
        case 366:
            // 366 closes a user list that may have come in several 353 lines, so the list is
            // marked as changed here, once it is complete.
            if (CQPL_IRCChannel* record = FindChannel(m.Param(1))) {
                record->namesInProgress = 0;
                record->usersChanged = 1;
            }
            break;
        case 432: {
            std::u16string note = u"The chat server refused the nick " + m.Param(1) + u": " + m.Last();
            // The refusal is logged and nothing else happens: no other nick is tried, unlike for
            // 433.
            AppendToLog(note);
            ConsoleDebugMessage("IRC: %s", ToUtf8(note.c_str()).c_str());
            break;
        }
        case 433:
            // Must come before the NICK line, which sends the name RetryNick has just changed.
            RetryNick();
            SendLine(u"NICK " + nick);
            break;
        case 512:
            if (!password.empty())
                SendLine(u"PASS " + password);
            else
                shown = line[0] == u':' ? line.substr(1) : line;
            break;
        default:
            break;
        }
    } else if (cmd == u"PRIVMSG") {
        const std::u16string& target = m.Param(0);
        const std::u16string text = m.params.size() >= 2 ? m.params.back() : std::u16string();
        const std::u16string lineChannel = IsChannelName(target) ? target : std::u16string();
        if (m.params.size() < 2) {
            // No target or no text: nothing to show.
        } else if (m.Nick().empty()) {
            // Without a nick there is no sender to name, so the raw line is shown and channelOut
            // stays empty.
            shown = line[0] == u':' ? line.substr(1) : line;
        } else if (!text.empty() && text[0] == 0x01) {
            const std::u16string body = text.substr(1);
            // "\x01ACTION waves\x01" from alice to a channel is shown as "* alice waves" plus the
            // closing 0x01. Other CTCP words go to HandleCtcpRequest and show nothing.
            if (body.compare(0, 6, u"ACTION") == 0) {
                // The CTCP text after the word, its closing 0x01 included.
                shown = u"* " + sender + body.substr(6);
                channelOut = lineChannel;
            } else {
                HandleCtcpRequest(sender, body);
            }
        } else {
            // "hi" from alice reads "[alice]: hi" in a channel and "-->[alice]: hi" when sent to
            // this client.
            shown = (lineChannel.empty() ? u"-->[" : u"[") + sender + u"]: " + text;
            channelOut = lineChannel;
        }
    } else if (cmd == u"NOTICE") {
        // Only the server's own notice may make the client answer with its word.
        const std::u16string text = m.params.empty() ? std::u16string() : m.params.back();
        const size_t slash = text.find(u"/notice ");
        if (m.FromServer() && text.find(u"nospoof") != std::u16string::npos && slash != std::u16string::npos) {
            // 8 is the length of "/notice ". A text holding "/notice Ab12 nospoof" is answered
            // with "NOTICE Ab12 nospoof". No notice sets the display text, so notices reach the
            // log but not the listeners.
            const size_t start = slash + 8;
            const size_t end = text.find(u' ', start);
            const std::u16string word = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
            if (IsPlainToken(word)) {
                const std::u16string reply = u"NOTICE " + word + u" nospoof";
                SendLine(reply);
                AppendToLog(reply);
            }
        }
    } else if (cmd == u"MODE") {
        HandleMode(m);
    } else if (cmd == u"NICK") {
        HandleNick(sender, m.Param(0));
    } else if (cmd == u"JOIN") {
        const std::u16string& name = m.Param(0);
        // A join to a channel without a record is neither recorded nor shown; this branch creates
        // none.
        if (CQPL_IRCChannel* record = IsChannelName(name) ? FindChannel(name) : nullptr) {
            record->AddUser(sender);
            shown = FormatJoinLeave(sender, u"JOIN", name);
            channelOut = name;
        }
    } else if (cmd == u"PART") {
        const std::u16string& name = m.Param(0);
        if (IsChannelName(name)) {
            // Unlike a join, a leave is shown even when the channel has no record.
            shown = FormatJoinLeave(sender, u"LEAVE", name);
            channelOut = name;
            if (CQPL_IRCChannel* record = FindChannel(name))
                RemoveAnyForm(*record, sender);
        }
    } else if (cmd == u"QUIT") {
        HandleQuit(sender);
    } else if (cmd == u"KICK") {
        if (CQPL_IRCChannel* record = FindChannel(m.Param(0)))
            RemoveAnyForm(*record, m.Param(1));
    }

    line = shown;
    // With nothing to show, the caller gets 0 and an emptied line.
    if (line.empty())
        return 0;
    line += u"\n\r";
    return 1;
}

void CQPL_IRCClient::HandleNamesReply(const IRCMessage& m)
{
    // ":server 353 me = #channel :@alice +bob carol" (the channel type may be missing).
    std::u16string name;
    // Starts at 1 to pass over the client's own nick and stops before the last parameter, which is
    // the name list. In the example above, "=" is skipped and "#channel" is taken.
    for (size_t i = 1; i + 1 < m.params.size() && name.empty(); ++i)
        if (IsChannelName(m.params[i]))
            name = m.params[i];
    if (name.empty() || m.params.empty())
        return;
    CQPL_IRCChannel* record = AddChannel(name);
    if (!record)
        return;
    std::vector<std::u16string> names;
    const std::u16string& list = m.params.back();
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find(u' ', at);
        if (end == std::u16string::npos)
            end = list.size();
        // Doubled or trailing blanks give empty pieces, which are skipped. The '@' and '+' marks
        // stay on the names, which is why removals try the three forms.
        if (end > at)
            names.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    record->AddNames(names);
}

void CQPL_IRCClient::HandleMode(const IRCMessage& m)
{
    const std::u16string& name = m.Param(0);
    CQPL_IRCChannel* record = IsChannelName(name) ? FindChannel(name) : nullptr;
    if (!record)
        return;
    const std::u16string& modes = m.Param(1);
    size_t nextParam = 2;
    bool giving = true;
    for (char16_t letter : modes) {
        if (letter == u'+' || letter == u'-') {
            giving = letter == u'+';
            continue;
        }
        // The letters whose parameter must be counted even if the mode itself is ignored. For "+lo
        // 20 alice", 'l' uses up "20" so that 'o' gets "alice"; "-l" has no parameter.
        const bool takesParam = std::u16string_view(u"ovhbeIk").find(letter) != std::u16string_view::npos ||
                                (letter == u'l' && giving);
        if (!takesParam)
            continue;
        const std::u16string target = m.Param(nextParam++);
        if (letter != u'o' || target.empty())
            continue;
        // The old form goes first, or the list would hold both "alice" and "@alice".
        RemoveAnyForm(*record, target);
        record->AddUser(giving ? u"@" + target : target);
        record->usersChanged = 1;
        record->SortUsers();
    }
}

void CQPL_IRCClient::HandleNick(const std::u16string& sender, const std::u16string& newName)
{
    if (sender.empty() || newName.empty())
        return;
    for (const auto& record : channels) {
        // The mark moves with the user: "@alice" renamed to bob becomes "@bob".
        if (record->RemoveUser(sender))
            record->AddUser(newName);
        if (record->RemoveUser(u"@" + sender))
            record->AddUser(u"@" + newName);
        if (record->RemoveUser(u"+" + sender))
            record->AddUser(u"+" + newName);
    }
    // The server renamed this client.
    if (CompareNoCase(sender, nick) == 0)
        nick = newName;
}

void CQPL_IRCClient::HandleQuit(const std::u16string& sender)
{
    if (sender.empty())
        return;
    // A QUIT names no channel, so the user is taken out of all records.
    for (const auto& record : channels)
        RemoveAnyForm(*record, sender);
}

void CQPL_IRCClient::HandleCtcpRequest(const std::u16string& sender, const std::u16string& body)
{
    if (!IsPlainNick(sender))
        return;
    // The body starts after the opening 0x01, so "VERSION\x01" gives "VERSION". Words other than
    // the two below get no answer.
    std::u16string word = body.substr(0, body.find_first_of(u" \x01"));
    std::u16string answer;
    if (word == u"VERSION") {
        answer = u"VERSION VelmoraGameIRC " + std::u16string(kDefaultIRCServerHost);
    } else if (word == u"CLIENTINFO") {
        answer = u"CLIENTINFO *";
        if (supportedCommands.empty())
            answer += u" ACTION ME";
        for (const auto& entry : supportedCommands)
            answer += u" " + entry;
    } else {
        return;
    }
    // By CTCP convention answers travel as NOTICE, so that two clients do not keep answering each
    // other.
    const std::u16string reply = u"NOTICE " + sender + u" :\x01" + answer + u"\x01";
    SendLine(reply);
    AppendToLog(reply);
}

void CQPL_IRCClient::RetryNick()
{
    size_t digits = nick.size();
    while (digits > 0 && nick[digits - 1] >= u'0' && nick[digits - 1] <= u'9')
        --digits;
    // A run of digits with at least two characters before it counts up; otherwise "_1".
    if (digits < nick.size() && digits >= 2 && nick.size() - digits <= 9) {
        const unsigned long value = std::stoul(std::string(nick.begin() + static_cast<std::ptrdiff_t>(digits), nick.end()));
        nick.resize(digits);
        for (char c : std::to_string(value + 1))
            nick += static_cast<char16_t>(c);
    } else {
        nick += u"_1";
    }
}

std::u16string CQPL_IRCClient::FormatJoinLeave(const std::u16string& sender, const char16_t* key,
                                               const std::u16string& channelName) const
{
    // A text from the string table wins. Without one, the first letter of the key picks the
    // English wording, and another key gives an empty text, which HandleLine treats as nothing to
    // show.
    if (const char16_t* text = GetIRCString(key))
        return ReplaceUserAndChannel(text, sender, channelName);
    if (key && key[0] == u'J')
        return sender + u" has joined " + channelName;
    if (key && key[0] == u'L')
        return sender + u" has left " + channelName;
    return std::u16string();
}
