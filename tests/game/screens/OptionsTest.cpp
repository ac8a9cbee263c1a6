// The options screen from its shipped packs: the rows in their columns with their bullets, each
// option's value at build, where a change is applied and the setting written (read back from the
// file), the resolution and multisample lists, the once-per-run restart notice, hand-edited
// settings brought into range, the buttons from the title menu and in a game, and the view's sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CSpinner.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/COptionsSectionEntry.h"
#include "game/screens/COptionsSliderEntryWnd.h"
#include "game/screens/COptionsSpinnerEntryWnd.h"
#include "game/screens/COptionsWnd.h"
#include "game/screens/COptionsYesNoEntryWnd.h"
#include "game/screens/CSaveLoadWnd.h"
#include "game/shell/GameScreens.h"
#include "tests/game/screens/OptionsFixture.h"
#include "tests/game/screens/RecordingBridge.h"
#include "tests/game/shell/WindowStandIns.h"
#include "tests/support/TestPaths.h"

using namespace optionstest;

namespace {

// Drives a real options window by messages and clicks and checks the outcome in its rows, in the
// preferences file and in what the fixture recorded. SetUp creates the message box and the window
// but leaves the layout to Build, so a test can first set the preferences and outside values that
// the rows take up; Open builds and then shows. The helpers find a row by its option id and work
// its controls as a player would. Settings are read back through FileInt, so a check passes only
// when the value reached the file.
class OptionsTest : public OptionsFixture {
protected:
    void SetUp() override
    {
        OptionsFixture::SetUp();
        // The five modes hold one repeat and one empty entry, so the resolution list should come
        // out with three items.
        outside.modes = {{800, 600}, {1024, 768}, {1024, 768}, {0, 0}, {1280, 720}};
        box = new CMessageBox(root_);
        UsePack(box, "MessageBox");
        // A request for a message box is answered with the fixture's own window, so a test can
        // read the text, title and icon that the request gave it.
        bxtest::KindOpeners()[CMessageBox::kPopupKind] = [this](const PopupRequest& request, MWin** shown) {
            *shown = box;
            return box->ShowFor(request.data);
        };
        options = new COptionsWnd(root_);
        UsePack(options, "OptionsWnd");
    }
    // A failed ASSERT leaves only the function it stands in, so after a failed layout the caller
    // still runs on.
    void Build()
    {
        options->LoadLayout();
        ASSERT_TRUE(options->IsReady());
    }
    void Open()
    {
        Build();
        options->Show();
        ASSERT_TRUE(Shown(options));
    }
    // The click goes straight to the window's handler and not through the button, so it also works
    // for a button that is hidden, as the title menu test does with Done.
    void Press(int index) { options->HandleEvent(options, MWinMsg::Word(MWinMsg::ButtonClicked, index), 0, 0); }
    // The message-box requests made so far (shown or waiting).
    int BoxRequests() const
    {
        // A request stands among the shown kinds or still in the queue, so both are counted; the
        // total does not depend on whether popups.Update has run.
        int n = 0;
        for (int32_t kind : bxtest::ShownKinds()) n += kind == CMessageBox::kPopupKind;
        for (int32_t kind : QueuedKinds()) n += kind == CMessageBox::kPopupKind;
        return n;
    }
    template <class Row>
    Row* RowOf(int32_t id)
    {
        // The cast gives null both for an id without a row and for a row of another kind. The
        // failure is reported, but the null is still returned and most helpers use it at once, so
        // the id must match the row type asked for.
        auto* row = dynamic_cast<Row*>(options->GetRow(id));
        EXPECT_NE(row, nullptr) << id;
        return row;
    }
    // A slider moved the way its scroll control reports it.
    void Slide(int32_t id, int32_t position)
    {
        auto* row = RowOf<COptionsSliderEntryWnd>(id);
        // The position is set before the message is sent, because the message names only the
        // control and the change, not the new position.
        row->SetControlPosition(COptionsSliderEntryWnd::kScroll, position);
        row->HandleEvent(row, MWinMsg::Word(COptionsSliderEntryWnd::kScrollChanged, COptionsSliderEntryWnd::kScroll), 0, 0);
    }
    void ClickYesNo(int32_t id, bool yes)
    {
        auto* row = RowOf<COptionsYesNoEntryWnd>(id);
        // Yes and No are separate boxes, so choosing No is a click on its own box and not a second
        // click on Yes.
        Click(row->GetControl(yes ? COptionsYesNoEntryWnd::kYesBox : COptionsYesNoEntryWnd::kNoBox));
    }
    // The spinner's forward arrow, clicked.
    void StepSpinner(int32_t id)
    {
        auto* row = RowOf<COptionsSpinnerEntryWnd>(id);
        MWin* spinner = row->GetControl(COptionsSpinnerEntryWnd::kSpinner);
        ASSERT_NE(spinner, nullptr);
        MWin* forward = nullptr;
        // The arrow is found by its name among the spinner's children, so the lookup does not
        // depend on their order.
        for (unsigned i = 0; i < spinner->GetChildCount(); ++i) {
            MWin* child = spinner->GetChild(i);
            if (std::string(child->GetName()) == "Options_Spinner_Spinner_Right") forward = child;
        }
        Click(forward);
    }
    std::vector<std::string> Items(int32_t id) { return RowOf<COptionsSpinnerEntryWnd>(id)->GetItems(); }

    CMessageBox* box = nullptr;
    COptionsWnd* options = nullptr;
};

// The ids have gaps (3, 4, 6, 7 and 18 have no row here), and a column follows its own order, not
// that of the ids: 16 stands before 15. The bullets run from A to N across the three columns
// without starting again, and headings take none.
TEST_F(OptionsTest, RowsFillTheThreeColumnsInOrderWithTheirBullets)
{
    Open();
    struct Expected {
        int32_t id;   // -1: a heading
        const char* label;
        const char* bullet;
    };
    const std::vector<Expected> columns[3] = {
        {{-1, "Video", ""}, {1, "Resolution", "A"}, {2, "Multisample", "B"}, {5, "HardwareMouseCursor", "C"},
         {8, "DrawOutlines", "D"}, {9, "MapIconScalingRate", "E"}},
        {{-1, "Audio", ""}, {10, "MusicVolume", "F"}, {11, "EventMusicVolume", "G"}, {12, "SfxVolume", "H"}},
        {{-1, "GameOptions", ""}, {13, "AutoSave", "I"}, {14, "TurnsBeforeAutoSaving", "J"},
         {16, "ShowHelpOnStartGame", "K"}, {15, "ShowNews", "L"}, {17, "SnapBackWhenRotating", "M"},
         {19, "AnimatedBobbling", "N"}},
    };
    int rows = 0;
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        CCustomListBox* list = options->GetColumn(c);
        ASSERT_NE(list, nullptr);
        const auto& entries = list->GetEntries();
        ASSERT_EQ(entries.size(), columns[c].size());
        // This starts at the column's top edge and then holds the lower edge of the row before, so
        // a gap between rows passes but an overlap fails.
        int32_t bottom = list->GetScreenRect().top;
        for (size_t i = 0; i < entries.size(); ++i) {
            auto* row = dynamic_cast<COptionsEntryWnd*>(entries[i]);
            ASSERT_NE(row, nullptr);
            const Expected& e = columns[c][i];
            EXPECT_EQ(row->GetOptionId(), e.id) << i;
            EXPECT_EQ(row->GetMessageTarget(), options);
            // Every row is shown whole inside its column, one below the other.
            EXPECT_FALSE(row->IsHiddenInTree()) << i;
            const RECT r = row->GetScreenRect();
            EXPECT_GE(r.top, bottom) << i;
            EXPECT_LE(r.bottom, list->GetScreenRect().bottom) << i;
            bottom = r.bottom;
            // A heading keeps its text in control 0; an option row has its bullet there and its
            // label in control 1. The continue also keeps headings out of the row count.
            if (e.id < 0) {
                EXPECT_NE(dynamic_cast<COptionsSectionEntry*>(row), nullptr);
                EXPECT_EQ(std::string(row->GetControl(0)->GetText()), Text("OptionsWnd", e.label));
                continue;
            }
            ++rows;
            EXPECT_EQ(options->GetRow(e.id), row);
            EXPECT_EQ(std::string(row->GetControl(0)->GetText()), e.bullet) << i;
            EXPECT_EQ(std::string(row->GetControl(1)->GetText()), Text("OptionsWnd", e.label)) << i;
        }
    }
    // The columns hold 5, 3 and 6 options beside their headings.
    EXPECT_EQ(rows, 14);
    // The getters answer by kind.
    EXPECT_EQ(options->GetSliderValue(COptionsWnd::kResolution), -1);
    EXPECT_EQ(options->GetSpinnerValue(COptionsWnd::kMusicVolume), -1);
    // The yes/no getter answers 0 for a row of another kind and for an unknown id, where the other
    // two answer -1, so its 0 can mean off or no such row.
    EXPECT_EQ(options->GetYesNoValue(COptionsWnd::kMusicVolume), 0);
    EXPECT_EQ(options->GetSliderValue(3), -1);
    EXPECT_EQ(options->GetYesNoValue(99), 0);
    EXPECT_EQ(std::string(options->GetControl(COptionsWnd::kDone)->GetText()), Text("OptionsWnd", "DoneBtn"));
}

// The values are set before Open because the rows take them up when they are built. Each input in
// the table differs from the initial value, so every step is a real change that has to be applied
// and written.
TEST_F(OptionsTest, EachOptionShowsItsValueAppliesAndWritesItsSetting)
{
    // A volume is a fraction in the sound manager and a percentage on its slider: 0.4 is shown as
    // 40, and position 75 is applied as 0.75.
    sound->SetMusicVolume(0.4f);
    sound->SetEventMusicVolume(0.25f);
    sound->SetSfxVolume(0.9f);
    saves.SetAutoSaveEnabled(true);
    saves.SetAutoSaveInterval(4);
    // This option runs the other way round: the game drawing its own cursor means the hardware
    // cursor is off, so 1 here shows as No, and choosing Yes sets it to 0.
    outside.drawsOwnCursor = 1;
    outside.outlines = 0;
    outside.iconRate = 3;
    outside.snapBack = 0;
    outside.bobbling = 1;
    Open();
    struct Case {
        int32_t id;
        int32_t initial;
        int32_t input;   // slider position or yes (1) / no (0)
        const char* section;
        const char* key;
        int32_t written;
    };
    // The written number is not always the slider's position. Position 0 of the icon scale rate is
    // applied as 0 but written as 1; position 0 of the auto-save interval is both applied and
    // written as 1.
    const Case cases[] = {
        {COptionsWnd::kHardwareCursor, 0, 1, "Video", "HardwareMouseCursor", 1},
        {COptionsWnd::kDrawOutlines, 0, 1, "Display", "DrawOutlines", 1},
        {COptionsWnd::kIconScaleRate, 3, 0, "Display", "MapIconScaleRate", 1},
        {COptionsWnd::kMusicVolume, 40, 75, "Sound", "MusicVolume", 75},
        {COptionsWnd::kEventMusicVolume, 25, 0, "Sound", "EventMusicVolume", 0},
        {COptionsWnd::kSfxVolume, 90, 100, "Sound", "SfxVolume", 100},
        {COptionsWnd::kAutoSave, 1, 0, "GameOptions", "AutoSave", 0},
        {COptionsWnd::kAutoSaveInterval, 4, 0, "GameOptions", "TurnsBeforeAutoSaving", 1},
        {COptionsWnd::kShowNews, 1, 0, "GameOptions", "ShowNews", 0},
        {COptionsWnd::kSnapBack, 0, 1, "GameOptions", "SnapBackWhenRotating", 1},
        {COptionsWnd::kBobbling, 1, 0, "GameOptions", "AnimatedBobbling", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const int32_t kind = options->GetRow(c.id)->GetKind();
        // ShowNews starts at 1 although this test writes no such setting, so a missing one counts
        // as on.
        EXPECT_EQ(options->GetRow(c.id)->GetValue(), c.initial);
        if (kind == COptionsEntryWnd::kSlider)
            Slide(c.id, c.input);
        else
            ClickYesNo(c.id, c.input != 0);
        // The row keeps the position it was given even where another number is applied or written:
        // the auto-save interval stays at 0 on its slider while the save manager holds 1.
        EXPECT_EQ(options->GetRow(c.id)->GetValue(), c.input);
        EXPECT_EQ(FileInt(c.section, c.key), c.written);
    }
    // Applied where the running game reads them.
    EXPECT_EQ(outside.drawsOwnCursor, 0);
    EXPECT_EQ(outside.outlines, 1);
    EXPECT_EQ(outside.iconRate, 0);
    EXPECT_FLOAT_EQ(sound->GetMusicVolume(), 0.75f);
    EXPECT_FLOAT_EQ(sound->GetEventMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(sound->GetSfxVolume(), 1.0f);
    EXPECT_FALSE(saves.IsAutoSaveEnabled());
    EXPECT_EQ(saves.GetAutoSaveInterval(), 1u);
    EXPECT_EQ(outside.snapBack, 1);
    EXPECT_EQ(outside.bobbling, 0);
    // The yes/no boxes show the value.
    auto* news = RowOf<COptionsYesNoEntryWnd>(COptionsWnd::kShowNews);
    // The loop has just switched the news from 1 to 0, so the No box must have taken over the
    // check mark.
    EXPECT_FALSE(news->IsControlChecked(COptionsYesNoEntryWnd::kYesBox));
    EXPECT_TRUE(news->IsControlChecked(COptionsYesNoEntryWnd::kNoBox));
    // The newspaper keeps its row in step; with notify the setting follows.
    options->SetYesNoValue(COptionsWnd::kShowNews, 1, 1);
    EXPECT_EQ(FileInt("GameOptions", "ShowNews"), 1);
    EXPECT_TRUE(news->IsControlChecked(COptionsYesNoEntryWnd::kYesBox));
    // With 0 as the last argument nothing is written, so the file keeps the 1 of the call before.
    options->SetYesNoValue(COptionsWnd::kShowNews, 0, 0);
    EXPECT_EQ(FileInt("GameOptions", "ShowNews"), 1);
    EXPECT_EQ(BoxRequests(), 0);   // none of these needs a restart
}

// One row stands for eleven settings, and all of them have to follow it, or a single tutorial
// would stay on or off by itself.
TEST_F(OptionsTest, ShowHelpWritesEveryTutorialSwitch)
{
    const char* keys[] = {"ShowHelpOnStartGame",        "ShowAdTutorial",          "ShowSpeechTutorial",
                          "ShowFundraiseTutorial",      "ShowBuildTutorial",       "ShowSpecialInterestTutorial",
                          "ShowBattlegroundStateTutorial", "ShowStrongLeadStateTutorial", "ShowEndorsementTutorial",
                          "ShowPRCandPCTutorial",       "ShowRunningMateTutorial"};
    Open();
    EXPECT_EQ(options->GetYesNoValue(COptionsWnd::kShowHelp), 0);   // missing: off
    // On comes first and off second, so the zeros must really be written: a key that was merely
    // missing would read as -999.
    for (int value : {1, 0}) {
        ClickYesNo(COptionsWnd::kShowHelp, value != 0);
        for (const char* key : keys) EXPECT_EQ(FileInt("GameOptions", key), value) << key;
    }
}

// Of the five modes, the second 1024 x 768 and the empty entry drop out. The saved size then
// stands at index 1, and one step forward reaches 1280 x 720 at index 2.
TEST_F(OptionsTest, ResolutionListSkipsRepeatsAndWritesTheChosenMode)
{
    // Width and height are two settings that together pick the item, so both are in place before
    // the rows are built.
    prefs->WriteInt("Video", "DisplayWidth", 1024);
    prefs->WriteInt("Video", "DisplayHeight", 768);
    Open();
    EXPECT_EQ(Items(COptionsWnd::kResolution), (std::vector<std::string>{"800 x 600", "1024 x 768", "1280 x 720"}));
    EXPECT_EQ(options->GetSpinnerValue(COptionsWnd::kResolution), 1);
    StepSpinner(COptionsWnd::kResolution);
    EXPECT_EQ(options->GetSpinnerValue(COptionsWnd::kResolution), 2);
    EXPECT_EQ(FileInt("Video", "DisplayWidth"), 1280);
    EXPECT_EQ(FileInt("Video", "DisplayHeight"), 720);
    // The change writes two settings but asks for only one notice.
    EXPECT_EQ(BoxRequests(), 1);
    // The request waits in the queue until this update opens it; only then does the box hold the
    // text and title.
    popups.Update();
    EXPECT_EQ(box->GetText(), Text("OptionsWnd", "OptionRequiresRestartText"));
    EXPECT_EQ(box->GetTitle(), Text("OptionsWnd", "OptionRequiresRestartTitle"));
    EXPECT_EQ(box->GetIconState(), CMessageBox::kNoIconState + 1);
    // A second change and a multisample change: no second notice this run.
    auto* row = RowOf<COptionsSpinnerEntryWnd>(COptionsWnd::kResolution);
    // Selecting by index reaches the options window just as the arrow does, so the width is
    // written here too.
    row->SetSelection(0);
    EXPECT_EQ(FileInt("Video", "DisplayWidth"), 800);
    // No multisample setting was stored, so the row stands on its last item, and this step goes
    // round to Off. That is still a change, yet it brings no new notice.
    StepSpinner(COptionsWnd::kMultisample);
    EXPECT_EQ(BoxRequests(), 1);
    // This flag outlives the window; the fixture's SetUp resets it, so each test begins as a fresh
    // run.
    EXPECT_TRUE(COptionsWnd::WasRestartNoticeShown());
}

TEST_F(OptionsTest, SettingTheSameSpinnerItemTellsNobody)
{
    Open();
    auto* row = RowOf<COptionsSpinnerEntryWnd>(COptionsWnd::kResolution);
    // The 5 is a marker stored after the rows were built. If selecting the current item wrote the
    // setting again, the marker would be gone.
    prefs->WriteInt("Video", "DisplayWidth", 5);
    EXPECT_TRUE(row->SetSelection(row->GetValue()));
    EXPECT_EQ(FileInt("Video", "DisplayWidth"), 5);   // not rewritten
    // The three modes have the indices 0 to 2, so 3 is the first one past the end; a refused index
    // also brings no notice.
    EXPECT_FALSE(row->SetSelection(3));               // no such item
    EXPECT_FALSE(row->SetSelection(-1));
    EXPECT_EQ(BoxRequests(), 0);
}

// The list begins with Off and doubles from 2x up to the device's maximum, with 16x as its upper
// limit. A stored count that is not in the list selects Off, and the corrected value is written
// during the build.
TEST_F(OptionsTest, MultisampleItemsByTheDeviceMaximum)
{
    struct Case {
        int32_t maximum;
        int32_t setting;   // -1: none in the file
        std::vector<std::string> counts;
        int32_t selected;
        int32_t written;
    };
    // Each line gives the maximum, the stored setting, the items, the selected index and the value
    // in the file afterwards. With a maximum of 4, a stored 8 is not in the list, so index 0 is
    // selected and 0 is written.
    const Case cases[] = {
        {8, 4, {"Off", "2x", "4x", "8x"}, 2, 4},
        {8, 6, {"Off", "2x", "4x", "8x"}, 0, 0},   // no such item: Off, written back
        {8, -1, {"Off", "2x", "4x", "8x"}, 3, 8},  // missing: the device's best
        {4, 8, {"Off", "2x", "4x"}, 0, 0},
        {0, 2, {"Off"}, 0, 0},
        {1, 1, {"Off"}, 0, 0},
        {1 << 30, 3, {"Off", "2x", "4x", "8x", "16x"}, 0, 0},   // no endless list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maximum) + " " + std::to_string(c.setting));
        // The test framework has already run SetUp once and will run TearDown once more at the
        // end, so taking down first keeps the calls in pairs. A new window and a new preferences
        // file keep one case's setting out of the next.
        TearDown();
        SetUp();
        // SetUp renews the list of modes but not this value, so each case states its own.
        outside.maxMultisample = c.maximum;
        // A negative setting is left out of the file altogether, which is how the missing key is
        // tested.
        if (c.setting >= 0) prefs->WriteInt("Video", "Multisample", c.setting);
        Build();
        std::vector<std::string> expected;
        // The expected label is put together from the string table: "4x" loses its last letter,
        // and the table's own text for it is added after the 4.
        for (const std::string& count : c.counts)
            expected.push_back(Text("OptionsWnd", "Multisample") + " " +
                               (count == "Off" ? Text("OptionsWnd", "MultisampleOff")
                                               : count.substr(0, count.size() - 1) + Text("OptionsWnd", "MultisampleX")));
        EXPECT_EQ(Items(COptionsWnd::kMultisample), expected);
        EXPECT_EQ(options->GetSpinnerValue(COptionsWnd::kMultisample), c.selected);
        EXPECT_EQ(FileInt("Video", "Multisample"), c.written);
        EXPECT_EQ(BoxRequests(), 0);   // the build's own write shows no notice
    }
    // Choosing 4x of a maximum of 8 writes 4.
    TearDown();
    SetUp();
    prefs->WriteInt("Video", "Multisample", 0);
    Open();
    // Off is item 0 and 2x is item 1, so item 2 is 4x.
    RowOf<COptionsSpinnerEntryWnd>(COptionsWnd::kMultisample)->SetSelection(2);
    EXPECT_EQ(FileInt("Video", "Multisample"), 4);
}

// Out-of-range values come from three sides here: the stored size, the outside services and direct
// calls on a slider. None of them may leave a row without a valid value.
TEST_F(OptionsTest, HandEditedSettingsAreBroughtIntoRange)
{
    prefs->WriteInt("Video", "DisplayWidth", 0);
    prefs->WriteInt("Video", "DisplayHeight", 1 << 30);
    // The slider ends at 5, so a rate of 99 is shown as 5.
    outside.iconRate = 99;
    // The empty mode is dropped, but the huge one stays in the list and is shown as an unsigned
    // number.
    outside.modes = {{0, 0}, {0xFFFFFFFFu, 10}, {640, 480}};
    Open();
    EXPECT_EQ(Items(COptionsWnd::kResolution), (std::vector<std::string>{"4294967295 x 10", "640 x 480"}));
    // No mode matches the stored 0 by 1073741824, so the first item is selected.
    EXPECT_EQ(options->GetSpinnerValue(COptionsWnd::kResolution), 0);
    StepSpinner(COptionsWnd::kResolution);
    EXPECT_EQ(FileInt("Video", "DisplayWidth"), 640);
    // A mode too large for the settings file is not written.
    StepSpinner(COptionsWnd::kResolution);
    // From the last of two items the arrow goes round to index 0. The spinner shows the huge mode,
    // but its width does not fit a signed 32-bit setting, so the file keeps both numbers of 640 x
    // 480.
    EXPECT_EQ(options->GetSpinnerValue(COptionsWnd::kResolution), 0);
    EXPECT_EQ(FileInt("Video", "DisplayWidth"), 640);
    EXPECT_EQ(FileInt("Video", "DisplayHeight"), 480);
    EXPECT_EQ(options->GetSliderValue(COptionsWnd::kIconScaleRate), 5);
    // Sliders refuse values outside their range; the scroll control goes back.
    auto* slider = RowOf<COptionsSliderEntryWnd>(COptionsWnd::kMusicVolume);
    const int32_t before = slider->GetValue();
    // 101 and -1 lie just outside the volume's range of 0 to 100. A refused value must leave the
    // row's value, its scroll control and its number text in agreement.
    EXPECT_FALSE(slider->SetValue(101, true));
    EXPECT_FALSE(slider->SetValue(-1, true));
    EXPECT_EQ(slider->GetValue(), before);
    EXPECT_EQ(slider->GetControlPosition(COptionsSliderEntryWnd::kScroll), before);
    EXPECT_EQ(std::string(slider->GetControl(COptionsSliderEntryWnd::kValueTitle)->GetText()), std::to_string(before));
    // The number text follows an accepted value even with false as the second argument.
    EXPECT_TRUE(slider->SetValue(30, false));
    EXPECT_EQ(std::string(slider->GetControl(COptionsSliderEntryWnd::kValueTitle)->GetText()), "30");
    // A row that fits in no column is dropped, the rest stand.
    EXPECT_EQ(options->GetRow(3), nullptr);
}

// The title menu's form appears when the window to return to is the one registered as the main
// menu. Both are set to the same window before Open, since showing the options decides which
// buttons appear.
TEST_F(OptionsTest, FromTheTitleMenuOnlyBackShows)
{
    MWin* menu = new MWin(root_);
    SetGameScreen(GameScreen::MainMenu, menu);
    SetOptionsReturnWindow(menu);
    Open();
    // The loop relies on the button ids from kQuickSave to kDone being consecutive.
    for (int i = COptionsWnd::kQuickSave; i <= COptionsWnd::kDone; ++i) EXPECT_FALSE(Shown(options->GetControl(i))) << i;
    EXPECT_TRUE(Shown(options->GetControl(COptionsWnd::kBack)));
    EXPECT_TRUE(Shown(options->GetControl(COptionsWnd::kBottomRight)));
    Press(COptionsWnd::kBack);
    EXPECT_FALSE(Shown(options));
    // Popup kind 0 brings the title menu, and nothing else may have been queued.
    EXPECT_EQ(presenter.kinds, (std::vector<int32_t>{0}));
    // Done leads back there as well.
    options->Show();
    // Done is hidden in this form; the message reaches its handler all the same, which must lead
    // to the title menu as Back does.
    Press(COptionsWnd::kDone);
    EXPECT_EQ(presenter.kinds, (std::vector<int32_t>{0, 0}));
    // Save and load returns to the title menu too.
    auto* saveLoad = new CSaveLoadWnd(root_);
    options->Show();
    Press(COptionsWnd::kSaveLoad);
    EXPECT_EQ(presenter.kinds.back(), CSaveLoadWnd::kPopupKind);
    // The save-and-load screen takes over the title menu as its way back, with popup kind 0.
    // Opened from a running game it would get the options window and that window's own popup kind.
    EXPECT_EQ(saveLoad->GetReturnWindow(), menu);
    EXPECT_EQ(saveLoad->GetReturnPopup(), 0);
}

// Only the title menu as the window to return to makes the title menu's form: another window
// there leaves the running game's buttons, and Done goes back to the game.
TEST_F(OptionsTest, AReturnWindowOtherThanTheTitleMenuKeepsTheGamesForm)
{
    // The registered main menu and the window to return to are two different windows here, so a
    // return window being set is not enough for the title menu's form.
    SetGameScreen(GameScreen::MainMenu, new MWin(root_));
    SetOptionsReturnWindow(new MWin(root_));
    // The action mode starts away from 0, so the 0 after Done shows that play was resumed.
    GetWorld()->SetActionMode(3);
    Open();
    for (int i = COptionsWnd::kQuickSave; i <= COptionsWnd::kDone; ++i) EXPECT_TRUE(Shown(options->GetControl(i))) << i;
    EXPECT_FALSE(Shown(options->GetControl(COptionsWnd::kBack)));
    Press(COptionsWnd::kDone);
    EXPECT_EQ(std::count(presenter.kinds.begin(), presenter.kinds.end(), 0), 0);   // not the title menu
    EXPECT_EQ(GetWorld()->GetActionMode(), 0);
}

// Quick save needs a running single-player campaign, while save and load needs only that the game
// is not multiplayer. Main menu stays enabled in all four cases, so there is always a way out.
TEST_F(OptionsTest, InAGameTheMenuButtonsShowDimmedByTheGame)
{
    struct Case {
        bool multiplayer, running;
        bool quickSave, saveLoad;   // enabled
    };
    const Case cases[] = {{false, true, true, true}, {false, false, false, true}, {true, true, false, false},
                          {true, false, false, false}};
    // The layout is built once for all cases; the buttons have to follow the game's state at each
    // Show.
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multiplayer * 2 + c.running);
        GetGame()->SetCampaignRunning(c.running);   // (stopping a campaign ends its multiplayer game)
        GetGame()->SetMultiplayer(c.multiplayer, 1);
        // Hiding first makes the next Show a real opening, which sets the buttons again and sends
        // the camera off again.
        options->Hide(1);
        options->Show();
        for (int i = COptionsWnd::kQuickSave; i <= COptionsWnd::kDone; ++i) EXPECT_TRUE(Shown(options->GetControl(i)));
        EXPECT_FALSE(Shown(options->GetControl(COptionsWnd::kBack)));
        EXPECT_FALSE(Shown(options->GetControl(COptionsWnd::kBottomRight)));
        EXPECT_EQ(!options->GetControl(COptionsWnd::kQuickSave)->IsDisabled(), c.quickSave);
        EXPECT_EQ(!options->GetControl(COptionsWnd::kSaveLoad)->IsDisabled(), c.saveLoad);
        // A disabled quick save must look it too, so the dimming is checked along with the
        // disabled state.
        EXPECT_EQ(options->GetControl(COptionsWnd::kQuickSave)->IsDimmed() != 0, !c.quickSave);
        EXPECT_FALSE(options->GetControl(COptionsWnd::kMainMenu)->IsDisabled());
        // The scene's camera: slowly alone, at once with a peer.
        ASSERT_FALSE(outside.cameras.empty());
        // Only the last move is compared, because the list grows with each Show. A multiplayer
        // case expects 0 seconds, a single-player one 1.5.
        EXPECT_EQ(outside.cameras.back(), std::make_pair(std::string("Cam_Options"), c.multiplayer ? 0.0f : 1.5f));
    }
    // The flags are cleared so that the fixture takes down a game that is neither multiplayer nor
    // running.
    GetGame()->SetMultiplayer(0, 0);
    GetGame()->SetCampaignRunning(0);
}

// The same window is shown again before each button, because each of them closes it. The list of
// popup kinds grows through the whole test, so later checks look at its last entry or count one
// kind.
TEST_F(OptionsTest, MenuButtonsOfARunningGame)
{
    auto* saveLoad = new CSaveLoadWnd(root_);
    GetWorld()->SetLastWeek(20);
    GetGame()->SetCampaignRunning(1);
    Open();
    // Quick save: a save, then back to the game.
    Press(COptionsWnd::kQuickSave);
    EXPECT_FALSE(Shown(options));
    EXPECT_EQ(presenter.kinds, (std::vector<int32_t>{19}));
    // Save and load returns to this menu.
    options->Show();
    Press(COptionsWnd::kSaveLoad);
    EXPECT_FALSE(Shown(options));
    EXPECT_EQ(presenter.kinds.back(), CSaveLoadWnd::kPopupKind);
    // Here the options window itself is the way back, with its own popup kind, so leaving the save
    // screen can reopen this menu.
    EXPECT_EQ(saveLoad->GetReturnWindow(), options);
    EXPECT_EQ(saveLoad->GetReturnPopup(), COptionsWnd::kPopupKind);
    // Done resumes play.
    options->Show();
    // A mode other than 0 is set first; otherwise the check after Done would pass without anything
    // having happened.
    GetWorld()->SetActionMode(3);
    Press(COptionsWnd::kDone);
    EXPECT_FALSE(Shown(options));
    EXPECT_EQ(GetWorld()->GetActionMode(), 0);
    EXPECT_EQ(std::count(presenter.kinds.begin(), presenter.kinds.end(), 0), 0);   // not the title menu
    // Main menu of a single-player game leaves the campaign as it is.
    options->Show();
    Press(COptionsWnd::kMainMenu);
    // The count was set back in the fixture's SetUp, and this is the first press in the test that
    // hides all windows.
    EXPECT_EQ(windowstandins::g_windows.hideAllCalls, 1);
    EXPECT_EQ(presenter.kinds.back(), 0);
    EXPECT_TRUE(GetGame()->IsCampaignRunning());
    // The single-player campaign is still there to go back to, so the engine must not have been
    // shut down.
    EXPECT_TRUE(engine.shutdowns.empty());
    // Main menu of a multiplayer game: the campaign stops, the flags clear, then the engine goes.
    GetGame()->SetMultiplayer(1, 1);
    options->Show();
    Press(COptionsWnd::kMainMenu);
    // The assertion stops the test here if there was no shutdown, since the next lines read the
    // first entry.
    ASSERT_EQ(engine.shutdowns.size(), 1u);
    EXPECT_TRUE(engine.shutdowns[0].notify);
    // The engine recorded the flags during the call itself, so false here proves that they were
    // cleared before it was told.
    EXPECT_FALSE(engine.shutdowns[0].multiplayer);
    EXPECT_FALSE(engine.shutdowns[0].campaignRunning);
    EXPECT_EQ(presenter.kinds.back(), 0);
}

// Main menu of an online game tells the service before the teardown: a started game or a joined
// one is quit (the host of a started, undecided one reports it incomplete first), the host of one
// not yet started cancels it; a bridge in no game (a lookup from the lobby leaves a game id
// behind) hears nothing.
TEST_F(OptionsTest, MainMenuLeavesAnOnlineGameThroughTheBridgeFirst)
{
    // The three bridge flags and the campaign's end decide which calls are expected; an empty list
    // means that the bridge must hear nothing.
    struct Case {
        const char* name;
        bool hosting, joined, started, decided;
        int32_t networkMode;
        std::vector<std::string> calls;
    };
    // Starting and deciding both matter for a host: before the start there is only a cancel, after
    // it a report and a quit, and once the campaign is decided the report falls away. A guest
    // quits even before the start.
    const Case cases[] = {
        {"host before the start cancels", true, false, false, false, 3, {"CancelGame"}},
        {"host after the start reports and quits", true, false, true, false, 3, {"PostIncompleteGame", "QuitGame"}},
        {"host of a decided campaign quits", true, false, true, true, 3, {"QuitGame"}},
        {"joined guest of an online game quits", false, true, false, false, 2, {"QuitGame"}},
        {"bridge in no game", false, false, false, false, 2, {}},
    };
    RecordingBridge bridge;
    // The bridge is a local object that the game reaches through a global pointer, so the pointer
    // is withdrawn at the end of the test.
    SetRecordingBridge(&bridge);
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The calls are kept in one list shared by all cases, and so are the engine's shutdowns;
        // without clearing them a case would see the results of the one before.
        RecordingBridge::Calls().clear();
        engine.shutdowns.clear();
        bridge.SetGame(c.hosting, c.joined, c.started);
        // Main menu has cleared both flags in the case before, so they are set again, the campaign
        // first because stopping one would end the multiplayer game.
        GetGame()->SetCampaignRunning(1);
        GetGame()->SetMultiplayer(1, 1);
        GetGame()->SetNetworkMode(c.networkMode);
        GetWorld()->SetCampaignOver(c.decided);
        options->Hide(1);
        options->Show();
        Press(COptionsWnd::kMainMenu);
        std::vector<std::string> calls;
        for (const RecordingBridge::Call& call : RecordingBridge::Calls()) {
            calls.push_back(call.name);
            // The bridge has to be told while the campaign and the multiplayer game still stand.
            // Together with the engine's flags below, this fixes the order: bridge, then flags,
            // then engine.
            EXPECT_TRUE(call.campaignRunning) << call.name;
            EXPECT_TRUE(call.multiplayer) << call.name;
        }
        // The names are compared in order, so quitting before the incomplete game is reported
        // would fail.
        EXPECT_EQ(calls, c.calls);
        ASSERT_EQ(engine.shutdowns.size(), 1u);
        EXPECT_FALSE(engine.shutdowns[0].campaignRunning);
    }
    SetRecordingBridge(nullptr);
    // The world and the game go back to their idle state before the fixture takes them down.
    GetWorld()->SetCampaignOver(false);
    GetGame()->SetNetworkMode(0);
    GetGame()->SetMultiplayer(0, 0);
    GetGame()->SetCampaignRunning(0);
}

TEST_F(OptionsTest, QuickSaveWritesTheSave)
{
    GetWorld()->SetLastWeek(20);
    GetGame()->SetCampaignRunning(1);
    Open();
    Press(COptionsWnd::kQuickSave);
    // The save is looked up by its title from the string table, without folder or extension; the
    // save manager adds those it was given in SetUp. The file found is the one the fixture's save
    // callback wrote.
    EXPECT_TRUE(saves.Exists(Text("SaveGame", "QuickSave").c_str()));
    GetGame()->SetCampaignRunning(0);
}

TEST_F(OptionsTest, TheSheetHidesWhileTheCameraMoves)
{
    Open();
    // Right after opening the sheet is hidden although the camera stands still; only a frame
    // update brings it up.
    EXPECT_FALSE(Shown(options->GetControl(COptionsWnd::kBackgroundSheet)));
    // The sheet depends on frame messages, so a window that did not ask for them would never show
    // it.
    EXPECT_TRUE(options->IsInFrameUpdates());
    // The sequence goes through both changes: still shows the sheet, moving hides it again, and
    // still brings it back.
    for (bool moving : {false, true, false}) {
        outside.cameraMoving = moving;
        EXPECT_EQ(options->HandleEvent(options, MWinMsg::Word(MWinMsg::FrameUpdate), 16, 0), 1);
        EXPECT_EQ(Shown(options->GetControl(COptionsWnd::kBackgroundSheet)), !moving);
    }
}

}   // namespace

namespace {

// Every pack, control, string and picture the two screens name is shipped.
TEST_F(OptionsTest, EveryNamedPackControlTextAndPictureIsShipped)
{
    Open();
    // A control named by the code but absent from the pack would be null, so the whole range of
    // ids is tried.
    for (int i = 0; i < COptionsWnd::kControlCount; ++i) EXPECT_NE(options->GetControl(i), nullptr) << i;
    EXPECT_NE(dynamic_cast<CCustomListBox*>(options->GetControl(COptionsWnd::kColumn3)), nullptr);
    // The row's kind is the index into this table, so its order must follow the kind values.
    const int counts[] = {1, 5, 4, 7};   // controls by row kind
    for (int id = 0; id < COptionsWnd::kOptionSlots; ++id) {
        COptionsEntryWnd* row = options->GetRow(id);
        // Not every option id has a row, so empty slots are passed over.
        if (!row) continue;
        for (int i = 0; i < counts[row->GetKind()]; ++i) EXPECT_NE(row->GetControl(i), nullptr) << id << " " << i;
    }
    for (CCustomListBox* column : {options->GetColumn(0), options->GetColumn(1), options->GetColumn(2)}) {
        // Headings have no option id and cannot be reached through GetRow, so they are taken as
        // the first entry of each column.
        auto* heading = column->GetEntries().front();
        EXPECT_NE(heading->GetControl(0), nullptr);
    }
    auto* screen = new CSaveLoadWnd(root_);
    UsePack(screen, "SaveLoadWnd");
    // Loading the layout is enough to create the controls, so this screen is never shown.
    screen->LoadLayout();
    ASSERT_TRUE(screen->IsReady());
    for (int i = 0; i < CSaveLoadWnd::kControlCount; ++i) EXPECT_NE(screen->GetControl(i), nullptr) << i;
    EXPECT_NE(screen->GetList(), nullptr);
    // The keys must match the table letter for letter, MapIconScalingRatedDesc included.
    const char* const optionKeys[] = {
        "ScreenTitle", "QuickSaveBtn", "SaveLoadBtn", "MainMenuBtn", "DoneBtn", "Video", "Audio", "GameOptions",
        "YesLabel", "NoLabel", "Resolution", "ResolutionDesc", "Multisample", "MultisampleOff", "MultisampleX",
        "MultisampleDesc", "HardwareMouseCursor", "HardwareMouseCursorDesc", "DrawOutlines", "DrawOutlinesDesc",
        "MapIconScalingRate", "MapIconScalingRatedDesc", "MusicVolume", "MusicVolumeDesc", "EventMusicVolume",
        "EventMusicVolumeDesc", "SfxVolume", "SfxVolumeDesc", "AutoSave", "AutoSaveDesc", "TurnsBeforeAutoSaving",
        "TurnsBeforeAutoSavingDesc", "ShowHelpOnStartGame", "ShowNews", "SnapBackWhenRotating", "AnimatedBobbling",
        "OptionRequiresRestartText", "OptionRequiresRestartTitle"};
    // The key is printed on failure, so one run names all the texts that are missing.
    for (const char* key : optionKeys) EXPECT_NE(strings.GetString("OptionsWnd", key, true), nullptr) << key;
    const std::pair<const char*, const char*> others[] = {
        {"SaveLoadWnd", "WindowTitle"}, {"SaveLoadWnd", "NameLabel"}, {"SaveLoadWnd", "NewGame"},
        {"SaveLoadConfigsWnd", "DeleteBtn"}, {"SaveLoadConfigsWnd", "BackBtn"}, {"SaveLoadConfigsWnd", "LoadBtn"},
        {"SaveLoadConfigsWnd", "SaveBtn"}, {"SaveGame", "SaveBtn"}, {"SaveGame", "LoadBtn"}, {"SaveGame", "WaitBtn"},
        {"SaveGame", "DeleteGame"}, {"SaveGame", "AreYouSure"}, {"SaveGame", "OverwriteGame"},
        {"SaveGame", "DeleteFailed"}, {"SaveGame", "DeleteFailedCaption"}, {"SaveGame", "QuickSave"}};
    for (const auto& [table, key] : others) EXPECT_NE(strings.GetString(table, key, true), nullptr) << table << key;
    // The saved game's picture, as the installation holds it.
    EXPECT_TRUE(std::filesystem::exists(bxtest::contentDir() / "Gfx" / "Icons" / "Save_Game_Icon.png"));
    const auto layouts = bxtest::contentDir() / "Screens";
    // SetUp registers the row packs by path; here the files themselves are looked for on disk,
    // along with the packs of the two screens.
    for (const char* pack : {"OptionsWnd", "OptionsSectionEntry", "OptionsSliderEntry", "OptionsSpinnerEntry",
                             "OptionsYesNoEntry", "SaveLoadWnd", "SaveLoadConfigEntry"})
        EXPECT_TRUE(std::filesystem::exists(layouts / (std::string(pack) + ".kvpack"))) << pack;
}

}   // namespace
