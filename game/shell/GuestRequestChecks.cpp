// The table of what the host checks in a guest's requests.
#include "game/shell/GuestRequestChecks.h"

#include "game/shell/GameMessages.h"

namespace {

using R = GuestFieldRule;

// "sender's side": the receipt refuses a request that names the host's side (or any other).
constexpr GuestRequestField kChecks[] = {
    {GAMEMSG_OPPONENT_REQUEST, "homeState", R::Checked, "a state of the map"},
    {GAMEMSG_OPPONENT_REQUEST, "runningMateState", R::Checked, "a state of the map"},
    {GAMEMSG_OPPONENT_REQUEST, "party", R::Checked, "0, 1 or 2"},
    {GAMEMSG_OPPONENT_REQUEST, "firstText, internalName, runningMateName", R::Free, "texts bounded by the record"},
    {GAMEMSG_OPPONENT_REQUEST, "setupValue", R::Free, "carried in the set-up block, read by nobody"},
    {GAMEMSG_CANDIDATE_REQUEST, "(side 0)", R::Checked, "the sender's side: always refused from the guest"},
    {GAMEMSG_READY_STATUS_REQUEST, "slot", R::Checked, "the sender's side"},
    {GAMEMSG_READY_STATUS_REQUEST, "ready", R::Free, "read as true or false"},
    {GAMEMSG_WEEK_REQUEST, "side", R::Checked, "the sender's side"},
    {GAMEMSG_ICONMOVE_REQUEST, "icon.iconId", R::Checked, "an icon on the host's map owned by the sender"},
    {GAMEMSG_ICONMOVE_REQUEST, "icon (other fields)", R::Replaced, "the host's own record of the icon"},
    {GAMEMSG_ICONMOVE_REQUEST, "targetState", R::Checked, "a state of the map"},
    {GAMEMSG_ICONMOVE_REQUEST, "targetPosition", R::Checked, "finite numbers"},
    {GAMEMSG_ICONMOVE_REQUEST, "startTick", R::Replaced, "at most the host's next tick"},
    {GAMEMSG_ICONMOVE_REQUEST, "arrivalTick, moveOption", R::Free, "the map's animation, not the campaign"},
    {GAMEMSG_ICONMOVE_REQUEST, "staminaCost, moneyCost", R::Replaced, "the host's price of the move"},
    {GAMEMSG_NEWAD_REQUEST, "ownerSide", R::Checked, "the sender's side"},
    {GAMEMSG_NEWAD_REQUEST, "subjectSide", R::Checked, "0 or 1"},
    {GAMEMSG_NEWAD_REQUEST, "adType", R::Checked, "0, 1 or 2: the priced kinds with a piece on the map"},
    {GAMEMSG_NEWAD_REQUEST, "issue", R::Checked, "an issue or trait the world knows"},
    {GAMEMSG_NEWAD_REQUEST, "positive", R::Checked, "0 or 1"},
    {GAMEMSG_NEWAD_REQUEST, "state", R::Checked, "-1 (where the candidate stands) or a state of the map"},
    {GAMEMSG_NEWAD_REQUEST, "startTick, adId", R::Replaced, "the host's tick and its next ad number"},
    {GAMEMSG_CAMPAIGN_REQUEST, "speakingSide", R::Checked, "the sender's side"},
    {GAMEMSG_CAMPAIGN_REQUEST, "targetSide", R::Checked, "0 or 1"},
    {GAMEMSG_CAMPAIGN_REQUEST, "state", R::Checked, "a state of the map"},
    {GAMEMSG_CAMPAIGN_REQUEST, "issue", R::Checked, "an issue or trait the world knows"},
    {GAMEMSG_CAMPAIGN_REQUEST, "forIssue", R::Free, "read as for (non-zero) or against"},
    {GAMEMSG_CAMPAIGN_REQUEST, "effects", R::Replaced, "computed by the host"},
    {GAMEMSG_FUNDRAISE_REQUEST, "side", R::Checked, "the sender's side"},
    {GAMEMSG_FUNDRAISE_REQUEST, "amount", R::Replaced, "computed by the host"},
    {GAMEMSG_HQ_REQUEST, "side", R::Checked, "the sender's side"},
    {GAMEMSG_HQ_REQUEST, "state", R::Checked, "a state of the map"},
    {GAMEMSG_HQ_REQUEST, "structureType", R::Checked, "1, 4 or 7 on empty ground (an upgrade ignores it)"},
    {GAMEMSG_INTERVIEW_ATTEND_REQUEST, "side", R::Checked, "the sender's side"},
    {GAMEMSG_INTERVIEW_ATTEND_REQUEST, "forumSlot", R::Checked, "a slot of a known forum, free or the sender's"},
    {GAMEMSG_DELETE_ICON_REQUEST, "iconId", R::Checked, "the sender's icon or nobody's (a gone icon: nothing done)"},
    {GAMEMSG_ACTIVIST_HIRE_REQUEST, "side", R::Checked, "the sender's side"},
    {GAMEMSG_ACTIVIST_HIRE_REQUEST, "state", R::Checked, "a state of the map"},
    {GAMEMSG_ACTIVIST_HIRE_REQUEST, "type", R::Checked, "a hireable kind, 14..22, that the side can pay for"},
    {GAMEMSG_ACTIVIST_HIRE_REQUEST, "activistId", R::Checked, "not negative and not in use"},
    {GAMEMSG_ACTIVIST_HIRE_REQUEST, "hired", R::Checked, "1: a hire is paid for"},
    {GAMEMSG_ACTIVIST_HIRE_REQUEST, "report", R::Checked, "0"},
    {GAMEMSG_AD_DELETE_REQUEST, "adId", R::Checked, "the sender's ad (a gone ad: nothing done)"},
    {GAMEMSG_HQ_DELETE_REQUEST, "side", R::Checked, "the sender's side"},
    {GAMEMSG_HQ_DELETE_REQUEST, "state", R::Checked, "a state of the map"},
    {GAMEMSG_HQ_DELETE_REQUEST, "iconId", R::Free, "the map finds the structure's icon by state and side"},
    {GAMEMSG_SI_ENDORSE_REQUEST, "side", R::Checked, "the sender's side"},
    {GAMEMSG_SI_ENDORSE_REQUEST, "name", R::Checked, "an endorsement of the scenario nobody holds, within the clout"},
    {GAMEMSG_BUILD_CAPITAL_REQUEST, "side", R::Checked, "the sender's side"},
    {GAMEMSG_CHAT_REQUEST, "side", R::Checked, "the sender's side"},
    {GAMEMSG_CHAT_REQUEST, "text", R::Free, "shown text, bounded by the record"},
    {GAMEMSG_INTERVIEW_DATA_REQUEST, "side", R::Checked, "the sender's side"},
    {GAMEMSG_INTERVIEW_DATA_REQUEST, "data", R::Free, "shown by the interview window, bounded by the record"},
    {GAMEMSG_INTERVIEW_RESPONSE_REQUEST, "side", R::Checked, "the sender's side"},
    {GAMEMSG_INTERVIEW_RESPONSE_REQUEST, "value, response", R::Free, "shown by the interview window"},
    {GAMEMSG_SUBMIT_INTERVIEW_RESPONSE_REQUEST, "side", R::Checked, "the sender's side"},
    {GAMEMSG_SUBMIT_INTERVIEW_RESPONSE_REQUEST, "response", R::Checked,
     "an answer to the question the sender's open interview is asking, once"},
    {GAMEMSG_SUBMIT_INTERVIEW_RESPONSE_REQUEST, "value", R::Checked, "-1 (nationally) or a state of the map"},
    {GAMEMSG_INTERVIEW_END_REQUEST, "side", R::Checked, "the sender's side (closes its open interview)"},
    {GAMEMSG_ACTIVIST_DELETE_REQUEST, "activistId, report", R::Checked,
     "the sender's activist, or one where the sender's fixer was dropped (a gone activist: nothing done)"},
    {GAMEMSG_SELECT_CANDIDATE_REQUEST, "(no fields)", R::Free, "no payload"},
};

}  // namespace

// Returns a view over the whole table, not a copy: kChecks has static storage, so the span stays
// valid for the whole run, and its elements are const. The table holds identifiers and texts but
// no check function, so editing a row changes no check by itself; the code that handles the
// request has to change with it. A request has no single entry: its fields take several
// neighbouring rows, and one row may name several fields in one string. GAMEMSG_ICONMOVE_REQUEST,
// for example, has seven rows, three Checked, three Replaced and one Free, with "staminaCost,
// moneyCost" sharing a row. A caller looking for one request must therefore walk all rows.
std::span<const GuestRequestField> GetGuestRequestChecks() { return kChecks; }
