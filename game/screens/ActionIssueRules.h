// The issue rules the ad and speech dialogs share: which issues of the state a player may pick,
// how each voter group takes a stance on one, the headline it makes and the ad's picture.
// Stances: 0 I favour, 1 I oppose, 2 the opponent favours, 3 the opponent opposes (for traits
// 0 has, 1 lacks).
#pragma once

#include <array>
#include <cstdint>
#include <string>

class CIssue;
class ListBox;

namespace ActionIssues {

// Reactions of a voter group.
constexpr int32_t kFavourable = 2, kUnfavourable = 4;

// Clears the list and adds the top issues of the state where the player's candidate stands for
// the voter group (3: all voters): 5 without a structure there, 10, 15 and all by the
// structure's level. Each row shows the issue's display name; its value is the issue's index
// in the world (IssueOfRow). False, with the list untouched, without list, player or state.
bool FillStateIssueList(ListBox* list, int32_t player, int32_t group);
// The issue of a row value (null for none).
CIssue* IssueOfRow(int32_t value);
// The three groups (the two parties, then independents): reaction and sentence. False
// without issue, player or state.
bool GetIssueReactionTexts(const CIssue* issue, int32_t player, int32_t stance, std::array<int32_t, 3>& reactions,
                           std::array<std::string, 3>& texts);
// The headline "<candidate> <verb> <issue>" and the sponsor line "<Tag> <own candidate>.".
bool GetIssueStanceText(const CIssue* issue, int32_t player, int32_t stance, std::string& line,
                        std::string& sponsor);
// "gfx\Ad_Images\Ad_<image stem>_<G|B>.png": B for a trait's stance 1 and for another issue's
// stances 2 and 3. False (and empty) without an issue.
bool GetAdImagePath(const CIssue* issue, int32_t stance, std::string& out);

}  // namespace ActionIssues
