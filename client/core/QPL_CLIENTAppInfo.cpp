// The application information (versions, registry key, installation folder) and the update
// check built on it.
#include "client/core/QPL_CLIENT.h"

#include <cstring>
#include <unistd.h>

#include "client/core/ApplicationInfoReply.h"
#include "client/core/ClientConnectivity.h"
#include "client/core/ClientErrors.h"
#include "client/core/ClientFormat.h"
#include "client/core/InternetConnection.h"
#include "client/core/RequestDocument.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/Errors.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Registry.h"

namespace {

using SF = QPL_CLIENT::SessionField;

constexpr uint32_t kOperationApplicationInfo = 3;
constexpr int kMissingSettings = 7;
constexpr int kNoResponseCode = 15;
// The size counts UTF-16 units including the terminator. GetApplicationInfo also uses it as the
// limit for a working directory it accepts as the installation folder.
constexpr DWORD kRegistryTextChars = 260;
// The library's own file: a folder that holds it is taken as the installation folder.
constexpr const char* kLibraryFileName = "libnorvask.so";

// A string value of a key: false when the key or value is missing, empty, not a string or
// longer than the buffer.
bool ReadText(HKEY root, const std::u16string& keyPath, const char16_t* name, std::u16string& out)
{
    out.clear();
    HKEY key = nullptr;
    // KEY_WOW64_32KEY selects the 32-bit registry view, so a 64-bit process looks where a 32-bit
    // installer writes.
    if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return false;
    char16_t buffer[kRegistryTextChars] = {};
    // The size is in bytes, 260 units of 2 bytes making 520. A longer value makes the query fail
    // with ERROR_MORE_DATA, so it is refused whole rather than cut short.
    DWORD type = 0, size = sizeof(buffer);
    const LONG status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    // Registry strings need not be stored with a terminator. A value that fills all 520 bytes
    // loses its last character here instead of being read past the buffer.
    buffer[kRegistryTextChars - 1] = 0;
    out = buffer;
    return !out.empty();
}

// The first four bytes of a value as a little-endian number (0 when absent).
uint32_t ReadFourBytes(HKEY root, const char16_t* keyPath, const char16_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, keyPath, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return 0;
    // The value's type is not checked. Fewer than four stored bytes leave the rest zero, while
    // more than four make the query fail and give 0.
    unsigned char bytes[4] = {};
    DWORD type = 0, size = sizeof(bytes);
    const LONG status = RegQueryValueExW(key, name, nullptr, &type, bytes, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return 0;
    // Bytes 31 00 00 00 give 0x31. The top byte is widened to unsigned first, because shifting
    // 0x80 or more left by 24 does not fit a signed int.
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// A key text the registry key is formed from: one name, never a path.
bool IsKeyName(const std::u16string& text)
{
    // Both names come from the server's reply and become single components of a key path, so a
    // separator in one would point the later registry reads at a different key.
    if (text == u"." || text == u"..")
        return false;
    for (char16_t c : text)
        if (c == u'\\' || c == u'/' || c < 0x20)
            return false;
    return true;
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The drive and folder of a program path, joined as the installation folder ("" when the path
// names no folder).
std::u16string FolderOfProgram(const std::u16string& program)
{
    // "C:\Games\app.exe" splits into "C:" and "\Games\app.exe" and gives "C:\Games\". The
    // drive-relative "C:Games\app.exe" gets the missing separator and gives the same, and
    // "app.exe" gives an empty text.
    std::u16string drive, rest = program;
    if (rest.size() >= 2 && rest[1] == u':') {
        drive = rest.substr(0, 2);
        rest = rest.substr(2);
    }
    const size_t last = rest.find_last_of(u"\\/");
    if (last == std::u16string::npos)
        return {};
    const std::u16string folder = rest.substr(0, last + 1);
    // The folder part keeps its closing separator, so it holds at least one character and front()
    // has something to read.
    if (IsSeparator(folder.front()) || drive.empty())
        return drive + folder;
    return drive + u"\\" + folder;
}

} // namespace

void QPL_CLIENT::SetInstalledVersion(const AppVersionRecord& record, bool replace)
{
    // The record and its text change under one lock, so GetInstalledVersionText cannot copy the
    // text halfway through an update.
    std::lock_guard<std::mutex> hold(m_stateLock);
    if (replace) {
        m_appData.InstalledVersionRecord = record;
        m_appData.InstalledVersion = record.Text;
    } else {
        m_appData.SetInstalledVersion(record);
    }
}

std::u16string QPL_CLIENT::GetInstalledVersionText() const
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    return m_appData.InstalledVersion;
}

int QPL_CLIENT::GetApplicationInfo()
{
    // Without a title ID nothing is sent. The failure is filed as the last response under the same
    // operation ID, with the error text standing in for the reply.
    if (m_appData.TitleID == 0) {
        ResponseDataRecord record;
        record.OperationID = kOperationApplicationInfo;
        record.OperationName = u"QPLGetApplicationInfoResponse";
        record.ClientError = kMissingSettings;
        GetResponseCodeText(kMissingSettings, record.Message);
        record.Reply = record.Message;
        FileLastResponse(kOperationApplicationInfo, record);
        return kMissingSettings;
    }

    RequestDocument doc(u"GetApplicationInfo");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::ID, SF::TitleID}, u"");
    doc.Long(u"ServerType", 1);
    doc.Long(u"ProductionType", 1);
    doc.Text(u"GetAllVersions", u"true");
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    const int sent = sendRequest(request, reply, doc.ResponseName(), kOperationApplicationInfo, u"");
    if (sent != 0)
        return sent;
    DumpXml(doc.ResponseName(), reply);

    const ApplicationInfoReply read = ReadApplicationInfoReply(reply);
    if (!read.hasCode) {
        // A reply without a code counts as no information, and whatever an earlier call stored
        // stays in place.
        m_appData.InfoMissing = 1;
        return kNoResponseCode;
    }
    if (const int mapped = MapServerResponseCode(read.code); mapped != 0)
        return mapped;
    // A success code without application data returns 0 but leaves InfoReceived as it was, so a
    // first call ending here makes CheckForAppUpdate ask again.
    if (!read.hasApplicationData)
        return 0;
    // Both names are checked before anything from the reply is stored, so a refused reply leaves
    // the key and versions as they were.
    if (!IsKeyName(read.networkRegistryKey) || !IsKeyName(read.registryKey)) {
        TimeStampedLogLine("QPL: the application information names an unusable registry key; nothing taken");
        return -1;
    }

    std::u16string key;
    // Names "Net" and "App" give SOFTWARE\Velmora\Net\App, which the Version, Path and EXE reads
    // below share.
    FormatWString(key, u"SOFTWARE\\Velmora\\%s\\%s", read.networkRegistryKey.c_str(), read.registryKey.c_str());
    m_appData.RegistryKey = key;
    FileAnnouncedVersions(m_appData, read.versions);

    std::u16string value;
    // The registry's version replaces the held one only when the flag asks for it and the text
    // parses; otherwise the held version stands.
    if (m_appData.ReadInstalledVersionFromRegistry && ReadText(HKEY_LOCAL_MACHINE, key, u"Version", value)) {
        AppVersionRecord installed;
        if (ParseVersionText(installed, value))
            SetInstalledVersion(installed, true);
    }
    // A folder that is already set wins. Otherwise the folder of EXE is preferred to Path, but EXE
    // is read only when Path exists; without Path, the working directory is tried.
    if (m_appData.ApplicationFolder.empty()) {
        std::u16string path, program;
        if (ReadText(HKEY_LOCAL_MACHINE, key, u"Path", path)) {
            std::u16string folder = path;
            if (ReadText(HKEY_LOCAL_MACHINE, key, u"EXE", program)) {
                const std::u16string ofProgram = FolderOfProgram(program);
                if (!ofProgram.empty())
                    folder = ofProgram;
            }
            TimeStampedLogLine(u"Setting App Directory: %s", folder.c_str());
            m_appData.ApplicationFolder = WithoutTrailingSeparator(folder);
        } else {
            char current[4096];
            if (getcwd(current, sizeof(current)) && strlen(current) < kRegistryTextChars) {
                std::string library;
                if (bx::path::ResolveExisting((std::string(current) + "/" + kLibraryFileName).c_str(), library))
                    m_appData.ApplicationFolder = ToUtf16(current);
            }
        }
    }

    m_appData.ComputeLatestVersion();
    m_appData.InfoMissing = 0;
    // This fallback needs the application folder settled above and has to precede the loading of
    // the localized messages.
    if (m_appData.MessageFolder.empty())
        m_appData.MessageFolder = m_appData.ApplicationFolder;
    GetClientConnectivity().OpenLibrarySettingsFile(m_appData.ApplicationFolder);
    LoadLocalizedMessages();
    // Set only after every step has run. No early return above clears it, so a failed refresh
    // keeps the mark of an earlier success.
    m_appData.InfoReceived = 1;
    return 0;
}

// Returns 1 when the installed version is less than the chosen candidate, otherwise 0. With no
// connection it also returns 0 and leaves *out untouched. The pointer handed out refers to a
// record inside m_appData, so the caller must not free it, and a later refresh can change what it
// shows.
int QPL_CLIENT::CheckForAppUpdate(bool ignoreRevision, bool refresh, const AppVersionRecord** out)
{
    if (!VerifyInternetConnected())
        return 0;
    // The result is not examined: after a failed request the comparison runs on the records
    // already held.
    if (!m_appData.InfoReceived || refresh)
        GetApplicationInfo();

    const char16_t* kLedger = u"Software\\Velmora\\ModuleLedger\\Settings";
    // Both values must read as 0x31; a missing key or value reads as 0 and turns test versions
    // off.
    const bool testAllowed = ReadFourBytes(HKEY_CURRENT_USER, kLedger, u"TestServer") == 0x31 &&
                             ReadFourBytes(HKEY_CURRENT_USER, kLedger, u"TestServerAllowedLast") == 0x31;
    const AppVersionRecord& installed = m_appData.InstalledVersionRecord;
    // The installed record is the default answer, replaced below only when an update is found.
    if (out)
        *out = &installed;

    const bool beta = installed.ProductionFlag != 0;
    const AppVersionRecord* candidate;
    TimeStampedLogLine(u"Installed version: %s", GetInstalledVersionText().c_str());
    // With test versions allowed, a beta installation is compared with the latest version overall
    // and any other with the best of production type 1. Without them, a beta takes the best of
    // server type 1 and any other the single entry [1][1].
    if (testAllowed && beta) {
        candidate = &m_appData.GetLatestVersion();
        TimeStampedLogLine(u"Latest version: %s (server 0, beta 1)", candidate->Text.c_str());
    } else if (testAllowed) {
        candidate = &m_appData.BestVersionForProductionType(1);
        TimeStampedLogLine(u"Latest version: %s (server 0, beta 0)", candidate->Text.c_str());
    } else {
        candidate = beta ? &m_appData.BestVersionForServerType(1) : &m_appData.Versions[1][1];
        TimeStampedLogLine(u"Latest version: %s (server 1, beta %lu)", candidate->Text.c_str(),
                           static_cast<unsigned long>(candidate->ProductionFlag));
    }
    if (AppVersionRecord::IsLess(installed, *candidate, ignoreRevision)) {
        if (out)
            *out = candidate;
        return 1;
    }
    return 0;
}
