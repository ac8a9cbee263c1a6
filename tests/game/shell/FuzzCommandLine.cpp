// Fuzz target: any command-line text against the game's option list (and the online options'
// hand-over to the launch data). Nothing may crash or read past the text.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "game/shell/CBXShell.h"
#include "tests/game/shell/ShellStandIns.h"

namespace {

CBXShell& Shell()
{
    static CBXShell* shell = [] {
        const std::filesystem::path install = shellstandins::Home() / "install";
        std::filesystem::create_directories(install);
        std::filesystem::current_path(install);
        auto* made = new CBXShell();
        SetGameShell(made);
        return made;
    }();
    return *shell;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Shell().ParseCommandLine(text.c_str());
    return 0;
}
