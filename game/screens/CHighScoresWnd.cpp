// CHighScoresWnd: the table is kept apart from the list rows, so that a score entered before
// the screen's layout exists still reaches the file.
#include "game/screens/CHighScoresWnd.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "engine/ui/CCustomListBox.h"
#include "game/screens/ScreenConventions.h"
#include "game/shell/CBasicGameShell.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Profile.h"

namespace {

// Keeps the high-score table in m_scores, stores it through the Windows profile calls, and shows
// it as list rows. Both Show and AddScore start by rereading the file, so the file, not the memory
// copy, is the table between calls. Sorting assigns the places, writing stores the sorted rows,
// and FillList rebuilds the visible rows from them. This pointer holds the first window made, and
// FindHighScoresWnd returns it.
CHighScoresWnd* g_highScores = nullptr;
constexpr const char* kTable = "HighScoresWnd";
constexpr const char* kFileName = ".\\HighScores.BXScoreData";

// A preset has no place: its rank follows from its score once the table is sorted.
struct Preset {
    int32_t score;
    const char* player;
    const char* candidates;
    uint32_t difficulty;
    const char* gameId;
};
// Stock candidates against each other, with handles of our own.
const Preset kPresets[CHighScoresWnd::kTableSize] = {
    {7000000, "Quillfeather", "Tellerman / Thornbury vs. Aldergrove / Ravenscroft", 9, "PresetGameScore01"},
    {6000000, "MarginCall", "Thornbury / Pembury vs. Ravenscroft / Ostrander", 9, "PresetGameScore02"},
    {5000000, "Stumpspeaker", "Aldergrove / Petrakis vs. Tibbett / Kimbrell", 8, "PresetGameScore03"},
    {4000000, "BellwetherBee", "Oakhurst / Marchbank vs. Hollowell / Tasker", 8, "PresetGameScore04"},
    {3000000, "SwingCounty", "Ravenscroft / Tremayne vs. Wendover / Lindqvist", 7, "PresetGameScore05"},
    {2000000, "Gerrymandy", "Ravenscroft / Penhallow vs. Marchbank / Ormsby", 6, "PresetGameScore06"},
    {1000000, "WhistleStop", "Corbeck / Ashworth vs. Kimbrell / Stroud", 6, "PresetGameScore07"},
    {850000, "PollWatcher", "Ostrander / Vandermolen vs. Marchbank / Castellan", 5, "PresetGameScore08"},
    {700000, "LameDuckling", "Ashgrove / Trask vs. Dalby / Holmquist", 5, "PresetGameScore09"},
    {500000, "RecountRex", "Hollowell / Renwick vs. Bramwell / Oberholtzer", 4, "PresetGameScore10"},
};

// Sections count from zero while places count from one: the row at place 1 is in "HighScore0" and
// the one at place 10 in "HighScore9".
std::string Section(size_t place) { return "HighScore" + std::to_string(place); }

// The size includes the closing zero, so a size of 100 returns at most 99 characters and cuts
// longer text. A missing key gives an empty string.
std::string ReadText(const std::string& section, const char* key, size_t size, const std::string& file)
{
    std::vector<char> buffer(size, '\0');
    GetPrivateProfileStringA(section.c_str(), key, "", buffer.data(), static_cast<DWORD>(size), file.c_str());
    return buffer.data();
}

} // namespace

const char* const CHighScoresWnd::kControlNames[kControlCount] = {
    "Background", "CloseBtn", "WindowTitle", "ListBackground", "DoneBtn", "HighScore_Leaders_Title", "ListEntry"};

CHighScoresWnd::CHighScoresWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("HighScoresWnd");
    SetLayoutName("screens\\HighScoreScreen.kvpack");
    SetUsesLayout(1);
    if (!g_highScores) g_highScores = this;
}

CHighScoresWnd::~CHighScoresWnd()
{
    // A later window never took the pointer, so its end must not clear it for the first one.
    if (g_highScores == this) g_highScores = nullptr;
}

CHighScoresWnd* FindHighScoresWnd() { return g_highScores; }

// Worked out anew at each call, so a path given to SetScoreFile counts from the next read or
// write. Without a shell or a user folder the current directory is used.
std::string CHighScoresWnd::GetScoreFile() const
{
    if (!m_scoreFile.empty()) return m_scoreFile;
    CBasicGameShell* shell = GetGameShell();
    const char* user = shell ? shell->GetUserDataFolder() : nullptr;
    return std::string(user ? user : ".") + "\\" + kFileName;
}

void CHighScoresWnd::LoadLayout() { classEditFieldWin::LoadLayout(); }

int32_t CHighScoresWnd::IsReady() { return classEditFieldWin::IsReady(); }

void CHighScoresWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    // Without layout records the window stays uninitialized, so a later call can try again.
    // AddScore works in that state too, because FillList does nothing while m_list is null.
    if (!HasRecords()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    m_list = dynamic_cast<CCustomListBox*>(GetControl(kListBackground));
    SetControlText(kWindowTitle, ScreenText(kTable, "WindowTitle"));
    SetControlText(kDoneBtn, ScreenText(kTable, "DoneBtn"));
    // The row look of the layout is the rows' own layout's business.
    SetControlVisible(kListEntry, 1, 0);
    classEditFieldWin::Initialize();
}

// Replaces m_scores with what the file holds. The presets are written and then read back like any
// other table, so both cases take the same path. An existing file without rows gives an empty
// table; presets come only with a newly created file.
void CHighScoresWnd::ReadFile()
{
    const std::string file = GetScoreFile();
    // Opening with "r+b" never creates a file, so success means it was already there. When neither
    // open works, the reading below still runs.
    if (FILE* existing = bx_fopen(file.c_str(), "r+b")) {
        std::fclose(existing);
    } else if (FILE* created = bx_fopen(file.c_str(), "wb")) {
        std::fclose(created);
        m_scores.clear();
        for (const Preset& preset : kPresets) {
            HighScoreRecord row;
            row.score = preset.score;
            row.playerName = preset.player;
            row.candidates = preset.candidates;
            row.difficulty = preset.difficulty;
            row.gameId = preset.gameId;
            m_scores.push_back(row);
        }
        WriteFile();
    }

    m_scores.clear();
    for (size_t i = 0; i < kTableSize; ++i) {
        const std::string section = Section(i);
        const auto score = static_cast<int32_t>(GetPrivateProfileIntA(section.c_str(), "Score", -1, file.c_str()));
        // A score of -1 marks the end, whether the section is missing or WriteFile put the mark
        // there. Sections after it are not read, even if they still hold rows.
        if (score == -1) break;
        HighScoreRecord row;
        row.place = static_cast<uint32_t>(i + 1);
        row.score = score;
        row.playerName = ReadText(section, "PlayerName", 100, file);
        row.candidates = ReadText(section, "Candidate", 256, file);
        row.gameId = ReadText(section, "GameID", 100, file);
        const auto difficulty = static_cast<int32_t>(GetPrivateProfileIntA(section.c_str(), "Difficulty", 0, file.c_str()));
        // A negative level in the file becomes 0 rather than a huge unsigned number.
        row.difficulty = difficulty < 0 ? 0u : static_cast<uint32_t>(difficulty);
        m_scores.push_back(row);
    }
    // The file may have been edited by hand, so its order is not relied on and the places are
    // given again.
    SortScores();
}

// The sort is stable, so equal scores keep their order and a new row, added at the end, ranks
// below an older equal one. With the presets, a new 850000 gets place 9 behind PollWatcher, and
// the 500000 row falls to place 11.
void CHighScoresWnd::SortScores()
{
    std::stable_sort(m_scores.begin(), m_scores.end(),
                     [](const HighScoreRecord& a, const HighScoreRecord& b) { return a.score > b.score; });
    for (size_t i = 0; i < m_scores.size(); ++i) m_scores[i].place = static_cast<uint32_t>(i + 1);
}

// Expects m_scores sorted, since the row's index alone decides its section.
void CHighScoresWnd::WriteFile() const
{
    const std::string file = GetScoreFile();
    for (size_t j = 0; j < m_scores.size() && j < kTableSize; ++j) {
        const std::string section = Section(j);
        const HighScoreRecord& row = m_scores[j];
        WritePrivateProfileStringA(section.c_str(), "PlayerName", row.playerName.c_str(), file.c_str());
        WritePrivateProfileStringA(section.c_str(), "Candidate", row.candidates.c_str(), file.c_str());
        WritePrivateProfileStringA(section.c_str(), "Difficulty", std::to_string(row.difficulty).c_str(), file.c_str());
        WritePrivateProfileStringA(section.c_str(), "Score", std::to_string(row.score).c_str(), file.c_str());
        WritePrivateProfileStringA(section.c_str(), "GameID", row.gameId.c_str(), file.c_str());
    }
    // A shorter table ends where it ends: older rows further down must not come back.
    if (m_scores.size() < kTableSize)
        WritePrivateProfileStringA(Section(m_scores.size()).c_str(), "Score", "-1", file.c_str());
}

void CHighScoresWnd::LoadScores()
{
    ReadFile();
    FillList();
}

void CHighScoresWnd::AddScore(int32_t score, const char* playerName, const char* candidates, uint32_t difficulty,
                              const char* gameId)
{
    ReadFile();   // the file is the table, whether or not the screen was ever shown
    const char* id = gameId ? gameId : "";
    for (const HighScoreRecord& row : m_scores)
        if (strcasecmp(row.gameId.c_str(), id) == 0) return;   // each game is entered once

    HighScoreRecord row;
    row.place = static_cast<uint32_t>(m_scores.size() + 1);
    row.score = score;
    row.playerName = playerName ? playerName : "";
    row.candidates = candidates ? candidates : "";
    row.difficulty = difficulty;
    row.gameId = id;
    m_scores.push_back(row);
    SortScores();
    // Cutting comes after sorting, so the lowest score drops out. That can be the row just added,
    // which is then never written.
    if (m_scores.size() > kTableSize) m_scores.resize(kTableSize);
    WriteFile();
    // Only a list that already shows rows is refilled. Hide empties the list, so a hidden screen
    // waits for Show to read the file again.
    if (m_list && m_list->GetEntryCount() > 0) FillList();
}

void CHighScoresWnd::FillList()
{
    if (!m_list) return;
    // The old rows go first, or each refill would add the table a second time.
    ClearList();
    for (const HighScoreRecord& row : m_scores) {
        auto* entry = new CHighScoreListEntry(m_list);
        entry->SetContent(row.place, row.score, row.playerName.c_str(), row.candidates.c_str(), row.difficulty,
                          row.gameId.c_str(), true);
        m_list->AddEntry(entry, 0, 0);
    }
    m_list->SelectFirst();
    m_list->Relayout();
}

void CHighScoresWnd::ClearList()
{
    if (m_list) m_list->Clear();
}

// The scores are read before the base class shows the window, so the rows are in place when it
// appears. If the layout still isn't ready, nothing is shown and the file is not touched.
void CHighScoresWnd::Show()
{
    if (!IsReady()) {
        LoadLayout();   // a screen opened before its layout was asked for loads it now
        if (!IsReady()) return;
    }
    SetControlText(kLeadersTitle, ScreenText(kTable, "ListTitle"));
    LoadScores();
    classEditFieldWin::Show();
}

int32_t CHighScoresWnd::Hide(int32_t notifyParent)
{
    ClearList();
    return classEditFieldWin::Hide(notifyParent);
}

// Each button click and key counts as handled, even when it does nothing. Other events return 0
// without passing through the base class.
int32_t CHighScoresWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM, LPARAM)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    const auto index = static_cast<int32_t>(codeWord & 0xFFFF);
    switch (code) {
    case MWinMsg::ButtonClicked:
        if (index == kCloseBtn || index == kDoneBtn) Hide(1);
        return 1;
    case MWinMsg::Character:
    case MWinMsg::KeyDown:
    case MWinMsg::KeyUp:
        return 1;   // typed keys do nothing here
    default:
        return 0;
    }
}
