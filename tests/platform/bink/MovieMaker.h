// Test movies made at test time with the ffmpeg command: a generated picture (and tone), any
// container and file name, and ffmpeg's own decode of one frame as 32-bit B, G, R, A bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bxtest {

// Runs ffmpeg with the arguments (quiet, overwriting); true when it succeeded.
inline bool RunFfmpeg(const std::string& arguments)
{
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A movie at width x height, rate frames per second, frames long, whose picture tells its frame:
// red 12 x index + 10 (at most 255), green 3 x column, blue 4 x row; with a tone of toneHz (0: no
// sound). The codec arguments pick the container; the file's name is free.
inline int FrameRed(int index) { return std::min(255, 12 * index + 10); }

inline bool MakeMovie(const std::filesystem::path& out, int width, int height, int rate, int frames, int toneHz = 0,
                      const std::string& codec = "-c:v mpeg4 -q:v 2 -f avi")
{
    std::string args = "-f lavfi -i \"nullsrc=s=" + std::to_string(width) + "x" + std::to_string(height) +
                       ":r=" + std::to_string(rate) +
                       ",format=rgb24,geq=r='min(255\\,12*N+10)':g='min(255\\,3*X)':b='min(255\\,4*Y)'\"";
    if (toneHz > 0) args += " -f lavfi -i sine=frequency=" + std::to_string(toneHz) + ":sample_rate=22050";
    args += " -frames:v " + std::to_string(frames) + " " + codec;
    if (toneHz > 0) args += " -c:a pcm_s16le -shortest";
    return RunFfmpeg(args + " '" + out.string() + "'");
}

// ffmpeg's own picture of frame index (from 0) of a movie, B G R A bytes; empty on failure.
inline std::vector<uint8_t> ReferenceFrame(const std::filesystem::path& movie, int index,
                                           const std::filesystem::path& scratch)
{
    if (!RunFfmpeg("-i '" + movie.string() + "' -vf 'select=eq(n\\," + std::to_string(index) +
                   ")' -frames:v 1 -f rawvideo -pix_fmt bgra '" + scratch.string() + "'"))
        return {};
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(scratch.string().c_str(), "rb")) {
        uint8_t chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return bytes;
}

} // namespace bxtest
