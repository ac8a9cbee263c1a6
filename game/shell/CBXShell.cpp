// The game's shell: identity, user folders, version banner, string tables, the social
// client's settings, the data version and the user-file services.
#include "game/shell/CBXShell.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/foundation/CDataHashWalker.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringTableManager.h"
#include "game/candidate/CandidatePackage.h"
#include "game/online/FacebookClient.h"
#include "game/shell/GameStrings.h"
#include "platform/win32/Windows.h"

namespace {

// The data version of the shipped data files (as the content checksum test records it):
// online games only match installations whose data hash equals it.
constexpr const char* kExpectedDataChecksum = "vSROZASJbkDSKHAcYn8P8oLto0tEwtWlzQSQrQFI";
constexpr const char* kBuildDate = "Thu Jul 26 11:47:13 2012";

// Works on a copy, so the caller's text keeps its case. The lambda takes unsigned char because
// toupper is undefined for negative char values.
std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The file part of a path ('\' or '/'), and its extension with the dot.
void SplitName(const std::string& path, std::string& name, std::string& extension)
{
    const size_t slash = path.find_last_of("\\/");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // The dot is looked for in the file part only, so a dot in a folder name does not count, and
    // the last one wins: "C:\a.b\Joe.v2.candidatexml" gives "Joe.v2" and ".candidatexml". Without
    // a dot the extension is empty.
    const size_t dot = file.find_last_of('.');
    name = dot == std::string::npos ? file : file.substr(0, dot);
    extension = dot == std::string::npos ? std::string() : file.substr(dot);
}

} // namespace

CBXShell::CBXShell()
{
    m_title = "The Ballotrix 2012";
    m_gameFolderName = "Ballotrix";
    m_version = "1.00";
    char date[64];
    std::snprintf(date, sizeof date, "%s", kBuildDate);
    m_buildDate = date;
    m_settingsKey = "SOFTWARE\\Velmora\\TalmoretNet\\Ballotrix12";
    m_iconResource = 103;
    // Ends in a backslash, unlike the user folder paths below, which are joined with a leading
    // one.
    m_dataFolder = std::string(GetCurrentFolder()) + "\\Data\\";
    SetDebugLogPath(CBasicGameShell::GetDebugLogPath());
    const std::string user = GetUserDataFolder();
    m_candidatesFolder = user + "\\Candidates";
    m_candidateConfigsFolder = user + "\\Candidates\\Configs";
    m_candidatePackagesFolder = user + "\\Candidates\\Packages";
    // Parents come before their subfolders because CreateDirectoryA makes only the last level of a
    // path. On later starts the folders already exist and the call simply fails, which is why its
    // result is not checked.
    for (const char* folder : {"\\Candidates", "\\Candidates\\Configs", "\\Candidates\\Packages", "\\Snapshots", "\\Maps",
                               "\\Gfx", "\\Gfx\\Candidates", "\\Campaign", "\\Gfx\\Icons"}) {
        CreateDirectoryA((user + folder).c_str(), nullptr);
    }
    m_expectedDataHash = kExpectedDataChecksum;
    m_saveFolder = user;
    // The hooks receive the base type and cast down without a check, so they may only be installed
    // on a shell that really is a CBXShell, as this constructor does.
    m_hooks.computeDataHash = [](CBasicGameShell& shell) { static_cast<CBXShell&>(shell).ComputeDataHash(); };
    m_hooks.onActivateApp = &CBXShell::OnAppActivated;
    m_hooks.gameUninitialize = [](CBasicGameShell& shell) { static_cast<CBXShell&>(shell).GameUninitialize(); };
    m_hooks.shutdownGraphics = [](CBasicGameShell& shell) { static_cast<CBXShell&>(shell).ShutdownGraphics(); };
}

CBXShell::~CBXShell() { ReleaseFrameRateSprite(); }

void CBXShell::LogVersionBanner()
{
    DebugMessage("%s version %s last updated on: %s", m_title.c_str(), m_version.c_str(), kBuildDate);
}

void CBXShell::InitializeFacebook()
{
    // The application's identity with the social network belongs to the installation: it is
    // read from its settings (empty unless set there) and never logged.
    const std::string defaults = std::string(GetCurrentFolder()) + "\\Data\\Default.ini";
    char host[256] = {}, id[64] = {}, secret[128] = {};
    // A missing file or key yields the default given in the call: the built-in host here, and
    // empty strings for the two values below.
    GetPrivateProfileStringA("Online", "DataServiceHost", "https://data.talmoret.net", host, sizeof host, defaults.c_str());
    GetPrivateProfileStringA("Facebook", "ApplicationId", "", id, sizeof id, defaults.c_str());
    GetPrivateProfileStringA("Facebook", "ApplicationSecret", "", secret, sizeof secret, defaults.c_str());
    if (FacebookClient* client = GetFacebookClient()) {
        const std::string save = std::string(host) + "/bx2012/savedata.aspx";
        const std::string get = std::string(host) + "/bx2012/getdata.aspx";
        client->Configure(save.c_str(), get.c_str(), "-1", "-2", id, secret);
    }
    std::fill(std::begin(secret), std::end(secret), '\0');
}

HRESULT CBXShell::LoadStringTables()
{
    auto* manager = new StringTableManager();
    SetStringTables(manager);
    // The mask is appended directly, so the folder has to end in a separator already.
    const std::string english = std::string(GetEnglishDataFolder()) + "*.str";
    const HRESULT result = manager->LoadTables(english.c_str());
    // Compares the text of the two folders, not their pointers. When the language is English, the
    // same tables are not read a second time.
    if (std::string(GetLanguageDataFolder()) != GetEnglishDataFolder()) {
        const std::string language = std::string(GetLanguageDataFolder()) + "*.str";
        manager->LoadTables(language.c_str());
    }
    // Only the English load decides the result; the outcome of the language load is not passed on.
    return result;
}

void CBXShell::ComputeDataHash()
{
    // The masks and the exclusions below decide which files count towards the hash. Changing
    // either list can change the result for unchanged data, and kExpectedDataChecksum then has to
    // be renewed with it.
    std::vector<BXString> masks;
    for (const char* mask : {"*.xml", "*.BX2questionsXML", "*.BX2issuesXML", "*.BX2ScenarioXML", "*.BX2EndorsementsXML",
                             "*.BX2MapListXML"})
        masks.emplace_back(mask);
    std::vector<BXString> excluded;
    for (const char* file : {"Data\\English\\CandidateElements.xml", "Data\\English\\CandidateMaterialPalettes.xml",
                             "Data\\English\\TEST_StateData.xml", "Data\\English\\TutorialEntry.xml"})
        excluded.emplace_back(file);
    BXString digest;
    ComputeDataSetHash("Data", "Data", masks, excluded, digest);
    m_dataHash = digest;
}

const std::string& CBXShell::GetDataHash()
{
    // An empty hash means it has not been computed yet. The first call does the work and later
    // calls return the stored text, until ComputeDataHash is called again directly.
    if (m_dataHash.empty()) ComputeDataHash();
    return m_dataHash;
}

// Returns 0 once a message has been shown, whether the import worked or failed, and 1 when there
// is no path or the name is of no known candidate type. The type is told from the name alone; the
// file's existence is checked afterwards, so a missing file still gets its own message.
int CBXShell::ImportCandidateFile(const char* path)
{
    if (!path) return 1;
    std::string cleaned;
    // Drops the quotes that a command line puts around a path with spaces. Windows file names
    // cannot contain a quote, so no real character is lost.
    for (const char* c = path; *c; ++c)
        if (*c != '"') cleaned.push_back(*c);
    char longPath[MAX_PATH * 4] = {};
    // Expands short 8.3 names, whose extension is cut to three letters: "JOE~1.CAN" would match
    // none of the tests below. The call returns 0 for a file that does not exist, and the path as
    // given is then kept for the error message.
    if (GetLongPathNameA(cleaned.c_str(), longPath, sizeof longPath) > 0) cleaned = longPath;
    // Used only for the type tests; paths and messages keep the original case.
    const std::string upper = Upper(cleaned);
    std::string name, extension;
    SplitName(cleaned, name, extension);
    char message[MAX_PATH * 4 + 128];
    const char* subfolder = nullptr;
    // The longer extensions have to be tested before ".CANDIDATE", which is the beginning of both.
    // Tested first, it would take "JOE.CANDIDATEXML" for a package.
    if (upper.find(".CANDIDATEXML") != std::string::npos) subfolder = "Candidates";
    else if (upper.find(".CANDIDATECFGXML") != std::string::npos) subfolder = "Candidates\\Configs";
    if (subfolder) {
        // The file keeps its own name in the user's folder. CopyFileA is called with FALSE below,
        // so a file of the same name already there is replaced.
        const std::string destination = std::string(GetUserDataFolder()) + "\\" + subfolder + "\\" + name + extension;
        if (!PathFileExistsA(cleaned.c_str())) {
            std::snprintf(message, sizeof message, "ERROR: Could not import the file: %s because it does not exist.", cleaned.c_str());
        } else if (CopyFileA(cleaned.c_str(), destination.c_str(), FALSE)) {
            std::snprintf(message, sizeof message, "The file %s was successfully imported", cleaned.c_str());
        } else {
            std::snprintf(message, sizeof message, "ERROR: The file %s could not be copied", cleaned.c_str());
        }
    } else if (upper.find(".CANDIDATE") != std::string::npos) {
        if (!PathFileExistsA(cleaned.c_str())) {
            std::snprintf(message, sizeof message, "ERROR: Could not import the package: %s because it does not exist.",
                          cleaned.c_str());
        } else {
            // Filled in by the package import and used only to name the candidate in the success
            // message.
            std::string first, last;
            if (ImportCandidatePackage(cleaned.c_str(), &first, &last)) {
                std::snprintf(message, sizeof message, "The candidate %s %s is now ready for some election action.", first.c_str(),
                              last.c_str());
            } else {
                std::snprintf(message, sizeof message, "ERROR: Could not import package: %s.  See debug.err for more information.",
                              cleaned.c_str());
            }
        }
    } else {
        // Nothing is shown for an unknown type; the 1 tells the caller that no candidate file was
        // handled.
        return 1;
    }
    // Each branch that gets here has filled the message. The call blocks until the player closes
    // the box.
    MessageBoxA(nullptr, message, m_title.c_str(), MB_OK);
    return 0;
}
