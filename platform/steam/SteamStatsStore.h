// The file that keeps one user's achievements and 32-bit statistics: a little-endian record
// with a checksum, replaced whole through a temporary file and a rename.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bx::steam {

class SteamStatsStore {
public:
    struct Achievement {
        bool achieved = false;
        uint32_t unlockTime = 0;
    };
    enum class LoadResult {
        Loaded,      // read whole
        Missing,     // no file yet: an empty store
        Damaged,     // not a store: moved aside, an empty store
        Failed,      // could not be read: nothing changed
    };

    static constexpr size_t kMaxKeyLength = 128;
    static constexpr size_t kMaxEntries = 4096;
    static constexpr size_t kMaxFileSize = 1u << 20;

    // Reads the file into the store (replacing what it held, except on Failed). A damaged file
    // is renamed to "<path>.damaged" (replacing an earlier one) so that nothing is lost.
    LoadResult Load(const std::string& path, std::string* error);
    // Writes the store to a temporary file beside path, flushes it to disk and renames it over
    // path. false (the old file untouched) on any failure.
    bool Save(const std::string& path, std::string* error) const;

    // The record's bytes and their reading; Parse is false for anything but a whole record.
    std::vector<uint8_t> Serialize() const;
    bool Parse(const uint8_t* data, size_t size);

    std::map<std::string, Achievement> achievements;
    std::map<std::string, int32_t> stats;
};

// CRC-32 (the zlib polynomial).
uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace bx::steam
