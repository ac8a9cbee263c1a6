// Fuzz target: one input read through the generic loader as candidate data (catalogue objects
// and configurations), every configuration it made written out again, then the registries
// emptied. Nothing may crash or leak, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/foundation/CGenericXMLWalker.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/content/ContentFactories.h"

namespace {

struct InputFolder {
    std::filesystem::path folder;
    InputFolder()
    {
        char name[] = "/tmp/bx_fuzz_candidate_XXXXXX";
        if (const char* made = mkdtemp(name)) folder = made;
        InstallContentFactories();
        ResetCandidateManager();
    }
    ~InputFolder()
    {
        std::error_code error;
        if (!folder.empty()) std::filesystem::remove_all(folder, error);
    }
};

const InputFolder& Folder()
{
    static const InputFolder input;
    return input;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const InputFolder& input = Folder();
    if (input.folder.empty()) return 0;
    const std::string path = (input.folder / "input.candidatecfgxml").string();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    CDataDefObjectList objects;
    LoadGenericXMLFile(path.c_str(), &objects, 0, nullptr);
    const std::string out = (input.folder / "output.candidatecfgxml").string();
    for (CDataDefObject* object : objects) {
        if (object->GetTypeId() == kElemCandidateConfig) {
            auto* config = static_cast<CCandidateConfig*>(object);
            config->Randomize();
            config->SaveToFile(out.c_str());
        }
    }
    for (CDataDefObject* object : objects) object->Release();
    // A configuration file read by name through the cache.
    RegisterCandidateDataFile(path.c_str());
    if (CCandidateConfig* config = GetCandidateConfigFromFile("input")) config->Release();
    ResetCandidateManager();
    return 0;
}
