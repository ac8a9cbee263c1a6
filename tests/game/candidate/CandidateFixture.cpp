// The candidate tests' fixture.
#include "tests/game/candidate/CandidateFixture.h"

#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/MersenneTwister.h"
#include "game/candidate/CCandidateManager.h"
#include "game/content/ContentFactories.h"
#include "tests/game/content/ContentStandIns.h"

namespace candidatetest {

// Gives each candidate test the same starting state and feeds it XML through the generic loader.
// SetUp resets process-wide state and points the debug log at a file in the test's own folder;
// TearDown undoes the hooks and the log path. No catalogue is loaded on the way, so a test asks
// for this one or passes its own text. The text gives values both as attributes and as child
// elements (Sex on EyeM and EyeF, B and R on the materials), so both spellings get read.
const char* const kCatalogue = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<CandidateData>
  <CandidateElement InternalName="BodyA"><Type>Body</Type></CandidateElement>
  <CandidateElement InternalName="HeadM" Sex="M"><Type>Head</Type></CandidateElement>
  <CandidateElement InternalName="HeadF" Sex="F"><Type>Head</Type></CandidateElement>
  <CandidateElement InternalName="EarA"><Type>Ear</Type></CandidateElement>
  <CandidateElement InternalName="EyeM" Sex="M"><Type>Eye</Type></CandidateElement>
  <CandidateElement InternalName="EyeF"><Type>Eye</Type><Sex>F</Sex></CandidateElement>
  <CandidateElement InternalName="BrowA"><Type>EyeBrow</Type></CandidateElement>
  <CandidateElement InternalName="HatHidden" Hidden="1"><Type>Hat</Type></CandidateElement>
  <CandidateElement InternalName="HatLocked" UnlockedBy="WON_TEXAS"><Type>Hat</Type></CandidateElement>
  <CandidateMaterial InternalName="Red"><R>255</R></CandidateMaterial>
  <CandidateMaterial InternalName="Blue" B="200"><A>255</A></CandidateMaterial>
  <CandidateMaterial InternalName="Plaid"><Texture>gfx\CandidateElements\PaletteTextures\Plaid.png</Texture></CandidateMaterial>
  <CandidateMaterialPalette InternalName="ShirtColours" MaterialID="Shirt">
    <Material>Red</Material>
    <Material>Plaid</Material>
  </CandidateMaterialPalette>
  <CandidateMaterialPalette InternalName="HairColours" MaterialID="Hair">
    <Material>Blue</Material>
  </CandidateMaterialPalette>
</CandidateData>
)";

void CandidateFixture::SetUp()
{
    InstallContentFactories();
    contenttest::UnlockableTags().clear();
    contenttest::SetTextureFunction(nullptr);
    contenttest::SetResourceManager(nullptr);
    ResetCandidateManager();
    // A fixed seed makes random draws repeat from test to test, whatever ran before.
    CosmeticMersenneTwister().Seed(1234);
    logPath = (dir / "debug.log").string();
    // Set last, so nothing logged by the resets above lands in this test's file.
    SetDebugLogPath(logPath.c_str());
}

void CandidateFixture::TearDown()
{
    ResetCandidateManager();
    // Done while logPath still exists, as the fixture's members are destroyed only after TearDown.
    SetDebugLogPath(static_cast<const char*>(nullptr));
    contenttest::SetTextureFunction(nullptr);
    contenttest::SetResourceManager(nullptr);
}

void CandidateFixture::LoadData(const std::string& fileName, const std::string& xml)
{
    const std::string path = dir.write(fileName, xml).string();
    // A non-zero result fails the test but returns only from this function; the calling test runs
    // on unless it checks HasFatalFailure.
    ASSERT_EQ(LoadGenericXMLFile(path.c_str(), nullptr, 0, nullptr), 0) << fileName;
}

// Reads the file afresh on each call, so later calls include lines written since.
std::string CandidateFixture::Log() const { return bxtest::readFile(logPath); }

} // namespace candidatetest
