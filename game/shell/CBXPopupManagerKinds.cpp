// Which window each popup kind opens, what is done around its show, and whether it becomes the
// manager's current popup, the overlay, or lives on by itself.
#include <memory>
#include <string>

#include "engine/foundation/BxChar.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/SoundManager.h"
#include "engine/ui/CMessageData.h"
#include "engine/ui/classBinkWin.h"
#include "engine/ui/classEditFieldWin.h"
#include "game/campaign/classWorld.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBXShell.h"
#include "platform/win32/WinUser.h"

namespace {

// Popup kinds by meaning.
enum Kind : int32_t {
    kTitleMenu = 0,
    kWorldSetup = 1,
    kCandidateSetup = 2,
    kLogin = 5,
    kGameRoom = 6,
    kOptions = 7,
    kCandidateSetupPage = 11,
    kTutorials = 12,
    kMovie = 13,
    kCandidateSetupFive = 14,
    kPrintShop = 15,
    kMessageBoxKind = 17,
    kMainScreen = 19,
    kFirstInGame = 19,
    kActivist = 20,
    kTVShow = 21,
    kNewspaper = 22,
    kInterview = 24,
    kCandidateDetails = 28,
    kEndGameSummary = 34,
    kNews = 35,
    kElectionResults = 37,
    kStateDetailsKind = 38,
    kLoading = 39,
    kLastKind = 43,
};

// The window message that tells the main window a movie has ended.
constexpr UINT kMovieEndedMessage = 0x401;

// How a shown request leaves the queue.
enum class Outcome { Transient, Current, CurrentOrOverlay };

bool IsHidden(const MWin* window) { return window->IsHiddenInTree(); }

// Action modes in which an in-game popup brings the main screen up first.
bool ModeShowsMainScreen(int32_t mode)
{
    switch (mode) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 9:
    case 18: return true;
    default: return false;
    }
}

void HandPayload(classEditFieldWin& window, CMessageData* payload)
{
    if (!payload) return;
    payload->AddRef();   // the window's own reference, released by the window
    window.ReceiveMessageData(payload);
}

} // namespace

int32_t CBXPopupManager::Prepare(int32_t kind, const PopupRequest& request, classEditFieldWin& window) const
{
    auto it = m_kindWindows.find(kind);
    if (it == m_kindWindows.end() || !it->second.prepare) return 1;
    return it->second.prepare(request, window);
}

void CBXPopupManager::RemoveAt(int32_t position)
{
    if (position < 0 || static_cast<size_t>(position) >= m_queue.size()) return;
    m_queue.erase(std::next(m_queue.begin(), position));
}

bool CBXPopupManager::EnsureMainScreen()
{
    classEditFieldWin* main = GetKindWindow(kMainScreen);
    if (!main || !IsHidden(main)) return true;
    if (!main->IsReady()) {
        main->LoadLayout();
        return false;
    }
    main->Show();
    return true;
}

void CBXPopupManager::ShowRequest(int32_t position)
{
    if (position < 0 || static_cast<size_t>(position) >= m_queue.size()) return;
    // The manager's own hold on the request and its payload while the windows read them: a
    // window's preparation may change the queue.
    const PopupRequest request = GetRequest(position);
    const int32_t kind = request.kind;

    if (position == 0) {
        if (kind >= kFirstInGame && kind <= kLastKind) {
            const classWorld* world = GetWorld();
            if (ModeShowsMainScreen(world ? world->GetActionMode() : 0) && !EnsureMainScreen()) return;
        }
        m_currentKind = kind;
    }

    // The request leaves the queue and the window lives on by itself, becomes current, or (from
    // the second place) the overlay over the current popup.
    auto finish = [&](classEditFieldWin* window, Outcome outcome) {
        if (outcome == Outcome::Transient) {
            RemoveAt(position);
            if (position == 0) m_current = nullptr;
        } else if (position == 0) {
            m_current = window;
        } else if (outcome == Outcome::CurrentOrOverlay) {
            m_stacked = window;
            m_stackedKind = kind;
            RemoveAt(position);
        }
    };
    auto keepMessageBoxInFront = [&]() {
        classEditFieldWin* box = GetKindWindow(kMessageBoxKind);
        if (box && !IsHidden(box)) box->BringToFront(1);
    };
    auto removeUnserved = [&]() {
        RemoveAt(position);
        if (position == 0) {
            m_currentKind = -1;
            m_current = nullptr;
        }
    };

    // Kinds without a window: nobody queues 16, 18 or 40, and the login window's 41 follows a
    // step that leaves nothing further to show.
    if (kind < 0 || kind > kLastKind || kind == 16 || kind == 18 || kind == 40 || kind == 41) {
        removeUnserved();
        keepMessageBoxInFront();
        return;
    }

    classEditFieldWin* window = GetKindWindow(kind);
    if (kind == kMainScreen) {
        // Only brought up: the request goes whether the screen is missing, shown or just shown.
        if (window && IsHidden(window)) {
            if (!window->IsReady()) {
                window->LoadLayout();
                return;
            }
            window->Show();
        }
        finish(window, Outcome::Transient);
        keepMessageBoxInFront();
        return;
    }
    if (kind == kMovie && !request.data) return;
    // A window not made yet keeps its request waiting, whatever its kind.
    if (!window) return;
    if (!window->IsReady()) {
        window->LoadLayout();
        return;
    }

    auto hideMainScreen = [&]() {
        if (classEditFieldWin* main = GetKindWindow(kMainScreen)) main->Hide(1);
    };
    auto hideTitleMenu = [&]() {
        if (classEditFieldWin* menu = GetKindWindow(kTitleMenu)) menu->Hide(1);
    };
    auto frontShow = [&]() {
        window->BringToFront(1);
        window->Show();
    };
    auto showFront = [&]() {
        window->Show();
        window->BringToFront(1);
    };
    // Shown when hidden, refreshed when already on screen.
    auto showOrRefresh = [&]() {
        if (IsHidden(window))
            frontShow();
        else
            window->RerunOnShow();
    };

    switch (kind) {
    case kTitleMenu:
        hideMainScreen();
        frontShow();
        finish(window, Outcome::Transient);
        break;
    case kCandidateSetup:
    case kCandidateSetupPage:
    case kCandidateSetupFive:
        // The preparation sets the set-up page (4, the payload's index, 5).
        if (Prepare(kind, request, *window)) showOrRefresh();
        finish(window, Outcome::Transient);
        break;
    case 4:
        window->Show();
        finish(window, Outcome::Transient);
        break;
    case kLogin:
        // The preparation sets the login mode from the request's option word.
        HandPayload(*window, request.data);
        if (Prepare(kind, request, *window)) showFront();
        finish(window, Outcome::CurrentOrOverlay);
        break;
    case kGameRoom:
        frontShow();
        Prepare(kind, request, *window);
        finish(window, Outcome::Transient);
        break;
    case kOptions:
        hideMainScreen();
        hideTitleMenu();
        frontShow();
        finish(window, Outcome::Transient);
        break;
    case kTutorials:
        hideTitleMenu();
        showFront();
        finish(window, Outcome::Transient);
        break;
    case kMovie: {
        HideAllGameWindows();
        if (position == 0) m_current = window;
        frontShow();
        if (SoundManager* sound = GetSoundManager()) sound->SuspendMusic(true);
        auto* movie = dynamic_cast<classBinkWin*>(window);
        // The movie requests of start-up carry the file as the caption; a text is taken too.
        const std::string& file = request.data->caption.empty() ? request.data->text1 : request.data->caption;
        HRESULT opened = movie ? movie->OpenMovie(file.c_str(), 30, 0, 1) : E_FAIL;
        // A movie file that is not installed leaves the window on a still picture that never
        // ends and would hold every popup behind it: it counts as a movie that failed to open.
        if (opened != E_FAIL && !movie->GetMovie()) {
            DebugMessage("Movie not found: %s", file.c_str());
            opened = E_FAIL;
        }
        if (opened == E_FAIL) {
            if (movie) movie->CloseMovie();
            window->Hide(1);
            PostMessageA(GetMainWindowHandle(), kMovieEndedMessage, 0, 0);
        }
        break;
    }
    case kPrintShop:
        showOrRefresh();
        finish(window, Outcome::Transient);
        break;
    case kMessageBoxKind:
        // Over whatever shows: nobody's current popup, its request gone from where it stood.
        HandPayload(*window, request.data);
        Prepare(kind, request, *window);
        showFront();
        RemoveAt(position);
        if (position == 0) m_current = nullptr;
        return;   // already in front
    case kActivist:
        frontShow();
        Prepare(kind, request, *window);
        finish(window, Outcome::Current);
        break;
    case kTVShow:
        window->BringToFront(1);
        if (Prepare(kind, request, *window)) window->Show();
        finish(window, Outcome::Transient);
        break;
    case kNewspaper:
        frontShow();
        if (!request.data) {
            finish(window, Outcome::Transient);
            break;
        }
        Prepare(kind, request, *window);
        finish(window, Outcome::Current);
        break;
    case kInterview:
        // The preparation takes the forum slot and answers whether the window accepted it.
        if (IsHidden(window) && Prepare(kind, request, *window)) window->Show();
        finish(window, Outcome::Transient);
        break;
    case 25:
    case 26:
    case 27:
    case 36:
        if (request.data) Prepare(kind, request, *window);
        window->Show();
        finish(window, Outcome::Current);
        break;
    case kCandidateDetails:
        if (request.data)
            HandPayload(*window, request.data);
        else
            Prepare(kind, request, *window);   // the tab of the request's option word
        frontShow();
        if (SoundManager* sound = GetSoundManager()) sound->Play(BXTEXT("CreateYourCandidate"), 0, 1);
        finish(window, Outcome::CurrentOrOverlay);
        break;
    case 29:
    case 30:
    case 31:
        HandPayload(*window, request.data);
        window->Show();
        finish(window, Outcome::Current);
        break;
    case 32:
    case 33:
        window->Show();
        finish(window, Outcome::Current);
        break;
    case kEndGameSummary:
        hideMainScreen();
        window->Show();
        finish(window, Outcome::Transient);
        break;
    case kNews:
        window->BringToFront(1);
        Prepare(kind, request, *window);   // the payload's index, or -1
        window->Show();
        finish(window, Outcome::Current);
        break;
    case kElectionResults:
        frontShow();
        if (request.data) Prepare(kind, request, *window);
        finish(window, Outcome::Transient);
        break;
    case kStateDetailsKind:
        window->BringToFront(1);
        if (request.data) Prepare(kind, request, *window);
        window->Show();
        finish(window, Outcome::CurrentOrOverlay);
        break;
    case kLoading:
        if (request.data) Prepare(kind, request, *window);
        showFront();
        finish(window, Outcome::Current);
        break;
    default:   // 1, 3, 8, 9, 10, 23, 42, 43
        frontShow();
        finish(window, Outcome::Transient);
        break;
    }
    keepMessageBoxInFront();
}
