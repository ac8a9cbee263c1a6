// Saves the snapshot as a PNG file on the render thread, then hands the upload (or the failed
// save) to the posting window on the main thread as a process.
#pragma once

#include <string>

#include "engine/render/ResourceTasks.h"

class FacebookShellOperations;

class SaveTextureToFileForFacebookTask : public CSaveTextureToFileTask {
public:
    SaveTextureToFileForFacebookTask(CTextureWrapper* picture, const char* path, FacebookShellOperations* shell);
    const char* GetName() override { return "CSaveTextureToFileTask"; }
    void Execute() override;

private:
    bool m_hasPicture;
    std::string m_path;
    FacebookShellOperations* m_shell;
};
