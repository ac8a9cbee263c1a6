// UpdateFacebookPopupProcess: one update, then done.
#include "game/online/UpdateFacebookPopupProcess.h"

#include "game/online/FacebookPopupWnd.h"

// Closes the authorisation notice, when there is one, on its first update and then kills itself;
// the result is kept for GetResult and not passed to the window.
UpdateFacebookPopupProcess::UpdateFacebookPopupProcess(FacebookPopupWnd* notice, int32_t result)
    : CProcess(kType), m_notice(notice), m_result(result)
{
}

void UpdateFacebookPopupProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (m_notice)
        m_notice->CloseAndReturn();
    Kill();
}
