// The shipped data files say everything in elements the generic loader reads: none holds an
// element whose attributes the loader passes over (attributes and no children).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "engine/foundation/BxChar.h"
#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/XmlText.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

// The folders whose "*xml" files the game reads through the generic loader: the data folder,
// its English folder, the candidate configurations.
TEST(ContentElements, NoShippedDataFileHasAnElementThatIsPassedOver)
{
    namespace fs = std::filesystem;
    bxtest::TempDir dir;
    const std::string log = (dir / "debug.err").string();
    SetDebugLogPath(log.c_str());
    int files = 0;
    for (const char* folder : {"Data", "Data/English", "Data/Configs"}) {
        for (const auto& entry : fs::directory_iterator(bxtest::contentDir() / folder)) {
            std::string name = entry.path().filename().string();
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (!entry.is_regular_file() || name.size() < 3 || name.compare(name.size() - 3, 3, "xml") != 0) continue;
            const BXString path = BxTextFromXml(entry.path().string());
            EXPECT_EQ(LoadGenericXMLFile(path.c_str(), nullptr, 0, nullptr), S_OK) << name;
            ++files;
        }
    }
    SetDebugLogPath(static_cast<const char*>(nullptr));
    EXPECT_GT(files, 50);
    const std::string text = bxtest::readFile(log);
    EXPECT_EQ(text.find("has attributes and no children"), std::string::npos) << text;
}

} // namespace
