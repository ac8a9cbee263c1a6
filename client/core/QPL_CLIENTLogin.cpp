// The Login operation and the session it fills, the connection mode and the tournament record
// reader.
#include "client/core/QPL_CLIENT.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "client/core/ClientErrors.h"
#include "client/core/LoginReply.h"
#include "client/core/QueueReplies.h"
#include "client/core/RequestDocument.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Synch.h"

namespace {

using SF = QPL_CLIENT::SessionField;

// A reply that reached the client without a ResponseCode (a proxy's or portal's page) is no login.
constexpr int kNoResponseCode = 15;

// The position in this table sets the mode: a switch at index i means mode i + 1, so
// /directconnectonly is 1 and /peerproxyonly is 4. Mode 0 is the normal one and has no switch.
// Reordering the entries would change the meaning of the switches.
const char16_t* const kModeSwitches[] = {u"/directconnectonly", u"/natonly", u"/serverproxyonly", u"/peerproxyonly"};

// Folds only the letters A to Z, which is enough for the switches above; other characters are
// compared as they are.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameIgnoringCase(const std::u16string& a, const char16_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    // Both texts must have ended together. For "/natonlyx" against "/natonly" the loop stops after
    // eight equal characters, but the first text has one left, so they differ.
    return i == a.size() && b[i] == 0;
}

// The process's arguments, as the kernel keeps them.
std::vector<std::u16string> ProcessArguments()
{
    // The arguments stand one after another, each ended by a zero byte. If the file cannot be
    // opened, the text is empty and so is the returned list.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::u16string> out;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        // A last argument without its zero byte runs to the end of the text. An empty argument
        // between two zero bytes is kept as an empty string.
        if (end == std::string::npos)
            end = all.size();
        out.push_back(ToUtf16(all.substr(start, end - start).c_str()));
        start = end + 1;
    }
    return out;
}

} // namespace

// Looks for the switches in the order of the table, not in that of the command line: with
// "/peerproxyonly /natonly" the result is 2, because /natonly comes first in the table. A switch
// overrides the registry's mode, which is returned only when no switch is present.
int32_t ConnectionModeFromArguments(const std::vector<std::u16string>& arguments, int32_t registryMode)
{
    // Whole arguments only: a path that merely holds a switch's letters changes nothing.
    for (size_t mode = 0; mode < std::size(kModeSwitches); ++mode)
        for (const std::u16string& argument : arguments)
            if (SameIgnoringCase(argument, kModeSwitches[mode]))
                return static_cast<int32_t>(mode + 1);
    return registryMode;
}

void QPL_CLIENT::ClearSession()
{
    CQPL_GameData::EmptyPlayer().Reset();
    SetToken(u"");
    // The connectivity threads reach the characters and the game's players under the players lock.
    std::lock_guard<std::recursive_mutex> players(m_playersLock);
    // The players lock is taken before the state lock, as in Login and CopyCharacters. Taking them
    // the other way round in one place could leave two threads waiting for each other. The
    // characters are changed here under both, so a reader holding either lock does not meet a
    // half-changed list.
    std::lock_guard<std::mutex> hold(m_stateLock);
    m_characters.clear();
    while (m_currentGame.GetPlayerCount() > 0) {
        const uint32_t before = m_currentGame.GetPlayerCount();
        m_currentGame.RemovePlayerByID(m_currentGame.GetPlayerDataByIndex(0).PlayerID, __FILE__, __LINE__);
        // Ends the loop when a removal did not shorten the list, which would otherwise never
        // become empty.
        if (m_currentGame.GetPlayerCount() == before)
            break;
    }
    m_playerID = 0;
}

int QPL_CLIENT::Login()
{
    return Login(LoginScope::kWhole);
}

// Opens a session and stores what the reply brings. The whole scope starts from a cleared session
// and also takes the characters, the active player and the avatar. Any other scope renews the
// token and the account's values but leaves the characters and the current game alone, so it can
// be used while a game is going on. The session's values are stored only after the reply's code
// has been accepted; a failed login leaves the token empty.
int QPL_CLIENT::Login(LoginScope scope)
{
    const bool whole = scope == LoginScope::kWhole;
    if (whole)
        ClearSession();
    else
        SetToken(u"");
    ResetTimeSinceLastExchange();

    RequestDocument doc(u"Login");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::ID, SF::TitleID, SF::Token, SF::LoginID, SF::Password, SF::Client}, u"");
    // Only the value 1 counts as enciphered; any other value is sent as 0.
    doc.Long(u"SecurityMode", GetLogin().IsEnciphered == 1 ? 1 : 0);
    doc.Text(u"Version", m_appData.Version);
    doc.Text(u"InstalledVersion", GetInstalledVersionText());
    doc.Bool(u"AutoCreateDefaultPlayer", m_appData.AutoCreateDefaultPlayer != 0);
    doc.Long(u"DirectConnectListenerPort", static_cast<int32_t>(m_appData.DirectConnectListenerPort));
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    int result = sendRequest(request, reply, doc.ResponseName(), kOperationSession, m_appData.ServiceURL);
    if (result != 0)
        return result;
    DumpXml(doc.ResponseName(), reply);

    LoginReply read = ReadLoginReply(reply, static_cast<int32_t>(m_appData.TitleID));
    if (!read.header.hasCode)
        return kNoResponseCode;
    result = MapServerResponseCode(read.header.code);
    if (result != 0)
        return result;

    if (read.hasToken)
        SetSessionToken(read.token);
    // An interval of 0 in the reply means none was given, and the default is used. The keep-alive
    // interval below is treated the same way.
    SetTokenRefreshInterval(read.refreshMs ? read.refreshMs : kDefaultTokenRefreshMs);
    {
        std::lock_guard<std::recursive_mutex> players(m_playersLock);
        std::lock_guard<std::mutex> hold(m_stateLock);
        m_keepAliveInterval = read.keepAliveMs ? read.keepAliveMs : kDefaultKeepAliveMs;
        // With a configuration in the reply, a missing news address clears the stored one, while a
        // missing player maximum leaves the former number. Without a configuration both stay.
        if (read.hasConfiguration) {
            m_newsURL = read.hasNewsURL ? read.newsURL : std::u16string();
            if (read.hasMaximumPlayers)
                m_maximumPlayers = read.maximumPlayers;
        }
        if (!read.email.empty())
            m_accountEmail = read.email;
        if (!read.userName.empty())
            m_userName = read.userName;
        if (whole) {
            // The reply's characters are moved out here, so the code below has to ask m_characters
            // and not read.characters. If the account has none and automatic creation is on, one
            // blank character takes their place; its player id stays 0, as ClearSession left it.
            if (!read.characters.empty()) {
                m_characters = std::move(read.characters);
                m_playerID = read.activePlayerID;
            } else if (m_appData.AutoCreateDefaultPlayer) {
                m_characters.clear();
                m_characters.push_back(std::make_unique<CQPL_PlayerData>());
            }
        }
    }

    AccountDataRecord profile;
    // The profile is fetched after both locks are released. If that fails the login still
    // succeeds, and the former account record stays.
    if (GetAccountProfile(0, profile) == 0) {
        std::lock_guard<std::mutex> hold(m_stateLock);
        m_userAccount = profile;
    }
    if (!whole)
        return 0;

    PrepareAvatarPaths();
    // The decision is made under the lock but the download is started after it is released. An
    // account without characters starts no download and keeps the former address; one with
    // characters but no avatar in the reply has its address cleared.
    bool startAvatar = false;
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        if (!m_characters.empty()) {
            m_avatarURL.clear();
            if (read.hasAvatarURL) {
                m_avatarURL = read.avatarURL;
                startAvatar = true;
            }
        }
    }
    if (startAvatar) {
        // The event is reset before the download starts. Done afterwards, the reset could wipe out
        // the signal of a download that had already finished, and a waiting thread would miss it.
        if (m_avatarEvent)
            ResetEvent(m_avatarEvent);
        StartAvatarDownload();
    }
    return 0;
}

// Copies the characters themselves and not the pointers to them, so the caller's list stays valid
// when a login or ClearSession replaces the originals.
std::vector<CQPL_PlayerData> QPL_CLIENT::CopyCharacters() const
{
    std::lock_guard<std::recursive_mutex> players(m_playersLock);
    std::lock_guard<std::mutex> hold(m_stateLock);
    std::vector<CQPL_PlayerData> out;
    out.reserve(m_characters.size());
    for (const auto& character : m_characters)
        out.push_back(*character);
    return out;
}

size_t QPL_CLIENT::GetCharacterCount() const
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    return m_characters.size();
}

// Returns the text by value, as the other getters here do: a reference would be read after the
// lock is gone, while a login might be changing the string.
std::u16string QPL_CLIENT::GetNewsURL() const
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    return m_newsURL;
}

int32_t QPL_CLIENT::GetMaximumPlayersPerAccount() const
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    return m_maximumPlayers;
}

std::u16string QPL_CLIENT::GetUserName() const
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    return m_userName;
}

std::u16string QPL_CLIENT::GetAvatarImageURL() const
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    return m_avatarURL;
}

int32_t QPL_CLIENT::GetUserAccountID() const
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    return m_userAccountID;
}

uint32_t QPL_CLIENT::GetQuickStartPollInterval() const
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    return m_quickStartPollMs;
}

void QPL_CLIENT::SetQuickStartPollInterval(uint32_t ms)
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    m_quickStartPollMs = ms;
}

TournamentDataRecord QPL_CLIENT::GetCurrentTournament() const
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    return m_currentTournament;
}

void QPL_CLIENT::SetCurrentTournament(const TournamentDataRecord& record)
{
    // Both members change under one hold of the lock, so no reader that takes it sees the new
    // tournament with the former id.
    std::lock_guard<std::mutex> hold(m_stateLock);
    m_currentTournament = record;
    // The queue state's tournament is the current tournament's.
    m_currentTournamentID = record.TournamentID;
}

// --- Connection mode -----------------------------------------------------------------------

void QPL_CLIENT::SetCommandLineArguments(const std::vector<std::u16string>& arguments)
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    m_arguments = arguments;
    // A separate flag records that arguments were given, so an empty list counts too and keeps
    // GetConnectionMode from reading the process's own. The call has to come before the first
    // GetConnectionMode, which keeps its result for good.
    m_argumentsGiven = true;
}

// Works out the mode on the first call and returns the kept value afterwards; a negative value
// means not decided yet. The registry gives the starting value, 0 if it has none, and a command
// line switch overrides it.
int32_t QPL_CLIENT::GetConnectionMode()
{
    const int32_t kept = m_connectionMode.load();
    if (kept >= 0)
        return kept;

    int32_t mode = 0;
    bool found = false;
    HKEY key = nullptr;
    // KEY_WOW64_32KEY asks for the registry's 32-bit view, so 32-bit and 64-bit processes look up
    // the same key.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kLibraryRegistryKey, 0, KEY_READ | KEY_WOW64_32KEY, &key) == ERROR_SUCCESS) {
        DWORD value = 0;
        DWORD size = sizeof value;
        DWORD type = 0;
        // The value counts only if it is a DWORD of full size; a text or a shorter value is
        // treated as if it were missing.
        if (RegQueryValueExW(key, u"ConnectionMode", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD && size == sizeof value) {
            // A value outside the five modes is no mode: the normal one, with the same line.
            if (value <= 4) {
                mode = static_cast<int32_t>(value);
                found = true;
            }
        }
        RegCloseKey(key);
    }
    if (!found)
        TimeStampedLogLine("(ERROR) GetConnectionMode: Failed to find registry key HKEY_LOCAL_MACHINE\\%s\\%s  -- "
                           "Defaulting to normal connection mode",
                           ToUtf8(kLibraryRegistryKey).c_str(), "ConnectionMode");

    std::vector<std::u16string> arguments;
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        arguments = m_argumentsGiven ? m_arguments : ProcessArguments();
    }
    mode = ConnectionModeFromArguments(arguments, mode);
    int32_t expected = -1;
    // Two threads may get here at once. Only the first replaces the -1, and both then return the
    // stored value, so all callers see the same mode.
    m_connectionMode.compare_exchange_strong(expected, mode);
    return m_connectionMode.load();
}

// --- Tournament records --------------------------------------------------------------------

void QPL_CLIENT::ParseTournamentRecord(const IXMLPropertyBucket& bucket, TournamentDataRecord& record,
                                       int32_t defaultTournamentID, int32_t defaultTitleID, pug::xml_node element)
{
    // Read overwrites the record, so the port is saved first. If the record had 5000 and the
    // element gives 70000, 5000 is put back; a port of 0 is within the range and is taken.
    const int32_t port = record.ServerPort;
    record.Read(bucket, element, defaultTournamentID, defaultTitleID);
    // A frequency of 0 would poll on every pass of the tournament thread: the record's default;
    // more than an hour between polls is taken as an hour.
    if (record.GetMatchUpdateFrequency <= 0)
        record.GetMatchUpdateFrequency = TournamentDataRecord().GetMatchUpdateFrequency;
    else if (record.GetMatchUpdateFrequency > kLongestQueueFrequencySeconds)
        record.GetMatchUpdateFrequency = kLongestQueueFrequencySeconds;
    // A port no socket can have is no port: the one the record had stays.
    if (record.ServerPort < 0 || record.ServerPort > 65535)
        record.ServerPort = port;
}
