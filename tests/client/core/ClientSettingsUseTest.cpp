// Every setting the application gives the client and every setter of the client object is used by
// the library itself: a setting is read somewhere beyond the code that stores it and hands it back,
// a setter is called by an export or a thread of the library. A source scan lists them; one that
// only tests reach fails here unless it is named below with the reason. (The settings' way to the
// requests that carry them: FrontDoorTest's SettingsReachTheRequestsThatCarryThem.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& file)
{
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The library's sources by their path under the top folder.
std::map<std::string, std::string> LibrarySources()
{
    std::map<std::string, std::string> sources;
    const fs::path top = bxtest::sourceDir();
    for (const auto& entry : fs::recursive_directory_iterator(top / "client")) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h"))
            sources[fs::relative(entry.path(), top).generic_string()] = Read(entry.path());
    }
    return sources;
}

// Named with the reason they are used by nothing but their own code or tests.
const std::map<std::string, std::string> kUnusedSettings = {
    {"Company", "the application's maker, kept to be handed back by the application-data exports"},
    {"CommandLine", "read by the settings' own command-line options (ApplyCommandLineOptions)"},
    {"LatestServerType", "the settings' own choice of the latest announced version"},
    {"LatestProductionType", "the settings' own choice of the latest announced version"},
};
const std::map<std::string, std::string> kUncalledSetters = {
    {"SetAccountEmail", "the login reply fills the address; tests without a login set it"},
    {"SetApplicationMaximumPlayers", "no export gives it (10); a connection test's driver sets another"},
    {"SetCommandLineArguments", "the library reads its process's own arguments; tests give theirs"},
    {"SetLogin", "the login exports store credentials with SetLoginRecord; tests log in directly"},
};

TEST(ClientSettingsUse, EverySettingIsReadBeyondTheCodeThatStoresIt)
{
    const std::map<std::string, std::string> sources = LibrarySources();
    const std::string header = sources.at("client/core/QPLClientSettings.h");
    const size_t open = header.find("struct QPLClientSettings {");
    ASSERT_NE(open, std::string::npos);
    const std::string body = header.substr(open, header.find("\n};", open) - open);
    const std::regex field(R"(\n\s+(?:std::u16string|u?int\d+_t|AppVersionRecord)\s+(\w+)(?:\[[^\]]*\])*\s*(?:=[^;]*)?;)");
    // The code that stores the settings and hands them back.
    const std::set<std::string> storing = {"client/core/QPLClientSettings.h", "client/core/QPLClientSettings.cpp",
                                           "client/api/InitExports.cpp",      "client/api/AppDataExports.cpp",
                                           "client/core/StructDesc.cpp",      "client/api/Norvask.h"};
    int fields = 0;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), field); it != std::sregex_iterator(); ++it, ++fields) {
        const std::string name = (*it)[1];
        const std::regex use("\\." + name + "\\b");
        std::string user;
        for (const auto& [path, text] : sources)
            if (!storing.count(path) && std::regex_search(text, use)) {
                user = path;
                break;
            }
        const bool named = kUnusedSettings.count(name) != 0;
        EXPECT_TRUE(!user.empty() || named) << name << ": stored and handed back, read by nothing";
        EXPECT_FALSE(!user.empty() && named) << name << ": named as unused, but " << user << " reads it";
    }
    EXPECT_GT(fields, 30) << "the scan no longer reads the settings' fields";
}

TEST(ClientSettingsUse, EverySetterOfTheClientIsCalledByTheLibrary)
{
    const std::map<std::string, std::string> sources = LibrarySources();
    const std::string header = sources.at("client/core/QPL_CLIENT.h");
    const std::regex setter(R"(\bvoid (Set\w+)\()");
    std::set<std::string> setters;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), setter); it != std::sregex_iterator(); ++it)
        setters.insert((*it)[1]);
    ASSERT_GT(setters.size(), 20u) << "the scan no longer reads the client's setters";
    for (const std::string& name : setters) {
        // A call: the name and "(", neither its declaration nor its definition.
        const std::regex call("(^|[^:\\w])" + name + "\\(");
        const std::regex declaration("void " + name + "\\(");
        std::string caller;
        for (const auto& [path, text] : sources) {
            std::string rest = std::regex_replace(text, declaration, "");
            if (std::regex_search(rest, call)) {
                caller = path;
                break;
            }
        }
        const bool named = kUncalledSetters.count(name) != 0;
        EXPECT_TRUE(!caller.empty() || named) << name << ": no export or thread of the library calls it";
        EXPECT_FALSE(!caller.empty() && named) << name << ": named as uncalled, but " << caller << " calls it";
    }
    for (const auto& [name, why] : kUncalledSetters) EXPECT_TRUE(setters.count(name)) << name << ": no such setter";
}

}  // namespace
