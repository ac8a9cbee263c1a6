// Where the source tree, the shipped content and a test's fixtures are.
#include "support/TestPaths.h"

#include <cstdlib>

namespace bxtest {

std::filesystem::path sourceDir()
{
    const char* dir = std::getenv("BX_SOURCE_DIR");
    return dir && *dir ? std::filesystem::path(dir) : std::filesystem::path(BX_TEST_SOURCE_DIR);
}

std::filesystem::path contentDir() { return sourceDir() / "content"; }

std::filesystem::path fixture(const char* relative) { return sourceDir() / "tests" / relative; }

} // namespace bxtest
