// The candidate manager: creations and lookups, element selection, palettes by slot, the
// configuration-file cache and the leak report.
#include <gtest/gtest.h>

#include <vector>

#include "game/campaign/classCandidate.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateMaterial.h"
#include "game/candidate/CCandidateMaterialPalette.h"
#include "game/content/classCandidateFromFile.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/game/candidate/CandidateFixture.h"
#include "tests/game/content/ContentStandIns.h"

using candidatetest::CandidateFixture;

namespace {

// Checks who holds references to candidate objects as they are created, looked up, replaced,
// cached by file and finally released. The rule behind the numbers is that a registry holds one
// reference and each creation or lookup hands the caller another, so a fresh object counts 2.
// Tests therefore release what they obtain, and compare counts to show when a registry has let go.
// Objects enter either through the create functions or through XML loaded from the fixture's
// folder, and failures and leaks are read back from the log.
class Manager : public CandidateFixture {};

TEST_F(Manager, CreationsAndLookupsAnswerOneReferenceAndRegistriesHoldOne)
{
    // A null name creates nothing and finds nothing. An empty candidate name also answers null,
    // although other unknown names are created on demand.
    EXPECT_EQ(CreateCandidateConfig(nullptr), nullptr);
    EXPECT_EQ(CreateCandidateElement(nullptr), nullptr);
    EXPECT_EQ(GetCandidateConfigByName(nullptr), nullptr);
    EXPECT_EQ(GetCandidateByName(""), nullptr);
    EXPECT_EQ(GetCandidateConfigFromFile(nullptr), nullptr);

    CCandidateConfig* config = CreateCandidateConfig("Look");
    EXPECT_EQ(config->GetRefCount(), 2);
    CCandidateConfig* found = GetCandidateConfigByName("Look");
    EXPECT_EQ(found, config);
    EXPECT_EQ(config->GetRefCount(), 3);
    found->Release();
    EXPECT_EQ(GetCandidateConfigByName("look"), nullptr);   // byte for byte

    CCandidateConfig* replacement = CreateCandidateConfig("Look");   // the older one leaves the registry
    // The count went 2 on creation, 3 with the lookup, 2 after its release, and 1 now that the
    // registry holds the replacement. Only our reference keeps the older object alive.
    EXPECT_EQ(config->GetRefCount(), 1);
    config->Release();
    replacement->Release();

    CCandidateElement* e = CreateCandidateElement("E");
    CCandidateMaterial* m = CreateCandidateMaterial("M");
    CCandidateMaterialPalette* p = CreateCandidateMaterialPalette("P");
    classCandidateFromFile* d = CreateNamedCandidateFromFile("Def");
    classCandidateFromFile* unnamed = CreateCandidateFromFile(nullptr);
    // Copying takes the source's name as well, so the copy displaces d in the registry, while the
    // source object lives on through our reference.
    classCandidateFromFile* copy = CreateCandidateFromFile(d);
    classCandidate* named = GetCandidateByName("Smith");             // created on demand
    classCandidate* again = GetCandidateByName("Smith");
    // Null arguments are accepted and still give a registered candidate, which is why it is
    // counted below.
    classCandidate* forConfig = CreateCandidateForConfig(nullptr, nullptr);
    EXPECT_EQ(named, again);
    EXPECT_EQ(named->GetName(), "Smith");
    for (CCoreRefCount* o : std::vector<CCoreRefCount*>{e, m, p, unnamed, copy, forConfig}) EXPECT_EQ(o->GetRefCount(), 2);
    EXPECT_EQ(d->GetRefCount(), 1);   // its copy took its name and its place
    // One reference for the registry and one for each of the two lookups, which returned the same
    // object.
    EXPECT_EQ(named->GetRefCount(), 3);
    const CandidateRegistryCounts n = GetCandidateRegistryCounts();
    EXPECT_EQ(n.materials, 1u);
    EXPECT_EQ(n.palettes, 1u);
    EXPECT_EQ(n.elements, 1u);
    EXPECT_EQ(n.configs, 1u);
    // Smith and the candidate made for a configuration. The second lookup of Smith added none, nor
    // did the lookup of the empty name.
    EXPECT_EQ(n.candidates, 2u);
    EXPECT_EQ(n.candidatesFromFile, 2u);   // the copy took the source's name and replaced it
    // named and again are the same object listed twice, because each lookup's reference has to be
    // given back.
    for (CCoreRefCount* o : std::vector<CCoreRefCount*>{e, m, p, d, unnamed, copy, named, again, forConfig}) o->Release();
}

TEST_F(Manager, GetCandidateElementsSelectsByTypeGenderHiddenAndUnlock)
{
    LoadCatalogue();
    struct Case {
        int32_t type, gender, excludeHidden, onlyUnlocked;
        std::vector<std::string> expected;
    };
    // Type 16 gathers elements of every type in the catalogue, while 17 and 4 match none. Gender 0
    // gives HeadM, 1 gives HeadF and 2 gives both, and EarA fits 0 and 1 alike. For type 13,
    // excluding hidden ones leaves HatLocked and asking for unlocked ones leaves HatHidden. Names
    // come back in ascending order.
    const Case cases[] = {
        {16, 2, 0, 0, {"BodyA", "BrowA", "EarA", "EyeF", "EyeM", "HatHidden", "HatLocked", "HeadF", "HeadM"}},
        {1, 0, 1, 1, {"HeadM"}},
        {1, 1, 1, 1, {"HeadF"}},
        {1, 2, 1, 1, {"HeadF", "HeadM"}},
        {3, 0, 1, 1, {"EarA"}},
        {3, 1, 1, 1, {"EarA"}},
        {13, 0, 0, 0, {"HatHidden", "HatLocked"}},
        {13, 0, 1, 0, {"HatLocked"}},
        {13, 0, 0, 1, {"HatHidden"}},
        {17, 2, 0, 0, {}},
        {4, 2, 0, 0, {}},
    };
    // One list serves all the cases. Each call replaces its contents, and the old entries must be
    // released then, since a vector of raw pointers cannot do it.
    std::vector<CCandidateElement*> list;
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << t.type << "/" << t.gender << "/" << t.excludeHidden << "/" << t.onlyUnlocked);
        GetCandidateElements(list, t.type, t.gender, t.excludeHidden, t.onlyUnlocked);
        std::vector<std::string> names;
        for (CCandidateElement* e : list) {
            names.push_back(e->GetName());
            // The registry and the list hold one each. A reference left over from an earlier case
            // would make this 3.
            EXPECT_EQ(e->GetRefCount(), 2);
        }
        EXPECT_EQ(names, t.expected);
    }
    // The tag is set only after the table has run, because its rows expect HatLocked to be locked.
    // With both filters on, the tag now lets HatLocked through while HatHidden stays out.
    contenttest::UnlockableTags()["WON_TEXAS"] = 1;
    GetCandidateElements(list, 13, 0, 1, 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->GetName(), "HatLocked");
    GetCandidateElements(list, 17, 0, 0, 0);   // empties the list, releasing what it held
    EXPECT_TRUE(list.empty());
}

TEST_F(Manager, FindPaletteForSlotTakesTheFirstByName)
{
    // Zeta comes first in the data and both palettes name the same material, so getting Alpha
    // shows that name order decides and not load order.
    LoadData("p.xml", "<D><CandidateMaterialPalette InternalName=\"Zeta\"><MaterialID>Skin</MaterialID>"
                      "</CandidateMaterialPalette><CandidateMaterialPalette InternalName=\"Alpha\">"
                      "<MaterialID>Skin</MaterialID></CandidateMaterialPalette></D>");
    CCandidateMaterialPalette* p = FindPaletteForSlot(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName(), "Alpha");
    EXPECT_EQ(p->GetRefCount(), 2);
    p->Release();
    // No loaded palette serves slot 3, and the answer is then null with nothing to release.
    EXPECT_EQ(FindPaletteForSlot(3), nullptr);
}

TEST_F(Manager, ConfigurationFilesAreReadOnceUntilForgotten)
{
    // Writes to the same path each time, so the registered path stays valid while the contents
    // behind it change.
    const auto write = [&](const char* display) {
        return dir.write("Files/Mayor.candidatecfgxml",
                         std::string("<CandidateConfig InternalName=\"MayorLook\"><DisplayName>") + display +
                             "</DisplayName></CandidateConfig>")
            .string();
    };
    RegisterCandidateDataFile(write("First").c_str());
    // Registering a path with no file behind it leaves no index entry, so the lookup below answers
    // null.
    RegisterCandidateDataFile((dir / "Files/NoSuchFile.candidatecfgxml").string().c_str());
    EXPECT_EQ(FindCandidateDataFile("NoSuchFile"), nullptr);
    ASSERT_NE(FindCandidateDataFile("mayor"), nullptr);   // the index folds letter case

    CCandidateConfig* a = GetCandidateConfigFromFile("Mayor");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->GetDisplayName(), "First");
    EXPECT_EQ(a->GetName(), "MayorLook");
    write("Second");
    CCandidateConfig* b = GetCandidateConfigFromFile("Mayor");
    EXPECT_EQ(b, a);                                      // cached: the file was not read again
    EXPECT_EQ(a->GetRefCount(), 4);                       // by name, by file, ours twice
    CCandidateConfig* byName = GetCandidateConfigByName("MayorLook");
    EXPECT_EQ(byName, a);
    byName->Release();

    ForgetCandidateConfigFile("Mayor");
    CCandidateConfig* c = GetCandidateConfigFromFile("Mayor");
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_STREQ(c->GetDisplayName(), "Second");
    byName = GetCandidateConfigByName("MayorLook");      // the file's name replaced the older one
    EXPECT_EQ(byName, c);
    byName->Release();
    // Down from 4: the file cache let go when the file was forgotten, and the name registry when
    // the reloaded configuration took the name. a and b are one object, so both of our references
    // are still out.
    EXPECT_EQ(a->GetRefCount(), 2);                       // only ours remain
    for (CCandidateConfig* x : {a, b, c}) x->Release();
}

TEST_F(Manager, AFileThatCannotBeLoadedIsLoggedAndNotCached)
{
    // The element is never closed. The file exists and can be registered, so the failure comes
    // only when it is read.
    const std::string path = dir.write("Broken.candidatecfgxml", "<CandidateConfig InternalName=\"X\">").string();
    RegisterCandidateDataFile(path.c_str());
    EXPECT_EQ(GetCandidateConfigFromFile("Broken"), nullptr);
    EXPECT_EQ(GetCandidateConfigFromFile("Unknown"), nullptr);
    const std::string log = Log();
    EXPECT_NE(log.find("CCandidateManager::LoadXMLData Error loading file " + path), std::string::npos) << log;
    // Both failures write the same line, the malformed file and the name that was never
    // registered, hence two.
    EXPECT_EQ(bxtest::CountOf(log, "CCandidateManager::LoadXMLData Error loading file "), 2u) << log;
    // A failure leaves no entry in the file cache.
    EXPECT_EQ(GetCandidateRegistryCounts().configsByFile, 0u);
}

TEST_F(Manager, ReleasingTheRegistriesReportsExactlyTheObjectsStillHeld)
{
    // Extra references are those beyond the registry's own. Held has 3 in all, so 2 extra are
    // reported. Dropped has only the registry's and must not be mentioned.
    CCandidateConfig* held = CreateCandidateConfig("Held");
    held->AddRef();   // a window's reference besides ours
    CCandidateConfig* dropped = CreateCandidateConfig("Dropped");
    dropped->Release();
    CCandidateElement* e = CreateCandidateElement("Nose1");
    CCandidateMaterialPalette* p = CreateCandidateMaterialPalette("Pal");
    CCandidateMaterial* m = CreateCandidateMaterial("Mat");
    classCandidate* c = CreateNamedCandidate("Smith");
    classCandidateFromFile* d = CreateNamedCandidateFromFile("Def");
    // The log so far is measured so that only lines written by the release are searched.
    const std::string before = Log();
    ReleaseCandidateRegistries(1);
    const std::string log = Log().substr(before.size());
    char fromFile[200];
    // The report prints the object's address, so the expected line is formatted at run time with
    // the same pointer format.
    std::snprintf(fromFile, sizeof(fromFile),
                  "CandidateManager LEAK: Candidate From File %p 'Def' leaked.  1 extra refs.", static_cast<void*>(d));
    const std::vector<std::string> expected = {
        "CandidateManager LEAK: Candidate 'Smith' leaked.  1 extra refs.",
        fromFile,
        "CandidateManager LEAK: Candidate Config 'Held' leaked.  2 extra refs.",
        "CandidateManager LEAK: Candidate Element 'Nose1' leaked.  1 extra refs.",
        "CandidateManager LEAK: Candidate MaterialPalette 'Pal' leaked.  1 extra refs.",
        "CandidateManager LEAK: Candidate Material 'Mat' leaked.  1 extra refs.",
    };
    // Each search starts where the last match ended, so the lines must also come in this order,
    // from candidates down to materials.
    size_t at = 0;
    for (const std::string& line : expected) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found + line.size();
    }
    EXPECT_EQ(bxtest::readFile(logPath).find("'Dropped'"), std::string::npos);
    const CandidateRegistryCounts n = GetCandidateRegistryCounts();
    EXPECT_EQ(n.configs + n.elements + n.palettes + n.materials + n.candidates + n.candidatesFromFile, 0u);
    // The registries gave up only their own reference, and the object stays usable until both of
    // ours are released.
    EXPECT_EQ(held->GetRefCount(), 2);
    held->Release();
    held->Release();
    // Release answers the remaining count, so 0 proves that ours was the last reference.
    for (CCoreRefCount* o : std::vector<CCoreRefCount*>{e, p, m, c, d}) EXPECT_EQ(o->Release(), 0);

    const std::string quiet = Log();
    ResetCandidateManager();   // nothing left: nothing reported
    EXPECT_EQ(Log(), quiet);
}

} // namespace
