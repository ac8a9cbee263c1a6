// The posting window: a snapshot of the player's candidate, a message field and Post; it saves
// the picture as a PNG file on the render thread and hands it to the social client's upload.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"

class CTextureWrapper;
class FacebookShellOperations;

class PostToFacebookWnd : public classEditFieldWin {
public:
    enum Control { kCancel, kTitle, kPost, kImage, kMessage, kControlCount };
    enum PostState : int32_t { kReady, kAuthorizing, kSaving, kUploading, kFailed, kPosted };
    static constexpr int32_t kMaxMessageLength = 200;

    PostToFacebookWnd(MWin* parent, FacebookShellOperations* shell);
    ~PostToFacebookWnd() override;

    void Show() override;
    void OnFirstShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Shows picture 1 when the window is bound; holds a counted reference to each of the four
    // (the third is saved and posted).
    void SetPictures(CTextureWrapper* first, CTextureWrapper* second, CTextureWrapper* third, CTextureWrapper* fourth);
    void SetSnapshotName(const std::string& name) { m_snapshotName = name; }
    const std::string& GetSnapshotName() const { return m_snapshotName; }

    void SetPostState(int32_t state);
    void BeginSave();
    // Main thread (the save's outcome arrives as a process).
    void BeginUpload(const std::string& path);

    int32_t GetShownState() const { return m_shownState; }
    bool HasPlaceholder() const { return m_placeholder != 0; }
    bool IsResuming() const { return m_resume != 0; }
    // "<user folder>\Snapshots\<name>_Facebook.png".
    std::string SnapshotPath() const;

private:
    void ApplyState(int32_t state);
    void ShowPlaceholder();
    void ShowPicture();

    FacebookShellOperations* m_shell;
    uint8_t m_resume = 0;
    uint8_t m_placeholder = 1;
    int32_t m_shownState = kReady;
    bool m_bound = false;
    std::string m_snapshotName;
    CTextureWrapper* m_pictures[4] = {};
};
