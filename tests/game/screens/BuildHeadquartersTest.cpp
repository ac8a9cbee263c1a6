// The build dialog from its shipped pack and tables over the action dialogs' small campaign
// world with the structure definitions: the three kinds chosen by button, frame, title or
// picture with their texts and icons, the selected preview alone turnable and the others easing
// back to the rest yaw, the reopening on headquarters, the checks in order and the request, the
// refusal kept open, and the kind-29 payload.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/CSceneViewWindow.h"
#include "engine/ui/classEFFrame.h"
#include "engine/scene/CCamera.h"
#include "game/campaign/CHeadquarters.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/screens/ActionDialogs.h"
#include "game/screens/CBuildHeadquartersWnd.h"
#include "game/campaign/CHeadquartersMessageData.h"
#include "game/screens/NumberFormat.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameMessages.h"
#include "tests/game/screens/ActionDialogsFixture.h"
#include "tests/support/TestPaths.h"

using namespace actiondialogs;

namespace {

using BH = CBuildHeadquartersWnd;
// Tests the build dialog by opening it for player 0, pressing its controls through the event
// handler and comparing its texts with the shipped tables. Choosing a kind updates the checked
// button, the texts, the icons, the price and which preview may be turned. Pressing Build then
// runs the checks and either shows a message box or sends one request and goes back. The inherited
// fixture collects those boxes and requests, and the recording subclass counts the returns to the
// main screen.
constexpr uint32_t kPressed = 0x8020;

class RecordingBuild : public CBuildHeadquartersWnd {
public:
    using CBuildHeadquartersWnd::CBuildHeadquartersWnd;
    // Counts returns to the main screen, which is how a test tells a finished dialog from one that
    // was kept open.
    int backs = 0;

protected:
    // Does not call the base class, so no main screen is needed and the dialog itself stays usable
    // for further presses.
    void ReturnToMainScreen() override { ++backs; }
};

class BuildHeadquarters : public World {
public:
    void SetUp() override
    {
        World::SetUp();
        // The definitions supply the costs that both the dialog and Price read, so they must exist
        // before the window is opened.
        world_->BuildStructureDefinitions();
        window_ = new RecordingBuild(root_);
        window_->LoadLayout();
        ASSERT_TRUE(window_->IsReady());
        window_->Initialize();
    }
    void TearDown() override
    {
        // The window goes first, while the definitions and the world it reads are still there.
        root_->DeleteAllChildren();
        world_->ReleaseStructureDefinitions();
        World::TearDown();
    }
    std::string Text(int32_t control) { return window_->GetControl(control)->GetText(); }
    std::string Picture(int32_t control)
    {
        auto* frame = dynamic_cast<classEFFrame*>(window_->GetControl(control));
        // A control that is not a frame yields a text no picture has, so the comparison fails
        // readably instead of using a null pointer.
        return frame ? frame->GetPictureName() : "<no frame>";
    }
    int32_t Press(int32_t control)
    {
        return window_->HandleEvent(window_, MWinMsg::Word(kPressed, static_cast<uint32_t>(control)), 0, 0);
    }
    void Open()
    {
        window_->SetPlayer(0);
        window_->Show();
    }
    // Turns the dialog's kind, 0 to 2, into the structure type and reads its cost. The cost counts
    // thousands, which is why the checks multiply it by 1000 before formatting.
    int32_t Price(int32_t kind) { return world_->GetStructureDef(BH::StructureType(kind))->GetCost(); }

    RecordingBuild* window_ = nullptr;
};

TEST_F(BuildHeadquarters, BindsEveryControlWithTheTitleAndFixedTexts)
{
    EXPECT_STREQ(window_->GetName(), "BuildHeadquartersWnd");
    for (int32_t i = 0; i < BH::kControlCount; ++i) EXPECT_NE(window_->GetControl(i), nullptr) << BH::kControlNames[i];
    // Three kinds with three levels make nine picture files, from buildhq_hqiconlv1.png to
    // buildhq_ociconlv3.png.
    for (const char* kind : {"hq", "co", "oc"})
        for (int level = 1; level <= 3; ++level) {
            const std::string name = std::string("buildhq_") + kind + "iconlv" + std::to_string(level) + ".png";
            EXPECT_TRUE(std::filesystem::exists(bxtest::contentDir() / "Gfx" / "screens" / name)) << name;
        }
    Open();
    EXPECT_EQ(Text(BH::kTitle), Table("BuildHeadquartersWnd", "WindowTitle_Build") + " Ohio " +
                                    Table("BuildHeadquartersWnd", "WindowTitle_Headquarters"));
    EXPECT_EQ(Text(BH::kTypeTitle3), Table("BuildHeadquartersWnd", "TypeThree"));
    EXPECT_EQ(Text(BH::kBuildButton), Table("BuildHeadquartersWnd", "Build"));
    EXPECT_EQ(Text(BH::kCashValue), "$" + FormatLargeNumber(int64_t{Price(0)} * 1000, true));
    // Funds of 1000 stand for 1,000,000 dollars. The factor is widened to 64 bits before the
    // multiplication, so large sums do not overflow.
    EXPECT_EQ(Text(BH::kWarChestValue), "$" + FormatLargeNumber(int64_t{1000} * 1000, true));
    // The expected cost is asked from the player and not written as a number, so it follows the
    // player's own scaling.
    const int32_t cost = world_->GetPlayer(0)->GetScaledStaminaCost(BH::kStaminaBase, 0);
    EXPECT_EQ(Text(BH::kStaminaValue), std::to_string(cost));
}

TEST_F(BuildHeadquarters, EachKindIsChosenByItsButtonFrameTitleOrPicture)
{
    Open();
    const struct {
        int32_t kind;
        const char* description;
        const char* firstName;
        const char* icon;
    } kinds[] = {{0, "HeadquartersDescription", "HQL1Name", "hq"},
                 {1, "ConsultingOfficeDescription", "COL1Name", "co"},
                 {2, "OutreachCenterDescription", "OCL1Name", "oc"}};
    for (const auto& k : kinds) {
        for (int32_t offset = 0; offset < 4; ++offset) {   // button, frame, title, picture
            // Another kind is chosen first, so a press that does nothing cannot pass on the choice
            // left from the round before. For kind 2 the remainder leads back to kind 0.
            Press(BH::kTypeButton1 + 4 * ((k.kind + 1) % 3));   // somewhere else first
            // Each kind has four controls in a row, in the order button, frame, title, picture.
            // Kind 1 with offset 2 is kTypeButton1 + 6, the second title. Reordering the control
            // ids would break this.
            Press(BH::kTypeButton1 + 4 * k.kind + offset);
            EXPECT_EQ(window_->GetKind(), k.kind) << offset;
        }
        for (int32_t kind = 0; kind < 3; ++kind) {
            EXPECT_EQ(window_->IsControlChecked(BH::kTypeButton1 + 4 * kind) != 0, kind == k.kind);
            EXPECT_EQ(window_->GetPreview(kind).GetView()->IsRotateEnabled() != 0, kind == k.kind);
        }
        EXPECT_EQ(Text(BH::kName1), Table("BuildHeadquartersWnd", k.firstName));
        // No angle bracket may remain, so any marks in the table's text have been replaced before
        // it is shown.
        EXPECT_EQ(Text(BH::kDescription).find('<'), std::string::npos);
        EXPECT_EQ(Text(BH::kDescription).empty(), false);
        if (k.kind == 1) EXPECT_EQ(Text(BH::kDescription), Table("BuildHeadquartersWnd", k.description));
        EXPECT_EQ(Text(BH::kBonus2).find('<'), std::string::npos);
        EXPECT_EQ(Picture(BH::kIcon3), std::string("Gfx\\Screens\\buildhq_") + k.icon + "iconlv3.png");
        EXPECT_EQ(Text(BH::kCashValue), "$" + FormatLargeNumber(int64_t{Price(k.kind)} * 1000, true));
    }
    // Reopening starts on headquarters again.
    window_->Close();
    Open();
    EXPECT_EQ(window_->GetKind(), 0);
    EXPECT_TRUE(window_->IsControlChecked(BH::kTypeButton1));
}

TEST_F(BuildHeadquarters, OnlyTheUnselectedPreviewsEaseBackToTheRestYaw)
{
    Open();
    CCamera* selected = window_->GetPreview(0).GetView()->GetCamera();
    CCamera* other = window_->GetPreview(1).GetView()->GetCamera();
    ASSERT_NE(selected, nullptr);
    ASSERT_NE(other, nullptr);
    // Both cameras are turned to the same yaw, so any difference after the update comes from the
    // selection alone.
    selected->SetRotation(selected->GetPitch(), 1.0f);
    other->SetRotation(other->GetPitch(), 1.0f);
    const float pitch = other->GetPitch();
    window_->HandleEvent(window_, MWinMsg::Word(0x8042, 0), 16, 0);   // the frame's update
    EXPECT_FLOAT_EQ(selected->GetYaw(), 1.0f);
    // One update covers the fraction kEase of the way that is left, starting from 1.0. The 16
    // passed with the event does not enter the expected value.
    EXPECT_NEAR(other->GetYaw(), 1.0f + (BH::kRestYaw - 1.0f) * BH::kEase, 1e-4f);
    EXPECT_FLOAT_EQ(other->GetPitch(), pitch);
    // The distance shrinks by the same factor with each update, so it nears the rest yaw without a
    // jump. That is why the result is compared within a tolerance.
    for (int i = 0; i < 200; ++i) window_->HandleEvent(window_, MWinMsg::Word(0x8042, 0), 16, 0);
    EXPECT_NEAR(other->GetYaw(), BH::kRestYaw, 1e-3f);
    EXPECT_TRUE(window_->IsInFrameUpdates());
    // Each preview holds its background, its building and its state.
    for (int32_t kind = 0; kind < 3; ++kind) EXPECT_EQ(window_->GetPreview(kind).GetStateIndex(), 0);
}

TEST_F(BuildHeadquarters, TheChecksRunInOrderAndTheRequestNamesTheStructure)
{
    const int32_t cost = world_->GetPlayer(0)->GetScaledStaminaCost(BH::kStaminaBase, 0);
    Open();
    Press(BH::kTypeTitle2);   // a consulting office
    // One point short is enough to be refused, and exactly the cost, set below, is enough to pass.
    SetStamina(0, cost - 1);
    world_->GetPlayer(0)->SetFunds(0);   // both short: stamina is told first
    Press(BH::kBuildButton);
    SetStamina(0, cost);
    Press(BH::kBuildButton);
    // Two presses give two boxes, so the checks stop at the first failure and do not report both
    // shortages at once.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{Table("Errors", "NeedStamina"), Table("Errors", "NeedMoney")}));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(window_->backs, 0);
    world_->GetPlayer(0)->SetFunds(Price(1));
    // With requests blocked, stamina and money suffice but the game refuses. The dialog must say
    // so, send nothing and stay open for the next try.
    GetGame()->BlockRequests();
    Press(BH::kBuildButton);
    GetGame()->UnblockRequests();
    EXPECT_EQ(Boxes().back(), Table("Errors", "ActionRefused"));
    EXPECT_TRUE(Sent().empty());
    Press(BH::kBuildButton);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Word(Sent()[0], 0), GAMEMSG_HQ_REQUEST);
    EXPECT_EQ(Word(Sent()[0], 8), 0);
    EXPECT_EQ(Word(Sent()[0], 12), 0);
    // The word at offset 16 names the structure and is 4 for the consulting office chosen above.
    EXPECT_EQ(Word(Sent()[0], 16), 4);
    // Still one in total, so none of the three failed presses left the dialog.
    EXPECT_EQ(window_->backs, 1);
    // Cancel only goes back.
    Press(BH::kCancelButton);
    EXPECT_EQ(window_->backs, 2);
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(BuildHeadquarters, ThePopupPayloadNamesThePlayer)
{
    CBXPopupManager popups;
    RegisterBuildHeadquarters(&popups, window_);
    auto* payload = new CHeadquartersMessageData;
    payload->AddRef();
    payload->playerIndex = 0;
    PopupRequest request = PopupRequest::InitWithKind(BH::kPopupKind);
    request.SetData(payload);
    popups.QueueRequest(request, 0);
    // The queued request keeps the payload alive after both local references are given up, because
    // it is read only when the request is shown.
    request.ReleaseData();
    payload->Release();
    popups.ShowRequest(0);
    EXPECT_FALSE(window_->IsHiddenInTree());
    EXPECT_EQ(window_->GetPlayer(), 0);
    EXPECT_EQ(FindBuildHeadquartersWnd(), window_);
    // Closing must also end the frame updates, or a hidden dialog would go on easing its cameras.
    window_->Close();
    EXPECT_TRUE(window_->IsHiddenInTree());
    EXPECT_FALSE(window_->IsInFrameUpdates());
    popups.SetKindWindow(BH::kPopupKind, nullptr);
}

}  // namespace
