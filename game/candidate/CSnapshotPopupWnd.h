// The snapshot popup over the candidate editor: it previews the largest of the four avatar
// pictures just rendered, proposes a file name, and on Save has the four written into the
// player's "Snapshots" folder by the render thread; Cancel throws them away. While it shows, the
// editor's key maps are off.
//
// The typed name goes through MakeSafeFileName (spaces kept), so every picture stays inside
// "Snapshots" whatever is typed; an empty name gives "_Min.png" and its three companions.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"

class CTextureWrapper;

class CSnapshotPopupWnd : public classEditFieldWin {
public:
    enum Control : int32_t { kSave, kCancel, kPicture, kName, kControlCount };
    enum Texture : int32_t { kMin, kMid, kMax, kIcon, kTextureCount };
    static const char* const kControlNames[kControlCount];
    // The file names after the user data folder and the name: "%s\Snapshots\%s_Min.png" ...
    static const char* const kPathFormats[kTextureCount];

    // Named "SnapshotPopupWnd", its layout loaded at once; hidden. It registers itself as the
    // popup the snapshot process shows.
    explicit CSnapshotPopupWnd(MWin* parent);
    ~CSnapshotPopupWnd() override;

    void Initialize() override;
    // Takes the editor's key maps away.
    void OnShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Holds the four textures (a reference on each given one), releasing those held before; the
    // preview shows Max.
    void SetSnapshots(CTextureWrapper* min, CTextureWrapper* mid, CTextureWrapper* max, CTextureWrapper* icon);
    void SetFileName(const char* text);
    CTextureWrapper* GetSnapshot(int32_t which) const;

    // The user data folder the pictures go under; empty: the shell's.
    void SetUserDataFolder(const char* folder) { m_userDataFolder = folder ? folder : ""; }
    // The four paths for the name now in the field.
    std::string GetPath(int32_t which);

    // What the buttons do: queue the four writes, or not; both drop the textures, hide the
    // popup and give the editor its key maps back.
    void Save();
    void Cancel();

    // The snapshot process's receiver: names the pictures uniquely, hands them over and shows
    // the popup on top.
    static void ShowSnapshots(CTextureWrapper* min, CTextureWrapper* mid, CTextureWrapper* max, CTextureWrapper* icon);

private:
    void BindControls();
    void ReleaseSnapshots();
    void Close();

    CTextureWrapper* m_textures[kTextureCount] = {};
    std::string m_userDataFolder;
};

// The popup the editor made, else null.
CSnapshotPopupWnd* FindSnapshotPopupWnd();
