// The shell's side of social posting: the client's five hand-overs, the way into posting, the
// posting and notice windows made once under the root window and shown by their popup kinds.
#include "game/shell/CBXShell.h"

#include "engine/foundation/CProcessManager.h"
#include "engine/ui/CModelViewWindow.h"
#include "engine/ui/MWin.h"
#include "game/online/FacebookClient.h"
#include "game/online/FacebookPopupWnd.h"
#include "game/online/FacebookShellOperations.h"
#include "game/online/FacebookSnapshotTextures.h"
#include "game/online/PostToFacebookWnd.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/shell/CBXPopupManager.h"

// Connects the shell to social posting through one operations object, m_facebook, to which the
// client's outcomes and the request to open the posting window are forwarded.
// CreateFacebookWindows builds that object and its two windows, then links them to the popup
// manager, the candidate set-up and the client. Until then, and after ReleaseFacebookOperations,
// the pointer is null and the forwarding methods do nothing.
void CBXShell::OnFacebookAuthorized()
{
    if (m_facebook)
        m_facebook->OnFacebookAuthorized();
}

void CBXShell::OnFacebookAuthorizationEnded()
{
    if (m_facebook)
        m_facebook->OnFacebookAuthorizationEnded();
}

void CBXShell::OnFacebookAuthorizationTimeout()
{
    if (m_facebook)
        m_facebook->OnFacebookAuthorizationTimeout();
}

void CBXShell::OnFacebookPostSucceeded()
{
    if (m_facebook)
        m_facebook->OnFacebookPostSucceeded();
}

void CBXShell::OnFacebookPostFailed()
{
    if (m_facebook)
        m_facebook->OnFacebookPostFailed();
}

void CBXShell::ShowFacebookWindow(classEditFieldWin* caller)
{
    if (m_facebook)
        m_facebook->ShowFacebookWindow(caller);
}

void CBXShell::CreateFacebookWindows()
{
    MWin* root = MWin::GetRootWindow();
    // A second call changes nothing. Without a root window the pointer stays null, so a later call
    // can still do the work.
    if (m_facebook || !root)
        return;
    // The upload thread attaches its process through the process manager's own lock.
    m_facebook = new FacebookShellOperations(
        GetFacebookClient(),
        [this](SmartPtr<CProcess> process) {
            // The lambda captures this shell, so the operations object must not outlive it. With
            // no process manager, the process is not attached.
            if (CProcessManager* manager = GetProcessManager())
                manager->Attach(std::move(process));
        },
        [](int kind) {
            if (CBXPopupManager* popups = GetPopupManager())
                popups->QueueRequest(kind, nullptr, 0);
        },
        GetUserDataFolder());
    auto* post = new PostToFacebookWnd(root, m_facebook);
    auto* notice = new FacebookPopupWnd(root);
    // The casts give both entries one type, which the braced list needs. Both windows start hidden
    // and wait for their popup kind.
    for (classEditFieldWin* window : {static_cast<classEditFieldWin*>(post), static_cast<classEditFieldWin*>(notice)}) {
        window->LoadLayout();
        window->CreateControls();
        window->Hide(0);
    }
    m_facebook->SetWindows(post, notice);
    // The candidate set-up's social buttons capture its figure's view for the posting window.
    GetCandidateSetupLink().snapshot = [](MWin* view, int32_t left, int32_t top, int32_t right, int32_t bottom) {
        // A view that is not a CModelViewWindow casts to null and no snapshot is made; the hook
        // ignores the result.
        auto* scene = dynamic_cast<CModelViewWindow*>(view);
        if (CBXShell* shell = GetBXShell(); shell && scene)
            shell->CreateFacebookSnapshotTextures(scene, left, top, right, bottom);
    };
    if (CBXPopupManager* popups = GetPopupManager()) {
        popups->SetKindWindow(FacebookShellOperations::kPopupPost, post);
        popups->SetKindWindow(FacebookShellOperations::kPopupNotice, notice);
    }
    // The client is connected last, once the windows are set, so an outcome it delivers finds them
    // in place.
    if (FacebookClient* client = GetFacebookClient())
        client->SetShell(m_facebook);
}

void CBXShell::ReleaseFacebookOperations()
{
    if (!m_facebook)
        return;
    GetCandidateSetupLink().snapshot = nullptr;
    // Only the links to the two windows are dropped here; the windows themselves are not deleted.
    if (CBXPopupManager* popups = GetPopupManager()) {
        popups->SetKindWindow(FacebookShellOperations::kPopupPost, nullptr);
        popups->SetKindWindow(FacebookShellOperations::kPopupNotice, nullptr);
    }
    // The order matters: wait while the operations are still attached, detach the client, and only
    // then delete the object it pointed to.
    if (FacebookClient* client = GetFacebookClient()) {
        client->WaitForUpload();   // its outcome goes through the operations
        client->SetShell(nullptr);
    }
    delete m_facebook;
    m_facebook = nullptr;
}

int32_t CBXShell::CreateFacebookSnapshotTextures(CModelViewWindow* view, int32_t left, int32_t top, int32_t right,
                                                 int32_t bottom)
{
    CScene* scene = view ? view->GetScene() : nullptr;
    // The leading colons select the free function; without them the name would find this method.
    // Its result becomes 1 for success and 0 for failure, and a null view is passed on as a null
    // scene.
    return SUCCEEDED(::CreateFacebookSnapshotTextures(scene, left, top, right, bottom)) ? 1 : 0;
}
