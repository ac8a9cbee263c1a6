// The stance rows of the candidate statistics.
#include "game/screens/CSelectIssueListEntry.h"

#include <algorithm>

#include "engine/ui/Slider.h"

namespace {
constexpr int32_t kBarRange = 100;
constexpr int32_t kMiddle = kBarRange / 2;
}   // namespace

CSelectIssueListEntry::CSelectIssueListEntry(MWin* list)
    : CCandidateStatsEntry(list, "SelectIssueListEntry", "screens\\SelectIssueListEntry.kvpack", kBarRange)
{
    if (auto* bar = dynamic_cast<Slider*>(GetControl(kBar))) {
        bar->SetFlags(Slider::kInputIgnored);
        bar->SetFillOrigin(kMiddle);
    }
    SetControlPosition(kBar, BarPosition(0));
}

int32_t CSelectIssueListEntry::BarPosition(int32_t stance) const
{
    // Shipped candidates hold stances of a few points either way: scaled to the half bar so that
    // -2 and 3 are plainly seen, while the editor's larger stances fill it.
    return kMiddle + std::clamp(stance, -kFullStance, kFullStance) * kMiddle / kFullStance;
}
