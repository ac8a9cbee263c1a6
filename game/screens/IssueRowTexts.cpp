// The issue rows' words and pictures.
#include "game/screens/IssueRowTexts.h"

#include <cstdlib>

#include "engine/foundation/TextFormatter.h"
#include "game/campaign/classWorld.h"
#include "game/screens/ScreenConventions.h"

namespace IssueRows {

namespace {
// Maps issue numbers to string table keys and picture paths, and builds the tooltip sentences from
// them. The key functions return fixed literals, not display text; the two tooltip functions look
// those keys up with ScreenText and hand the words to the formatter. No state is kept between
// calls, and the world is asked only for a party's name.
constexpr const char* kTable = "StateIssueListEntry";
constexpr const char* kSmileys[7] = {
    "gfx/icons/Smiley_Super_Strongly_Support.png", "gfx/icons/Smiley_Strongly_Support.png",
    "gfx/icons/Smiley_Support.png",                "gfx/icons/Smiley_Dont_Care.png",
    "gfx/icons/Smiley_Oppose.png",                 "gfx/icons/Smiley_Strongly_Oppose.png",
    "gfx/icons/Smiley_Super_Strongly_Oppose.png",
};
} // namespace

// The tests run from the highest band down, so each relies on the ones before it having failed.
// The edges are uneven: 5 is still "Favor", 2 is its lowest value, -2 is "Indifferent", -5 is
// "Oppose" and -6 "StronglyOppose".
const char* FavorKey(int16_t p)
{
    if (p > 5) return "StronglyFavor";
    if (p >= 2) return "Favor";
    if (p >= -2) return "Indifferent";
    if (p >= -5) return "Oppose";
    return "StronglyOppose";
}

const char* ImportanceKey(int16_t i)
{
    // 7 still falls in the middle band; anything below 4, negatives included, is "NotImportant".
    if (i > 7) return "VeryImportant";
    if (i >= 4) return "SomewhatImportant";
    return "NotImportant";
}

const char* StrengthKey(int32_t value, bool own, int32_t genderCode)
{
    // The sign is dropped because the sentence's verb already tells the direction. For -30, not
    // own, gender code 1, the magnitude 30 gives "ModeratelyFemale"; with own set the gender code
    // plays no part.
    const long magnitude = std::labs(static_cast<long>(value));
    const bool female = genderCode != 0;
    if (magnitude > 50) return own ? "StronglyDefined" : female ? "StronglyFemale" : "StronglyMale";
    if (magnitude >= 16) return own ? "ModeratelyDefined" : female ? "ModeratelyFemale" : "ModeratelyMale";
    return own ? "NotDefined" : female ? "NotDefinedFemale" : "NotDefinedMale";
}

// Buckets count from 1, the strongest support, so bucket 4 reads index 3, the "Dont_Care" picture.
// The range test keeps the index inside the array.
const char* SmileyImagePath(int32_t bucket) { return bucket >= 1 && bucket <= 7 ? kSmileys[bucket - 1] : ""; }

const char* TrendImagePath(float trend)
{
    if (trend > 0.0f) return "Game\\Gfx\\Icons\\Trend_Icon_Up.png";
    if (trend < 0.0f) return "Game\\Gfx\\Icons\\Trend_Icon_Down.png";
    // Zero ends here, and so does NaN, since both comparisons fail for it.
    return "Game\\Gfx\\Icons\\Trend_Icon_Flat.png";
}

std::string VoterToolTip(const std::string& issueText, int32_t product, int16_t position, int16_t importance,
                         int32_t party)
{
    const std::string favour = ScreenText(kTable, FavorKey(position));
    const std::string weight = ScreenText(kTable, ImportanceKey(importance));
    std::string out;
    // Any party outside 0..2 gets the "You" sentence, not just -1.
    if (party < 0 || party > 2) {
        TextFormatter::Format("%s %s %s %s (%d)",
                              {FormatArg(ScreenText("Common", "You")), FormatArg(favour), FormatArg(issueText),
                               FormatArg(weight), FormatArg(product)},
                              out);
        return out;
    }
    classWorld* world = GetWorld();
    // Without a world the name is empty and the sentence is still built.
    const std::string name = world ? world->GetPartyName(party) : std::string();
    TextFormatter::Format("%s %s %s %s %s (%d)",
                          {FormatArg(name), FormatArg(ScreenText("Common", "Voters")), FormatArg(favour),
                           FormatArg(issueText), FormatArg(weight), FormatArg(product)},
                          out);
    return out;
}

std::string CandidateToolTip(const std::string& issueText, int32_t value, bool own, int32_t genderCode)
{
    // Zero counts as favouring. The own form takes its verb from this table, the opponent's from
    // "IssueUtil", to agree with "You" or "YourOpponent". An own value of -60 gives "Oppose",
    // "StronglyDefined" and the signed number in brackets.
    const char* favour = value < 0 ? (own ? ScreenText(kTable, "Oppose") : ScreenText("IssueUtil", "Opposes"))
                                   : (own ? ScreenText(kTable, "Favor") : ScreenText("IssueUtil", "Favors"));
    const char* who = own ? ScreenText("Common", "You") : ScreenText("Common", "YourOpponent");
    std::string out;
    TextFormatter::Format("%s %s %s %s(%d)",
                          {FormatArg(who), FormatArg(favour), FormatArg(issueText),
                           FormatArg(ScreenText(kTable, StrengthKey(value, own, genderCode))), FormatArg(value)},
                          out);
    return out;
}

} // namespace IssueRows
