// Carries a posting state (and, for the upload, the saved picture's path) to the posting window
// on the main thread.
#pragma once

#include <string>

#include "engine/foundation/CProcess.h"

class PostToFacebookWnd;

class UpdatePostToFacebookProcess : public CProcess {
public:
    static constexpr int kType = 23;
    // State 3 with a path starts the upload of that file; any other state is shown.
    UpdatePostToFacebookProcess(PostToFacebookWnd* window, int32_t state, std::string path = std::string());
    void OnUpdate(unsigned long ms) override;
    int32_t GetState() const { return m_state; }

private:
    PostToFacebookWnd* m_window;
    int32_t m_state;
    std::string m_path;
};
