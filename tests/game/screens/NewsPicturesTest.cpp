// The week's news read as a player reads it: after a week with a speech and a fund-raiser, the news
// window opened from the main screen shows each of those items, and the opponent's new
// headquarters, with a picture that is drawn (the speech on its stage, the fund-raiser over its
// state, the building standing on its state), never a black box, and each row shows its icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/campaign/CNewsItem.h"
#include "game/campaign/classWorld.h"
#include "game/screens/CNewsItemEntry.h"
#include "game/screens/CNewsWnd.h"
#include "engine/scene/CBoundBox.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "engine/scene/ISceneNode.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CSceneViewWindow.h"
#include "game/map/CStateRenderNode.h"
#include "tests/game/screens/PlaythroughPlayer.h"

namespace {

using namespace playthrough;
using roads::ProgramDriver;

constexpr const char* kRoad = "news_pictures";
constexpr unsigned kSeed = 20121106;

// Of the points of the window's rectangle (every fourth pixel each way), the share the last shot
// shows brighter than near-black.
double LitShare(const ProgramDriver& driver, MWin* window)
{
    const RECT r = window->GetScreenRect();
    int lit = 0, points = 0;
    for (int y = int(r.top) + 2; y < int(r.bottom) - 2; y += 4)
        for (int x = int(r.left) + 2; x < int(r.right) - 2; x += 4) {
            const uint32_t p = driver.ShotPixel(x, y);
            lit += ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) > 90 ? 1 : 0;
            ++points;
        }
    return points ? double(lit) / points : 0.0;
}

// The share of the control's pixels the last shot shows different from the panel four columns to
// their left: a picture drawn in its place has many, an empty box none.
double DrawnShare(const ProgramDriver& driver, MWin* control)
{
    const RECT r = control->GetScreenRect();
    int drawn = 0, points = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x, ++points)
            drawn += (driver.ShotPixel(x, y) & 0xFFFFFFu) != (driver.ShotPixel(x - 4, y) & 0xFFFFFFu) ? 1 : 0;
    return points ? double(drawn) / points : 0.0;
}

// The new headquarters' view: the building stands on its state's top and is seen (hiding it changes
// the picture where it stands), and the state and the building stay whole in the view from every
// side of the view's turn. The turn is stopped and its angle set here, so each side is checked.
void ExpectBuildingOnItsState(ProgramDriver& driver, CNewsWnd* news, const std::string& shot)
{
    auto* view = dynamic_cast<CSceneViewWindow*>(news->GetControl(CNewsWnd::kView));
    ASSERT_TRUE(view && view->GetCamera() && view->GetScene() && view->GetScene()->GetRootNode());
    CCamera* camera = view->GetCamera();
    ISceneNode* building = nullptr;
    CBoundBox state, model;
    const auto placed = [&] {
        building = view->GetScene()->GetRootNode()->FindChildByName("NewsWnd_HQGraphic");
        if (!building || !news->GetStateNode()->GetPlacedBounds(&state) || !building->GetBounds(&model) || model.IsEmpty())
            return false;
        D3DXMATRIX local;
        building->GetLocalTransform(&local);
        model.Transform(&local);
        return true;
    };
    ASSERT_TRUE(driver.WaitFor(placed, 120)) << "the view shows no state or no building: " << shot;
    view->SetAutoRotateEnabled(0);
    driver.Frame();
    driver.Frame();
    EXPECT_NEAR(model.GetMin().y, state.GetMax().y, 0.5f)
        << "the building's foot is not on the state's top; it reaches up to y " << model.GetMax().y << ": " << shot;

    D3DVIEWPORT9 port{};
    camera->GetViewport(&port);
    const auto projected = [&](const CBoundBox& box) {
        D3DXVECTOR3 corners[8];
        box.GetCorners(corners);
        RECT r{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
        for (const D3DXVECTOR3& c : corners) {
            D3DXVECTOR2 p;
            camera->ProjectToScreen(&p, c);
            r.left = std::min<LONG>(r.left, LONG(p.x)), r.right = std::max<LONG>(r.right, LONG(p.x) + 1);
            r.top = std::min<LONG>(r.top, LONG(p.y)), r.bottom = std::max<LONG>(r.bottom, LONG(p.y) + 1);
        }
        return r;
    };
    const float pitch = camera->GetPitch(), yaw = camera->GetYaw();
    for (int eighth = 0; eighth < 8; ++eighth) {
        camera->SetRotation(pitch, yaw + float(eighth) * 0.7853982f);
        camera->Update(0.0f);
        for (const auto& [name, box] : {std::pair<const char*, const CBoundBox&>{"state", state}, {"building", model}}) {
            const RECT r = projected(box);
            EXPECT_TRUE(r.left >= LONG(port.X) && r.top >= LONG(port.Y) && r.right <= LONG(port.X + port.Width) &&
                        r.bottom <= LONG(port.Y + port.Height))
                << "turned by " << eighth * 45 << " degrees, the " << name << " (" << r.left << "," << r.top << ")-("
                << r.right << "," << r.bottom << ") leaves the view (" << port.X << "," << port.Y << ")-("
                << port.X + port.Width << "," << port.Y + port.Height << "): " << shot;
        }
    }
    camera->SetRotation(pitch, yaw);
    camera->Update(0.0f);

    // The picture with the building and without it differ where the building stands.
    const RECT where = projected(model);
    const auto pixels = [&] {
        std::vector<uint32_t> out;
        for (LONG y = where.top; y < where.bottom; ++y)
            for (LONG x = where.left; x < where.right; ++x) out.push_back(driver.ShotPixel(int(x), int(y)) & 0xFFFFFFu);
        return out;
    };
    driver.Shot(kRoad, "structure_still");
    const std::vector<uint32_t> with = pixels();
    building->SetHidden(true);
    driver.Shot(kRoad, "structure_without_building");
    const std::vector<uint32_t> without = pixels();
    building->SetHidden(false);
    view->SetAutoRotateEnabled(1);
    size_t changed = 0;
    for (size_t i = 0; i < with.size() && i < without.size(); ++i) changed += with[i] != without[i] ? 1 : 0;
    EXPECT_GT(changed, with.size() / 8) << "the building is not seen: of the " << with.size()
                                        << " pixels of its box, hiding it changes " << changed << ": " << shot;
}

TEST(NewsPictures, ASpeechAndAFundRaiserAreDrawnInTheWeeksNews)
{
    ProgramDriver driver;
    struct KeepLog {
        ProgramDriver& driver;
        ~KeepLog() { driver.KeepLog(kRoad); }
    } keepLog{driver};
    ASSERT_TRUE(driver.Start("-W")) << driver.Log();
    Player player(driver, kRoad);
    std::string why;
    ASSERT_TRUE(player.StartCampaign(kSeed, why)) << why << "\n" << driver.Log();
    player.AnswerPopups();

    const struct {
        GameScreen screen;
        const char* control;
    } clicks[] = {
        {GameScreen::Main, "Action_GiveSpeech_Button"}, {GameScreen::Campaign, "SpeechButton"},
        {GameScreen::Main, "Action_FundRaising_Button"}, {GameScreen::FundRaising, "BeginBtn"},
        {GameScreen::FundRaising, "OK_Button"},
    };
    for (const auto& click : clicks) {
        ASSERT_TRUE(driver.WaitForScreen(click.screen, 300)) << click.control << ":" << CampaignState();
        player.AnswerPopups();   // a dialog's first opening may bring its help
        ASSERT_TRUE(driver.Click(click.screen, click.control)) << click.control;
    }
    player.AnswerPopups();
    ASSERT_TRUE(player.EndWeek(why)) << why;
    player.AnswerPopups();

    ASSERT_TRUE(driver.Click(GameScreen::Main, "Infobar_News_Button"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::News, 300)) << CampaignState();
    CNewsWnd* news = FindNewsWnd();
    ASSERT_NE(news, nullptr);
    ASSERT_NE(news->GetList(), nullptr);
    const struct {
        uint32_t kind;
        const char* name;
        CNewsWnd::Control view;
    } kinds[] = {{CNewsItem::kCampaign, "speech", CNewsWnd::kSpeechView},
                 {CNewsItem::kFundraiser, "fund_raiser", CNewsWnd::kView},
                 // The opponent's first headquarters: its building in the row and in the view.
                 {CNewsItem::kHQUpgrade, "structure", CNewsWnd::kView}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        CNewsItemEntry* row = nullptr;
        for (CCustomListBoxEntry* entry : news->GetList()->GetEntries())
            if (auto* candidate = dynamic_cast<CNewsItemEntry*>(entry); candidate && candidate->GetItem() &&
                                                                       candidate->GetItem()->GetType() == kind.kind)
                row = candidate;
        ASSERT_NE(row, nullptr) << "no such item in week 1";
        ASSERT_TRUE(driver.ClickWindow(row));
        ASSERT_TRUE(driver.WaitFor([&] { return news->GetShownItem() == row->GetItem(); }, 60));
        const std::string shot = driver.Shot(kRoad, kind.name).string();
        MWin* view = news->GetControl(kind.view);
        ASSERT_TRUE(view && !view->IsHiddenInTree());
        EXPECT_GT(LitShare(driver, view), 0.5) << "the picture is dark: " << shot;
        // The item's row shows its icon beside its caption.
        EXPECT_GT(DrawnShare(driver, row->GetControl(CNewsItemEntry::kPicture)), 0.125) << "the row has no icon: " << shot;
        if (kind.kind == CNewsItem::kHQUpgrade) ExpectBuildingOnItsState(driver, news, shot);
    }
}

}  // namespace
