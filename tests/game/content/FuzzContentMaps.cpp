// Fuzz target: one input read as a state file, a map file, a scenario and an issues file, each model then
// exercised (outline hit tests, state written back). Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/content/CIssue.h"
#include "game/content/CIssueXML.h"
#include "game/content/CScenario.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateOutline.h"
#include "game/content/ContentFactories.h"
#include "game/content/MapFileXML.h"
#include "game/content/StateFileXML.h"

namespace {

// An empty folder is the sign that it could not be made. The constructor reports nothing else, so
// users must test for it before building a path.
struct InputFolder {
    std::filesystem::path folder;
    InputFolder()
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/bx_fuzz_maps_XXXXXX";
        if (const char* made = mkdtemp(name)) folder = made;
    }
    ~InputFolder()
    {
        std::error_code error;
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        if (!folder.empty()) std::filesystem::remove_all(folder, error);
    }
};

const InputFolder& Input()
{
    // Made on the first input, shared by all later ones and removed at program exit, which saves a
    // new folder for every run.
    static const InputFolder input;
    return input;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (Input().folder.empty()) return 0;
    const std::string path = (Input().folder / "input.xml").string();
    // Opening with "wb" empties the file, so a short input does not keep the tail of a longer one
    // before it.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    // The same bytes go to each loader in turn. A loader that refuses them gives null and the next
    // one still runs.
    if (CState* state = LoadStateFileFromPath(path.c_str(), "fuzz", "input.xml")) {
        if (const CStateOutline* outline = state->GetStateOutline()) {
            uint32_t piece = 0;
            outline->HitTest({1.0f, 1.0f}, &piece);
            for (uint32_t i = 0; i < outline->GetPieceCount(); ++i) {
                // The buffer is sized from the count the outline reports for this piece, and the
                // same size is passed as the limit, so a wrong count shows up as a bad access.
                std::vector<OutlinePoint> points(outline->GetPiecePointCount(i));
                outline->GetPiecePoints(i, points.data(), static_cast<uint32_t>(points.size()));
                TriangulatePiece(points.data(), static_cast<int32_t>(points.size()), nullptr);
            }
        }
        WriteStateFile(state, (Input().folder / "out.xml").string().c_str());
        state->Release();
    }
    if (CStateMap* map = LoadMapFromPath(path.c_str(), false)) map->Release();
    if (CScenario* scenario = LoadScenarioFile(path.c_str())) scenario->Release();

    std::vector<CIssue*> issues;
    LoadIssuesFile(path.c_str(), issues);
    for (CIssue* issue : issues) {
        issue->RandomiseStateValues(100, true);
        // The loader leaves a reference to each issue with the caller; without this, every input
        // with issues would count as a leak.
        issue->Release();
    }
    return 0;
}
