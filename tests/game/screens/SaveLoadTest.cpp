// The save and load screen from its shipped packs over a real save folder: the listing newest
// first and what it skips (never deletes), the button texts and states each frame, saving under
// a typed name with the overwrite question, loading, deleting with the selection moving on, the
// return popups and the name field's editing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ui/CCustomListBox.h"
#include "game/campaign/SaveGameHooks.h"
#include "game/campaign/classGame.h"
#include "game/campaign/CAIThread.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/COptionsWnd.h"
#include "game/screens/CSaveLoadEntryWnd.h"
#include "game/screens/CSaveLoadWnd.h"
#include "game/shell/GameScreens.h"
#include "game/shell/MilestoneEvents.h"
#include "game/shell/SaveGameManager.h"
#include "platform/win32/PathResolver.h"
#include "tests/game/saves/SaveTestWorld.h"
#include "tests/game/screens/OptionsFixture.h"

using namespace optionstest;
namespace fs = std::filesystem;

namespace {

// Drives the save and load screen against real files in a test save folder. Each test first sets
// the global game, world and milestone state and writes aged files, then shows the screen, which
// lists the folder. A frame event brings the buttons up to date before one is clicked. Delete, and
// saving over an existing file, only queue a question: the popup queue has to be updated to open
// the message box, and the file changes once Yes is clicked. Results are read from the rows and
// the name field, from the files on disk, and from the fixture's records of loads and return
// popups.
SYSTEMTIME Time(int year, int month, int day, int hour, int minute, int second, int ms = 0, int weekday = 0)
{
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDayOfWeek = static_cast<WORD>(weekday);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    t.wMilliseconds = static_cast<WORD>(ms);
    return t;
}

// Both windows take root_ as parent, and this class never deletes them. The helpers work through
// control indexes and events, so a test passes along the same route as a player's click.
class SaveLoadTest : public OptionsFixture {
protected:
    // The base is set up before anything is built on root_. A failed ASSERT here keeps the test
    // body from running, so tests use screen without checking it.
    void SetUp() override
    {
        OptionsFixture::SetUp();
        box = new CMessageBox(root_);
        UsePack(box, "MessageBox");
        // Ties the message box's popup kind to this box: when the queue opens such a request, the
        // lambda reports box as the window shown and passes it the request's data. AnswerYes
        // depends on this, since it clicks a button of this same box.
        bxtest::KindOpeners()[CMessageBox::kPopupKind] = [this](const PopupRequest& request, MWin** shown) {
            *shown = box;
            return box->ShowFor(request.data);
        };
        // The pack is assigned before LoadLayout, which reads the controls from it; IsReady then
        // confirms that the layout arrived.
        screen = new CSaveLoadWnd(root_);
        UsePack(screen, "SaveLoadWnd");
        screen->LoadLayout();
        ASSERT_TRUE(screen->IsReady());
    }
    // The game object is global and outlives the fixture, so a running campaign or multiplayer
    // flag left set would change the button states in the next test.
    void TearDown() override
    {
        GetGame()->SetCampaignRunning(0);
        GetGame()->SetMultiplayer(0, 0);
        OptionsFixture::TearDown();
    }
    // A save written the given number of seconds before the newest.
    std::string Aged(const std::string& name, int secondsOld)
    {
        // At 1500 bytes the file is long enough to be listed; the listing test shows one of 999
        // bytes being skipped.
        const std::string path = WriteSave(name, 1500);
        // Age counts back from one hour ago, so even Aged(name, 0) is older than a save the screen
        // writes during the test. The clock is read anew on each call, so two files given the same
        // age need not share an exact time.
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1) - std::chrono::seconds(secondsOld));
        return path;
    }
    // Names in row order, top first. The cast relies on the list holding save rows and nothing
    // else.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (CCustomListBoxEntry* row : screen->GetList()->GetEntries())
            names.push_back(static_cast<CSaveLoadEntryWnd*>(row)->GetSaveName());
        return names;
    }
    // Gives an empty string when no row is selected, so a test can compare without a null check.
    std::string Selected()
    {
        CSaveLoadEntryWnd* row = screen->GetSelectedRow();
        return row ? row->GetSaveName() : "";
    }
    // Holds the selected save's name, the typed name, or the "NewGame" text when nothing is
    // selected.
    std::string Field() { return screen->GetEntryText(CSaveLoadWnd::kName); }
    void Press(int index) { Click(screen->GetControl(index)); }
    // Button texts and enabled states follow the game on this event, so call it after changing
    // game state and before reading them.
    void Frame() { screen->HandleEvent(screen, MWinMsg::Word(MWinMsg::FrameUpdate), 16, 0); }
    // Needs Pump first: until the queue is updated, the question is only a waiting request and the
    // box does not show it.
    void AnswerYes() { Click(box->GetControl(CMessageBox::kYesBtn)); }
    // The box shows the question asked.
    void Pump() { popups.Update(); }
    bool Enabled(int index) { return !screen->GetControl(index)->IsDisabled(); }
    std::string TextOf(int index) { return screen->GetControl(index)->GetText(); }

    CMessageBox* box = nullptr;
    CSaveLoadWnd* screen = nullptr;
};

// A later time counts as greater. Only the sign of the result is checked, as its size carries no
// promise.
TEST(SaveTimes, CompareByTheSecondNewestLast)
{
    struct Case {
        SYSTEMTIME a, b;
        int sign;
    };
    // The rows let one field after another decide while lower fields pull the other way. In the
    // first, 2024 beats 2023 although month, day, hour, minute and second are all smaller. In the
    // fifth, 10:01:00 beats 10:00:59.
    const Case cases[] = {
        {Time(2024, 5, 1, 10, 0, 0), Time(2023, 12, 31, 23, 59, 59), 1},
        {Time(2024, 5, 1, 10, 0, 0), Time(2024, 6, 1, 0, 0, 0), -1},
        {Time(2024, 5, 2, 0, 0, 0), Time(2024, 5, 1, 23, 0, 0), 1},
        {Time(2024, 5, 1, 9, 59, 59), Time(2024, 5, 1, 10, 0, 0), -1},
        {Time(2024, 5, 1, 10, 1, 0), Time(2024, 5, 1, 10, 0, 59), 1},
        {Time(2024, 5, 1, 10, 0, 1), Time(2024, 5, 1, 10, 0, 0), 1},
        // The same second: milliseconds and weekday play no part.
        {Time(2024, 5, 1, 10, 0, 0, 999, 3), Time(2024, 5, 1, 10, 0, 0, 0, 1), 0},
        // Unsigned fields: 60000 is a large year, not a negative one.
        {Time(60000, 1, 1, 0, 0, 0), Time(2024, 1, 1, 0, 0, 0), 1},
    };
    MWin list(nullptr);
    for (const Case& c : cases) {
        CSaveLoadEntryWnd a(nullptr), b(nullptr);
        a.SetSave("a", "", c.a, "a", nullptr);
        b.SetSave("b", "", c.b, "b", nullptr);
        // Both directions are compared, because a sort needs the swapped call to give the opposite
        // sign, and zero to stay zero.
        const int32_t ab = CompareSaveTimes(&a, &b), ba = CompareSaveTimes(&b, &a);
        // Reduces any integer to -1, 0 or 1: for 37 it is 1 - 0 = 1, for -5 it is 0 - 1 = -1.
        EXPECT_EQ((ab > 0) - (ab < 0), c.sign);
        EXPECT_EQ((ba > 0) - (ba < 0), -c.sign);
    }
    CSaveLoadEntryWnd row(nullptr);
    // A missing row sorts below a real one, even one that was never given a save, and two missing
    // rows are equal.
    EXPECT_LT(CompareSaveTimes(nullptr, &row), 0);
    EXPECT_GT(CompareSaveTimes(&row, nullptr), 0);
    EXPECT_EQ(CompareSaveTimes(nullptr, nullptr), 0);
}

TEST_F(SaveLoadTest, ListsTheReadableSavesNewestFirstAndDeletesNothing)
{
    // Neither the order of writing nor the alphabet matches the order by time, so a listing sorted
    // by either would fail.
    Aged("Middle", 60);
    // 3600 * 24 * 40 seconds is 40 days, which always reaches into an earlier month, so the month
    // or year has to decide and not the day alone.
    Aged("Oldest", 3600 * 24 * 40);
    Aged("Newest", 0);
    // The file name has 150 letters but the row keeps the first 99, as the expected list shows.
    const std::string longName(150, 'L');
    Aged(longName, 120);
    // What is no saved game stays where it is, unlisted.
    const std::vector<std::string> others = {WriteSave("Truncated", 999), WriteSave("Empty", 0), WriteSave("~Failed", 5000),
                                             (user / "Saves" / "Foreign.txt").string()};
    // Foreign.txt is the last path in the list and the only one not yet written. At 5000 bytes, it
    // and "~Failed" are long enough, so their names must be what keeps them out.
    std::ofstream(others.back()) << std::string(5000, 'f');
    screen->Show();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Newest", "Middle", std::string(99, 'L'), "Oldest"}));
    EXPECT_EQ(Selected(), "Newest");
    for (const std::string& path : others) EXPECT_TRUE(fs::exists(path)) << path;
    auto* first = static_cast<CSaveLoadEntryWnd*>(screen->GetList()->GetEntries()[0]);
    EXPECT_LE(first->GetDescription().size(), CSaveLoadEntryWnd::kMaxText);
    EXPECT_EQ(std::string(first->GetControl(CSaveLoadEntryWnd::kName)->GetText()), "Newest");
    // Compares the files themselves and not the path texts, since the row's path and the test's
    // may be spelled differently for one file.
    EXPECT_TRUE(fs::equivalent(bx::path::Resolve(first->GetPath().c_str()), user / "Saves" / "Newest.BX3Save"));
    // A save of the same second as another sorts next to it, either way round.
    const std::string twin = Aged("Twin", 60);
    // Copies Middle's exact time, because the two Aged calls read the clock at different moments.
    fs::last_write_time(twin, fs::last_write_time(user / "Saves" / "Middle.BX3Save"));
    screen->Refresh();
    const std::vector<std::string> names = Names();
    // Stops before the indexes below run past the end. Five rows are due: Newest, the two twins,
    // the long name and Oldest.
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], "Newest");
    EXPECT_TRUE((names[1] == "Middle" && names[2] == "Twin") || (names[1] == "Twin" && names[2] == "Middle"));
    EXPECT_EQ(names[4], "Oldest");
}

// Each row sets the game up from scratch, runs one frame and compares both captions and all three
// states. Save needs a running campaign, no wait for the opponent and a week before the last. Load
// and Delete need a save in the list, and Load also waits for the opponent and for the game
// windows.
TEST_F(SaveLoadTest, ButtonTextsAndStatesEveryFrame)
{
    struct Case {
        const char* name;
        // "asked" sets player 1's week-end flag, "windows" signals that the game windows exist,
        // and "saves" puts one file into the folder.
        bool running, multiplayer, asked, lastWeek, windows, saves;
        const char* saveTable;
        const char* saveKey;
        bool saveOn;
        const char* loadTable;
        const char* loadKey;
        bool loadOn, deleteOn;
        // The computer opponent's thread: 0 none, 1 playing, 2 paused for the player's week.
        int opponent = 0;
    };
    // The week-end flag, multiplayer and a paused opponent each lift the wait. The last week turns
    // Save off but leaves its caption and Load alone: "opponent paused, last week" still reads
    // SaveBtn.
    const Case cases[] = {
        {"asked", true, false, true, false, true, true, "SaveGame", "SaveBtn", true, "SaveGame", "LoadBtn", true, true},
        {"multiplayer", true, true, false, false, true, true, "SaveGame", "SaveBtn", true, "SaveGame", "LoadBtn", true, true},
        {"asked, empty", true, false, true, false, true, false, "SaveGame", "SaveBtn", true, "SaveGame", "LoadBtn", false,
         false},
        {"opponent moving", true, false, false, false, true, true, "SaveGame", "WaitBtn", false, "SaveGame", "WaitBtn",
         false, true},
        {"opponent paused", true, false, false, false, true, true, "SaveGame", "SaveBtn", true, "SaveGame", "LoadBtn",
         true, true, 2},
        {"opponent paused, last week", true, false, false, true, true, true, "SaveGame", "SaveBtn", false, "SaveGame",
         "LoadBtn", true, true, 2},
        {"opponent playing", true, false, false, false, true, true, "SaveGame", "WaitBtn", false, "SaveGame", "WaitBtn",
         false, true, 1},
        {"last week", true, false, true, true, true, true, "SaveGame", "SaveBtn", false, "SaveGame", "LoadBtn", true, true},
        {"no campaign", false, false, false, false, true, true, "SaveLoadConfigsWnd", "SaveBtn", false,
         "SaveLoadConfigsWnd", "LoadBtn", true, true},
        {"no campaign, empty", false, false, false, false, true, false, "SaveLoadConfigsWnd", "SaveBtn", false,
         "SaveLoadConfigsWnd", "LoadBtn", false, false},
        {"no game windows", false, false, false, false, false, true, "SaveLoadConfigsWnd", "SaveBtn", false, "SaveGame",
         "WaitBtn", false, true},
    };
    savetest::BuildCampaign();   // both players, for the computer opponent's thread
    // Fixes the current week at 3, so a last week of 3 below means this is the final one and 20
    // means it is not.
    GetWorld()->SetCurrentWeek(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(user / "Saves");
        fs::create_directories(user / "Saves");
        if (c.saves) Aged("One", 10);
        // A signalled milestone stays signalled, so the events are made anew; otherwise "no game
        // windows" would inherit the signal from the rows before it.
        CloseMilestoneEvents();
        CreateMilestoneEvents();
        if (c.windows) SignalMilestone(Milestone::GameWindowsCreated);
        // The campaign is stopped while player 1's controller changes and started afterwards, so
        // the start already sees a computer opponent and its thread exists for the assertion
        // below.
        GetGame()->SetCampaignRunning(0);
        GetWorld()->GetPlayer(1)->SetController(c.opponent ? 1 : 0);
        GetGame()->SetCampaignRunning(c.running);
        if (c.opponent) {
            ASSERT_NE(GetGame()->GetAIThread(), nullptr);
            if (c.opponent == 2) {
                ASSERT_TRUE(GetGame()->GetAIThread()->Pause());
            }
        }
        GetGame()->SetMultiplayer(c.multiplayer, 1);
        GetGame()->SetWeekEndFlag(1, c.asked ? 1 : 0);
        GetWorld()->SetLastWeek(c.lastWeek ? 3 : 20);
        // Hiding and showing again makes the screen list this row's folder and not the previous
        // one's.
        screen->Hide(1);
        screen->Show();
        Frame();
        EXPECT_EQ(TextOf(CSaveLoadWnd::kSave), Text(c.saveTable, c.saveKey));
        EXPECT_EQ(Enabled(CSaveLoadWnd::kSave), c.saveOn);
        EXPECT_EQ(TextOf(CSaveLoadWnd::kLoad), Text(c.loadTable, c.loadKey));
        EXPECT_EQ(Enabled(CSaveLoadWnd::kLoad), c.loadOn);
        EXPECT_EQ(Enabled(CSaveLoadWnd::kDelete), c.deleteOn);
        if (!c.saveOn) {
            EXPECT_TRUE(screen->GetControl(CSaveLoadWnd::kSave)->IsDimmed());
        }
        // The name field is typed into only while a campaign runs.
        EXPECT_EQ(screen->GetControl(CSaveLoadWnd::kName)->GetFlags() & MWinFlag::ReadOnly ? 1 : 0, c.running ? 0 : 1);
    }
    // The campaign is stopped before its players are cleared, as the opponent's thread belongs to
    // a running campaign.
    GetGame()->SetCampaignRunning(0);
    GetGame()->SetWeekEndFlag(1, 0);
    savetest::ClearCampaign();
}

TEST_F(SaveLoadTest, SaveUnderATypedNameAsksBeforeWritingOverOne)
{
    // Together with the two lines below this makes Save available: not the last week, a campaign
    // running, and player 1's flag lifting the wait for the opponent.
    GetWorld()->SetLastWeek(20);
    GetGame()->SetCampaignRunning(1);
    GetGame()->SetWeekEndFlag(1, 1);
    auto* options = new COptionsWnd(root_);
    screen->SetReturnWindow(options);
    screen->Show();
    EXPECT_EQ(Field(), Text("SaveLoadWnd", "NewGame"));   // an empty folder: nothing selected
    screen->SetEntryText(CSaveLoadWnd::kName, "Spring Push", CSaveLoadWnd::kNameLength);
    Frame();
    Press(CSaveLoadWnd::kSave);
    EXPECT_TRUE(saves.Exists("Spring Push"));
    EXPECT_FALSE(Shown(screen));
    // One popup and no more: the save went through without a question, and the screen returned to
    // the options window.
    EXPECT_EQ(presenter.kinds, (std::vector<int32_t>{COptionsWnd::kPopupKind}));
    // The same name again: the question first; nothing written until Yes.
    const fs::path path = user / "Saves" / "Spring Push.BX3Save";
    // Puts 1000 bytes in place of the save, so the size tells whether the screen has written:
    // still 1000 while the question is open, 1200 after Yes.
    std::ofstream(path, std::ios::binary) << std::string(1000, 'o');
    screen->Show();
    screen->SetEntryText(CSaveLoadWnd::kName, "Spring Push", CSaveLoadWnd::kNameLength);
    Frame();
    Press(CSaveLoadWnd::kSave);
    Pump();
    EXPECT_EQ(box->GetText(), Text("SaveGame", "OverwriteGame"));
    EXPECT_EQ(box->GetTitle(), Text("SaveGame", "AreYouSure"));
    EXPECT_EQ(fs::file_size(path), 1000u);
    AnswerYes();
    EXPECT_EQ(fs::file_size(path), 1200u);
    EXPECT_EQ(presenter.kinds.back(), COptionsWnd::kPopupKind);
    // A name that tries to leave the save folder saves inside it.
    screen->Show();
    // From the save folder this path would climb two levels. The checks look one and two levels
    // up, then for the file inside.
    screen->SetEntryText(CSaveLoadWnd::kName, "..\\..\\x", CSaveLoadWnd::kNameLength);
    Press(CSaveLoadWnd::kSave);
    EXPECT_FALSE(fs::exists(user.path() / "x.BX3Save"));
    EXPECT_FALSE(fs::exists(user.path().parent_path() / "x.BX3Save"));
    int inside = 0;
    // The search is case-sensitive: "Spring Push.BX3Save" has only a capital X and does not count,
    // so the one match is the file just saved.
    for (const auto& entry : fs::directory_iterator(user / "Saves")) inside += entry.path().filename().string().find('x') != std::string::npos;
    EXPECT_EQ(inside, 1);
}

TEST_F(SaveLoadTest, LoadTakesTheSelectedSave)
{
    Aged("Older", 100);
    const std::string newest = Aged("Newer", 0);
    // Without this milestone Load stays on its waiting caption and is disabled.
    SignalMilestone(Milestone::GameWindowsCreated);
    // Opened from the game menu, which the load closed: the menu stays closed.
    MWin* menu = new MWin(root_);
    screen->SetReturnWindow(menu);
    screen->Show();
    // Hidden after the screen is shown, so that if the screen's own hide brought the menu back, as
    // Back does, the check below would catch it.
    menu->Hide(0);
    Frame();
    EXPECT_EQ(Field(), "Newer");
    Press(CSaveLoadWnd::kLoad);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_TRUE(fs::equivalent(bx::path::Resolve(loaded[0].c_str()), newest));
    EXPECT_FALSE(Shown(screen));
    EXPECT_TRUE(menu->IsHiddenInTree()) << "the window that opened the screen came back over the loading game";
    EXPECT_EQ(screen->GetReturnWindow(), menu);
    EXPECT_TRUE(presenter.kinds.empty());   // the loaded game takes the screens over
}

TEST_F(SaveLoadTest, AGameSavedHereLoadsBackAsItWas)
{
    // A real campaign, saved and loaded by the world as the game does it.
    savetest::BuildCampaign();
    // From here saving and loading go through the real world, where the other tests only look at
    // files and recorded paths.
    InstallWorldSaveCallbacks(saves);
    SignalMilestone(Milestone::GameWindowsCreated);
    GetGame()->SetCampaignRunning(1);
    GetGame()->SetWeekEndFlag(1, 1);
    const std::string original = savetest::SaveToBytes();
    screen->Show();
    screen->SetEntryText(CSaveLoadWnd::kName, "Round Trip", CSaveLoadWnd::kNameLength);
    Frame();
    Press(CSaveLoadWnd::kSave);
    ASSERT_TRUE(saves.Exists("Round Trip"));

    // The campaign moves on; the save's row loads it back as it was, byte for byte.
    GetWorld()->SetCurrentWeek(7);
    GetWorld()->GetPlayer(0)->AdjustFunds(-1000);
    // Proves the campaign really changed; without a difference, the comparison after loading would
    // pass even if nothing had been loaded.
    ASSERT_NE(savetest::SaveToBytes(), original);
    GetGame()->SetCampaignRunning(1);
    GetGame()->SetWeekEndFlag(1, 1);
    screen->Show();
    Frame();
    ASSERT_EQ(Field(), "Round Trip");
    Press(CSaveLoadWnd::kLoad);
    EXPECT_FALSE(Shown(screen));
    // 20 is the week in which the campaign was saved, not the 7 set since.
    EXPECT_EQ(GetWorld()->GetCurrentWeek(), 20u);
    const std::string loadedBytes = savetest::SaveToBytes();
    EXPECT_EQ(loadedBytes.size(), original.size());
    // Compared as a bool so that a mismatch does not print two whole binary saves; the size check
    // above gives the readable hint.
    EXPECT_TRUE(loadedBytes == original);

    savetest::ClearCampaign();
    // The hooks are set for the whole program, so they are emptied before another test loads a
    // game.
    SetLoadedGameHooks(LoadedGameHooks{});
}

TEST_F(SaveLoadTest, DeleteAsksThenTheSelectionMovesOn)
{
    Aged("A", 0);
    Aged("B", 10);
    Aged("C", 20);
    screen->Show();
    Frame();
    ASSERT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
    // Selects B from code; the name field has to follow just as it would after a click.
    screen->GetList()->SelectEntry(screen->GetList()->GetEntries()[1], 1);
    EXPECT_EQ(Field(), "B");
    Press(CSaveLoadWnd::kDelete);
    Pump();
    EXPECT_EQ(box->GetText(), Text("SaveGame", "DeleteGame"));
    EXPECT_TRUE(fs::exists(user / "Saves" / "B.BX3Save"));
    AnswerYes();
    // B was at index 1 of three. With it gone C moves up to index 1 and is selected; deleting C
    // then leaves index 1 past the end, so the selection steps back to A at 0.
    EXPECT_FALSE(fs::exists(user / "Saves" / "B.BX3Save"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(Selected(), "C");   // the row now at that place
    Press(CSaveLoadWnd::kDelete);
    Pump();
    AnswerYes();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(Selected(), "A");   // past the end: the one before
    // A file that cannot be deleted keeps its row, and the player hears of it.
    fs::remove(user / "Saves" / "A.BX3Save");
    // Sends the Yes answer straight to the screen, with kAskDelete naming the question it belongs
    // to, so no box has to be opened first.
    screen->HandleEvent(screen, MWinMsg::Word(CMessageBox::kAnswerYes), CSaveLoadWnd::kAskDelete, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A"}));
    Pump();
    EXPECT_EQ(box->GetText(), Text("SaveGame", "DeleteFailed"));
    // With the file back, the same answer on the row that was kept now succeeds and empties the
    // list.
    std::ofstream(user / "Saves" / "A.BX3Save", std::ios::binary) << std::string(1500, 'a');
    screen->HandleEvent(screen, MWinMsg::Word(CMessageBox::kAnswerYes), CSaveLoadWnd::kAskDelete, 0);
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(Field(), Text("SaveLoadWnd", "NewGame"));
    Frame();
    EXPECT_FALSE(Enabled(CSaveLoadWnd::kDelete));
    EXPECT_FALSE(Enabled(CSaveLoadWnd::kLoad));
}

TEST_F(SaveLoadTest, BackReturnsByTheReturnWindow)
{
    auto* options = new COptionsWnd(root_);
    MWin* main = new MWin(root_);
    // Registers this window as the main screen; that, and not its class, sets it apart from menu,
    // which is a plain MWin too.
    SetGameScreen(GameScreen::Main, main);
    MWin* menu = new MWin(root_);
    struct Case {
        MWin* window;
        int32_t popup;
    };
    const Case cases[] = {{options, 7}, {main, 19}, {menu, 0}, {nullptr, 0}};
    for (const Case& c : cases) {
        presenter.kinds.clear();
        screen->SetReturnWindow(c.window);
        if (c.window) c.window->Hide(0);
        screen->Show();
        Press(CSaveLoadWnd::kBack);
        EXPECT_FALSE(Shown(screen));
        // Exactly one popup is presented in each case. For a plain window or none its kind is 0,
        // which is still a presented entry and not an empty list.
        EXPECT_EQ(presenter.kinds, (std::vector<int32_t>{c.popup}));
        // The options window is left out because it comes back through its own popup kind, not by
        // being shown directly.
        if (c.window && c.window != options) {
            EXPECT_FALSE(c.window->IsHiddenInTree());   // shown again by the hide
        }
    }
}

}   // namespace
