// The editor's pages drawn offscreen from their shipped packs with shipped element pictures: a
// PNG per page in "creator-shots", thumbnails, the locked picture and the swatches' tints.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/CCustomListBox.h"
#include "game/campaign/Unlockables.h"
#include "game/candidate/CCandidateBodyWnd.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateFaceWnd.h"
#include "game/candidate/CCandidateGridEntryWnd.h"
#include "game/candidate/CCandidateHairWnd.h"
#include "game/candidate/CCandidateHeadWnd.h"
#include "game/candidate/CCandidateManager.h"
#include "tests/game/candidate/QuietEditor.h"
#include "tests/game/screens/CampaignScreenDraw.h"

namespace {

// Fixture that opens no particular screen and sends its pictures to "creator-shots". The test
// makes its own catalogue, editor and sheet, so the fixture only has to add elements and read
// pixels back.
class EditorPagesDraw : public screendraw::CampaignScreenDraw {
protected:
    void SetUp() override { StartScreens({}, "creator-shots", 0, false); }
    void TearDown() override
    {
        // The screens go first and the element registries after them, so cells still on a page do
        // not outlive the catalogue they show.
        CampaignScreenDraw::TearDown();
        ReleaseCandidateRegistries(0);
    }
    // Adds one element of sex 2, which suits either gender, so the pages' gender filter cannot
    // drop it. The reference from the create call is given back here; the test relies on the
    // catalogue to keep the element.
    static void Element(const char* name, int32_t type, const char* icon, const char* lockTag = "")
    {
        CCandidateElement* e = CreateCandidateElement(name);
        e->SetType(type);
        e->SetSex(2);
        e->SetIconFileName(icon);
        e->SetUnlockedBy(lockTag);
        e->Release();
    }
    // Samples the single pixel in the middle of the control's screen rectangle, so the control
    // must have been on show in the latest drawing.
    uint32_t Centre(MWin* control) const
    {
        const RECT r = control->GetScreenRect();
        return PixelAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

TEST_F(EditorPagesDraw, EveryPageDrawsItsGridsThumbnailsAndSwatches)
{
    // The tag is registered but never given a value, which leaves B_Stout locked for the whole
    // test.
    RegisterUnlockableTag("PagesDrawLocked");
    Element("A_Slim", CCandidateElement::kBody, "BodySlim_Icon.png");
    Element("B_Stout", CCandidateElement::kBody, "BodyStout_Icon.png", "PagesDrawLocked");
    Element("A_Nose", CCandidateElement::kNose, "BodySlim_Icon.png");
    Element("A_Hat", CCandidateElement::kHat, "BodyAverage_Icon.png");
    Element("A_Mouth", CCandidateElement::kMouth, "MouthFlat_Icon.png");
    auto* editor = new creatortest::QuietEditor(m_root);
    SetCandidateWnd(editor);
    auto* sheet = new MWin(m_root);
    sheet->SetPosition(40, 20);
    sheet->SetSize(420, 690);
    sheet->Show();
    CCandidatePageWnd* pages[4] = {new CCandidateBodyWnd(sheet), new CCandidateHeadWnd(sheet), new CCandidateHairWnd(sheet),
                                   new CCandidateFaceWnd(sheet)};
    const char* shots[4] = {"page-body", "page-head", "page-hair", "page-face"};
    CCandidateConfig* config = CreateCandidateConfig("PagesDrawLook");
    // Material 4 is the jacket and 2 the skin. Their strong red and strong blue are told apart
    // below by single channels.
    config->SetMaterialColor(4, 0xFFD02020u);
    config->SetMaterialColor(2, 0xFF2040E0u);
    // With all four hidden first, each shot holds one page and the pixels counted belong to it.
    for (CCandidatePageWnd* page : pages) page->Hide(0);
    for (int i = 0; i < 4; ++i) {
        pages[i]->RefreshSwatches(config);
        pages[i]->Show();
        Draw(shots[i]);
        // Pages are laid over the editor's sheet: their controls paint, the gaps stay clear.
        EXPECT_GT(Painted(pages[i]), pages[i]->GetWidth() * pages[i]->GetHeight() / 5) << shots[i];
        // The first section's bullet (a light disc at 8,8, 22 across): its top, above its text.
        const POINT bullet = pages[i]->LocalToScreen(8 + 11, 8 + 4);
        // The point is 11 across, half the disc's 22, and 4 down from its top edge, which misses
        // the text drawn lower in the disc.
        const uint32_t disc = PixelAt(bullet.x, bullet.y);
        EXPECT_TRUE((disc & 0xFF) > 0xC0 && (disc >> 8 & 0xFF) > 0xC0 && (disc >> 16 & 0xFF) > 0xC0)
            << shots[i] << " " << std::hex << disc;
        pages[i]->Hide(0);
    }
    // The body page: the jacket swatch shows red, the unlocked thumbnail differs from the locked one.
    pages[0]->Show();
    // The last picture from the loop shows the face page, so the body page has to be drawn anew
    // before its pixels are read.
    Draw("page-body-again");
    const uint32_t jacket = Centre(pages[0]->GetControl(CCandidateBodyWnd::kJacketSwatch));
    // The shift binds before the mask, so this is the red byte: 0xD0 (208) against a floor of 160.
    // The blue byte, 0x20 (32), must stay under 96.
    EXPECT_GT(jacket >> 16 & 0xFF, 0xA0u) << std::hex << jacket;
    EXPECT_LT(jacket & 0xFF, 0x60u) << std::hex << jacket;
    CCustomListBox* bodies = pages[0]->GetGrid(CCandidateBodyWnd::kBodyGrid);
    ASSERT_EQ(bodies->GetEntryCount(), 2);
    auto* open = dynamic_cast<CCandidateGridEntryWnd*>(bodies->GetEntries()[0]);
    auto* locked = dynamic_cast<CCandidateGridEntryWnd*>(bodies->GetEntries()[1]);
    ASSERT_TRUE(open && locked);
    EXPECT_NE(open->GetElement(), nullptr);
    // A locked cell gives out no element, yet it still has to paint a picture of its own.
    EXPECT_EQ(locked->GetElement(), nullptr);
    EXPECT_GT(Painted(open->GetControl(CCandidateGridEntryWnd::kPicture)), 0);
    EXPECT_GT(Painted(locked->GetControl(CCandidateGridEntryWnd::kPicture)), 0);
    EXPECT_NE(Centre(open), Centre(locked));
    pages[0]->Hide(0);
    pages[1]->Show();
    Draw("page-head-skin");
    const uint32_t skin = Centre(pages[1]->GetControl(CCandidateHeadWnd::kSkinSwatch));
    // The low byte is blue: the skin colour has 0xE0 (224) there, above the floor of 160.
    EXPECT_GT(skin & 0xFF, 0xA0u) << std::hex << skin;
    config->Release();
    SetCandidateWnd(nullptr);
}

}   // namespace
