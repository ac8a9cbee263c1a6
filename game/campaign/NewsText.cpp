// News text generation: each news item's generator chooses its "NewsItems" keys from the
// campaign situation and fills the texts through the text tags and the token list.
#include "game/campaign/NewsText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/foundation/MersenneTwister.h"
#include "engine/foundation/StringTableManager.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CState.h"
#include "game/screens/TextTags.h"
#include "game/shell/GameMessages.h"
#include "game/shell/GameStrings.h"

// Turns a campaign event into a headline and a story, and for some items also a caption, icon or
// name line. A GenerateText method draws a variant number, collects names and places as tokens,
// picks a key from the week, ads, party, score or standings, and passes story and headline keys to
// FillTexts. That helper looks both up, expands text tags, substitutes the tokens and stores the
// results in the item. World and game state are read at call time through global accessors, so the
// item's own fields must be set first. Missing objects lead to empty values or default keys.
void CTokenList::AddToken(const std::string& token, const std::string& value)
{
    // An empty value adds no pair, so a placeholder without data stays visible in the text instead
    // of vanishing. Callers rely on this and pass empty strings for missing states, parties or
    // issues.
    if (token.empty() || value.empty()) return;
    // The first value given for a token wins; a later one is ignored, not merged or overwritten.
    for (const auto& pair : m_pairs)
        if (pair.first == token) return;
    m_pairs.emplace_back(token, value);
}

void CTokenList::ReplaceAll(std::string& text, const std::string& token, const std::string& value)
{
    // An empty token would match at each position, and the loop below would never end.
    if (token.empty()) return;
    size_t at = text.find(token);
    while (at != std::string::npos) {
        text.replace(at, token.size(), value);
        // The search resumes behind the inserted value, so a value that contains its own token is
        // not expanded again and the loop ends.
        at = text.find(token, at + value.size());
    }
}

// Edits the caller's string in place and also returns a copy of it. Pairs run in insertion order,
// so a token that appears inside an earlier value is replaced too if its own pair comes later.
std::string CTokenList::Apply(std::string& text) const
{
    for (const auto& pair : m_pairs) ReplaceAll(text, pair.first, pair.second);
    return text;
}

// Picks which of the numbered titles is used, 1 to 3. Generators call it before any other draw, so
// moving the call changes the sequence of random results.
unsigned long DrawNewsVariant() { return CosmeticMersenneTwister().RandomBelow(3) + 1; }

std::string NewsItemText(const std::string& key)
{
    StringTableManager* strings = GetStringTables();
    // Without string tables the fallback literal takes the same path through the text tags. Tokens
    // are not applied here; that is left to FillTexts.
    std::string text = strings ? strings->GetString("NewsItems", key.c_str()) : "String Not Found";
    return ReplaceTextTags(text);
}

namespace {

// This and the three variants below cut results to 159 characters plus the terminator. Arguments
// must match the format exactly, which is why the numbers are unsigned long for %lu.
std::string Format(const char* format, const char* a)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a);
    return buffer;
}
std::string FormatN(const char* format, unsigned long a)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a);
    return buffer;
}
std::string FormatNN(const char* format, unsigned long a, unsigned long b)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}
std::string FormatSN(const char* format, const char* a, unsigned long b)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

std::string CommonText(const char* key)
{
    StringTableManager* strings = GetStringTables();
    // Falls back to the key itself, so pronouns such as "Him" still read correctly without a
    // table.
    return strings ? strings->GetString("Common", key) : key;
}

// Building a std::string from a null pointer is undefined, so names that may be null pass through
// here first.
const char* OrEmpty(const char* text) { return text ? text : ""; }

std::string PartyNameOf(classCandidate* c)
{
    classWorld* world = GetWorld();
    return (c && world) ? world->GetPartyName(c->GetPoliticalParty()) : std::string();
}

std::string HomeStateName(classCandidate* c)
{
    classWorld* world = GetWorld();
    if (!c || !world) return std::string();
    CState* s = world->GetState(c->GetHomeState(world->GetMapName().c_str()));
    return s ? OrEmpty(s->GetName()) : std::string();
}

// The six person tokens (and optionally party and state) of a candidate under a stem.
void AddPersonTokens(CTokenList& tokens, const std::string& stem, classCandidate* c)
{
    if (!c) return;
    // Any gender word other than exactly "Male" gives the female forms. There, the object and
    // possessive pronouns share the key "Her".
    const bool male = c->GetGenderWord() == "Male";
    tokens.AddToken(stem + "NAME", c->GetFullName());
    tokens.AddToken(stem + "LNAME", c->GetLastName());
    tokens.AddToken(stem + "FNAME", c->GetFirstName());
    tokens.AddToken(stem + "HIMHER", CommonText(male ? "Him" : "Her"));
    tokens.AddToken(stem + "HISHER", CommonText(male ? "His" : "Her"));
    tokens.AddToken(stem + "HESHE", CommonText(male ? "He" : "She"));
}

void AddNameTokens(CTokenList& tokens, const std::string& stem, classCandidate* c)
{
    if (!c) return;
    tokens.AddToken(stem + "NAME", c->GetFullName());
    tokens.AddToken(stem + "LNAME", c->GetLastName());
    tokens.AddToken(stem + "FNAME", c->GetFirstName());
}

std::string StateName(int32_t index)
{
    classWorld* world = GetWorld();
    CState* s = world ? world->GetState(index) : nullptr;
    return s ? OrEmpty(s->GetName()) : std::string();
}

std::string IssueDisplay(const std::string& issueName)
{
    classWorld* world = GetWorld();
    CIssue* issue = world ? world->FindIssue(issueName.c_str()) : nullptr;
    return issue ? OrEmpty(issue->GetDisplay()) : std::string();
}

// Sides other than 0 and 1 give null rather than reaching the world. The token helpers accept null
// and then add nothing.
classCandidate* SideCandidate(int32_t side)
{
    classWorld* world = GetWorld();
    return (world && (side == 0 || side == 1)) ? world->GetPlayerCandidate(side) : nullptr;
}

// Steps 4 to 6 of every generator: both texts through the tags and the tokens.
void FillTexts(CNewsItem& item, CTokenList& tokens, const std::string& storyKey, const std::string& headlineKey)
{
    std::string story = NewsItemText(storyKey);
    std::string headline = NewsItemText(headlineKey);
    tokens.Apply(story);
    tokens.Apply(headline);
    // Empties the caller's list as well, since it is passed by reference; tokens needed for
    // further texts would have to be added again.
    tokens.Clear();
    item.SetSubject(headline);
    item.SetStory(story);
}

uint32_t LastWeek()
{
    classWorld* world = GetWorld();
    return world ? world->GetLastWeek() : 0;
}

}  // namespace

// Scans the ads on the world's list to see how this one fits the campaign, then takes the first
// matching key in a fixed priority. The variant number affects the headline only; the story key
// has no variant.
bool CAdNewsItem::GenerateText()
{
    const unsigned long v = DrawNewsVariant();
    classWorld* world = GetWorld();
    CTokenList tokens;
    AddPersonTokens(tokens, "CANDIDATE", SideCandidate(m_player));
    AddNameTokens(tokens, "TARGET", SideCandidate(m_targetPlayer));
    tokens.AddToken("STATENAME", StateName(m_state));
    tokens.AddToken("ISSUENAME", IssueDisplay(m_issueName));

    // An ad is negative when its subject is the other side; a player's ad about himself is
    // positive.
    const bool negative = m_player != m_targetPlayer;
    int32_t sameIssue = 0, sameState = 0, negativeInState = 0;
    bool defending = false;
    for (classAd* ad = world ? world->GetFirstAd() : nullptr; ad; ad = ad->GetNextAd()) {
        if (ad->GetOwnerSide() == m_player) {
            // Counted across all states, unlike the two counters below, which look only at this
            // item's state.
            if (m_issueName == ad->GetIssue()) ++sameIssue;
            if (ad->GetState() == m_state) {
                ++sameState;
                if (ad->GetOwnerSide() != ad->GetSubjectSide()) ++negativeInState;
            }
        } else if (ad->GetState() == m_state && ad->GetSubjectSide() == m_player) {
            // Set when the other side runs an ad about this player in the same state.
            defending = true;
        }
    }
    const uint32_t w = static_cast<uint32_t>(m_week);
    const uint32_t l = LastWeek();
    std::string key;
    // The order matters where conditions overlap: with a last week of 4, week 2 counts as last
    // weeks, not first. The subtraction is unsigned, so a week beyond the last wraps to a huge
    // number and fails this test. Further down, "First" keys need a count of one, not zero; with
    // no match at all the default key is used.
    if (static_cast<uint32_t>(l - w) <= 2) key = "NewsAdLastWeeks1";
    else if (w <= 2) key = "NewsAdFirstWeeks1";
    else if (defending) key = negative ? "NewsAdDefNegative1" : "NewsAdDefPositive1";
    else if (sameIssue >= 5) key = "NewsAdNational1";
    else if (negative && negativeInState == 1) key = "NewsAdFirstNegative1";
    else if (negative && negativeInState >= 2) key = "NewsAdMoreNegative1";
    else if (sameState == 1) key = "NewsAdFirstPositive1";
    else if (sameState >= 2) key = "NewsAdMorePositive1";
    else key = "NewsAdDefault1";
    const std::string issueText = IssueDisplay(m_issueName);
    // The headline key extends the story key: "NewsAdNational1" with variant 2 gives
    // "NewsAdNational1Title2".
    FillTexts(*this, tokens, key, FormatN((key + "Title%lu").c_str(), v));
    m_nameLine = issueText;
    return true;
}

// Copies the speech record into the item and generates the text at once. The fields must be filled
// before that last call, which reads them. The week is not set here, yet GenerateText branches on
// it, so it must already hold its value.
void CCampaignNewsItem::SetupFromSpeech(const CampaignPayload& record)
{
    m_caption = "Campaign Speech";
    m_nameLine = IssueDisplay(record.issue);
    m_state = record.state;
    m_player = record.speakingSide;
    m_targetPlayer = record.targetSide;
    m_issueName = record.issue;
    GenerateText();
}

bool CCampaignNewsItem::GenerateText()
{
    const unsigned long v = DrawNewsVariant();
    classWorld* world = GetWorld();
    classCandidate* speaker = SideCandidate(m_player);
    CTokenList tokens;
    AddPersonTokens(tokens, "CANDIDATE", speaker);
    AddNameTokens(tokens, "TARGET", SideCandidate(m_targetPlayer));
    tokens.AddToken("STATENAME", StateName(m_state));
    tokens.AddToken("ISSUENAME", IssueDisplay(m_issueName));
    classPlayer* player = (world && (m_player == 0 || m_player == 1)) ? world->GetPlayer(m_player) : nullptr;
    // Without a player the value is 0, which rules out the high charisma texts below.
    const float charisma = player ? player->GetModifier("_CHARISMA", -1) : 0.0f;
    const bool negative = m_player != m_targetPlayer;
    std::string story, headline;
    if (m_week <= 2) {
        story = negative ? "NewsCampaignNegFirstWeeks1" : "NewsCampaignPosFirstWeeks1";
        headline = FormatN((story + "Title%lu").c_str(), v);
    } else if (charisma >= 7.0f && !negative) {
        const unsigned long a = CosmeticMersenneTwister().RandomBelow(2) + 1;
        story = "NewsCampaignPosHiCharisma1";
        headline = FormatNN("NewsCampaignPosHiCharisma%luTitle%lu", a, v);
    } else {
        story = "NewsCampaignPosDefault1";
        headline = FormatN("NewsCampaignPosDefault1Title%lu", v);
    }
    FillTexts(*this, tokens, story, headline);
    const bool right = speaker && speaker->GetPoliticalParty() != 0;
    // A missing speaker gets the same icon as party 0.
    m_iconImage = right ? "gfx//map_data//icons//Rep_Speech.png" : "gfx//map_data//icons//Dem_Speech.png";
    return true;
}

// Builds its keys from three parts: the level, a code for the structure type, and how the
// candidate relates to the state. Level 1 compares parties; higher levels ask whether this is the
// home state.
bool CHQUpgradeNewsItem::GenerateText()
{
    const unsigned long v = DrawNewsVariant();
    classWorld* world = GetWorld();
    classCandidate* c = SideCandidate(m_player);
    CTokenList tokens;
    AddPersonTokens(tokens, "CANDIDATE", c);
    tokens.AddToken("CANDIDATEPARTY", PartyNameOf(c));
    tokens.AddToken("STATENAME", StateName(m_state));
    CState* state = world ? world->GetState(m_state) : nullptr;
    // The lean comes from the map's party shares, never from the drawn lean that moves the polls.
    const int32_t leanParty = state ? state->GetPartyLeanFlag() : -1;
    // With no state the lean is -1, which is no valid party index, so the party token is left out.
    if (world && leanParty >= 0) tokens.AddToken("STATEPARTY", world->GetPartyName(leanParty));
    // The home state is looked up for the current map, since state indices are compared.
    const bool home = c && world && c->GetHomeState(world->GetMapName().c_str()) == m_state;
    const bool differentParty = c && c->GetPoliticalParty() != leanParty;
    const char* code = (m_structureType >= 1 && m_structureType <= 3)   ? "HQ"
                       : (m_structureType >= 4 && m_structureType <= 6) ? "CO"
                       : (m_structureType >= 7 && m_structureType <= 9) ? "OC" : "";
    // The %s stays open for the structure code. Type 5 at level 1, with party 1 in a state leaning
    // to 0, gives "NewsL1CODiffParty1", and with variant 3 the headline key
    // "NewsL1CODiffParty1Title3". Any level other than 1 or 2 uses the L3 keys.
    const char* format = m_level == 1   ? (differentParty ? "NewsL1%sDiffParty1" : "NewsL1%sSameParty1")
                         : m_level == 2 ? (home ? "NewsL2%sHomeState1" : "NewsL2%sDefault1")
                                        : (home ? "NewsL3%sHomeState1" : "NewsL3%sDefault1");
    FillTexts(*this, tokens, Format(format, code), FormatSN((std::string(format) + "Title%lu").c_str(), code, v));
    if (state) m_stateText = OrEmpty(state->GetName());
    return true;
}

bool CInterviewNewsItem::GenerateText()
{
    const unsigned long v = DrawNewsVariant();
    classWorld* world = GetWorld();
    classCandidate* c = SideCandidate(m_player);
    classCandidate* opponent = world ? SideCandidate(1 - static_cast<int32_t>(world->GetActivePlayer())) : nullptr;
    CTokenList tokens;
    AddPersonTokens(tokens, "CANDIDATE", c);
    tokens.AddToken("CANDIDATEPARTY", PartyNameOf(c));
    tokens.AddToken("SHOWNAME", m_showName);
    AddPersonTokens(tokens, "OPPONENT", opponent);
    tokens.AddToken("OPPONENTPARTY", PartyNameOf(opponent));
    // One number serves both keys, so the headline belongs to the chosen story: 2 with variant 3
    // gives "NewsGoodInterview2" and "NewsGoodInterview2Title3".
    const unsigned long n = CosmeticMersenneTwister().RandomBelow(3) + 1;
    // A score of exactly 0.5 still counts as good.
    const char* stem = m_score >= 0.5f ? "NewsGoodInterview" : "NewsBlowsInterview";
    FillTexts(*this, tokens, FormatN((std::string(stem) + "%lu").c_str(), n),
              FormatNN((std::string(stem) + "%luTitle%lu").c_str(), n, v));
    m_iconImage = (c && c->GetPoliticalParty() == 1) ? "gfx//map_data//icons//Forum_TelevisionR.png"
                                                     : "gfx//map_data//icons//Forum_TelevisionD.png";
    m_caption = NewsItemText("InterviewOn") + " " + m_showName;
    m_nameLine = c ? c->GetFullName() : std::string();
    return true;
}

// Works from the candidate and state pointers held by the item rather than from a side number. How
// many fundraisers that side has held in the state, and the candidate's ability, decide the key.
bool CFundraiserNewsItem::GenerateText()
{
    const unsigned long v = DrawNewsVariant();
    classCandidate* c = m_candidate;
    const int32_t count = (m_stateRef && c) ? m_stateRef->GetFundRaisersHeld(c->GetSide()) : 0;
    const int32_t skill = c ? c->GetFundRaisingAbility() : 0;
    CTokenList tokens;
    AddPersonTokens(tokens, "CANDIDATE", c);
    tokens.AddToken("CANDIDATEPARTY", PartyNameOf(c));
    // Printed without separators, so 25000 becomes "$25000".
    tokens.AddToken("FUNDSGAINED", FormatN("$%lu", static_cast<unsigned long>(static_cast<uint32_t>(m_funds))));
    tokens.AddToken("STATENAME", m_stateRef ? OrEmpty(m_stateRef->GetName()) : "");
    std::string key;
    // Counts of 2 to 4 use the "Few" keys, and so does 0, which is also the result when state or
    // candidate is missing. Above 4, skill no longer matters.
    if (count == 1) key = skill >= 3 ? "NewsFundraiserMidSkillFirst" : "NewsFundraiserLowSkillFirst";
    else if (count > 4) key = "NewsFundraiserMany";
    else key = skill >= 3 ? "NewsFundraiserMidSkillFew" : "NewsFundraiserLowSkillFew";
    FillTexts(*this, tokens, key, FormatN((key + "Title%lu").c_str(), v));
    m_iconImage = (c && c->GetPoliticalParty() != 0) ? "gfx//map_data//icons//Fundraiser_Rep.png"
                                                     : "gfx//map_data//icons//Fundraiser_Dem.png";
    m_caption = std::string(m_stateRef ? OrEmpty(m_stateRef->GetShortName()) : "") + ", " + NewsItemText("Fundraiser");
    m_nameLine = c ? c->GetFullName() : std::string();
    return true;
}

// Reports on the race from the active player's view, but only in certain weeks. In other weeks it
// returns false and leaves subject and story untouched; it is the one generator here that can do
// so.
bool CGameStatusNewsItem::GenerateText()
{
    const unsigned long v = DrawNewsVariant();
    classWorld* world = GetWorld();
    classGame* game = GetGame();
    const int32_t own = world ? static_cast<int32_t>(world->GetActivePlayer()) : 0;
    classCandidate* c = SideCandidate(own);
    classCandidate* opponent = SideCandidate(1 - own);
    CTokenList tokens;
    AddPersonTokens(tokens, "CANDIDATE", c);
    tokens.AddToken("CANDIDATEPARTY", PartyNameOf(c));
    tokens.AddToken("CANDIDATESTATE", HomeStateName(c));
    AddPersonTokens(tokens, "OPPONENT", opponent);
    tokens.AddToken("OPPONENTPARTY", PartyNameOf(opponent));
    tokens.AddToken("OPPONENTSTATE", HomeStateName(opponent));
    const uint32_t l = LastWeek();
    const uint32_t w = static_cast<uint32_t>(m_week);
    tokens.AddToken("WEEKGOAL", FormatN("%lu", l));
    // Uses the same integer division as the second quarter test below, so the week named in the
    // text matches the week of that report.
    tokens.AddToken("2NDQUARTERWEEK", FormatN("%lu", l / 2));

    const bool deadHeat = game && game->IsRaceClose();
    // Checkpoint c (1..3) led by the candidate's side.
    auto leads = [&](int32_t checkpoint) {
        // Checkpoints count from 1 while the stored leaders count from 0. Without a game, or with
        // any leader value other than the own side, the result is false.
        return game && game->GetLeaderAtCheckpoint(checkpoint - 1) == static_cast<uint8_t>(own);
    };
    std::string story, headline;
    bool applied = false;
    if (w == 1) {
        const unsigned long a = CosmeticMersenneTwister().RandomBelow(2) + 1;
        story = FormatN("NewsBeginNewGame%lu", a);
        headline = FormatNN("NewsBeginNewGame%luTitle%lu", a, v);
        applied = true;
    } else if (w == l / 4) {
        story = deadHeat ? "News1stQuarterDeadHeat1" : leads(1) ? "News1stQuarterWinning1" : "News1stQuarterLosing1";
        applied = true;
    }
    // Compares the lead at two checkpoints to tell a change from a continuing state. Leading at 2
    // but not at 1 gives "News2ndQuarterNowWinning1". A close race overrides both.
    auto quarter = [&](const char* stem, int32_t now, int32_t before) {
        std::string s = stem;
        if (deadHeat) return s + "DeadHeat1";
        const bool leadsNow = leads(now), ledBefore = leads(before);
        if (leadsNow && ledBefore) return s + "StillWinning1";
        if (leadsNow) return s + "NowWinning1";
        if (ledBefore) return s + "NowLosing1";
        return s + "StillLosing1";
    };
    // Starts a new chain on purpose of the result: in very short games it can replace a story
    // chosen above. With a last week of 3, week 1 is both the opening and the halfway report, and
    // the halfway one wins.
    if (w == l / 2) {
        story = quarter("News2ndQuarter", 2, 1);
        applied = true;
    }
    if (w == (3 * l) / 4) {
        story = quarter("News3rdQuarter", 3, 2);
        applied = true;
    } else if (w + 1 == l) {
        story = "NewsLastUpdateDefault1";
        applied = true;
    }
    // Set before the early return, so the item has its icon even when no text is produced.
    m_iconImage = "gfx//map_data//icons//Button_Icon.png";
    if (!applied) return false;
    // Rebuilds the headline unless the opening story survived. Otherwise a story replaced in a
    // short game would keep the opening headline.
    if (headline.empty() || story.rfind("NewsBeginNewGame", 0) != 0) headline = FormatN((story + "Title%lu").c_str(), v);
    FillTexts(*this, tokens, story, headline);
    return true;
}
