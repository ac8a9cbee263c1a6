// The end-of-game summary (popup kind 34): names the winner, tells the story of the result in a
// few paragraphs, shows the local player's electoral and popular vote, score and difficulty, stages
// the local candidate with a victory or a defeat, enters the score in the high-score table once,
// and leads on to the exit poll, back to the map or out of the campaign.
//
// The high-score mark is kept apart from the window (the election's front page arms it whether or
// not the summary is made yet); the summary takes it when it enters the score.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/ui/classEditFieldWin.h"
#include "game/screens/CampaignOutcome.h"

class CBXPopupManager;
class CCandidateStageScene;

// What the summary reaches beyond the campaign's screens: the front end's high-score table and
// candidate set-up. The program's maker fills them; without them no score is entered and no set-up
// opens.
struct EndGameSummaryLinks {
    // Enters one row; false when there is no table to enter it into.
    std::function<bool(int32_t score, const std::string& player, const std::string& matchup, uint32_t difficulty,
                       const std::string& gameKey)>
        enterHighScore;
    std::function<void()> openCandidateSetup;
};

class CEndGameSummaryWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kBackground, kHeadline, kDescription, kPartyTicket, kWinnerLine, kWinnerLineShadow, kResultsTitle,
        kElectoralVotesTitle, kElectoralVotesValue, kPopularVoteTitle, kPopularVoteValue, kDifficultyTitle,
        kDifficultyValue, kScoreTitle, kScoreValue, kPollsButton, kMapButton, kMenuButton, kView, kLogoLeft, kLogoRight,
        kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 34;
    static constexpr int32_t kExitPollMode = 13;
    static constexpr int32_t kMapMode = 0;

    explicit CEndGameSummaryWnd(MWin* parent);
    ~CEndGameSummaryWnd() override;

    using classEditFieldWin::Hide;
    // Closes the window (the world's action modes call it when they leave the summary's mode).
    void Hide();
    // Whether the next showing enters the score (the end of the election night and the election's
    // front page arm it).
    static void ArmHighScore(int32_t on);
    static int32_t IsHighScoreArmed();
    static void SetLinks(EndGameSummaryLinks links);

    void Initialize() override;
    // The stage built and shown in the view, then the window; filled as it shows.
    void Show() override;
    void OnShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Computes the result and sets every control; enters the score when armed (single player only).
    void Fill();
    // Out of the campaign: unlocks after a win, the next ladder step, the credits or the title
    // menu, and the title music.
    void Leave();

    const CampaignOutcome& GetOutcome() const { return m_outcome; }
    const std::string& GetMatchup() const { return m_matchup; }
    bool LocalPlayerWon() const { return m_won; }
    CCandidateStageScene* GetStage() const { return m_stage; }

    // "Last / Mate" (the full name without a running mate) of a player's ticket; "" without one.
    static std::string TicketText(int32_t player);

protected:
    virtual void SetActionMode(int32_t mode);
    virtual void QueuePopup(int32_t kind);
    virtual void OpenCandidateSetup();
    virtual void PlayMusic(const char* name, int loops);
    virtual void StopCampaignMusic();
    // Enters one row; false when there is no table to enter it into.
    virtual bool EnterHighScore(int32_t score, const std::string& player, const std::string& matchup, uint32_t difficulty,
                                const std::string& gameKey);
    // The shared stage scene with a reference for the window, or null.
    virtual CCandidateStageScene* TakeStageScene();

private:
    void ReleaseStage();
    void StageLocalCandidate();

    CampaignOutcome m_outcome;
    std::string m_matchup;
    bool m_won = false;
    CCandidateStageScene* m_stage = nullptr;   // one reference while held
};

// The summary when it exists, else null.
CEndGameSummaryWnd* FindEndGameSummaryWnd();
// Registers the summary for popup kind 34 with the manager (null: nothing).
void RegisterEndGameSummary(CBXPopupManager* popups, CEndGameSummaryWnd* window);
