// Fuzz target: records of received candidate files from a peer (the first byte picks the receipt
// and the machine's role); nothing may crash, and nothing may be written outside the match folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/campaign/CustomCandidateTransfer.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/ContentFactories.h"
#include "tests/game/content/ContentStandIns.h"

namespace {

struct Setup {
    Setup()
    {
        root = std::filesystem::temp_directory_path() / ("bx-fuzz-transfer-" + std::to_string(::getpid()));
        contenttest::UseFolders((root / "install").string(), (root / "user").string());
        InstallContentFactories();
        CCandidateFileList::Create();
        BeginCustomCandidateMatch("Fuzz");
    }
    ~Setup()
    {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    std::filesystem::path root;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    if (size < 1) return 0;
    // Each input is a match of its own: the match's file and byte limits start afresh.
    BeginCustomCandidateMatch("Fuzz");
    const bool weAreHost = (data[0] & 4) != 0;
    switch (data[0] & 3) {
    case 0: ReceivePortrait(data + 1, size - 1, weAreHost); break;
    case 1: ReceiveConfig(data + 1, size - 1, weAreHost); break;
    default: ReceiveCandidateFile(data + 1, size - 1, weAreHost); break;
    }
    // Everything stored stays inside the user folder's "Received" folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(setup.root / "user")) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = std::filesystem::relative(entry.path(), setup.root / "user").generic_string();
        if (relative.rfind("Received/Fuzz/", 0) != 0) std::abort();
    }
    return 0;
}
