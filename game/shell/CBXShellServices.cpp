// The game shell's services to screens and processes: the update and version queries, the
// newest saved game, process look-ups and the main window's wheel.
#include "game/shell/CBXShell.h"

#include <string>

#include "engine/foundation/CProcessManager.h"
#include "game/online/CTidewellReactor.h"
#include "game/online/HTTPPoster.h"
#include "game/shell/SaveGameManager.h"
#include "platform/win32/Errors.h"

// Answers the shell's service queries by passing each to the object that knows: the reactor, an
// HTTP poster, the save manager or the process manager. Where such an object is missing, the
// result is 0, an empty path or an untouched list. The version query posts a small XML request and
// hands the reply to ParseVersionReply.
int CBXShell::IsAppUpdateRequired()
{
    CTidewellReactor* bridge = GetTidewellReactor();
    if (!bridge) return 0;
    return bridge->IsUpdateRequired();
}

int CBXShell::QueryLatestVersion(const char* address, std::string* version)
{
    HTTPPoster poster(m_title.c_str(), address);
    const std::string request = std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><RpcRequest><RpcMethod>") +
                                "Version" + "</RpcMethod>" + "</RpcRequest>";
    std::string reply;
    const uint32_t result = poster.Post(request.c_str(), &reply);
    // Returns 3 when there is no connection, 2 for another failure or an unreadable reply, and 0
    // on success.
    if (result == ERROR_NOT_CONNECTED) return 3;
    if (result != 0) return 2;
    return ParseVersionReply(reply, version) ? 0 : 2;
}

bool CBXShell::ParseVersionReply(const std::string& reply, std::string* version)
{
    const size_t equals = reply.find('=');
    if (equals == std::string::npos) return false;
    std::string text = reply.substr(equals + 1);
    const size_t dot = text.rfind('.');
    if (dot != std::string::npos) text.resize(dot);
    if (version) *version = text;
    return true;
}

void CBXShell::GetNewestSaveGame(std::string& path)
{
    // Clearing first means an empty path tells the caller that no save was found.
    path.clear();
    if (SaveGameManager* saves = GetSaveGameManager()) {
        if (const char* newest = saves->FindNewestSave()) path = newest;
    }
}

void CBXShell::FindProcessesOfType(int type, ProcessList& out)
{
    if (m_processManager) m_processManager->FindProcessesOfType(type, out, false, -1);
}

int16_t GetMainWheelDelta()
{
    CBXShell* shell = GetBXShell();
    return shell ? shell->GetWheelDelta() : 0;
}
