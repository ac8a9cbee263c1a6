// Which machine of a match may send which game-message identifier (no game state needed: the
// senders ask it too).
#include "game/shell/GameMessageReceipt.h"
#include "game/shell/GameMessages.h"

// Named cases are matched first; whatever is left is HostOnly from 0 to kGameMessageCount - 1 and
// Never outside, so -1 gives Never. A new identifier in range is therefore HostOnly until it is
// listed: to count as a Request it must join the first group.
GameMessageAuthority GetGameMessageAuthority(int32_t identifier)
{
    switch (identifier) {
    case GAMEMSG_OPPONENT_REQUEST: case GAMEMSG_CANDIDATE_REQUEST: case GAMEMSG_READY_STATUS_REQUEST:
    case GAMEMSG_WEEK_REQUEST: case GAMEMSG_ICONMOVE_REQUEST: case GAMEMSG_NEWAD_REQUEST:
    case GAMEMSG_CAMPAIGN_REQUEST: case GAMEMSG_FUNDRAISE_REQUEST: case GAMEMSG_HQ_REQUEST:
    case GAMEMSG_INTERVIEW_ATTEND_REQUEST: case GAMEMSG_DELETE_ICON_REQUEST: case GAMEMSG_ACTIVIST_HIRE_REQUEST:
    case GAMEMSG_AD_DELETE_REQUEST: case GAMEMSG_HQ_DELETE_REQUEST: case GAMEMSG_SI_ENDORSE_REQUEST:
    case GAMEMSG_BUILD_CAPITAL_REQUEST: case GAMEMSG_CHAT_REQUEST: case GAMEMSG_INTERVIEW_DATA_REQUEST:
    case GAMEMSG_INTERVIEW_RESPONSE_REQUEST: case GAMEMSG_SUBMIT_INTERVIEW_RESPONSE_REQUEST:
    case GAMEMSG_INTERVIEW_END_REQUEST: case GAMEMSG_ACTIVIST_DELETE_REQUEST: case GAMEMSG_SELECT_CANDIDATE_REQUEST:
        return GameMessageAuthority::Request;
    // Some names here end in REQUEST, yet they do not take the request route: the dispatcher
    // stores the candidate files among them as received from the peer, without forwarding a
    // confirmed form.
    case GAMEMSG_OPPONENT: case GAMEMSG_PLAYERSETUP: case GAMEMSG_CUSTOMCANDIDATEDATA_REQUEST:
    case GAMEMSG_CUSTOMCANDIDATEDATA: case GAMEMSG_CUSTOMPORTRAIT_REQUEST: case GAMEMSG_CUSTOMPORTRAIT:
    case GAMEMSG_CUSTOMCONFIG_REQUEST: case GAMEMSG_CUSTOMCONFIG: case GAMEMSG_PINGPONG:
    case GAMEMSG_PINGPONG_RESPONSE:
        return GameMessageAuthority::EitherPeer;
    case GAMEMSG_LOBBY_USERINFO: case GAMEMSG_LOBBY_AVAILABLEGAMES: case GAMEMSG_LOBBY_REQUESTGAMES:
    case GAMEMSG_LOBBY_REQUESTUSERS: case GAMEMSG_LOBBY_USERS: case GAMEMSG_LOBBY_GAMELIST:
        return GameMessageAuthority::Never;
    // Named on its own, so the answer does not hang on the range check below.
    case kGameMessagePlayerJoined:
        return GameMessageAuthority::HostOnly;
    default:
        return (identifier >= 0 && identifier < kGameMessageCount) ? GameMessageAuthority::HostOnly
                                                                  : GameMessageAuthority::Never;
    }
}
