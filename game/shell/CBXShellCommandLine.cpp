// The game's command line: its option list, the online options handed to the launch data, a
// candidate file to import, and windowed mode.
#include "game/shell/CBXShell.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/CommandLineOption.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/Redaction.h"
#include "game/online/CTidewellLaunchData.h"
#include "platform/win32/PathResolver.h"

namespace {

// The words of a command line, quotes removed ("a b" is one word).
std::vector<std::string> Words(const char* text)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (const char* c = text; *c; ++c) {
        if (*c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && std::isspace(static_cast<unsigned char>(*c))) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word.push_back(*c);
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

bool NamesCandidateFile(const std::string& word)
{
    std::string upper(word);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.find(".CANDIDATE") != std::string::npos && bx_exists(word.c_str());
}

} // namespace

int CBXShell::ParseCommandLine(const char* commandLine)
{
    if (!commandLine) {
        EchoDebugMessage("ParseCommandLine failed because command line ptr was NULL");
        return 0;
    }
    // A password given on the command line never reaches the log.
    EchoDebugMessage("ParseCommandLine:%s", RedactCommandLine(commandLine).c_str());

    int32_t windowed = 0, debugQpl = 0, cheat = 0, multiplayer = 0, lobby = 0, lan = 0, gameId = 0, testServerPort = 0;
    char* testServerIp = nullptr;
    char* userName = nullptr;
    char* password = nullptr;
    char* join = nullptr;
    char* gameData = nullptr;
    char* privateText = nullptr;
    CommandLineOptionTable options;
    auto add = [&](const char* name, void* target, int32_t kind) {
        options.push_back(new CommandLineOption(name, target, 1, 0, kind));
        return options.back();
    };
    add("W", &windowed, CMDLINE_SETBITS);
    add("DEBUGQPL", &debugQpl, CMDLINE_SETBITS);
    add("CHEAT", &cheat, CMDLINE_SETBITS);
    add("FRAMERATE", &m_frameRateDisplay, CMDLINE_SETBITS);
    add("SOFTWAREVP", &m_softwareVertexProcessing, CMDLINE_SETBITS);
    add("ADAPTERID", &m_adapterIndex, CMDLINE_INTEGER);
    add("X", &m_commandLineX, CMDLINE_INTEGER);
    add("Y", &m_commandLineY, CMDLINE_INTEGER);
    add("GFXTHREAD", &m_renderThread, CMDLINE_SETBITS);
    add("QUICKSTART", &m_quickStart, CMDLINE_SETBITS);
    add("MAPEDITOR", &m_mapEditor, CMDLINE_SETBITS);
    add("MULTIPLAYER", &multiplayer, CMDLINE_SETBITS);
    add("LOBBY", &lobby, CMDLINE_SETBITS);
    add("LAN", &lan, CMDLINE_SETBITS);
    add("GAMEID", &gameId, CMDLINE_INTEGER);
    const CommandLineOption* testServerOption = add("TESTSERVERIP", &testServerIp, CMDLINE_HEAPTEXT);
    add("TESTSERVERPORT", &testServerPort, CMDLINE_INTEGER);
    const CommandLineOption* userOption = add("USERNAME", &userName, CMDLINE_HEAPTEXT);
    const CommandLineOption* passwordOption = add("PASSWORD", &password, CMDLINE_HEAPTEXT);
    const CommandLineOption* joinOption = add("JOIN", &join, CMDLINE_HEAPTEXT);
    add("GAMEDATA", &gameData, CMDLINE_HEAPTEXT);
    const CommandLineOption* privateOption = add("PRIVATE", &privateText, CMDLINE_HEAPTEXT);

    ParseCommandLineOptions(commandLine, options, CMDLINE_PREFIX_OPTIONAL);

    if (CTidewellLaunchData* launch = GetTidewellLaunchData()) {
        launch->SetLoginAndHost(userOption->GetText(), passwordOption->GetText(), joinOption->GetText());
        launch->SetMultiplayer(multiplayer);
        launch->SetLobby(lobby);
        launch->SetGameId(gameId);
        launch->SetLan(lan);
        launch->SetGamePassword(privateOption->GetText());
        if (debugQpl) {
            launch->SetLan(1);
            launch->SetDebug(1);
        }
        launch->SetTestServer(testServerOption->GetText(), testServerPort);
    }

    // A Linux path begins with '/', an option prefix: the import gets the first word that names
    // an existing candidate file, and the whole line only when no word does.
    std::string import(commandLine);
    for (const std::string& word : Words(commandLine)) {
        if (NamesCandidateFile(word)) {
            import = word;
            break;
        }
    }
    const int result = ImportCandidateFile(import.c_str());

    for (CommandLineOption* option : options) {
        if (option == passwordOption) {
            // The record frees its text next: the password does not stay behind in the heap.
            char* text = const_cast<char*>(passwordOption->GetText());
            std::memset(text, 0, std::strlen(text));
        }
        delete option;
    }
    options.clear();
    if (windowed) m_fullscreen = 0;
    return result;
}
