// Ends the authorisation notice on the main thread: closes the notice window and shows the
// window that opened it again.
#pragma once

#include "engine/foundation/CProcess.h"

class FacebookPopupWnd;

class UpdateFacebookPopupProcess : public CProcess {
public:
    static constexpr int kType = 24;
    // result: 1 authorised, 0 refused (the window that reopens asks the client itself).
    UpdateFacebookPopupProcess(FacebookPopupWnd* notice, int32_t result);
    void OnUpdate(unsigned long ms) override;
    int32_t GetResult() const { return m_result; }

private:
    FacebookPopupWnd* m_notice;
    int32_t m_result;
};
