// The newspaper popup.
#include "game/screens/CNewspaperWnd.h"

#include <numeric>

#include "engine/foundation/BxChar.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/SoundManager.h"
#include "engine/foundation/TextFormatter.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/screens/CEndGameSummaryWnd.h"
#include "game/screens/ScreenConventions.h"
#include "game/screens/TextTags.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameScreens.h"

namespace {

// Fills one window with a newspaper front page chosen by the payload of a popup request. The
// manager's callback passes the payload to ApplyPayload, which picks one of four page writers;
// these choose a paper, headline and story from the text table and hand them to WritePage, which
// sets the controls. Showing is separate: Show marks the paper open and plays its sound, and
// hiding clears the mark. The election page also sets m_election, which makes the done button lead
// on to the summary.
constexpr uint32_t kButtonPressed = 0x8020;
constexpr const char* kTable = "NewspaperWnd";
constexpr uint32_t kMusicCategory = 2;
constexpr uint32_t kEventMusicCategory = 4;

CNewspaperWnd* g_newspaper = nullptr;

classPlayer* Player(int32_t index)
{
    classWorld* world = GetWorld();
    // Player slots are 0 and 1; any other index, such as a winner of -1, gives null and never
    // reaches GetPlayer.
    return world && (index == 0 || index == 1) ? world->GetPlayer(index) : nullptr;
}

std::string LastName(int32_t index)
{
    classPlayer* player = Player(index);
    const classCandidate* candidate = player ? player->GetCandidate() : nullptr;
    return candidate ? candidate->GetLastName() : std::string();
}

// Key("Headline_", 5) gives "Headline_5", so the text table needs an entry for each number a page
// can draw.
std::string Key(const char* stem, int32_t number) { return stem + std::to_string(number); }

bool TagValue(const BXString& name, BXString& value)
{
    // The name counts as resolved whatever GetTextTagValue returns for it.
    value = GetTextTagValue(name.c_str());
    return true;
}

// The table text as a checked format: the tags' values and the arguments (names typed by players
// or sent by a peer) go in as they stand, never read as a conversion or a tag.
std::string PageFormat(const char* key, std::initializer_list<FormatArg> args)
{
    std::string out;
    TextFormatter::Format(ScreenText(kTable, key), args, out, TagValue);
    return out;
}

} // namespace

// Entry i names control i, so the order must follow the Control enum: "DoneBtn" is entry 6, the
// kDone that HandleEvent compares with.
const char* const CNewspaperWnd::kControlNames[kControlCount] = {
    "NewspaperPopupBack", "NewspaperNameTitle", "HeadlineTile", "StoryTitle", "PictureOverlay", "CandidatePicture",
    "DoneBtn",
};

CNewspaperWnd* FindNewspaperWnd() { return g_newspaper; }

CNewspaperWnd::CNewspaperWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("NewspaperWnd");
    SetLayoutName("screens\\NewspaperWnd.kvpack");
    SetUsesLayout(1);
    // The first window made is the one FindNewspaperWnd returns; a later one does not take its
    // place.
    if (!g_newspaper) g_newspaper = this;
}

CNewspaperWnd::~CNewspaperWnd()
{
    if (g_newspaper == this) g_newspaper = nullptr;
    // The kind is released only while it still refers to this window, so a window registered since
    // then keeps it.
    if (CBXPopupManager* popups = GetPopupManager(); popups && popups->GetKindWindow(kPopupKind) == this)
        popups->SetKindWindow(kPopupKind, nullptr);
}

void CNewspaperWnd::Initialize()
{
    if (IsInitialized()) return;
    // The names are bound to their ids before CreateControls; the page writers later address the
    // controls by these ids alone.
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    m_name.clear();
    m_headline.clear();
    m_story.clear();
    m_election = false;
    classEditFieldWin::Initialize();
}

void CNewspaperWnd::Show()
{
    // A second Show while a paper is open returns here, so the sound is not played again for a
    // page written over it.
    if (m_open) return;
    classEditFieldWin::Show();
    if (IsHiddenInTree()) return;   // not ready yet: no paper is open
    m_open = true;
    PlayPaperSound();
}

void CNewspaperWnd::OnHide() { m_open = false; }

void CNewspaperWnd::Close()
{
    Hide(1);
    m_open = false;
}

int32_t CNewspaperWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    (void)sender, (void)first, (void)second;
    // The code sits in the high word and the control id in the low one: 0x80200006 is a press of
    // control 6, kDone. Anything else is reported as not handled.
    if ((codeWord >> 16) != kButtonPressed || static_cast<int32_t>(codeWord & 0xFFFF) != kDone) return 0;
    Close();
    if (m_election) {
        CEndGameSummaryWnd::ArmHighScore(1);
        SetActionMode(kSummaryMode);
        m_election = false;
    }
    return 1;
}

void CNewspaperWnd::ApplyPayload(const CNewspaperMsg* message)
{
    if (!message) return;
    // The order of the tests decides the page: a show name wins over a story text, and that over
    // an ad marker other than -1. A message with none of them is the election result, and its
    // playerIndex is then the winner.
    if (!message->showName.empty())
        ShowInterviewPage(message->playerIndex, message->showName, message->points.data(), message->rating);
    else if (!message->storyText.empty())
        ShowActivistPage(message->storyText, message->playerIndex);
    else if (message->GetAdMarker() != -1)
        ShowAdPage(message->playerIndex, message->GetAdIssue());
    else
        ShowElectionPage(message->playerIndex);
}

std::string CNewspaperWnd::PageText(const std::string& key, const std::string& argument) const
{
    return PageFormat(key.c_str(), {FormatArg(argument)});
}

void CNewspaperWnd::WritePage(int32_t player, int32_t paper, const std::string& headline, const std::string& story,
                              const char* done)
{
    m_name = ScreenText(kTable, Key("Newspaper_", paper).c_str());
    m_headline = headline;
    m_story = story;
    classPlayer* shown = Player(player);
    const classCandidate* candidate = shown ? shown->GetCandidate() : nullptr;
    SetControlImage(kPortrait, candidate ? candidate->GetImagePath().c_str() : "", 0);
    SetControlText(kDone, done);
    SetControlText(kName, m_name.c_str());
    SetControlText(kHeadline, m_headline.c_str());
    SetControlText(kStory, m_story.c_str());
}

void CNewspaperWnd::ShowInterviewPage(int32_t player, const std::string& showName, const float points[3], float rating)
{
    classWorld* world = GetWorld();
    // An unknown show leaves the page as it was. Past this point the three values of points are
    // read, so the caller must pass at least three.
    if (!world || !world->FindForumDef(showName.c_str())) return;
    m_election = false;
    DebugMessage("Your points: %f", static_cast<double>(points[0] + points[1] + points[2]));
    const int32_t paper = Draw(1, 8);
    int32_t headline = 1, story = 1;
    // The rating picks the band: 0.6 draws from 5 to 8, 0.3 from 2 to 3, and 0.1 stays at 1.
    // Headline and story are drawn separately, so headline 2 can stand above story 3.
    if (rating >= 0.5f) {
        headline = Draw(5, 8);
        story = Draw(5, 8);
    } else if (rating >= 0.25f) {
        headline = Draw(2, 3);
        story = Draw(2, 3);
    }
    const std::string name = LastName(player);
    // Stories below a rating of 0.5 take the candidate's last name as their argument, the better
    // ones the show's name.
    WritePage(player, paper, PageText(Key("Headline_", headline), name),
              PageText(Key("Story_", story), rating < 0.5f ? name : showName), "DONE");
}

void CNewspaperWnd::ShowActivistPage(const std::string& story, int32_t player)
{
    WritePage(player, kFixedPaper, PageText("FixedHeadline", LastName(player)), PageText("FixedStory", story), "DONE");
}

void CNewspaperWnd::ShowAdPage(int32_t player, const std::string& issueName)
{
    m_election = false;
    const int32_t other = player == 1 ? 0 : 1;
    classWorld* world = GetWorld();
    const CIssue* issue = world && !issueName.empty() ? world->FindIssue(issueName.c_str()) : nullptr;
    const int32_t paper = Draw(1, 8);
    // The argument order matters: the headline takes the given player first and the other second,
    // while the story starts with the other player.
    const std::string headline = PageFormat("HeadlineAD_1", {FormatArg(LastName(player)), FormatArg(LastName(other))});
    // An issue this campaign does not know: the same story without it.
    const std::string story = issue ? PageFormat("Story_Ad_1", {FormatArg(LastName(other)), FormatArg(issue->GetDisplay())})
                                    : PageFormat("Story_Ad_NoIssue", {FormatArg(LastName(other))});
    WritePage(player, paper, headline, story, "DONE");
}

void CNewspaperWnd::ShowElectionPage(int32_t winner)
{
    classWorld* world = GetWorld();
    // The page is written for the active player, not for the winner: with winner 1 and active
    // player 0 it carries player 0's name and the losing texts.
    const int32_t local = world ? static_cast<int32_t>(world->GetActivePlayer()) : 0;
    m_election = true;
    const bool won = winner == local;
    PlayResultMusic(won);
    const std::string name = LastName(local);
    WritePage(local, kFixedPaper, PageText(won ? "Headline_Election_Win" : "Headline_Election_Lose", name),
              PageText(won ? "Story_Election_Win" : "Story_Election_Lose", name), "EXITPOLLS");
}

// Both ends can be drawn and lo must not exceed hi. All random picks of the pages go through here,
// so an override can fix them.
int32_t CNewspaperWnd::Draw(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(m_random); }

void CNewspaperWnd::PlayPaperSound()
{
    if (classGame* game = GetGame()) game->PlayNewspaperSound();
}

void CNewspaperWnd::PlayResultMusic(bool won)
{
    if (SoundManager* sound = GetSoundManager()) {
        // The running music is stopped before the result's theme starts, so the two do not
        // overlap.
        sound->StopCategory(kMusicCategory);
        sound->StopCategory(kEventMusicCategory);
    }
    if (classGame* game = GetGame()) game->SetCurrentMusicName("");
    if (SoundManager* sound = GetSoundManager()) sound->Play(won ? BXTEXT("Winner") : BXTEXT("Loser"), 1, 1);
}

void CNewspaperWnd::SetActionMode(int32_t mode) { GetGameFlowServices().SetWorldActionMode(mode); }

void RegisterNewspaper(CBXPopupManager* popups, CNewspaperWnd* window)
{
    if (!popups || !window) return;
    popups->SetKindWindow(CNewspaperWnd::kPopupKind, window, [](const PopupRequest& request, classEditFieldWin& shown) {
        // A payload of another type becomes null in the dynamic_cast, which ApplyPayload ignores.
        // The static_cast holds because this callback is registered together with a CNewspaperWnd.
        static_cast<CNewspaperWnd&>(shown).ApplyPayload(dynamic_cast<const CNewspaperMsg*>(request.data));
        return 1;
    });
}

MWin* CreateNewspaperWnd(MWin* parent)
{
    auto* window = new CNewspaperWnd(parent);
    window->Hide(0);
    RegisterNewspaper(GetPopupManager(), window);
    return window;
}
