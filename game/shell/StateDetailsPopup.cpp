// Queues the state-details popup with its own payload.
#include "game/shell/StateDetailsPopup.h"

#include <new>

#include "engine/ui/CPopupManager.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/CBXMessageData.h"
#include "game/shell/CBXPopupManager.h"

// Packs the viewer's side and the state's number into a counted payload and queues it. The
// function keeps its own reference until the end, so the payload outlives the request's hold on
// it.
void QueueStateDetailsPopup(int32_t state, classPlayer* viewer)
{
    CBXPopupManager* popups = GetPopupManager();
    if (!popups) return;
    auto* payload = new (std::nothrow) CBXMessageData;
    if (!payload) return;
    payload->AddRef();
    // Side -1 stands for no viewer.
    payload->SetObject(viewer ? viewer->GetSide() : -1);
    payload->SetId(state);
    PopupRequest request = PopupRequest::InitWithKind(CBXPopupManager::kStateDetails);
    request.SetData(payload);
    popups->QueueRequest(request, 0);
    request.ReleaseData();
    payload->Release();
}
