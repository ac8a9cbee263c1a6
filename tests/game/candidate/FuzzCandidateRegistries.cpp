// Fuzz target: one input restored as the candidate manager's saved registries over a small
// catalogue, then written again and restored from what was written. Nothing may crash or leak,
// and registries that restored must write bytes that restore.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/foundation/CGenericXMLWalker.h"
#include "game/campaign/SaveGameStream.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/content/ContentFactories.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        InstallContentFactories();
        return true;
    }();
    (void)ready;
    ResetCandidateManager();
    CreateCandidateConfig("Running")->Release();
    SaveReader in(data, size);
    if (RestoreCandidateRegistries(in)) {
        std::ostringstream stream;
        {
            SaveWriter out(stream);
            SaveCandidateRegistries(out);
            out.Flush();
        }
        const std::string again = stream.str();
        SaveReader back(reinterpret_cast<const uint8_t*>(again.data()), again.size());
        if (!RestoreCandidateRegistries(back) || !back.AtEnd()) std::abort();
    } else {
        // A refused record leaves the running registries as they were.
        CCandidateConfig* running = GetCandidateConfigByName("Running");
        if (!running) std::abort();
        running->Release();
    }
    ResetCandidateManager();
    return 0;
}
