// Received custom-candidate configurations join the candidate file index.
#include "game/candidate/CCandidateFileListener.h"

#include "engine/foundation/DebugLog.h"
#include "game/candidate/CCandidateManager.h"
#include "game/shell/CBXShell.h"
#include "platform/win32/Files.h"

namespace {

// A configuration the installation ships: a peer's file of that name would change how the
// game's own candidates and agents look on this machine.
bool IsStockConfig(const std::string& name)
{
    CBXShell* shell = GetBXShell();
    const char* current = shell ? shell->GetCurrentFolder() : nullptr;
    if (!current || !*current) return false;
    const std::string path = std::string(current) + "\\Data\\Configs\\" + name + ".candidatecfgxml";
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

void CCandidateFileListener::OnConfigReceived(const std::string& name, const std::string& path)
{
    if (IsStockConfig(name)) {
        DebugMessage("Received configuration %s not used: the game ships a configuration of that name.", name.c_str());
    } else {
        m_received[name] = path;
        RegisterCandidateDataFile(path.c_str());
        ForgetCandidateConfigFile(name.c_str());
    }
    if (m_next) m_next->OnConfigReceived(name, path);
}

void CCandidateFileListener::OnPortraitReceived(const std::string& name, const std::string& path)
{
    if (m_next) m_next->OnPortraitReceived(name, path);
}

void CCandidateFileListener::RegisterReceivedConfigs()
{
    // Only files of the match still running: an ended match's files stay on disk, unused.
    for (auto it = m_received.begin(); it != m_received.end();) {
        if (FindReceivedConfig(it->first.c_str()) != it->second) {
            it = m_received.erase(it);
            continue;
        }
        RegisterCandidateDataFile(it->second.c_str());
        ++it;
    }
}

CCandidateFileListener& CCandidateFileListener::Instance()
{
    static CCandidateFileListener* listener = new CCandidateFileListener();   // outlives the transfer's users
    return *listener;
}

void CCandidateFileListener::Install() { SetReceivedCandidateFileListener(&Instance()); }
