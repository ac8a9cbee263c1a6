// The restore of a saved game after its delay.
#include "game/shell/CRestoreGameProcess.h"

#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classGame.h"
#include "game/shell/GameFlowServices.h"

namespace {
constexpr int32_t kPopupLoading = 39;
}  // namespace

CRestoreGameProcess::CRestoreGameProcess(const char* fileName, int32_t delayMs)
    : CProcess(kProcessType), m_fileName(fileName ? fileName : ""), m_delay(delayMs)
{
}

void CRestoreGameProcess::OnInitialize()
{
    if (!GetGame()) return;
    auto* payload = new CLoadingWndMsg(nullptr, nullptr);
    payload->AddRef();
    if (ICampaignPresenter* presenter = GetCampaignPresenter()) presenter->QueuePopup(kPopupLoading, payload);
    payload->Release();
}

void CRestoreGameProcess::OnUpdate(unsigned long ms)
{
    const bool first = m_firstUpdate;
    m_firstUpdate = false;
    CProcess::OnUpdate(ms);
    if (IsDead()) return;
    // The first update only opens the loading window; the delay counts from the next frame.
    if (!first) m_delay -= static_cast<int32_t>(ms);
    if (m_delay > 0) return;
    GetGameFlowServices().StartRestoredGame(m_fileName);
    Kill();
}
