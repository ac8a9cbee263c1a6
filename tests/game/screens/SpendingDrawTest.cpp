// The spending dialogs and the newspaper drawn offscreen at 1280x720 from their shipped packs over a small campaign
// world with the shipped interest groups: panels, buttons and the party tints of the item slots
// read back as pixels, and a screenshot of each under the build folder ("spending-shots") for
// review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IRenderer.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CEndorsementXML.h"
#include "game/content/CScenario.h"
#include "game/content/InterestGroup.h"
#include "game/content/classCandidateFromFile.h"
#include "game/campaign/PopupPayloads.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CNewsItemEntry.h"
#include "game/screens/CNewsWnd.h"
#include "game/screens/CNewspaperWnd.h"
#include "game/campaign/CPoliticalCapitalMessageData.h"
#include "game/screens/CPoliticalCapitalWnd.h"
#include "game/screens/InterestGroupWnd.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameFlowServices.h"
#include "platform/d3d9/D3DXTexture.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/game/screens/CampaignScreenDraw.h"
#include "tests/support/TestPaths.h"

// Puts one spending or news dialog at a time under m_root, fills it with a small amount of
// campaign state, draws a frame and judges the result by the pixels read back. A test builds the
// window, asserts that it is Ready, gives it its content, shows it and calls Draw with a
// screenshot name; PixelAt and Painted then read that last frame, so state changed after a Draw
// needs another Draw before it can be checked. The free functions at the top answer the shell
// calls the screens link against and do nothing.
void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

namespace {

using namespace screendraw;

// Adds only the set-up these dialogs share; m_root and m_manager are inherited from
// CampaignScreenDraw.
class SpendingDraw : public CampaignScreenDraw {
protected:
    void SetUp() override
    {
        StartScreens({"PoliticalCapitalWnd.str", "SpecialInterestWnd.str", "ActivistDesc.str", "Errors.str", "NewspaperWnd.str",
                      "NewsWnd.str"},
                     "spending-shots", 0, false);
        // A fatal assertion inside StartScreens returns from that function alone, so the failure
        // has to be asked for here or the next line would use a world that may not have been
        // built.
        if (HasFatalFailure()) return;
        // The structure definitions hold the yields behind the weekly figures in the capital
        // dialog's footer.
        GetWorld()->BuildStructureDefinitions();
    }
};

TEST_F(SpendingDraw, TheEndorseViewTintsItsSlotsByTheGroupsParties)
{
    classWorld* world = GetWorld();
    // The groups go straight into the scenario's own map, where ListEndorsements finds them later.
    // The count is asserted, not just expected, because list[slot] below is indexed for a full
    // page of ten slots.
    ASSERT_EQ(LoadEndorsementsFile((bxtest::contentDir() / "Data" / "English" / "Endorsements" / "USAModern.BX2EndorsementsXML").string().c_str(),
                                   world->GetScenario()->Endorsements()),
              16);
    world->GetPlayer(0)->AdjustPRClout(11);
    auto* capital = new CPoliticalCapitalWnd(m_root);
    ASSERT_TRUE(Ready(capital));
    // Hidden, then payload, then Show is the order in which a popup opens: the payload picks and
    // builds the view before the window becomes visible.
    capital->Hide(0);
    auto* payload = new CPoliticalCapitalMessageData(CPoliticalCapitalMessageData::kEndorseView);
    // This reference belongs to the window, which releases it inside ReceiveMessageData. The test
    // keeps none of its own, so payload must not be used after that call.
    payload->AddRef();
    capital->ReceiveMessageData(payload);
    capital->Show();
    Draw("endorsements");
    ExpectPainted(capital->GetControl(CPoliticalCapitalWnd::kWorkarea));
    ExpectPainted(capital->GetControl(CPoliticalCapitalWnd::kConfirm));
    // Each slot's frame shows its group's party colour: a left group's is bluer than it is red, a
    // right group's redder than it is blue.
    std::vector<CSpecialInterest*> list;
    // On the first page slot n shows entry n of this list, which is what lets a slot's pixel be
    // compared with list[slot]'s party.
    world->ListEndorsements(&list);
    // Counts the slots that were really compared, so the loop cannot pass by finding no group of
    // party 0 or 1.
    int checked = 0;
    for (int32_t slot = 0; slot < CPoliticalCapitalWnd::kSlots; ++slot) {
        const MWin* button = capital->GetControl(CPoliticalCapitalWnd::SlotControl(slot, CPoliticalCapitalWnd::kButton));
        const POINT at = button->LocalToScreen(0, 0);
        // Samples the middle of the button's last pixel row. A button at (200, 300) that is 100
        // wide and 40 high is read at (250, 339); height without the minus one would already lie
        // below it.
        const uint32_t edge = PixelAt(at.x + button->GetWidth() / 2, at.y + button->GetHeight() - 1);
        // Red is bits 16 to 23 and blue the low byte: 0x2040C0 gives red 32 and blue 192, which
        // passes the party-0 test because 192 is more than 32 + 40.
        const uint32_t red = (edge >> 16) & 0xFF, blue = edge & 0xFF;
        if (list[slot]->GetPolParty() == 0) {
            EXPECT_GT(blue, red + 40) << slot << std::hex << " " << edge;
            ++checked;
        }
        if (list[slot]->GetPolParty() == 1) {
            EXPECT_GT(red, blue + 40) << slot << std::hex << " " << edge;
            ++checked;
        }
    }
    // At least five of the ten slots must have had a party colour to test; groups of other parties
    // are skipped above.
    EXPECT_GT(checked, 4);
    // The selected group's large picture and the slot icons are drawn.
    EXPECT_GT(Painted(capital->GetControl(CPoliticalCapitalWnd::SlotControl(0, CPoliticalCapitalWnd::kSlotPicture))), 1000);
    // The pointer is tested first so that an unbound control fails the expectation instead of
    // being dereferenced. Sixteen groups do not fit in ten slots, so the button must be visible.
    EXPECT_TRUE(capital->GetControl(CPoliticalCapitalWnd::kNextPage) &&
                !capital->GetControl(CPoliticalCapitalWnd::kNextPage)->IsHiddenInTree());
    // Moves on by ten positions, so groups 10 to 15 fill the first six slots of the second page.
    capital->ShowPage(1);
    Draw("endorsements-page-2");
    ExpectPainted(capital->GetControl(CPoliticalCapitalWnd::kWorkarea));
    capital->Hide(0);
}

TEST_F(SpendingDraw, TheHireViewAndTheSpecialInterestDialog)
{
    classPlayer* player = GetWorld()->GetPlayer(0);
    player->AdjustPoliticalCapital(14);
    // Slots count up from kind 14, so kind 20 sits in slot 6 (20 - 14). Having been hired once, it
    // comes up disabled, and that is the slot read for grey below.
    player->CountHire(TypeToActivistIndex(20));
    auto* capital = new CPoliticalCapitalWnd(m_root);
    ASSERT_TRUE(Ready(capital));
    capital->Hide(0);
    // The view can also be chosen directly, without a payload, as long as it is built before Show.
    capital->ShowHireView();
    capital->Show();
    Draw("hire");
    ExpectPainted(capital->GetControl(CPoliticalCapitalWnd::kWorkarea));
    // A party-0 slot is blue at its edge; the priced-out speech writer's is grey.
    auto edge = [&](int32_t slot) {
        const MWin* button = capital->GetControl(CPoliticalCapitalWnd::SlotControl(slot, CPoliticalCapitalWnd::kButton));
        const POINT at = button->LocalToScreen(0, 0);
        return PixelAt(at.x + button->GetWidth() / 2, at.y + button->GetHeight() - 1);
    };
    // Slot 1 is kind 15, which is still for hire; slot 6 is the kind counted as hired above.
    const uint32_t hire = edge(1), disabled = edge(6);
    EXPECT_GT(hire & 0xFF, ((hire >> 16) & 0xFF) + 40) << std::hex << hire;
    const int r = (disabled >> 16) & 0xFF, g = (disabled >> 8) & 0xFF, b = disabled & 0xFF;
    // Grey means the three channels lie close together. 0x808890 gives 16 + 8 = 24 and passes,
    // while pure blue gives 255 + 255 = 510.
    EXPECT_LT(std::abs(r - b) + std::abs(g - b), 40) << std::hex << disabled;
    EXPECT_GT(Painted(capital->GetControl(CPoliticalCapitalWnd::kLevelPicture1)), 100);
    capital->Hide(0);

    // The capital dialog was hidden first so that it does not appear in this dialog's frame.
    auto* interest = new CSpecialInterestWnd(m_root);
    ASSERT_TRUE(Ready(interest));
    interest->Show();
    Draw("special-interests");
    ExpectPainted(interest->GetControl(CSpecialInterestWnd::kBackground));
    ExpectPainted(interest->GetControl(CSpecialInterestWnd::kHireButton));
    ExpectPainted(interest->GetControl(CSpecialInterestWnd::kEndorseButton));
    ExpectPainted(interest->GetControl(CSpecialInterestWnd::kBuildCapitalButton));
    interest->Hide(0);
}

TEST_F(SpendingDraw, TheNewspapersFrontPage)
{
    auto* paper = new CNewspaperWnd(m_root);
    ASSERT_TRUE(Ready(paper));
    paper->Show();
    // The message is a local passed by address; declared in the test's own scope, it outlives the
    // Draw that follows.
    CNewspaperMsg message;
    message.storyText = "A fixer quietly removed an operative working against the campaign in Ohio.";
    paper->ApplyPayload(&message);
    Draw("newspaper");
    ExpectPainted(paper->GetControl(CNewspaperWnd::kBackground));
    ExpectPainted(paper->GetControl(CNewspaperWnd::kDone));
    // Newsprint: the sheet is white where nothing is written, its story dark ink.
    const MWin* sheet = paper->GetControl(CNewspaperWnd::kBackground);
    const POINT at = sheet->LocalToScreen(0, 0);
    // Ten pixels in from the left edge and ten up from the bottom. The exact match also shows that
    // PixelAt leaves the top byte clear, so samples are plain 0xRRGGBB values.
    EXPECT_EQ(PixelAt(at.x + 10, at.y + sheet->GetHeight() - 10), 0xFFFFFFu);
    const MWin* story = paper->GetControl(CNewspaperWnd::kStory);
    EXPECT_GT(Painted(story), 0);
    paper->Close();
}

TEST_F(SpendingDraw, TheNewsWindowTintsItsRowsByParty)
{
    auto* news = new CNewsWnd(m_root);
    ASSERT_TRUE(Ready(news));
    // The order matters: the strips are checked by row index, so row 0 belongs to player 0, row 1
    // to player 1 and row 2 to nobody (-1).
    for (int32_t player : {0, 1, -1}) {
        auto* item = new CNewsItem;
        item->SetTime(2, 0);
        item->SetPlayer(player);
        item->SetCaption(player < 0 ? "Election Update!" : "Campaign Speech");
        item->SetNameLine("Ohio");
        item->SetSubject("A crowd of thousands in Columbus");
        item->SetStory("The candidate spoke for an hour on jobs and schools.");
        news->AddNewsItem(item);
    }
    // The list's rows are made from the items added so far, so this comes after the loop; the row
    // count below confirms that all three got in.
    news->Fill(-1);
    news->Show();
    Draw("news");
    ExpectPainted(news->GetControl(CNewsWnd::kBackground));
    ExpectPainted(news->GetControl(CNewsWnd::kDoneButton));
    EXPECT_GT(Painted(news->GetControl(CNewsWnd::kHeadline)), 0);
    // Each row's strip in its owner's colour: blue, red, grey.
    const auto& rows = news->GetList()->GetEntries();
    // Asserted because strips[0] to strips[2] are indexed afterwards.
    ASSERT_EQ(rows.size(), 3u);
    std::vector<uint32_t> strips;
    for (CCustomListBoxEntry* row : rows) {
        const MWin* strip = row->GetControl(CNewsItemEntry::kTint);
        ASSERT_NE(strip, nullptr);
        const POINT at = strip->LocalToScreen(0, 0);
        strips.push_back(PixelAt(at.x + strip->GetWidth() / 2, at.y + strip->GetHeight() / 2));
    }
    // The cast to int matters for the grey check: 100 - 110 must be -10 for std::abs, where
    // unsigned values would wrap to a huge number.
    auto channel = [](uint32_t p, int shift) { return int((p >> shift) & 0xFF); };
    EXPECT_GT(channel(strips[0], 0), channel(strips[0], 16)) << std::hex << strips[0];   // more blue than red
    EXPECT_GT(channel(strips[1], 16), channel(strips[1], 0)) << std::hex << strips[1];
    // Near-equal red and blue, with a tolerance of 23, stand for grey here; green is not looked
    // at.
    EXPECT_LT(std::abs(channel(strips[2], 16) - channel(strips[2], 0)), 24) << std::hex << strips[2];
    news->Hide();
}

// A headquarters item shows the shipped structure model in the detail view: the view's pixels
// change from those of an item without a model once the model has loaded.
TEST_F(SpendingDraw, TheNewsWindowDrawsTheHeadquartersModel)
{
    // The model and effect folders and the animation manager as the game sets them up.
    ASSERT_EQ(AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.fx"), S_OK);
    ASSERT_EQ(AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.x"), S_OK);
    ASSERT_EQ(InitializeAnimationManager(), S_OK);
    CScenario* scenario = GetWorld()->GetScenario();
    const char* const sizes[] = {"Small", "Mid", "Large"};
    for (int32_t line = 0; line < 3; ++line)
        for (int32_t size = 0; size < 3; ++size)
            scenario->SetStructureModel(3 * line + size + 1,
                                        ("HQ" + std::to_string(line + 1) + "_Default_" + sizes[size] + ".x").c_str());
    auto* news = new CNewsWnd(m_root);
    ASSERT_TRUE(Ready(news));
    // The baseline item: it has the same time and player as the headquarters item but no
    // structure, so its detail view is the one to compare against.
    auto* plain = new CNewsItem;
    plain->SetTime(2, 0);
    plain->SetPlayer(0);
    plain->SetCaption("Campaign Speech");
    news->AddNewsItem(plain);
    auto* built = new CHQUpgradeNewsItem;
    built->SetTime(2, 0);
    built->SetPlayer(0);
    built->SetCaption("Headquarters");
    built->SetStructureType(3);
    built->SetLevel(3);
    news->AddNewsItem(built);
    news->Fill(-1);
    news->Show();
    // Selected explicitly so that the baseline frame does not depend on which item the window
    // picks when shown.
    news->ShowItem(plain);
    Draw("news-plain");
    MWin* view = news->GetControl(CNewsWnd::kView);
    ASSERT_NE(view, nullptr);
    // Taken once and used for both samplings, so the two pixel lists have the same length and
    // order and can be compared by index.
    const RECT r = view->GetScreenRect();
    // Collects the view's pixels row by row, leaving out an eight-pixel margin and clamping to the
    // frame. A view from x = 100 to 400 is read from 108 to 391. A view too small for the margins
    // gives an empty list, and the test then fails with no changed pixels.
    auto viewPixels = [&] {
        std::vector<uint32_t> out;
        for (int y = std::max<int>(r.top + 8, 0); y < std::min<int>(r.bottom - 8, kHeight); ++y)
            for (int x = std::max<int>(r.left + 8, 0); x < std::min<int>(r.right - 8, kWidth); ++x) out.push_back(PixelAt(x, y));
        return out;
    };
    // Must be read before the other item is shown and drawn, since PixelAt sees only the latest
    // frame.
    const std::vector<uint32_t> before = viewPixels();
    news->ShowItem(built);
    EXPECT_EQ(news->GetGraphicName(), "NewsWnd_HQGraphic");
    int changed = 0;
    // The model arrives through the manager's task passes, not at once, so up to ten rounds of
    // twenty passes are run, with a fresh frame after each round. The loop ends early once more
    // than 300 pixels differ.
    for (int attempt = 0; attempt < 10 && changed <= 300; ++attempt) {
        for (int i = 0; i < 20; ++i) m_manager->ExecuteTaskPass();
        Draw("news-headquarters");
        const std::vector<uint32_t> after = viewPixels();
        changed = 0;
        // Each unequal pair adds one. The count restarts every round because the comparison is
        // always with the baseline, not with the previous frame.
        for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
    }
    EXPECT_GT(changed, 300);
    news->Hide();
}

}   // namespace
