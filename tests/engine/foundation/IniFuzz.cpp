// Fuzz target: settings read from and written to an arbitrary INI file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <filesystem>
#include <unistd.h>

#include "engine/foundation/PrefsFile.h"

// Stores the input as an INI file and runs reads on it through one PrefsFile, then reads and a
// write through a second.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The process number gives each parallel fuzzing process its own file.
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("fuzz-prefs-" + std::to_string(getpid()) + ".ini")).string();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    PrefsFile reader(path.c_str(), true);
    (void)reader.ReadInt("Video", "Width", 640);
    (void)reader.ReadString("Video", "Driver", "gl");
    // Driver is read again after the write, so the lookup also runs on an object that has been
    // written to.
    PrefsFile writer(path.c_str(), false);
    (void)writer.ReadInt("GameOptions", "ShowNews", 0);
    (void)writer.WriteString("Video", "Driver", "soft");
    (void)writer.ReadString("Video", "Driver", "");
    std::remove(path.c_str());
    return 0;
}
