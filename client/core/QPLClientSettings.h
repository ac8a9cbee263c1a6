// The application's settings as the client keeps them: what the initialisation was given, the
// service and NAT choices, the versions the service announces and the installed version.
#pragma once

#include <cstdint>
#include <string>

#include "client/core/AppVersionRecord.h"

struct _QPL_AppDataExW;

struct QPLClientSettings {
    // Texts: the initialisation's application id and the application data's texts.
    std::u16string ApplicationID;      // names the application at the platform (user agent, URL query)
    std::u16string ApplicationName;    // display name
    std::u16string ServiceURL;
    std::u16string ClientName;
    std::u16string Version;
    std::u16string ApplicationFolder;  // kept without a trailing separator
    std::u16string DataFolder;         // kept without a trailing separator
    std::u16string Company;
    std::u16string RegistryKey;        // the application's key under HKEY_LOCAL_MACHINE (from the service)
    std::u16string CommandLine;        // the host process's command line
    std::u16string NATServer;          // facilitator host named by the application (test mode)
    std::u16string MessageFolder;      // where "Norvask.xml" is read (the application folder when unset)
    uint32_t NATServerPort = 0;
    uint32_t TitleID = 0;
    uint64_t AlternateTitleID = 0;     // AlternateID1 in the low word, AlternateID2 in the high word
    uint32_t MinFacilitatorConnections = 10;
    uint32_t GameServerMode = 2;       // 1: a game's host port is its server's port
    int32_t AutoCreateDefaultPlayer = 1;
    int32_t AllowAIPlayers = 1;
    int32_t Demo = 0;
    int32_t TestServer = 0;
    int32_t OutputDebugXML = 0;
    int32_t AutoLogin = 0;
    uint32_t UseNATFacilitator = 0;    // games connect through a facilitator; a reply's player count stands
    int32_t CheckGameVersions = 1;
    int32_t Multiplayer = 0;           // the multiplayer switch: set with UseNATFacilitator
    uint32_t DirectConnectListenerPort = 0;
    uint32_t BuildNumber = 0;

    // Versions: slots [server type][production type] as the service announces them, the latest
    // choice (both all ones until computed), the installed version and its text.
    AppVersionRecord Versions[2][2];
    uint32_t LatestServerType = 0xFFFFFFFFu;
    uint32_t LatestProductionType = 0xFFFFFFFFu;
    AppVersionRecord InstalledVersionRecord;
    std::u16string InstalledVersion;
    // A program that never declares its installed version gets the one its installer wrote.
    int32_t ReadInstalledVersionFromRegistry = 1;
    int32_t GetApplicationInfoAtStart = 1;

    // The application information's state: missing until read, received once read.
    int32_t InfoMissing = 1;
    int32_t InfoReceived = 0;

    uint32_t AlternateID1() const { return static_cast<uint32_t>(AlternateTitleID); }
    uint32_t AlternateID2() const { return static_cast<uint32_t>(AlternateTitleID >> 32); }

    // From the full form of the application data (the caller has applied its Size): texts when
    // given, words as they stand, then the service URL by the test and demo flags.
    void SetFromAppData(const _QPL_AppDataExW& data);
    void SetCommandLine(const std::u16string& text) { CommandLine = text; }
    // LOGXML, QPLTEST, NATSERVER and NATSERVERPORT of CommandLine (nothing when it is empty).
    void ApplyCommandLineOptions();
    // ServiceURL and, in test mode, NATServer for the current TestServer and Demo flags.
    void ChooseServiceURL();
    // The client's settings take the start-up's: flags and numbers, texts that are set, the
    // version records by their copy rule.
    void AssignFrom(const QPLClientSettings& source);

    // The latest announced version: the highest slot, ties keeping the earlier of (0,0), (0,1),
    // (1,0), (1,1); revisions ignored.
    void ComputeLatestVersion();
    const AppVersionRecord& GetLatestVersion();
    const AppVersionRecord& BestVersionForProductionType(uint32_t productionType) const;
    const AppVersionRecord& BestVersionForServerType(uint32_t serverType) const;
    void SetInstalledVersion(const AppVersionRecord& record);
};

// The text without one trailing "\" or "/".
std::u16string WithoutTrailingSeparator(const std::u16string& text);
