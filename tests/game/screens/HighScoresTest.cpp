// The high-score screen from its shipped packs: the presets written once, scores entered,
// sorted and cut to ten, each game entered once, hand-edited files, and the screen's buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/CCustomListBox.h"
#include "game/screens/CHighScoresWnd.h"
#include "tests/game/screens/ExtrasFixture.h"

using namespace bxtest;

namespace {

// Each test works on the score file in the fixture's home folder and on the rows the screen builds
// from it, so file and list can be compared with each other.
class HighScoresTest : public ExtrasFixture {
protected:
    void SetUp() override
    {
        ExtrasFixture::SetUp();
        screen = new CHighScoresWnd(root_);
        screen->Hide(0);
        KindOpeners()[CHighScoresWnd::kPopupKind] = [this](const PopupRequest&, MWin** shown) {
            *shown = screen;
            screen->Show();
            return true;
        };
    }
    std::filesystem::path File() const { return home / "HighScores.BXScoreData"; }
    // Goes through the popup queue and the opener from SetUp. A failed ASSERT here returns from
    // the helper alone, not from the test.
    void Open()
    {
        popups.QueueRequest(CHighScoresWnd::kPopupKind, nullptr, 0);
        Settle();
        ASSERT_TRUE(Shown(screen));
    }
    // The cast is unchecked and relies on this list holding high-score rows and no other kind of
    // entry.
    std::vector<CHighScoreListEntry*> Rows() const
    {
        std::vector<CHighScoreListEntry*> rows;
        for (CCustomListBoxEntry* e : screen->GetList()->GetEntries()) rows.push_back(static_cast<CHighScoreListEntry*>(e));
        return rows;
    }
    // Reads the columns from place to score in control order, which gives place, name, tickets,
    // difficulty and score. A missing row makes at() throw instead of reading past the end.
    std::vector<std::string> RowTexts(size_t i)
    {
        CHighScoreListEntry* row = Rows().at(i);
        std::vector<std::string> out;
        for (int c = CHighScoreListEntry::kPlace; c <= CHighScoreListEntry::kScore; ++c) out.push_back(TextOf(row, c));
        return out;
    }

    CHighScoresWnd* screen = nullptr;
};

TEST_F(HighScoresTest, WithoutAFileTheTenPresetsAreShownAndWritten)
{
    // The presets are written when no file exists, so a leftover file would make the rest of this
    // test meaningless.
    ASSERT_FALSE(std::filesystem::exists(File()));
    Open();
    ASSERT_EQ(Rows().size(), 10u);
    EXPECT_EQ(RowTexts(0), (std::vector<std::string>{"1", "Quillfeather", "Tellerman / Thornbury vs. Aldergrove / Ravenscroft",
                                                     "Ruthless", "7,000,000"}));
    EXPECT_EQ(RowTexts(9), (std::vector<std::string>{"10", "RecountRex", "Hollowell / Renwick vs. Bramwell / Oberholtzer",
                                                     "Normal", "500,000"}));
    EXPECT_EQ(TextOf(screen, CHighScoresWnd::kLeadersTitle), Text("HighScoresWnd", "ListTitle"));
    EXPECT_EQ(TextOf(screen, CHighScoresWnd::kWindowTitle), Text("HighScoresWnd", "WindowTitle"));
    EXPECT_EQ(screen->GetList()->GetSelectedEntry(), Rows().front());

    // Sections count from 0 while places count from 1, so the tenth place is HighScore9 and a
    // HighScore10 section would be an eleventh entry.
    const std::string written = readFile(File());
    for (const char* expected : {"[HighScore0]", "Score=7000000", "GameID=PresetGameScore01", "[HighScore9]",
                                 "PlayerName=RecountRex", "Difficulty=4", "GameID=PresetGameScore10"})
        EXPECT_NE(written.find(expected), std::string::npos) << expected;
    EXPECT_EQ(written.find("[HighScore10]"), std::string::npos);
}

// Three entries cover the three outcomes: too low to stay, high enough to push another out, and
// refused as a repeat. The screen stays open, so the rows must follow each change at once.
TEST_F(HighScoresTest, ScoresAreSortedCutToTenAndEachGameEnteredOnce)
{
    Open();
    const std::string presets = readFile(File());

    // Below all ten: in, sorted last, out again; the file is written back unchanged.
    screen->AddScore(100, "Lowly", "A / B vs. C / D", 1, "Game-Low");
    EXPECT_EQ(readFile(File()), presets);
    EXPECT_EQ(Rows().size(), 10u);

    // A new second place pushes the tenth out, on screen and in the file.
    screen->AddScore(6500000, "Newcomer", "Corbeck / Ashworth vs. Dalby / Trask", 7, "Game-Abc");
    ASSERT_EQ(Rows().size(), 10u);
    EXPECT_EQ(RowTexts(1), (std::vector<std::string>{"2", "Newcomer", "Corbeck / Ashworth vs. Dalby / Trask", "Hard",
                                                     "6,500,000"}));
    EXPECT_EQ(RowTexts(9)[0], "10");
    EXPECT_EQ(RowTexts(9)[1], "LameDuckling");
    const std::string after = readFile(File());
    EXPECT_EQ(after.find("RecountRex"), std::string::npos);

    // The same game again, whatever its score and letter case: nothing changes.
    screen->AddScore(9999999, "Again", "x", 2, "GAME-abc");
    EXPECT_EQ(readFile(File()), after);
    EXPECT_EQ(RowTexts(0)[1], "Quillfeather");
}

TEST_F(HighScoresTest, AScoreEnteredBeforeTheScreenWasEverShownReachesTheFile)
{
    ASSERT_FALSE(screen->IsReady() && Shown(screen));
    // AddScore has to bring in the presets by itself here. With 8,000,000 the new entry leads, and
    // ten rows afterwards show it joined the presets instead of replacing them.
    screen->AddScore(8000000, "FirstEver", "Oakhurst / Tasker vs. Wendover / Renwick", 9, "Game-First");
    const std::string written = readFile(File());
    EXPECT_NE(written.find("PlayerName=FirstEver"), std::string::npos);
    Open();
    EXPECT_EQ(RowTexts(0)[1], "FirstEver");
    EXPECT_EQ(Rows().size(), 10u);
}

TEST_F(HighScoresTest, HandEditedFilesGiveDefaultsCutsOrTheBareNumber)
{
    const std::string longName(150, 'n');
    // Each section breaks one rule. "12ab" reads as 12 and "lots" as 0, a missing or negative
    // difficulty takes the default text, and 42 has no text and shows as the number. The score of
    // -1 ends reading, so 900 and 5000 are not seen. Sorting then gives 300, 12, 0.
    home.write("HighScores.BXScoreData",
               "[HighScore0]\r\nScore=12ab\r\nPlayerName=" + longName +
                   "\r\nDifficulty=42\r\nGameID=g0\r\n"
                   "[HighScore1]\r\nScore=lots\r\nPlayerName=Words\r\nDifficulty=-3\r\n"
                   "[HighScore2]\r\nScore=300\r\nPlayerName=Third\r\n"
                   "[HighScore3]\r\nScore=-1\r\nPlayerName=Ended\r\n"
                   "[HighScore4]\r\nScore=900\r\nPlayerName=NeverRead\r\n"
                   "[HighScore11]\r\nScore=5000\r\nPlayerName=PastTen\r\n");
    Open();
    ASSERT_EQ(Rows().size(), 3u);   // the fourth section ends the table
    EXPECT_EQ(RowTexts(0), (std::vector<std::string>{"1", "Third", "", Text("StatDescriptionText", "Difficulty0"), "300"}));
    // The 150-character name is cut to 99 characters.
    EXPECT_EQ(RowTexts(1)[1], std::string(99, 'n'));
    EXPECT_EQ(RowTexts(1)[3], "42");
    EXPECT_EQ(RowTexts(1)[4], "12");
    EXPECT_EQ(RowTexts(2)[4], "0");
    EXPECT_EQ(RowTexts(2)[3], Text("StatDescriptionText", "Difficulty0"));   // below 0: the default

    // Entering a game writes four rows and ends the table after them: the old fifth stays out.
    screen->AddScore(50, "Fourth", "a", 1, "g4");
    // Hiding and opening again makes the screen read the file back, so the rows checked next come
    // from what was written.
    screen->Hide(1);
    Open();
    ASSERT_EQ(Rows().size(), 4u);
    EXPECT_EQ(RowTexts(1)[1], "Fourth");
    EXPECT_EQ(RowTexts(3)[1], "Words");
}

// Runs the same round for each button. The second round also shows that the screen can be filled
// again after being emptied.
TEST_F(HighScoresTest, CloseAndDoneHideKeysDoNothingAndTheListFollowsTheFile)
{
    for (int button : {CHighScoresWnd::kCloseBtn, CHighScoresWnd::kDoneBtn}) {
        Open();
        TypeKey('x');
        TypeKey(MWinKey::Escape);
        EXPECT_TRUE(Shown(screen));
        Click(screen->GetControl(button));
        EXPECT_FALSE(Shown(screen)) << button;
        EXPECT_EQ(screen->GetList()->GetEntryCount(), 0);   // emptied on hide
    }
    // Replaces the file between two openings. A single row shows that the list is read afresh on
    // opening and that a short file is not topped up with presets.
    home.write("HighScores.BXScoreData", "[HighScore0]\r\nScore=10\r\nPlayerName=Solo\r\n");
    Open();
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(RowTexts(0)[1], "Solo");
}

}   // namespace
