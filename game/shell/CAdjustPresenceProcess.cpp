// The arrival's presence change.
#include "game/shell/CAdjustPresenceProcess.h"

#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"

CAdjustPresenceProcess::CAdjustPresenceProcess(int32_t side, int32_t state, int32_t amount)
    : CProcess(kProcessType), m_side(side), m_state(state), m_amount(amount)
{
}

void CAdjustPresenceProcess::OnInitialize()
{
    CProcess::OnInitialize();
    Kill();
    Apply(m_side, m_state, m_amount);
}

void CAdjustPresenceProcess::Apply(int32_t side, int32_t state, int32_t amount)
{
    classWorld* world = GetWorld();
    if (!world) return;
    {
        WorldWriteLock lock;
        classState* here = world->GetClassState(state);
        if (!here) return;
        // The campaign's rule scales the amount by the side's awareness modifier and clamps it.
        here->AddAwareness(static_cast<float>(amount), side);
        world->UpdateMapColors(state);
    }
    // The main screen's panels (the selected state's among them) follow the local side's change.
    if (static_cast<uint32_t>(side) == world->GetActivePlayer()) PresentRefresh();
}
