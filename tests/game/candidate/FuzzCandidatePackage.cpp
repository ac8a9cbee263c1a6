// Fuzz target: one input imported as a candidate package into a private user folder. Nothing
// may crash or leak, and nothing may be written outside the two candidate folders.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "game/candidate/CandidatePackage.h"
#include "tests/game/content/ContentStandIns.h"

namespace {

struct Folder {
    std::filesystem::path root;
    Folder()
    {
        char name[] = "/tmp/bx_fuzz_package_XXXXXX";
        if (const char* made = mkdtemp(name)) root = made;
        if (!root.empty()) contenttest::UseFolders((root / "install").string(), (root / "user").string());
    }
    ~Folder()
    {
        std::error_code error;
        if (!root.empty()) std::filesystem::remove_all(root, error);
    }
};

const Folder& Root()
{
    static const Folder folder;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Folder& folder = Root();
    if (folder.root.empty()) return 0;
    const std::string path = (folder.root / "in" / "input.candidate").string();
    std::filesystem::create_directories(folder.root / "in");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::string first, last;
    ImportCandidatePackage(path.c_str(), &first, &last);
    // Only the user's candidate folders may receive files.
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder.root)) {
        if (!e.is_regular_file()) continue;
        const std::string p = e.path().string();
        if (p == path) continue;
        if (p.rfind((folder.root / "user" / "Candidates").string(), 0) != 0) std::abort();
    }
    std::filesystem::remove_all(folder.root / "user" / "Candidates");
    return 0;
}
