// Text tags: the campaign's values behind the tag names of string-table texts.
#include "game/screens/TextTags.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/foundation/StringTableManager.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/CState.h"
#include "game/shell/GameStrings.h"

namespace {

constexpr const char* kNotFound = "CustomTagNotFound";

// The order must match kTagNames, because FindTag returns an array index that ValueOf reads as a
// Tag. The three ad names must also stay adjacent and in this order, since their index is computed
// by subtraction.
enum Tag {
    kPartyName, kPartyNamePlural, kLeftPartyName, kLeftPartyNamePlural, kRightPartyName,
    kRightPartyNamePlural, kIndependentPartyName, kIndependentPartyNamePlural, kCandidateName,
    kRunningMateName, kCountry, kState, kStatePlural, kStateLowercase, kStatePluralLowercase,
    kHeadOfState, kHeadOfStateAlt, kSeatOfGov, kCountryNameLong, kCitizenName,
    kNumElectoralVotesToWin, kWeakAdName, kMidAdName, kStrongAdName, kCandidateHeShe,
    kCandidateHimHer, kCandidateHisHer, kOpponentHeShe, kOpponentHimHer, kOpponentHisHer,
    kTagCount
};

// Sized by kTagCount, so a forgotten name would still compile but leave a null pointer at the end,
// which FindTag would pass to strcasecmp.
const char* const kTagNames[kTagCount] = {
    "PartyName", "PartyNamePlural", "LeftPartyName", "LeftPartyNamePlural", "RightPartyName",
    "RightPartyNamePlural", "IndependentPartyName", "IndependentPartyNamePlural", "CandidateName",
    "RunningMateName", "country", "State", "StatePlural", "StateLowercase", "StatePluralLowercase",
    "HeadOfState", "HeadOfStateAlt", "SeatOfGov", "CountryNameLong", "CitizenName",
    "NumElectoralVotesToWin", "WeakAdName", "MidAdName", "StrongAdName", "CandidateHeShe",
    "CandidateHimHer", "CandidateHisHer", "OpponentHeShe", "OpponentHimHer", "OpponentHisHer",
};

// Owns the text behind the pointer GetTextTagValue returns; one per thread, so lookups on
// different threads do not overwrite each other's result.
thread_local std::string t_value;

// Without string tables the key itself serves as the text, so a pronoun still reads "He" or "She".
const char* CommonText(const char* key)
{
    StringTableManager* strings = GetStringTables();
    if (!strings) return key;
    return strings->GetString("Common", key);
}

// Party 0 is the left one, 1 the right and 2 the independent. A number outside that range gives an
// empty string, which ValueOf still reports as success, so the tag disappears from the text
// instead of showing as not found. Without a scenario the name comes from a default key, the same
// for singular and plural: party 1 reads "DefaultParty1".
std::string PartyName(const CScenario* scenario, int32_t party, bool plural)
{
    if (party < 0 || party > 2) return std::string();
    if (scenario) {
        const char* text = plural ? scenario->GetPartyNamePlural(party) : scenario->GetPartyName(party);
        return text ? text : "";
    }
    char key[32];
    std::snprintf(key, sizeof key, "DefaultParty%d", party);
    return CommonText(key);
}

// "Male" (exactly) gives the male form; everything else the female one.
const char* Pronoun(classCandidate* candidate, const char* male, const char* female)
{
    return CommonText(candidate->GetGenderWord() == "Male" ? male : female);
}

// Tag names compare without regard to case; the names themselves are ASCII.
int FindTag(const char* name)
{
    for (int i = 0; i < kTagCount; ++i)
        if (strcasecmp(name, kTagNames[i]) == 0) return i;
    return -1;
}

std::string Lower(const std::string& text)
{
    std::string out = text;
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for non-ASCII bytes.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Returns false when the tag's source is missing, which the caller turns into the not-found text;
// true with an empty string is a valid value. The first switch serves tags that can do without a
// scenario, the second those read straight from it.
bool ValueOf(int tag, std::string& out)
{
    classWorld* world = GetWorld();
    if (!world) return false;
    const int32_t own = static_cast<int32_t>(world->GetActivePlayer());
    classPlayer* ownPlayer = world->GetPlayer(own);
    // Players are numbered 0 and 1, so 1 - own is the opponent.
    classPlayer* otherPlayer = world->GetPlayer(1 - own);
    classCandidate* ownCandidate = ownPlayer ? ownPlayer->GetCandidate() : nullptr;
    classCandidate* runningMate = ownPlayer ? ownPlayer->GetRunningMate() : nullptr;
    classCandidate* opponent = otherPlayer ? otherPlayer->GetCandidate() : nullptr;
    const CScenario* scenario = world->GetScenario();

    switch (tag) {
    case kPartyName: case kPartyNamePlural:
        if (!ownPlayer) return false;
        out = PartyName(scenario, ownPlayer->GetParty(), tag == kPartyNamePlural);
        return true;
    case kLeftPartyName: out = PartyName(scenario, 0, false); return true;
    case kLeftPartyNamePlural: out = PartyName(scenario, 0, true); return true;
    case kRightPartyName: out = PartyName(scenario, 1, false); return true;
    case kRightPartyNamePlural: out = PartyName(scenario, 1, true); return true;
    case kIndependentPartyName: out = PartyName(scenario, 2, false); return true;
    case kIndependentPartyNamePlural: out = PartyName(scenario, 2, true); return true;
    case kCandidateName:
        if (!ownCandidate) return false;
        out = ownCandidate->GetFullName();
        return true;
    case kRunningMateName:
        if (!runningMate) return false;
        out = runningMate->GetFullName();
        return true;
    case kNumElectoralVotesToWin: {
        // A strict majority of the votes summed over the states, skipping null ones: 538 gives 538
        // / 2 + 1 = 270, and 539 also gives 270 because the division rounds down.
        uint32_t total = 0;
        for (int32_t i = 0; i < world->GetStateCount(); ++i)
            if (CState* s = world->GetState(i)) total += s->GetElecVotes();
        out = std::to_string(static_cast<int32_t>(total / 2 + 1));
        return true;
    }
    case kCandidateHeShe: case kCandidateHimHer: case kCandidateHisHer:
        if (!ownCandidate) return false;
        // "Her" is the key for both the object and the possessive female form, so one table text
        // serves the two.
        out = tag == kCandidateHeShe ? Pronoun(ownCandidate, "He", "She")
            : tag == kCandidateHimHer ? Pronoun(ownCandidate, "Him", "Her") : Pronoun(ownCandidate, "His", "Her");
        return true;
    case kOpponentHeShe: case kOpponentHimHer: case kOpponentHisHer:
        if (!opponent) return false;
        out = tag == kOpponentHeShe ? Pronoun(opponent, "He", "She")
            : tag == kOpponentHimHer ? Pronoun(opponent, "Him", "Her") : Pronoun(opponent, "His", "Her");
        return true;
    default:
        break;
    }
    // The remaining tags have no fallback outside the scenario.
    if (!scenario) return false;
    switch (tag) {
    case kCountry: out = scenario->altCountryName; return true;
    case kState: out = scenario->altStateName; return true;
    case kStatePlural: out = scenario->altStateNamePlural; return true;
    // A scenario may leave its lowercase form empty; it is then derived from the normal name, so
    // "Province" gives "province".
    case kStateLowercase: out = scenario->altStateNameLower.empty() ? Lower(scenario->altStateName) : scenario->altStateNameLower; return true;
    case kStatePluralLowercase:
        out = scenario->altStateNamePluralLower.empty() ? Lower(scenario->altStateNamePlural) : scenario->altStateNamePluralLower;
        return true;
    case kHeadOfState: out = scenario->headOfState; return true;
    case kHeadOfStateAlt: out = scenario->headOfStateAlt; return true;
    case kSeatOfGov: out = scenario->seatOfGov; return true;
    case kCountryNameLong: out = scenario->countryNameLong; return true;
    case kCitizenName: out = scenario->citizenName; return true;
    case kWeakAdName: case kMidAdName: case kStrongAdName: {
        // Weak, mid and strong become indexes 0, 1 and 2. A null name is turned into an empty
        // string, since a std::string must not be assigned a null pointer.
        const char* name = scenario->GetAdName(tag - kWeakAdName);
        out = name ? name : "";
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

const char* GetTextTagValue(const char* name)
{
    if (!name) return kNotFound;
    const int tag = FindTag(name);
    if (tag < 0) return kNotFound;
    // Built in a local first, so a failed lookup leaves t_value, and a pointer handed out earlier,
    // untouched.
    std::string value;
    if (!ValueOf(tag, value)) return kNotFound;
    t_value = std::move(value);
    return t_value.c_str();
}

std::string& ReplaceTextTags(std::string& text)
{
    size_t from = 0;
    while (from < text.size()) {
        const size_t open = text.find('<', from);
        if (open == std::string::npos) break;
        // The name runs to the nearest closing bracket, whatever lies between: in "a < b <State>"
        // it is " b <State", which matches no tag, so the whole span is replaced by the not-found
        // text.
        const size_t close = text.find('>', open + 1);
        if (close == std::string::npos) break;
        const std::string name = text.substr(open + 1, close - open - 1);
        const std::string value = GetTextTagValue(name.c_str());
        text.replace(open, close - open + 1, value);
        // In "Vote <State>!" the brackets are at 5 and 11, so seven characters are replaced; with
        // the value "Province" the search resumes at 5 + 8 = 13, on the "!".
        from = open + value.size();
    }
    return text;
}

// Works on its own copy of the table's text, and returns it by value although ReplaceTextTags
// hands back a reference to the local. Without string tables the fallback text holds no brackets
// and passes through unchanged.
std::string GetTaggedString(const char* table, const char* key)
{
    StringTableManager* strings = GetStringTables();
    std::string text = strings ? strings->GetString(table, key) : "String Not Found";
    return ReplaceTextTags(text);
}
