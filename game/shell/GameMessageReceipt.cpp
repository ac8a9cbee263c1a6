// Receipt of game-message records from the peer: bounds, authority and side checks, then a
// private copy for the dispatcher.
#include "game/shell/GameMessageReceipt.h"

#include <cstring>
#include <variant>

#include "engine/foundation/DebugLog.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/shell/CompletionEvents.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"

// Incoming bytes pass through a chain in which each step relies on the one before: the record is
// decoded, its sender is checked against the identifier's authority class, and on the host the
// object a request names is looked up in the world. Only then are the raw bytes copied and
// dispatched. The decoded message serves the checks alone, while the dispatcher works from the
// copied bytes. Side numbers tie the steps together: 0 is the host's side, kGuestSide the guest's,
// and -1 means that no side could be told.
int32_t GetGameMessageSide(const GameMessage& message)
{
    switch (message.identifier) {
    case GAMEMSG_CANDIDATE: case GAMEMSG_CANDIDATE_REQUEST:
        return 0;   // the candidate side's setup
    case GAMEMSG_OPPONENT: case GAMEMSG_OPPONENT_REQUEST:
        return 1;   // the opponent side's setup
    // The slot stands in for the side here, so a ready-status request handled under Request
    // authority passes only when its slot is kGuestSide or -1.
    case GAMEMSG_READY_STATUS: case GAMEMSG_READY_STATUS_REQUEST:
        return std::get<ReadyStatusPayload>(message.payload).slot;
    case GAMEMSG_NEWAD: case GAMEMSG_NEWAD_REQUEST:
        return std::get<NewAdPayload>(message.payload).ownerSide;
    case GAMEMSG_CAMPAIGN: case GAMEMSG_CAMPAIGN_REQUEST:
        return std::get<CampaignPayload>(message.payload).speakingSide;
    default:
        break;
    }
    return std::visit(
        [](const auto& p) -> int32_t {
            using P = std::decay_t<decltype(p)>;
            // The list is explicit because the discarded branch lets payloads without a side
            // member compile. A payload type left out of it yields -1, which CheckPeerGameMessage
            // lets through, so a new payload with a side must be added here.
            if constexpr (std::is_same_v<P, SidePayload> || std::is_same_v<P, FundRaisePayload> ||
                          std::is_same_v<P, HeadquartersPayload> || std::is_same_v<P, InterviewDataPayload> ||
                          std::is_same_v<P, InterviewResponsePayload> || std::is_same_v<P, InterviewSetupPayload> ||
                          std::is_same_v<P, InterviewAttendPayload> || std::is_same_v<P, ActivistPayload> ||
                          std::is_same_v<P, HeadquartersDeletePayload> || std::is_same_v<P, EndorsePayload> ||
                          std::is_same_v<P, ChatPayload> || std::is_same_v<P, InterviewEndPayload>)
                return p.side;
            else
                return -1;
        },
        message.payload);
}

// Decides from the record and the two connection flags alone, without looking at the world.
// HostOnly and EitherPeer records are settled inside the switch; only Request records leave it for
// the side check below. The reason is written only on refusal, and why may be null.
bool CheckPeerGameMessage(const GameMessage& message, bool weAreHost, bool fromHost, std::string* why)
{
    auto refuse = [why](const char* text) {
        if (why) *why = text;
        return false;
    };
    const int32_t id = message.identifier;
    switch (GetGameMessageAuthority(id)) {
    case GameMessageAuthority::Never:
        return refuse("not accepted from a peer");
    case GameMessageAuthority::HostOnly:
        // A host refuses these whatever the connection, since its own state is the authority; a
        // guest takes them only over the host's connection.
        if (weAreHost || !fromHost) return refuse("a host-scope record not sent by the host");
        return true;
    case GameMessageAuthority::Request:
        if (!weAreHost || fromHost) return refuse("a request that only the host decides");
        break;
    case GameMessageAuthority::EitherPeer:
        // The two flags must differ: a host expects records from the guest (true, false) and a
        // guest expects them from the host (false, true). Equal flags mean the record came over a
        // connection that does not fit this machine's role.
        if (weAreHost == fromHost) return refuse("a record from an unexpected connection");
        if (id == GAMEMSG_PINGPONG && !fromHost) return refuse("a ping not sent by the host");
        if (id == GAMEMSG_PINGPONG_RESPONSE && fromHost) return refuse("a ping answer not sent by the guest");
        // The range test relies on the file-transfer identifiers being consecutive and all
        // carrying FileTransferPayload; std::get throws on any other payload.
        if (id >= GAMEMSG_CUSTOMCANDIDATEDATA_REQUEST && id <= GAMEMSG_CUSTOMCONFIG) {
            const auto& file = std::get<FileTransferPayload>(message.payload);
            const int32_t sender = fromHost ? 0 : kGuestSide;
            if (file.sendingPlayer != sender) return refuse("a file naming another player as its sender");
        }
        return true;
    }
    // A request from the guest: it may act for the guest's side only. Deletions and moves name
    // an object whose owner the world tells (CheckGuestObjectRequest); an activist record's side
    // field is the activist's owner, not the asker.
    if (id == GAMEMSG_ACTIVIST_DELETE_REQUEST) return true;
    const int32_t side = GetGameMessageSide(message);
    // A side of -1 passes because the record itself does not settle ownership. For icon and ad
    // requests the host settles it afterwards by looking up the object.
    if (side != -1 && side != kGuestSide) return refuse("a request naming a side that is not the sender's");
    return true;
}

// NoOp differs from Refuse in that the request was legitimate but its target no longer exists, so
// the caller treats it as handled. Identifiers without a case are accepted, having nothing to look
// up here.
GuestObjectVerdict CheckGuestObjectRequest(const GameMessage& message, std::string* why)
{
    auto refuse = [why](const char* text) {
        if (why) *why = text;
        return GuestObjectVerdict::Refuse;
    };
    classWorld* world = GetWorld();
    switch (message.identifier) {
    case GAMEMSG_ICONMOVE_REQUEST: case GAMEMSG_DELETE_ICON_REQUEST: {
        const int32_t iconId = message.identifier == GAMEMSG_ICONMOVE_REQUEST
                                   ? std::get<IconMovePayload>(message.payload).icon.iconId
                                   : std::get<IconIdPayload>(message.payload).iconId;
        CMapIconManager* manager = GetMapIconManager();
        GameMessageIcon icon;
        // A repeated or late deletion is harmless and ends as NoOp, but a move needs an existing
        // icon, so the same failed lookup refuses it.
        if (!manager || !FindMapIconRecord(*manager, iconId, icon)) {
            if (message.identifier == GAMEMSG_DELETE_ICON_REQUEST) return GuestObjectVerdict::NoOp;
            return refuse("a move of an icon this machine does not know");
        }
        const int32_t owner = classGame::GetIconOwnerSide(icon);
        // An icon with owner -1 may be deleted by the guest but not moved: a move demands
        // kGuestSide exactly.
        if (message.identifier == GAMEMSG_ICONMOVE_REQUEST) {
            if (owner != kGuestSide) return refuse("a move of an icon that is not the sender's");
        } else if (owner != -1 && owner != kGuestSide) {
            return refuse("a deletion of an icon that is not the sender's");
        }
        return GuestObjectVerdict::Accept;
    }
    case GAMEMSG_AD_DELETE_REQUEST: {
        classAd* ad = world ? world->FindAd(std::get<AdDeletePayload>(message.payload).adId) : nullptr;
        if (!ad) return GuestObjectVerdict::NoOp;
        if (ad->GetOwnerSide() != kGuestSide) return refuse("a deletion of an ad that is not the sender's");
        return GuestObjectVerdict::Accept;
    }
    case GAMEMSG_ACTIVIST_DELETE_REQUEST: {
        const auto& record = std::get<ActivistPayload>(message.payload);
        CPoliticalActivist* activist = world ? world->FindActivist(record.activistId) : nullptr;
        if (!activist) return GuestObjectVerdict::NoOp;
        // A fixer of the guest that was dropped in the activist's state removes what stands
        // there: the reported target, or an activist of the guest's own party.
        bool fixerThere = false;
        // The world is not null here, because a null world gives a null activist and has already
        // returned NoOp.
        for (CPoliticalActivist* hired : world->GetHiredActivists()) {
            if (hired && hired->GetKind() == CPoliticalActivist::kFixer && hired->GetOwner() == kGuestSide &&
                hired->GetState() == activist->GetState() && hired->IsDropped()) {
                fixerThere = true;
            }
        }
        // A reported deletion needs the fixer even when the activist is the guest's own. Without
        // the report flag, either ownership or a fixer in the same state is enough.
        if (record.report && !fixerThere) return refuse("a reported deletion without the sender's fixer in the state");
        if (!record.report && activist->GetOwner() != kGuestSide && !fixerThere) {
            return refuse("a deletion of an activist that is not the sender's");
        }
        return GuestObjectVerdict::Accept;
    }
    default:
        return GuestObjectVerdict::Accept;
    }
}

// Returns true when the record was dispatched or had nothing left to delete, and false when it was
// dropped. The caller keeps ownership of data, which is only read.
bool classGame::ReceiveNetworkGameMessage(const uint8_t* data, size_t size, bool fromHost)
{
    if (!data || size < kGameMessageHeaderSize) {
        DebugMessage("Game message dropped: %zu bytes is shorter than a record header.", size);
        return false;
    }
    GameMessage message;
    std::string why;
    if (!ReadGameMessage(data, size, message, &why)) {
        DebugMessage("Game message dropped: %s.", why.c_str());
        return false;
    }
    if (!m_multiplayer) {
        DebugMessage("Game message %s dropped: no network game is running.", GetGameMessageName(message.identifier));
        return false;
    }
    if (!CheckPeerGameMessage(message, m_host != 0, fromHost, &why)) {
        DebugMessage("Game message %s dropped: %s.", GetGameMessageName(message.identifier), why.c_str());
        return false;
    }
    // Only the host runs the object check; a guest goes straight on to the copy.
    if (m_host) {
        switch (CheckGuestObjectRequest(message, &why)) {
        case GuestObjectVerdict::Refuse:
            DebugMessage("Game message %s dropped: %s.", GetGameMessageName(message.identifier), why.c_str());
            return false;
        case GuestObjectVerdict::NoOp:
            return true;   // the object is gone already: nothing to delete
        case GuestObjectVerdict::Accept:
            break;
        }
    }
    // The dispatcher gets a private copy at least as long as the identifier's layout, with the
    // peer's completion token cleared: a token only means something in the process that made it.
    const size_t layout = GameMessageDefaultSize(message.identifier);
    // With a layout of 64 bytes and 40 received, the copy is 64 bytes long and its last 24 stay
    // zero, so reading the full layout stays inside the allocation.
    const size_t copySize = size > layout ? size : layout;
    auto* copy = static_cast<uint8_t*>(AllocateGameMessage(copySize));
    if (!copy) return false;
    std::memset(copy, 0, copySize);
    std::memcpy(copy, data, size);
    // This has to follow the memcpy, which would otherwise bring the peer's token back.
    ClearCompletionToken(copy, copySize);
    bool handedOn = false;
    // The flag is raised only around the dispatch, marking the record being handled as the peer's.
    m_dispatchingPeerRecord = true;
    DispatchRecord(copy, size, handedOn);
    m_dispatchingPeerRecord = false;
    // When handedOn comes back true, the copy belongs to whoever took it and must not be touched
    // here; otherwise it is released now.
    if (!handedOn) FreeGameMessage(copy);
    return true;
}
