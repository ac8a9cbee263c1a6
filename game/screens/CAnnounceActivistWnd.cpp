// The activist announcement.
#include "game/screens/CAnnounceActivistWnd.h"

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/TextFormatter.h"
#include "engine/foundation/Utf8Cut.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/InterestGroup.h"
#include "game/shell/CActivistMsg.h"
#include "game/screens/ScreenConventions.h"
#include "game/screens/TextTags.h"
#include "game/shell/CBasicGameShell.h"
#include "game/shell/GameFlowServices.h"

namespace {

// Fills one popup window either for a hired activist or for a won endorsement. ApplyPayload picks
// the case from the message; a hire also leaves a process with the window, which holds it until
// Done is pressed or other content displaces it. ReleasePending is the single way out for that
// process, so it reaches the shell no more than once. Pressing Done releases it, hides the window
// and then checks whether the endorsement tip is due.
constexpr uint32_t kButtonPressed = 0x8020;
constexpr int32_t kEndorsementTip = 7;
constexpr int32_t kPerson = 0;
constexpr int32_t kComputer = 1;
constexpr size_t kMaxArgument = 1000;

CAnnounceActivistWnd* g_announce = nullptr;

} // namespace

// The order must follow the Control enum, since Initialize registers each name under its position
// here.
const char* const CAnnounceActivistWnd::kControlNames[kControlCount] = {
    "ActivistPopupBackground", "ActivistPopupTitle", "ActivistDiscription",
    "ActivistPictueFrame",     "EffectTitle",        "DoneBtn",
};

CAnnounceActivistWnd* GetAnnounceActivistWnd() { return g_announce; }
void SetAnnounceActivistWnd(CAnnounceActivistWnd* window) { g_announce = window; }

// The computer's count must be exactly 2: a person with 1 endorsement against 2 gets the tip, but
// against 3 does not, nor does a person who already has 2.
bool ShouldShowEndorsementTip(int32_t localController, int32_t localEndorsements, int32_t otherController,
                              int32_t otherEndorsements, bool optionOn)
{
    return localController == kPerson && localEndorsements < 2 && otherController == kComputer &&
           otherEndorsements == 2 && optionOn;
}

CAnnounceActivistWnd::CAnnounceActivistWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("AnnounceActivistWnd");
    SetLayoutName("screens\\ActivistPopupWnd.kvpack");
    // Without this the pack's records are held but the window never counts as ready to show.
    SetUsesLayout(1);
}

CAnnounceActivistWnd::~CAnnounceActivistWnd()
{
    // Clears the global only if it still points here, so destroying an older window does not
    // unregister a newer one.
    if (g_announce == this) g_announce = nullptr;
}

void CAnnounceActivistWnd::Initialize()
{
    if (IsInitialized()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    SetControlText(kDone, ScreenText("AnnounceActivistWnd", "Done"));
    classEditFieldWin::Initialize();
}

void CAnnounceActivistWnd::SetTexts(const std::string& title, const std::string& body, const std::string& effect,
                                    const std::string& picture)
{
    // Each text is cut before it is stored, so the getters return just what the controls were
    // given. A plain ASCII title of 120 characters keeps its first 99.
    m_title = Utf8Prefix(title, kMaxTitle);
    m_body = Utf8Prefix(body, kMaxBody);
    m_effect = Utf8Prefix(effect, kMaxEffect);
    m_picture = Utf8Prefix(picture, kMaxPicture);
    SetControlText(kTitle, m_title.c_str());
    SetControlText(kDescription, m_body.c_str());
    SetControlText(kEffect, m_effect.c_str());
    SetControlImage(kPicture, m_picture.c_str(), 0);
}

// Fills the texts but does not show the window. With an unknown identifier it returns before
// touching m_activist or the controls, so the earlier content stays.
int32_t CAnnounceActivistWnd::ShowActivist(int32_t identifier)
{
    classWorld* world = GetWorld();
    CPoliticalActivist* activist = world ? world->FindActivist(identifier) : nullptr;
    if (!activist) return 0;
    m_activist = identifier;
    std::string description = activist->GetDescription();
    // Tags are replaced before SetTexts cuts the text, so the length limit applies to the expanded
    // description.
    ReplaceTextTags(description);
    SetTexts(activist->GetTitle(), description, activist->GetShortText(), activist->GetEventImage());
    return 1;
}

void CAnnounceActivistWnd::ShowEndorsement(int32_t player, const char* tag)
{
    classWorld* world = GetWorld();
    // The index is checked before the lookup because it comes from the message's endorsement
    // holder, which need not be 0 or 1.
    classPlayer* winner = world && (player == 0 || player == 1) ? world->GetPlayer(player) : nullptr;
    CSpecialInterest* endorsement = world && tag ? world->GetEndorsementDef(tag) : nullptr;
    if (!winner || !endorsement) return;
    const classCandidate* candidate = winner->GetCandidate();
    // The names are a peer's bytes: arguments only, never read as a format or a tag, and cut so
    // that the formatted text always fits the formatter.
    const std::string first = Utf8Prefix(candidate ? candidate->GetFirstName() : std::string(), kMaxArgument);
    const std::string last = Utf8Prefix(candidate ? candidate->GetLastName() : std::string(), kMaxArgument);
    std::string body;
    TextFormatter::Format(ScreenText("AnnounceActivistWnd", "EndorsementAnnouncement"),
                          {FormatArg(first), FormatArg(last), FormatArg(Utf8Prefix(endorsement->GetTitle(), kMaxArgument))}, body);
    body += "\n\n";
    // The description is appended after formatting, so any format marks in it are not interpreted.
    // If the whole body exceeds kMaxBody, its end is what gets cut.
    body += endorsement->GetDescription();
    SetTexts(endorsement->GetTitle(), body, std::string(), endorsement->GetImage());
    // A hire still waiting for its page's Done was paid for: it goes to work now rather than be lost.
    ReleasePending();
    Show();
}

void CAnnounceActivistWnd::SetPendingProcess(const SmartPtr<CProcess>& process)
{
    // A different process, or a null one, pushes the held one out to the shell first. Setting the
    // same process again must not release it, or it would start before Done.
    if (m_pending && m_pending.Get() != process.Get()) ReleasePending();
    m_pending = process;
}

void CAnnounceActivistWnd::ReleasePending()
{
    if (!m_pending) return;
    // Handed over once: the reference leaves the window before the shell runs it.
    SmartPtr<CProcess> process = std::move(m_pending);
    // Empties the member explicitly, so HasPendingProcess is false during AttachToShell whatever
    // the move left behind.
    m_pending = SmartPtr<CProcess>();
    AttachToShell(process);
}

void CAnnounceActivistWnd::ApplyPayload(const CActivistMsg& message)
{
    // An endorsement shows the window itself and returns early, with no process and no sound.
    if (message.endorsement) {
        ShowEndorsement(message.endorsement->GetHolder(), message.endorsement->GetTag().c_str());
        return;
    }
    ShowActivist(message.GetActivistId());
    // The process is held even if ShowActivist found nobody, so the hire still goes ahead on Done.
    SetPendingProcess(message.pendingProcess);
    PlayActivistSound(message.GetActivistType());
}

void CAnnounceActivistWnd::AttachToShell(const SmartPtr<CProcess>& process)
{
    CBasicGameShell* shell = GetGameShell();
    if (CProcessManager* processes = shell ? shell->GetProcessManager() : nullptr) processes->Attach(process);
}

void CAnnounceActivistWnd::ShowTutorialTip(int32_t tip) { GetGameFlowServices().ShowTutorialTip(tip); }

void CAnnounceActivistWnd::PlayActivistSound(int32_t type)
{
    if (classGame* game = GetGame()) game->PlayActivistSound(type);
}

void CAnnounceActivistWnd::MaybeShowEndorsementTip()
{
    classWorld* world = GetWorld();
    if (!world) return;
    const int32_t local = static_cast<int32_t>(world->GetActivePlayer());
    const classPlayer* own = world->GetPlayer(local);
    // The players are 0 and 1, so 1 - local is the opponent.
    const classPlayer* other = world->GetPlayer(1 - local);
    if (!own || !other) return;
    if (ShouldShowEndorsementTip(own->GetController(), own->GetEndorsementCount(), other->GetController(),
                                 other->GetEndorsementCount(), IsTutorialOn("ShowEndorsementTutorial")))
        ShowTutorialTip(kEndorsementTip);
}

int32_t CAnnounceActivistWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM, LPARAM)
{
    // The low 16 bits carry the control's index, here 5 for Done; the event code is taken from the
    // same word.
    if (MWinMsg::CodeOf(codeWord) != kButtonPressed || (codeWord & 0xFFFF) != kDone) return 0;
    // The process goes to the shell before the window hides, and the tip comes last so that it
    // appears once the announcement is gone.
    ReleasePending();
    Hide(1);
    MaybeShowEndorsementTip();
    return 0;
}
