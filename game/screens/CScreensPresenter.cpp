// The screens' campaign presenter.
#include "game/screens/CScreensPresenter.h"

#include <cmath>

#include "engine/scene/CParticleEffectManager.h"
#include "engine/ui/classEditFieldWin.h"
#include "game/campaign/CNewsItem.h"
#include "game/screens/CTickerWnd.h"
#include "game/shell/CBXPopupManager.h"

namespace {
constexpr int32_t kMainScreenKind = 19;
CScreensPresenter::MainScreenHooks g_mainHooks;
CScreensPresenter::NewsHooks g_newsHooks;
}

void CScreensPresenter::SetMainScreenHooks(const MainScreenHooks& hooks) { g_mainHooks = hooks; }

void CScreensPresenter::RefreshMainScreen()
{
    if (g_mainHooks.refresh) g_mainHooks.refresh();
}

void CScreensPresenter::RebuildActivistCards()
{
    if (g_mainHooks.rebuildCards) g_mainHooks.rebuildCards();
}

float CScreensPresenter::GetStateSortKey(int32_t state)
{
    float key = 0.0f;
    if (g_mainHooks.stateSortKey && g_mainHooks.stateSortKey(state, &key)) return key;
    return ICampaignPresenter::GetStateSortKey(state);
}

void CScreensPresenter::ClearCampaignPresentation()
{
    if (g_mainHooks.clearMapIcons) g_mainHooks.clearMapIcons();
    if (g_newsHooks.clear) g_newsHooks.clear();
}

void CScreensPresenter::SetResultsPresentation(bool on)
{
    if (g_mainHooks.resultsPresentation) g_mainHooks.resultsPresentation(on);
}

bool CScreensPresenter::StartCameraMove(const float target[3], float duration)
{
    if (!target || !g_mainHooks.cameraMove) return false;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(target[i])) return false;
    return g_mainHooks.cameraMove(target, duration);
}

bool CScreensPresenter::StartParticleEffect(const ParticleEffectSettings& effect, const float position[3])
{
    CParticleEffectManager* particles = GetParticleEffectManager();
    if (!particles || !position) return false;
    int32_t id = -1;
    return particles->CreateEffect(effect, D3DXVECTOR3(position[0], position[1], position[2]), nullptr, &id) == 1;
}

bool CScreensPresenter::SuppressesPopups() const { return g_mainHooks.blocked && g_mainHooks.blocked(); }

void CScreensPresenter::AddTickerMessage(const std::string& text) { AddTickerText(text.c_str()); }

// Without a news window the item is the presenter's to free.
void CScreensPresenter::AddNewsItem(CNewsItem* item)
{
    if (g_newsHooks.add) g_newsHooks.add(item);
    else delete item;
}

void CScreensPresenter::SetNewsHooks(const NewsHooks& hooks) { g_newsHooks = hooks; }

const CScreensPresenter::NewsHooks& CScreensPresenter::GetNewsHooks() { return g_newsHooks; }

CBXPopupManager* CScreensPresenter::Popups() const
{
    if (!m_popups || !m_popups->GetKindWindow(kMainScreenKind) || SuppressesPopups()) return nullptr;
    return m_popups;
}

void CScreensPresenter::QueuePopup(int32_t kind, CMessageData* payload)
{
    if (CBXPopupManager* popups = Popups()) popups->QueueRequest(kind, payload, 0);
}

void CScreensPresenter::QueuePopupWithOption(int32_t kind, int32_t option, CMessageData* payload)
{
    if (CBXPopupManager* popups = Popups()) popups->QueueRequestWithOption(kind, option, payload, 0);
}

void CScreensPresenter::QueuePopupAfterCurrent(int32_t kind, CMessageData* payload)
{
    CloseRootPopup();
    QueuePopup(kind, payload);
}

void CScreensPresenter::CloseRootPopup()
{
    if (!m_popups) return;
    if (MWin* current = m_popups->GetCurrent()) current->Hide(1);
}

void CScreensPresenter::ResetPendingPopups()
{
    if (m_popups) m_popups->Clear(0);
}
