// The issue rules of the ad and speech dialogs, over the campaign's own ad texts.
#include "game/screens/ActionIssueRules.h"

#include <vector>

#include "engine/ui/ListBox.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/screens/TextTags.h"

namespace ActionIssues {

namespace {

// Fills the issue list of a dialog and supplies the texts and picture that go with a chosen issue
// and stance. A list row carries the issue's index in the world, which IssueOfRow turns back into
// the issue for the other calls. World, player and candidate are looked up afresh each time, so
// nothing is kept between calls.
int32_t IndexOfIssue(const classWorld& world, const CIssue* issue)
{
    for (int32_t i = 0; i < world.GetIssueCount(); ++i)
        if (world.GetIssueByIndex(i) == issue) return i;
    return -1;
}

// Only players 0 and 1 count, and each link from world to player, candidate and current state must
// exist.
bool HasState(int32_t player)
{
    classWorld* world = GetWorld();
    classPlayer* p = world && (player == 0 || player == 1) ? world->GetPlayer(player) : nullptr;
    classCandidate* candidate = p ? p->GetCandidate() : nullptr;
    return candidate && world->GetClassState(candidate->GetCurrentState()) != nullptr;
}

}  // namespace

bool FillStateIssueList(ListBox* list, int32_t player, int32_t group)
{
    classWorld* world = GetWorld();
    // Leaves before Clear, so a failed call keeps the rows already in the list.
    if (!list || !HasState(player)) return false;
    std::vector<std::string> names;
    classAd::GetStateIssueList(player, group, names);
    list->Clear();
    for (const std::string& name : names) {
        const CIssue* issue = world->FindIssue(name.c_str());
        const int32_t index = IndexOfIssue(*world, issue);
        // An issue that is not among the world's has index -1 and gets no row.
        if (index >= 0) list->AddItem(issue->GetDisplay(), index, ListBox::kEnd, 0, 0);
    }
    return true;
}

CIssue* IssueOfRow(int32_t value)
{
    classWorld* world = GetWorld();
    return world && value >= 0 ? world->GetIssueByIndex(value) : nullptr;
}

bool GetIssueReactionTexts(const CIssue* issue, int32_t player, int32_t stance, std::array<int32_t, 3>& reactions,
                           std::array<std::string, 3>& texts)
{
    std::vector<classAd::VoterReaction> lines;
    // Exactly three lines are required because both output arrays have three places; on failure
    // neither is touched.
    if (!issue || stance < 0 || stance > 3 || !HasState(player) ||
        !classAd::GetVoterReactions(issue->GetName(), player, stance, lines) || lines.size() != 3)
        return false;
    for (size_t g = 0; g < 3; ++g) {
        // Reduces the colour to two values: whatever is not favourable counts as unfavourable.
        reactions[g] = lines[g].colour == kFavourable ? kFavourable : kUnfavourable;
        texts[g] = lines[g].text;
        ReplaceTextTags(texts[g]);
    }
    return true;
}

bool GetIssueStanceText(const CIssue* issue, int32_t player, int32_t stance, std::string& line, std::string& sponsor)
{
    // Cleared before the checks, so a rejected call does not leave old text behind.
    line.clear();
    sponsor.clear();
    if (!issue || stance < 0 || stance > 3 || (player != 0 && player != 1)) return false;
    return classAd::GetHeadline(issue->GetName(), player, stance, line, sponsor);
}

bool GetAdImagePath(const CIssue* issue, int32_t stance, std::string& out)
{
    out.clear();
    if (!issue) return false;
    // The stance is read differently for traits: stance 1 gives "_B" for a trait but "_G" for
    // another issue, where 2 and 3 give "_B".
    const bool bad = issue->IsTrait() ? stance == 1 : (stance == 2 || stance == 3);
    // An empty image name falls back to "Generic", as in "Ad_Generic_G.png".
    const std::string stem = *issue->GetImage() ? issue->GetImage() : "Generic";
    out = "gfx\\Ad_Images\\Ad_" + stem + (bad ? "_B.png" : "_G.png");
    return true;
}

}  // namespace ActionIssues
