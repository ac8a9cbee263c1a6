// The notice that stands in front while the player authorises the game in the overlay's web
// page, and tells when that timed out.
#pragma once

#include "engine/ui/classEditFieldWin.h"

class FacebookPopupWnd : public classEditFieldWin {
public:
    enum { kTitle, kButton, kControlCount };

    explicit FacebookPopupWnd(MWin* parent);

    void Show() override;
    void OnFirstShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // The time-out text; the notice stays open.
    void ShowTimeout();
    // Hides the notice and shows the return window, which is then forgotten.
    void CloseAndReturn();
    void SetReturnWindow(classEditFieldWin* window) { m_returnWindow = window; }
    classEditFieldWin* GetReturnWindow() const { return m_returnWindow; }

private:
    classEditFieldWin* m_returnWindow = nullptr;
};
