// Opens the social posting window with a new snapshot once the render thread has made its four
// pictures: a fresh file name, popup kind 42, and the pictures handed over on the main thread.
#pragma once

#include "engine/foundation/CProcess.h"

class CTextureWrapper;
class FacebookShellOperations;

class FacebookSnapshotPopupProcess : public CProcess {
public:
    static constexpr int kType = 22;
    // Holds a counted reference to each picture until it ends (null pictures allowed).
    FacebookSnapshotPopupProcess(FacebookShellOperations* shell, CTextureWrapper* min, CTextureWrapper* mid,
                                 CTextureWrapper* max, CTextureWrapper* icon);
    ~FacebookSnapshotPopupProcess() override;
    void OnUpdate(unsigned long ms) override;

private:
    FacebookShellOperations* m_shell;
    CTextureWrapper* m_pictures[4];
};
