// Received custom-candidate configurations join the candidate file index.
#include "game/candidate/CCandidateFileListener.h"

#include "game/candidate/CCandidateManager.h"

void CCandidateFileListener::OnConfigReceived(const std::string& name, const std::string& path)
{
    RegisterCandidateDataFile(path.c_str());
    ForgetCandidateConfigFile(name.c_str());
    if (m_next) m_next->OnConfigReceived(name, path);
}

void CCandidateFileListener::OnPortraitReceived(const std::string& name, const std::string& path)
{
    if (m_next) m_next->OnPortraitReceived(name, path);
}

CCandidateFileListener& CCandidateFileListener::Instance()
{
    static CCandidateFileListener* listener = new CCandidateFileListener();   // outlives the transfer's users
    return *listener;
}

void CCandidateFileListener::Install() { SetReceivedCandidateFileListener(&Instance()); }
