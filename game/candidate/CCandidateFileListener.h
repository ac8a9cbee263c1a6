// The candidate creator's side of the custom-candidate transfer: a configuration a peer sent
// joins the candidate file index, so that its candidate wears the look it was made with.
#pragma once

#include <map>
#include <string>

#include "game/campaign/CustomCandidateTransfer.h"

class CCandidateFileListener : public IReceivedCandidateFileListener {
public:
    // Indexes the stored configuration under its file's key and drops a cached configuration of
    // the name, so that the next request reads the received file. A configuration named like
    // one the installation ships is left out (logged).
    void OnConfigReceived(const std::string& name, const std::string& path) override;
    void OnPortraitReceived(const std::string& name, const std::string& path) override;

    // Indexes again the configurations received in the current match (after the index was
    // rebuilt from the folders).
    void RegisterReceivedConfigs();

    // A further listener (the resource manager's side) told of every file after this one.
    void SetNext(IReceivedCandidateFileListener* next) { m_next = next; }

    // The program's one listener, installed with the transfer.
    static CCandidateFileListener& Instance();
    static void Install();

private:
    IReceivedCandidateFileListener* m_next = nullptr;
    std::map<std::string, std::string> m_received;   // configuration name -> stored path
};
