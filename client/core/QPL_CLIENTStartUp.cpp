// The client's start-up and the two ways of opening a session: the explicit login and the
// automatic login with the remembered credentials.
#include "client/core/QPL_CLIENT.h"

#include <cstdio>

#include "client/core/CDirectoryCleanerThread.h"
#include "client/core/ClientConnectivity.h"
#include "client/core/ClientFormat.h"
#include "client/core/LoginCallbackSlot.h"
#include "client/core/LoginCipher.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/Errors.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Registry.h"

namespace {

constexpr int kMissingSettings = 7;
constexpr int kNoRememberedLogin = 14;
// Registry texts are read into buffers of this many characters (the terminator included).
constexpr DWORD kRegistryTextChars = 260;

// The query text of the application id: letters, digits and "-._~" as they are, every other
// UTF-8 byte as %XX, so that no id changes what the address names.
std::u16string QueryText(const std::u16string& id)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::u16string out;
    for (unsigned char c : ToUtf8(id.c_str())) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char16_t>(c);
        } else {
            out += u'%';
            out += static_cast<char16_t>(kHex[c >> 4]);
            out += static_cast<char16_t>(kHex[c & 15]);
        }
    }
    return out;
}

// A string value of the user's settings key: false when missing, empty, not a string or longer
// than the buffer the login keeps.
bool ReadUserValue(const char16_t* name, std::u16string& out)
{
    out.clear();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kClientRegistryKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char16_t buffer[kRegistryTextChars] = {};
    DWORD type = 0, size = sizeof(buffer);
    const LONG status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return false;
    buffer[kRegistryTextChars - 1] = 0;
    out = buffer;
    return !out.empty();
}

void WriteUserValue(const char16_t* name, const std::u16string& text)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kClientRegistryKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
}

// The plain login id and password of a record (deciphered when it holds enciphered texts).
bool PlainForm(const QPLLoginCredentials& record, QPLLoginCredentials& out)
{
    out = record;
    out.IsEnciphered = 0;
    if (record.IsEnciphered != 1)
        return true;
    return SUCCEEDED(DecryptString(record.LoginID.c_str(), out.LoginID)) &&
           SUCCEEDED(DecryptString(record.Password.c_str(), out.Password));
}

} // namespace

void QPL_CLIENT::SetLoginRecord(const QPLLoginCredentials& login)
{
    std::lock_guard<std::mutex> hold(m_loginLock);
    m_login.Set(login.LoginID, login.Password, login.IsEnciphered);
}

QPLLoginCredentials QPL_CLIENT::GetServiceCredentials() const
{
    std::lock_guard<std::mutex> hold(m_loginLock);
    return m_serviceCredentials;
}

int QPL_CLIENT::StartUp(const QPLLoginCredentials& credentials, const QPLClientSettings& settings)
{
    SetCannotConnect(false);
    int result = 1;
    if (&settings != &m_appData)
        m_appData.AssignFrom(settings);
    SetOutputDebugXML(m_appData.OutputDebugXML != 0);
    if (!m_appData.ApplicationID.empty() && !m_appData.ServiceURL.empty())
        m_appData.ServiceURL += u"?" + QueryText(m_appData.ApplicationID) + u"=1";
    SetServiceCredentials(credentials);

    if (!m_appData.DataFolder.empty()) {
        std::u16string folder, log;
        FormatWString(folder, u"%s\\Norvask", m_appData.DataFolder.c_str());
        bx::path::CreateFolders(ToUtf8(folder.c_str()).c_str());
        // The log stands beside the dump folder; each run starts a fresh one.
        FormatWString(log, u"%s\\Norvask.log", m_appData.DataFolder.c_str());
        std::string logPath;
        if (bx::path::ResolveForCreate(ToUtf8(log.c_str()).c_str(), logPath)) {
            std::remove(logPath.c_str());
            SetDebugLogPath(logPath.c_str());
        }
        TimeStampedLogLine("Initializing the QPL.");

        auto* cleaner = new CDirectoryCleanerThread();
        cleaner->SetName("QPL directory cleaner");
        cleaner->AddFolderAndMask(folder.c_str(), u"*.xml");
        SetThreadSlot(kCleanerSlot, cleaner);
        cleaner->Resume();
    }
    if (m_appData.UseNATFacilitator)
        GetClientConnectivity().SelectLocalConnection();
    TimeStampedLogLine(u"TidewellReactor version %s", kTidewellReactorVersion);

    if (!credentials.LoginID.empty() && !credentials.Password.empty() && m_appData.GetApplicationInfoAtStart &&
        GetApplicationInfo() != 0)
        result = 0;
    StartKeepAlive();
    return result;
}

int QPL_CLIENT::ClientLogin(const QPLLoginCredentials& login)
{
    const QPLClientSettings& a = m_appData;
    if (a.ApplicationID.empty() || a.ServiceURL.empty() || a.ClientName.empty() || a.Version.empty())
        return kMissingSettings;
    if ((a.TitleID == 0 || a.TitleID == 0xFFFFFFFFu) && a.AlternateTitleID == 0)
        return kMissingSettings;

    // Enciphered first: a login that cannot be enciphered ends here, before anything is sent.
    QPLLoginCredentials record;
    if (login.IsEnciphered == 1) {
        record.Set(login.LoginID, login.Password, 1);
    } else {
        std::u16string id, password;
        if (FAILED(EncryptString(login.LoginID.c_str(), id)) || FAILED(EncryptString(login.Password.c_str(), password)))
            return -1;
        record.Set(id, password, 1);
    }
    if (IsLoggedIn()) {
        // The same login (id in any letter case, password exactly) keeps its session.
        QPLLoginCredentials held, asked;
        if (PlainForm(GetLogin(), held) && PlainForm(login, asked) && QPLLoginCredentials::IsSameLogin(held, asked))
            return 0;
        LogoffPlayer();
    }
    SetLoginRecord(record);

    const int result = Login();
    if (result != 0) {
        InvokeLoginCallback(0);
        return result;
    }
    InvokeLoginCallback(1);
    StartTokenRefresh();
    if (m_appData.UseNATFacilitator) {
        IPLocationRecord location;
        if (GetIPLocation(location) == 0)
            m_ipLocation = location;
    }

    // Remember the login for the next run, unless another user's login is remembered.
    std::u16string remembered;
    if (!ReadUserValue(u"UserName2", remembered)) {
        WriteUserValue(u"UserName2", record.LoginID);
        WriteUserValue(u"Password2", record.Password);
    } else if (remembered == record.LoginID) {
        WriteUserValue(u"Password2", record.Password);
    }
    return 0;
}

int QPL_CLIENT::AutoLogin(int32_t requested)
{
    if (requested != 0 && m_appData.AutoLogin == 0)
        m_appData.AutoLogin = requested;
    if (m_appData.AutoLogin == 0)
        return kNoRememberedLogin;
    if (IsLoggedIn())
        return -1;

    struct Pair {
        const char16_t* name;
        const char16_t* password;
        bool enciphered;   // sent as it is; otherwise deciphered and enciphered again
    };
    static const Pair kPairs[] = {
        {u"UserNameOverlay2", u"PasswordOverlay2", true},
        {u"UserName2", u"Password2", true},
        {u"UserNameOverlay", u"PasswordOverlay", false},
        {u"UserName", u"Password", false},
    };
    int noted = kNoRememberedLogin;
    for (const Pair& pair : kPairs) {
        std::u16string name, password;
        if (!ReadUserValue(pair.name, name) || !ReadUserValue(pair.password, password))
            continue;
        QPLLoginCredentials record;
        std::u16string plainName, plainPassword;
        // Every pair must decipher: one that does not is never sent to the service.
        if (FAILED(DecryptString(name.c_str(), plainName)) || FAILED(DecryptString(password.c_str(), plainPassword)) ||
            plainName.empty() || plainPassword.empty()) {
            noted = -1;
            continue;
        }
        if (pair.enciphered)
            record.Set(name, password, 1);
        else
            record.Set(plainName, plainPassword, 0);
        if (ClientLogin(record) == 0)
            return 0;
        noted = kNoRememberedLogin;
    }
    return noted;
}
