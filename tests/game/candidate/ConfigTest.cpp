// Appearance configurations: the file written against a golden copy and read back, the
// reader's edge cases, accessors, copies, randomising and gender changes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "engine/render/CTextureWrapper.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateManager.h"
#include "tests/game/candidate/CandidateFixture.h"
#include "tests/game/content/ContentStandIns.h"

using candidatetest::CandidateFixture;

namespace {

// Takes over the reference it is given, which lets the part getters be nested in a call without
// leaking. An element passed here must not be used afterwards unless the caller holds another
// reference. Null, meaning an empty slot, gives an empty name.
std::string Name(CCandidateElement* element)
{
    std::string name = element ? element->GetName() : "";
    if (element) element->Release();
    return name;
}

class Configs : public CandidateFixture {
protected:
    // Reads a configuration file with the given body below its root (named "Look").
    CCandidateConfig* Read(const std::string& body)
    {
        // Every call overwrites the same file, and the root carries the name Look that the lookup
        // below asks for.
        dir.write("Look.candidatecfgxml",
                  "<?xml version=\"1.0\"?>\n<CandidateConfig InternalName=\"Look\">" + body + "</CandidateConfig>\n");
        RegisterCandidateDataFile((dir / "Look.candidatecfgxml").string().c_str());
        // Without this, a configuration kept from an earlier call could answer instead of the file
        // just written. The caller releases the result and has to check it for null.
        ForgetCandidateConfigFile("Look");
        return GetCandidateConfigFromFile("Look");
    }
};

TEST_F(Configs, SaveToFileMatchesTheGoldenFileAndReadsBackFieldByField)
{
    LoadCatalogue();
    CCandidateConfig* c = CreateCandidateConfig("Governor");
    // Holds an ampersand, quotes and angle brackets, so the name survives the round trip only if
    // the writer escapes them and the reader undoes it.
    c->SetDisplayName("Ann & \"Bo\" <Lee>");
    c->ChangeGender(1, 0);
    c->SetElement("Bearded", "1");
    const char* parts[][2] = {{"Body", "BodyA"}, {"Head", "HeadF"}, {"EarLeft", "EarA"}, {"EyeRight", "EyeF"}};
    for (auto& p : parts) c->SetElement(p[0], p[1]);
    // The numbers of the head are all sums of powers of two and need few decimals. They come back
    // from the text as the very same floats, so the loop below can compare with EXPECT_EQ and no
    // tolerance.
    c->SetPartSize(CCandidateConfig::kHead, 1.25f);
    c->SetPartGirth(CCandidateConfig::kHead, 0.5f);
    c->SetPartHeight(CCandidateConfig::kHead, 2.0f);
    c->SetPartLeftRight(CCandidateConfig::kHead, -1.5f);
    c->SetPartUpDown(CCandidateConfig::kHead, 0.125f);
    c->SetPartInOut(CCandidateConfig::kHead, 3.0f);
    c->SetPartYaw(CCandidateConfig::kHead, 0.25f);
    c->SetPartPitch(CCandidateConfig::kHead, -0.75f);
    c->SetPartRoll(CCandidateConfig::kHead, 1.0f);
    c->SetPartFlipped(CCandidateConfig::kEyeRight, 1);
    c->SetPartYaw(CCandidateConfig::kEyeRight, 9.0f);      // an eye writes no rotation
    c->SetMaterialColor(0, 0x80102030u);                   // alpha is not written
    // Moves the material cursor to Skin, slot 2, and the Texture call after it writes to wherever
    // the cursor stands. In the other order the texture would not reach Skin. The bare file name
    // gains the palette-texture folder, as the last path check shows.
    c->SetElement("Material", "Skin");
    c->SetElement("Texture", "Freckles.png");
    c->SetMaterialColor(3, 0x00FF7F01u);
    const std::string path = (dir / "Governor.candidatecfgxml").string();
    ASSERT_EQ(c->SaveToFile(path.c_str()), 1);
    // Compares the whole text, so a change to the order of tags, the number format or the white
    // space fails here even if the reader would still accept the file. An intended change of
    // format needs the golden copy changed with it.
    EXPECT_EQ(bxtest::readFile(path), bxtest::readFile(BX_CANDIDATE_TEST_DATA "/Governor.candidatecfgxml"));

    RegisterCandidateDataFile(path.c_str());
    CCandidateConfig* back = GetCandidateConfigFromFile("Governor");
    ASSERT_NE(back, nullptr);
    // The configuration must be a second object built from the file; otherwise the loops below
    // would compare c with itself.
    ASSERT_NE(back, c);
    EXPECT_EQ(back->GetName(), "Governor");
    EXPECT_STREQ(back->GetDisplayName(), c->GetDisplayName());
    EXPECT_EQ(back->GetGender(), 1);
    EXPECT_EQ(back->GetBearded(), 1);
    for (int32_t slot = 0; slot < CCandidateConfig::kPartCount; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(Name(back->GetPartElement(slot)), Name(c->GetPartElement(slot)));
        // For a slot without an element only its emptiness is compared, not its sizes and offsets.
        if (Name(c->GetPartElement(slot)).empty()) continue;
        EXPECT_EQ(back->GetPartSize(slot), c->GetPartSize(slot));
        EXPECT_EQ(back->GetPartGirth(slot), c->GetPartGirth(slot));
        EXPECT_EQ(back->GetPartHeight(slot), c->GetPartHeight(slot));
        EXPECT_EQ(back->GetPartLeftRight(slot), c->GetPartLeftRight(slot));
        EXPECT_EQ(back->GetPartUpDown(slot), c->GetPartUpDown(slot));
        EXPECT_EQ(back->GetPartInOut(slot), c->GetPartInOut(slot));
        EXPECT_EQ(back->GetPartFlipped(slot), c->GetPartFlipped(slot));
        // The right eye was given a yaw of 9, which the writer leaves out, so it reads back as 0.
        // Its pitch and roll were never set and need no such exception.
        const bool rotation = slot != CCandidateConfig::kEyeRight;
        EXPECT_EQ(back->GetPartYaw(slot), rotation ? c->GetPartYaw(slot) : 0.0f);
        EXPECT_EQ(back->GetPartPitch(slot), c->GetPartPitch(slot));
        EXPECT_EQ(back->GetPartRoll(slot), c->GetPartRoll(slot));
    }
    for (int32_t slot = 0; slot < CCandidateConfig::kMaterialCount; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(back->GetMaterialKind(slot), c->GetMaterialKind(slot));
        // The hair colour 0x80102030 comes back as 0x00102030, because the file holds only red,
        // green and blue.
        EXPECT_EQ(back->GetMaterialColor(slot), c->GetMaterialColor(slot) & 0x00FFFFFFu);
        EXPECT_EQ(back->GetMaterialTexturePath(slot), c->GetMaterialTexturePath(slot));
    }
    EXPECT_EQ(back->GetMaterialTexturePath(2), "gfx\\CandidateElements\\PaletteTextures\\Freckles.png");
    back->Release();
    c->Release();
}

TEST_F(Configs, SaveToFileReportsAFileItCouldNotWrite)
{
    CCandidateConfig* c = CreateCandidateConfig("Nowhere");
    // The writer does not create missing folders. It reports failure through its result of 0, as
    // it does for an empty path.
    EXPECT_EQ(c->SaveToFile((dir / "missing-folder/Nowhere.candidatecfgxml").string().c_str()), 0);
    EXPECT_EQ(c->SaveToFile(""), 0);
    c->Release();
}

TEST_F(Configs, ABodyOnlyConfigurationOfEitherGenderWritesTheShortForm)
{
    LoadCatalogue();
    CCandidateConfig* c = CreateCandidateConfig("Plain");
    // Gender 2 means either, and for it the writer leaves the Sex tag out altogether, as the
    // search below confirms.
    c->ChangeGender(2, 0);
    c->SetElement("Body", "BodyA");
    const std::string path = (dir / "Plain.candidatecfgxml").string();
    ASSERT_EQ(c->SaveToFile(path.c_str()), 1);
    const std::string text = bxtest::readFile(path);
    EXPECT_EQ(text.find("DisplayName"), std::string::npos);
    EXPECT_EQ(text.find("<Sex"), std::string::npos);
    EXPECT_NE(text.find("<Bearded>0</Bearded>"), std::string::npos);
    EXPECT_NE(text.find("<Body Size=\"1.000000\" Girth=\"1.000000\" Height=\"1.000000\" LeftRight=\"0.000000\" "
                        "UpDown=\"0.000000\" InOut=\"0.000000\" Flipped=\"0\">BodyA</Body>"),
              std::string::npos)
        << text;
    // Searching the whole text is enough, since the body is the only part with an element.
    EXPECT_EQ(text.find("Yaw"), std::string::npos);
    // All eight material slots are written by name even though none was set. The names stand here
    // in slot order, Hair being 0 and Shoes 7.
    for (const char* slot : {"Hair", "FacialHair", "Skin", "Shirt", "Jacket", "Accessory", "Pants", "Shoes"})
        EXPECT_NE(text.find(std::string("<Material>") + slot + "</Material>"), std::string::npos) << slot;
    c->Release();
}

// One row of the reader table: body goes inside the root element, and check borrows the
// configuration, which the loop releases.
struct ReaderCase {
    const char* what;
    const char* body;
    std::function<void(CCandidateConfig*)> check;
};

TEST_F(Configs, ReaderEdgeCases)
{
    LoadCatalogue();
    // The reader keeps two cursors, one for the part and one for the material, and size or channel
    // values go to the slot under their cursor. An element's text picks the slot before its
    // attributes count: R=7 on a Material with the text Shirt lands in slot 3. Values that come
    // before any slot was named have no target and are ignored. A channel keeps its low 8 bits, so
    // 300 becomes 300 - 256 = 44.
    const ReaderCase cases[] = {
        {"sex m is male", "<Sex>m</Sex>", [](CCandidateConfig* c) { EXPECT_EQ(c->GetGender(), 0); }},
        {"sex f is female", "<Sex>f</Sex>", [](CCandidateConfig* c) { EXPECT_EQ(c->GetGender(), 1); }},
        {"sex X is either", "<Sex>X</Sex>", [](CCandidateConfig* c) { EXPECT_EQ(c->GetGender(), 2); }},
        {"bearded truncates", "<Bearded>1.9</Bearded>", [](CCandidateConfig* c) { EXPECT_EQ(c->GetBearded(), 1); }},
        {"size before any slot is ignored", "<Size>3</Size><Body>BodyA</Body>",
         [](CCandidateConfig* c) { EXPECT_EQ(c->GetPartSize(0), 1.0f); }},
        {"R before any material is ignored", "<R>9</R>",
         [](CCandidateConfig* c) {
             // Kind -1 marks a slot that was never set; the stray R must not have turned any of
             // the eight into a colour.
             for (int s = 0; s < 8; ++s) EXPECT_EQ(c->GetMaterialKind(s), -1);
         }},
        {"R alone leaves alpha and the other channels 0", "<Material R=\"7\">Shirt</Material>",
         [](CCandidateConfig* c) {
             EXPECT_EQ(c->GetMaterialKind(3), 0);
             EXPECT_EQ(c->GetMaterialColor(3), 0x00070000u);
         }},
        {"300 keeps its low 8 bits", "<Material R=\"300\">Hair</Material>",
         [](CCandidateConfig* c) { EXPECT_EQ(c->GetMaterialColor(0), 44u << 16); }},
        {"an unknown material name keeps the cursor", "<Material>Pants</Material><Material G=\"5\">Cape</Material>",
         [](CCandidateConfig* c) {
             // Cape names no material, so the cursor stays on Pants, slot 6, and the green value
             // meant for Cape is written there.
             EXPECT_EQ(c->GetMaterialColor(6), 5u << 8);
             EXPECT_EQ(c->GetCurrentMaterial(), 6);
         }},
        {"cursors are never reset", "<Head>HeadM</Head><Material>Skin</Material><Size>0.5</Size><B>3</B>",
         [](CCandidateConfig* c) {
             // Naming a material does not disturb the part cursor: Size still reaches the head in
             // slot 1, and B reaches Skin in slot 2.
             EXPECT_EQ(c->GetPartSize(1), 0.5f);
             EXPECT_EQ(c->GetMaterialColor(2), 3u);
         }},
        {"an unknown element leaves the slot empty but takes the cursor", "<Nose Size=\"2\">NoSuchNose</Nose>",
         [](CCandidateConfig* c) {
             // The cursor moves to the nose even though its element is not in the catalogue, so
             // the size is stored for a slot that stays empty.
             EXPECT_EQ(Name(c->GetPartElement(2)), "");
             EXPECT_EQ(c->GetPartSize(2), 2.0f);
         }},
        {"an unparsable float reads 0", "<Body Girth=\"wide\">BodyA</Body>",
         [](CCandidateConfig* c) { EXPECT_EQ(c->GetPartGirth(0), 0.0f); }},
        {"non-finite values read as the field's default",
         "<Head Size=\"nan\" InOut=\"inf\" Height=\"-INF\" Yaw=\"1e999\">HeadM</Head>",
         [](CCandidateConfig* c) {
             // Sizes fall back to 1, offsets and rotations to 0; 1e999 is too large and counts as
             // infinite. This differs from the row before, where text that is no number at all
             // gives a girth of 0 and not the default 1.
             EXPECT_EQ(c->GetPartSize(1), 1.0f);
             EXPECT_EQ(c->GetPartInOut(1), 0.0f);
             EXPECT_EQ(c->GetPartHeight(1), 1.0f);
             EXPECT_EQ(c->GetPartYaw(1), 0.0f);
         }},
        {"a texture from another folder lands in the palette-texture folder",
         "<Material Texture=\"Gfx\\Other\\Stripes.dds\">Jacket</Material>",
         [](CCandidateConfig* c) {
             // Only the file name Stripes.dds is kept from the path, and the fixed folder is put
             // before it.
             EXPECT_EQ(c->GetMaterialKind(4), 1);
             EXPECT_EQ(c->GetMaterialTexturePath(4), "gfx\\CandidateElements\\PaletteTextures\\Stripes.dds");
         }},
        {"a texture never leaves the palette-texture folder",
         "<Material Texture=\"..\\..\\..\\Saves\\x.png\">Jacket</Material>"
         "<Material Texture=\"C:evil.png\">Pants</Material><Material Texture=\"../\">Shoes</Material>",
         [](CCandidateConfig* c) {
             // Everything up to the last slash, backslash or colon is cut off. For the shoes
             // nothing is left after the cut, and an empty name leaves the slot unset instead of
             // giving it a path that is only the folder.
             EXPECT_EQ(c->GetMaterialTexturePath(4), "gfx\\CandidateElements\\PaletteTextures\\x.png");
             EXPECT_EQ(c->GetMaterialTexturePath(6), "gfx\\CandidateElements\\PaletteTextures\\evil.png");
             EXPECT_EQ(c->GetMaterialKind(7), -1);
         }},
        {"the file's internal name does not replace the first", "<InternalName>Other</InternalName>",
         [](CCandidateConfig* c) { EXPECT_EQ(c->GetName(), "Look"); }},
    };
    for (const ReaderCase& t : cases) {
        SCOPED_TRACE(t.what);
        CCandidateConfig* c = Read(t.body);
        // Stops at the first row that could not be read, since the check would dereference null.
        ASSERT_NE(c, nullptr);
        t.check(c);
        c->Release();
    }
}

TEST_F(Configs, AccessorsIgnoreSlotsOutOfRange)
{
    LoadCatalogue();
    CCandidateConfig* c = CreateCandidateConfig("Range");
    CCandidateElement* body = GetCandidateElementByName("BodyA");
    // 15 and 17 lie close above the real slots; 17 is also the type of an element whose file names
    // none, so such a number must not reach the arrays.
    for (int32_t slot : {-1, 15, 17, 1000}) {
        c->SetPartElement(slot, body);
        c->SetPartSize(slot, 5.0f);
        c->SetPartFlipped(slot, 1);
        EXPECT_EQ(c->GetPartElement(slot), nullptr);
        // Out of range reads as 0, not as the default size of 1 that a real slot has.
        EXPECT_EQ(c->GetPartSize(slot), 0.0f);
        EXPECT_EQ(c->GetPartFlipped(slot), 0);
    }
    // 8 is the first number past the material slots, and 13 is the hat's slot among the parts,
    // which must not be taken for a material.
    for (int32_t slot : {-1, 8, 13}) {
        c->SetMaterialColor(slot, 0xFFFFFFFFu);
        EXPECT_EQ(c->GetMaterialKind(slot), -1);
        EXPECT_EQ(c->GetMaterialColor(slot), 0u);
        EXPECT_EQ(c->GetMaterialTexture(slot), nullptr);
    }
    EXPECT_EQ(body->GetRefCount(), 2);   // the registry's and ours: nothing was stored
    body->Release();
    c->Release();
}

TEST_F(Configs, CopyFromSharesElementsAndTexturesWithAReferenceEach)
{
    LoadCatalogue();
    CCandidateConfig* a = CreateCandidateConfig("A");
    a->SetElement("Head", "HeadM");
    a->SetPartSize(1, 1.5f);
    CTextureWrapper* texture = new CTextureWrapper();
    texture->SetResourceName("gfx\\CandidateElements\\PaletteTextures\\Wool.png");
    // The test's own reference. A new wrapper starts at zero, so this one and the one the
    // configuration takes make the 2 expected below.
    texture->AddRef();
    a->SetMaterialTexture(4, texture);
    // Changes no material and only moves the cursor to slot 7, so that the copied cursor can be
    // told from its starting value.
    a->SetElement("Material", "Shoes");
    EXPECT_EQ(texture->GetRefCount(), 2);
    CCandidateElement* head = GetCandidateElementByName("HeadM");
    // Read after the test took its own reference, so the copy must raise it by exactly one
    // whatever the registry and configuration A hold.
    const LONG headRefs = head->GetRefCount();

    CCandidateConfig* b = CreateCandidateConfig("B");
    b->CopyFrom(*a);
    // The copy takes the name as well: B now calls itself A.
    EXPECT_EQ(b->GetName(), "A");
    // One each for the test, A and B: the texture object is shared, not duplicated.
    EXPECT_EQ(texture->GetRefCount(), 3);
    EXPECT_EQ(head->GetRefCount(), headRefs + 1);
    EXPECT_EQ(b->GetPartSize(1), 1.5f);
    EXPECT_EQ(b->GetMaterialTexturePath(4), "gfx\\CandidateElements\\PaletteTextures\\Wool.png");
    EXPECT_EQ(b->GetCurrentPart(), 1);
    EXPECT_EQ(b->GetCurrentMaterial(), 7);
    CTextureWrapper* shared = b->GetMaterialTexture(4);
    EXPECT_EQ(shared, texture);
    shared->Release();

    auto* c = new CCandidateConfig(*b);   // the copy constructor does the same
    // An object made with new has no reference yet; without this one the Release below would have
    // nothing to give back.
    c->AddRef();
    EXPECT_EQ(texture->GetRefCount(), 4);
    c->Release();
    a->Release();
    b->Release();
    // With the configurations gone, this drops the manager's references too. A count of 1 for both
    // objects then shows that every copy returned what it took, leaving only the test's own.
    ResetCandidateManager();
    EXPECT_EQ(texture->GetRefCount(), 1);
    EXPECT_EQ(head->GetRefCount(), 1);
    head->Release();
    texture->Release();
}

TEST_F(Configs, RandomizeDrawsVisibleUnlockedFittingPartsAndKeepsTheTwinsEqual)
{
    LoadCatalogue();
    std::set<int32_t> genders;
    std::set<std::string> shirts;
    // Enough rounds for both genders and both shirts to turn up. With even odds the chance that
    // one gender never appears in 40 draws is 2 in 2 to the 40th.
    for (int round = 0; round < 40; ++round) {
        CCandidateConfig* c = CreateCandidateConfig("Random");
        c->SetElement("Bearded", "1");
        // Size and yaw are set beforehand to show what a draw does to them: the size stays at 1.5,
        // while the yaw goes back to 0.
        c->SetPartSize(CCandidateConfig::kHead, 1.5f);
        c->SetPartYaw(CCandidateConfig::kHead, 2.0f);
        c->Randomize();
        const int32_t g = c->GetGender();
        genders.insert(g);
        EXPECT_EQ(c->GetBearded(), 1);
        EXPECT_EQ(Name(c->GetPartElement(1)), g == 1 ? "HeadF" : "HeadM");
        EXPECT_EQ(Name(c->GetPartElement(5)), g == 1 ? "EyeF" : "EyeM");
        // The right eye repeats the left one. The two eyes must never come from separate draws
        // that could differ.
        EXPECT_EQ(Name(c->GetPartElement(6)), Name(c->GetPartElement(5)));
        EXPECT_EQ(Name(c->GetPartElement(4)), "EarA");
        EXPECT_EQ(Name(c->GetPartElement(11)), "BrowA");
        EXPECT_EQ(Name(c->GetPartElement(13)), "");    // hidden and locked hats are never drawn
        EXPECT_EQ(Name(c->GetPartElement(2)), "");     // no nose in the catalogue: the slot stays
        EXPECT_EQ(c->GetPartSize(1), 1.5f);
        EXPECT_EQ(c->GetPartYaw(1), 0.0f);
        EXPECT_EQ(c->GetMaterialColor(0), 0xFF0000C8u);   // the hair palette's one colour
        // Reduces the outcome to one text per palette entry: a colour counts as Red, a texture as
        // its path. The set after the loop must then hold both.
        shirts.insert(c->GetMaterialKind(3) == 0 ? "Red" : c->GetMaterialTexturePath(3));
        EXPECT_EQ(c->GetMaterialKind(2), -1);             // no skin palette
        c->Release();
    }
    EXPECT_EQ(genders, (std::set<int32_t>{0, 1}));
    EXPECT_EQ(shirts, (std::set<std::string>{"Red", "gfx\\CandidateElements\\PaletteTextures\\Plaid.png"}));

    // Registering the tag with 1 unlocks the hat that needs it. The hidden hat stays excluded, so
    // a single candidate is left and one draw is enough.
    contenttest::UnlockableTags()["WON_TEXAS"] = 1;
    CCandidateConfig* c = CreateCandidateConfig("Unlocked");
    c->RandomizePart(CCandidateConfig::kHat);
    EXPECT_EQ(Name(c->GetPartElement(13)), "HatLocked");
    c->Release();
}

TEST_F(Configs, ChangeGenderRefitsOnlyPartsThatNoLongerFit)
{
    LoadCatalogue();
    CCandidateConfig* c = CreateCandidateConfig("Switch");
    // The head and both eyes fit only male candidates, while the body and the ear fit either
    // gender, so the refit has parts to replace and parts to leave.
    const char* parts[][2] = {{"Body", "BodyA"}, {"Head", "HeadM"}, {"EyeLeft", "EyeM"}, {"EyeRight", "EyeM"},
                              {"EarLeft", "EarA"}};
    for (auto& p : parts) c->SetElement(p[0], p[1]);
    // Serves as a marker. A drawn part loses its yaw, and EarA is the catalogue's only ear, so its
    // name alone could not show whether it was drawn again.
    c->SetPartYaw(CCandidateConfig::kEarLeft, 0.5f);
    c->ChangeGender(1, 0);
    EXPECT_EQ(c->GetGender(), 1);
    EXPECT_EQ(Name(c->GetPartElement(1)), "HeadM");    // no refit asked for

    // The gender is already 1, yet the parts are refitted: the second argument decides this, not
    // whether the gender changes.
    c->ChangeGender(1, 1);
    EXPECT_EQ(Name(c->GetPartElement(0)), "BodyA");
    EXPECT_EQ(Name(c->GetPartElement(1)), "HeadF");
    EXPECT_EQ(Name(c->GetPartElement(5)), "EyeF");
    EXPECT_EQ(Name(c->GetPartElement(6)), "EyeF");
    EXPECT_EQ(Name(c->GetPartElement(3)), "EarA");
    EXPECT_EQ(c->GetPartYaw(3), 0.5f);                  // a part that fits is not drawn again
    c->Release();
}

} // namespace
