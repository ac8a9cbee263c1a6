// The interview window.
#include "game/screens/CInterviewWnd.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/SoundManager.h"
#include "engine/foundation/TextFormatter.h"
#include "engine/ui/CDial.h"
#include "engine/ui/CSceneViewWindow.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateInterviewScene.h"
#include "game/candidate/CCandidateManager.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/SaveGameHooks.h"
#include "game/campaign/SaveGameStream.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CForum.h"
#include "game/content/CQRBase.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/ElectionNightScreens.h"
#include "game/screens/ScreenConventions.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/InterviewNotices.h"
#include "game/shell/GameScreens.h"

namespace {

// Runs a campaign interview as a timed sequence of phases. Open picks a question and claims the
// forum slot, Show starts at the logo, and frame updates drive Update, which runs either the
// answer countdown or the phase and camera timers. SubmitResponse sends the answer, moves the
// applause meter and chooses a follow-up, a second question or the outro. EndInterview compares
// the standing with the one stored at the start and hands a newspaper page and a news item to the
// campaign. Saved games keep the count of asked questions, and notices from the game feed a
// watched interview.
constexpr const char* kTable = "InterviewWnd";
// This code and the next are compared with the upper 16 bits of an event's code word; the lower 16
// bits carry the control number.
constexpr uint32_t kButtonPressed = 0x8020;
constexpr uint32_t kButtonDoubleClick = 0x8054;
constexpr int32_t kInterviewMode = 1;
constexpr int32_t kNewspaperPopup = 22;
// Limits of the saved counts: no scenario holds more questions, no key is longer.
constexpr uint32_t kMaxAsked = 100000;
constexpr uint32_t kMaxKeyLength = 1024;

CInterviewWnd* g_interview = nullptr;

std::string Upper(std::string text)
{
    // The cast matters: toupper is undefined for negative values, which a plain char above 127 can
    // be.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A random number below n from 15-bit rand() pieces joined until they cover the range.
uint32_t RandomBelow(uint32_t n)
{
    // For n = 5 one piece is enough, since 32768 covers it. For n = 100000 two pieces are joined
    // into 30 bits before the remainder is taken. Even the largest n needs only three pieces, 45
    // bits, which fit the 64-bit value.
    if (n <= 1) return 0;
    uint64_t value = 0, range = 1;
    while (range < n) {
        value = (value << 15) | static_cast<uint64_t>(std::rand() & 0x7FFF);
        range <<= 15;
    }
    return static_cast<uint32_t>(value % n);
}

std::string Format(const char* format, std::initializer_list<FormatArg> args)
{
    std::string out;
    TextFormatter::Format(format, args, out);
    return out;
}

// Text too long for its field is cut one byte short. No terminator is written, so the array must
// be zeroed beforehand, as ToBytes does.
void PutText(std::array<uint8_t, InterviewQuestionRecord::kSize>& bytes, size_t at, const std::string& text)
{
    const size_t n = std::min(text.size(), InterviewQuestionRecord::kTextField - 1);
    std::memcpy(bytes.data() + at, text.data(), n);
}

std::string GetText(const uint8_t* bytes, size_t at)
{
    // The length is bounded by the field, so a record whose field has no closing zero cannot make
    // the read run on into the next one.
    const char* field = reinterpret_cast<const char*>(bytes + at);
    return std::string(field, strnlen(field, InterviewQuestionRecord::kTextField));
}

// The viewer takes bytes 8 to 11 and the state 12 to 15; the forum tag starts at 16, the question
// key 50 bytes later at 66, and the responses at 116. ToBytes leaves the first eight bytes zero
// and FromBytes does not read them. Both directions use these offsets, so a change here changes
// the exchanged record.
constexpr size_t kViewerAt = 8, kStateAt = 12, kForumAt = 16, kQuestionAt = 66, kResponsesAt = 116;

} // namespace

std::array<uint8_t, InterviewQuestionRecord::kSize> InterviewQuestionRecord::ToBytes() const
{
    std::array<uint8_t, kSize> bytes{};
    // Both numbers are copied in the machine's own byte order, and FromBytes reads them back the
    // same way.
    std::memcpy(bytes.data() + kViewerAt, &viewer, 4);
    std::memcpy(bytes.data() + kStateAt, &state, 4);
    PutText(bytes, kForumAt, forumTag);
    PutText(bytes, kQuestionAt, questionKey);
    for (size_t i = 0; i < responses.size(); ++i) PutText(bytes, kResponsesAt + kTextField * i, responses[i]);
    return bytes;
}

bool InterviewQuestionRecord::FromBytes(const uint8_t* bytes, size_t size, InterviewQuestionRecord& out)
{
    // A null or short buffer is refused before out is touched. Bytes beyond kSize are ignored.
    if (!bytes || size < kSize) return false;
    std::memcpy(&out.viewer, bytes + kViewerAt, 4);
    std::memcpy(&out.state, bytes + kStateAt, 4);
    out.forumTag = GetText(bytes, kForumAt);
    out.questionKey = GetText(bytes, kQuestionAt);
    for (size_t i = 0; i < out.responses.size(); ++i) out.responses[i] = GetText(bytes, kResponsesAt + kTextField * i);
    return true;
}

// The order must match the Control enum, because Initialize binds each name to its index. The
// answer buttons and their titles are also reached by adding 0 to 4 to the first one, so each
// group must stay together.
const char* const CInterviewWnd::kControlNames[kControlCount] = {
    "InterviewBackground", "InterviewFrame", "Interview_Full_Question_Container", "Interview_Full_Question_Balloon",
    "Interview_Full_Question_List", "Interview_Full_Question_Scroll", "Interview_Full_Question_Slider",
    "Interview_Question_Container", "Interview_Question_Balloon", "QuestionTitle", "Interview_Question_Scroll",
    "Interview_Question_Slider", "Interview_Answer_Container", "Interview_Answer_Balloon", "ResponseText",
    "ListScrollBar", "Combo_Sider", "AnswerBtn1", "AnswerBtn2", "AnswerBtn3", "AnswerBtn4", "AnswerBtn5",
    "AnswerBtn_Title_1", "AnswerBtn_Title_2", "AnswerBtn_Title_3", "AnswerBtn_Title_4", "AnswerBtn_Title_5",
    "Interview_Host_Container", "Interview_Host_Balloon", "Interview_Host_Listbox", "Interview_Host_Listbox_Scroll",
    "Interview_Host_Listbox_Slider", "Aplause_Meater_Back", "Aplause_Meater_Dial", "StopBtn", "RespondBtn",
    "TimerTitle",
};

CInterviewWnd* FindInterviewWnd() { return g_interview; }

CInterviewWnd::CInterviewWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("InterviewWnd");
    SetLayoutName("screens\\InterviewWnd.kvpack");
    SetUsesLayout(1);
    // Only the first window becomes the one FindInterviewWnd returns, and only it installs the
    // save handler.
    if (!g_interview) {
        g_interview = this;
        InstallSavedRecordHandler();
    }
}

CInterviewWnd::~CInterviewWnd()
{
    StopFrameUpdates();
    // The controls may be gone by now: the studio is let go without its view.
    if (m_studio) m_studio->Release();
    // A second window must not unblock the main screen or remove the save handler while the first
    // one still uses them.
    if (g_interview == this) {
        g_interview = nullptr;
        CMainWnd::SetBlocked(false);
        SetSavedRecordHandler(SavedRecordOwner::InterviewWindow, {});
    }
    // The popup manager may hold another window for this kind by now, so the entry is cleared only
    // if it still points here.
    if (CBXPopupManager* popups = GetPopupManager(); popups && popups->GetKindWindow(kPopupKind) == this)
        popups->SetKindWindow(kPopupKind, nullptr);
}

void CInterviewWnd::Hide() { classEditFieldWin::Hide(1); }

void CInterviewWnd::PlaySound(const std::string& name)
{
    if (SoundManager* sounds = GetSoundManager()) sounds->Play(name.c_str(), 1, 0);
}

void CInterviewWnd::Initialize()
{
    // SetViewer and ShowQuestion both call this when needed, so a repeated call must not create
    // the controls again.
    if (IsInitialized()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    ResetAnswers();
    for (int32_t c : {kFullQuestionContainer, kQuestionContainer, kAnswerContainer, kHostContainer, kMeterBack,
                      kMeterDial, kRespondButton})
        ShowContainer(c, false);
    ShowContainer(kStopButton, true);
    if (auto* dial = dynamic_cast<CDial*>(GetControl(kMeterDial))) dial->SetInactive(1);
    classEditFieldWin::Initialize();
}

// The engine's flag runs the other way round: 0 shows a control and 1 hides it.
void CInterviewWnd::ShowContainer(int32_t control, bool on) { SetControlVisible(control, on ? 0 : 1, 0); }

void CInterviewWnd::ResetAnswers()
{
    SetControlText(kRespondButton, ScreenText(kTable, "Respond"));
    for (int32_t i = 0; i < InterviewQuestionRecord::kResponses; ++i) SetControlChecked(kAnswerButton1 + i, 0);
}

bool CInterviewWnd::IsLocalViewer() const
{
    const classWorld* world = GetWorld();
    // The test for a negative viewer keeps an unset one from matching an active player number that
    // casts to -1.
    return world && m_viewer >= 0 && m_viewer == static_cast<int32_t>(world->GetActivePlayer());
}

void CInterviewWnd::SetViewer(int32_t player)
{
    if (!IsInitialized()) Initialize();
    // Must be set before the stop button's text is chosen, as IsLocalViewer reads it. The player
    // interviewed gets "Skip", a watcher gets "StopViewing".
    m_viewer = player;
    ShowContainer(kRespondButton, false);
    SetControlText(kStopButton, ScreenText(kTable, IsLocalViewer() ? "Skip" : "StopViewing"));
    // The first question is already counted here. SubmitResponse picks one more while the count is
    // 1 and goes to the outro once it is 2.
    m_questionCount = 1;
    if (classWorld* world = GetWorld(); world && player != -1) {
        // The standing before the interview, kept until EndInterview sets it beside the new one.
        m_startStanding = world->GetWeightedStateTriple(player, -1);
        m_standing = m_startStanding;
    }
}

// Has to run before Show, which takes the forum from the tag PickQuestion stores. SetViewer comes
// first because PrepareQuestion builds the answers for m_viewer. The slot's owner and the action
// mode change only after a question was found, so a failed opening leaves both as they were.
bool CInterviewWnd::Open(int32_t player, int32_t forumSlot)
{
    classWorld* world = GetWorld();
    classWorld::ForumSlot* slot = world ? world->GetForumSlot(forumSlot) : nullptr;
    if (!slot || !world->GetPlayer(player)) return false;
    SetViewer(player);
    const std::string filter = slot->secondText, forum = slot->forumName;
    if (!PickQuestion(filter, forum)) return false;
    {
        WorldWriteLock lock;   // the computer opponent's thread reads slot owners
        slot->owner = player;
    }
    world->SetActionMode(kInterviewMode);
    PlaySound("PreInterview");
    return true;
}

void CInterviewWnd::Show()
{
    classEditFieldWin::Show();
    AttachStudio();
    m_phase = kLogo;
    SetCamera("Cam_Logo");
    m_phaseTimer = kLogoSeconds;
    m_cameraTimer = 0.0f;
    m_countdownRunning = false;
    for (int32_t c : {kFullQuestionContainer, kQuestionContainer, kAnswerContainer, kHostContainer, kMeterBack,
                      kMeterDial, kRespondButton})
        ShowContainer(c, false);
    ShowContainer(kStopButton, true);
    const classWorld* world = GetWorld();
    const CForum* forum = world ? world->FindForumDef(m_forumTag.c_str()) : nullptr;
    const char* intro = forum ? forum->PickIntro() : nullptr;
    const char* outro = forum ? forum->PickOutro() : nullptr;
    m_intro = intro ? intro : "";
    m_outro = outro ? outro : "";
    // The applause is summed anew for each showing, as EndInterview divides it by the answers of
    // this interview alone.
    m_applauseSum = 0.0f;
    m_answers = 0;
    PlaySound("PreInterview");
}

// The responses run against a countdown: while the interview shows, the main screen is blocked,
// so that no message box or help tip covers them.
void CInterviewWnd::OnShow()
{
    StartFrameUpdates();
    CMainWnd::SetBlocked(true);
}

void CInterviewWnd::OnHide()
{
    StopFrameUpdates();
    // Done on hiding, while the view can still be told to drop the scene; the destructor can no
    // longer rely on that.
    ReleaseStudio();
    CMainWnd::SetBlocked(false);
}

void CInterviewWnd::SetCamera(const char* name, float blend)
{
    // The name is kept even without a studio, so the phases run the same when no scene could be
    // built.
    m_camera = name;
    if (m_studio) m_studio->SetCamera(name, blend);
}

void CInterviewWnd::ReleaseStudio()
{
    if (!m_studio) return;
    // The view lets go of the scene before the studio that supplied it is released. Setting
    // m_studio to null afterwards makes a second call harmless.
    if (auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kStudio))) view->ClearScene();
    m_studio->Release();
    m_studio = nullptr;
}

// Any earlier studio is released first, so showing the window twice does not keep two. When the
// view, the forum or the scene is missing, m_studio stays null and the interview goes on without
// the set.
void CInterviewWnd::AttachStudio()
{
    ReleaseStudio();
    auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kStudio));
    const classWorld* world = GetWorld();
    const CForum* forum = world ? world->FindForumDef(m_forumTag.c_str()) : nullptr;
    if (!view || !forum) return;
    CCandidateScene* shared = GetCandidateScene(CCandidateScene::kInterview);
    m_studio = dynamic_cast<CCandidateInterviewScene*>(shared);
    if (!m_studio) {
        // A scene of another type is no use here, but the reference to it must still be given
        // back.
        if (shared) shared->Release();
        return;
    }
    m_studio->Build();
    if (!forum->GetStage().empty()) m_studio->SetStudio(forum->GetStage().c_str());
    const classPlayer* viewer = world->GetPlayer(m_viewer);
    const classCandidate* candidate = viewer ? viewer->GetCandidate() : nullptr;
    CCandidateConfig* look = candidate ? GetCandidateConfigFromFile(static_cast<const classCandidateFromFile*>(candidate)->GetConfig().c_str()) : nullptr;
    m_studio->SetCandidateConfig(look);
    // The reference obtained here is released once the studio has been given the config; the
    // host's config below is treated the same way.
    if (look) look->Release();
    CCandidateConfig* host =
        forum->GetHost().empty() ? nullptr : GetCandidateConfigFromFile(("\\Data\\Configs\\" + forum->GetHost()).c_str());
    m_studio->SetHostConfig(host);
    if (host) host->Release();
    if (candidate) m_studio->SetParty(candidate->GetPoliticalParty());
    if (!forum->GetLogo().empty()) m_studio->SetShowLogo(("Gfx\\Logos\\" + forum->GetLogo()).c_str());
    m_studio->PlacePeople();
    view->AttachScene(m_studio->GetScene(), nullptr, nullptr);
    view->Show();
    view->SetupCamera();
    view->SetAutoRotateSpeed(0.0f);
    const float direction[3] = {1.0f, -1.0f, 1.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    view->SetLight(direction, white);
}

// Chooses in three steps: a limited number of random tries for a question neither asked before nor
// shown last, then random tries for one that was not last, then a plain search. An asked question
// can therefore come up while fresh ones remain, if the first tries miss them.
bool CInterviewWnd::PickQuestion(const std::string& filter, const std::string& forumTag)
{
    const classWorld* world = GetWorld();
    if (!world) return false;
    std::vector<std::string> keys;
    world->ListForumEntries(Upper(filter).c_str(), Upper(forumTag).c_str(), &keys);
    if (keys.empty()) return false;
    // Adds new keys with a count of 0 and leaves existing counts alone, so questions from earlier
    // interviews still count as asked.
    for (const std::string& key : keys) m_asked.try_emplace(Upper(key), 0);

    std::string chosen;
    for (int32_t i = 0; i < kFreshPicks && chosen.empty(); ++i) {
        const std::string& key = keys[RandomBelow(static_cast<uint32_t>(keys.size()))];
        if (m_asked[Upper(key)] <= 0 && key != m_lastQuestion) chosen = key;
    }
    // Any question but the last; a forum of one question asks it again rather than wait for
    // another that does not exist.
    for (size_t i = 0; i < keys.size() * 4 && chosen.empty(); ++i) {
        const std::string& key = keys[RandomBelow(static_cast<uint32_t>(keys.size()))];
        if (key != m_lastQuestion) chosen = key;
    }
    // Random draws can miss. With two questions, one of them the last, eight draws all hit the
    // last one once in 256 times on average; this search then finds the other.
    if (chosen.empty()) {
        const auto other = std::find_if(keys.begin(), keys.end(), [&](const std::string& k) { return k != m_lastQuestion; });
        chosen = other != keys.end() ? *other : keys.front();
    }

    InterviewQuestionRecord record;
    // The question is counted only after it could be prepared. The forum tag is set before
    // ShowQuestion, which may replace it with the record's own.
    if (!PrepareQuestion(chosen, record)) return false;
    ++m_asked[Upper(chosen)];
    m_forumTag = forumTag;
    ShowQuestion(record);
    return true;
}

// Fills the record without changing the window, so a failure leaves the question on screen as it
// was. The answers offered are those whose limits fit the viewer's two traits.
bool CInterviewWnd::PrepareQuestion(const std::string& questionKey, InterviewQuestionRecord& out)
{
    classWorld* world = GetWorld();
    const CQuestion* question = world ? world->FindForumEntryValue(questionKey.c_str()) : nullptr;
    classPlayer* viewer = world ? world->GetPlayer(m_viewer) : nullptr;
    if (!question || !viewer) return false;
    const classCandidate* candidate = viewer->GetCandidate();
    const int32_t state = candidate ? candidate->GetCurrentState() : -1;
    float attributes[2] = {viewer->GetTraitValue("_INTELLIGENCE", -1), viewer->GetTraitValue("_CHARISMA", -1)};
    // A modifier above 0.5 in the candidate's current state raises both traits to 10 for this
    // question, whatever their real values.
    if (viewer->GetModifier("__PREPPEDINTERVIEW", state) > 0.5f) attributes[0] = attributes[1] = 10.0f;

    std::vector<std::string> eligible;
    for (const std::string& name : question->GetResponses()) {
        const std::string key = Upper(question->GetForum()) + Upper(name);
        const CResponse* response = world->FindForumEntry(key.c_str());
        if (!response) {
            // A name without a response is logged and skipped, so one bad entry does not cost the
            // whole question.
            DebugMessage("Failed to find response: %s", key.c_str());
            continue;
        }
        bool ok = true;
        for (int a = 0; a < CResponse::kAttributes; ++a) {
            // A limit of 0 means no limit and becomes -1 below or 1000 above. With a minimum of 4
            // and a maximum of 0, a trait of 3 fails and one of 4 or 10 passes. The array holds
            // two traits, so kAttributes must not exceed two.
            const float low = response->GetAttribMin(a) == 0 ? -1.0f : response->GetAttribMin(a);
            const float high = response->GetAttribMax(a) == 0 ? 1000.0f : response->GetAttribMax(a);
            ok = ok && attributes[a] >= low && attributes[a] <= high;
        }
        if (ok) eligible.push_back(key);
    }
    // Each entry is swapped with a random one at or before its own place. As only the first
    // entries fit the record, the shuffle decides which answers are offered as well as their
    // order.
    for (size_t k = 1; k < eligible.size(); ++k) std::swap(eligible[k], eligible[RandomBelow(static_cast<uint32_t>(k + 1))]);

    out = InterviewQuestionRecord();
    out.viewer = m_viewer;
    out.state = state;
    out.forumTag = question->GetForum();
    out.questionKey = question->GetKey();
    // Slots left over stay empty, and ShowQuestion hides their buttons.
    for (size_t i = 0; i < eligible.size() && i < out.responses.size(); ++i) out.responses[i] = eligible[i];
    return true;
}

// Shows a prepared record, whether made here or received through a notice. The received one may
// name things this scenario lacks, so each key is looked up again: an unknown question gives empty
// text and an unknown response hides its button.
void CInterviewWnd::ShowQuestion(const InterviewQuestionRecord& record)
{
    if (!IsInitialized()) Initialize();
    classWorld* world = GetWorld();
    const CQuestion* question = world ? world->FindForumEntryValue(record.questionKey.c_str()) : nullptr;
    const classPlayer* viewer = world ? world->GetPlayer(m_viewer) : nullptr;
    classCandidate* candidate = viewer ? viewer->GetCandidate() : nullptr;
    SetControlText(kFullQuestionName, candidate ? candidate->GetFullName().c_str() : "");
    const std::string text = question ? question->GetDisplay() : "";
    SetControlText(kFullQuestionText, text.c_str());
    SetControlText(kQuestionTitle, text.c_str());
    m_lastQuestion = record.questionKey;
    // The tag names a picture and the news: only a forum of the loaded scenario may replace it
    // (the record may come from the other machine).
    if (!record.forumTag.empty() && world && world->FindForumDef(record.forumTag.c_str())) m_forumTag = record.forumTag;

    bool any = false;
    for (int32_t i = 0; i < InterviewQuestionRecord::kResponses; ++i) {
        const std::string& key = record.responses[static_cast<size_t>(i)];
        const CResponse* response = !key.empty() && world ? world->FindForumEntry(key.c_str()) : nullptr;
        // Only keys that resolve are kept, so SelectAnswer can refuse a slot just by finding it
        // empty.
        m_responseKeys[static_cast<size_t>(i)] = response ? key : std::string();
        if (response) SetControlText(kAnswerTitle1 + i, response->GetSummary().c_str());
        ShowContainer(kAnswerButton1 + i, response != nullptr);
        ShowContainer(kAnswerTitle1 + i, response != nullptr);
        any = any || response;
    }
    m_selected = -1;
    // PrepareQuestion fills the slots from the front, so slot 0 is the one to preselect. The
    // countdown then has an answer to submit if the player chooses nothing.
    if (any) SelectAnswer(0);
}

void CInterviewWnd::ShowResponseText(const std::string& responseKey)
{
    const classWorld* world = GetWorld();
    const CResponse* response = world ? world->FindForumEntry(responseKey.c_str()) : nullptr;
    SetControlText(kResponseText, response ? response->GetDisplay().c_str() : "");
}

// A refused index leaves the earlier selection in place. Otherwise all buttons are set again, so
// exactly one is checked.
bool CInterviewWnd::SelectAnswer(int32_t index)
{
    if (index < 0 || index >= InterviewQuestionRecord::kResponses || m_responseKeys[static_cast<size_t>(index)].empty())
        return false;
    m_selected = index;
    ShowResponseText(m_responseKeys[static_cast<size_t>(index)]);
    for (int32_t i = 0; i < InterviewQuestionRecord::kResponses; ++i) SetControlChecked(kAnswerButton1 + i, i == index);
    return true;
}

// Once the countdown runs, Update leaves the phase and camera timers alone. A watcher's countdown
// runs too, but without the number or the respond button.
void CInterviewWnd::StartAnswerTimer(float seconds)
{
    m_countdown = seconds;
    SetControlText(kTimerTitle, Format("%d", {FormatArg(static_cast<int>(seconds))}).c_str());
    const bool own = IsLocalViewer();
    ShowContainer(kTimerTitle, own);
    if (own) ShowContainer(kRespondButton, true);
    m_countdownRunning = true;
}

void CInterviewWnd::SetDial(float degrees)
{
    if (auto* dial = dynamic_cast<CDial*>(GetControl(kMeterDial))) dial->SetAngleDegrees(degrees);
}

// Turns the response's modifiers for the viewer's party into a meter angle. Values of 5 and -5
// become 30 and 20; their sum 50 over 2 times 50 gives 0.5, so the angle is 90 and the dial stands
// at 0. A single 15 gives 40 / 50 = 0.8, an angle of 144 and a dial at 54.
void CInterviewWnd::HandleResponse(const CResponse& response)
{
    const classWorld* world = GetWorld();
    const classPlayer* viewer = world ? world->GetPlayer(m_viewer) : nullptr;
    // The party is used as an index below, so it is held within 0 to 2.
    const int32_t party = viewer ? std::clamp(viewer->GetParty(), 0, 2) : 0;
    ShowContainer(kMeterBack, true);
    ShowContainer(kMeterDial, true);
    if (response.GetModifiers().empty()) {
        // A response without modifiers centres the dial and returns before the sums, so it does
        // not weigh on the average rating.
        SetDial(0.0f);
        return;
    }
    float sum = 0.0f;
    int32_t count = 0;
    for (const ResponseModifier& modifier : response.GetModifiers()) {
        if (!world->FindIssue(modifier.issue.c_str())) {
            DebugMessage("WARNING: Issue not found in HandleResponse: %s", modifier.issue.c_str());
            continue;
        }
        sum += static_cast<float>(modifier.values[0][static_cast<size_t>(party)]) + 25.0f;
        ++count;
    }
    const float value = count ? std::fabs(sum / (static_cast<float>(count) * 50.0f)) : 0.0f;
    m_applauseSum += value;
    ++m_answers;
    m_angle = value * 180.0f;
    SetDial(m_angle - 90.0f);
    // Above 110 degrees the audience is happy, below 90 angry, and from 90 to 110 neutral. The
    // sound names count from 1, with five for the angry mood and four for each of the others.
    const char* mood = m_angle > 110.0f ? "AudienceHappy_%lu" : m_angle < 90.0f ? "AudienceAngry_%lu" : "AudienceNeutral_%lu";
    const uint32_t choices = m_angle < 90.0f ? 5 : 4;
    PlaySound(Format(mood, {FormatArg(static_cast<unsigned long>(RandomBelow(choices) + 1))}));
}

bool CInterviewWnd::SubmitResponse(const std::string& responseKey)
{
    classWorld* world = GetWorld();
    const CResponse* response = world && !responseKey.empty() ? world->FindForumEntry(responseKey.c_str()) : nullptr;
    if (!response) return false;
    // The countdown stops before anything else, so that Update cannot submit the same answer again
    // when it runs out.
    StopAnswerTimer();
    if (classGame* game = GetGame()) game->RequestSubmitInterviewResponse(responseKey.c_str(), m_viewer, -1);
    HandleResponse(*response);

    // A response can lead to a counter question, looked up under its forum and counter name in
    // capitals. Such a question changes neither m_questionCount nor the asked counts, so the
    // second picked question still follows it.
    const std::string followUp = Upper(response->GetForum()) + Upper(response->GetCounter());
    if (!response->GetCounter().empty() && world->FindForumEntryValue(followUp.c_str())) {
        InterviewQuestionRecord record;
        if (!PrepareQuestion(followUp, record)) return false;
        ShowQuestion(record);
        GoToQuestion();
    } else if (m_questionCount > 1) {
        GoToOutro();
    } else if (!PickQuestion("", m_forumTag)) {
        // The forum has no further question to offer, so the interview closes early.
        GoToOutro();
    } else {
        ++m_questionCount;
        GoToQuestion();
    }
    return true;
}

// The meter is left visible here, so the applause for the last answer can still be seen during the
// next question; AdvancePhase hides it when the answer phase begins.
void CInterviewWnd::GoToQuestion()
{
    SetCamera("Cam_Question");
    m_phase = kQuestion;
    for (int32_t c : {kQuestionContainer, kAnswerContainer, kRespondButton}) ShowContainer(c, false);
    ShowContainer(kFullQuestionContainer, true);
    m_phaseTimer = kQuestionSeconds;
}

void CInterviewWnd::GoToOutro()
{
    StopAnswerTimer();
    SetCamera("Cam_Host");
    m_phase = kOutro;
    for (int32_t c : {kQuestionContainer, kAnswerContainer, kRespondButton}) ShowContainer(c, false);
    m_phaseTimer = kOutroSeconds;
    m_cameraTimer = 0.0f;
}

// Moves one phase on: logo, intro, question, answer, outro, exit, then the end. It is called when
// the phase timer runs out and also by the local player's skip button, so each case must set the
// next phase and its timer itself.
void CInterviewWnd::AdvancePhase()
{
    switch (m_phase) {
    case kLogo:
        SetCamera("Cam_Host", kCameraSeconds);
        ShowContainer(kMeterBack, false);
        ShowContainer(kMeterDial, false);
        m_phase = kIntro;
        m_phaseTimer = kIntroSeconds;
        // The host's words wait for this timer, so that they appear once the camera has finished
        // its move.
        m_cameraTimer = kCameraSeconds;
        break;
    case kIntro:
        SetCamera("Cam_Question");
        ShowContainer(kHostContainer, false);
        m_phase = kQuestion;
        m_phaseTimer = kQuestionSeconds;
        PlaySound("Interview1");
        break;
    case kQuestion:
        SetCamera("Cam_Candidate");
        for (int32_t c : {kFullQuestionContainer, kMeterBack, kMeterDial}) ShowContainer(c, false);
        ShowContainer(kQuestionContainer, true);
        ShowContainer(kAnswerContainer, true);
        m_phase = kAnswer;
        m_phaseTimer = kAnswerSeconds;
        // The phase timer set above stands still while this countdown runs. It matters for a
        // watcher, whose countdown ends without an answer; the phase timer then leads to the
        // outro.
        StartAnswerTimer(kCountdownSeconds);
        break;
    case kAnswer:
        SetCamera("Cam_Host");
        ShowContainer(kQuestionContainer, false);
        ShowContainer(kAnswerContainer, false);
        m_phase = kOutro;
        m_phaseTimer = kOutroSeconds;
        break;
    case kOutro:
        // The name is set directly because the studio plays its own exit move here instead of
        // switching to a named camera.
        m_camera = "Cam_Exit";
        if (m_studio) m_studio->PlayExitMove(kCameraSeconds);
        ShowContainer(kHostContainer, false);
        m_phase = kExit;
        m_phaseTimer = kExitSeconds;
        m_cameraTimer = kCameraSeconds;
        break;
    case kExit:
        EndInterview();
        break;
    default:   // ended: nothing further until it opens again
        break;
    }
}

void CInterviewWnd::CameraTimerDone()
{
    if (m_phase == kIntro) {
        SetControlText(kHostText, m_intro.c_str());
        ShowContainer(kHostContainer, true);
        SetCamera("Cam_Host");
    } else if (m_phase == kQuestion) {
        ShowContainer(kFullQuestionContainer, true);
    } else if (m_phase == kOutro) {
        SetControlText(kHostText, m_outro.c_str());
        ShowContainer(kHostContainer, true);
    }
}

void CInterviewWnd::Update(float seconds)
{
    if (m_phase == kEnded) return;
    // A step that is negative or not a number would corrupt the timers for good, so it counts as
    // no time.
    if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
    if (m_countdownRunning) {
        m_countdown -= seconds;
        if (m_countdown < 0.0f) {
            // Only the machine whose interview it is answers: a watcher's countdown just ends.
            if (IsLocalViewer() && m_selected >= 0) SubmitResponse(m_responseKeys[static_cast<size_t>(m_selected)]);
            else if (IsLocalViewer()) GoToOutro();
            else StopAnswerTimer();
        }
        // The seconds are cut, not rounded: 2.9 shows as 2. A countdown just past zero shows 0
        // instead of a negative number.
        SetControlText(kTimerTitle, Format("%d", {FormatArg(static_cast<int>(std::max(m_countdown, 0.0f)))}).c_str());
    } else {
        // Taken before the subtraction, so that the camera event fires only in the step that
        // crosses zero. With 0.02 left and a step of 0.03 it fires once; the next step starts at
        // -0.01 and does not. If the phase ends in the same step, the phase change wins.
        const bool camera = m_cameraTimer > 0.0f;
        m_phaseTimer -= seconds;
        m_cameraTimer -= seconds;
        if (m_phaseTimer < 0.0f) AdvancePhase();
        else if (camera && m_cameraTimer <= 0.0f) CameraTimerDone();
    }
}

void CInterviewWnd::EndInterview()
{
    // Set first, so that later frame updates do nothing and InterviewOf no longer offers this
    // window to the notices.
    m_phase = kEnded;
    m_countdownRunning = false;
    classWorld* world = GetWorld();
    if (world) {
        world->SetActionMode(0);
        // Read again now, so that the page and the news item can show the standing before and
        // after the interview.
        m_standing = world->GetWeightedStateTriple(m_viewer, -1);
    }
    const float average = m_answers > 0 ? m_applauseSum / static_cast<float>(m_answers) : 0.0f;
    auto* page = new CNewspaperMsg();
    page->playerIndex = m_viewer;
    page->showName = m_forumTag;
    for (size_t i = 0; i < 3; ++i) {
        page->firstPoints[i] = m_startStanding[static_cast<int>(i)];
        page->points[i] = m_standing[static_cast<int>(i)];
    }
    // Without a counted answer the page keeps its own default rating, while the news item below
    // gets an average of 0.
    if (m_answers > 0) page->rating = average;
    PresentPopup(kNewspaperPopup, page);

    auto* item = new CInterviewNewsItem(m_forumTag, m_startStanding, m_standing, average);
    item->SetIconImage(Format("Gfx\\Logos\\%s_News_Icon.png", {FormatArg(m_forumTag.c_str())}));
    item->SetSubject("Interview ");
    item->SetPlayer(m_viewer);
    item->GenerateText();
    PresentNewsItem(item);
    Hide();
}

int32_t CInterviewWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    const uint32_t code = codeWord >> 16;
    const auto control = static_cast<int32_t>(codeWord & 0xFFFF);
    const bool answer = control >= kAnswerButton1 && control <= kAnswerButton5;
    if (code == MWinMsg::FrameUpdate) {
        // The frame message carries milliseconds and Update expects seconds: 16 becomes 0.016.
        Update(static_cast<float>(first) * 0.001f);
        return 0;
    }
    if (code == kButtonPressed) {
        if (answer) {
            SelectAnswer(control - kAnswerButton1);
            return 1;
        }
        if (control == kStopButton) {
            // The interviewed player skips one phase ahead. For a watcher the button only resets
            // the action mode and leaves the phase as it is.
            if (IsLocalViewer()) AdvancePhase();
            else if (classWorld* world = GetWorld()) world->SetActionMode(0);
            return 1;
        }
        if (control == kRespondButton) {
            if (m_selected >= 0) SubmitResponse(m_responseKeys[static_cast<size_t>(m_selected)]);
            return 1;
        }
    }
    if (code == kButtonDoubleClick && answer) {
        // The double click submits m_selected and does not select by itself; a press on the answer
        // button is what sets it.
        if (m_selected >= 0) SubmitResponse(m_responseKeys[static_cast<size_t>(m_selected)]);
        return 0;
    }
    return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
}

// Writes the number of entries, then each key with its count. ReadAsked must read the same order,
// or the rest of the save would be misread.
void CInterviewWnd::WriteAsked(SaveWriter& out) const
{
    out.U32(static_cast<uint32_t>(m_asked.size()));
    for (const auto& [key, count] : m_asked) {
        out.Text(key);
        out.U32(static_cast<uint32_t>(count));
    }
}

// Builds a separate map and returns null if any part could not be read, so a damaged record never
// yields half the counts.
std::shared_ptr<std::map<std::string, int32_t>> CInterviewWnd::ReadAsked(SaveReader& in)
{
    auto asked = std::make_shared<std::map<std::string, int32_t>>();
    const uint32_t n = in.Count(kMaxAsked, 8);
    for (uint32_t i = 0; i < n && !in.Failed(); ++i) {
        std::string key = in.Text(kMaxKeyLength);
        const auto count = static_cast<int32_t>(in.U32());
        // Checked again after both reads, so that a pair cut off halfway is not stored.
        if (!in.Failed()) (*asked)[std::move(key)] = count;
    }
    if (in.Failed()) return nullptr;
    return asked;
}

// Reading and applying are separate steps: the window's counts change only when a whole map was
// read. The handlers look the window up at each call instead of holding a pointer, and with no
// window an entry count of 0 is written, which reads back as an empty map.
void CInterviewWnd::InstallSavedRecordHandler()
{
    SavedRecordHandler handler;
    handler.write = [](SaveWriter& out) {
        if (CInterviewWnd* window = FindInterviewWnd()) window->WriteAsked(out);
        else out.U32(0);
    };
    handler.read = [](SaveReader& in) -> std::shared_ptr<void> { return ReadAsked(in); };
    handler.apply = [](const std::shared_ptr<void>& data) {
        CInterviewWnd* window = FindInterviewWnd();
        // The cast is not checked at run time, so it must name the very map type that ReadAsked
        // returns.
        if (window && data) window->SetAsked(*std::static_pointer_cast<std::map<std::string, int32_t>>(data));
    };
    SetSavedRecordHandler(SavedRecordOwner::InterviewWindow, std::move(handler));
}

namespace {

// The open interview of the side, if any.
CInterviewWnd* InterviewOf(int32_t side)
{
    CInterviewWnd* window = FindInterviewWnd();
    if (!window || window->GetViewer() != side || window->GetPhase() == CInterviewWnd::kEnded) return nullptr;
    return window;
}

void InstallInterviewNotices()
{
    InterviewNotices& notices = GetInterviewNotices();
    notices.questionReceived = [](int32_t side, const uint8_t* record, size_t size) {
        InterviewQuestionRecord question;
        CInterviewWnd* window = InterviewOf(side);
        // The record must be long enough and name the same side as the notice; otherwise the
        // question on screen stays.
        if (!window || !InterviewQuestionRecord::FromBytes(record, size, question) || question.viewer != side) return;
        window->ShowQuestion(question);
    };
    notices.responseReceived = [](int32_t side, const std::string& responseKey) {
        // Only the text changes; the selection and the phase stay as they are.
        if (CInterviewWnd* window = InterviewOf(side)) window->ShowResponseText(responseKey);
    };
    notices.ended = [](int32_t side) {
        // A hidden window is left alone, because EndInterview would otherwise publish a page and a
        // news item for an interview not on screen.
        if (CInterviewWnd* window = InterviewOf(side); window && !window->IsHiddenInTree()) window->EndInterview();
    };
    notices.refused = [] {
        if (CInterviewWnd* window = FindInterviewWnd()) window->ResetAnswers();
    };
}

} // namespace

// Connects the window to the game's notices and to its popup kind. When a popup of this kind comes
// up, Open runs with the payload's side and forum slot; the callback returns 0 if the payload has
// another type or Open fails, and 1 if the interview can be shown.
void RegisterInterview(CBXPopupManager* popups, CInterviewWnd* window)
{
    if (!popups || !window) return;
    InstallInterviewNotices();
    popups->SetKindWindow(CInterviewWnd::kPopupKind, window, [](const PopupRequest& request, classEditFieldWin& shown) {
        const auto* payload = dynamic_cast<const CInterviewMsgData*>(request.data);
        return payload && static_cast<CInterviewWnd&>(shown).Open(payload->side, payload->forumSlot) ? 1 : 0;
    });
}

MWin* CreateInterviewWnd(MWin* parent)
{
    auto* window = new CInterviewWnd(parent);
    // The window starts hidden and appears only when a popup request opens it.
    window->Hide(0);
    RegisterInterview(GetPopupManager(), window);
    return window;
}
