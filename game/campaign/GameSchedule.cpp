// The game controller's plans of a new campaign: street activists in random states and weeks, and
// the interview invitations of both sides. Both run on every machine in the same order, so the
// draws keep the shared generators in step.
#include <algorithm>
#include <vector>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/MersenneTwister.h"
#include "engine/foundation/SmartPtr.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CForum.h"
#include "game/content/CScenario.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CInterviewProcess.h"
#include "game/shell/CPoliticalActivistProcess.h"
#include "game/shell/CStartGameWaitProcess.h"
#include "platform/win32/Random.h"

namespace {

// Draws run from 0 to 13, below the types 14 to 22 that ValidateHireActivist accepts for paid
// hires.
constexpr int32_t kActivistKinds = 14;

int32_t CampaignWeeks(const classWorld& world)
{
    return static_cast<int32_t>(CampaignLengthToLastWeek(world.GetSetupValue(WorldSetupLayout::kCampaignLength)));
}

// The handle takes the process before the manager is looked up, so it has a holder even when there
// is no manager. Callers set the process up first and leave the raw pointer alone afterwards.
void HandToProcessManager(CProcess* process)
{
    SmartPtr<CProcess> handle(process);
    if (CProcessManager* manager = GetHandOverProcessManager()) manager->Attach(handle);
}

}  // namespace

bool classGame::ScheduleActivistEvent(int32_t week, int32_t state, int32_t kind)
{
    if (m_multiplayer && !m_host) return false;
    auto* process = new CPoliticalActivistProcess();
    process->Set(week, state, kind);
    HandToProcessManager(process);
    return true;
}

// Guests and restored campaigns return before the first draw. Each round draws state, kind and
// then the gap; another order would give a different plan from the same seed.
void classGame::ScheduleRandomActivists()
{
    if ((m_multiplayer && !m_host) || m_restored) return;
    classWorld* world = GetWorld();
    if (!world) return;
    const int32_t weeks = CampaignWeeks(*world);
    const int32_t states = world->GetStateCount();
    if (states <= 0) return;
    int32_t week = 2 + rand() % 3;
    // The last week is excluded. With 10 weeks, a start in week 2 and gaps of 3, events fall in
    // weeks 2, 5 and 8, and 11 ends the loop.
    while (week < weeks) {
        const int32_t state = rand() % states;
        const int32_t kind = rand() % kActivistKinds;
        ScheduleActivistEvent(week, state, kind);
        week += 3 + rand() % 2;
    }
}

void classGame::ScheduleInterviews()
{
    // A loaded campaign brings its own invitations.
    if (m_multiplayer || m_restored) return;
    classWorld* world = GetWorld();
    if (!world) return;
    CScenario* scenario = world->GetScenario();
    if (!scenario || scenario->GetForums().empty()) return;
    const int32_t states = world->GetStateCount();
    if (states <= 0) return;

    const int32_t count = 4 + rand() % 3;
    const int32_t weeks = CampaignWeeks(*world);
    // Spreads 4 to 6 dates evenly, each moved by up to a third of the spacing. With 11 weeks and 5
    // dates the spacing is 2 and the jitter about 0.67, so the first lands between 1.33 and 2.66
    // and becomes week 2 after the clamp.
    const float spacing = static_cast<float>(weeks) / (static_cast<float>(count) + 0.5f);
    const float jitter = spacing / 3.0f;
    std::vector<int32_t> interviewWeeks;
    for (int32_t i = 1; i <= count; ++i) {
        const float drawn = static_cast<float>(rand() % 200) * 0.01f * jitter;
        int32_t week = static_cast<int32_t>(static_cast<float>(i) * spacing - jitter + drawn);
        if (week > weeks) week = weeks;
        else if (week < 2) week = 2;
        interviewWeeks.push_back(week);
    }
    std::sort(interviewWeeks.begin(), interviewWeeks.end());

    MersenneTwister& seeded = GlobalMersenneTwister();
    // No state has index -1, so the first draw is accepted as it is.
    int32_t previous = -1;
    for (const int32_t week : interviewWeeks) {
        for (int32_t side = 0; side < 2; ++side) {
            const CForum* forum = scenario->PickRandomForum();
            const std::string forumName = forum ? forum->GetTag() : std::string();
            int32_t state = static_cast<int32_t>(seeded.RandomBelow(static_cast<unsigned long>(states)));
            // Redraws until the state differs from the one before, across sides as well as weeks.
            // With a single state that could never happen, hence the test for at least two.
            while (states >= 2 && state == previous) {
                state = static_cast<int32_t>(seeded.RandomBelow(static_cast<unsigned long>(states)));
            }
            previous = state;
            auto* process = new CInterviewProcess();
            process->Set(week, state, side, "", forumName.c_str());
            HandToProcessManager(process);
        }
    }
}

void classGame::StartGameWait()
{
    CProcessManager* manager = GetHandOverProcessManager();
    if (manager) {
        ProcessList flow;
        // Every game-flow process (type 10) of an earlier start: waits, starts and schedules.
        manager->FindProcessesOfType(CStartGameWaitProcess::kProcessType, flow, false, 0);
        // The old processes are killed before the new wait is attached; in the reverse order the
        // search by type would find the new one and kill it too.
        for (const SmartPtr<CProcess>& process : flow) process->Kill();
    }
    PickAmbientMusic(true);
    HandToProcessManager(new CStartGameWaitProcess());
    PlayGuitarChime();
}
