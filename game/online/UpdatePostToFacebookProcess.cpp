// UpdatePostToFacebookProcess: one update, then done.
#include "game/online/UpdatePostToFacebookProcess.h"

#include "game/online/PostToFacebookWnd.h"

// Delivers one posting state to the window on its first update, starting the upload when a path
// comes with it, and then kills itself.
UpdatePostToFacebookProcess::UpdatePostToFacebookProcess(PostToFacebookWnd* window, int32_t state, std::string path)
    : CProcess(kType), m_window(window), m_state(state), m_path(std::move(path))
{
}

void UpdatePostToFacebookProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (m_window) {
        // kUploading with an empty path goes to SetPostState instead.
        if (m_state == PostToFacebookWnd::kUploading && !m_path.empty())
            m_window->BeginUpload(m_path);
        else
            m_window->SetPostState(m_state);
    }
    Kill();
}
