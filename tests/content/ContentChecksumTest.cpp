// The data version of the shipped content: the data checksum over content/Data that the game
// publishes with every hosted online game. Two installations only play together when it
// matches, so a change of the shipped data must be a deliberate one: update kExpected with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/BxChar.h"
#include "engine/foundation/CDataHashWalker.h"
#include "engine/foundation/XmlText.h"
#include "tests/support/TestPaths.h"

namespace {

// The data version of content/ as shipped.
const char* const kExpected = "vSROZASJbkDSKHAcYn8P8oLto0tEwtWlzQSQrQFI";

// What the game hashes as its data version: these masks below "Data" (the folder of the
// installation), without the candidate creator's and the tutorial's own files.
std::string ShippedDataVersion()
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(bxtest::contentDir());
    std::vector<BXString> masks;
    for (const char* m : {"*.xml", "*.BX2questionsXML", "*.BX2issuesXML", "*.BX2ScenarioXML", "*.BX2EndorsementsXML",
                          "*.BX2MapListXML"})
        masks.push_back(BxTextFromXml(m));
    std::vector<BXString> excluded;
    for (const char* e : {"Data\\English\\CandidateElements.xml", "Data\\English\\CandidateMaterialPalettes.xml",
                          "Data\\English\\TEST_StateData.xml", "Data\\English\\TutorialEntry.xml"})
        excluded.push_back(BxTextFromXml(e));
    BXString digest;
    ComputeDataSetHash(BXTEXT("Data"), BXTEXT("Data"), masks, excluded, digest);
    std::filesystem::current_path(previous);
    return XmlTextFrom(digest);
}

TEST(ContentChecksum, ShippedDataHasTheRecordedDataVersion)
{
    ASSERT_TRUE(std::filesystem::exists(bxtest::contentDir() / "Data"));
    const std::string version = ShippedDataVersion();
    std::printf("data version of content/: %s\n", version.c_str());
    ASSERT_EQ(version.size(), 40u);
    EXPECT_EQ(version, kExpected) << "content/Data changed: if the change is meant, record the new data version "
                                     "in kExpected (online games only match installations of equal version)";
}

} // namespace
