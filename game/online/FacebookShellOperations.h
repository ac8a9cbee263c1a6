// The shell's side of social posting: the five hand-over operations through which the client
// reports (each starts a process or sets the notice's text), the authorise-and-notice operation
// of the posting window, and what the windows need of the shell (process manager, popup queue,
// the per-user folder).
#pragma once

#include <functional>
#include <string>

#include "engine/foundation/SmartPtr.h"
#include "game/online/FacebookClient.h"

class CProcess;
class CTextureWrapper;
class FacebookPopupWnd;
class PostToFacebookWnd;
class classEditFieldWin;

class FacebookShellOperations : public FacebookShellLink {
public:
    static constexpr int kPopupPost = 42;
    static constexpr int kPopupNotice = 43;

    // attach: hands a process to the shell's process manager (any thread); queuePopup: the
    // shell's popup queue; userDataFolder: where "Snapshots" is.
    FacebookShellOperations(FacebookClient* client, std::function<void(SmartPtr<CProcess>)> attach,
                            std::function<void(int)> queuePopup, std::string userDataFolder);

    void SetWindows(PostToFacebookWnd* post, FacebookPopupWnd* notice);
    FacebookClient* GetClient() const { return m_client; }
    PostToFacebookWnd* GetPostWindow() const { return m_post; }
    FacebookPopupWnd* GetNoticeWindow() const { return m_notice; }
    const std::string& GetUserDataFolder() const { return m_userDataFolder; }
    void Attach(CProcess* process);

    void OnFacebookAuthorized() override;
    void OnFacebookAuthorizationEnded() override;
    void OnFacebookAuthorizationTimeout() override;
    void OnFacebookPostSucceeded() override;
    void OnFacebookPostFailed() override;

    // Refreshes the authorisation: authorised, the window shows again (and posts); otherwise
    // the authorisation starts, the notice opens as popup 43 and returns to the window after.
    // Without an application identity nothing starts and the window shows again (its error).
    void ShowFacebookAuthorization(classEditFieldWin* window);
    // The shell's way into posting: authorised, the posting window shows; otherwise the
    // authorisation starts and the notice opens as popup 43, returning to the caller after.
    // Without an application identity the posting window shows (its Post ends in the error).
    void ShowFacebookWindow(classEditFieldWin* caller);
    void QueuePopup(int kind);
    // Main thread, once a snapshot's four pictures are drawn: the posting window takes them
    // under a fresh snapshot name and opens as popup 42. Nothing without the window.
    void ShowSnapshot(CTextureWrapper* min, CTextureWrapper* mid, CTextureWrapper* max, CTextureWrapper* icon);

private:
    // Starts the authorisation and opens the notice in front of the window (shown again
    // at once when nothing could start).
    void StartAuthorizationNotice(classEditFieldWin* window);

    FacebookClient* m_client;
    std::function<void(SmartPtr<CProcess>)> m_attach;
    std::function<void(int)> m_queuePopup;
    std::string m_userDataFolder;
    PostToFacebookWnd* m_post = nullptr;
    FacebookPopupWnd* m_notice = nullptr;
};
