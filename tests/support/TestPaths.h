// Where the source tree, the shipped content and a test's fixtures are.
#pragma once

#include <filesystem>

namespace bxtest {

std::filesystem::path sourceDir();                     // the repository's top folder
std::filesystem::path contentDir();                    // content/, the installation folder
std::filesystem::path fixture(const char* relative);   // tests/<relative>

} // namespace bxtest
