// The program looks at its own screens as a player sees them, at the common display sizes: it is
// played by mouse from the title menu through a failed load's message box, the options, high
// scores, credits, New Campaign and the candidate choice into week 1 (campaign tips, main screen,
// a speech dialog, State Details, assets, interests, a fund-raiser, an ad, the polls), and
// at each screen every text is checked against its layout (glyph boxes inside their controls less
// the layout's inset, centred where the layout centres, no text over another, nothing off the
// display, no framed button without its caption, the ticker's line cut at its own edge), and at the
// end the new-candidate page with a drop-down's list open. The map
// editor, started by its option, is looked at the same way. Screenshots are kept beside the other
// roads'.
#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/CDrawManager.h"
#include "engine/render/CFontManager.h"
#include "engine/scene/CBoundBox.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "engine/scene/ISceneNode.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CCustomListBoxEntry.h"
#include "engine/ui/CSceneViewWindow.h"
#include "engine/ui/CSimpleComboBox.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/MWin.h"
#include "engine/ui/classToolTipWin.h"
#include "game/campaign/classWorld.h"
#include "game/map/editor/CMapEditor.h"
#include "game/map/editor/CMapEditorWnd.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateOutline.h"
#include "game/map/CEdgeScroll.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CStateRenderNode.h"
#include "game/map/MapCameraControl.h"
#include "game/map/MapPicking.h"
#include "game/screens/CAssetInfoWnd.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CNewCandidateWnd.h"
#include "game/screens/CSaveLoadWnd.h"
#include "game/screens/CTickerWnd.h"
#include "game/screens/OptionsServices.h"

#include "tests/game/screens/FigureOverlapCheck.h"
#include "tests/game/screens/ProgramDriver.h"
#include "tests/game/screens/ScreenTextCheck.h"
#include "tests/support/TestPaths.h"

namespace {

// The controls of the campaign tips that are not the tip itself.
const char* const kTipFrameControls[] = {"HelpPad_Title", "HelpPad_Back_Button", "HelpPad_Next_Done_Button",
                                         "HelpPad_Hide_Title"};

// The tip's own words: the texts of the shown pad besides its title, buttons and hide label.
std::vector<std::string> TipTexts()
{
    std::vector<std::string> texts;
    MWin* pad = GetGameScreen(GameScreen::HelpPad);
    if (!pad || pad->IsHiddenInTree()) return texts;
    std::vector<MWin*> stack{pad};
    while (!stack.empty()) {
        MWin* window = stack.back();
        stack.pop_back();
        if (window->IsHiddenInTree()) continue;
        const bool frame = std::any_of(std::begin(kTipFrameControls), std::end(kTipFrameControls),
                                       [&](const char* name) { return std::string(window->GetName()) == name; });
        if (!frame && window != pad && window->GetText() && *window->GetText()) texts.push_back(window->GetText());
        for (unsigned i = 0; i < window->GetChildCount(); ++i) stack.push_back(window->GetChild(i));
    }
    return texts;
}

// The main screen's numbers say what they count when the pointer rests on them.
const struct {
    const char* control;
    const char* words;   // part of the tip
} kMainScreenTips[] = {
    {"Infobar_Polls_Dem_Value", "of the voters"},
    {"Infobar_Polls_Ind_Value", "have not decided"},
    {"State_Polls_Rep_Value", "voters in"},
    {"Candidate_PC_Title", "Political capital"},
};

// The tip window as the player sees it: shown with its text, the text inside its box, the box
// on the display and drawn (white under the text's first line).
void ExpectTipShown(roads::ProgramDriver& driver, const std::string& road, const char* control, const char* words,
                    int width, int height)
{
    classToolTipWin* tip = GetToolTipWindow();
    ASSERT_NE(tip, nullptr) << "the program made no tool-tip window";
    ASSERT_TRUE(driver.Hover(GameScreen::Main, control)) << control;
    ASSERT_TRUE(driver.WaitFor([&] { return !tip->IsHiddenInTree(); }, 30)) << "no tip over " << control;
    const std::string text = tip->GetText();
    EXPECT_NE(text.find(words), std::string::npos) << control << ": \"" << text << "\"";
    const RECT box = tip->GetScreenRect();
    EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height)
        << control << ": the tip " << box.left << "," << box.top << "-" << box.right << "," << box.bottom
        << " leaves the display";
    CFontManager* fonts = GetDrawManager()->GetFontManager();
    ASSERT_NE(fonts, nullptr);
    RECT lines{box.left + 2, box.top + 2, box.right - 2, box.top + 2};
    ASSERT_TRUE(SUCCEEDED(fonts->CalcTextRect(tip->GetFontName(), text.c_str(), &lines, 0x110, false, nullptr)))
        << "the tip's font \"" << tip->GetFontName() << "\" is unknown";
    EXPECT_TRUE(lines.bottom > lines.top && lines.right <= box.right && lines.bottom <= box.bottom)
        << control << ": the tip's text runs out of its box";
    driver.Shot(road, std::string("07_tip_") + control);
    EXPECT_EQ(driver.ShotPixel(box.left + 1, box.bottom - 2), 0xFFFFFFFFu) << control << ": the tip is not drawn";
}

// A ticker line leaving on the left, wider than the ticker, is cut at the ticker's own left edge: beside and under the
// panel to its left the frame is the same with the ticker hidden. The same comparison just inside
// the edge shows that the line was there to be cut.
void ExpectTickerCutAtItsEdge(roads::ProgramDriver& driver, const std::string& road)
{
    CTickerWnd* window = GetTickerWnd();
    ASSERT_TRUE(window && window->GetTicker()) << "the main screen has no ticker";
    const RECT box = window->GetScreenRect();
    ClearTickerText();
    // (Wider than the ticker at every display size: cut at both edges at once.)
    AddTickerText("Campaign news: the candidates cross the country from coast to coast, state after state, "
                  "town after town, from the harbours of the east to the orchards of the west, in buses, trains "
                  "and planes, shaking hands at county fairs and diners, with speeches at every stop along the road");
    const CTicker* ticker = window->GetTicker();
    ASSERT_TRUE(driver.WaitFor(
        [&] {
            for (const TickerEntry& entry : ticker->GetEntries())
                if (entry.rect.left < box.left - 60 && entry.rect.right > box.left + 60) return true;
            return false;
        },
        20000))
        << "no ticker line reached the ticker's left edge";
    const int left = std::max(0, int(box.left) - 60), right = int(box.left) + 30;
    auto strip = [&] {
        std::vector<uint32_t> pixels;
        for (int y = int(box.top) - 4; y < int(box.bottom) + 4; ++y)
            for (int x = left; x < right; ++x) pixels.push_back(driver.ShotPixel(x, y));
        return pixels;
    };
    driver.Shot(road, "07_ticker_leaving");
    const std::vector<uint32_t> shown = strip();
    window->Hide(0);
    driver.Shot(road, "07_ticker_hidden");
    const std::vector<uint32_t> hidden = strip();
    window->Show();
    int outside = 0, inside = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const int x = left + int(i % size_t(right - left));
        if (shown[i] != hidden[i]) ++(x < box.left ? outside : inside);
    }
    EXPECT_EQ(outside, 0) << "ticker text drawn left of the ticker's box (" << box.left << "," << box.top << "-"
                          << box.right << "," << box.bottom << ")";
    EXPECT_GT(inside, 0) << "no ticker text inside the ticker's box";
}

// Each named control of the screen is shown with a text of its own.
void ExpectLabelled(GameScreen screen, const std::vector<const char*>& controls, const std::string& step)
{
    for (const char* name : controls) {
        MWin* control = roads::ProgramDriver::Control(screen, name);
        ASSERT_NE(control, nullptr) << step << ": no " << name;
        EXPECT_FALSE(control->IsHiddenInTree()) << step << ": " << name << " is hidden";
        EXPECT_STRNE(control->GetText(), "") << step << ": " << name << " says nothing";
    }
}

// Each named picture of the screen shows something in its place, as the last screenshot has it:
// an eighth of its pixels at least differ from the panel four columns to its left.
void ExpectPicturesDrawn(roads::ProgramDriver& driver, MWin* window, const std::vector<const char*>& pictures,
                         const std::string& step)
{
    ASSERT_NE(window, nullptr) << step;
    for (const char* name : pictures) {
        MWin* picture = window->FindByName(name);
        ASSERT_NE(picture, nullptr) << step << ": no " << name;
        EXPECT_FALSE(picture->IsHiddenInTree()) << step << ": " << name << " is hidden";
        const RECT r = picture->GetScreenRect();
        int drawn = 0;
        for (int y = int(r.top); y < int(r.bottom); ++y)
            for (int x = int(r.left); x < int(r.right); ++x)
                drawn += (driver.ShotPixel(x, y) & 0xFFFFFFu) != (driver.ShotPixel(int(r.left) - 4, y) & 0xFFFFFFu) ? 1 : 0;
        EXPECT_GT(drawn, int((r.right - r.left) * (r.bottom - r.top)) / 8)
            << step << ": " << name << " shows nothing in " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
    }
}

// A column's heading stands over the column: its centre within the column's cell of the list's
// selected row (its first row when none is selected).
void ExpectHeads(GameScreen screen, const char* heading, const char* list, const char* cell, const std::string& step)
{
    MWin* head = roads::ProgramDriver::Control(screen, heading);
    auto* rows = dynamic_cast<CCustomListBox*>(roads::ProgramDriver::Control(screen, list));
    MWin* row = rows ? rows->GetSelectedEntry() : nullptr;
    if (!row && rows && !rows->GetEntries().empty()) row = rows->GetEntries().front();
    MWin* column = row ? row->FindByName(cell) : nullptr;
    ASSERT_TRUE(head && column) << step << ": " << heading << " or " << cell << " missing";
    const RECT h = head->GetScreenRect(), c = column->GetScreenRect();
    const int centre = int(h.left + h.right) / 2;
    EXPECT_TRUE(centre >= c.left && centre <= c.right)
        << step << ": " << heading << " (" << h.left << "-" << h.right << ") is not over " << cell << " (" << c.left
        << "-" << c.right << ")";
}

// A full-screen layout stands in the middle of a wider display: the margins its shown controls
// leave to the left and to the right differ by little (pictures spanning the display left out).
void ExpectCentred(GameScreen screen, int width, const std::string& step)
{
    MWin* root = GetGameScreen(screen);
    ASSERT_NE(root, nullptr) << step;
    int left = width, right = 0;
    for (unsigned i = 0; i < root->GetChildCount(); ++i) {
        MWin* control = root->GetChild(i);
        if (control->IsHiddenInTree()) continue;
        const RECT r = control->GetScreenRect();
        if (r.right - r.left >= width) continue;
        left = std::min(left, int(r.left));
        right = std::max(right, int(r.right));
    }
    EXPECT_LE(std::abs(left - (width - right)), 48)
        << step << ": the layout's controls span " << left << "-" << right << " of " << width << " columns";
}

// The map's legend as the last screenshot shows it: each shown row says something, and the
// swatches show at least three distinct colours.
void ExpectLegendColours(roads::ProgramDriver& driver, const std::string& step)
{
    std::vector<uint32_t> colours;
    for (int row = 1; row <= 6; ++row) {
        MWin* label = roads::ProgramDriver::Control(GameScreen::Main, ("Map_Legend_Label_" + std::to_string(row)).c_str());
        MWin* swatch = roads::ProgramDriver::Control(GameScreen::Main, ("Map_Legend_Swatch_" + std::to_string(row)).c_str());
        ASSERT_TRUE(label && swatch) << step << ": legend row " << row;
        if (label->IsHiddenInTree()) continue;
        EXPECT_STRNE(label->GetText(), "") << step << ": legend row " << row;
        const RECT r = swatch->GetScreenRect();
        const uint32_t colour = driver.ShotPixel(int(r.left + r.right) / 2, int(r.top + r.bottom) / 2) & 0xFFFFFFu;
        if (std::find(colours.begin(), colours.end(), colour) == colours.end()) colours.push_back(colour);
    }
    EXPECT_GE(colours.size(), 3u) << step << ": the legend's swatches show no distinct colours";
}

// The assets window's picture of a building: the state and the building project whole inside
// the view, and the building stands on the state's top (its foot neither under the surface nor
// floating above it).
void ExpectAssetFramed(roads::ProgramDriver& driver, const std::string& step)
{
    auto* window = dynamic_cast<CAssetInfoWnd*>(GetGameScreen(GameScreen::AssetInfo));
    CSceneViewWindow* view = window ? window->GetView() : nullptr;
    ASSERT_TRUE(view && view->GetCamera() && view->GetScene()) << step;
    CCamera* camera = view->GetCamera();
    CBoundBox state, building;
    const auto found = [&] {
        ISceneNode* root = view->GetScene()->GetRootNode();
        bool haveState = false, haveBuilding = false;
        for (uint32_t i = 0; root && i < root->GetChildCount(); ++i) {
            ISceneNode* node = root->GetChild(i);
            if (auto* slab = dynamic_cast<CStateRenderNode*>(node)) {
                haveState = slab->GetPlacedBounds(&state);
            } else if (node && node->GetName() && std::string(node->GetName()).rfind("AssetWnd_HQGraphic", 0) == 0 &&
                       node->GetBounds(&building) && !building.IsEmpty()) {
                D3DXMATRIX local;
                node->GetLocalTransform(&local);
                building.Transform(&local);
                haveBuilding = true;
            }
        }
        return haveState && haveBuilding;
    };
    ASSERT_TRUE(driver.WaitFor(found, 120)) << step << ": the assets view shows no state or no building";
    driver.Frame();
    D3DVIEWPORT9 port{};
    camera->GetViewport(&port);
    for (const auto& [name, box] : {std::pair<const char*, const CBoundBox&>{"state", state}, {"building", building}}) {
        D3DXVECTOR3 corners[8];
        box.GetCorners(corners);
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        for (const D3DXVECTOR3& c : corners) {
            D3DXVECTOR2 p;
            camera->ProjectToScreen(&p, c);
            left = std::min(left, p.x), right = std::max(right, p.x), top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        }
        EXPECT_TRUE(left >= float(port.X) && top >= float(port.Y) && right <= float(port.X + port.Width) &&
                    bottom <= float(port.Y + port.Height))
            << step << ": the " << name << " (" << int(left) << "," << int(top) << ")-(" << int(right) << ","
            << int(bottom) << ") leaves the assets view (" << port.X << "," << port.Y << ")-(" << port.X + port.Width
            << "," << port.Y + port.Height << ")";
    }
    const float surface = state.GetMax().y, foot = building.GetMin().y;
    EXPECT_NEAR(foot, surface, 0.5f) << step << ": the building's foot (y " << foot << ") is not on the state's top (y "
                                     << surface << "); it reaches up to y " << building.GetMax().y;
}

// The start view shows the whole country on the display: every state's outline, projected through
// the map's own camera, stands inside the display from coast to coast.
void ExpectCountryShown(int width, int height, const std::string& step)
{
    CMapDisplay* display = FindMapDisplay();
    CCamera* camera = display ? display->GetMapCamera() : nullptr;
    const CStateMap* map = display ? display->GetLoadedStateMap() : nullptr;
    ASSERT_TRUE(camera && map) << step << ": no map";
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (int32_t i = 0; i < map->GetStateCount(); ++i) {
        const CStateOutline* outline = map->GetStateOutline(i);
        for (uint32_t piece = 0; outline && piece < outline->GetPieceCount(); ++piece) {
            std::vector<OutlinePoint> points(outline->GetPiecePointCount(piece));
            outline->GetPiecePoints(piece, points.data(), uint32_t(points.size()));
            for (const OutlinePoint& p : points) {
                D3DXVECTOR2 screen;
                camera->ProjectToScreen(&screen, D3DXVECTOR3(p.x, p.y, mapcamera::kMapPlane));
                left = std::min(left, screen.x), right = std::max(right, screen.x);
                top = std::min(top, screen.y), bottom = std::max(bottom, screen.y);
            }
        }
    }
    EXPECT_TRUE(left >= 0.0f && top >= 0.0f && right <= float(width) && bottom <= float(height))
        << step << ": the country's states span " << int(left) << "," << int(top) << "-" << int(right) << ","
        << int(bottom) << " of the display " << width << "x" << height;
}

// The start view frames the country between the main screen's panels: every state of the
// mainland (the two drawn apart in the lower left, under the selection's panel at every size,
// left out) has the middle of its outline box, projected through the map's own camera, on the
// display and outside every shown panel, and a click there picks the state under it. The camera
// stands where the start view puts it at every display size: the framing is the lens's alone.
void ExpectStatesBetweenPanels(roads::ProgramDriver& driver, int width, int height, const std::string& step)
{
    CMapDisplay* display = FindMapDisplay();
    CBXCamera* camera = display ? display->GetMapCamera() : nullptr;
    const CStateMap* map = display ? display->GetLoadedStateMap() : nullptr;
    MWin* screen = display ? display->GetParent() : nullptr;
    ASSERT_TRUE(camera && map && screen) << step << ": no map";
    driver.Frame();
    EXPECT_FLOAT_EQ(camera->GetFocusX(), map->GetViewCentreX()) << step;
    EXPECT_FLOAT_EQ(camera->GetFocusY(), map->GetViewCentreY()) << step;
    EXPECT_FLOAT_EQ(camera->GetDistance(), mapcamera::kDistance) << step;
    EXPECT_NEAR(camera->GetPitch(), mapcamera::kPitch, 1e-4f) << step;
    EXPECT_NEAR(camera->GetYaw(), mapcamera::kYaw, 1e-4f) << step;
    // The panels: every shown control beside the map but the strips that scroll it at its edges.
    std::vector<std::pair<std::string, RECT>> panels;
    for (unsigned i = 0; i < screen->GetChildCount(); ++i) {
        MWin* control = screen->GetChild(i);
        if (control->IsHiddenInTree() || control == display || dynamic_cast<CEdgeScroll*>(control)) continue;
        panels.emplace_back(control->GetName(), control->GetScreenRect());
    }
    ASSERT_GT(panels.size(), 5u) << step << ": the main screen shows no panels";
    int clicked = 0;
    for (int32_t i = 0; i < map->GetStateCount(); ++i) {
        const std::string name = map->GetStateName(i) ? map->GetStateName(i) : "";
        const CStateOutline* outline = map->GetStateOutline(i);
        if (name == "Alaska" || name == "Hawaii" || !outline) continue;
        float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
        for (uint32_t piece = 0; piece < outline->GetPieceCount(); ++piece) {
            std::vector<OutlinePoint> points(outline->GetPiecePointCount(piece));
            outline->GetPiecePoints(piece, points.data(), uint32_t(points.size()));
            for (const OutlinePoint& p : points) {
                left = std::min(left, p.x), right = std::max(right, p.x);
                bottom = std::min(bottom, p.y), top = std::max(top, p.y);
            }
        }
        const D3DXVECTOR3 middle(0.5f * (left + right), 0.5f * (bottom + top), mapcamera::kMapPlane);
        D3DXVECTOR2 at;
        camera->ProjectToScreen(&at, middle);
        const LONG x = std::lround(at.x), y = std::lround(at.y);
        if (x < 0 || y < 0 || x >= width || y >= height) {
            ADD_FAILURE() << step << ": " << name << "'s middle " << x << "," << y << " is off the display";
            continue;
        }
        for (const auto& [panel, r] : panels)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                ADD_FAILURE() << step << ": " << name << "'s middle " << x << "," << y << " lies under " << panel << " "
                              << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
        // Where the middle lies well inside the state (half a map unit each way, more than the
        // pixel's rounding), a click there picks it.
        const auto inside = [&](float dx, float dy) {
            return PickMapState(map, middle.x + dx, middle.y + dy, nullptr) == i;
        };
        if (!inside(0.0f, 0.0f) || !inside(0.5f, 0.0f) || !inside(-0.5f, 0.0f) || !inside(0.0f, 0.5f) ||
            !inside(0.0f, -0.5f))
            continue;
        ++clicked;
        EXPECT_EQ(display->PickState(x, y, nullptr), i)
            << step << ": a click at " << name << "'s middle " << x << "," << y << " picks another state";
    }
    EXPECT_GT(clicked, 30) << step << ": few states have their middle inside them";
}

void VisitScreens(int width, int height)
{
    const std::string road = "screen_texts_" + std::to_string(width) + "x" + std::to_string(height);
    roads::ProgramDriver driver;
    std::filesystem::create_directories(driver.UserFolder() / "Saves");
    // A player who has chosen a candidate before: the title's line-up shows that candidate too,
    // and the credits put it on the pedestal.
    std::ofstream(driver.UserFolder() / "Prefs.ini") << "[Video]\nDisplayWidth=" << width << "\nDisplayHeight=" << height
                                                     << "\n[SetupOptions]\nCandidateName=AmbroseTellerman\n";
    // A saved game cut short: loading it brings a message box.
    const std::string whole = bxtest::readFile(bxtest::fixture("game/saves/fixtures/Week20.BX3Save"));
    std::ofstream(driver.UserFolder() / "Saves" / "Damaged.BX3Save", std::ios::binary) << whole.substr(0, whole.size() / 2);

    ASSERT_TRUE(driver.Start("-W")) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 3000)) << driver.Log();
    const roads::ScreenTextCheck check(width, height);
    std::vector<std::string> faults;
    auto look = [&](const std::string& step) {
        driver.Shot(road, step);
        EXPECT_EQ(driver.ShotWidth(), width) << step;
        EXPECT_EQ(driver.ShotHeight(), height) << step;
        const std::vector<std::string> found = check.Check(step);
        faults.insert(faults.end(), found.begin(), found.end());
        const std::vector<std::string> figures = roads::FigureOverlapCheck::Check(step);
        faults.insert(faults.end(), figures.begin(), figures.end());
        // A close box shows its cross: light pixels in the middle of its face.
        for (GameScreen screen : {GameScreen::MessageBox, GameScreen::HighScores, GameScreen::StateDetails,
                                  GameScreen::FundRaising}) {
            MWin* close = roads::ProgramDriver::Shown(screen) ? roads::ProgramDriver::Control(screen, "CloseBtn") : nullptr;
            if (!close || close->IsHiddenInTree()) continue;
            const RECT r = close->GetScreenRect();
            int light = 0;
            for (int y = int(r.top + (r.bottom - r.top) / 4); y < int(r.bottom - (r.bottom - r.top) / 4); ++y)
                for (int x = int(r.left + (r.right - r.left) / 4); x < int(r.right - (r.right - r.left) / 4); ++x) {
                    const uint32_t p = driver.ShotPixel(x, y);
                    light += ((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) > 200 && (p & 0xff) > 200 ? 1 : 0;
                }
            if (light == 0) faults.push_back(step + ": the close box of " + close->GetParent()->GetName() + " shows no cross");
        }
    };
    // A tip that comes with a dialog's first opening is looked at and closed; false when it stays.
    auto closeTip = [&](const std::string& step) {
        if (!driver.WaitForScreen(GameScreen::HelpPad, 30)) return true;
        look(step);
        return driver.Click(GameScreen::HelpPad, "HelpPad_Back_Button") &&
               driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::HelpPad); }, 60);
    };
    look("01_title");
    {
        // The title menu's buttons and line-up stand in the middle (the display's own frame spans it whole).
        const RECT buttons = roads::ProgramDriver::Control(GameScreen::MainMenu, "Title_Button_1")->GetScreenRect();
        const RECT view = roads::ProgramDriver::Control(GameScreen::MainMenu, "TitleScreen_Model_View")->GetScreenRect();
        EXPECT_LE(std::abs(int(buttons.left) - (width - int(view.right))), 48)
            << "01_title: the menu spans " << buttons.left << "-" << view.right << " of " << width << " columns";
    }
    EXPECT_GT(roads::FigureOverlapCheck::ShownFigures(), 1) << "the title's line-up shows no figures";
    // The title's line-up shows each of its figures whole.
    for (const std::string& fault : roads::FigureOverlapCheck::SideCuts("01_title")) ADD_FAILURE() << fault;

    // Multiplayer and straight back: the title's figures stand as they stood.
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_4"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Login)) << driver.Log();
    ASSERT_TRUE(driver.Click(GameScreen::Login, "Quorvane_Login_Back_Button"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 300)) << driver.Log();
    look("01_title_after_multiplayer");

    // The failed load's message box.
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_8"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::SaveLoad)) << driver.Log();
    CSaveLoadWnd* saves = FindSaveLoadWnd();
    ASSERT_NE(saves, nullptr);
    ASSERT_TRUE(driver.WaitFor([&] { return saves->GetSelectedRow() != nullptr; }, 60)) << "the damaged save is not listed";
    look("02_load_save");
    ASSERT_TRUE(driver.Click(GameScreen::SaveLoad, "LoadSave_Button_2"));
    ASSERT_TRUE(driver.WaitFor([] { return roads::ProgramDriver::Shown(GameScreen::MessageBox); }, 1200)) << driver.Log();
    look("03_message_box");
    {
        // The failure shows its warning sign: the icon's place is not the bare panel around it.
        const RECT icon = roads::ProgramDriver::Control(GameScreen::MessageBox, "IconPictureBox")->GetScreenRect();
        int drawn = 0;
        for (int y = int(icon.top); y < int(icon.bottom); ++y)
            for (int x = int(icon.left); x < int(icon.right); ++x)
                drawn += driver.ShotPixel(x, y) != driver.ShotPixel(int(icon.left) - 4, y) ? 1 : 0;
        EXPECT_GT(drawn, int((icon.right - icon.left) * (icon.bottom - icon.top)) / 8)
            << "the load failure's message box shows no icon in " << icon.left << "," << icon.top << "-" << icon.right
            << "," << icon.bottom;
    }
    ASSERT_TRUE(driver.Click(GameScreen::MessageBox, "YesBtn"));
    ASSERT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::MessageBox); }, 200));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 300));

    // The title menu's other screens, each closed again.
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_5"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Options)) << driver.Log();
    // The sheet under the option lists hides only while the scene's camera travels to its place
    // behind the screen: once the camera has come to rest, the sheet shows.
    ASSERT_TRUE(driver.WaitFor(
        [] {
            const OptionsServices& services = GetOptionsServices();
            MWin* sheet = roads::ProgramDriver::Control(GameScreen::Options, "Options_Background_Sheet");
            return services.cameraMoving && !services.cameraMoving() && sheet && !sheet->IsHiddenInTree();
        },
        300))
        << "the options' camera never comes to rest, or the sheet stays hidden at rest";
    look("04_options");
    // The line-up beside the sheet shows its figures whole at the display's edge.
    for (const std::string& fault : roads::FigureOverlapCheck::SideCuts("04_options")) ADD_FAILURE() << fault;
    {
        // ... and beside the options sheet, none of them half hidden by it.
        const RECT r = roads::ProgramDriver::Control(GameScreen::Options, "Options_Background_Sheet")->GetScreenRect();
        const int sheet[4] = {int(r.left), int(r.top), int(r.right), int(r.bottom)};
        for (const std::string& fault : roads::FigureOverlapCheck::PartlyUnder("04_options", sheet, "the options sheet"))
            ADD_FAILURE() << fault;
    }
    ASSERT_TRUE(driver.Click(GameScreen::Options, "Options_Done_Button") || driver.Click(GameScreen::Options, "Back"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 300));
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_6"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::HighScores)) << driver.Log();
    look("04_high_scores");
    ASSERT_TRUE(driver.Click(GameScreen::HighScores, "DoneBtn") || driver.Click(GameScreen::HighScores, "CloseBtn"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 300));
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_7"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Credits)) << driver.Log();
    look("04_credits");
    ExpectCentred(GameScreen::Credits, width, "04_credits");
    driver.Key(SDLK_ESCAPE);
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 300));
    look("04_title_after_credits");

    // New Campaign, then both candidates.
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_1"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::WorldSetup)) << driver.Log();
    ASSERT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::MainMenu); }, 200));
    look("04_new_campaign");
    // The scenario's drop-down stays hidden here, and its field with it: no empty box.
    EXPECT_TRUE(roads::ProgramDriver::Control(GameScreen::WorldSetup, "Game_Senerio_Combo_Text_Frame")->IsHiddenInTree());
    ExpectCentred(GameScreen::WorldSetup, width, "04_new_campaign");
    // Each setting shows its picture beside its value, and the scenario its logo.
    ExpectPicturesDrawn(driver, GetGameScreen(GameScreen::WorldSetup),
                        {"DomesticPicture", "EcconomyPicture", "DifficultyPicture", "Senerio_Image"}, "04_new_campaign");
    ASSERT_TRUE(driver.Click(GameScreen::WorldSetup, "Create"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::CandidateSetup, 1200)) << driver.Log();
    auto* setup = dynamic_cast<CCandidateSetupWnd*>(GetGameScreen(GameScreen::CandidateSetup));
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(driver.ClickAt(GameScreen::CandidateSetup, "CandidateListBoxBack", 100, 36));
    look("05_candidate_choice");
    ExpectCentred(GameScreen::CandidateSetup, width, "05_candidate_choice");
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    ASSERT_TRUE(driver.WaitFor([&] { return setup->GetMode() == 1; }, 300)) << driver.Log();
    ASSERT_TRUE(driver.ClickAt(GameScreen::CandidateSetup, "CandidateListBoxBack", 100, 36));
    look("05_opponent_choice");
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Main, 3000)) << driver.Log();

    // A fresh player's campaign opens with its tips: each page says something besides its picture.
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::HelpPad, 300)) << "no campaign tips in week 1";
    look("06_campaign_tips");
    EXPECT_FALSE(TipTexts().empty()) << "the campaign tip shows its picture without any text";
    for (const std::string& text : TipTexts()) EXPECT_FALSE(text.empty());
    ASSERT_TRUE(driver.Click(GameScreen::HelpPad, "HelpPad_Back_Button"));
    ASSERT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::HelpPad); }, 60));
    look("07_main_screen");
    ExpectCountryShown(width, height, "07_main_screen");
    ExpectStatesBetweenPanels(driver, width, height, "07_main_screen");
    ExpectLabelled(GameScreen::Main,
                   {"State_Polls_Dem_Title", "State_Polls_Rep_Title", "State_Polls_Ind_Title",
                    "Candidate_Stamina_Cost_Title", "Candidate_Stamina_Current_Title"},
                   "07_main_screen");
    // The selected token's panel: its texts stand beside its two pictures, which show.
    ExpectPicturesDrawn(driver, GetGameScreen(GameScreen::Main), {"Selected_Party_Image", "Selected_State_Model"},
                        "07_main_screen");
    // The candidate's portrait, and the selected state's panel: its picture, the candidates and the
    // parties over its columns, and in each of its issue rows how every side feels and the trend.
    ExpectPicturesDrawn(driver, GetGameScreen(GameScreen::Main),
                        {"Main_Candidate_Model", "State_Selected_Image", "State_Context_Candidtate_Image_1",
                         "State_Context_Candidtate_Image_2", "State_Context_Candidtate_Image_3", "State_Colloms_Image_1",
                         "State_Colloms_Image_2", "State_Colloms_Image_3", "State_Colloms_Image_4"},
                        "07_main_screen");
    {
        auto* rows = dynamic_cast<CCustomListBox*>(roads::ProgramDriver::Control(GameScreen::Main, "State_Issue_Listbox"));
        ASSERT_TRUE(rows && !rows->GetEntries().empty()) << "07_main_screen: no issue rows";
        for (size_t i = 0; i < std::min<size_t>(rows->GetEntries().size(), 2); ++i)
            ExpectPicturesDrawn(driver, rows->GetEntries()[i],
                                {"State_Issue_Collom_1", "State_Issue_Collom_2", "State_Issue_Collom_3",
                                 "State_Issue_Collom_4", "State_Issue_Trend_Icon"},
                                "07_main_screen issue row " + std::to_string(i + 1));
    }
    ExpectTickerCutAtItsEdge(driver, road);
    for (const auto& tip : kMainScreenTips) ExpectTipShown(driver, road, tip.control, tip.words, width, height);
    driver.Hover(GameScreen::Main, nullptr);
    ASSERT_TRUE(driver.WaitFor([] { return GetToolTipWindow()->IsHiddenInTree(); }, 30)) << "the tip stays";

    // Each map view says what its colours mean: labelled swatches in distinct colours, on the
    // display and clear of the screen's panels. The polls' view, the first, is left chosen.
    for (int view : {2, 3, 4, 5, 1}) {
        const std::string step = "07_map_view_" + std::to_string(view);
        ASSERT_TRUE(driver.Click(GameScreen::Main, ("Infobar_View_Button_" + std::to_string(view)).c_str())) << step;
        ASSERT_TRUE(driver.WaitFor(
            [] {
                MWin* label = roads::ProgramDriver::Control(GameScreen::Main, "Map_Legend_Label_1");
                return label && !label->IsHiddenInTree();
            },
            60))
            << step << ": the map shows no legend";
        look(step);
        ExpectLegendColours(driver, step);
        const RECT legend = roads::ProgramDriver::Control(GameScreen::Main, "Map_Legend_Back")->GetScreenRect();
        for (const char* panel : {"Infobar_Back", "Candidate_Back", "State_Back", "Selected_Back", "Action_Back"}) {
            const RECT p = roads::ProgramDriver::Control(GameScreen::Main, panel)->GetScreenRect();
            EXPECT_TRUE(legend.right <= p.left || p.right <= legend.left || legend.bottom <= p.top || p.bottom <= legend.top)
                << step << ": the legend " << legend.left << "," << legend.top << "-" << legend.right << ","
                << legend.bottom << " lies over " << panel << " " << p.left << "," << p.top << "-" << p.right << ","
                << p.bottom;
        }
    }

    // A speech dialog (its first opening brings its tip, closed first), then State Details from it.
    ASSERT_TRUE(driver.Click(GameScreen::Main, "Action_GiveSpeech_Button"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Campaign, 300)) << driver.Log();
    ASSERT_TRUE(closeTip("08_speech_tip"));
    look("09_speech");
    ExpectLabelled(GameScreen::Campaign, {"Speech_Bonus_Label_1", "Speech_Bonus_Label_2"}, "09_speech");
    {
        // The state's picture stands beside the speech's headline, not under its words.
        const RECT picture = roads::ProgramDriver::Control(GameScreen::Campaign, "Speech_State_Frame2")->GetScreenRect();
        const RECT headline = roads::ProgramDriver::Control(GameScreen::Campaign, "SpeechValue")->GetScreenRect();
        EXPECT_TRUE(headline.right <= picture.left || picture.right <= headline.left || headline.bottom <= picture.top ||
                    picture.bottom <= headline.top)
            << "the headline " << headline.left << "," << headline.top << "-" << headline.right << "," << headline.bottom
            << " lies over the state's picture " << picture.left << "," << picture.top << "-" << picture.right << ","
            << picture.bottom;
    }
    ASSERT_TRUE(driver.Click(GameScreen::Campaign, "DetailsBtn"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::StateDetails, 300)) << driver.Log();
    look("10_state_details");
    {
        // The state's name stands alone on its line: nothing else is written beside it.
        MWin* window = GetGameScreen(GameScreen::StateDetails);
        const RECT name = roads::ProgramDriver::Control(GameScreen::StateDetails, "State_Name_Title")->GetScreenRect();
        std::vector<MWin*> stack{window};
        while (!stack.empty()) {
            MWin* control = stack.back();
            stack.pop_back();
            if (control->IsHiddenInTree()) continue;
            for (unsigned i = 0; i < control->GetChildCount(); ++i) stack.push_back(control->GetChild(i));
            const RECT r = control->GetScreenRect();
            if (control != window && std::string(control->GetName()) != "State_Name_Title" && control->GetText() &&
                *control->GetText() && r.top < name.bottom && name.top < r.bottom)
                ADD_FAILURE() << "10_state_details: " << control->GetName() << " \"" << control->GetText()
                              << "\" stands on the state's name's line " << name.top << "-" << name.bottom;
        }
        // Each issue row shows its issue's picture, its trend and how the voters and the two candidates feel.
        auto* rows = dynamic_cast<CCustomListBox*>(roads::ProgramDriver::Control(GameScreen::StateDetails, "State_List_Back"));
        ASSERT_TRUE(rows && !rows->GetEntries().empty()) << "10_state_details: no issue rows";
        for (size_t i = 0; i < std::min<size_t>(rows->GetEntries().size(), 2); ++i)
            ExpectPicturesDrawn(driver, rows->GetEntries()[i],
                                {"State_Entry_Icon", "State_Entry_Trend_Icon", "State_Party_Left_Icon",
                                 "State_Party_Right_Icon", "State_Party_Center_Icon", "State_Left_Candidate_Icon",
                                 "State_Right_Candidate_Icon"},
                                "10_state_details row " + std::to_string(i + 1));
    }
    ExpectLabelled(GameScreen::StateDetails, {"IssueHedderTitleDem", "IssueHedderTitleRep"}, "10_state_details");
    EXPECT_TRUE(roads::ProgramDriver::Control(GameScreen::StateDetails, "IssueHedderTitleIndy")->IsHiddenInTree());
    for (const char* heading : {"IssueHedderTitleDem", "IssueHedderTitleRep"}) {
        const std::string text = roads::ProgramDriver::Control(GameScreen::StateDetails, heading)->GetText();
        const classWorld* world = GetWorld();
        ASSERT_NE(world, nullptr);
        EXPECT_TRUE(text == world->GetPartyName(0) || text == world->GetPartyName(1))
            << heading << " \"" << text << "\" is none of the campaign's parties";
    }
    ExpectHeads(GameScreen::StateDetails, "IssueHedderTitleDem", "State_List_Back", "State_Left_Candidate_Value", "10_state_details");
    ExpectHeads(GameScreen::StateDetails, "IssueHedderTitleRep", "State_List_Back", "State_Right_Candidate_Value", "10_state_details");
    ASSERT_TRUE(driver.Click(GameScreen::StateDetails, "State_Done_Button"));
    ASSERT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::StateDetails); }, 60));
    ASSERT_TRUE(driver.Click(GameScreen::Campaign, "BackBtn"));
    ASSERT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::Campaign); }, 60));

    // The main screen's other dialogs, each closed again (a first opening may bring its tip).
    const struct {
        const char* step;
        const char* opener;
        GameScreen screen;
        const char* closer;
        std::vector<const char*> labels;   // controls that must say what they are
    } dialogs[] = {
        {"11_assets", "Candidate_Assets_Button", GameScreen::AssetInfo, "DoneButton",
         {"AssetInfo_Folder_Tab", "AssetInfo_Folder_Tab_2"}},
        {"12_interests", "Action_Interest_Button", GameScreen::SpecialInterest, "CancelBtn", {}},
        {"13_fund_raiser", "Action_FundRaising_Button", GameScreen::FundRaising, "CancelBtn", {}},
        {"14_ad", "Action_CreateAD_Button", GameScreen::CreateAd, "BackBtn",
         {"CreateAd_Bonus_Label_1", "CreateAd_Bonus_Label_2"}},
        {"15_polls", "Infobar_Polls_Button", GameScreen::ExitPoll, "MainMenuBtn",
         {"WinnerColumnTitle", "LoserColumnTitle"}},
    };
    for (const auto& dialog : dialogs) {
        ASSERT_TRUE(driver.Click(GameScreen::Main, dialog.opener)) << dialog.opener;
        ASSERT_TRUE(driver.WaitForScreen(dialog.screen, 300)) << dialog.step << "\n" << driver.Log();
        ASSERT_TRUE(closeTip(std::string(dialog.step) + "_tip"));
        look(dialog.step);
        ExpectLabelled(dialog.screen, dialog.labels, dialog.step);
        if (dialog.screen == GameScreen::AssetInfo) {
            // The selected asset's 3-D view shows a picture, not the dialog's own back: most of its
            // pixels differ from the back beside it on the same line.
            MWin* view = roads::ProgramDriver::Control(dialog.screen, "AssetPicturFrame");
            ASSERT_NE(view, nullptr);
            EXPECT_FALSE(view->IsHiddenInTree()) << dialog.step << ": the 3-D view is hidden";
            const RECT r = view->GetScreenRect();
            int differing = 0, all = 0;
            for (int y = int(r.top); y < int(r.bottom); y += 2)
                for (int x = int(r.left); x < int(r.right); x += 2, ++all)
                    differing += driver.ShotPixel(x, y) != driver.ShotPixel(int(r.left) - 4, y) ? 1 : 0;
            EXPECT_GT(differing, all / 2) << dialog.step << ": the 3-D view " << r.left << "," << r.top << "-" << r.right
                                          << "," << r.bottom << " shows nothing";
            ExpectAssetFramed(driver, dialog.step);
            // Each asset's row shows its icon beside its name.
            auto* window = dynamic_cast<CAssetInfoWnd*>(GetGameScreen(GameScreen::AssetInfo));
            ASSERT_TRUE(window && window->GetList() && !window->GetList()->GetEntries().empty())
                << dialog.step << ": no asset rows";
            for (size_t i = 0; i < std::min<size_t>(window->GetList()->GetEntries().size(), 2); ++i)
                ExpectPicturesDrawn(driver, window->GetList()->GetEntries()[i], {"AssetInfoEntryIcon"},
                                    std::string(dialog.step) + " row " + std::to_string(i + 1));
        }
        if (dialog.screen == GameScreen::ExitPoll) {
            ExpectHeads(GameScreen::ExitPoll, "WinnerColumnTitle", "IssueListBoxBack", "WinnerTitle", dialog.step);
            ExpectHeads(GameScreen::ExitPoll, "LoserColumnTitle", "IssueListBoxBack", "LoserTitle", dialog.step);
        }
        ASSERT_TRUE(driver.Click(dialog.screen, dialog.closer)) << dialog.closer;
        const GameScreen screen = dialog.screen;
        ASSERT_TRUE(driver.WaitFor([screen] { return !roads::ProgramDriver::Shown(screen); }, 60)) << dialog.step;
    }

    // The dialogs' comings and goings leave the legend's colours as they were.
    driver.Shot(road, "15_main_after_dialogs");
    ExpectLegendColours(driver, "15_main_after_dialogs");

    // The in-game menu ends the campaign; the next campaign's candidate choice shows the setup
    // scene without the loading screen's pair.
    ASSERT_TRUE(driver.Click(GameScreen::Main, "Menu_Button"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Options)) << driver.Log();
    ASSERT_TRUE(driver.Click(GameScreen::Options, "Options_Menu_Button"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 600)) << driver.Log();
    look("16_title_after_campaign");
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_1"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::WorldSetup)) << driver.Log();
    ASSERT_TRUE(driver.Click(GameScreen::WorldSetup, "Create"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::CandidateSetup, 1200)) << driver.Log();
    ASSERT_TRUE(driver.ClickAt(GameScreen::CandidateSetup, "CandidateListBoxBack", 100, 36));
    look("17_next_candidate_choice");
    // The new-candidate page's drop-downs, closed and with the home states' list open.
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "CanNewBtn"));
    CNewCandidateWnd* page = FindNewCandidateWnd();
    ASSERT_TRUE(page && driver.WaitFor([&] { return !page->IsHiddenInTree(); }, 300)) << driver.Log();
    look("18_new_candidate");
    auto* homes = dynamic_cast<CSimpleComboBox*>(page->GetControl(CNewCandidateWnd::kHomeCombo));
    ASSERT_TRUE(homes && homes->GetList());
    ASSERT_TRUE(driver.ClickWindow(homes->FindByName("New_Home_Dropdown_Back_Drop")));
    ASSERT_TRUE(driver.WaitFor([&] { return !homes->GetList()->IsHiddenInTree(); }, 60)) << "the home states' list stays shut";
    look("18_new_candidate_home_list");
    // The states are listed from A to Z.
    const ListItem* first = homes->GetList()->GetFirstItem();
    ASSERT_TRUE(first && first->next);
    EXPECT_LT(strcasecmp(first->Text(), first->next->Text()), 0)
        << "the home states' list starts \"" << first->Text() << "\", \"" << first->next->Text() << "\"";

    for (const std::string& fault : faults) ADD_FAILURE() << fault;
    std::ofstream report(roads::ArtefactFolder() / (road + ".txt"));
    for (const std::string& fault : faults) report << fault << "\n";
    driver.KeepLog(road);
}

// The map editor started by its option at the smallest display, with the shipped country loaded:
// its side panel stands on the display and the map's long name fits its field.
void VisitMapEditor(int width, int height)
{
    const std::string road = "screen_texts_map_editor_" + std::to_string(width) + "x" + std::to_string(height);
    roads::ProgramDriver driver;
    std::ofstream(driver.UserFolder() / "Prefs.ini") << "[Video]\nDisplayWidth=" << width << "\nDisplayHeight=" << height
                                                     << "\n";
    ASSERT_TRUE(driver.Start("-W -MAPEDITOR")) << driver.Log();
    ASSERT_TRUE(driver.WaitFor([] { return FindMapEditorWnd() && !FindMapEditorWnd()->IsHiddenInTree(); }, 3000))
        << driver.Log();
    CMapFilePickerWnd* picker = FindMapEditorWnd()->GetFilePicker();
    ASSERT_TRUE(picker && !picker->IsHiddenInTree()) << "no map chooser";
    ASSERT_TRUE(driver.ClickWindow(picker->GetControl(CMapFilePickerWnd::kConfirm)));
    ASSERT_TRUE(driver.WaitFor([] { return FindMapEditor()->GetStateMap() != nullptr; }, 600)) << driver.Log();
    MWin* name = FindMapEditorWnd()->GetControl(CMapEditorWnd::kName);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->GetText(), "United States of America");
    driver.Shot(road, "01_map_editor");
    // The side panel stands from the display's top to its bottom at its right edge, the map
    // beside it: no strip left under the panel, no gap or overlap between the two.
    MWin* panel = FindMapEditorWnd()->FindByName("PanelBack");
    MWin* map = FindMapEditorWnd()->FindByName("MapEditor");
    ASSERT_TRUE(panel && map);
    const RECT p = panel->GetScreenRect(), m = map->GetScreenRect();
    EXPECT_TRUE(p.top == 0 && p.bottom == height && p.right == width && m.right == p.left && m.bottom == height)
        << "the panel " << p.left << "," << p.top << "-" << p.right << "," << p.bottom << " and the map " << m.left
        << "," << m.top << "-" << m.right << "," << m.bottom << " do not fill the display " << width << "x" << height;
    for (const std::string& fault : roads::ScreenTextCheck(width, height).Check("01_map_editor")) ADD_FAILURE() << fault;
    driver.KeepLog(road);
}

TEST(ScreenTexts, At1024x768) { VisitScreens(1024, 768); }
TEST(ScreenTexts, At1280x720) { VisitScreens(1280, 720); }
TEST(ScreenTexts, At1280x800) { VisitScreens(1280, 800); }
TEST(ScreenTexts, At1920x1080) { VisitScreens(1920, 1080); }
TEST(ScreenTexts, MapEditorAt1024x768) { VisitMapEditor(1024, 768); }

}  // namespace
