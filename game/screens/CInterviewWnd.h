// The television interview: at a forum (a talk show or news venue) the host introduces the
// candidate, asks a question, the player picks one of up to five responses under a countdown, the
// audience's applause meter reacts, a follow-up or a second question may come, the host closes,
// and a newspaper page and a news item report the interview. Each chosen response goes to the
// game as a request. The other player of a multiplayer game may watch. Popup kind 24; its payload
// names the viewer and the forum slot. The phases run on their timers; the shared interview studio
// (the forum's stage, the candidate and the host) shows in the window's view when there is one.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/classEditFieldWin.h"
#include "game/campaign/PartyTriple.h"

class CCandidateInterviewScene;
class CResponse;
class SaveReader;
class SaveWriter;

// The question block a question is prepared into and shown from (368 bytes on the wire): the
// viewer, the viewer's candidate's state, the forum tag, the question key and up to five response
// keys, each text in a 50-byte field.
struct InterviewQuestionRecord {
    static constexpr size_t kSize = 368;
    static constexpr size_t kTextField = 50;
    static constexpr int32_t kResponses = 5;

    int32_t viewer = -1;
    int32_t state = -1;
    std::string forumTag;
    std::string questionKey;
    std::array<std::string, kResponses> responses;

    // The block's bytes; a text longer than its field keeps its first 49 characters.
    std::array<uint8_t, kSize> ToBytes() const;
    // Reads a block (from a peer); every text ends within its field. False when fewer bytes came.
    static bool FromBytes(const uint8_t* bytes, size_t size, InterviewQuestionRecord& out);
};

class CInterviewWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kBackground, kStudio, kFullQuestionContainer, kFullQuestionBalloon, kFullQuestionText, kFullQuestionName,
        kFullQuestionSlider, kQuestionContainer, kQuestionBalloon, kQuestionTitle, kQuestionScroll, kQuestionSlider,
        kAnswerContainer, kAnswerBalloon, kResponseText, kAnswerScroll, kAnswerSlider, kAnswerButton1, kAnswerButton2,
        kAnswerButton3, kAnswerButton4, kAnswerButton5, kAnswerTitle1, kAnswerTitle2, kAnswerTitle3, kAnswerTitle4,
        kAnswerTitle5, kHostContainer, kHostBalloon, kHostText, kHostScroll, kHostSlider, kMeterBack, kMeterDial,
        kStopButton, kRespondButton, kTimerTitle, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 24;
    enum Phase : int32_t { kLogo, kIntro, kQuestion, kAnswer, kOutro, kExit, kEnded };
    // Seconds of each phase and of the answer's countdown.
    static constexpr float kLogoSeconds = 1.5f, kIntroSeconds = 10.5f, kQuestionSeconds = 20.0f,
                           kAnswerSeconds = 60.0f, kCountdownSeconds = 61.0f, kOutroSeconds = 10.5f,
                           kExitSeconds = 5.0f, kCameraSeconds = 1.0f;
    // Random picks that look for a question not asked yet before one already asked may come.
    static constexpr int32_t kFreshPicks = 20;

    explicit CInterviewWnd(MWin* parent);
    ~CInterviewWnd() override;

    using classEditFieldWin::Hide;
    // Closes the window (the world's action modes call it when they leave the interview mode).
    void Hide();

    void Initialize() override;
    // Starts the interview: the logo phase, the intro and outro lines, the meter at rest.
    void Show() override;
    void OnShow() override;
    void OnHide() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // The popup's opening: the viewer, then a question of the slot's forum; when there is one the
    // slot records the viewer and the interview mode begins. False leaves the window closed.
    bool Open(int32_t player, int32_t forumSlot);
    void SetViewer(int32_t player);
    // A question of the forum for the filter (an issue, or empty for any), preferring one not
    // asked yet and never the last one while another exists; shown when found.
    bool PickQuestion(const std::string& filter, const std::string& forumTag);
    // Fills the record for the question with the viewer's eligible responses, shuffled, at most
    // five. False without the question or a viewer.
    bool PrepareQuestion(const std::string& questionKey, InterviewQuestionRecord& out);
    void ShowQuestion(const InterviewQuestionRecord& record);
    void ShowResponseText(const std::string& responseKey);
    bool SelectAnswer(int32_t index);
    // Sends the response for the viewer, moves the meter and goes on to a follow-up, a second
    // question or the outro. False when no such response exists.
    bool SubmitResponse(const std::string& responseKey);
    void SetPhaseTimer(float seconds) { m_phaseTimer = seconds; }
    void StartAnswerTimer(float seconds);
    void StopAnswerTimer() { m_countdownRunning = false; }
    // One frame: the countdown, or the phase and camera timers.
    void Update(float seconds);
    void AdvancePhase();
    void EndInterview();
    void ResetAnswers();

    // The asked-question counts in their saved form, and back: a count, then per entry the key
    // (a 32-bit length and its characters) and the times asked. Reading checks every count and
    // length against the bytes left and changes nothing when the block is damaged.
    void WriteAsked(SaveWriter& out) const;
    static std::shared_ptr<std::map<std::string, int32_t>> ReadAsked(SaveReader& in);
    void SetAsked(std::map<std::string, int32_t> asked) { m_asked = std::move(asked); }
    const std::map<std::string, int32_t>& GetAsked() const { return m_asked; }
    // Installs (or, for another window, leaves alone) the saved games' handler of the counts.
    void InstallSavedRecordHandler();

    int32_t GetPhase() const { return m_phase; }
    int32_t GetViewer() const { return m_viewer; }
    int32_t GetSelected() const { return m_selected; }
    int32_t GetQuestionCount() const { return m_questionCount; }
    const std::string& GetForumTag() const { return m_forumTag; }
    const std::string& GetLastQuestion() const { return m_lastQuestion; }
    const std::string& GetResponseKey(int32_t slot) const { return m_responseKeys[static_cast<size_t>(slot)]; }
    float GetPhaseTimer() const { return m_phaseTimer; }
    float GetCountdown() const { return m_countdown; }
    bool IsCountdownRunning() const { return m_countdownRunning; }
    float GetMeterAngle() const { return m_angle; }
    int32_t GetAnswerCount() const { return m_answers; }
    float GetApplauseSum() const { return m_applauseSum; }
    const std::string& GetCamera() const { return m_camera; }
    const std::string& GetIntro() const { return m_intro; }
    const std::string& GetOutro() const { return m_outro; }

protected:
    // Sounds go through the game's sound manager (tests record them).
    virtual void PlaySound(const std::string& name);

private:
    bool IsLocalViewer() const;
    // The studio's camera moves to the frame over the blend time (kept by name without a studio).
    void SetCamera(const char* name, float blend = 0.0f);
    // Takes the shared studio for the forum into the view (nothing without a view or a studio).
    void AttachStudio();
    void ReleaseStudio();
    void ShowContainer(int32_t control, bool on);
    void CameraTimerDone();
    void GoToQuestion();
    void GoToOutro();
    // The meter's reading of the response for the viewer's party; false without modifiers.
    void HandleResponse(const CResponse& response);
    void SetDial(float degrees);

    int32_t m_phase = kLogo;
    int32_t m_viewer = -1;
    int32_t m_selected = -1;
    int32_t m_questionCount = 0;
    std::string m_forumTag;
    std::string m_lastQuestion;
    std::array<std::string, InterviewQuestionRecord::kResponses> m_responseKeys;
    PartyTriple m_startStanding, m_standing;
    float m_phaseTimer = 0.0f;
    float m_cameraTimer = 0.0f;
    float m_countdown = 0.0f;
    bool m_countdownRunning = false;
    float m_angle = 0.0f;
    float m_applauseSum = 0.0f;
    int32_t m_answers = 0;
    std::string m_camera;
    std::string m_intro, m_outro;
    std::map<std::string, int32_t> m_asked;
    CCandidateInterviewScene* m_studio = nullptr;   // one reference
};

// The interview window when it exists, else null.
CInterviewWnd* FindInterviewWnd();
