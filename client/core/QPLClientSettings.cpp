// The client's settings: from the application data and the command line, into the client, and
// the choice among the announced versions.
#include "client/core/QPLClientSettings.h"

#include <vector>

#include "client/api/Norvask.h"
#include "client/core/ServiceEndpoints.h"
#include "engine/foundation/CommandLineOption.h"

namespace {

// Null and empty become the same, so the callers below need just one test for a text that was not
// given.
std::u16string Given(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

} // namespace

std::u16string WithoutTrailingSeparator(const std::u16string& text)
{
    // Removes one separator at most: "Data/" becomes "Data", "Data//" becomes "Data/", and a lone
    // "/" becomes empty.
    if (!text.empty() && (text.back() == u'\\' || text.back() == u'/'))
        return text.substr(0, text.size() - 1);
    return text;
}

// Test mode wins over Demo, which is not even looked at then. Outside test mode NATServer is left
// alone, so a host set earlier stays.
void QPLClientSettings::ChooseServiceURL()
{
    if (TestServer) {
        ServiceURL = MainServiceURL(true, false);
        NATServer = GetServiceSettings().testNatHost;
    } else {
        ServiceURL = MainServiceURL(false, Demo != 0);
    }
}

// Texts that are null or empty keep the present value, while flags and numbers are taken even when
// 0. MinFacilitatorConnections is the exception: 0 keeps what is there, which is 10 on fresh
// settings.
void QPLClientSettings::SetFromAppData(const _QPL_AppDataExW& data)
{
    const std::u16string name = Given(data.ApplicationName), client = Given(data.ClientName),
                         version = Given(data.Version), folder = Given(data.ApplicationFolder),
                         dataFolder = Given(data.DataFolder), company = Given(data.Company);
    if (!name.empty())
        ApplicationName = name;
    if (!client.empty())
        ClientName = client;
    if (!version.empty())
        Version = version;
    if (!folder.empty())
        ApplicationFolder = WithoutTrailingSeparator(folder);
    if (!dataFolder.empty())
        DataFolder = WithoutTrailingSeparator(dataFolder);
    if (!company.empty())
        Company = company;
    TitleID = data.TitleID;
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined. With
    // AlternateID2 1 and AlternateID1 2 the result is 0x100000002.
    AlternateTitleID = (static_cast<uint64_t>(data.AlternateID2) << 32) | data.AlternateID1;
    OutputDebugXML = static_cast<int32_t>(data.OutputDebugXML);
    Demo = static_cast<int32_t>(data.Demo);
    AutoLogin = static_cast<int32_t>(data.AutoLogin);
    TestServer = static_cast<int32_t>(data.TestServer);
    UseNATFacilitator = data.UseNATFacilitator;
    // Multiplayer is brought down to 0 or 1; UseNATFacilitator keeps the number as given.
    Multiplayer = UseNATFacilitator ? 1 : 0;
    if (data.MinFacilitatorConnections)
        MinFacilitatorConnections = data.MinFacilitatorConnections;
    GameServerMode = data.GameServerMode;
    AutoCreateDefaultPlayer = static_cast<int32_t>(data.AutoCreateDefaultPlayer);
    CheckGameVersions = static_cast<int32_t>(data.CheckGameVersions);
    AllowAIPlayers = static_cast<int32_t>(data.AllowAIPlayers);
    GetApplicationInfoAtStart = static_cast<int32_t>(data.GetApplicationInfoAtStart);
    BuildNumber = data.BuildNumber;

    // Needs TestServer and Demo already set, and must come before the caller's NATServer is
    // applied, since in test mode it puts the default test host there.
    ChooseServiceURL();
    if (TestServer) {
        const std::u16string nat = Given(data.NATServer);
        if (!nat.empty())
            NATServer = nat;
        // Unlike the host, the port is taken even when it is 0.
        NATServerPort = data.NATServerPort;
    }
}

// Belongs after SetFromAppData, which would otherwise overwrite OutputDebugXML and TestServer with
// the application's values. CommandLine must be set before the call.
void QPLClientSettings::ApplyCommandLineOptions()
{
    if (CommandLine.empty())
        return;
    // The options write into locals first, so one that is absent leaves its 0 or empty text and
    // the setting behind it is not touched.
    int32_t logXml = 0, testMode = 0, port = 0;
    // The length must agree with the 260 handed to natOption below.
    char16_t nat[260] = {};
    CommandLineOption logXmlOption(u"LOGXML", &logXml, 1, 0, CMDLINE_SETBITS);
    CommandLineOption testOption(u"QPLTEST", &testMode, 1, 0, CMDLINE_SETBITS);
    CommandLineOption natOption(u"NATSERVER", nat, 0, 260, CMDLINE_TEXT);
    CommandLineOption portOption(u"NATSERVERPORT", &port, 0, 0, CMDLINE_INTEGER);
    // NATSERVERPORT first: a name is matched whole, but the longer one reads better first.
    const CommandLineOptionTable table = {&logXmlOption, &testOption, &portOption, &natOption};
    ParseCommandLineOptions(CommandLine.c_str(), table, 0);

    if (logXml)
        OutputDebugXML = 1;
    // Does what ChooseServiceURL does for a set TestServer, and does it before the NATSERVER text
    // is applied, so a host named on the command line replaces the default.
    if (testMode) {
        TestServer = 1;
        ServiceURL = MainServiceURL(true, false);
        NATServer = GetServiceSettings().testNatHost;
    }
    // Test mode may also come from the application data, so NATSERVER and NATSERVERPORT work
    // without QPLTEST; outside test mode both are ignored. A port of 0 or below is dropped.
    if (TestServer) {
        if (nat[0])
            NATServer = nat;
        if (port > 0)
            NATServerPort = static_cast<uint32_t>(port);
    }
}

// InfoMissing and InfoReceived are not taken over, so the target keeps its own state of the
// application information.
void QPLClientSettings::AssignFrom(const QPLClientSettings& source)
{
    OutputDebugXML = source.OutputDebugXML;
    TestServer = source.TestServer;
    Demo = source.Demo;
    AutoCreateDefaultPlayer = source.AutoCreateDefaultPlayer;
    AllowAIPlayers = source.AllowAIPlayers;
    AutoLogin = source.AutoLogin;
    UseNATFacilitator = source.UseNATFacilitator;
    Multiplayer = source.Multiplayer;
    CheckGameVersions = source.CheckGameVersions;
    // Runs after the flags and before the texts: the computed URL and test host are defaults that
    // a non-empty ServiceURL or NATServer of the source then replaces. Run later, it would
    // overwrite them.
    ChooseServiceURL();

    // An empty source text never erases one already set.
    auto take = [](std::u16string& target, const std::u16string& text) {
        if (!text.empty())
            target = text;
    };
    take(ApplicationID, source.ApplicationID);
    take(ApplicationName, source.ApplicationName);
    take(ServiceURL, source.ServiceURL);
    take(ClientName, source.ClientName);
    take(Version, source.Version);
    if (!source.ApplicationFolder.empty())
        ApplicationFolder = WithoutTrailingSeparator(source.ApplicationFolder);
    if (!source.DataFolder.empty())
        DataFolder = WithoutTrailingSeparator(source.DataFolder);
    take(Company, source.Company);
    take(RegistryKey, source.RegistryKey);
    take(CommandLine, source.CommandLine);
    take(NATServer, source.NATServer);
    take(MessageFolder, source.MessageFolder);

    NATServerPort = source.NATServerPort;
    TitleID = source.TitleID;
    AlternateTitleID = source.AlternateTitleID;
    if (source.MinFacilitatorConnections)
        MinFacilitatorConnections = source.MinFacilitatorConnections;
    GameServerMode = source.GameServerMode;
    DirectConnectListenerPort = source.DirectConnectListenerPort;
    BuildNumber = source.BuildNumber;

    for (int s = 0; s < 2; ++s)
        for (int p = 0; p < 2; ++p)
            Versions[s][p].CopySetFields(source.Versions[s][p]);
    InstalledVersionRecord.CopySetFields(source.InstalledVersionRecord);
    // A plain assignment, so unlike the texts above this one can become empty.
    InstalledVersion = source.InstalledVersion;
    // The choice travels with the version slots; if the source had not computed it, the all-ones
    // values arrive here and GetLatestVersion computes it on first use.
    LatestServerType = source.LatestServerType;
    LatestProductionType = source.LatestProductionType;
    GetApplicationInfoAtStart = source.GetApplicationInfoAtStart;
    ReadInstalledVersionFromRegistry = source.ReadInstalledVersionFromRegistry;
}

// Starts from slot (0,0) and moves on only when the best so far is strictly less. With 1.0, 1.2,
// 1.2 and 1.1 in (0,0), (0,1), (1,0) and (1,1), it moves to (0,1) and stays there, as the equal
// (1,0) does not replace it.
void QPLClientSettings::ComputeLatestVersion()
{
    uint32_t bestServer = 0, bestProduction = 0;
    static const uint32_t kOrder[3][2] = {{0, 1}, {1, 0}, {1, 1}};
    for (const auto& slot : kOrder)
        if (AppVersionRecord::IsLess(Versions[bestServer][bestProduction], Versions[slot[0]][slot[1]], true)) {
            bestServer = slot[0];
            bestProduction = slot[1];
        }
    LatestServerType = bestServer;
    LatestProductionType = bestProduction;
}

const AppVersionRecord& QPLClientSettings::GetLatestVersion()
{
    // The all-ones start values fail this test, and so does any index outside the 2 by 2 table. A
    // computed choice is kept, so after Versions changes ComputeLatestVersion must be called
    // again.
    if (LatestServerType > 1 || LatestProductionType > 1)
        ComputeLatestVersion();
    return Versions[LatestServerType][LatestProductionType];
}

// Any non-zero type counts as 1. On a tie server type 0 is returned. The reference points into
// Versions, so it shows later changes to that slot.
const AppVersionRecord& QPLClientSettings::BestVersionForProductionType(uint32_t productionType) const
{
    const uint32_t p = productionType ? 1 : 0;
    return AppVersionRecord::IsLess(Versions[0][p], Versions[1][p], true) ? Versions[1][p] : Versions[0][p];
}

// The same choice along the other index: the server type is fixed, and a tie gives production type
// 0.
const AppVersionRecord& QPLClientSettings::BestVersionForServerType(uint32_t serverType) const
{
    const uint32_t s = serverType ? 1 : 0;
    return AppVersionRecord::IsLess(Versions[s][0], Versions[s][1], true) ? Versions[s][1] : Versions[s][0];
}

void QPLClientSettings::SetInstalledVersion(const AppVersionRecord& record)
{
    InstalledVersionRecord.CopySetFields(record);
    // Taken from the stored record after the copy, not from the argument, so the text and the
    // record agree even where the copy rule kept an older field.
    InstalledVersion = InstalledVersionRecord.Text;
}
