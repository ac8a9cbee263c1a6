// FacebookShellOperations: processes for the results, the notice for the authorisation.
#include "game/online/FacebookShellOperations.h"

#include <string>

#include "engine/foundation/CProcess.h"
#include "engine/foundation/PathUtils.h"
#include "engine/foundation/StringTableManager.h"
#include "game/online/FacebookPopupWnd.h"
#include "game/online/PostToFacebookWnd.h"
#include "game/online/UpdateFacebookPopupProcess.h"
#include "game/online/UpdatePostToFacebookProcess.h"
#include "game/shell/GameStrings.h"

// Connects the client's reports and the posting requests to the windows. A request first refreshes
// the authorisation; if that is enough the target window shows, otherwise the dialog starts and
// the notice opens with a window to return to. Results travel back as processes handed to the
// attach function, except the time-out, which changes the notice directly. SetWindows supplies the
// windows after construction, and until then they are null.
FacebookShellOperations::FacebookShellOperations(FacebookClient* client, std::function<void(SmartPtr<CProcess>)> attach,
                                                 std::function<void(int)> queuePopup, std::string userDataFolder)
    : m_client(client)
    , m_attach(std::move(attach))
    , m_queuePopup(std::move(queuePopup))
    , m_userDataFolder(std::move(userDataFolder))
{
}

void FacebookShellOperations::SetWindows(PostToFacebookWnd* post, FacebookPopupWnd* notice)
{
    m_post = post;
    m_notice = notice;
}

void FacebookShellOperations::Attach(CProcess* process)
{
    SmartPtr<CProcess> held(process);
    if (m_attach)
        m_attach(held);
}

void FacebookShellOperations::OnFacebookAuthorized() { Attach(new UpdateFacebookPopupProcess(m_notice, 1)); }

void FacebookShellOperations::OnFacebookAuthorizationEnded() { Attach(new UpdateFacebookPopupProcess(m_notice, 0)); }

void FacebookShellOperations::OnFacebookAuthorizationTimeout()
{
    // The client reports this from Tick on the main thread, so the window can be changed directly.
    if (m_notice)
        m_notice->ShowTimeout();
}

// The posting window's states: failed 4, posted 5.
void FacebookShellOperations::OnFacebookPostSucceeded()
{
    // This runs on the upload thread, so the window is not touched here; its pointer is only
    // passed to the process.
    Attach(new UpdatePostToFacebookProcess(m_post, PostToFacebookWnd::kPosted));
}

void FacebookShellOperations::OnFacebookPostFailed()
{
    Attach(new UpdatePostToFacebookProcess(m_post, PostToFacebookWnd::kFailed));
}

void FacebookShellOperations::QueuePopup(int kind)
{
    if (m_queuePopup)
        m_queuePopup(kind);
}

void FacebookShellOperations::ShowSnapshot(CTextureWrapper* min, CTextureWrapper* mid, CTextureWrapper* max,
                                           CTextureWrapper* icon)
{
    if (!m_post)
        return;
    StringTableManager* tables = GetStringTables();
    // Without string tables the name starts from "Snapshot" before the suffix is added.
    std::string name = tables ? tables->GetString("SnapshotPopupWnd", "FileName") : "Snapshot";
    AppendUniqueSuffix(name);
    m_post->SetSnapshotName(name);
    QueuePopup(kPopupPost);
    m_post->SetPictures(min, mid, max, icon);
}

void FacebookShellOperations::ShowFacebookAuthorization(classEditFieldWin* window)
{
    if (!m_client)
        return;
    m_client->RefreshAuthorization();
    if (m_client->GetState() == FacebookClient::kAuthorized) {
        if (window)
            window->Show();
        return;
    }
    StartAuthorizationNotice(window);
}

void FacebookShellOperations::ShowFacebookWindow(classEditFieldWin* caller)
{
    if (!m_client)
        return;
    m_client->RefreshAuthorization();
    // Without an identity StartAuthorizationNotice would only show the caller again, so the
    // posting window is chosen here.
    if (m_client->GetState() == FacebookClient::kAuthorized || !m_client->IsConfigured()) {
        if (m_post)
            m_post->Show();
        return;
    }
    StartAuthorizationNotice(caller);
}

void FacebookShellOperations::StartAuthorizationNotice(classEditFieldWin* window)
{
    m_client->StartAuthorization();
    // Any state but waiting means that no dialog was opened: either the refresh inside already
    // authorised the player, or nothing could start.
    if (m_client->GetState() != FacebookClient::kWaiting) {
        if (window)
            window->Show();
        return;
    }
    QueuePopup(kPopupNotice);
    if (m_notice) {
        // Set before the notice shows, so that its button already has a window to return to.
        m_notice->SetReturnWindow(window);
        m_notice->Show();
    }
}
