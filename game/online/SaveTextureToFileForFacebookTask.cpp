// SaveTextureToFileForFacebookTask: the base task writes the file; the outcome goes to the main
// thread (nothing of the window is touched here).
#include "game/online/SaveTextureToFileForFacebookTask.h"

#include "game/online/FacebookShellOperations.h"
#include "game/online/PostToFacebookWnd.h"
#include "game/online/UpdatePostToFacebookProcess.h"

SaveTextureToFileForFacebookTask::SaveTextureToFileForFacebookTask(CTextureWrapper* picture, const char* path,
                                                                   FacebookShellOperations* shell)
    : CSaveTextureToFileTask(picture, path), m_hasPicture(picture != nullptr), m_path(path ? path : ""), m_shell(shell)
{
}

void SaveTextureToFileForFacebookTask::Execute()
{
    CSaveTextureToFileTask::Execute();
    if (!IsDone() || !m_shell)
        return;
    // A picture that was not saved is not posted.
    const bool saved = m_hasPicture && !m_path.empty() && !Failed();
    m_shell->Attach(new UpdatePostToFacebookProcess(m_shell->GetPostWindow(),
                                                    saved ? PostToFacebookWnd::kUploading : PostToFacebookWnd::kFailed,
                                                    saved ? m_path : std::string()));
}
