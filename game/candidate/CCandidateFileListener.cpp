// Received custom-candidate configurations join the candidate file index.
#include "game/candidate/CCandidateFileListener.h"

#include "game/candidate/CCandidateManager.h"

void CCandidateFileListener::OnConfigReceived(const std::string& name, const std::string& path)
{
    m_received[name] = path;
    RegisterCandidateDataFile(path.c_str());
    ForgetCandidateConfigFile(name.c_str());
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
