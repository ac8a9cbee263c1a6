// Builds the activist announcement's payloads.
#include "game/shell/ActivistAnnouncements.h"

#include <new>

#include "game/campaign/CampaignPresenter.h"
#include "game/shell/CActivistMsg.h"
#include "game/shell/GameMessages.h"

namespace {
// Fills a CActivistMsg for a confirmed hire or a won endorsement and shows it as a popup. Both
// announcers allocate it without throwing, fill their own fields and call Present, which holds a
// reference around the popup call. Only a hire reports failure, and then the placement process was
// never stored.
constexpr int32_t kActivistKind = 20;

void Present(CActivistMsg* message)
{
    if (!message) return;
    message->AddRef();
    PresentPopup(kActivistKind, message);
    message->Release();
}
} // namespace

bool AnnounceActivistHire(int32_t identifier, const ActivistPayload& hire, const SmartPtr<CProcess>& placement)
{
    if (!GetCampaignPresenter()) return false;
    auto* message = new (std::nothrow) CActivistMsg;
    if (!message) return false;
    // The record's words: identifier, (size), state, side, type, activist identifier, flags.
    message->hire[0] = identifier;
    message->hire[2] = hire.state;
    message->hire[3] = hire.side;
    message->hire[4] = hire.type;
    message->hire[5] = hire.activistId;
    // The report flag goes above the low byte: hired 1 with report 1 gives 1 | 256 = 257.
    message->hire[6] = hire.hired | (hire.report << 8);
    message->pendingProcess = placement;
    Present(message);
    return true;
}

void AnnounceEndorsement(CSpecialInterest* endorsement)
{
    if (!endorsement) return;
    auto* message = new (std::nothrow) CActivistMsg;
    if (!message) return;
    message->endorsement = endorsement;
    Present(message);
}
