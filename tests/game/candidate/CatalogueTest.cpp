// The catalogue's readers: elements, materials and palettes read through the generic loader.
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateMaterial.h"
#include "game/candidate/CCandidateMaterialPalette.h"
#include "tests/game/candidate/CandidateFixture.h"
#include "tests/game/content/ContentStandIns.h"

using candidatetest::CandidateFixture;

namespace {

class Catalogue : public CandidateFixture {};

// One row of the reader table. The check borrows the element and must not release it, because the
// loop at the end of the test gives the reference back once check returns.
struct ElementCase {
    const char* what;
    const char* xml;   // one CandidateElement named "E"
    std::function<void(CCandidateElement*)> check;
};

TEST_F(Catalogue, ElementReader)
{
    // Every row names its element E, so the expectations hold only if the lookup after each load
    // answers with the element just read. In the unknown-type row the attribute Hat is applied
    // first and gives type 13; the child element's text Eyes then matches no type name and leaves
    // 13 standing, so a failed match neither clears the field nor restores its default.
    const ElementCase cases[] = {
        {"defaults", "<CandidateElement InternalName=\"E\"><Note>x</Note></CandidateElement>",
         [](CCandidateElement* e) {
             // The only child, Note, feeds none of the checked fields, so these are the values an
             // element has when its file says nothing. Sex 2 is also what the either row expects:
             // an element without a Sex entry fits both genders.
             EXPECT_EQ(e->GetType(), 17);
             EXPECT_EQ(e->GetSex(), 2);
             EXPECT_EQ(e->IsHidden(), 0);
             EXPECT_FLOAT_EQ(e->GetMinSize(), 0.1f);
             EXPECT_FLOAT_EQ(e->GetMinInOut(), -5.0f);
             EXPECT_FLOAT_EQ(e->GetMaxGirth(), 2.0f);
             EXPECT_FLOAT_EQ(e->GetMaxUpDown(), 5.0f);
             EXPECT_FLOAT_EQ(e->GetDefaultHeight(), 1.0f);
             EXPECT_FLOAT_EQ(e->GetDefaultLeftRight(), 0.0f);
         }},
        {"type letter case ignored", "<CandidateElement InternalName=\"E\"><Type>EYE</Type></CandidateElement>",
         [](CCandidateElement* e) { EXPECT_EQ(e->GetType(), 5); }},
        {"an unknown type keeps the old", "<CandidateElement InternalName=\"E\" Type=\"Hat\"><Type>Eyes</Type></CandidateElement>",
         [](CCandidateElement* e) { EXPECT_EQ(e->GetType(), 13); }},
        {"sex either fits both", "<CandidateElement InternalName=\"E\"><Sex>either</Sex></CandidateElement>",
         [](CCandidateElement* e) { EXPECT_EQ(e->GetSex(), 2); }},
        {"sex f", "<CandidateElement InternalName=\"E\"><Sex>f</Sex></CandidateElement>", [](CCandidateElement* e) { EXPECT_EQ(e->GetSex(), 1); }},
        {"texts and limits as elements or attributes",
         "<CandidateElement InternalName=\"E\" DisplayName=\"Top hat\" MaxSize=\"3.5\"><ModelFileName>hat.x</ModelFileName>"
         "<AttachmentPoint>Head</AttachmentPoint><IconFileName>i.png</IconFileName><TextureFileName>t.png</TextureFileName>"
         "<UnlockDescription>Win</UnlockDescription><MinLeftRight>oops</MinLeftRight><Hidden>x</Hidden></CandidateElement>",
         [](CCandidateElement* e) {
             EXPECT_STREQ(e->GetDisplayName(), "Top hat");
             EXPECT_STREQ(e->GetModelFileName(), "hat.x");
             EXPECT_STREQ(e->GetAttachmentPoint(), "Head");
             EXPECT_STREQ(e->GetIconFileName(), "i.png");
             EXPECT_STREQ(e->GetTextureFileName(), "t.png");
             EXPECT_STREQ(e->GetUnlockDescription(), "Win");
             EXPECT_FLOAT_EQ(e->GetMaxSize(), 3.5f);
             // The text oops holds no number and the limit becomes 0, so a bad value is not the
             // same as a missing one. Hidden with the text x likewise reads as 0, which leaves the
             // element visible.
             EXPECT_FLOAT_EQ(e->GetMinLeftRight(), 0.0f);
             EXPECT_EQ(e->IsHidden(), 0);
         }},
        {"unlocked-by registers its tag", "<CandidateElement InternalName=\"E\"><UnlockedBy>WON_OHIO</UnlockedBy></CandidateElement>",
         [](CCandidateElement* e) {
             EXPECT_STREQ(e->GetUnlockedBy(), "WON_OHIO");
             // Uses count because indexing the map would insert the tag and make the check pass by
             // itself. Only the tag's presence is tested, not the value stored for it.
             EXPECT_EQ(contenttest::UnlockableTags().count("WON_OHIO"), 1u);
         }},
    };
    for (const ElementCase& t : cases) {
        SCOPED_TRACE(t.what);
        LoadData("e.xml", std::string("<Data>") + t.xml + "</Data>");
        CCandidateElement* e = GetCandidateElementByName("E");
        // Ends the whole test at the first row whose element is missing, since the check would
        // dereference the null pointer.
        ASSERT_NE(e, nullptr);
        t.check(e);
        e->Release();
    }
}

// One row of the channel table: attributes is spliced into the material's opening tag, and color
// is the expected value with alpha in the top byte, then red, green and blue. Kind is -1 for a
// material with nothing set and 0 for a colour.
struct MaterialCase {
    const char* attributes;
    int32_t kind;
    uint32_t color;
};

TEST_F(Catalogue, MaterialChannels)
{
    // One channel is enough to make the material a colour, and channels not given stay 0, alpha
    // included. Each number keeps its low 8 bits: 256 becomes 0 while the kind still turns to 0,
    // and -1 becomes 255, giving 0x0000FF00 for green. The twenty-digit red also ends as 255.
    const MaterialCase cases[] = {
        {"", -1, 0},
        {"R=\"255\"", 0, 0x00FF0000u},
        {"B=\"256\"", 0, 0},
        {"A=\"255\" R=\"1\" G=\"2\" B=\"3\"", 0, 0xFF010203u},
        {"G=\"-1\"", 0, 0x0000FF00u},
        {"R=\"99999999999999999999\"", 0, 0x00FF0000u},
    };
    for (const MaterialCase& t : cases) {
        SCOPED_TRACE(t.attributes);
        LoadData("m.xml", std::string("<Data><CandidateMaterial InternalName=\"M\" ") + t.attributes +
                              "><Note>x</Note></CandidateMaterial></Data>");
        CCandidateMaterial* m = GetCandidateMaterialByName("M");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetKind(), t.kind);
        EXPECT_EQ(m->GetColor(), t.color);
        m->Release();
    }
}

TEST_F(Catalogue, TextureMaterialsAskTheResourceManagerAndStayTexturesWithoutAFile)
{
    // Static, so the pointer handed to the resource manager hook stays valid after the test body
    // has returned.
    static CResourceManager resources;
    CResourceManager* manager = &resources;
    std::vector<std::string> asked;
    contenttest::SetResourceManager([manager] { return manager; });
    contenttest::SetTextureFunction([&](const char* name, bool create, bool, bool warn, int32_t) -> CTextureWrapper* {
        asked.push_back(name);
        EXPECT_TRUE(create);
        EXPECT_TRUE(warn);
        // Plays the part of a file that does not exist: the material gets no texture, and the
        // checks on Gone show what it keeps anyway.
        if (std::string(name) == "Missing.png") return nullptr;
        auto* t = new CTextureWrapper();
        t->SetResourceName(name);
        // A new wrapper starts without references, so the one added here is the reference that
        // goes to the caller along with the pointer.
        t->AddRef();
        return t;
    });
    LoadData("t.xml", "<Data><CandidateMaterial InternalName=\"Wool\" R=\"5\"><Texture>Gfx\\Wool.png</Texture>"
                      "</CandidateMaterial><CandidateMaterial InternalName=\"Gone\"><Texture>Missing.png</Texture>"
                      "</CandidateMaterial></Data>");
    EXPECT_EQ(asked, (std::vector<std::string>{"Gfx\\Wool.png", "Missing.png"}));   // no folder added
    CCandidateMaterial* wool = GetCandidateMaterialByName("Wool");
    // Wool carries R=5 as an attribute, which alone would make it a colour. The Texture child read
    // after it switches the kind to 1, and the colour then reads 0.
    EXPECT_EQ(wool->GetKind(), 1);
    EXPECT_EQ(wool->GetColor(), 0u);
    CTextureWrapper* t = wool->GetTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetResourceName(), "Gfx\\Wool.png");
    // GetTexture returned a reference of its own, which is given back here.
    t->Release();
    CCandidateMaterial* gone = GetCandidateMaterialByName("Gone");
    // The kind records what the file asked for, not what could be loaded: without a texture the
    // material still has kind 1 and keeps the path. Only the later SetColor turns it into a
    // colour.
    EXPECT_EQ(gone->GetKind(), 1);
    EXPECT_EQ(gone->GetTexture(), nullptr);
    EXPECT_EQ(gone->GetTexturePath(), "Missing.png");
    gone->SetColor(0x11223344u);
    EXPECT_EQ(gone->GetKind(), 0);
    wool->Release();
    gone->Release();
}

TEST_F(Catalogue, PalettesListRegisteredMaterialsInFileOrder)
{
    LoadData("p.xml", R"(<Data>
      <CandidateMaterial InternalName="One"><R>1</R></CandidateMaterial>
      <CandidateMaterialPalette InternalName="P" MaterialID="shoes">
        <Material>Two</Material><Material>One</Material><Material>One</Material>
      </CandidateMaterialPalette>
      <CandidateMaterial InternalName="Two"><R>2</R></CandidateMaterial>
      <CandidateMaterialPalette InternalName="Q"><MaterialID>Hat</MaterialID></CandidateMaterialPalette>
    </Data>)");
    // The file writes shoes in lower case, and it still selects slot 7.
    CCandidateMaterialPalette* p = FindPaletteForSlot(7);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName(), "P");
    // Two is not registered yet when P is read and is dropped, while One is listed twice and
    // counted twice. That leaves indices 0 and 1 as the valid ones.
    ASSERT_EQ(p->GetMaterialCount(), 2);   // "Two" came later in the file
    CCandidateMaterial* out = nullptr;
    CCandidateMaterial* first = p->GetMaterial(0, &out);
    // The return value and the out parameter are the same pointer and share one reference, so a
    // single Release follows.
    EXPECT_EQ(first, out);
    EXPECT_EQ(first->GetName(), "One");
    first->Release();
    EXPECT_EQ(p->GetMaterial(2), nullptr);
    EXPECT_EQ(p->GetMaterial(-1), nullptr);
    p->Release();
    // Hat is the name of a part, number 13 among the element types, and not of a material. The
    // loop therefore runs up to 13 to show that Q is not found under that number either. Slots
    // without a palette give null and are passed over.
    for (int32_t slot = -1; slot <= 13; ++slot) {
        CCandidateMaterialPalette* q = FindPaletteForSlot(slot);
        if (q) {
            EXPECT_EQ(q->GetName(), "P") << slot;   // "Q" serves no slot
            q->Release();
        }
    }
}

} // namespace
