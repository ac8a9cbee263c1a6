// The week's news read as a player reads it: after a week with a speech and a fund-raiser, the news
// window opened from the main screen shows each of those items, and the opponent's new
// headquarters, with a picture that is drawn (the speech on its stage, the fund-raiser over its
// state, the building), never a black box, and each row shows its icon.
#include <gtest/gtest.h>

#include <string>

#include "game/campaign/CNewsItem.h"
#include "game/campaign/classWorld.h"
#include "game/screens/CNewsItemEntry.h"
#include "game/screens/CNewsWnd.h"
#include "engine/ui/CCustomListBox.h"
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
    }
}

}  // namespace
