/*
 * Reads the campaign world into one line of text and compares two such lines by field name.
 * WorldDigest takes its values through the world's getters and writes them as fields;
 * WorldDifferences has both texts split back into maps and walks these. The comparison knows
 * nothing of the world, so a field added to the digest is compared without further change.
 */
#include "tests/game/online/match/MatchWorld.h"

#include <cstdio>
#include <map>
#include <sstream>

#include "game/campaign/GameSetupData.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"

namespace match {
namespace {

// Keeps six significant digits, so 12.3456789 becomes "12.3457" and two values that differ only
// beyond them compare equal.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.6g", value);
    return text;
}

// Splits at each ';' and then at the first '=', so a value may itself hold '='. A piece without
// '=' is dropped, and of two fields with one name the later wins.
std::map<std::string, std::string> Fields(const std::string& digest)
{
    std::map<std::string, std::string> fields;
    std::istringstream in(digest);
    std::string field;
    while (std::getline(in, field, ';')) {
        const size_t eq = field.find('=');
        if (eq != std::string::npos) fields[field.substr(0, eq)] = field.substr(eq + 1);
    }
    return fields;
}

}  // namespace

std::string WorldDigest()
{
    classWorld* world = GetWorld();
    // Still a field that parses: two programs without a world agree, while against a full digest
    // every field is reported as a difference.
    if (!world) return "world=none";
    std::ostringstream out;
    auto field = [&](const std::string& name, const std::string& value) { out << name << '=' << value << ';'; };
    field("week", std::to_string(world->GetCurrentWeek()));
    field("lastWeek", std::to_string(world->GetLastWeek()));
    for (const auto& [name, offset] : {std::pair<const char*, size_t>{"length", WorldSetupLayout::kCampaignLength},
                                       {"speed", WorldSetupLayout::kGameSpeed},
                                       {"startingFunds", WorldSetupLayout::kStartingFunds},
                                       {"difficulty", WorldSetupLayout::kDifficulty}})
        field(name, std::to_string(world->GetSetupValue(offset)));
    for (int32_t side = 0; side < 2; ++side) {
        const std::string p = "p" + std::to_string(side) + ".";
        // Written before the player is checked, so a side without a player still gives its set-up
        // and lacks only the fields from "funds" to "votes".
        const CandidateSetupBlock block = ReadCandidateSetupBlock(world->GetWorldSetup(), side);
        field(p + "player", block.playerName);
        field(p + "candidate", block.candidateName);
        field(p + "party", std::to_string(block.party));
        field(p + "home", std::to_string(block.homeState));
        field(p + "mate", block.runningMateName);
        classPlayer* player = world->GetPlayer(side);
        if (!player) continue;
        field(p + "funds", std::to_string(player->GetFunds()));
        field(p + "raised", std::to_string(player->GetFundsRaised()));
        field(p + "spent", std::to_string(player->GetFundsSpent()));
        field(p + "stamina", std::to_string(player->GetStamina()));
        field(p + "capital", std::to_string(player->GetPoliticalCapital()));
        field(p + "clout", std::to_string(player->GetPRClout()));
        field(p + "votes", std::to_string(world->GetAllegianceElectoralVotes(side)));
    }
    for (int32_t s = 0; s < world->GetStateCount(); ++s) {
        classState* state = world->GetClassState(s);
        if (!state) continue;
        // Named by the state's index, as in "s3.p1.support", so a skipped state leaves a gap and
        // does not shift the names after it.
        const std::string n = "s" + std::to_string(s) + ".";
        field(n + "allegiance", std::to_string(world->GetStateAllegiance(s)));
        field(n + "margin", Number(state->GetMargin()));
        for (int32_t side = 0; side < 2; ++side) {
            const std::string p = n + "p" + std::to_string(side) + ".";
            field(p + "awareness", Number(state->GetPlayerStateValue(side)));
            field(p + "support", std::to_string(state->GetSupportTotal(side)));
            field(p + "fundRaisers", std::to_string(state->GetFundRaisersHeld(side)));
            field(p + "structure", std::to_string(state->GetStructureType(side)) + "/" +
                                       std::to_string(state->GetStructureLevel(side)));
        }
    }
    field("ads", std::to_string(world->GetAdCount()));
    // Named by the ad's id, so two lists holding the same ads in another order still agree.
    for (classAd* ad = world->GetFirstAd(); ad; ad = ad->GetNextAd())
        field("ad" + std::to_string(ad->GetId()) + ".owner", std::to_string(ad->GetOwnerSide()));
    return out.str();
}

std::vector<std::string> WorldDifferences(const std::string& first, const std::string& second)
{
    const std::map<std::string, std::string> a = Fields(first), b = Fields(second);
    std::vector<std::string> differences;
    for (const auto& [name, value] : a) {
        const auto other = b.find(name);
        if (other == b.end()) differences.push_back(name + ": " + value + " / (none)");
        else if (other->second != value) differences.push_back(name + ": " + value + " / " + other->second);
    }
    // The first loop covered the shared names, so only those missing from the first digest remain:
    // "week=2;" against "week=3;ads=1;" gives "week: 2 / 3", then "ads: (none) / 1".
    for (const auto& [name, value] : b)
        if (!a.count(name)) differences.push_back(name + ": (none) / " + value);
    return differences;
}

}  // namespace match
