// The waiting processes of a campaign in its saved game.
#include "game/shell/SavedProcesses.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/SmartPtr.h"
#include "game/campaign/SaveGameHooks.h"
#include "game/campaign/SaveGameStream.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CInterviewProcess.h"
#include "game/shell/CPlaceInterviewProcess.h"
#include "game/shell/CPoliticalActivistProcess.h"

namespace {

// A saved game never holds more waiting processes than a campaign plans; this bounds a damaged
// count before anything is made from it.
constexpr uint32_t kMaxSavedProcesses = 4096;
constexpr uint32_t kMaxNameLength = 64;

using LoadedProcesses = std::vector<SmartPtr<CProcess>>;

std::mutex g_pendingLock;
LoadedProcesses g_pending;

// Writes the count and then the record of every live saved process of the type, in the manager's
// order, and then of the loaded ones still waiting for their start.
void WriteGroup(SaveWriter& out, int type)
{
    std::vector<CSaveProcess*> group;
    if (CProcessManager* manager = GetHandOverProcessManager()) {
        ProcessList running;
        manager->FindProcessesOfType(type, running, false, 0);
        for (const SmartPtr<CProcess>& process : running) {
            auto* saved = dynamic_cast<CSaveProcess*>(process.Get());
            if (saved && !saved->IsDead()) group.push_back(saved);
        }
    }
    {
        std::lock_guard<std::mutex> lock(g_pendingLock);
        for (const SmartPtr<CProcess>& process : g_pending) {
            auto* saved = dynamic_cast<CSaveProcess*>(process.Get());
            if (saved && saved->GetType() == type) group.push_back(saved);
        }
    }
    // A record is counted only once it was written.
    std::ostringstream records(std::ios::binary);
    uint32_t count = 0;
    {
        SaveWriter recordOut(records);
        for (CSaveProcess* process : group) {
            if (process->Save(recordOut)) ++count;
        }
    }
    out.U32(count);
    const std::string bytes = records.str();
    out.Bytes(bytes.data(), bytes.size());
}

// One saved process of the group, made from its name; null for a name the group does not hold
// (nothing tells how long an unknown record is, so the file cannot be read on).
CSaveProcess* MakeSavedProcess(const std::string& name, int group)
{
    if (group == 1 && name == "INTERVIEWPROCESS") return new CInterviewProcess();
    if (group == 1 && name == "ACTIVISTPROCESS") return new CPoliticalActivistProcess();
    if (group == 2 && name == "PLACEINTERVIEWPROCESS") return new CPlaceInterviewProcess();
    return nullptr;
}

bool ReadGroup(SaveReader& in, int group, LoadedProcesses& out)
{
    const uint32_t count = in.Count(kMaxSavedProcesses, 4);
    for (uint32_t i = 0; i < count && !in.Failed(); ++i) {
        const std::string name = in.Text(kMaxNameLength);
        CSaveProcess* process = in.Failed() ? nullptr : MakeSavedProcess(name, group);
        if (!process) return false;
        SmartPtr<CProcess> held(process);
        if (!process->Load(in)) return false;
        out.push_back(held);
    }
    return !in.Failed();
}

} // namespace

void InstallSavedProcessesHandler()
{
    SavedRecordHandler handler;
    handler.write = [](SaveWriter& out) {
        WriteGroup(out, CInterviewProcess::kProcessType);
        WriteGroup(out, CPlaceInterviewProcess::kProcessType);
    };
    handler.read = [](SaveReader& in) -> std::shared_ptr<void> {
        auto loaded = std::make_shared<LoadedProcesses>();
        if (!ReadSavedProcesses(in, *loaded)) return nullptr;
        return loaded;
    };
    handler.apply = [](const std::shared_ptr<void>& data) {
        const auto* loaded = static_cast<const LoadedProcesses*>(data.get());
        // The running game's waiting processes end with it (the load's last step removes them
        // from the manager); the loaded ones wait for their campaign's start.
        std::lock_guard<std::mutex> lock(g_pendingLock);
        g_pending = loaded ? *loaded : LoadedProcesses();
    };
    SetSavedRecordHandler(SavedRecordOwner::SavedProcesses, std::move(handler));
}

bool ReadSavedProcesses(SaveReader& in, std::vector<SmartPtr<CProcess>>& out)
{
    return ReadGroup(in, 1, out) && ReadGroup(in, 2, out);
}

void HandOverLoadedProcesses(CProcessManager* manager, bool loadedCampaign)
{
    LoadedProcesses pending;
    {
        std::lock_guard<std::mutex> lock(g_pendingLock);
        pending.swap(g_pending);
    }
    if (!loadedCampaign || !manager) return;
    for (const SmartPtr<CProcess>& process : pending) manager->Attach(process);
}

size_t CountLoadedProcesses()
{
    std::lock_guard<std::mutex> lock(g_pendingLock);
    return g_pending.size();
}
