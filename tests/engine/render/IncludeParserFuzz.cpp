// Include requests as content and mods write them: whatever the request, the parser opens only a
// file of its own folders.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/render/CFXIncludeParser.h"

namespace {

struct Folders {
    Folders()
    {
        root = std::filesystem::temp_directory_path() / ("bx-include-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "gfx/fx/include");
        Write(root / "secret.txt", "SECRET");
        Write(root / "gfx/secret.txt", "SECRET");
        Write(root / "gfx/fx/common.fxh", "A");
        Write(root / "gfx/fx/include/common.fxh", "B");
        Write(root / "gfx/fx/include/only.fxh", "C");
        fx = (root / "gfx/fx").string() + "/";
        include = (root / "gfx/fx/include").string() + "/";
    }
    ~Folders()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    static void Write(const std::filesystem::path& path, const char* text) { std::ofstream(path) << text; }

    std::filesystem::path root;
    std::string fx, include;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Folders folders;
    const std::string request(reinterpret_cast<const char*>(data), size);
    CFXIncludeParser parser;
    parser.AddFolder(folders.fx.c_str());
    parser.AddFolder(folders.include.c_str());
    LPCVOID block = nullptr;
    UINT bytes = 0;
    if (parser.Open(D3DXINC_LOCAL, request.c_str(), nullptr, &block, &bytes) == S_OK) {
        const std::string text(static_cast<const char*>(block), bytes);
        // Only the three files of the two folders can ever be read.
        if (text != "A" && text != "B" && text != "C") std::abort();
        parser.Close(block);
    }
    return 0;
}
