// The library's front door: the initialisation exports with their one start-up routine, the
// settings exports and the shut-down.
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "client/api/AvatarExports.h"
#include "client/api/LibraryConnectivity.h"
#include "client/api/LobbyCallbacks.h"
#include "client/api/Norvask.h"
#include "client/api/OverlayBinding.h"
#include "client/core/StructDesc.h"
#include "client/core/StructureInput.h"
#include "client/core/CQPLCrashReporter.h"
#include "client/core/ExportConventions.h"
#include "client/core/LastResponseTable.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/ServiceEndpoints.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Files.h"
#include "platform/win32/Shell.h"

namespace {

// Brings the library up and down. Each initialisation export turns its caller's structure into one
// full UTF-16 form held by FullAppData and passes it to InitializeClientCommon, which checks the
// arguments, creates and registers the client, builds its settings and starts it. The settings
// exports change the running client through the same kind of temporary copy and have no effect
// before a client exists. QPLUninitializeClient takes everything down and must run before another
// initialisation can succeed, because a registered client makes the start-up routine return 0.
constexpr size_t kMaxDataFolderChars = 260;
// An application ID equal to this text leaves the login credentials unset in
// InitializeClientCommon. The password must still be non-empty, as that check comes earlier.
const char16_t* const kNoServerApplicationID = u"Get From Velmora";

// The host process's command line as one text: each argument after the program's own name,
// quoted when it holds a blank or is empty.
std::u16string HostCommandLine()
{
    // Linux keeps the arguments here, each ended by a NUL. If the file cannot be read, the text is
    // empty and so is the result.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::u16string out;
    size_t start = 0;
    bool first = true;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        // A last argument without its NUL runs to the end of the data. Two NULs in a row give end
        // == start, an empty argument, which is written as a pair of quotes. For the arguments
        // game, -x and "a b" the result is -x "a b".
        if (end == std::string::npos)
            end = all.size();
        const std::u16string argument = ToUtf16(all.substr(start, end - start).c_str());
        start = end + 1;
        if (first) {
            first = false;
            continue;
        }
        if (!out.empty())
            out += u' ';
        if (argument.empty() || argument.find_first_of(u" \t") != std::u16string::npos)
            out += u"\"" + argument + u"\"";
        else
            out += argument;
    }
    return out;
}

// The full form the start-up reads, as a library copy of the caller's structure of any form.
class FullAppData {
public:
    // Zeroed at once because the exports fill the object only for non-null data, while the
    // destructor releases the texts of m_data in either case.
    FullAppData() { std::memset(&m_data, 0, sizeof(m_data)); }
    ~FullAppData() { ReleaseInputCopy(kAppDataExW, &m_data); }
    // A copy would hold the same text blocks, and both destructors would release them.
    FullAppData(const FullAppData&) = delete;
    FullAppData& operator=(const FullAppData&) = delete;

    const _QPL_AppDataExW& Data() const { return m_data; }

    void FromExW(const _QPL_AppDataExW* s)
    {
        FillExWFromCaller(kAppDataExW, s, kAppDataExW, &m_data);
        // Limit and offsets have to come from the same structure type, here and in FromExA, since
        // they are compared with each other. The call follows the conversion, which could
        // otherwise overwrite the defaults.
        KeepLateRowDefaults(kAppDataExW.Limit(s), offsetof(_QPL_AppDataExW, GetApplicationInfoAtStart),
                            offsetof(_QPL_AppDataExW, BuildNumber));
    }
    void FromExA(const _QPL_AppDataExA* s)
    {
        InputToExW(kAppDataExA, s, kAppDataExW, &m_data);
        KeepLateRowDefaults(kAppDataExA.Limit(s), offsetof(_QPL_AppDataExA, GetApplicationInfoAtStart),
                            offsetof(_QPL_AppDataExA, BuildNumber));
    }
    template <class Plain>
    void FromPlain(const StructDesc& desc, const Plain* s)
    {
        // The fields are matched by name. Size and the two late fields are then set here
        // regardless of the source: the full size, 1 and 0.
        ConvertStructureByName(desc, s, kAppDataExW, &m_data);
        m_data.Size = sizeof(m_data);
        m_data.GetApplicationInfoAtStart = 1;
        m_data.BuildNumber = 0;
    }
    template <class Basic>
    void FromBasic(const StructDesc& desc, const Basic* s)
    {
        ConvertStructureByName(desc, s, kAppDataExW, &m_data);
        m_data.Size = sizeof(m_data);
        // Set to 1 after the conversion, whatever the caller's structure holds. The late fields,
        // by contrast, are taken from the caller when its Size covers them.
        m_data.AutoCreateDefaultPlayer = 1;
        KeepLateRowDefaults(desc.Limit(s), offsetof(Basic, GetApplicationInfoAtStart), offsetof(Basic, BuildNumber));
    }

private:
    // A structure whose Size ends before the two late rows keeps their defaults (1 and 0).
    void KeepLateRowDefaults(size_t limit, size_t infoAtStart, size_t buildNumber)
    {
        // A field counts as given only when all its bytes lie within the limit. For a field at
        // offset 100, a limit of 102 is below 104, so the default stays; a limit of 104 accepts
        // the caller's value.
        if (limit < infoAtStart + sizeof(uint32_t))
            m_data.GetApplicationInfoAtStart = 1;
        if (limit < buildNumber + sizeof(uint32_t))
            m_data.BuildNumber = 0;
    }

    _QPL_AppDataExW m_data;
};

// Sets the thread's last error and records a response carrying the system's text for it. The
// response's client error is 24 when a structure was given and 7 when it was null.
void RefuseInitialisation(bool dataGiven)
{
    SetLastError(ERROR_INVALID_PARAMETER);
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        ERROR_INVALID_PARAMETER, 0, text, sizeof(text), nullptr);
    SetLastError(ERROR_INVALID_PARAMETER);   // the refusal's code stays the thread's error
    // Without a system text no response is recorded; the last error is still set.
    if (length == 0)
        return;
    std::string message(text, length < sizeof(text) ? length : sizeof(text) - 1);
    // System messages end in a line break, which does not belong in the recorded text.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    ResponseDataRecord record;
    record.OperationName = u"QPLInitializeClient";
    record.Message = ToUtf16(message.c_str());
    record.Reply = record.Message;
    record.ClientError = dataGiven ? 24 : 7;
    RecordLastResponse(0, record);
}

// The platform's login of the application: the id below the credential domain.
std::u16string ApplicationLogin(const std::u16string& id)
{
    // With the domain "GAMES", the id "42" becomes "GAMES\42", while "GAMES\42" is returned
    // unchanged, so the prefix is not added twice. An empty domain adds nothing.
    const std::u16string prefix = GetServiceSettings().credentialDomain + u"\\";
    if (GetServiceSettings().credentialDomain.empty() || id.compare(0, prefix.size(), prefix) == 0)
        return id;
    return prefix + id;
}

std::u16string DefaultDataFolder()
{
    char16_t base[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, base)))
        return {};
    const std::u16string velmora = std::u16string(base) + u"\\Velmora";
    const std::u16string norvask = velmora + u"\\Norvask";
    // CreateDirectoryW makes one level at a time, so the outer folder comes first. The results are
    // ignored because the call also fails when the folder already exists.
    CreateDirectoryW(velmora.c_str(), nullptr);
    CreateDirectoryW(norvask.c_str(), nullptr);
    return norvask;
}

} // namespace

// The start-up routine behind every initialisation export: 1 when the client was created and
// started, else 0.
int32_t InitializeClientCommon(const std::u16string& applicationID, const _QPL_AppDataExW* data,
                               const std::u16string& password);

// The order matters: arguments are checked first, then an existing client ends the call, and
// connectivity is installed before the client is constructed. The client is registered before
// StartUp, so GetQPLClient already returns it during the start.
int32_t InitializeClientCommon(const std::u16string& applicationID, const _QPL_AppDataExW* data,
                               const std::u16string& password)
{
    if (!data || applicationID.empty() || password.empty()) {
        RefuseInitialisation(data != nullptr);
        return 0;
    }
    if (BindOverlayModule())
        CreateOverlayStatusWindows();

    // A null and an empty DataFolder both select the default folder. The result is cut to 260
    // characters, so a longer path is shortened and not refused.
    std::u16string dataFolder = data->DataFolder && data->DataFolder[0] ? std::u16string(data->DataFolder)
                                                                         : DefaultDataFolder();
    if (dataFolder.size() > kMaxDataFolderChars)
        dataFolder.resize(kMaxDataFolderChars);

    // A second initialisation ends here and leaves the running client and its settings as they
    // are.
    if (GetQPLClient())
        return 0;
    // A program linked against the library may set them in main, after the library loaded.
    RefreshServiceSettingsFromEnvironment();
    // The client reaches the connection layer, the overlay and the program's connection
    // callbacks through this.
    InstallLibraryConnectivity();
    QPL_CLIENT* client = new (std::nothrow) QPL_CLIENT();
    if (!client)
        return 0;
    // Callbacks the program set before the client existed.
    ApplyLobbyCallbacks(*client);
    SetQPLClient(client);

    QPLLoginCredentials credentials;
    if (applicationID != kNoServerApplicationID)
        credentials.Set(ApplicationLogin(applicationID), password, 0);

    QPLClientSettings settings;
    // The structure's values go in first, then the checked folder and the ID replace theirs. The
    // command line is applied last, so its options work on the finished settings, and
    // SetCommandLine has to precede ApplyCommandLineOptions.
    settings.SetFromAppData(*data);
    settings.DataFolder = WithoutTrailingSeparator(dataFolder);
    settings.ApplicationID = applicationID;
    settings.SetCommandLine(HostCommandLine());
    settings.ApplyCommandLineOptions();

    TimeStampedDebugMessage("QPL client initialized: Norvask version %s last modified on %s", "1.10.33",
                            "Thu May 17 11:56:03 2012");
    // On failure this routine returns 0 but leaves the client registered, so a new attempt needs
    // QPLUninitializeClient first.
    if (!client->StartUp(credentials, settings)) {
        TimeStampedDebugMessage("QPL: Failed to get application information from the server. Please check your "
                                "internet connection settings and firewall and allow port 80 and 443 (TCP and UDP)");
        return 0;
    }
    client->AutoLogin(0);
    return 1;
}

namespace {

// Steps 4 and 5 of the full initialisation exports: the crash reporter when the application
// asks for one.
void MakeCrashReporterWhenAsked(int32_t started, bool asked)
{
    // An existing reporter is kept. The texts come from the client's settings and not from the
    // caller's structure, so a defaulted data folder is included.
    QPL_CLIENT* client = GetQPLClient();
    if (!started || !asked || !client || GetQPLCrashReporter())
        return;
    const QPLClientSettings& a = client->AppData();
    SetQPLCrashReporter(NewQPLCrashReporter(a.Version.c_str(), a.DataFolder.c_str(), a.ApplicationName.c_str()));
}

} // namespace

QPL_API int32_t QPLInitializeClientExW(const char16_t* applicationID, const char16_t* password,
                                       const _QPL_AppDataExW* data)
{
    FullAppData full;
    if (data)
        full.FromExW(data);
    // Null data is passed on as null, which the start-up refuses with client error 7. The other
    // initialisation exports pass a zero-filled structure in that case, so their start-up goes on
    // with default values.
    const int32_t started = InitializeClientCommon(TextArg(applicationID), data ? &full.Data() : nullptr,
                                                   TextArg(password));
    MakeCrashReporterWhenAsked(started, data && data->CrashReporter);
    return started;
}

QPL_API int32_t QPLInitializeClientExA(const char* applicationID, const char* password, const _QPL_AppDataExA* data)
{
    FullAppData full;
    if (data)
        full.FromExA(data);
    const int32_t started = InitializeClientCommon(TextArg(applicationID), &full.Data(), TextArg(password));
    MakeCrashReporterWhenAsked(started, data && data->CrashReporter);
    return started;
}

QPL_API void QPLInitializeClientW(const char16_t* applicationID, const char16_t* password, const _QPL_AppDataW* data)
{
    FullAppData full;
    if (data)
        full.FromPlain(kAppDataW, data);
    // The export returns nothing; the result just decides about the crash reporter.
    const int32_t started = InitializeClientCommon(TextArg(applicationID), &full.Data(), TextArg(password));
    MakeCrashReporterWhenAsked(started, data && data->CrashReporter);
}

QPL_API void QPLInitializeClientA(const char* applicationID, const char* password, const _QPL_AppDataA* data)
{
    FullAppData full;
    if (data)
        full.FromPlain(kAppDataA, data);
    const int32_t started = InitializeClientCommon(TextArg(applicationID), &full.Data(), TextArg(password));
    MakeCrashReporterWhenAsked(started, data && data->CrashReporter);
}

QPL_API int32_t QPLInitializeClientBasicExW(const char16_t* applicationID, const char16_t* password,
                                            const _QPL_BasicAppDataExW* data)
{
    FullAppData full;
    if (data)
        full.FromBasic(kBasicAppDataExW, data);
    // The basic forms have no crash reporter step, so the start-up's result is returned directly.
    return InitializeClientCommon(TextArg(applicationID), &full.Data(), TextArg(password));
}

QPL_API int32_t QPLInitializeClientBasicExA(const char* applicationID, const char* password,
                                            const _QPL_BasicAppDataExA* data)
{
    FullAppData full;
    if (data)
        full.FromBasic(kBasicAppDataExA, data);
    return InitializeClientCommon(TextArg(applicationID), &full.Data(), TextArg(password));
}

namespace {

void ApplyConnectionSettings(const _QPL_GameConnectionSettingsExW& s)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return;
    QPLClientSettings& a = client->AppData();
    a.UseNATFacilitator = s.UseNATFacilitator;
    // Multiplayer follows the facilitator switch as a plain 0 or 1: a UseNATFacilitator of 5 is
    // stored as 5, but gives Multiplayer 1.
    a.Multiplayer = s.UseNATFacilitator ? 1 : 0;
    // Zero means no change here, so the current minimum stays.
    if (s.MinFacilitatorConnections)
        a.MinFacilitatorConnections = s.MinFacilitatorConnections;
    a.GameServerMode = s.GameServerMode;
    // The NAT server can be changed on a test server only. An empty address keeps the current one,
    // but the port is taken even then, including a port of 0.
    if (a.TestServer) {
        if (s.NATServer && s.NATServer[0])
            a.NATServer = s.NATServer;
        a.NATServerPort = s.NATServerPort;
    }
}

// Every option is overwritten, with no value meaning "keep": a zero in the structure replaces the
// current setting.
void ApplyGameOptions(const _QPL_GameOptionsExW& s)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return;
    QPLClientSettings& a = client->AppData();
    a.AutoCreateDefaultPlayer = static_cast<int32_t>(s.AutoCreateDefaultPlayer);
    a.CheckGameVersions = static_cast<int32_t>(s.CheckGameVersions);
    a.AllowAIPlayers = static_cast<int32_t>(s.AllowAIPlayers);
}

} // namespace

QPL_API int32_t QPLInitializeGameConnectionSettingsExW(const _QPL_GameConnectionSettingsExW* settings)
{
    if (!settings || !GetQPLClient())
        return 0;
    _QPL_GameConnectionSettingsExW copy;
    std::memset(&copy, 0, sizeof(copy));
    FillExWFromCaller(kGameConnectionSettingsExW, settings, kGameConnectionSettingsExW, &copy);
    ApplyConnectionSettings(copy);
    // Released after ApplyConnectionSettings, which still reads the NATServer text of the copy.
    ReleaseInputCopy(kGameConnectionSettingsExW, &copy);
    return 0;
}

QPL_API int32_t QPLInitializeGameConnectionSettingsExA(const _QPL_GameConnectionSettingsExA* settings)
{
    if (!settings || !GetQPLClient())
        return 0;
    _QPL_GameConnectionSettingsExW copy;
    std::memset(&copy, 0, sizeof(copy));
    InputToExW(kGameConnectionSettingsExA, settings, kGameConnectionSettingsExW, &copy);
    ApplyConnectionSettings(copy);
    ReleaseInputCopy(kGameConnectionSettingsExW, &copy);
    return 0;
}

QPL_API int32_t QPLInitializeGameOptionsExW(const _QPL_GameOptionsExW* options)
{
    if (!options || !GetQPLClient())
        return 0;
    _QPL_GameOptionsExW copy;
    std::memset(&copy, 0, sizeof(copy));
    FillExWFromCaller(kGameOptionsExW, options, kGameOptionsExW, &copy);
    ApplyGameOptions(copy);
    return 0;
}

QPL_API int32_t QPLInitializeGameOptionsExA(const _QPL_GameOptionsExA* options)
{
    if (!options || !GetQPLClient())
        return 0;
    _QPL_GameOptionsExW copy;
    std::memset(&copy, 0, sizeof(copy));
    // The conversion gives the UTF-16 form, so both exports share ApplyGameOptions.
    InputToExW(kGameOptionsExA, options, kGameOptionsExW, &copy);
    ApplyGameOptions(copy);
    return 0;
}

QPL_API void QPLUninitializeClient()
{
    // The log-off needs a live client and so precedes Destroy. The global is cleared afterwards,
    // which allows a new initialisation. Without a client the overlay, avatar copy and crash
    // reporter are still cleaned up.
    DestroyOverlayStatusWindows();
    if (QPL_CLIENT* client = GetQPLClient()) {
        client->LogoffPlayer();
        QPL_CLIENT::Destroy(client);   // stops the client's threads; kept while one still runs
        SetQPLClient(nullptr);
    }
    ReleaseAvatarImageCopy();
    CQPLCrashReporter* reporter = GetQPLCrashReporter();
    // Cleared before the deletion, so GetQPLCrashReporter does not return an object that is being
    // deleted.
    SetQPLCrashReporter(nullptr);
    DeleteQPLCrashReporter(reporter);
}
