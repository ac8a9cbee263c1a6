// Test helpers: ZIP archives written through minizip, and small pictures to put in them.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace bxtest {

using PackMembers = std::vector<std::pair<std::string, std::string>>;   // name, bytes

// Writes the members, deflated, in the given order; true on success.
bool WritePack(const std::filesystem::path& path, const PackMembers& members);
// A 24-bit BMP of the given size.
std::string MakeBmp(unsigned width, unsigned height);

} // namespace bxtest
